/*
 * Records a customer's machine as a host card, and later lets the card be edited without changing
 * which machine it is for. Values go from the card to the boxes in showRecord and back through a
 * working card in writeRecord. Whether the card is already stored decides the mode: setEditMode
 * locks the number and machine boxes, and checkInput reads that lock to choose between the full
 * set of checks and a short one. A new card is accepted only if its model and machine number are
 * not yet recorded.
 */
#include "vouchers/service/incard/FmHostInCard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "basic/cust/CustElement.h"
#include "basic/host/HostModel.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/WindowHelpers.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "interfaces/Program.h"
#include "vouchers/VoucherFormParts.h"


TFmHostInCard::TFmHostInCard(ISqlAccountBookElement* book, QWidget* parent)
    : TFmRecordEdit(QStringLiteral("主机档案"), QStringLiteral("保存后,继续新增主机档案"), parent), m_book(book)
{
    setObjectName(QStringLiteral("FmHostInCard"));
    // Created and given the book before the number button can be clicked, as NewSN runs on this
    // working card and not on the record being shown.
    m_working = ComPtr<THostInCardElement>(new THostInCardElement);
    m_working->SetAccountBook(book);
    setWorking(m_working.get());

    // Two columns, the customer's side and the machine's side, so the card
    // fits a small or scaled screen; the boxes are made (and reached with
    // Enter) in the card's order.
    auto* form = new QFormLayout;
    auto* machine = new QFormLayout;
    auto* columns = new QHBoxLayout;
    columns->addLayout(form, 1);
    columns->addLayout(machine, 1);
    LSN = new QPushButton(QStringLiteral("单据编号>>"), this);
    LSN->setObjectName(QStringLiteral("LSN"));
    LSN->setFlat(true);
    // Kept out of the focus order so that moving through the card goes from box to box.
    LSN->setFocusPolicy(Qt::NoFocus);
    ESN = newLineEdit("ESN");
    form->addRow(LSN, ESN);
    EInstorage_date = NewDateEdit(this, "EInstorage_date");
    form->addRow(QStringLiteral("购买日期"), EInstorage_date);

    AddPickRow(this, form, "bSelectCustomer", QStringLiteral("客户..."), "ECustElement", bSelectCustomer, ECustElement,
            [this](const QString& text) { return pickCustomer(text); });
    ELinkMan_Name = newLineEdit("ELinkMan_Name");
    form->addRow(QStringLiteral("联系人"), ELinkMan_Name);
    ELinkMan_Phone = newLineEdit("ELinkMan_Phone");
    form->addRow(QStringLiteral("联系电话"), ELinkMan_Phone);
    // Picking a model also refills the engine list below, since the engine choices depend on the
    // model.
    AddPickRow(this, machine, "BHost_model_IID", QStringLiteral("主机型号..."), "EModelElement", BHost_model_IID, EModelElement,
            [this](const QString& text) { return pickModel(text); });
    LHost_serial_number = new QLabel(QStringLiteral("*主机号"), this);
    LHost_serial_number->setObjectName(QStringLiteral("LHost_serial_number"));
    EHost_serial_number = newLineEdit("EHost_serial_number");
    FitMachineNumber(EHost_serial_number);
    machine->addRow(LHost_serial_number, EHost_serial_number);
    EEngine_model = new QComboBox(this);
    EEngine_model->setObjectName(QStringLiteral("EEngine_model"));
    // Editable, because the engine may be one that the model's list does not offer; the text is
    // what gets saved.
    EEngine_model->setEditable(true);
    machine->addRow(QStringLiteral("发动机型号"), EEngine_model);
    LEngine_serial_number = new QLabel(QStringLiteral("发动机号"), this);
    LEngine_serial_number->setObjectName(QStringLiteral("LEngine_serial_number"));
    EEngine_serial_number = newLineEdit("EEngine_serial_number");
    machine->addRow(LEngine_serial_number, EEngine_serial_number);
    EcompleteDate = NewDateEdit(this, "EcompleteDate");
    machine->addRow(QStringLiteral("完工时间"), EcompleteDate);
    EDisposition = newLineEdit("EDisposition");
    machine->addRow(QStringLiteral("特殊配置"), EDisposition);
    EHostGuaranteSn = newLineEdit("EHostGuaranteSn");
    form->addRow(QStringLiteral("三包单号"), EHostGuaranteSn);
    Body()->addLayout(columns);
    EComments = newMemo("EComments");
    Body()->addWidget(EComments);

    // The number goes into the box only when NewSN succeeds; a failure leaves what was typed.
    connect(LSN, &QPushButton::clicked, this, [this] {
        QString sn;
        if (m_working->NewSN(sn) == S_OK) ESN->setText(sn);
    });
    setWindowModality(Qt::ApplicationModal);
}

