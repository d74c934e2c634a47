/*
 * Lets the user enter or edit one repair dispatch and ties it to a host that is already recorded.
 * The constructor builds the boxes, showRecord fills them from a dispatch and copies it into the
 * working dispatch, and writeRecord puts the boxes into that working copy and copies it back.
 * Picking a customer or a model fills related boxes too, through showPlaces, showHost and
 * showPurchaseDate. The host's IID comes from no box: VerifyHost finds it by model and machine
 * number and stores it in the working dispatch, so it has to run before writeRecord whenever the
 * machine has changed.
 */
#include "vouchers/service/dispatch/FmAssignment.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "basic/cust/CustElement.h"
#include "basic/host/HostElement.h"
#include "basic/host/HostModel.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "controls/SmallEdits/IntEdit.h"
#include "core/WindowHelpers.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "vouchers/VoucherFormParts.h"


TFmAssignment::TFmAssignment(ISqlAccountBookElement* book, QWidget* parent)
    : TFmRecordEdit(QStringLiteral("维修派工单"), QStringLiteral("保存后,继续新增维修派工单"), parent), m_book(book)
{
    setObjectName(QStringLiteral("FmAssignment"));
    // The working dispatch needs its account book before any handler or check runs: new numbers,
    // the duplicate test and the host's IID all go through it.
    m_working = ComPtr<TAssignmentElement>(new TAdVAssignmentElement);
    m_working->SetAccountBook(book);
    setWorking(m_working.get());

    Label2 = new QLabel(QStringLiteral("维修派工单"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    // The caption's size follows the form's own font: 9 points become 13.5.
    QFont big = Label2->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    Label2->setFont(big);
    Body()->addWidget(Label2);

    // Two columns, the order and the customer on the left, the machine and
    // the repair on the right, so the form fits a small or scaled screen;
    // the boxes are made (and reached with Enter) in the form's order.
    auto* form = new QFormLayout;
    auto* machine = new QFormLayout;
    auto* columns = new QHBoxLayout;
    columns->addLayout(form, 1);
    columns->addLayout(machine, 1);
    lSn = new QPushButton(QStringLiteral("单据编号>>"), this);
    lSn->setObjectName(QStringLiteral("lSn"));
    lSn->setFlat(true);
    // Without focus the button is skipped when moving from box to box, and clicking it leaves the
    // focus where it was.
    lSn->setFocusPolicy(Qt::NoFocus);
    lSn->setToolTip(QStringLiteral("单击自动生成编号"));
    ESN = newLineEdit("ESN");
    form->addRow(lSn, ESN);
    EVrDate = NewDateEdit(this, "EVrDate");
    form->addRow(QStringLiteral("日期"), EVrDate);
    // Editable, so a technician, place or vehicle missing from the list can be typed; writeRecord
    // reads the text, not the list index.
    auto combo = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        return c;
    };
    EEmployee_Name = combo("EEmployee_Name");
    form->addRow(QStringLiteral("维修人员"), EEmployee_Name);

    AddPickRow(this, form, "bSelectFactor", QStringLiteral("客户...   "), "ECustElement", bSelectFactor, ECustElement,
            [this](const QString& text) { return pickCustomer(text); });
    ELinkMan_Name = newLineEdit("ELinkMan_Name");
    form->addRow(QStringLiteral("联系人"), ELinkMan_Name);
    ELinkMan_Phone = newLineEdit("ELinkMan_Phone");
    form->addRow(QStringLiteral("联系电话"), ELinkMan_Phone);
    // With a customer chosen, pickModel picks a whole machine, so this row can also fill the
    // machine number and the purchase date.
    AddPickRow(this, machine, "BHost_model_IID", QStringLiteral("车型... "), "EModelElement", BHost_model_IID, EModelElement,
            [this](const QString& text) { return pickModel(text); });
    LHost_serial_number = new QLabel(QStringLiteral("车号"), this);
    LHost_serial_number->setObjectName(QStringLiteral("LHost_serial_number"));
    auto* hostRow = new QHBoxLayout;
    EHost_serial_number = newLineEdit("EHost_serial_number");
    FitMachineNumber(EHost_serial_number);
    SpeedButton1 = new QPushButton(QStringLiteral("验证该主机的合法性"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    hostRow->addWidget(EHost_serial_number, 1);
    hostRow->addWidget(SpeedButton1);
    machine->addRow(LHost_serial_number, hostRow);
    LSaleDate = new QLabel(this);
    LSaleDate->setObjectName(QStringLiteral("LSaleDate"));
    LToCustDate = new QLabel(this);
    LToCustDate->setObjectName(QStringLiteral("LToCustDate"));
    auto* dates = new QHBoxLayout;
    dates->addWidget(LSaleDate);
    dates->addWidget(LToCustDate);
    machine->addRow(QString(), dates);
    EUsedHours = new TIntEdit(this);
    EUsedHours->setObjectName(QStringLiteral("EUsedHours"));
    machine->addRow(QStringLiteral("使用小时"), EUsedHours);
    EUseAddess = combo("EUseAddess");
    machine->addRow(QStringLiteral("维修地点"), EUseAddess);
    ECatalog = new QComboBox(this);
    ECatalog->setObjectName(QStringLiteral("ECatalog"));
    // The order must match RepairKindIndex and RepairKindOf, because only the index passes between
    // this box and the CatalogIID: index 1 (点检) is saved as kRepairInspection.
    ECatalog->addItems({QStringLiteral("一般维修"), QStringLiteral("点检"), QStringLiteral("三包维修")});
    machine->addRow(QStringLiteral("派工类型"), ECatalog);
    ENumberplate = combo("ENumberplate");
    machine->addRow(QStringLiteral("维修车辆"), ENumberplate);
    EKmDistance = new TIntEdit(this);
    EKmDistance->setObjectName(QStringLiteral("EKmDistance"));
    machine->addRow(QStringLiteral("维修里程"), EKmDistance);
    Body()->addLayout(columns);
    auto* fault = new QLabel(QStringLiteral("故障描述："), this);
    fault->setObjectName(QStringLiteral("Label5"));
    Body()->addWidget(fault);
    EFaultDescription = newMemo("EFaultDescription");
    Body()->addWidget(EFaultDescription);
    EComments = newMemo("EComments");
    Body()->addWidget(EComments);

    // The box keeps its text unless NewSN returns S_OK. The number can still be overtyped, so
    // checkInput tests it again.
    connect(lSn, &QPushButton::clicked, this, [this] {
        QString sn;
        if (m_working->NewSN(sn) == S_OK) ESN->setText(sn);
    });
    // VerifyHost has just stored the IID in the working dispatch, so GetHost reads back the
    // machine that was checked. If that machine has a current card, the card's customer and
    // contact replace what is in the boxes; the confirmation appears with or without a card.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        if (!VerifyHost()) return;
        ComPtr<IHostElement> host = m_working->GetHost();
        ComPtr<IHostInCardElement> card = query<IHostInCardElement>(host ? host->GetCurrentInCard() : nullptr);
        if (card) {
            ECustElement->SetElement(card->GetCust().get());
            showPlaces(card->GetCust().get());
            ELinkMan_Name->setText(card->GetCustLinkManName());
            ELinkMan_Phone->setText(card->GetCustLinkManPhone());
            showPurchaseDate(host.get());
        }
        plat::messageBox(QStringLiteral("该主机信息正确"), windowTitle(), MB_ICONINFORMATION);
    });
    setWindowModality(Qt::ApplicationModal);
}

// The working dispatch is reference counted while the book is a plain pointer the form does not
// own, so the link is cut when the form goes.
TFmAssignment::~TFmAssignment()
{
    if (m_working) m_working->SetAccountBook(nullptr);
}

// Picks a customer and fills the contact, phone and places from it. A cancelled pick returns
// before any box is touched, so the earlier entries stay.
ComPtr<IInterface> TFmAssignment::pickCustomer(const QString& text)
{
    ComPtr<ICustElement> cust = query<ICustElement>(PickFromKind(m_book, kCustKindIID, text));
    if (!cust) return nullptr;
    auto* record = dynamic_cast<TCustElement*>(cust.get());
    // The contact's name is known only to TCustElement; any other ICustElement gives its organ
    // name instead.
    ELinkMan_Name->setText(record ? record->GetContactName() : cust->GetOrganName());
    ELinkMan_Phone->setText(cust->GetOrganPhone());
    showPlaces(cust.get());
    // A customer with one machine on record brings it along.
    if (record && record->GetHostCardCount() == 1) showHost(query<IHostElement>(record->GetLatestHost()).get());
    return ComPtr<IInterface>(cust);
}

// Returns a model in both cases, but picks from different lists: all models while no customer is
// set, otherwise the machines of that customer. In the second case the machine number and purchase
// date are filled as side effects, and a cancelled pick changes nothing.
ComPtr<IInterface> TFmAssignment::pickModel(const QString& text)
{
    IProgram* program = Program();
    if (!program || !m_book) return nullptr;
    ComPtr<ICustElement> cust = query<ICustElement>(ECustElement->Element());
    if (!cust) return ComPtr<IInterface>(query<IModelElement>(PickFromKind(m_book, kModelKindIID, text)));
    // With a customer: one of the customer's machines.
    ComPtr<TCustHostList> hosts(new TCustHostList(cust->GetID(), cust->GetOrganName()));
    // The list has the account book only for the length of the pick; it is taken away again before
    // the result is tested, so the cancelled path is covered too.
    hosts->SetAccountBook(m_book);
    ComPtr<IHostElement> host =
        query<IHostElement>(program->SelectElement(static_cast<ISqlCollection*>(hosts.get()), text));
    hosts->SetAccountBook(nullptr);
    if (!host) return nullptr;
    EHost_serial_number->setText(host->GetHostSerialNo());
    showPurchaseDate(host.get());
    return ComPtr<IInterface>(host->GetHostModel());
}

void TFmAssignment::showPlaces(ICustElement* cust)
{
    // The places the customer's machines were repaired at; the text shown stays.
    const QString place = EUseAddess->currentText();
    // Clearing an editable box also wipes its text, and adding to an empty one shows the first
    // item. The text is therefore saved before and put back after the list is filled.
    EUseAddess->clear();
    if (auto* record = dynamic_cast<TCustElement*>(cust)) EUseAddess->addItems(record->GetUseAddresses());
    EUseAddess->setEditText(place);
}

// Sets model, number and purchase date together so that they describe the same machine; null
// leaves all three as they are.
void TFmAssignment::showHost(IHostElement* host)
{
    if (!host) return;
    EModelElement->SetElement(host->GetHostModel().get());
    EHost_serial_number->setText(host->GetHostSerialNo());
    showPurchaseDate(host);
}

// The purchase date is the voucher date of the host's current card, since the host itself is not
// asked for one. A null host is allowed.
void TFmAssignment::showPurchaseDate(IHostElement* host)
{
    ComPtr<IVoucherElement> card = query<IVoucherElement>(host ? host->GetCurrentInCard() : nullptr);
    if (card) LSaleDate->setText(Format(QStringLiteral("购车日期:%s"), {DateToStr(card->GetVrDate())}));
}

// The hold mask is passed on unchanged; ResetForNext decides which values carry over to the next
// dispatch.
void TFmAssignment::prepareNew(IInterface* element, quint32 holdMask)
{
    if (TAssignmentElement* r = of(element)) r->ResetForNext(holdMask);
}

// Loads the boxes first and the working dispatch last. The element must be a dispatch, as the cast
// result is used without a test.
void TFmAssignment::showRecord(IInterface* element)
{
    TAssignmentElement* r = of(element);
    ESN->setText(r->GetSN());
    EVrDate->setDate(DateOfField(r->GetVrDate()));
    EComments->setPlainText(r->GetComments());
    // The text is set after the items, because filling an empty list selects its first entry and
    // would show the wrong technician. The vehicle box below follows the same order.
    EEmployee_Name->clear();
    EEmployee_Name->addItems(r->GetEmployeeNames());
    EEmployee_Name->setEditText(r->Text("EmployeeName"));
    ENumberplate->clear();
    ENumberplate->addItems(r->GetVehicles());
    ENumberplate->setEditText(r->GetVehicle());
    EKmDistance->SetValue(r->GetMileage());
    EUsedHours->SetValue(r->Field(QStringLiteral("UsedHours")).toInt());
    // Must come before showPlaces further down, which keeps whatever text it finds while it
    // replaces the list.
    EUseAddess->setEditText(r->Text("UseAddess"));
    ELinkMan_Name->setText(r->Text("Cust_Linkman_Name"));
    ELinkMan_Phone->setText(r->Text("Cust_Linkman_Phone"));
    EFaultDescription->setPlainText(r->Text("FaultDescription"));
    ECustElement->SetElement(r->GetCust().get());
    showPlaces(r->GetCust().get());
    // Cleared before the host is shown: showPurchaseDate writes only when there is a card, so the
    // previous record's date would otherwise remain.
    LSaleDate->clear();
    if (ComPtr<IHostElement> host = r->GetHost()) {
        showHost(host.get());
    } else {
        EModelElement->SetElement(nullptr);
        EHost_serial_number->clear();
    }
    // An unknown or empty CatalogIID gives index 0, so the box shows general repair.
    ECatalog->setCurrentIndex(RepairKindIndex(ColumnGuid(r->Field(QStringLiteral("CatalogIID")))));
    // From here the working dispatch stands for the record being edited, including a host IID
    // stored earlier; VerifyHost later replaces that IID.
    r->CopyDispatchTo(m_working.get());
    ESN->setFocus();
}

// Writes every box into the working dispatch and then copies it to the record in one go. Host_IID
// is missing from the list because VerifyHost has already set it in the working dispatch.
void TFmAssignment::writeRecord(IInterface* element)
{
    TAssignmentElement* r = of(element);
    TAssignmentElement* w = m_working.get();
    w->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    w->SetField(QStringLiteral("SN"), ESN->text());
    w->SetField(QStringLiteral("VrDate"), Variant(FieldOfDate(EVrDate->date())));
    w->SetField(QStringLiteral("EmployeeName"), EEmployee_Name->currentText());
    w->SetField(QStringLiteral("Vehicle"), ENumberplate->currentText());
    w->SetField(QStringLiteral("Mileage"), EKmDistance->Value());
    w->SetField(QStringLiteral("UsedHours"), EUsedHours->Value());
    w->SetField(QStringLiteral("Cust_IID"), ECustElement->GetElementID().toString());
    w->SetField(QStringLiteral("Cust_Linkman_Name"), ELinkMan_Name->text());
    w->SetField(QStringLiteral("Cust_Linkman_Phone"), ELinkMan_Phone->text());
    w->SetField(QStringLiteral("FaultDescription"), EFaultDescription->toPlainText());
    w->SetField(QStringLiteral("UseAddess"), EUseAddess->currentText());
    // The inverse of the index lookup in showRecord: index 2 becomes kRepairWarranty.
    w->SetField(QStringLiteral("CatalogIID"), RepairKindOf(ECatalog->currentIndex()).toString());
    w->CopyDispatchTo(r);
}

// Tests model, then number, then looks the pair up, so each balloon points at the box to correct.
// The working dispatch changes only on success.
bool TFmAssignment::VerifyHost()
{
    if (!EModelElement->HasElement())
        return RefuseAt(EModelElement, QStringLiteral("请选择主机型号。"), QStringLiteral("请选择主机型号。"));
    if (EHost_serial_number->text().isEmpty())
        return RefuseAt(EHost_serial_number, QStringLiteral("请输入主机号。"), QStringLiteral("请输入主机号。"));
    // A book that does not offer the Zelvo interface gives no host and ends in the same refusal as
    // an unknown machine.
    ComPtr<IZelvoAccountBookElement> book = query<IZelvoAccountBookElement>(m_book);
    ComPtr<IHostElement> host = query<IHostElement>(
        book ? book->FindHost(EModelElement->GetElementID(), EHost_serial_number->text()) : nullptr);
    if (!host)
        return RefuseAt(EHost_serial_number, QStringLiteral("确认主机入库"),
                      Format(QStringLiteral("系统发现该主机%s %s信息没有入库。\r\n\r\n"),
                             {EModelElement->text(), EHost_serial_number->text()}));
    m_working->SetField(QStringLiteral("Host_IID"), host->GetID().toString());
    return true;
}

// Stops at the first failure, so the user sees one balloon at a time. Length and number come
// before the host lookup.
bool TFmAssignment::checkInput()
{
    if (!HeaderTextsFit(ESN, ESN->text(), EComments, EComments->toPlainText())) return false;
    if (ESN->text().isEmpty())
        return RefuseAt(ESN, Format(QStringLiteral("%s 不能为空。"), {lSn->text()}), QStringLiteral("\r\n\r\n请双击编辑框中选择录入"));
    if (m_working->IsSNUsed(ESN->text()))
        return RefuseAt(ESN, Format(QStringLiteral("%s 不能为重复。"), {lSn->text()}),
                      QStringLiteral("\r\n\r\n提示:在本系统中,已经存在该单据编号"));
    // Repeated at save even if the button was pressed, because the model or number may have been
    // edited since; it also stores the IID that the save needs.
    if (!VerifyHost()) return false;
    if (!ECustElement->HasElement())
        return RefuseAt(ECustElement, Format(QStringLiteral("%s 不能为空。"), {QStringLiteral("客户")}),
                      QStringLiteral("\r\n\r\n请双击编辑框中选择录入"));
    if (ELinkMan_Name->text().isEmpty())
        return RefuseAt(ELinkMan_Name, QStringLiteral("联系人 不能为空。"), QStringLiteral("联系人 不能为空。"));
    // Mileage is tested only once the hours have passed.
    return WholeNumberHeld(EUsedHours, QStringLiteral("使用小时")) && WholeNumberHeld(EKmDistance, QStringLiteral("维修里程"));
}
