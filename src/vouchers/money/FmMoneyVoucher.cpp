/*
 * Builds and runs the entry dialog shared by the money vouchers: the constructor lays out the
 * boxes a TMoneyFormText asks for, and a derived form supplies the counterpart pick and any extra
 * fields. showRecord puts a voucher into the boxes and copies it to m_working; writeRecord puts
 * the boxes into m_working and copies that back to the voucher. checkInput judges the boxes and
 * refuses at the first one that fails. Editing a stored draft is not kept in a flag: setEditMode
 * disables boxes, and editingDraft reads the state back from the number box.
 */
#include "vouchers/money/FmMoneyVoucher.h"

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
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/FormLineUp.h"
#include "interfaces/Program.h"
#include "vouchers/VoucherFormParts.h"

namespace {

// The position in this list is the radio button's ID in ECashStyle, while the voucher stores the
// text. Button 1, for example, is stored as "支票", so rewording an entry makes showRecord miss the
// vouchers already stored with the old text.
const QStringList kCashStyles{QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("电子汇兑")};

// A bill's date as stored: the zero date for none (its box then shows the
// voucher's date).
QDate dateOf(const Variant& v) { return toQDate(v.toDateTime()); }
Variant fromDate(const QDate& d) { return Variant(FieldOfDate(d)); }

}  // namespace

// working is moved into m_working by the initializer list, so the body must use the member; the
// parameter is empty by then.
TFmMoneyVoucher::TFmMoneyVoucher(ISqlAccountBookElement* book, const TMoneyFormText& text,
                                 ComPtr<TMoneyVoucher> working, QWidget* parent)
    : TFmRecordEdit(text.Caption, text.ContinueText, parent), m_book(book), m_working(std::move(working)), m_text(text)
{
    setObjectName(QString::fromLatin1(text.ObjectName));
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

    // Created before the first addPickRow call, which adds its row to this layout.
    m_upper = new QFormLayout;
    lSn = new QPushButton(QStringLiteral("单据编号>>"), this);
    lSn->setObjectName(QStringLiteral("lSn"));
    lSn->setFlat(true);
    lSn->setFocusPolicy(Qt::NoFocus);
    ESN = newLineEdit("ESN");
    m_upper->addRow(lSn, ESN);
    EVrDate = NewDateEdit(this, "EVrDate");
    m_upper->addRow(text.DateLabel, EVrDate);

    // The lambda defers the call to pickCounterpart until the user picks. The method is pure
    // virtual here, so it must not run while this constructor does.
    addPickRow(text.CounterpartButtonName, text.CounterpartButton, text.CounterpartEditName, bCounterpart,
               ECounterpartElement, [this](const QString& typed) { return pickCounterpart(typed); });
    // The optional boxes (EOrganName, EReceiveAble, EAgreement_SN) have no initializer in the
    // class. They are set to null first because the other methods test the pointer to learn
    // whether the form has the box.
    EOrganName = nullptr;
    if (text.NameEdit) {
        EOrganName = newLineEdit("EOrganName");
        m_upper->addRow(QStringLiteral("单位名称"), EOrganName);
    }
    EReceiveAble = nullptr;
    if (!text.BalanceCaption.isEmpty()) {
        EReceiveAble = new QLabel(this);
        EReceiveAble->setObjectName(QStringLiteral("EReceiveAble"));
        // A long balance wraps inside the form; it never widens the boxes
        // past the window.
        EReceiveAble->setWordWrap(true);
        m_upper->addRow(text.BalanceCaption, EReceiveAble);
    }
    addPickRow("SpeedButton4", QStringLiteral("资金账户..."), "ECapitalAccountElement", SpeedButton4,
               ECapitalAccountElement, [this](const QString& typed) {
                   return ComPtr<IInterface>(query<ICapitalAccountElement>(pick(kCapitalAccountKindIID, typed)));
               });
    Body()->addLayout(m_upper);

    EPayStyle = new QTabWidget(this);
    EPayStyle->setObjectName(QStringLiteral("EPayStyle"));
    auto* cash = new QWidget;
    cash->setObjectName(QStringLiteral("TabSheet1"));
    auto* cashRow = new QHBoxLayout(cash);
    ECashStyle = new QButtonGroup(this);
    ECashStyle->setObjectName(QStringLiteral("ECashStyle"));
    // The button's ID is the style's index, which lets showRecord and writeRecord convert between
    // the checked button and the stored text.
    for (int i = 0; i < kCashStyles.size(); ++i) {
        auto* r = new QRadioButton(kCashStyles[i], cash);
        ECashStyle->addButton(r, i);
        cashRow->addWidget(r);
    }
    EPayStyle->addTab(cash, QStringLiteral("现金"));
    auto* bill = new QWidget;
    bill->setObjectName(QStringLiteral("TabSheet2"));
    auto* billForm = new QFormLayout(bill);
    EAcceptDateFrom = NewDateEdit(bill, "EAcceptDateFrom");
    EAcceptDateToo = NewDateEdit(bill, "EAcceptDateToo");
    billForm->addRow(QStringLiteral("出票日"), EAcceptDateFrom);
    billForm->addRow(QStringLiteral("承兑日"), EAcceptDateToo);
    // The captions of this page and the next are data as well as labels: writeRecord stores the
    // current tab's text as PayStyle for pages other than the first.
    EPayStyle->addTab(bill, QStringLiteral("承兑汇票"));
    auto* deduction = new QWidget;
    deduction->setObjectName(QStringLiteral("TabSheet3"));
    EPayStyle->addTab(deduction, QStringLiteral("抵扣凭证"));
    Body()->addWidget(EPayStyle);

    auto* rest = new QFormLayout;
    EBankdraftSN = newLineEdit("EBankdraftSN");
    rest->addRow(QStringLiteral("票号"), EBankdraftSN);
    EAgreement_SN = nullptr;
    if (!text.AgreementCaption.isEmpty()) {
        EAgreement_SN = newLineEdit("EAgreement_SN");
        rest->addRow(text.AgreementCaption, EAgreement_SN);
    }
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
    m_forms = {m_upper, billForm, rest};
    lineUp();
    EComments = newMemo("EComments");
    Body()->addWidget(EComments);

    // The box changes only when NewSN returns S_OK; on any other result the number already typed
    // stays.
    connect(lSn, &QPushButton::clicked, this, [this] {
        QString sn;
        if (m_working->NewSN(sn) == S_OK) ESN->setText(sn);
    });
    setWindowModality(Qt::ApplicationModal);
}

