#include "basic/company/FmMyCompany.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"

TFmMyCompany::TFmMyCompany(ISqlAccountBookElement* book, QWidget* parent)
    : TFmBaseEdit(QStringLiteral("本公司"), QString(), parent)
{
    setObjectName(QStringLiteral("FmMyCompany"));
    m_working = ComPtr<TMyCompanyElement>(new TMyCompanyElement);
    (void)book;
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto memo = [this](const char* name) {
        auto* e = new QPlainTextEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setTabChangesFocus(true);
        e->setMaximumHeight(e->fontMetrics().height() * 4);
        return e;
    };
    ECompanyName = edit("ECompanyName");
    ESpokesman_Name = edit("ESpokesman_Name");
    EAddress = edit("EAddress");
    EZip = edit("EZip");
    EPhone = edit("EPhone");
    EFax = edit("EFax");
    EEmail = edit("EEmail");
    EBankofdeposit = edit("EBankofdeposit");
    EAccount = edit("EAccount");
    ETaxCode = edit("ETaxCode");
    EinitialMoney = new TMoneyEdit(this);
    EinitialMoney->setObjectName(QStringLiteral("EinitialMoney"));
    EinitialMoney->SetShowMoneyUnit(true);
    EAD = memo("EAD");
    EComments = memo("EComments");
    LShortName = new QLabel(QStringLiteral("本公司名称"), this);
    LShortName->setObjectName(QStringLiteral("LShortName"));

    auto* columns = new QHBoxLayout;
    auto* left = new QFormLayout;
    left->addRow(LShortName, ECompanyName);
    left->addRow(QStringLiteral("代表人"), ESpokesman_Name);
    left->addRow(QStringLiteral("地址"), EAddress);
    left->addRow(QStringLiteral("邮编"), EZip);
    left->addRow(QStringLiteral("电话"), EPhone);
    left->addRow(QStringLiteral("传真"), EFax);
    left->addRow(QStringLiteral("邮件"), EEmail);
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("期初资金"), EinitialMoney);
    right->addRow(QStringLiteral("开户行"), EBankofdeposit);
    right->addRow(QStringLiteral("账号"), EAccount);
    right->addRow(QStringLiteral("税号"), ETaxCode);
    right->addRow(QStringLiteral("公司宣称语"), EAD);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    Body()->addLayout(columns);
    Body()->addWidget(new QLabel(QStringLiteral("备注"), this));
    Body()->addWidget(EComments);
    // One record: nothing to continue with.
    cbContinue->hide();
    setWindowModality(Qt::ApplicationModal);
}

QList<std::pair<QLineEdit*, int>> TFmMyCompany::boxes() const
{
    using namespace mycompany;
    return {{ECompanyName, CompanyName}, {ESpokesman_Name, Spokesman_Name}, {EAddress, Address},
            {EZip, MailCode},           {EPhone, Phone},                   {EFax, Fax},
            {EEmail, Email},            {EBankofdeposit, Bankofdeposit},   {EAccount, Acount},
            {ETaxCode, TaxCode}};
}

TMyCompanyElement* TFmMyCompany::of(IInterface* record)
{
    return dynamic_cast<TMyCompanyElement*>(query<IMyCompanyElement>(record).get());
}

IInterface* TFmMyCompany::asRecord(IInterface* element)
{
    TMyCompanyElement* c = of(element);
    return c ? c->Identity() : nullptr;
}

void TFmMyCompany::prepareNew(IInterface* record, quint32) { of(record)->Clear(); }

void TFmMyCompany::showRecord(IInterface* element)
{
    TMyCompanyElement* record = of(element);
    for (const auto& [box, property] : boxes()) box->setText(record->Value(property));
    EinitialMoney->SetValue(record->InitialMoney());
    EAD->setPlainText(record->Value(mycompany::Employees));
    EComments->setPlainText(record->Comments);
    record->CopyTo(m_working.get());
    ECompanyName->setFocus();
}

void TFmMyCompany::writeRecord(IInterface* element)
{
    for (const auto& [box, property] : boxes()) m_working->SetValue(property, box->text());
    m_working->SetInitialMoney(EinitialMoney->Value());
    m_working->SetValue(mycompany::Employees, EAD->toPlainText());
    m_working->Comments = EComments->toPlainText();
    m_working->CopyTo(of(element));
}

bool TFmMyCompany::checkInput()
{
    if (!ECompanyName->text().trimmed().isEmpty()) return true;
    if (IProgram* program = Program())
        program->MessageBox(Format(QStringLiteral("%s 不能为空。\r\n\r\n提示:在本系统中,凡带*号的项为必填项"),
                                   {LShortName->text()}),
                            windowTitle(), MB_ICONWARNING);
    ECompanyName->setFocus();
    return false;
}