// Cuts the working card's link to the book, which the form holds as a plain pointer and does not
// own.
TFmHostInCard::~TFmHostInCard()
{
    if (m_working) m_working->SetAccountBook(nullptr);
}

// Picks a model and swaps the engine list for that model's. A cancelled pick returns first and
// keeps both the list and the engine text.
ComPtr<IInterface> TFmHostInCard::pickModel(const QString& text)
{
    ComPtr<IModelElement> m = query<IModelElement>(PickFromKind(m_book, kModelKindIID, text));
    if (!m) return nullptr;
    // Clearing drops the old engine text too, so an engine of the former model is not left behind;
    // the first entry of the new list is then shown.
    EEngine_model->clear();
    EEngine_model->addItems(m->GetEngineModelList());
    return ComPtr<IInterface>(m);
}

// Fills the contact from the picked customer. Nothing is changed when the pick is cancelled.
ComPtr<IInterface> TFmHostInCard::pickCustomer(const QString& text)
{
    ComPtr<ICustElement> cust = query<ICustElement>(PickFromKind(m_book, kCustKindIID, text));
    if (!cust) return nullptr;
    // The customer's own name and phone replace what was typed.
    ELinkMan_Name->setText(cust->GetOrganName());
    ELinkMan_Phone->setText(cust->GetOrganPhone());
    return ComPtr<IInterface>(cust);
}

// Sets the boxes both ways, so a form that showed a saved card becomes fully usable again for a
// new one. The state of ESN also tells checkInput which mode is active, so it must stay in this
// list.
void TFmHostInCard::setEditMode(bool edit)
{
    // The machine and the number are fixed once the card is saved.
    for (QWidget* w : std::initializer_list<QWidget*>{EModelElement, BHost_model_IID, EHost_serial_number,
                                                       LHost_serial_number, EcompleteDate, LSN, ESN})
        w->setEnabled(!edit);
}

// Which values survive into the next card is left to ResetForNext and the mask; an element of
// another type is ignored.
void TFmHostInCard::prepareNew(IInterface* element, quint32 holdMask)
{
    if (THostInCardElement* r = of(element)) r->ResetForNext(holdMask);
}

// Fills the boxes from the card and then copies the card into the working one. The element must be
// a host card, since the cast result is used untested.
void TFmHostInCard::showRecord(IInterface* element)
{
    THostInCardElement* r = of(element);
    // The mode is set on every load. The host's details are then refreshed before the boxes below
    // read them from Details.
    setEditMode(r->IsStored());
    // A saved card shows its host as it is now.
    if (r->IsStored()) r->LoadHostDetails();
    ESN->setText(r->GetSN());
    EInstorage_date->setDate(DateOfField(r->GetVrDate()));
    EComments->setPlainText(r->GetComments());
    // Emptied up front because each branch that knows a model adds its engines; without a model
    // the list stays empty.
    EEngine_model->clear();
    if (ComPtr<IHostElement> host = r->GetHost()) {
        ComPtr<IModelElement> m = query<IModelElement>(host->GetHostModel());
        EModelElement->SetElement(m.get());
        if (m) EEngine_model->addItems(m->GetEngineModelList());
        EHost_serial_number->setText(host->GetHostSerialNo());
    } else if (ComPtr<IModelElement> m = r->GetModel(); m && !r->IsStored()) {
        // An unsaved card may carry a model and number although no host exists for them yet, so
        // both are shown from the card itself.
        EModelElement->SetElement(m.get());
        EEngine_model->addItems(m->GetEngineModelList());
        EHost_serial_number->setText(r->GetSerialNumber());
    } else {
        // Neither a host nor a usable model: both boxes are emptied so that the previous card's
        // machine does not stay on screen.
        EModelElement->SetElement(nullptr);
        EHost_serial_number->clear();
    }
    ComPtr<ICustElement> cust = r->GetCust();
    ECustElement->SetElement(cust.get());
    EHostGuaranteSn->setText(r->Details.GuaranteSn);
    // Set after the list is filled, as adding items to an empty box selects the first one and
    // would hide the card's own engine.
    EEngine_model->setEditText(r->Details.EngineModelName);
    EEngine_serial_number->setText(r->Details.EngineSerialNumber);
    EcompleteDate->setDate(DateOfField(r->Details.CompleteDate));
    EDisposition->setText(r->Details.Disposition);
    // Phone and contact come from the card and not from the customer, so a contact typed for this
    // card is shown again.
    ELinkMan_Phone->setText(r->GetCustLinkManPhone());
    ELinkMan_Name->setText(r->GetCustLinkManName());
    // Copied last, after LoadHostDetails, so the working card starts from the refreshed details.
    r->CopyCardTo(m_working.get());
    ESN->setFocus();
}