// The working copy is counted by reference and could outlive the form through another holder, so
// the book pointer given to it in the constructor is taken away first.
TFmMoneyVoucher::~TFmMoneyVoucher()
{
    if (m_working) m_working->SetAccountBook(nullptr);
}

void TFmMoneyVoucher::lineUp()
{
    QList<QWidget*> labels;
    for (QFormLayout* f : m_forms) labels += FormLabels(f);
    LineUpLabels(this, labels);
}

// button and edit are the form's own members, filled through the references. m_upper must exist
// already, and the new row goes to its end, so the order of calls is the order on screen.
void TFmMoneyVoucher::addPickRow(const char* buttonName, const QString& caption, const char* editName,
                                 QPushButton*& button, TElementEdit*& edit,
                                 std::function<ComPtr<IInterface>(const QString&)> find)
{
    // The button and a double click pick from the list, a typed text is
    // looked up when the edit is left.
    button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(buttonName));
    edit = new TElementEdit(this);
    edit->setObjectName(QString::fromLatin1(editName));
    // The assignment runs from right to left: find is moved into FindFun, and SelectFun then gets
    // a copy of it. Both ways of picking therefore run the same function.
    edit->SelectFun = edit->FindFun = std::move(find);
    connect(button, &QPushButton::clicked, edit, &TElementEdit::SelectElement);
    m_upper->addRow(button, edit);
}

// The manager is found through the account book by its GUID written as a path, and the program
// then runs the selection on it. Without a book, a manager or a program the result is null, which
// callers treat as nothing picked.
ComPtr<IInterface> TFmMoneyVoucher::pick(const TGUID& managerKind, const QString& text)
{
    IProgram* program = Program();
    ComPtr<IInterface> manager = m_book ? m_book->ResolvePath(managerKind.toString()) : nullptr;
    return program && manager ? program->SelectElement(manager.get(), text) : nullptr;
}

