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
    // Enter in the remarks does not break the line either.
    setMemoKeysSwallowed(true);

    auto* form = new QFormLayout;
    LFullName = new QLabel(QStringLiteral("供货商名称"), this);
    LFullName->setObjectName(QStringLiteral("LFullName"));
    EProviderName = newLineEdit("EProviderName", kTextLength);
    form->addRow(LFullName, EProviderName);
    auto* numberRow = new QHBoxLayout;
    ESerialCode = newLineEdit("ESerialCode", kTextLength);
    BSerialCode = newNumberButton(QStringLiteral("编号>>   "), ESerialCode, m_working.get(), QStringLiteral("EProvider"));
    numberRow->addWidget(ESerialCode, 1);
    numberRow->addWidget(BSerialCode);
    form->addRow(QStringLiteral("编号"), numberRow);
    ESpokesman_Name = newLineEdit("ESpokesman_Name", kTextLength);
    EAddress = newLineEdit("EAddress", kTextLength);
    EPhone = newLineEdit("EPhone", kTextLength);
    EMailCode = newLineEdit("EMailCode", kTextLength);
    EFax = newLineEdit("EFax", kTextLength);
    EEmail = newLineEdit("EEmail", kTextLength);
    form->addRow(QStringLiteral("代表人"), ESpokesman_Name);
    form->addRow(QStringLiteral("地址"), EAddress);
    form->addRow(QStringLiteral("电话"), EPhone);
    form->addRow(QStringLiteral("邮编"), EMailCode);
    form->addRow(QStringLiteral("传真"), EFax);
    form->addRow(QStringLiteral("邮件"), EEmail);
    EPayAble = new TMoneyEdit(this);
    EPayAble->setObjectName(QStringLiteral("EPayAble"));
    EPayAble->SetShowMoneyUnit(true);
    form->addRow(QStringLiteral("期初应付"), EPayAble);
    EBankofdeposit = newLineEdit("EBankofdeposit", kTextLength);
    EAccount = newLineEdit("EAccount", kTextLength);
    ETaxCode = newLineEdit("ETaxCode", kTextLength);
    EAccountServerURL = newLineEdit("EAccountServerURL", kTextLength);
    form->addRow(QStringLiteral("开户行"), EBankofdeposit);
    form->addRow(QStringLiteral("账号"), EAccount);
    form->addRow(QStringLiteral("税号"), ETaxCode);
    form->addRow(QStringLiteral("订货服务器"), EAccountServerURL);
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
    EFactorIIDInProvider->setMaxLength(38);
    agent->addRow(QStringLiteral("备案标识ID"), EFactorIIDInProvider);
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
    if (m_working) m_working->SetAccountBook(nullptr);
}

void TFmProvider::prepareNew(IInterface* record, quint32 holdMask) { of(record)->PrepareNew(holdMask); }

void TFmProvider::showRecord(IInterface* element)
{
    TProviderElement* record = of(element);
    using namespace provider;
    const std::pair<QLineEdit*, int> texts[] = {
        {EProviderName, ProviderName}, {ESerialCode, SerialCode}, {ESpokesman_Name, Spokesman_Name},
        {EAddress, Address},           {EPhone, Phone},           {EMailCode, ZIP},
        {EFax, Fax},                   {EEmail, Email},           {EBankofdeposit, Bankofdeposit},
        {EAccount, Acount},            {ETaxCode, TaxCode},       {EAccountServerURL, AccountServerURL}};
    for (const auto& [box, column] : texts) box->setText(record->FieldText(column));
    EPayAble->SetValue(record->Field(PayAble).toCurrency());
    const TGUID factor = record->FieldGuid(FactorIIDInProvider);
    EisAgent->setChecked(!factor.isNull());
    EFactorIIDInProvider->setText(factor.isNull() ? QString() : factor.toString());
    EComments->setPlainText(record->FieldText(Comments));
    record->CopyTo(m_working.get());
    EProviderName->setFocus();
}

void TFmProvider::writeRecord(IInterface* element)
{
    TProviderElement* record = of(element);
    using namespace provider;
    TProviderElement* w = m_working.get();
    const std::pair<QLineEdit*, int> texts[] = {
        {EProviderName, ProviderName}, {ESerialCode, SerialCode}, {ESpokesman_Name, Spokesman_Name},
        {EAddress, Address},           {EPhone, Phone},           {EMailCode, ZIP},
        {EFax, Fax},                   {EEmail, Email},           {EBankofdeposit, Bankofdeposit},
        {EAccount, Acount},            {ETaxCode, TaxCode},       {EAccountServerURL, AccountServerURL}};
    for (const auto& [box, column] : texts) w->SetField(column, box->text());
    w->SetField(PayAble, EPayAble->Value());
    // Kept whatever the box's state; an incomplete ID is none.
    w->SetField(FactorIIDInProvider, TGUID::fromString(EFactorIIDInProvider->text()).value_or(TGUID()).toString());
    w->SetField(Comments, EComments->toPlainText());
    w->CopyTo(record);
}

bool TFmProvider::checkInput()
{
    const QString name = EProviderName->text();
    if (name.isEmpty())
        return refuseAt(EProviderName, Format(QStringLiteral("%s 不能为空。"), {LFullName->text()}),
                        QStringLiteral("提示:在本系统中,凡带*号的项为必填项"));
    if (m_working->IsNameUsed(name))
        return refuseAt(EProviderName, Format(QStringLiteral("%s 不能重复。"), {LFullName->text()}),
                        Format(QStringLiteral("提示:系统发现该供货商名称(%s)已存在"), {name}));
    return true;
}
