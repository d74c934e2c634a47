/*
 * Builds the own company's dialog and moves its values between the boxes and a TMyCompanyElement.
 * showRecord fills the boxes and copies the record into a working element; writeRecord puts the
 * edited values into that working element and then copies it onto the record. Both go through the
 * same pairs of box and property, so a text is shown and stored under one property. checkInput
 * looks at the name first, then at the opening money.
 */
#include "basic/company/FmMyCompany.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "controls/MoneyEdit/MoneyEdit.h"

TFmMyCompany::TFmMyCompany(ISqlAccountBookElement*, QWidget* parent)
    : TFmRecordEdit(QStringLiteral("本公司"), QString(), parent)
{
    setObjectName(QStringLiteral("FmMyCompany"));
    // Must exist before a record is shown or written, since showRecord and writeRecord use it
    // without a test.
    m_working = ComPtr<TMyCompanyElement>(new TMyCompanyElement);
    ECompanyName = newLineEdit("ECompanyName");
    ESpokesman_Name = newLineEdit("ESpokesman_Name");
    EAddress = newLineEdit("EAddress");
    EZip = newLineEdit("EZip");
    EPhone = newLineEdit("EPhone");
    EFax = newLineEdit("EFax");
    EEmail = newLineEdit("EEmail");
    EBankofdeposit = newLineEdit("EBankofdeposit");
    EAccount = newLineEdit("EAccount");
    ETaxCode = newLineEdit("ETaxCode");
    EinitialMoney = new TMoneyEdit(this);
    EinitialMoney->setObjectName(QStringLiteral("EinitialMoney"));
    EinitialMoney->SetShowMoneyUnit(true);
    EAD = newMemo("EAD");
    EComments = newMemo("EComments");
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

// The opening money and the slogan are left out because a money editor and a memo hold them. Pairs
// go by name, not position: EZip belongs to MailCode.
QList<std::pair<QLineEdit*, int>> TFmMyCompany::boxes() const
{
    using namespace mycompany;
    return {{ECompanyName, CompanyName}, {ESpokesman_Name, Spokesman_Name}, {EAddress, Address},
            {EZip, MailCode},           {EPhone, Phone},                   {EFax, Fax},
            {EEmail, Email},            {EBankofdeposit, Bankofdeposit},   {EAccount, Acount},
            {ETaxCode, TaxCode}};
}

// The hold mask is ignored; what a new entry keeps is decided by Clear, which spares the slogan
// and the opening capital.
void TFmMyCompany::prepareNew(IInterface* record, quint32) { of(record)->Clear(); }

void TFmMyCompany::showRecord(IInterface* element)
{
    TMyCompanyElement* record = of(element);
    for (const auto& [box, property] : boxes()) box->setText(record->Value(property));
    EinitialMoney->SetValue(record->InitialMoney());
    // Reads the stored slogan, not GetSlogan, whose fallback to the program's line would otherwise
    // be saved as the company's own text.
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
    // Trimmed for the test only: a name of blanks is refused, but writeRecord stores the text as
    // typed.
    if (ECompanyName->text().trimmed().isEmpty()) return refuseEmpty(ECompanyName, LShortName->text());
    return amountHeld(EinitialMoney, QStringLiteral("期初资金"));
}