// The next voucher of a run keeps counterpart, bill data, employee and
// remarks; the held options decide the number and the date.
void TFmMoneyVoucher::prepareNew(IInterface* record, quint32 holdMask) { of(record)->ResetForNext(holdMask); }

QList<QWidget*> TFmMoneyVoucher::lockedWhenEditing()
{
    // ESN has to stay in this list, also in an override: editingDraft takes a disabled number box
    // as the sign of a draft being edited, and checkInput relies on that.
    QList<QWidget*> locked{EVrDate, ESN, lSn, EAmount, EComments};
    if (m_text.EditLocksCounterpart) locked << ECounterpartElement << bCounterpart;
    return locked;
}

// Called on each showRecord with either value, so boxes locked for a stored draft are enabled
// again when the same dialog goes on to a new voucher.
void TFmMoneyVoucher::setEditMode(bool edit)
{
    // A stored draft only takes new pay-style data.
    for (QWidget* w : lockedWhenEditing()) w->setEnabled(!edit);
    BtOK->setText(edit ? QStringLiteral("编辑") : QStringLiteral("确定"));
}

bool TFmMoneyVoucher::editingDraft() const { return !ESN->isEnabled(); }

void TFmMoneyVoucher::showRecord(IInterface* element)
{
    TMoneyVoucher* r = of(element);
    const TMoneyVoucherKind* kind = r->MoneyKind();
    setEditMode(r->IsStored());
    ESN->setText(r->GetSN());
    // Set before the bill's dates below, which fall back on this box.
    EVrDate->setDate(DateOfField(r->GetVrDate()));
    EComments->setPlainText(r->GetComments());
    ECounterpartElement->SetElement(query<IElement>(r->GetCounterpart()).get());
    if (EOrganName) EOrganName->setText(r->Field(kind->CounterpartNameColumn).toString());
    EBankdraftSN->setText(r->Field(QStringLiteral("BankdraftSN")).toString());
    if (EAgreement_SN && m_text.LoadsAgreement) EAgreement_SN->setText(r->Field(QStringLiteral("Agreement_SN")).toString());
    const int page = r->Field(QStringLiteral("PayStyleEx")).toInt();
    // A stored page number outside the tabs opens the first page. With the three pages built here,
    // 2 is kept, while 3 or -1 becomes 0.
    EPayStyle->setCurrentIndex(page >= 0 && page < EPayStyle->count() ? page : 0);
    const int style = kCashStyles.indexOf(r->Field(QStringLiteral("PayStyle")).toString());
    // A text that is not a cash style gives -1 and checks the first button. That is the normal
    // case for a voucher stored from another page, whose PayStyle is the tab's caption, such as
    // "承兑汇票".
    ECashStyle->button(style < 0 ? 0 : style)->setChecked(true);
    const QDate from = dateOf(r->Field(QStringLiteral("AcceptDateFrom")));
    const QDate too = dateOf(r->Field(QStringLiteral("AcceptDateToo")));
    // A year of 1900 or earlier counts as no date. A stored date in 2024 is shown as it is; one in
    // 1900 is replaced by the voucher's date.
    EAcceptDateFrom->setDate(from.isValid() && from.year() > 1900 ? from : EVrDate->date());
    EAcceptDateToo->setDate(too.isValid() && too.year() > 1900 ? too : EVrDate->date());
    const QString employee = r->Field(QStringLiteral("EmployeeName")).toString();
    if (m_text.EmployeeList) {
        showEmployee(EEmployeeName, r, employee);
    } else {
        EEmployeeName->setEditText(employee);
    }
    EAmount->SetValue(r->Field(QStringLiteral("Amount")).toCurrency());
    showOwn(r);
    // Refreshes the working copy from the voucher being shown. writeRecord later sets only some
    // fields on that copy and copies it back, so a copy left from an earlier voucher would carry
    // that one's other values along.
    r->CopyTo(m_working.get());
    ESN->setFocus();
}

