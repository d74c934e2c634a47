/*
 * Builds the customer dialog and carries values between its boxes and a customer record. The
 * constructor lays out a person's and a company's page whose boxes largely feed the same columns,
 * so only the page in front is read or checked. showRecord fills the boxes and copies the record
 * into m_working; writeRecord lays the boxes' values over m_working and copies the result out.
 * checkInput looks at the boxes themselves and asks m_working about duplicate names, so the
 * working copy must be loaded from the record before the input is tested.
 */
#include "basic/cust/FmCust.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "controls/MoneyEdit/MoneyEdit.h"
#include "controls/SmallEdits/IntEdit.h"
#include "core/FormLineUp.h"

namespace {

// Makes one whole-number percentage box. low and high become the box's own bounds, which
// checkInput later holds the typed rate against; the width is capped at seven digits of the box's
// font.
TIntEdit* rateEdit(QWidget* parent, const char* name, int low, int high, int value)
{
    auto* e = new TIntEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->MinValue = low;
    e->MaxValue = high;
    e->SetValue(value);
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000")));
    return e;
}

}  // namespace

TFmCust::TFmCust(ISqlAccountBookElement* book, QWidget* parent)
    : TFmRecordEdit(QStringLiteral("客户"), QStringLiteral("保存后,继续新增客户"), parent)
{
    setObjectName(QStringLiteral("FmCust"));
    // Created before any widget, because the number button below is handed this object.
    m_working = ComPtr<TCustElement>(new TCustElement);
    m_working->SetAccountBook(book);
    setWorking(m_working.get());

    auto* numberRow = new QHBoxLayout;
    auto* numberLabel = new QLabel(QStringLiteral("编号"), this);
    numberRow->addWidget(numberLabel);
    ESerialCode = newLineEdit("ESerialCode", 50);
    numberRow->addWidget(ESerialCode, 1);
    BSerialCode = newNumberButton(QStringLiteral("客户编号>>"), ESerialCode, m_working.get(), QStringLiteral("ECust"));
    numberRow->addWidget(BSerialCode);
    Body()->addLayout(numberRow);

    ECust_Type = new QTabWidget(this);
    ECust_Type->setObjectName(QStringLiteral("ECust_Type"));
    auto* person = new QWidget;
    auto* personForm = new QFormLayout(person);
    ECust_Name1 = newLineEdit("ECust_Name1");
    ECust_Address1 = newLineEdit("ECust_Address1");
    ECust_Phone1 = newLineEdit("ECust_Phone1");
    EIDCard = newLineEdit("EIDCard");
    EEmail = newLineEdit("EEmail", 50);
    ECust_ZIP1 = newLineEdit("ECust_ZIP1");
    personForm->addRow(QStringLiteral("姓名"), ECust_Name1);
    personForm->addRow(QStringLiteral("地址"), ECust_Address1);
    personForm->addRow(QStringLiteral("电话"), ECust_Phone1);
    personForm->addRow(QStringLiteral("身份证号"), EIDCard);
    personForm->addRow(QStringLiteral("邮件"), EEmail);
    personForm->addRow(QStringLiteral("邮编"), ECust_ZIP1);
    auto* company = new QWidget;
    auto* companyForm = new QFormLayout(company);
    ECust_Name2 = newLineEdit("ECust_Name2");
    ELinkManName = newLineEdit("ELinkManName");
    ECust_Address2 = newLineEdit("ECust_Address2");
    ECust_Phone2 = newLineEdit("ECust_Phone2");
    EFax = newLineEdit("EFax", 50);
    EHomePage = newLineEdit("EHomePage", 50);
    ECust_ZIP2 = newLineEdit("ECust_ZIP2");
    EBankofdeposit = newLineEdit("EBankofdeposit", 50);
    EAccount = newLineEdit("EAccount", 50);
    ETaxCode = newLineEdit("ETaxCode", 50);
    companyForm->addRow(QStringLiteral("单位名称"), ECust_Name2);
    companyForm->addRow(QStringLiteral("负责人"), ELinkManName);
    companyForm->addRow(QStringLiteral("地址"), ECust_Address2);
    companyForm->addRow(QStringLiteral("联系电话"), ECust_Phone2);
    companyForm->addRow(QStringLiteral("传真"), EFax);
    companyForm->addRow(QStringLiteral("网址"), EHomePage);
    companyForm->addRow(QStringLiteral("邮编"), ECust_ZIP2);
    companyForm->addRow(QStringLiteral("开户行"), EBankofdeposit);
    companyForm->addRow(QStringLiteral("账号"), EAccount);
    companyForm->addRow(QStringLiteral("税号"), ETaxCode);
    // The order of the two pages is stored data: writeRecord saves the tab index as Cust_Type, so
    // the person must stay page 0 and the company page 1.
    ECust_Type->addTab(person, QStringLiteral("个人用户"));
    ECust_Type->addTab(company, QStringLiteral("企业用户"));
    Body()->addWidget(ECust_Type);

    auto* receivable = new QHBoxLayout;
    auto* receivableLabel = new QLabel(QStringLiteral("期初应收"), this);
    receivable->addWidget(receivableLabel);
    EInitReceiveAble = new TMoneyEdit(this);
    EInitReceiveAble->setObjectName(QStringLiteral("EInitReceiveAble"));
    EInitReceiveAble->SetShowMoneyUnit(true);
    receivable->addWidget(EInitReceiveAble, 1);
    Body()->addLayout(receivable);
    // The number, the tab pages' boxes and the receivable in one column.
    LineUpLabels(this, QList<QWidget*>{numberLabel} + FormLabels(personForm) + FormLabels(companyForm) +
                           QList<QWidget*>{receivableLabel});

    auto* policy = new QGroupBox(QStringLiteral("客户的价格政策"), this);
    policy->setObjectName(QStringLiteral("EPriceStyleBox"));
    auto* grid = new QGridLayout(policy);
    EPriceStyle = new QButtonGroup(this);
    EPriceStyle->setObjectName(QStringLiteral("EPriceStyle"));
    const QString items[] = {QStringLiteral("价格=对该客户最近销价"), QStringLiteral("价格=零售价*折扣率"),
                             QStringLiteral("价格=成本价*加价率"), QStringLiteral("价格=批发价*加价率")};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(items[i], policy);
        b->setObjectName(QStringLiteral("EPriceStyle%1").arg(i));
        // The button's ID is the PriceStyle value that gets stored, so reordering the items would
        // change the meaning of saved customers. The ID is also the grid row, which puts the rate
        // boxes for styles 1 to 3 beside their policies.
        EPriceStyle->addButton(b, i);
        grid->addWidget(b, i, 0);
    }
    // The mark-up on the cost price runs from 100 to 300 and starts at 120, so it cannot go below
    // cost; the other two rates run from 10 to 200 and start at 100.
    EPriceRate1 = rateEdit(policy, "EPriceRate1", 10, 200, 100);
    EPriceRate2 = rateEdit(policy, "EPriceRate2", 100, 300, 120);
    EPriceRate3 = rateEdit(policy, "EPriceRate3", 10, 200, 100);
    grid->addWidget(EPriceRate1, 1, 1);
    grid->addWidget(EPriceRate2, 2, 1);
    grid->addWidget(EPriceRate3, 3, 1);
    for (int row = 1; row <= 3; ++row) {
        m_percent[row - 1] = new QLabel(QStringLiteral("%"), policy);
        grid->addWidget(m_percent[row - 1], row, 2);
    }
    grid->setColumnStretch(0, 1);
    // Chosen before the signal is connected, so the first updateRates is the explicit call below.
    EPriceStyle->button(0)->setChecked(true);
    Body()->addWidget(policy);

    Body()->addWidget(new QLabel(QStringLiteral("备注"), this));
    EComments = newMemo("EComments");
    Body()->addWidget(EComments);

    // Changing the policy toggles two buttons, the old one off and the new one on, so this runs
    // twice. That does no harm, as updateRates reads the group's checked ID rather than the
    // signal's arguments.
    connect(EPriceStyle, &QButtonGroup::idToggled, this, [this] { updateRates(); });
    updateRates();
    setWindowModality(Qt::ApplicationModal);
}

