/*
 * The entry form behind the goods vouchers, shaped by a TGoodsFormKind that gives captions,
 * columns and the list of checks. showRecord fills the boxes from a voucher, builds the editable
 * line set and copies the voucher into m_working. On saving, checkInput runs the width checks and
 * then the kind's checks in their order, and writeRecord puts the boxes and line totals into
 * m_working and copies that back to the record. The virtual hooks let a kind's own form add its
 * partner, prices and rules. NewGoodsEditUI wraps a form in the interface through which it is
 * opened and saved.
 */
#include "vouchers/goods/FmGoodsVoucher.h"

#include <QAction>

#include <memory>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include "basic/storeroom/StoreRoom.h"
#include "basic/ware/WareElement.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/InterfaceList.h"
#include "core/JCalc.h"
#include "db/Literals.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "product/GoodsInterfaces.h"
#include "product/WareRow.h"
#include "product/WareSet.h"
#include "product/ZelvoAccount.h"
#include "product/ZelvoInterfaces.h"
#include "vouchers/VoucherFormParts.h"

namespace {

const QString kRequired = QStringLiteral("必录项");
const QString kInvalid = QStringLiteral("数据无效");
const QString kNumberCaption = QStringLiteral("单据编号");
const QString kNumberHint = QStringLiteral("点击 单据编号>> 标签按钮可自动生成编号。");
const QString kDiscardLines = QStringLiteral("录入的配件清单尚未保存,确定放弃吗?");
// The goods grid's columns, from 1: the ware's number and its name, which
// takes the room the others leave (the quantity and the price are the
// kind's).
enum { kCodeColumn = 1, kNameColumn = 2 };
// The box shows the voucher's room of the column when the user may use it;
// else it stays at the first room offered.
void selectRoom(TElmentListCombo* box, TGoodsVoucher* v, const QString& column)
{
    // A kind without such a column, or a voucher without the field, gives a null ID and the box is
    // left alone.
    const TGUID room = !column.isEmpty() && v->HasField(column) ? ColumnGuid(v->Field(column)) : TGUID();
    if (!room.isNull()) box->SelectByID(room);
}
}  // namespace

QStringList CustomerFormContinueMenu()
{
    return {QStringLiteral("自动编号"),     QStringLiteral("保持客户信息"),   QStringLiteral("保持出库日期"),
            QStringLiteral("保持库房信息"), QStringLiteral("保持经办人信息"), QStringLiteral("保持清单数据"),
            QStringLiteral("保持折扣数"),   QStringLiteral("保存当前设置")};
}

