/*
 * Lets a user set a ware's position in every store room and correct its stock to a counted figure.
 * Both commands take the same path: check the right, put one frame per store room into a dialog,
 * and after confirmation turn the frames into SQL. They return 1 when nothing was done (refused,
 * cancelled or nothing to change), otherwise the result of the write, with 0 for success.
 * Positions are kept as tagged text in the ware's record, whereas a stock correction is posted as
 * a movement of the difference.
 */
#include "stock/StockCount.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include "controls/MoneyEdit/AmountHeld.h"
#include "interfaces/Program.h"
#include "basic/BasicElement.h"
#include "core/Format.h"
#include "core/JCalc.h"
#include "db/Literals.h"
#include "core/XmlOps.h"
#include "platform/MsgBox.h"
#include "product/StockJournal.h"
#include "vouchers/goods/MovementKinds.h"

using namespace stock;

namespace {
// The store room's ID serves as the tag name. The text is searched for these exact tags and not
// parsed, so reading and writing must both build them here.
QString openTag(const TGUID& room) { return QLatin1Char('<') + room.toString() + QLatin1Char('>'); }
QString closeTag(const TGUID& room) { return QStringLiteral("</") + room.toString() + QLatin1Char('>'); }

// Builds the frame common to both dialogs and hands its parts back through the reference
// parameters. The returned widget is the parent for the store-room frames, which go into the
// frames layout.
QWidget* scrollBox(QDialog* dialog, QVBoxLayout*& frames, QLabel*& title, QPushButton*& ok, QPushButton*& cancel,
                   const QString& caption, const QString& titleText)
{
    dialog->setWindowTitle(caption);
    auto* layout = new QVBoxLayout(dialog);
    title = new QLabel(titleText, dialog);
    title->setObjectName(QStringLiteral("LbTitle"));
    layout->addWidget(title);
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    auto* box = new QWidget(scroll);
    box->setObjectName(QStringLiteral("ScrollBox"));
    frames = new QVBoxLayout(box);
    // The stretch stays last and pushes the frames to the top, so callers insert at an index in
    // front of it instead of appending.
    frames->addStretch();
    scroll->setWidget(box);
    layout->addWidget(scroll);
    auto* buttons = new QDialogButtonBox(dialog);
    ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtOK"));
    ok->setDefault(true);
    cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtCancel"));
    // accept is virtual, so a dialog that overrides it, as the stock count does, has its own check
    // run by this connection.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->resize(420, 320);
    return box;
}

void tell(const QString& text)
{
    if (IProgram* program = Program()) program->MessageBox(text, program->GetCaption(), MB_ICONINFORMATION);
}
}  // namespace

// Gives an empty text when either tag is missing. For room A, "<A>Shelf 3</A>" has its content
// from index 3 up to the closing tag at 10, which yields "Shelf 3".
QString StockPositionOf(const QString& xml, const TGUID& room)
{
    const QString open = openTag(room);
    const int start = xml.indexOf(open, 0, Qt::CaseInsensitive);
    if (start < 0) return {};
    const int from = start + open.size();
    const int end = xml.indexOf(closeTag(room), from, Qt::CaseInsensitive);
    return end < 0 ? QString() : XmlUnescapeText(xml.mid(from, end - from));
}

// Replaces only this room's content and leaves other rooms' entries alone. A room without an entry
// gets one at the end, and an opening tag without its closing tag leaves the text unchanged.
// Escaping keeps a typed "<" from being taken for a tag: "2<3" in room A becomes "<A>2&lt;3</A>".
QString WithStockPosition(const QString& xml, const TGUID& room, const QString& position)
{
    const QString open = openTag(room), close = closeTag(room), text = XmlEscapeText(position);
    const int start = xml.indexOf(open, 0, Qt::CaseInsensitive);
    if (start < 0) return xml + open + text + close;
    const int from = start + open.size();
    const int end = xml.indexOf(close, from, Qt::CaseInsensitive);
    if (end < 0) return xml;
    return xml.left(from) + text + xml.mid(end);
}