TFmCust::~TFmCust()
{
    // The working copy is cut from the book before the dialog's members, and with them its
    // reference, are released.
    if (m_working) m_working->SetAccountBook(nullptr);
}

// A percent sign is shown and hidden together with its box: style 1 shows EPriceRate1 with
// m_percent[0] and hides EPriceRate2 with m_percent[1].
void TFmCust::updateRates()
{
    const int style = EPriceStyle->checkedId();
    EPriceRate1->setVisible(style == 1);
    EPriceRate2->setVisible(style == 2);
    m_percent[0]->setVisible(style == 1);
    m_percent[1]->setVisible(style == 2);
}

// Changes only the record. The boxes show the prepared values once showRecord is run on it.
void TFmCust::prepareNew(IInterface* record, quint32 holdMask)
{
    of(record)->PrepareNew(holdMask);
}

// Fills the shared boxes and the page that fits the record's type, brings that page to the front
// and puts the focus on its name. The other page's boxes are not touched.
void TFmCust::showRecord(IInterface* element)
{
    TCustElement* record = of(element);
    auto text = [record](const QString& column) { return record->FieldText(column); };
    EComments->setPlainText(text(QStringLiteral("Comments")));
    ESerialCode->setText(text(QStringLiteral("SerialCode")));
    EInitReceiveAble->SetValue(record->Field(QStringLiteral("InitReceiveAble")).toCurrency());
    // Any value but 0 counts as a company.
    if (record->Field(QStringLiteral("Cust_Type")).toInt() != 0) {
        ECust_Type->setCurrentIndex(1);
        ECust_Name2->setText(text(QStringLiteral("CustName")));
        ELinkManName->setText(text(QStringLiteral("Spokesman_Name")));
        ECust_Phone2->setText(text(QStringLiteral("Phone")));
        ECust_Address2->setText(text(QStringLiteral("Address")));
        ECust_ZIP2->setText(text(QStringLiteral("ZIP")));
        EFax->setText(text(QStringLiteral("Fax")));
        EHomePage->setText(text(QStringLiteral("HomePage")));
        EBankofdeposit->setText(text(QStringLiteral("Bankofdeposit")));
        ETaxCode->setText(text(QStringLiteral("TaxCode")));
        EAccount->setText(text(QStringLiteral("Acount")));
    } else {
        ECust_Type->setCurrentIndex(0);
        ECust_Name1->setText(text(QStringLiteral("CustName")));
        ECust_Phone1->setText(text(QStringLiteral("Phone")));
        ECust_Address1->setText(text(QStringLiteral("Address")));
        EIDCard->setText(text(QStringLiteral("IDCard")));
        ECust_ZIP1->setText(text(QStringLiteral("ZIP")));
        EEmail->setText(text(QStringLiteral("Email")));
    }
    const int style = record->Field(QStringLiteral("PriceStyle")).toInt();
    const int rate = record->Field(QStringLiteral("PriceRate")).toInt();
    // The stored rate as it is, not brought within the box's bounds: one
    // an earlier build stored outside them is refused when the card is
    // saved, rather than replaced by the bound without a word.
    TIntEdit* const rates[] = {EPriceRate1, EPriceRate2, EPriceRate3};
    // A record with style 2 and rate 135 puts 135 into EPriceRate2 and checks button 2. Style 0,
    // or one outside 1 to 3, writes no rate box and checks button 0.
    if (style >= 1 && style <= 3) rates[style - 1]->setText(QString::number(rate));
    EPriceStyle->button(style >= 1 && style <= 3 ? style : 0)->setChecked(true);
    // Needed even with the signal connected: checking a button that is already checked emits
    // nothing.
    updateRates();
    // From here on the working copy stands for this record, so writeRecord starts from the
    // record's own values and replaces those the dialog has boxes for.
    record->CopyTo(m_working.get());
    ECust_Type->currentIndex() == 0 ? ECust_Name1->setFocus() : ECust_Name2->setFocus();
}

