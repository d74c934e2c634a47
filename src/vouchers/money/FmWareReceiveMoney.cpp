#include "vouchers/money/FmWareReceiveMoney.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "basic/capital/CapitalAccount.h"
#include "basic/cust/CustElement.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/MoneyText.h"
#include "interfaces/Program.h"
#include "vouchers/VoucherFormParts.h"
#include "core/FormLineUp.h"

namespace {

const QStringList kCashStyles{QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("电子汇兑")};

QDateEdit* newDate(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QDate dateOf(const Variant& v) { return toQDateTime(v.toDateTime()).date(); }
Variant fromDate(const QDate& d) { return Variant(fromQDateTime(d.startOfDay())); }

}  // namespace

TFmWareReceiveMoney::TFmWareReceiveMoney(ISqlAccountBookElement* book, QWidget* parent)
    : TFmWareReceiveMoney(book,
                          {QStringLiteral("配件收款单"), QStringLiteral("保存后,继续新增配件收款单"),
                           QStringLiteral("出库单号"), true},
                          ComPtr<TMoneyVoucher>(new TAdvWareReceiveMoneyElement), parent)
{
    setObjectName(QStringLiteral("FmWareReceiveMoney"));
}

TFmWareReceiveMoney::TFmWareReceiveMoney(ISqlAccountBookElement* book, const TCustReceiptFormText& text,
                                         ComPtr<TMoneyVoucher> working, QWidget* parent)
    : TFmRecordEdit(text.Caption, text.ContinueText, parent), m_book(book), m_working(std::move(working)),
      m_employeeList(text.EmployeeList)
{
    m_working->SetAccountBook(book);
    setWorking(m_working.get());

    Label3 = new QLabel(text.Caption, this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    QFont big = Label3->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    Label3->setFont(big);
    Body()->addWidget(Label3);

    auto* form = new QFormLayout;
    lSn = new QPushButton(QStringLiteral("单据编号>>"), this);
    lSn->setObjectName(QStringLiteral("lSn"));
    lSn->setFlat(true);
    lSn->setFocusPolicy(Qt::NoFocus);
    ESN = newLineEdit("ESN");
    form->addRow(lSn, ESN);
    EVrDate = newDate(this, "EVrDate");
    form->addRow(QStringLiteral("收款日期"), EVrDate);

    // A picked element's row: the button and a double click pick from the
    // list, a typed text is looked up when the edit is left.
    auto pickRow = [this, form](const char* buttonName, const QString& caption, const char* editName,
                                QPushButton*& button, TElementEdit*& edit, TElementFun find) {
        button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(buttonName));
        edit = new TElementEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->SelectFun = edit->FindFun = std::move(find);
        connect(button, &QPushButton::clicked, edit, &TElementEdit::SelectElement);
        form->addRow(button, edit);
    };
    pickRow("bSelectCust", QStringLiteral("付款单位..."), "ECustElement", bSelectCust, ECustElement,
            [this](const QString& text) { return pickCustomer(text); });
    EOrganName = newLineEdit("EOrganName");
    form->addRow(QStringLiteral("单位名称"), EOrganName);
    EReceiveAble = new QLabel(this);
    EReceiveAble->setObjectName(QStringLiteral("EReceiveAble"));
    form->addRow(QStringLiteral("应收余额"), EReceiveAble);

    pickRow("SpeedButton4", QStringLiteral("资金账户..."), "ECapitalAccountElement", SpeedButton4,
            ECapitalAccountElement, [this](const QString& text) { return pickCapitalAccount(text); });
    Body()->addLayout(form);

    EPayStyle = new QTabWidget(this);
    EPayStyle->setObjectName(QStringLiteral("EPayStyle"));
    auto* cash = new QWidget;
    cash->setObjectName(QStringLiteral("TabSheet1"));
    auto* cashRow = new QHBoxLayout(cash);
    ECashStyle = new QButtonGroup(this);
    ECashStyle->setObjectName(QStringLiteral("ECashStyle"));
    for (int i = 0; i < kCashStyles.size(); ++i) {
        auto* r = new QRadioButton(kCashStyles[i], cash);
        ECashStyle->addButton(r, i);
        cashRow->addWidget(r);
    }
    EPayStyle->addTab(cash, QStringLiteral("现金"));
    auto* bill = new QWidget;
    bill->setObjectName(QStringLiteral("TabSheet2"));
    auto* billForm = new QFormLayout(bill);
    EAcceptDateFrom = newDate(bill, "EAcceptDateFrom");
    EAcceptDateToo = newDate(bill, "EAcceptDateToo");
    billForm->addRow(QStringLiteral("出票日"), EAcceptDateFrom);
    billForm->addRow(QStringLiteral("承兑日"), EAcceptDateToo);
    EPayStyle->addTab(bill, QStringLiteral("承兑汇票"));
    auto* deduction = new QWidget;
    deduction->setObjectName(QStringLiteral("TabSheet3"));
    EPayStyle->addTab(deduction, QStringLiteral("抵扣凭证"));
    Body()->addWidget(EPayStyle);

    auto* rest = new QFormLayout;
    EBankdraftSN = newLineEdit("EBankdraftSN");
    rest->addRow(QStringLiteral("票号"), EBankdraftSN);
    EAgreement_SN = newLineEdit("EAgreement_SN");
    Label4 = new QLabel(text.DocumentLabel, this);
    Label4->setObjectName(QStringLiteral("Label4"));
    rest->addRow(Label4, EAgreement_SN);
    LAmount = new QLabel(QStringLiteral("金额"), this);
    LAmount->setObjectName(QStringLiteral("LAmount"));
    EAmount = new TMoneyEdit(this);
    EAmount->setObjectName(QStringLiteral("EAmount"));
    rest->addRow(LAmount, EAmount);
    EEmployeeName = new QComboBox(this);
    EEmployeeName->setObjectName(QStringLiteral("EEmployeeName"));
    EEmployeeName->setEditable(true);
    rest->addRow(QStringLiteral("经办人"), EEmployeeName);
    Body()->addLayout(rest);
    // The boxes above the tab, in it and below it in one column.
    LineUpLabels(this, FormLabels(form) + FormLabels(billForm) + FormLabels(rest));
    EComments = newMemo("EComments");
    Body()->addWidget(EComments);

    connect(lSn, &QPushButton::clicked, this, [this] {
        QString sn;
        if (m_working->NewSN(sn) == S_OK) ESN->setText(sn);
    });
    setWindowModality(Qt::ApplicationModal);
}

TFmWareReceiveMoney::~TFmWareReceiveMoney()
{
    if (m_working) m_working->SetAccountBook(nullptr);
}

ComPtr<IInterface> TFmWareReceiveMoney::pick(const TGUID& managerKind, const QString& text)
{
    IProgram* program = Program();
    ComPtr<IInterface> manager = m_book ? m_book->ResolvePath(managerKind.toString()) : nullptr;
    return program && manager ? program->SelectElement(manager.get(), text) : nullptr;
}

ComPtr<IInterface> TFmWareReceiveMoney::pickCustomer(const QString& text)
{
    ComPtr<ICustElement> cust = query<ICustElement>(pick(kCustKindIID, text));
    if (!cust) return nullptr;
    EOrganName->setText(cust->GetOrganName());
    if (auto* c = dynamic_cast<TCustElement*>(cust.get())) EReceiveAble->setText(balanceLine(c));
    return ComPtr<IInterface>(cust);
}

QString TFmWareReceiveMoney::balanceLine(TCustElement* c)
{
    const Currency sales = c->GetSaleOutAmount(), received = c->GetSaleReceivedAmount(),
                   opening = c->GetInitReceiveAble();
    return Format(QStringLiteral("应收%s=销售%s-已收%s+期初%s"),
                  {FormatMoneyTenThousands(opening + sales - received), FormatMoneyTenThousands(sales),
                   FormatMoneyTenThousands(received), FormatMoneyTenThousands(opening)});
}

IInterface* TFmWareReceiveMoney::asRecord(IInterface* element)
{
    TMoneyVoucher* r = of(element);
    return r && r->MoneyKind() == m_working->MoneyKind() ? r->Identity() : nullptr;
}

ComPtr<IInterface> TFmWareReceiveMoney::pickCapitalAccount(const QString& text)
{
    return ComPtr<IInterface>(query<ICapitalAccountElement>(pick(kCapitalAccountKindIID, text)));
}

// The next receipt of a run keeps customer, bill data, employee and remarks;
// the held options decide the number and the date.
void TFmWareReceiveMoney::prepareNew(IInterface* record, quint32 holdMask) { of(record)->ResetForNext(holdMask); }

void TFmWareReceiveMoney::setEditMode(bool edit)
{
    // A stored draft only takes new pay-style data.
    for (QWidget* w : std::initializer_list<QWidget*>{ECustElement, bSelectCust, EVrDate, ESN, lSn, EAmount, EComments})
        w->setEnabled(!edit);
    BtOK->setText(edit ? QStringLiteral("编辑") : QStringLiteral("确定"));
}

void TFmWareReceiveMoney::showRecord(IInterface* element)
{
    TMoneyVoucher* r = of(element);
    setEditMode(r->IsStored());
    ESN->setText(r->GetSN());
    EVrDate->setDate(toQDateTime(r->GetVrDate()).date());
    EComments->setPlainText(r->GetComments());
    ComPtr<ICustElement> cust = query<ICustElement>(r->GetCounterpart());
    ECustElement->SetElement(query<IElement>(cust).get());
    EOrganName->setText(r->Field(QStringLiteral("CustName")).toString());
    EBankdraftSN->setText(r->Field(QStringLiteral("BankdraftSN")).toString());
    EAgreement_SN->setText(r->Field(QStringLiteral("Agreement_SN")).toString());
    const int page = r->Field(QStringLiteral("PayStyleEx")).toInt();
    EPayStyle->setCurrentIndex(page >= 0 && page < EPayStyle->count() ? page : 0);
    const int style = kCashStyles.indexOf(r->Field(QStringLiteral("PayStyle")).toString());
    ECashStyle->button(style < 0 ? 0 : style)->setChecked(true);
    const QDate from = dateOf(r->Field(QStringLiteral("AcceptDateFrom")));
    const QDate too = dateOf(r->Field(QStringLiteral("AcceptDateToo")));
    EAcceptDateFrom->setDate(from.isValid() && from.year() > 1900 ? from : EVrDate->date());
    EAcceptDateToo->setDate(too.isValid() && too.year() > 1900 ? too : EVrDate->date());
    showEmployee(EEmployeeName, m_employeeList ? r : nullptr, r->Field(QStringLiteral("EmployeeName")).toString());
    EAmount->SetValue(r->Field(QStringLiteral("Amount")).toCurrency());
    r->CopyTo(m_working.get());
    ESN->setFocus();
}

void TFmWareReceiveMoney::writeRecord(IInterface* element)
{
    TMoneyVoucher* r = of(element);
    TMoneyVoucher* w = m_working.get();
    w->SetField(QStringLiteral("SN"), ESN->text());
    w->SetField(QStringLiteral("VrDate"), fromDate(EVrDate->date()));
    w->SetField(QStringLiteral("Cust_IID"), ECustElement->GetElementID().toString());
    w->SetField(QStringLiteral("CustName"), EOrganName->text());
    w->SetField(QStringLiteral("Agreement_SN"), EAgreement_SN->text());
    w->SetField(QStringLiteral("BankdraftSN"), EBankdraftSN->text());
    w->SetField(QStringLiteral("CapitalAccountIID"), ECapitalAccountElement->GetElementID().toString());
    const int page = EPayStyle->currentIndex();
    w->SetField(QStringLiteral("PayStyleEx"), page);
    w->SetField(QStringLiteral("AcceptDateFrom"), fromDate(EAcceptDateFrom->date()));
    w->SetField(QStringLiteral("AcceptDateToo"), fromDate(EAcceptDateToo->date()));
    w->SetField(QStringLiteral("EmployeeName"), EEmployeeName->currentText());
    const int style = std::max(0, ECashStyle->checkedId());
    w->SetField(QStringLiteral("PayStyle"), page == 0 ? kCashStyles.value(style) : EPayStyle->tabText(page));
    w->SetField(QStringLiteral("Amount"), EAmount->Value());
    w->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    w->CopyTo(r);
}

bool TFmWareReceiveMoney::checkInput()
{
    // A draft opened for editing closes without the checks.
    if (!ESN->isEnabled()) return true;
    if (!HeaderTextsFit(ESN, ESN->text(), EComments, EComments->toPlainText())) return false;
    IProgram* program = Program();
    auto refuse = [program](QWidget* at, const QString& title, const QString& text) {
        if (program) program->ShowBalloon(at, title, text);
        at->setFocus();
        return false;
    };
    const QString required = QStringLiteral("必录项");
    if (ESN->text().isEmpty())
        return refuse(ESN, required,
                      Format(QStringLiteral("[%s]不能为空。"), {QStringLiteral("单据编号")}) + QStringLiteral("\r\n") +
                          QStringLiteral("点击 单据编号>> 标签按钮可自动生成编号。"));
    if (!ECustElement->HasElement())
        return refuse(ECustElement, Format(QStringLiteral("%s 不能为空。"), {bSelectCust->text()}),
                      QStringLiteral("\r\n\r\n请双击编辑框中选择录入"));
    if (!ECapitalAccountElement->HasElement())
        return refuse(ECapitalAccountElement, required,
                      Format(QStringLiteral("[%s]不能为空。"), {QStringLiteral("资金账户")}));
    if (EAmount->Value() == Currency())
        return refuse(EAmount, Format(QStringLiteral("%0:s 不是合法的数值。"), {LAmount->text()}),
                      Format(QStringLiteral("\r\n\r\n提示:在本系统中,%0:s 需<>0"), {LAmount->text()}));
    return true;
}