QString AdjustStockSQL(IWareElement* ware, ISqlAccountBookElement* book, const TGUID& room, Currency counted)
{
    ComPtr<ISqlDataConn> conn = book ? book->GetDataConn() : nullptr;
    if (!ware || !conn) return {};
    ComPtr<IAccountElement> user = book->GetCurrentUser();
    TWareIORec row;
    row.WareIID = ware->GetID();
    row.PerPrice = ware->GetCostPrice();
    row.StoreRoomIID = room;
    row.OrganType = 2;
    row.CatalogIID = movement::kStockCount;
    row.VrDate = book->GetBusinessDate();
    row.Comments = user ? user->GetDisplayName() : QString();
    // The posting belongs to no voucher, so the stock-count kind fills the voucher's ID and type
    // as well as the catalog.
    row.VIID = movement::kStockCount;
    row.VTypeIID = movement::kStockCount;
    // The stock on hand is read by the statement itself, inside the
    // transaction that writes the correction.
    const QString from = Format(QStringLiteral("(select round(%2:s - coalesce(Sum(Amount),0), 4) as D "
                                               "From R_WareStorageByStoreRoom Where WareIID=%0:s  and StoreRoomIID=%1:s) C"),
                                {conn->GuidToSQL(row.WareIID), conn->GuidToSQL(room), counted.toString()});
    return WareIORowSQL(conn.get(), QLatin1String(kWareInTable), row, QStringLiteral("C.D"), from,
                        QStringLiteral("C.D <> 0"));
}

// ---------------------------------------------------------------------------

TFrmWareAbjustStockPostion::TFrmWareAbjustStockPostion(const QString& room, const QString& position, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    LbStoreRoom = new QLabel(room, this);
    LbStoreRoom->setObjectName(QStringLiteral("LbStoreRoom"));
    EPosition = new QLineEdit(position, this);
    EPosition->setObjectName(QStringLiteral("EPosition"));
    row->addWidget(LbStoreRoom, 1);
    row->addWidget(EPosition, 2);
}

TFmWareAbjustStockPos::TFmWareAbjustStockPos(const QString& wareName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmWareAbjustStockPos"));
    const QString caption = Format(QStringLiteral("%s仓位设置"), {wareName});
    ScrollBox = scrollBox(this, Frames, LbTitle, BtOK, BtCancel, caption, caption);
}

TFrmWareInventory::TFrmWareInventory(const QString& room, const TGUID& roomIID, Currency stock, QWidget* parent)
    : QWidget(parent), StoreRoomIID(roomIID), m_stock(stock)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    LbStoreRoom = new QLabel(room, this);
    LbStoreRoom->setObjectName(QStringLiteral("LbStoreRoom"));
    EStock = new QLineEdit(stock.toString(), this);
    EStock->setObjectName(QStringLiteral("EStock"));
    EStock->setReadOnly(true);
    BtAdjust = new QPushButton(QStringLiteral("调整库存>>"), this);
    BtAdjust->setObjectName(QStringLiteral("BtAdjust"));
    BtAdjust->setToolTip(QStringLiteral("调整为实际库存"));
    ECount = new QLineEdit(this);
    ECount->setObjectName(QStringLiteral("ECount"));
    ECount->setVisible(false);
    row->addWidget(LbStoreRoom, 1);
    row->addWidget(EStock, 1);
    row->addWidget(BtAdjust);
    row->addWidget(ECount, 1);
    connect(BtAdjust, &QPushButton::clicked, this, [this] { Toggle(); });
}

void TFrmWareInventory::Toggle()
{
    // Each press sets the count back to the stock on hand, so a figure typed before switching off
    // is gone when the field is shown again.
    m_on = !m_on;
    ECount->setText(m_stock.toString());
    ECount->setVisible(m_on);
    BtAdjust->setText(m_on ? QStringLiteral("调整库存为<<") : QStringLiteral("调整库存>>"));
}

// Empty both for text that is not an amount and for an amount that an SQL literal cannot hold
// exactly, so no altered figure reaches the statement.
std::optional<Currency> TFrmWareInventory::Counted() const
{
    const std::optional<Currency> counted = ReadAmountText(ECount->text());
    if (!counted || !plat::db::SqlLiterals::holdsExactly(*counted)) return std::nullopt;
    return counted;
}

TFmWareInventory::TFmWareInventory(const QString& wareName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FmWareInventory"));
    ScrollBox = scrollBox(this, Frames, LbTitle, BtOK, BtCancel, Format(QStringLiteral("%s盘盈盘亏"), {wareName}),
                          Format(QStringLiteral("%s库存盘点"), {wareName}));
}

// Checks only the frames switched to adjusting. The layout's stretch has no widget, so the cast
// gives null and it is passed over. At the first unusable count the function returns before
// QDialog::accept, which keeps the dialog open.
void TFmWareInventory::accept()
{
    for (int i = 0; i < Frames->count(); ++i) {
        auto* frame = dynamic_cast<TFrmWareInventory*>(Frames->itemAt(i)->widget());
        if (frame && frame->Adjusting() && !frame->Counted()) return void(RefuseAmount(frame->ECount, QStringLiteral("实际库存")));
    }
    QDialog::accept();
}

// ---------------------------------------------------------------------------

