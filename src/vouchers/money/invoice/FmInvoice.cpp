#include "vouchers/money/invoice/FmInvoice.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "controls/MoneyEdit/MoneyEdit.h"
#include "core/Format.h"
#include "core/FormLineUp.h"
#include "vouchers/VoucherFormParts.h"

TFmInvoice::TFmInvoice(const QString& caption, ISqlAccountBookElement* book, ComPtr<TInvoiceVoucher> working,
                       bool counterpartBeside, QWidget* parent)
    : TFmRecordEdit(caption, QStringLiteral("保存后,继续新增发票"), parent), m_book(book), m_working(std::move(working))
{
    m_working->SetAccountBook(book);
    setWorking(m_working.get());

    Label5 = new QLabel(caption, this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setAlignment(Qt::AlignCenter);
    QFont big = Label5->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    Label5->setFont(big);
    Body()->addWidget(Label5);

    auto* head = new QFormLayout;
    LSN = new QPushButton(QStringLiteral("单据编号>>"), this);
    LSN->setObjectName(QStringLiteral("LSN"));
    LSN->setFlat(true);
    LSN->setFocusPolicy(Qt::NoFocus);
    ESN = newLineEdit("ESN");
    head->addRow(LSN, ESN);
    EVrDate = NewDateEdit(this, "EVrDate");
    head->addRow(QStringLiteral("开票日期"), EVrDate);
    Body()->addLayout(head);

    // The counterpart's rows either stand left of the amounts (use, person
    // in charge and type under the amounts) or above both columns (use,
    // person in charge and type left of the amounts).
    m_counterpartForm = new QFormLayout;
    if (!counterpartBeside) Body()->addLayout(m_counterpartForm);
    auto* sides = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    sides->addLayout(left, 1);
    sides->addLayout(right, 1);
    Body()->addLayout(sides);
    auto* amounts = new QFormLayout;
    auto* use = new QFormLayout;
    if (counterpartBeside) left->addLayout(m_counterpartForm);
    else left->addLayout(use);
    right->addLayout(amounts);
    if (counterpartBeside) right->addLayout(use);
    left->addStretch();
    right->addStretch();

    auto money = [this, amounts](const char* labelName, const QString& text, const char* editName, QLabel*& label,
                                 TMoneyEdit*& edit) {
        label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(labelName));
        edit = new TMoneyEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        amounts->addRow(label, edit);
    };
    money("Label2", QStringLiteral("不含税价"), "EPurePrice", Label2, EPurePrice);
    money("Label3", QStringLiteral("税金"), "ETax", Label3, ETax);
    money("LAmount", QStringLiteral("价税合计"), "EAmount", LAmount, EAmount);

    EUseFor = newLineEdit("EUseFor");
    use->addRow(QStringLiteral("用途"), EUseFor);
    EEmployeeName = new QComboBox(this);
    EEmployeeName->setObjectName(QStringLiteral("EEmployeeName"));
    EEmployeeName->setEditable(true);
    use->addRow(QStringLiteral("经办人"), EEmployeeName);
    EInvocieType = new QGroupBox(QStringLiteral("发票类型"), this);
    EInvocieType->setObjectName(QStringLiteral("EInvocieType"));
    auto* types = new QHBoxLayout(EInvocieType);
    EInvocieTypeItems = new QButtonGroup(this);
    for (int i = 0; i < kInvoiceTypes.size(); ++i) {
        auto* r = new QRadioButton(kInvoiceTypes[i], EInvocieType);
        r->setObjectName(Format(QStringLiteral("EInvocieType%d"), {i}));
        EInvocieTypeItems->addButton(r, i);
        types->addWidget(r);
    }
    use->addRow(EInvocieType);
    // The right column's labels in one line; the left column's with the
    // number and the date above it.
    LineUpLabels(this, FormLabels(amounts) + (counterpartBeside ? FormLabels(use) : QList<QWidget*>()));
    m_leftLabels = FormLabels(head) + (counterpartBeside ? QList<QWidget*>() : FormLabels(use));

    EComments = newMemo("EComments");
    Body()->addWidget(EComments);

    // The total follows the price and the tax as they are typed; typed
    // over, the total is what is stored. A price or tax beyond what the
    // book stores has no total (OK refuses it at its own box): two such
    // amounts could add up past what the program counts in at all.
    auto addUp = [this] {
        const bool held = !EPurePrice->IsBeyondBook() && !ETax->IsBeyondBook();
        EAmount->SetValue(held ? EPurePrice->Value() + ETax->Value() : Currency());
    };
    connect(EPurePrice, &QLineEdit::textEdited, this, addUp);
    connect(ETax, &QLineEdit::textEdited, this, addUp);
    connect(LSN, &QPushButton::clicked, this, [this] {
        QString sn;
        if (m_working->NewSN(sn) == S_OK) ESN->setText(sn);
    });
    setWindowModality(Qt::ApplicationModal);
}