// The working voucher is made before the rows, because the employee row asks it whether its table
// has the field. Most boxes are created for every kind and only hidden where the kind has no
// column for them, so later code can read them without testing for null.
TFmGoodsVoucher::TFmGoodsVoucher(const TGoodsFormKind* kind, ISqlAccountBookElement* book, QWidget* parent)
    : TFmRecordEdit(kind->Caption, kind->ContinueText, parent), m_kind(kind), m_book(book)
{
    setObjectName(kind->ObjectName);
    // The captions become actions of the checkbox itself, which ActionsContextMenu shows on a
    // right click. They are disabled, so they appear greyed and cannot be chosen.
    if (!kind->ContinueMenu.isEmpty()) {
        for (const QString& caption : kind->ContinueMenu) {
            auto* item = new QAction(caption, cbContinue);
            item->setEnabled(false);
            cbContinue->addAction(item);
        }
        cbContinue->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    const TGoodsVoucherKind* vk = kind->Voucher;
    // A kind with its own voucher class supplies NewRow; any other gets the general class, told
    // its kind.
    m_working = ComPtr<TGoodsVoucher>(vk->NewRow ? vk->NewRow() : new TGoodsVoucher(vk));
    m_working->SetAccountBook(book);

    if (!kind->Heading.isEmpty()) {
        auto* heading = new QLabel(kind->Heading, this);
        heading->setObjectName(kind->HeadingName);
        QFont f = heading->font();
        f.setPointSize(f.pointSize() + 4);
        f.setBold(true);
        heading->setFont(f);
        Body()->insertWidget(0, heading, 0, Qt::AlignHCenter);
    }
    auto* form = Fields = new QFormLayout;
    ESN = newLineEdit("ESN", 50);
    Lsn = new QPushButton(QStringLiteral("单据编号>>"), this);
    Lsn->setObjectName(kind->NumberButtonName);
    Lsn->setToolTip(QStringLiteral("单击自动生成编号"));
    Lsn->setAutoDefault(false);
    form->addRow(Lsn, ESN);
    OrganEdit = new TElementEdit(this);
    OrganEdit->setObjectName(kind->OrganEditName);
    OrganEdit->SelectFun = [this](const QString& text) { return pickOrgan(text); };
    OrganEdit->FindFun = OrganEdit->SelectFun;
    OrganButton = new QPushButton(kind->OrganButtonCaption, this);
    OrganButton->setObjectName(kind->OrganButtonName);
    OrganButton->setToolTip(QStringLiteral("单击选择..."));
    OrganButton->setAutoDefault(false);
    // After the pick the box that shows it has the focus, with its caret:
    // the button a click left it on shows none, and keys went unseen.
    connect(OrganButton, &QPushButton::clicked, OrganEdit, [this] {
        OrganEdit->SelectElement();
        // The picking dialog was the active window: the form is made so again.
        activateWindow();
        OrganEdit->setFocus(Qt::OtherFocusReason);
    });
    form->addRow(OrganButton, OrganEdit);
    LbPriceRate = new QLabel(kind->PriceLabel, this);
    LbPriceRate->setObjectName(QStringLiteral("LbPriceRate"));
    form->addRow(QString(), LbPriceRate);
    EStoreRoomElement = new TElmentListCombo(this);
    EStoreRoomElement->setObjectName(kind->StoreRoomBoxName);
    form->addRow(kind->StoreRoomLabel, EStoreRoomElement);
    // Unlike the other boxes this one exists only for kinds with a receiving room. Elsewhere
    // EToStoreRoom is null, and code that uses it has to test for that first.
    if (!vk->ReceivingRoomColumn.isEmpty()) {
        EToStoreRoom = new TElmentListCombo(this);
        EToStoreRoom->setObjectName(kind->ReceivingRoomBoxName);
        form->addRow(kind->ReceivingRoomLabel, EToStoreRoom);
    }
    ECatalog = new QComboBox(this);
    ECatalog->setObjectName(QStringLiteral("ECatalog"));
    ECatalog->addItems(kind->CatalogCaptions);
    form->addRow(kind->CatalogLabel, ECatalog);
    // Without a partner column the picker row goes, but the price label's row stays if the kind
    // gives it a text, since such a kind can use the label for something else.
    if (vk->OrganColumn.isEmpty()) {
        form->setRowVisible(OrganEdit, false);
        form->setRowVisible(LbPriceRate, !kind->PriceLabel.isEmpty());
    }
    if (!kind->CatalogOfItem) form->setRowVisible(ECatalog, false);
    EVrDate = NewDateEdit(this, "EVrDate");
    form->addRow(kind->DateLabel, EVrDate);
    EEmployee_Name = new QComboBox(this);
    EEmployee_Name->setObjectName(QStringLiteral("EEmployee_Name"));
    EEmployee_Name->setEditable(true);
    EEmployee_Name->lineEdit()->setMaxLength(50);
    form->addRow(kind->EmployeeLabel, EEmployee_Name);
    if (!m_working->HasField(QStringLiteral("EmployeeName"))) form->setRowVisible(EEmployee_Name, false);
    if (vk->StoreRoomColumn.isEmpty()) form->setRowVisible(EStoreRoomElement, false);
    Body()->addLayout(form);
    // Each button stands left of its box: Tab meets it first.
    setTabOrder(Lsn, ESN);
    setTabOrder(ESN, OrganButton);
    setTabOrder(OrganButton, OrganEdit);

    DrawGrid1 = new TAdvDrawGrid(this);
    DrawGrid1->setObjectName(QStringLiteral("DrawGrid1"));
    DrawGrid1->SetShowFoot(true);
    DrawGrid1->setMinimumSize(560, 160);
    // Enter moves like Tab, through the cells a line is typed into: number,
    // quantity, price, then the next line's number.
    DrawGrid1->ReturnAsTab = true;
    // The quantity and price columns come from the kind, so a form with another column layout
    // needs no change here.
    DrawGrid1->TabColumns = {kCodeColumn, kind->QuantityColumn, kind->PriceColumn};
    DrawGrid1->StretchColumn = kNameColumn;
    DrawGrid1->Editor()->OnEditButtonClick = [this](TAdvDrawGrid*) { SelectWares(); };
    DrawGrid1->Editor()->OnGetHint = [this](int col, int row) { return EditorHint(col, row); };
    Body()->addWidget(DrawGrid1, 1);
    Body()->addWidget(new QLabel(QStringLiteral("备注"), this));
    EComments = newMemo("EComments");
    Body()->addWidget(EComments);
    EisDraft = new QCheckBox(QStringLiteral("草稿?"), this);
    EisDraft->setObjectName(kind->DraftBoxName);
    Body()->addWidget(EisDraft);

    // The draft / post choices save without the question.
    // Beside 确定, its arrow the only mark: the menu says what it offers.
    SbSave = new QPushButton(this);
    SbSave->setObjectName(QStringLiteral("SbSave"));
    SbSave->setToolTip(QStringLiteral("存为草稿 / 单据过帐"));
    SbSave->setAutoDefault(false);
    auto* saveMenu = new QMenu(SbSave);
    saveMenu->addAction(QStringLiteral("存为草稿(&D)"), this, &TFmGoodsVoucher::SaveAsDraft);
    saveMenu->addAction(QStringLiteral("单据过帐(&P)"), this, &TFmGoodsVoucher::SaveAsPosted);
    SbSave->setMenu(saveMenu);
    SbSave->setFixedWidth(SbSave->fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 16);
    addBesideOK(SbSave);
    // For these kinds writeRecord leaves the status field alone, so the controls that would choose
    // between draft and posted are hidden.
    if (kind->SavedOnly) {
        EisDraft->hide();
        SbSave->hide();
    }
    // OK asks before posting; the draft / post items clear the flag first.
    connect(BtOK, &QPushButton::pressed, this, [this] { m_confirm = true; });

    // The working voucher's kind lists the hold options (kept per user).
    setWorking(m_working.get());

    // The number box changes only when NewSN succeeds; after a failure the number typed there
    // stays.
    connect(Lsn, &QPushButton::clicked, this, [this] {
        QString sn;
        if (m_working->NewSN(sn) == S_OK) ESN->setText(sn);
    });
    growWithScreen(0.6, 0.75);
    setWindowModality(Qt::ApplicationModal);
}

TFmGoodsVoucher::~TFmGoodsVoucher()
{
    // The voucher is reference counted and may have other holders, so its link to the book is cut
    // before the form lets go of it.
    if (m_working) m_working->SetAccountBook(nullptr);
}

IInterface* TFmGoodsVoucher::asRecord(IInterface* element)
{
    // The kind is compared by address, so a voucher passes only if it was made from the very
    // description this form uses. Another kind, or an element that is no goods voucher, gives
    // null.
    TGoodsVoucher* v = of(element);
    return v && v->GoodsKind() == m_kind->Voucher ? v->Identity() : nullptr;
}

int TFmGoodsVoucher::ImportModal()
{
    // An imported voucher starts as one to be posted, with the question asked, and the continue
    // choice is taken away because one import is one voucher. Closing the form without accepting
    // it returns 0.
    m_confirm = true;
    EisDraft->setChecked(false);
    cbContinue->setChecked(false);
    cbContinue->hide();
    BOption->hide();
    // OK runs the same checks as for a new voucher.
    return exec() == QDialog::Accepted ? kEditUISaved : 0;
}

QString TFmGoodsVoucher::EditorHint(int col, int row)
{
    // Only the quantity and price cells have a hint, and only once the line has a ware. Grid rows
    // start at 1 while the set starts at 0, so grid row 3 reads set row 2, and the heading row has
    // no line.
    if (col != m_kind->QuantityColumn && col != m_kind->PriceColumn) return QString();
    ComPtr<IRowSet> set = DrawGrid1->RowSet();
    ComPtr<IWareRow> line = set && row >= 1 ? query<IWareRow>(set->GetRow(row - 1)) : nullptr;
    ComPtr<IWareElement> ware = line ? line->GetWare() : nullptr;
    if (!ware) return QString();
    if (col == m_kind->QuantityColumn) {
        // The stock hint belongs to the concrete ware class, not to the interface, hence the cast;
        // another implementation of a ware shows no hint.
        auto* w = dynamic_cast<TWareElement*>(ware.get());
        return w ? w->GetStockDistributionHint() : QString();
    }
    // The guide depends on the ware, the partner now in the box (null when none is chosen) and the
    // row kind of the voucher's lines. Any missing piece, or a guide that gives no text, means no
    // hint.
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(m_book);
    ComPtr<IElement> organ = OrganEdit->Element();
    ComPtr<ITextAble> guide =
        zelvo ? query<ITextAble>(zelvo->GetPriceGuide(ware.get(), organ.get(), m_kind->Voucher->LinesRowKind)) : nullptr;
    QString text;
    if (!guide || guide->GetText(nullptr, text) != S_OK) return QString();
    return text;
}

void TFmGoodsVoucher::SaveAsDraft()
{
    // With the box ticked, the LineRules and Confirm checks let the voucher through, while the
    // other checks of the kind still run. The box and the flag must be set before accept, since
    // the checks and writeRecord read them.
    EisDraft->setChecked(true);
    m_confirm = false;
    if (inputHeld()) accept();
}

void TFmGoodsVoucher::SaveAsPosted()
{
    // Clearing the box makes the LineRules check apply, and clearing the flag makes the Confirm
    // check pass without its message.
    EisDraft->setChecked(false);
    m_confirm = false;
    if (inputHeld()) accept();
}

ComPtr<IInterface> TFmGoodsVoucher::pickOrgan(const QString& text)
{
    // A cancelled pick ends here with null; a real one goes through acceptOrgan, whose answer is
    // what the edit receives.
    ComPtr<IInterface> picked = PickFromKind(m_book.get(), m_kind->OrganManagerIID, text);
    return picked ? acceptOrgan(picked) : nullptr;
}

// This and the next three are the defaults for kinds that add nothing: no partner, so showRecord
// clears the box; no price offered, so a line keeps the price it was given; no line rules; and no
// number reported as in use.
ComPtr<IElement> TFmGoodsVoucher::organOf(TGoodsVoucher*) { return nullptr; }

bool TFmGoodsVoucher::linePrice(IWareElement*, Currency&) { return false; }

bool TFmGoodsVoucher::lineRulesPass(int&, QString&) { return true; }

bool TFmGoodsVoucher::numberInUse(const QString&) { return false; }

TGUID TFmGoodsVoucher::ChosenStoreRoom() const
{
    // An empty choice becomes the built-in storeroom only where the kind says so. Showing,
    // checking and writing all go through here, so the room that is checked is the room that is
    // stored.
    const TGUID room = EStoreRoomElement->GetSelectedID();
    return room.isNull() && m_kind->EmptyRoomIsBuiltIn ? kBuiltInStoreRoomIID : room;
}

// A new voucher: what the user's hold options keep (a fresh number among
// them by default).
void TFmGoodsVoucher::prepareNew(IInterface* record, quint32 holdMask) { of(record)->ResetForNext(holdMask); }

// Fills the form in a fixed order: header boxes, rooms, the kind's own part through shown, then
// the lines. The values kept for unsavedWorkQuestion are taken last, when everything is in place,
// so the filling itself does not count as the user's change.
void TFmGoodsVoucher::showRecord(IInterface* element)
{
    TGoodsVoucher* v = of(element);
    if (v->GetStatus() == kVoucherDraft) EisDraft->setChecked(true);
    ESN->setText(v->GetSN());
    EVrDate->setDate(DateOfField(v->GetVrDate()));
    EComments->setPlainText(v->GetComments());

    if (ComPtr<IElement> e = organOf(v)) OrganEdit->SetElement(e.get());
    else OrganEdit->Clear();

    // The boxes offer the storerooms the current user is given, the first one chosen at the start.
    // Then selectRoom moves to the voucher's own room if it has one. With no book or no user there
    // are no rooms to set.
    ComPtr<IZelvoAccountElement> user =
        query<IZelvoAccountElement>(m_book ? m_book->GetCurrentUser() : ComPtr<IAccountElement>());
    ComPtr<IInterfaceList> rooms = user ? user->GetStoreRooms() : nullptr;
    EStoreRoomElement->SetElements(rooms.get());
    EStoreRoomElement->setCurrentIndex(EStoreRoomElement->count() ? 0 : -1);
    selectRoom(EStoreRoomElement, v, m_kind->Voucher->StoreRoomColumn);
    if (EToStoreRoom) {
        EToStoreRoom->SetElements(rooms.get());
        EToStoreRoom->setCurrentIndex(EToStoreRoom->count() ? 0 : -1);
        selectRoom(EToStoreRoom, v, m_kind->Voucher->ReceivingRoomColumn);
    }

    if (m_kind->ItemOfCatalog) ECatalog->setCurrentIndex(m_kind->ItemOfCatalog(v->Guid("CatalogIID")));
    if (v->HasField(QStringLiteral("EmployeeName"))) showEmployee(EEmployee_Name, v, v->Text("EmployeeName"));
    shown(v);

    m_lines = v->CreateEditRowset();
    if (m_lines)
        m_lines->SetPriceCallback([this](IWareElement* ware, Currency& price) {
            // A separate variable takes the answer, so the price handed in changes only when there
            // is a ware and linePrice returns true.
            Currency p;
            if (ware && linePrice(ware, p)) price = p;
        });
    if (ComPtr<IRowSet> rows = query<IRowSet>(m_lines)) {
        // The empty row is added before the grid takes the set, so there is a line to type into
        // from the start.
        rows->AddNewRow();
        DrawGrid1->SetRowSet(rows.get());
    }
    m_shownLines = linesText();
    m_shownRoom = ChosenStoreRoom();
    m_shownToRoom = EToStoreRoom ? EToStoreRoom->GetSelectedID() : TGUID();
    // A voucher another one generated has its ID before anything of it is
    // stored; a new one gets its ID when saved.
    m_generated = !v->GetID().isNull() && !v->IsStored();
    // The working copy also carries the fields that have no box here, so they come back unchanged
    // when writeRecord copies it to the record.
    v->CopyTo(m_working.get());
    ESN->setFocus();
}

void TFmGoodsVoucher::writeRecord(IInterface* element)
{
    TGoodsVoucher* v = of(element);
    TGoodsVoucher* w = m_working.get();
    // Text still in the open cell editor has to reach the line first, or the totals and the XML
    // below would miss it.
    DrawGrid1->PostEditor();
    // A kind that is only saved keeps the status the voucher came with.
    if (!m_kind->SavedOnly) w->SetField(QStringLiteral("Status"), EisDraft->isChecked() ? kVoucherDraft : kVoucherPosted);
    w->SetField(QStringLiteral("Comments"), EComments->toPlainText());
    w->SetField(QStringLiteral("SN"), ESN->text());
    w->SetField(QStringLiteral("VrDate"), FieldOfDate(EVrDate->date()));
    if (!m_kind->Voucher->OrganColumn.isEmpty())
        w->SetField(m_kind->Voucher->OrganColumn, OrganEdit->GetElementID().toString());
    if (!m_kind->Voucher->StoreRoomColumn.isEmpty()) {
        w->SetField(m_kind->Voucher->StoreRoomColumn, ChosenStoreRoom().toString());
        HoldStoreRoom(*w, ChosenStoreRoom());
    }
    if (EToStoreRoom) w->SetField(m_kind->Voucher->ReceivingRoomColumn, EToStoreRoom->GetSelectedID().toString());
    if (m_kind->CatalogOfItem)
        w->SetField(QStringLiteral("CatalogIID"), m_kind->CatalogOfItem(ECatalog->currentIndex()).toString());
    if (w->HasField(QStringLiteral("EmployeeName"))) w->SetField(QStringLiteral("EmployeeName"), EEmployee_Name->currentText());
    auto* set = dynamic_cast<TWareSet*>(m_lines.get());
    // The amount before discount and the amount get this same figure: lines of 30 and 90 store 120
    // in both. With no line set the totals are zero and the texts empty.
    const Currency total = m_lines ? m_lines->GetTotal() : Currency();
    w->SetField(QStringLiteral("WareSetXML"), set ? set->GetXmlText() : QString());
    w->SetField(QStringLiteral("WareSetSummary"), set ? set->GetDescription() : QString());
    // A voucher entered here has no discount: that is adjusted later.
    if (w->HasField(QStringLiteral("WareAmountbeforeDiscount")))
        w->SetField(QStringLiteral("WareAmountbeforeDiscount"), total);
    w->SetField(QStringLiteral("WareAmount"), total);
    // The set's total is in fixed point already: it is stored as it is.
    w->SetField(QStringLiteral("WareNumber"), m_lines ? m_lines->GetTotalQuantity() : Currency());
    w->SetField(QStringLiteral("WaresetLineCnt"), m_lines ? m_lines->GetUsedRowCount() : 0);
    if (!m_kind->SettledColumn.isEmpty()) w->SetField(m_kind->SettledColumn, Currency());
    // The hook runs before the copy, so the fields a kind's form sets in it reach the record too.
    written(w);
    w->CopyTo(v);
}

QString TFmGoodsVoucher::linesText() const
{
    // The set's XML doubles as a fingerprint: two equal texts mean the lines are as they were
    // shown.
    auto* set = dynamic_cast<TWareSet*>(m_lines.get());
    return set ? set->GetXmlText() : QString();
}

QString TFmGoodsVoucher::unsavedWorkQuestion()
{
    // An empty answer means the form may close without asking. Changed lines count only if some
    // are in use. A changed room counts only for a voucher generated by another one: swapping the
    // room on a new, still empty voucher asks nothing, on a generated one it does.
    DrawGrid1->PostEditor();
    if (linesUsed() && linesText() != m_shownLines) return kDiscardLines;
    const bool roomsChanged =
        ChosenStoreRoom() != m_shownRoom || (EToStoreRoom && EToStoreRoom->GetSelectedID() != m_shownToRoom);
    return m_generated && roomsChanged ? kDiscardLines : QString();
}

bool TFmGoodsVoucher::balloon(QWidget* control, const QString& title, const QString& text)
{
    // The last refusal is kept in these fields as well as shown, so it can be read after the
    // balloon has gone. Every refusal made through this method or cellBalloon updates them.
    LastBalloonControl = control;
    LastBalloonTitle = title;
    LastBalloonText = text;
    return RefuseAt(control, title, text);
}

bool TFmGoodsVoucher::cellBalloon(int col, int row, const QString& title, const QString& text)
{
    LastBalloonControl = DrawGrid1;
    LastBalloonTitle = title;
    LastBalloonText = text;
    // Cells here count from 1, while RefuseAtCell counts from 0 and adds the 1 back: column 3, row
    // 2 goes in as 2, 1 and ends at cell 3, 2.
    return RefuseAtCell(DrawGrid1, col - 1, row - 1, title, text);
}

// True lets checkInput go on to the next check; false stops the save, and except for a cancelled
// question the user has been shown where and why. A check whose box or data the kind does not have
// passes.
bool TFmGoodsVoucher::runCheck(TGoodsFormCheck check)
{
    switch (check) {
    case TGoodsFormCheck::Number:
        // A number of spaces alone counts as empty.
        if (!ESN->text().trimmed().isEmpty()) return true;
        return balloon(ESN, kRequired, Format(QStringLiteral("[%s]不能为空。\r\n"), {kNumberCaption}) + kNumberHint);
    case TGoodsFormCheck::NumberInUse:
        if (!numberInUse(ESN->text())) return true;
        if (!m_kind->NumberInUseTitle.isEmpty()) return balloon(ESN, m_kind->NumberInUseTitle, m_kind->NumberInUseText);
        return balloon(ESN, Format(QStringLiteral("%s 不能为重复。"), {kNumberCaption}),
                       QStringLiteral("提示:在本系统中,已经存在该单据编号\r\n") + kNumberHint);
    case TGoodsFormCheck::Organ:
        if (OrganEdit->HasElement()) return true;
        return balloon(OrganEdit, m_kind->OrganMissingTitle, m_kind->OrganMissingText);
    case TGoodsFormCheck::RoomsDiffer:
        if (!EToStoreRoom || EToStoreRoom->GetSelectedID() != ChosenStoreRoom()) return true;
        return balloon(EToStoreRoom, kInvalid, QStringLiteral("源库房和目标库房不能相同,请重新选择库房"));
    case TGoodsFormCheck::StoreRoom: {
        ComPtr<IZelvoAccountElement> user =
            query<IZelvoAccountElement>(m_book ? m_book->GetCurrentUser() : ComPtr<IAccountElement>());
        // Both rooms are held to the same rule. The source goes through ChosenStoreRoom, so an
        // empty box that stands for the built-in room is judged as that room. No room, no user or
        // no permission are all refused, with the text shown in the box.
        for (TElmentListCombo* box : {EStoreRoomElement, EToStoreRoom}) {
            if (!box) continue;
            const TGUID room = box == EStoreRoomElement ? ChosenStoreRoom() : box->GetSelectedID();
            if (!room.isNull() && user && user->IsStoreRoomAllowed(room)) continue;
            return balloon(box, QStringLiteral("权限不足"),
                           Format(QStringLiteral("无权录入 '%s' 的相关单据。"), {box->currentText()}));
        }
        return true;
    }
    case TGoodsFormCheck::KindFields: return kindFieldsPass();
    case TGoodsFormCheck::Lines: {
        if (!linesUsed()) return true;
        // The order matters: a quantity that cannot be read is reported as such before Validate
        // could report the line as having none, and the amounts are looked at only on lines that
        // passed both.
        if (!quantitiesRead()) return false;
        int col = 0, row = 0;
        QString message;
        // Validate gives column and row from 0, and the grid's cells start at 1, so both are
        // raised by one.
        if (!m_lines || !m_lines->Validate(col, row, message))
            return cellBalloon(col + 1, row + 1, kInvalid, QStringLiteral("配件清单无条目或配件数量为0"));
        return amountsHeld();
    }
    case TGoodsFormCheck::LineRules: {
        // A draft may be incomplete, so the kind's line rules wait until the voucher is to be
        // posted.
        if (EisDraft->isChecked()) return true;
        int row = 0;
        QString text;
        if (lineRulesPass(row, text)) return true;
        // The quantity cell of the refused line.
        return cellBalloon(m_kind->QuantityColumn, row + 1, kInvalid, text);
    }
    case TGoodsFormCheck::Confirm: {
        // Only a voucher being posted through OK or an import is asked about. If there is no
        // program to show the message, the answer counts as Cancel and nothing is posted. After a
        // Cancel the focus goes to the draft box, the other way to save.
        if (EisDraft->isChecked() || !m_confirm) return true;
        IProgram* p = Program();
        const int answer = p ? p->MessageBox(m_kind->ConfirmText, m_kind->ConfirmCaption, MB_OKCANCEL | MB_ICONWARNING)
                             : IDCANCEL;
        if (answer == IDOK) return true;
        EisDraft->setFocus();
        return false;
    }
    }
    return true;
}

bool TFmGoodsVoucher::quantitiesRead()
{
    // A quantity typed (or pasted) that does not read is refused at its
    // cell as a figure, naming it, rather than as a line without a
    // quantity: the line holds a stand-in the clerk never typed.
    ComPtr<IInterfaceList> rows = m_lines->GetItems();
    for (int r = 0; rows && r < rows->Count(); ++r) {
        ComPtr<IWareRow> line = query<IWareRow>(rows->Get(r));
        auto* typed = dynamic_cast<TWareRow*>(line.get());
        // Rows without a ware, such as the empty one at the end, are skipped, as is a row of
        // another class, which cannot tell whether its text was read.
        if (!typed || !line->GetWare() || typed->QuantityRead()) continue;
        return refuseFigure(m_kind->QuantityColumn, r + 1, QStringLiteral("数量"), true);
    }
    return true;
}

bool TFmGoodsVoucher::refuseFigure(int col, int row, const QString& caption, bool typed)
{
    // A figure typed into a line's cell is also refused for a quantity's
    // comma, a price's comma that does not group thousands: say so beside
    // the bounds and the four decimals kept that every amount's refusal
    // names.
    QString why;
    // The text is normalised first, so a full-width comma is found as well. With "1,5" in a
    // quantity cell the balloon adds that a quantity takes no comma; in a price cell it adds that
    // commas may only group thousands.
    if (typed && NormalizeFullWidth(DrawGrid1->GetEditText(col, row)).contains(u','))
        why = col == m_kind->QuantityColumn ? QStringLiteral(",不能带逗号(千位分隔符)")
                                            : QStringLiteral(",逗号只能每三位分隔千位");
    // RefuseAmount supplies the title and wording, while this callback ignores the widget it is
    // given and points the balloon at the cell, with the comma's explanation at the end.
    return RefuseAmount(DrawGrid1, caption, [this, col, row, why](QWidget*, const QString& title, const QString& text) {
        return cellBalloon(col, row, title, text + why);
    });
}

bool TFmGoodsVoucher::amountsHeld()
{
    // A price typed that does not read, a price, a line's amount or the
    // total the book cannot store (or the program cannot even count) is
    // refused at the line's price cell with the form open, rather than the
    // line keeping the price it had or the save failing once the form has
    // gone.
    using plat::db::SqlLiterals;
    ComPtr<IInterfaceList> rows = m_lines->GetItems();
    // The grid row of the last line with a ware, where a refused total is shown, since a total has
    // no cell of its own to type in.
    int last = 0;
    for (int r = 0; rows && r < rows->Count(); ++r) {
        ComPtr<IWareRow> line = query<IWareRow>(rows->Get(r));
        if (!line || !line->GetWare()) continue;
        last = r + 1;
        auto* typed = dynamic_cast<TWareRow*>(line.get());
        // The price is judged first, and it decides the caption: an unreadable price or one that
        // cannot be stored is named as the price, while a good price with a line amount that is
        // absent or too large is named as the amount. The comma's explanation is considered only
        // for the price, which is what the clerk typed.
        const bool price = (!typed || typed->PriceRead()) && SqlLiterals::holdsExactly(line->GetPrice());
        const std::optional<Currency> amount = line->CountedAmount();
        if (price && amount && SqlLiterals::holdsExactly(*amount)) continue;
        return refuseFigure(m_kind->PriceColumn, last, price ? QStringLiteral("金额") : QStringLiteral("单价"), !price);
    }
    // Every line can be storable and the sum still not be, so the total is checked by itself. With
    // no line holding a ware the balloon falls back to row 1.
    if (const std::optional<Currency> total = m_lines->CountedTotal(); total && SqlLiterals::holdsExactly(*total))
        return true;
    return refuseFigure(m_kind->PriceColumn, qMax(1, last), QStringLiteral("合计"), false);
}

bool TFmGoodsVoucher::checkInput()
{
    DrawGrid1->PostEditor();
    const auto refuse = [this](QWidget* box, const QString& title, const QString& text) { return balloon(box, title, text); };
    // The widths are checked for every kind, ahead of the kind's own list. The employee name is
    // measured against this kind's columns, and passes where the kind has no such column.
    if (!HeaderTextsFit(ESN, ESN->text(), EComments, EComments->toPlainText(), refuse) ||
        !FitsColumn(EEmployee_Name, EEmployee_Name->currentText(), *m_kind->Voucher, QStringLiteral("EmployeeName"),
                    QStringLiteral("经办人"), refuse))
        return false;
    // The first failure ends the run, so the order in the kind's list decides which problem the
    // user sees first. The Confirm question belongs after the others, or the user would be asked
    // about a voucher that is then refused.
    for (TGoodsFormCheck check : m_kind->Checks)
        if (!runCheck(check)) return false;
    return true;
}

void TFmGoodsVoucher::SelectWares()
{
    ComPtr<IRowSet> set = DrawGrid1->RowSet();
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(m_book);
    if (!set || !zelvo) return;
    const QString text = DrawGrid1->Editor()->text().trimmed();
    const int row = qMax(0, DrawGrid1->Row() - 1);
    // The line's ware as it stands: on to its quantity, keeping what was
    // typed there.
    ComPtr<IWareRow> line = query<IWareRow>(set->GetRow(row));
    ComPtr<IWareElement> current = line ? line->GetWare() : nullptr;
    // Text the user has edited is looked up again even if it spells the same number; only an
    // untouched cell moves straight on.
    if (current && !DrawGrid1->Editor()->isModified() && current->GetSerialCode() == text) {
        DrawGrid1->SetCurrentCell(m_kind->QuantityColumn, row + 1);
        return;
    }
    // The number (or the scanned bar code) of one ware needs no choice.
    ComPtr<IWareElement> exact;
    // Thirteen characters are tried as a bar code first. If no ware has it, the same text is tried
    // as a ware's number, so a number of that length is still found. Only when both fail does the
    // picking dialog open with the text.
    if (text.size() == 13) exact = zelvo->FindWareByBarCode(text);
    if (!exact && !text.isEmpty()) exact = zelvo->FindWareBySerialCode(text);
    ComPtr<IInterfaceList> wares;
    if (exact) {
        wares = NewInterfaceList();
        wares->Add(exact.get());
    } else if (IProgram* program = Program()) {
        if (ComPtr<IInterface> manager = m_book->ResolvePath(kWaresIID.toString()))
            wares = program->SelectElements(manager.get(), text);
    }
    const int count = wares ? wares->Count() : 0;
    // A cancelled dialog or an empty pick leaves the line and the current cell as they were.
    if (count == 0) return;
    DrawGrid1->Editor()->PutElements(wares.get());
    // A line to type the next ware into.
    if (set->GetItems()->Count() < row + count + 1) {
        // The picked wares take lines from row on, and one more should follow. With row 2 and two
        // wares at least 5 lines are wanted, so a set of 4 gets another. The grid is told at once,
        // because the cell chosen below may lie on the new row.
        set->AddNewRow();
        DrawGrid1->RowsChanged();
    }
    DrawGrid1->UpdateEditorContents();
    // A scanned bar code goes on to the next line; a typed number to the
    // quantity.
    if (count == 1 && text.size() == 13) DrawGrid1->SetCurrentCell(kCodeColumn, row + 2);
    else DrawGrid1->SetCurrentCell(m_kind->QuantityColumn, row + 1);
}

namespace {

// Hands each call of the edit interface to the form and adds only the ID it is known by. It owns
// the form, which is deleted with it when the last reference is released.
class TGoodsEditUI : public Implements<TInterfacedObject, IEditUI2, IUniqueObject> {
public:
    explicit TGoodsEditUI(TFmGoodsVoucher* form) : m_form(form) {}
    ZELVO_CLASS(TGoodsEditUI)
    TGUID GetID() override { return kBasicEditDialogID; }
    HRESULT SetEditElement(IInterface* element) override { return m_form->SetEditElement(element); }
    HRESULT SaveToElement(IInterface* element) override { return m_form->SaveToElement(element); }
    int EditModal() override { return m_form->EditModal(); }
    int NewModal() override { return m_form->NewModal(); }
    int ImportModal() override { return m_form->ImportModal(); }

private:
    std::unique_ptr<TFmGoodsVoucher> m_form;
};

}  // namespace

// Takes over the form, so the caller must not delete it. The cast names one interface, because the
// object has more than one base that leads to IInterface.
ComPtr<IInterface> NewGoodsEditUI(TFmGoodsVoucher* form)
{
    return ComPtr<IInterface>(static_cast<IEditUI2*>(new TGoodsEditUI(form)));
}