int ExecSetStockPositions(IWareElement* ware, ISqlAccountBookElement* book)
{
    TWareElement* f = Figures(ware);
    if (!f || !book) return 1;
    // Positions are part of the ware's record: its edit right.
    if (!MayEditRecords(ware, book, QStringLiteral("设置仓位"))) return 1;
    const QList<ComPtr<IStoreRoomElement>> rooms = AllStoreRooms(book);
    if (rooms.isEmpty()) return 1;
    // The dialog owns the frames through its scroll box, so the pointers collected below are valid
    // until this function returns.
    TFmWareAbjustStockPos form(ware->GetWareName());
    QList<TFrmWareAbjustStockPostion*> frames;
    const QString xml = f->FieldText(QStringLiteral("StockPostionXml"));
    for (int k = 0; k < rooms.size(); ++k) {
        auto* frame = new TFrmWareAbjustStockPostion(rooms[k]->GetCaption(), StockPositionOf(xml, rooms[k]->GetID()),
                                                     form.ScrollBox);
        frame->setObjectName(QStringLiteral("FrmWareAbjustStockPostion%1").arg(k));
        form.Frames->insertWidget(k, frame);
        frames << frame;
    }
    if (form.exec() != QDialog::Accepted) return 1;
    QString changed = xml;
    // frames[k] belongs to rooms[k] because no room was skipped above. Every listed room is
    // written, also with an empty position, while entries of rooms not in the list remain in the
    // text.
    for (int k = 0; k < rooms.size(); ++k) changed = WithStockPosition(changed, rooms[k]->GetID(), frames[k]->EPosition->text());
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    const HRESULT r = conn->Execute(Format(QStringLiteral("update EWare set StockPostionXml=%1:s where IID=%0:s;"),
                                           {conn->GuidToSQL(ware->GetID()), conn->StrToSQL(changed)}));
    if (r != S_OK) {
        tell(QStringLiteral("仓位未能保存。"));
        return r;
    }
    // The record in memory follows only after the database has accepted the text, so a failed
    // update leaves both at the old positions.
    f->SetField(QStringLiteral("StockPostionXml"), changed);
    return 0;
}

int ExecAdjustStock(IWareElement* ware, ISqlAccountBookElement* book)
{
    TWareElement* f = Figures(ware);
    if (!f || !book) return 1;
    if (!UserHolds(book, kStockRightsIID, 1)) {
        ComPtr<IAccountElement> user = book->GetCurrentUser();
        tell(Format(QStringLiteral("用户 %0:s 没有权限进行 %1:s 操作,操作取消!\r\n\r\n请联系管理员调整权限或以其他用户登陆。"),
                    {user ? user->GetDisplayName() : QString(), QStringLiteral("调整库存数量(盘盈亏)")}));
        return 1;
    }
    const QList<ComPtr<IStoreRoomElement>> rooms = AllStoreRooms(book);
    if (rooms.isEmpty()) return 1;
    TFmWareInventory form(ware->GetWareName());
    QList<TFrmWareInventory*> frames;
    for (int k = 0; k < rooms.size(); ++k) {
        const TGUID id = rooms[k]->GetID();
        // Skipping a room makes frames shorter than rooms, so the two cannot be matched by index;
        // each frame carries its own store-room ID. If room 1 of three is skipped, rooms 0 and 2
        // stand at places 0 and 1 in the layout.
        if (!StoreRoomAllowed(book, id)) continue;
        // This stock is for display and as the starting count. If it shows 10, the user counts 12
        // and the stock has fallen to 7 by the time of writing, the statement posts 5 and not 2.
        auto* frame = new TFrmWareInventory(rooms[k]->GetCaption(), id, f->GetStockAmountByStoreRoom(id), form.ScrollBox);
        frame->setObjectName(QStringLiteral("FrmWareInventory%1").arg(k));
        form.Frames->insertWidget(frames.size(), frame);
        frames << frame;
    }
    if (form.exec() != QDialog::Accepted) return 1;
    // Only adjusting frames add a statement. Their count can be dereferenced because the dialog
    // does not close as accepted while one of them is unreadable.
    QStringList batch;
    for (TFrmWareInventory* frame : frames)
        if (frame->Adjusting()) batch << AdjustStockSQL(ware, book, frame->StoreRoomIID, *frame->Counted());
    if (batch.isEmpty()) return 1;
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    // One transaction: every store room is corrected, or none.
    const HRESULT r = conn->ExecuteTrans(conn->JoinSQL(batch));
    if (r != S_OK) tell(QStringLiteral("库存盘点未能写入,库存未作调整。"));
    return r;
}