// Collects everything in the working copy first and hands it to the record in one CopyTo at the
// end.
void TFmCust::writeRecord(IInterface* element)
{
    TCustElement* record = of(element);
    TCustElement* w = m_working.get();
    const int page = ECust_Type->currentIndex();
    w->SetField(QStringLiteral("Cust_Type"), page);
    w->SetField(QStringLiteral("SerialCode"), ESerialCode->text());
    if (page == 0) {
        w->SetField(QStringLiteral("CustName"), ECust_Name1->text());
        // A person is their own person in charge, so the name goes into both columns.
        w->SetField(QStringLiteral("Spokesman_Name"), ECust_Name1->text());
        w->SetField(QStringLiteral("Address"), ECust_Address1->text());
        w->SetField(QStringLiteral("Phone"), ECust_Phone1->text());
        w->SetField(QStringLiteral("ZIP"), ECust_ZIP1->text());
        w->SetField(QStringLiteral("Email"), EEmail->text());
        w->SetField(QStringLiteral("IDCard"), EIDCard->text());
        // The person's page has no boxes for these columns. They are emptied so that a customer
        // changed from company to person does not keep the company's fax, bank or tax data.
        for (const QString& c : {QStringLiteral("Fax"), QStringLiteral("HomePage"), QStringLiteral("Bankofdeposit"),
                                 QStringLiteral("TaxCode"), QStringLiteral("Acount")})
            w->SetField(c, QString());
    } else {
        w->SetField(QStringLiteral("CustName"), ECust_Name2->text());
        w->SetField(QStringLiteral("Spokesman_Name"), ELinkManName->text());
        w->SetField(QStringLiteral("Address"), ECust_Address2->text());
        w->SetField(QStringLiteral("Phone"), ECust_Phone2->text());
        w->SetField(QStringLiteral("ZIP"), ECust_ZIP2->text());
        w->SetField(QStringLiteral("Fax"), EFax->text());
        w->SetField(QStringLiteral("HomePage"), EHomePage->text());
        w->SetField(QStringLiteral("Bankofdeposit"), EBankofdeposit->text());
        w->SetField(QStringLiteral("TaxCode"), ETaxCode->text());
        w->SetField(QStringLiteral("Acount"), EAccount->text());
        // The reverse case: a person turned into a company loses the e-mail address and identity
        // number, which only the person's page shows.
        w->SetField(QStringLiteral("Email"), QString());
        w->SetField(QStringLiteral("IDCard"), QString());
    }
    // checkedId is -1 when no button is checked; raising it to 0 keeps the index into rates below
    // within the array.
    const int style = std::max(0, EPriceStyle->checkedId());
    w->SetField(QStringLiteral("PriceStyle"), style);
    w->SetField(QStringLiteral("InitReceiveAble"), EInitReceiveAble->Value());
    // Saving through this dialog empties the column, whatever the record held before.
    w->SetField(QStringLiteral("ImgURL"), QString());
    // Indexed by style. Style 0 has no rate box and stores a fixed 100; style 2 with 120 in
    // EPriceRate2 stores 120. Rates typed for policies that are not chosen are dropped.
    const int rates[] = {100, EPriceRate1->Value(), EPriceRate2->Value(), EPriceRate3->Value()};
    w->SetField(QStringLiteral("PriceRate"), rates[style]);
    w->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    w->CopyTo(record);
}