// Writes the same values for new and saved cards. On a saved card the locked boxes still hold what
// showRecord put there, so they are simply written back.
void TFmHostInCard::writeRecord(IInterface* element)
{
    THostInCardElement* r = of(element);
    THostInCardElement* w = m_working.get();
    w->SetField(QStringLiteral("SN"), ESN->text());
    w->SetField(QStringLiteral("VrDate"), Variant(FieldOfDate(EInstorage_date->date())));
    w->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    w->SetField(QStringLiteral("Cust_IID"), ECustElement->GetElementID().toString());
    w->SetField(QStringLiteral("Cust_LinkMan_Name"), ELinkMan_Name->text());
    w->SetField(QStringLiteral("Cust_LinkMan_Phone"), ELinkMan_Phone->text());
    w->SetField(QStringLiteral("Host_model_IID"), EModelElement->GetElementID().toString());
    w->SetField(QStringLiteral("Host_serial_number"), EHost_serial_number->text());
    // The engine, completion date, configuration and guarantee number go into the Details member,
    // while the values above are set as fields by column name.
    w->Details.EngineModelName = EEngine_model->currentText();
    w->Details.EngineSerialNumber = EEngine_serial_number->text();
    w->Details.CompleteDate = FieldOfDate(EcompleteDate->date());
    w->Details.Disposition = EDisposition->text();
    w->Details.GuaranteSn = EHostGuaranteSn->text();
    // The record is changed only here, once the working card is complete.
    w->CopyCardTo(r);
}

// Returns at the first box that fails, with the balloon at that box. Required entries are tested
// before the lookup, which needs both model and machine number.
bool TFmHostInCard::checkInput()
{
    if (!HeaderTextsFit(ESN, ESN->text(), EComments, EComments->toPlainText())) return false;
    auto refuse = RefuseAt;
    const QString required = QStringLiteral("必录项");
    // setEditMode disables this box for a stored card. An engine number of 10 characters passes
    // and one of 11 is refused.
    if (!ESN->isEnabled()) {
        // A saved card: only the engine number's length.
        if (EEngine_serial_number->text().size() > 10)
            return refuse(EEngine_serial_number, QStringLiteral("字符超长"),
                          Format(QStringLiteral("%s 长度不能超过10个字符。\r\n\r\n"), {LEngine_serial_number->text()}));
        return true;
    }
    // Takes two values, the field's name and the button's caption. For the customer the text reads
    // "[客户]不能为空。" and, on the next line, "点击 客户... 标签按钮可进行选择输入。".
    const QString pickText = QStringLiteral("[%s]不能为空。") + QStringLiteral("\r\n") +
                             QStringLiteral("点击 %s... 标签按钮可进行选择输入。");
    if (ESN->text().isEmpty())
        return refuse(ESN, required,
                      Format(QStringLiteral("[%s]不能为空。"), {QStringLiteral("单据编号")}) + QStringLiteral("\r\n") +
                          QStringLiteral("点击 单据编号>> 标签按钮可自动生成编号。"));
    if (!ECustElement->HasElement())
        return refuse(ECustElement, required, Format(pickText, {QStringLiteral("客户"), QStringLiteral("客户")}));
    if (ELinkMan_Name->text().isEmpty()) return refuse(ELinkMan_Name, required, QStringLiteral("联系人 不能为空。"));
    if (ELinkMan_Phone->text().isEmpty())
        return refuse(ELinkMan_Phone, required, QStringLiteral("联系电话 不能为空。"));
    if (!EModelElement->HasElement())
        return refuse(EModelElement, required, Format(pickText, {QStringLiteral("主机型号"), QStringLiteral("主机型号")}));
    if (EHost_serial_number->text().isEmpty())
        return refuse(EHost_serial_number, required, Format(QStringLiteral("[%s]不能为空。"), {QStringLiteral("主机号")}));
    // Reached for new cards only: a saved card's own host would be found here and block every
    // later save. The dispatch form uses the same lookup the other way round and demands that the
    // host exists.
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(m_book);
    if (book && book->FindHost(EModelElement->GetElementID(), EHost_serial_number->text()))
        return refuse(EHost_serial_number, QStringLiteral("确认主机档案 "),
                      Format(QStringLiteral("已有 %s%s 的主机档案"), {EModelElement->text(), EHost_serial_number->text()}));
    return true;
}
