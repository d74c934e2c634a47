/*
 * Builds the provider dialog and moves values between its boxes, a private working record and the
 * record being edited. The constructor creates the widgets and pairs each plain text box with a
 * column in m_texts; showRecord and writeRecord both walk that list, so one registration serves
 * loading and saving. showRecord also copies the record into m_working, checkInput judges the
 * boxes with the help of m_working, and writeRecord fills m_working and copies it to the record in
 * one step. The working record holds the account book from construction until the destructor.
 */
#include "basic/provider/FmProvider.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"

namespace {

constexpr int kTextLength = 50;

}  // namespace

TFmProvider::TFmProvider(ISqlAccountBookElement* book, QWidget* parent)
    : TFmRecordEdit(QStringLiteral("供货商"), QStringLiteral("保存后,继续新增供货商"), parent)
{
    setObjectName(QStringLiteral("FmProvider"));
    m_working = ComPtr<TProviderElement>(new TProviderElement);
    m_working->SetAccountBook(book);
    setWorking(m_working.get());

    auto* form = new QFormLayout;
    // Creates the box, stores it in the caller's member through the reference and registers it
    // with its column. A row added this way needs no further code to be shown and written, but the
    // column must be one that the provider kind declares.
    auto textRow = [&](QLineEdit*& box, const char* name, const QString& label, const QString& column) {
        box = newLineEdit(name, kTextLength);
        m_texts.append({box, column});
        form->addRow(label, box);
    };
    LFullName = new QLabel(QStringLiteral("供货商名称"), this);
    LFullName->setObjectName(QStringLiteral("LFullName"));
    EProviderName = newLineEdit("EProviderName", kTextLength);
    // The name and number rows are built by hand, for a label kept as a member and a button beside
    // the box. They must still be added to m_texts, or showRecord and writeRecord would pass them
    // over.
    m_texts.append({EProviderName, QStringLiteral("ProviderName")});
    form->addRow(LFullName, EProviderName);
    auto* numberRow = new QHBoxLayout;
    ESerialCode = newLineEdit("ESerialCode", kTextLength);
    m_texts.append({ESerialCode, QStringLiteral("SerialCode")});
    BSerialCode = newNumberButton(QStringLiteral("编号>>   "), ESerialCode, m_working.get(), QStringLiteral("EProvider"));
    numberRow->addWidget(ESerialCode, 1);
    numberRow->addWidget(BSerialCode);
    form->addRow(QStringLiteral("编号"), numberRow);
    textRow(ESpokesman_Name, "ESpokesman_Name", QStringLiteral("代表人"), QStringLiteral("Spokesman_Name"));
    textRow(EAddress, "EAddress", QStringLiteral("地址"), QStringLiteral("Address"));
    textRow(EPhone, "EPhone", QStringLiteral("电话"), QStringLiteral("Phone"));
    textRow(EMailCode, "EMailCode", QStringLiteral("邮编"), QStringLiteral("ZIP"));
    textRow(EFax, "EFax", QStringLiteral("传真"), QStringLiteral("Fax"));
    textRow(EEmail, "EEmail", QStringLiteral("邮件"), QStringLiteral("Email"));
    EPayAble = new TMoneyEdit(this);
    EPayAble->setObjectName(QStringLiteral("EPayAble"));
    EPayAble->SetShowMoneyUnit(true);
    form->addRow(QStringLiteral("期初应付"), EPayAble);
    textRow(EBankofdeposit, "EBankofdeposit", QStringLiteral("开户行"), QStringLiteral("Bankofdeposit"));
    // The provider kind spells this column the same way, so the two must change together.
    textRow(EAccount, "EAccount", QStringLiteral("账号"), QStringLiteral("Acount"));
    textRow(ETaxCode, "ETaxCode", QStringLiteral("税号"), QStringLiteral("TaxCode"));
    textRow(EAccountServerURL, "EAccountServerURL", QStringLiteral("订货服务器"), QStringLiteral("AccountServerURL"));
    Body()->addLayout(form);

    EisAgent = new QCheckBox(QStringLiteral("我方为该供货商备案客户"), this);
    EisAgent->setObjectName(QStringLiteral("EisAgent"));
    Body()->addWidget(EisAgent);
    AgentGroup = new QGroupBox(QStringLiteral("我是该供货商备案客户"), this);
    AgentGroup->setObjectName(QStringLiteral("AgentGroup"));
    auto* agent = new QFormLayout(AgentGroup);
    EFactorIIDInProvider = new QLineEdit(AgentGroup);
    EFactorIIDInProvider->setObjectName(QStringLiteral("EFactorIIDInProvider"));
    // A braced GUID; every digit may be left out, so the box can be emptied.
    EFactorIIDInProvider->setInputMask(QStringLiteral("\\{hhhhhhhh-hhhh-hhhh-hhhh-hhhhhhhhhhhh\\};_"));
    // 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    EFactorIIDInProvider->setMaxLength(38);
    agent->addRow(QStringLiteral("备案标识ID"), EFactorIIDInProvider);
    // The check box starts unchecked and toggled fires only on a change, so the group has to be
    // hidden here to agree with it from the start.
    AgentGroup->hide();
    Body()->addWidget(AgentGroup);
    connect(EisAgent, &QCheckBox::toggled, AgentGroup, &QWidget::setVisible);

    Body()->addWidget(new QLabel(QStringLiteral("备注"), this));
    EComments = newMemo("EComments");
    Body()->addWidget(EComments);
    setWindowModality(Qt::ApplicationModal);
}