void TFmInvoice::lineUpLeftColumn() { LineUpLabels(this, m_leftLabels + FormLabels(m_counterpartForm)); }

TFmInvoice::~TFmInvoice()
{
    if (m_working) m_working->SetAccountBook(nullptr);
}

ComPtr<IInterface> TFmInvoice::pick(const TGUID& kind, const QString& text)
{
    return PickFromKind(m_book, kind, text);
}

// The next invoice of a run keeps use, person in charge and remarks; the
// held options decide the number, the date and the counterpart.
void TFmInvoice::prepareNew(IInterface* record, quint32 holdMask) { of(record)->ResetForNext(holdMask); }

void TFmInvoice::showRecord(IInterface* element)
{
    TInvoiceVoucher* v = of(element);
    ESN->setText(v->GetSN());
    EVrDate->setDate(DateOfField(v->GetVrDate()));
    EComments->setPlainText(v->GetComments());
    showEmployee(EEmployeeName, v, v->Field(QStringLiteral("EmployeeName")).toString());
    EAmount->SetValue(v->GetSum());
    EUseFor->setText(v->Field(QStringLiteral("UseFor")).toString());
    const int type = v->GetInvoiceType();
    if (QAbstractButton* b = EInvocieTypeItems->button(type)) b->setChecked(true);
    showCounterpart(v);
    v->CopyTo(m_working.get());
    ESN->setFocus();
}

void TFmInvoice::writeRecord(IInterface* element)
{
    TInvoiceVoucher* w = m_working.get();
    w->SetField(QStringLiteral("SN"), ESN->text());
    w->SetField(QStringLiteral("VrDate"), FieldOfDate(EVrDate->date()));
    writeCounterpart(w);
    w->SetField(QStringLiteral("UseFor"), EUseFor->text());
    w->SetField(QStringLiteral("Amount"), EAmount->Value());
    w->SetField(QStringLiteral("InvoiceType"), std::max(0, EInvocieTypeItems->checkedId()));
    w->SetField(QStringLiteral("EmployeeName"), EEmployeeName->currentText());
    w->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    w->CopyTo(of(element));
}

bool TFmInvoice::checkInput()
{
    if (!HeaderTextsFit(ESN, ESN->text(), EComments, EComments->toPlainText())) return false;
    const QString empty = QStringLiteral("%s 不能为空。");
    if (ESN->text().trimmed().isEmpty())
        return RefuseAt(ESN, Format(empty, {LSN->text()}), QStringLiteral("\r\n\r\n提示:在本系统中,该项为必填项"));
    if (!counterpartBox()->HasElement())
        return RefuseAt(counterpartBox(), Format(empty, {counterpartCaption()}), QStringLiteral("\r\n\r\n提示:请选择输入"));
    for (auto [box, label] : {std::pair{EPurePrice, Label2}, {ETax, Label3}, {EAmount, LAmount}})
        if (!AmountHeld(box, label->text())) return false;
    // Zero and negative totals are refused: only a red copy is negative.
    if (EAmount->Value() <= Currency())
        return RefuseAt(EAmount, Format(QStringLiteral("%0:s 不是合法的数值。"), {LAmount->text()}),
                        QStringLiteral("\r\n\r\n提示:在本系统中,金额>0"));
    return true;
}