// The fields are set on the working copy, and the caller's voucher is changed by the single CopyTo
// at the end. Column names that differ between kinds come from the kind, so both vouchers must be
// of the same one.
void TFmMoneyVoucher::writeRecord(IInterface* element)
{
    TMoneyVoucher* r = of(element);
    TMoneyVoucher* w = m_working.get();
    const TMoneyVoucherKind* kind = w->MoneyKind();
    w->SetField(QStringLiteral("SN"), ESN->text());
    w->SetField(QStringLiteral("VrDate"), fromDate(EVrDate->date()));
    w->SetField(kind->CounterpartColumn, ECounterpartElement->GetElementID().toString());
    // A form without the name box stores the text of the counterpart's edit as the name.
    w->SetField(kind->CounterpartNameColumn, EOrganName ? EOrganName->text() : ECounterpartElement->text());
    if (EAgreement_SN) w->SetField(QStringLiteral("Agreement_SN"), EAgreement_SN->text());
    w->SetField(QStringLiteral("BankdraftSN"), EBankdraftSN->text());
    w->SetField(QStringLiteral("CapitalAccountIID"), ECapitalAccountElement->GetElementID().toString());
    const int page = EPayStyle->currentIndex();
    w->SetField(QStringLiteral("PayStyleEx"), page);
    w->SetField(QStringLiteral("AcceptDateFrom"), fromDate(EAcceptDateFrom->date()));
    w->SetField(QStringLiteral("AcceptDateToo"), fromDate(EAcceptDateToo->date()));
    w->SetField(QStringLiteral("EmployeeName"), EEmployeeName->currentText());
    // checkedId gives -1 when no button is checked; the maximum turns that into 0, the first
    // style.
    const int style = std::max(0, ECashStyle->checkedId());
    // On the first page the checked style is stored, on the others the tab's caption. Page 0 with
    // button 2 gives "电子汇兑"; page 2 gives "抵扣凭证" whatever button is checked.
    w->SetField(QStringLiteral("PayStyle"), page == 0 ? kCashStyles.value(style) : EPayStyle->tabText(page));
    w->SetField(QStringLiteral("Amount"), EAmount->Value());
    w->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    // Runs after the common fields, so a kind can replace one of them, and before CopyTo, so what
    // it writes reaches the caller's voucher.
    writeOwn(w);
    w->CopyTo(r);
}

// Returning false lets a check end with "return refuse(...)". Without a program there is no
// balloon, but the focus still moves and the check still fails.
bool TFmMoneyVoucher::refuse(QWidget* at, const QString& title, const QString& text)
{
    if (IProgram* program = Program()) program->ShowBalloon(at, title, text);
    at->setFocus();
    return false;
}

bool TFmMoneyVoucher::refuseRequired(QWidget* at, const QString& what)
{
    return refuse(at, QStringLiteral("必录项"), Format(QStringLiteral("[%s]不能为空。"), {what}));
}

bool TFmMoneyVoucher::checkNumber()
{
    // The fit of number and comments is tested before the empty number; a false here ends the
    // check with no further message from this method.
    if (!HeaderTextsFit(ESN, ESN->text(), EComments, EComments->toPlainText())) return false;
    if (ESN->text().isEmpty())
        return refuse(ESN, QStringLiteral("必录项"),
                      Format(QStringLiteral("[%s]不能为空。"), {QStringLiteral("单据编号")}) + QStringLiteral("\r\n") +
                          QStringLiteral("点击 单据编号>> 标签按钮可自动生成编号。"));
    return true;
}

// The tests follow the boxes from top to bottom and stop at the first refusal, so the user gets
// one balloon at a time.
bool TFmMoneyVoucher::checkInput()
{
    // A draft opened for editing closes without the checks.
    if (editingDraft()) return true;
    if (!checkNumber()) return false;
    if (!ECounterpartElement->HasElement())
        return refuse(ECounterpartElement, Format(QStringLiteral("%s 不能为空。"), {bCounterpart->text()}),
                      QStringLiteral("\r\n\r\n请双击编辑框中选择录入"));
    if (!ECapitalAccountElement->HasElement()) return refuseRequired(ECapitalAccountElement, QStringLiteral("资金账户"));
    if (!AmountHeld(EAmount, LAmount->text())) return false;
    // This step refuses zero only; a negative amount gets past it. The title is built from
    // LAmount's text, so a form that changes the label changes the message too.
    if (EAmount->Value() == Currency())
        return refuse(EAmount, Format(QStringLiteral("%0:s 不是合法的数值。"), {LAmount->text()}),
                      Format(QStringLiteral("\r\n\r\n提示:在本系统中,%0:s 需<>0"), {LAmount->text()}));
    return true;
}