TFmProvider::~TFmProvider()
{
    // Undoes the constructor's SetAccountBook before m_working is released.
    if (m_working) m_working->SetAccountBook(nullptr);
}

void TFmProvider::prepareNew(IInterface* record, quint32 holdMask) { of(record)->PrepareNew(holdMask); }

void TFmProvider::showRecord(IInterface* element)
{
    TProviderElement* record = of(element);
    for (const auto& [box, column] : m_texts) box->setText(record->FieldText(column));
    EPayAble->SetValue(record->Field(QStringLiteral("PayAble")).toCurrency());
    // A null GUID stands for no registration: the check box is cleared, which hides the group, and
    // the ID box is emptied instead of showing a GUID of zeros.
    const TGUID factor = record->FieldGuid(QStringLiteral("FactorIIDInProvider"));
    EisAgent->setChecked(!factor.isNull());
    EFactorIIDInProvider->setText(factor.isNull() ? QString() : factor.toString());
    EComments->setPlainText(record->FieldText(QStringLiteral("Comments")));
    // The working record starts from the shown record, so the later copy back in writeRecord is
    // based on it and not on a record shown earlier.
    record->CopyTo(m_working.get());
    EProviderName->setFocus();
}

void TFmProvider::writeRecord(IInterface* element)
{
    TProviderElement* record = of(element);
    TProviderElement* w = m_working.get();
    for (const auto& [box, column] : m_texts) w->SetField(column, box->text());
    w->SetField(QStringLiteral("PayAble"), EPayAble->Value());
    // Kept whatever the box's state; an incomplete ID is none.
    w->SetField(QStringLiteral("FactorIIDInProvider"),
                TGUID::fromString(EFactorIIDInProvider->text()).value_or(TGUID()).toString());
    w->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    // The record is touched only here, after every box has been taken over into the working
    // record.
    w->CopyTo(record);
}

// Checks run from cheap to costly and stop at the first refusal: an empty name, then a name in
// use, then the opening payable. IsNameUsed is also true when its test could not run, so a failed
// lookup keeps the dialog from accepting the name.
bool TFmProvider::checkInput()
{
    const QString name = EProviderName->text();
    if (name.isEmpty())
        return refuseAt(EProviderName, Format(QStringLiteral("%s 不能为空。"), {LFullName->text()}),
                        QStringLiteral("提示:在本系统中,凡带*号的项为必填项"));
    if (m_working->IsNameUsed(name))
        return refuseAt(EProviderName, Format(QStringLiteral("%s 不能重复。"), {LFullName->text()}),
                        Format(QStringLiteral("提示:系统发现该供货商名称(%s)已存在"), {name}));
    return amountHeld(EPayAble, QStringLiteral("期初应付"));
}