// The tests run in the order name, duplicate, opening receivable, rate, and the first one that
// fails ends the check. The duplicate test comes after the empty test, so no query is made for an
// empty name.
bool TFmCust::checkInput()
{
    QLineEdit* name = ECust_Type->currentIndex() == 0 ? ECust_Name1 : ECust_Name2;
    if (name->text().isEmpty())
        return refuseAt(name, QStringLiteral("客户名称不能为空。"), QStringLiteral("提示:在本系统中,该项为必填项"));
    // IsNameUsed also answers true when its query could not run, so a failed query stops the save
    // with this same message.
    if (m_working->IsNameUsed(name->text()))
        return refuseAt(name, QStringLiteral("客户名称 不能重复。"), QStringLiteral("\r\n\r\n提示:系统发现该客户名称已存在"));
    if (!amountHeld(EInitReceiveAble, QStringLiteral("期初应收"))) return false;
    // Only the chosen policy's rate is stored; a rate that is no whole
    // percentage within its box's bounds is refused, not stored as the
    // bound or as what the box could not read.
    const int style = EPriceStyle->checkedId();
    // The last sale price needs no rate, so there is nothing more to test.
    if (style < 1 || style > 3) return true;
    TIntEdit* const rates[] = {EPriceRate1, EPriceRate2, EPriceRate3};
    // Style 1 is named a discount in the message, styles 2 and 3 a mark-up, matching the captions
    // of the radio buttons.
    return WholeNumberHeld(rates[style - 1], style == 1 ? QStringLiteral("折扣率") : QStringLiteral("加价率"));
}
