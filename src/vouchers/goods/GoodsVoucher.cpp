#include "vouchers/goods/GoodsVoucher.h"

#include <map>

#include <QSet>
#include <QXmlStreamWriter>

#include "core/DateTime.h"
#include "core/Format.h"
#include "core/MoneyText.h"
#include "interfaces/Program.h"
#include "platform/MsgBox.h"
#include "data/ColumnValues.h"
#include "interfaces/Operations.h"
#include "app/AccountBook.h"
#include "interfaces/KindCatalogue.h"
#include "interfaces/UserRights.h"
#include "product/ZelvoAccount.h"
#include "product/WareSet.h"
#include "product/StockJournal.h"

QList<TVoucherColumn> GoodsLineColumns()
{
    using T = TBaseColumnType;
    using R = TVoucherColumnRole;
    return {{QStringLiteral("StoreRoomIID"), T::Guid},
            {QStringLiteral("EmployeeName"), T::Text, R::Own, true, true, 50},
            // The lines are read when the voucher is opened: no list cell of
            // these kinds needs them.
            {QStringLiteral("WareSetXML"), T::Text, R::Own, true, true, 0, false, false},
            {QStringLiteral("WareSetSummary"), T::Text, R::Own, true, true, 100},
            {QStringLiteral("WareAmount"), T::Money},
            {QStringLiteral("WareAmountbeforeDiscount"), T::Money},
            {QStringLiteral("WareNumber"), T::Money},
            {QStringLiteral("WaresetLineCnt"), T::Integer}};
}

TGoodsVoucher::TGoodsVoucher(const TGoodsVoucherKind* kind) : Implements(kind), m_goodsKind(kind) {}

TGUID TGoodsVoucher::Guid(const char* column) const { return ColumnGuid(Field(column)); }

Currency TGoodsVoucher::LinesBeforeDiscount()
{
    return Money(HasField(QStringLiteral("WareAmountbeforeDiscount")) ? "WareAmountbeforeDiscount" : "WareAmount");
}

Currency TGoodsVoucher::GetDiscountRate()
{
    const Currency before = LinesBeforeDiscount();
    if (before.raw() == 0) return Currency::fromInt(1);
    return Currency::fromDouble(double(float(Money("WareAmount").toDouble()) / float(before.toDouble())));
}

namespace {
bool saved(int status) { return status == kVoucherDraft || status == kVoucherPosted; }
}  // namespace

QString TGoodsVoucher::numberGuarded(const QString& statements)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    if (statements.isEmpty() || !m_goodsKind->UniqueNumbers || GetSN().isEmpty() || !c) return statements;
    return JoinSQL({statements, FreeSNGuardSQL(c.get(), m_goodsKind->Table, GetSN(), GetID())});
}

QString TGoodsVoucher::GetInsertSQL()
{
    if (!saved(GetStatus())) return {};
    QString sql = numberGuarded(TZelvoHostVoucher::GetInsertSQL());
    if (m_insertTail) {
        const QString tail = m_insertTail(*this);
        // Without its tail the insert would be written alone.
        if (tail.isEmpty()) return {};
        sql = JoinSQL({sql, tail});
    }
    return sql;
}
QString TGoodsVoucher::GetUpdateSQL()
{
    return saved(GetStatus()) ? numberGuarded(TZelvoHostVoucher::GetUpdateSQL()) : QString();
}

QString TGoodsVoucher::GetInvalidateSQL()
{
    QString sql = TZelvoHostVoucher::GetInvalidateSQL().trimmed();
    // A kind no closing settles (no PeriodIID) has nothing to add.
    if (!HasField(QStringLiteral("PeriodIID"))) return sql;
    // The status change is the text's last statement, its condition last:
    // on a settled row it changes nothing and the command is refused.
    if (!sql.endsWith(QLatin1Char(';'))) return sql;
    sql.chop(1);
    return sql + QStringLiteral(" and (PeriodIID is NULL);\r\n");
}

QString TGoodsVoucher::GetSummaryXml()
{
    QString xml;
    QXmlStreamWriter w(&xml);
    w.writeStartElement(m_goodsKind->SummaryElement);
    for (const QString& a : m_goodsKind->SummaryAttributes) w.writeAttribute(a, Field(a).toString());
    w.writeEndElement();
    return xml;
}

ComPtr<IStoreRoomElement> TGoodsVoucher::StoreRoom(const QString& column)
{
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    const TGUID id = column.isEmpty() || !HasField(column) ? TGUID() : ColumnGuid(Field(column));
    return book && !id.isNull() ? book->GetStoreRoomElement(id) : nullptr;
}

QString TGoodsVoucher::GetStockRowsSQL()
{
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    if (!m_goodsKind->JournalRows || !book) return {};
    // The lines the voucher holds, read from the stored text and kept only
    // while that text stays as it is: the save's checks read them already,
    // and the rows are written from the same text, not from a second read.
    ComPtr<IWareSet> set = GetWareSet();
    ComPtr<IInterfaceList> lines = set ? set->GetItems() : nullptr;
    if (!lines || lines->Count() == 0) return {};
    const TGoodsVoucherKind& k = *m_goodsKind;
    const bool twoRooms = !k.ReceivingRoomColumn.isEmpty();
    const TGUID room = HasField(k.StoreRoomColumn) ? ColumnGuid(Field(k.StoreRoomColumn)) : TGUID();
    TWareIORec r;
    r.VrDate = GetVrDate();
    r.Comments = GetComments();
    r.VIID = GetID();
    r.VTypeIID = GetVoucherKindIID();
    r.VDiscount = GetDiscountRate();
    r.VSN = GetSN();
    r.VSummyXML = GetSummaryXml();
    // The ways each line moves: (inbound, room, counterpart, its type, movement kind).
    struct Side {
        bool inbound;
        TGUID room, organ;
        int organType;
        TGUID catalog;
    };
    QList<Side> sides;
    if (twoRooms) {
        const TGUID receiving = ColumnGuid(Field(k.ReceivingRoomColumn));
        sides = {{true, receiving, room, kOrganStoreRoom, k.ReceivingCatalog},
                 {false, room, receiving, kOrganStoreRoom, k.GivingCatalog}};
    } else {
        sides = {{k.Inbound, room, ColumnGuid(Field(k.OrganColumn)), k.OrganType, Guid("CatalogIID")}};
    }
    // The rows in the order of the lines (each line's sides in turn); rows
    // that follow each other in one table go in one statement.
    ComPtr<ISqlDataConn> c = GetConnection();
    QStringList rows;
    QList<TWareIORec> run;
    bool runInbound = false;
    auto endRun = [&] {
        if (!run.isEmpty())
            rows << WareIORowsSQL(c.get(), QLatin1String(runInbound ? kWareInTable : kWareOutTable), run);
        run.clear();
    };
    for (int i = 0; i < lines->Count(); ++i) {
        ComPtr<IWareRow> line = query<IWareRow>(lines->Get(i));
        // A line without a ware moves no goods: no journal row names nothing.
        if (!line || line->GetWareIID().isNull()) continue;
        r.WareIID = line->GetWareIID();
        // The ware's display weight is not offered by the ware look-up yet.
        r.Frequency = 0;
        r.Amount = line->GetQuantity();
        r.PerPrice = line->GetPrice();
        for (const Side& side : sides) {
            r.StoreRoomIID = side.room;
            r.OrganIID = side.organ;
            r.OrganType = side.organType;
            r.CatalogIID = side.catalog;
            if (side.inbound != runInbound) endRun();
            runInbound = side.inbound;
            run << r;
        }
    }
    endRun();
    if (rows.isEmpty() || !k.GuardsStock) return JoinSQL(rows);
    return JoinSQL({JoinSQL(rows), stockGuards(lines.get())});
}

QString TGoodsVoucher::stockGuards(IInterfaceList* lines)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    ComPtr<IAccountElement> user = m_book ? m_book->GetCurrentUser() : nullptr;
    if (!c || UserMay(user, KindID(TKind::OutboundRules), 0)) return {};
    // The test before the save read the stock outside the transaction;
    // another user may have issued the same goods since. Inside it, once it
    // holds the stock of each ware it issues (writes that issue the same
    // goods take turns), the stock the rows leave must not be below zero:
    // the guard's check then fails the whole batch. Only a room the voucher
    // takes goods from (its net issue of a ware above zero) is guarded: a
    // room already below zero may still receive.
    const TGUID giving = HasField(m_goodsKind->StoreRoomColumn) ? ColumnGuid(Field(m_goodsKind->StoreRoomColumn)) : TGUID();
    const TGUID receiving =
        m_goodsKind->ReceivingRoomColumn.isEmpty() ? TGUID() : ColumnGuid(Field(m_goodsKind->ReceivingRoomColumn));
    const int sign = m_goodsKind->ReceivingRoomColumn.isEmpty() && m_goodsKind->Inbound ? -1 : 1;
    // Keyed by the resource each lock names, in its order: two users whose
    // vouchers issue the same wares then take their locks in one order
    // whatever order the lines name them in. (A QHash's order follows a
    // seed of each process's own: two programs could take them crosswise.)
    struct Issue {
        TGUID room, ware;
        Currency quantity;
    };
    std::map<QString, Issue> issued;
    auto issue = [&](const TGUID& room, const TGUID& ware, Currency q) {
        const QString resource = QStringLiteral("stock|%1|%2").arg(room.toString(), ware.toString()).toLower();
        Issue& i = issued.try_emplace(resource, Issue{room, ware, Currency()}).first->second;
        i.quantity += q;
    };
    for (int i = 0; i < lines->Count(); ++i) {
        ComPtr<IWareRow> line = query<IWareRow>(lines->Get(i));
        if (!line || line->GetWareIID().isNull()) continue;
        const Currency q = line->GetQuantity();
        issue(giving, line->GetWareIID(), sign > 0 ? q : -q);
        if (!m_goodsKind->ReceivingRoomColumn.isEmpty()) issue(receiving, line->GetWareIID(), -q);
    }
    QStringList locks, guards;
    for (const auto& [resource, i] : issued) {
        if (i.quantity.raw() <= 0) continue;
        locks << ResourceLockSQL(c.get(), resource);
        const QString where = Format(QStringLiteral("WareIID=%0:s and StoreRoomIID=%1:s"),
                                     {c->GuidToSQL(i.ware), c->GuidToSQL(i.room)});
        guards << GuardSQL(QStringLiteral("StockGuard"), QStringLiteral("Short"),
                           // The kept stock over its slots, which the rows just written have changed.
                           Format(QStringLiteral("(select Count(1) From (select round(coalesce(Sum(Amount),0),4) as Stock "
                                                 "From RWareStock where %0:s) s where s.Stock<0)"),
                                  {where}));
    }
    return JoinSQL({JoinSQL(locks), JoinSQL(guards)});
}

QString TGoodsVoucher::roomsRefusal()
{
    const TGoodsVoucherKind& k = *m_goodsKind;
    if (k.ReceivingRoomColumn.isEmpty()) return {};
    const TGUID giving = ColumnGuid(Field(k.StoreRoomColumn));
    const TGUID receiving = ColumnGuid(Field(k.ReceivingRoomColumn));
    if (giving == receiving && !giving.isNull()) return QStringLiteral("源库房和目标库房不能相同,请重新选择库房");
    if (GetStatus() != kVoucherPosted) return {};
    if (giving.isNull() || receiving.isNull()) return QStringLiteral("调出库房和调入库房都不能为空");
    return rangeRefusal();
}

QString TGoodsVoucher::rangeRefusal()
{
    const TGoodsVoucherKind& k = *m_goodsKind;
    // Moving goods out of or into a room outside the user's range is the
    // same as entering a voucher of that room; so is every later change of
    // the voucher's state or its adjustment. A voucher of two rooms needs
    // both. (A user of no account keeps no range: the rights decide alone.)
    ComPtr<IZelvoAccountElement> user = query<IZelvoAccountElement>(m_book ? m_book->GetCurrentUser() : nullptr);
    if (!user) return {};
    for (const QString& column : {k.StoreRoomColumn, k.ReceivingRoomColumn}) {
        if (column.isEmpty() || !HasField(column)) continue;
        const TGUID room = ColumnGuid(Field(column));
        if (room.isNull() || user->IsStoreRoomAllowed(room)) continue;
        ComPtr<IElement> e = query<IElement>(StoreRoom(column));
        return Format(QStringLiteral("无权录入 '%s' 的相关单据。"), {e ? e->GetCaption() : room.toString()});
    }
    return {};
}

bool TGoodsVoucher::InUserStoreRoomRange()
{
    const TGoodsVoucherKind& k = *m_goodsKind;
    if (k.StoreRoomColumn.isEmpty()) return true;
    ComPtr<IAccountElement> current = m_book ? m_book->GetCurrentUser() : nullptr;
    // Nobody logged in sees nothing, as in the lists; a user of no account
    // keeps no range.
    if (!current) return false;
    ComPtr<IZelvoAccountElement> user = query<IZelvoAccountElement>(current);
    if (!user) return true;
    for (const QString& column : {k.StoreRoomColumn, k.ReceivingRoomColumn}) {
        if (column.isEmpty() || !HasField(column)) continue;
        if (user->IsStoreRoomAllowed(ColumnGuid(Field(column)))) return true;
    }
    return false;
}

bool TGoodsVoucher::CanDo(uint8_t kind, QString& reason)
{
    // Every change of the voucher's state asks the user's range first;
    // storing and posting ask it in their own tests.
    switch (kind) {
    case kVoucherCanInvalidate:
    case kVoucherCanRecheck:
    case kVoucherCanUnCheck:
    case kVoucherCanDelete:
    case kVoucherCanRed:
        if (const QString refusal = rangeRefusal(); !refusal.isEmpty()) {
            reason = refusal;
            return false;
        }
        break;
    default: break;
    }
    return TZelvoHostVoucher::CanDo(kind, reason);
}

int TGoodsVoucher::badLine(bool wares)
{
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    ComPtr<IWareSet> set = GetWareSet();
    if (!book || !set) return 0;
    auto* read = dynamic_cast<TWareSet*>(set.get());
    ComPtr<IInterfaceList> lines = set->GetItems();
    if (!Text("WareSetXML").trimmed().isEmpty() && (!read || !read->ReadWhole())) {
        // Which line: the first that did not read, when the text did.
        for (int i = 0; lines && i < lines->Count(); ++i)
            if (auto* line = dynamic_cast<TWareRow*>(lines->Get(i).get()); line && !line->ReadWhole()) return i + 1;
        return -1;
    }
    for (int i = 0; wares && lines && i < lines->Count(); ++i) {
        ComPtr<IWareRow> line = query<IWareRow>(lines->Get(i));
        if (!line || line->GetWareIID().isNull() || book->GetWare(line->GetWareIID())) continue;
        return i + 1;
    }
    return 0;
}

bool TGoodsVoucher::CanPost(QString& reason)
{
    if (!TZelvoHostVoucher::CanPost(reason)) return false;
    if (const QString rooms = roomsRefusal(); !rooms.isEmpty()) {
        reason = rooms;
        return false;
    }
    const int bad = badLine(true);
    if (bad == 0) return true;
    reason = bad < 0 ? QStringLiteral("配件清单无法完整读取,无法过账出库")
                     : Format(QStringLiteral("第 %d 行配件清单无效,无法过账出库"), {bad});
    return false;
}

bool TGoodsVoucher::CanSave(QString& reason)
{
    if (!TZelvoHostVoucher::CanSave(reason)) return false;
    if (const QString rooms = roomsRefusal(); !rooms.isEmpty()) {
        reason = rooms;
        return false;
    }
    // A draft may name a ware that is gone (its posting is refused); a
    // voucher stored as posted may not.
    const int bad = badLine(GetStatus() == kVoucherPosted);
    if (bad == 0) return true;
    reason = bad < 0 ? QStringLiteral("配件清单无法完整读取") : Format(QStringLiteral("第 %d 行配件清单无效"), {bad});
    return false;
}

QString TGoodsVoucher::storedLinesXml()
{
    QString xml = Text("WareSetXML");
    if (!xml.isEmpty() || GetID().isNull()) return xml;
    // A list's row holds no lines (the lists do not read them): its figures
    // are those of the lines the book stores for it, read with the lines
    // of the rows about it where the list reads them so.
    if (QStringList readWith; LinesAhead(xml, readWith)) {
        // Their wares' prices are read with the first one not kept.
        if (!readWith.isEmpty()) m_aheadWares.clear();
        if (ComPtr<IZelvoAccountBookElement> book = zelvoBook(); book && !readWith.isEmpty()) {
            QSet<TGUID> seen;
            for (const QString& other : std::as_const(readWith))
                for (const TGUID& w : book->WaresOfLines(other))
                    if (!seen.contains(w)) {
                        seen.insert(w);
                        m_aheadWares << w;
                    }
        }
        return xml;
    }
    ComPtr<ISqlDataConn> conn = GetConnection();
    Variant stored;
    if (conn && conn->TryQueryValue(Format(QStringLiteral("select WareSetXML From %s where IID=%s;"),
                                           {m_goodsKind->Table, conn->GuidToSQL(GetID())}),
                                    stored) == S_OK &&
        !stored.isNull())
        xml = stored.toString();
    return xml;
}

Currency TGoodsVoucher::GetLinesCost()
{
    const QString xml = storedLinesXml();
    // One list row after the other shares this voucher: the memo is of the
    // lines and the period both.
    const QString key = xml + GetPeriodIID().toString();
    if (m_costOf != key || xml.isEmpty()) {
        ComPtr<IZelvoAccountBookElement> book = zelvoBook();
        // A list's rows ask each ware's price once for all of them.
        m_cost = book ? book->GetWareSetXmlCost(xml, GetPeriodIID(), IsListRow() ? &m_linePrices : nullptr, &m_aheadWares) : Currency();
        m_costOf = key;
    }
    return m_cost;
}

Currency TGoodsVoucher::GetPresentLinesCost()
{
    if (GetPeriodIID().isNull()) return GetLinesCost();
    const QString xml = storedLinesXml();
    if (m_presentCostOf != xml || xml.isEmpty()) {
        ComPtr<IZelvoAccountBookElement> book = zelvoBook();
        m_presentCost = book ? book->GetWareSetXmlCost(xml, TGUID(), IsListRow() ? &m_linePrices : nullptr, &m_aheadWares) : Currency();
        m_presentCostOf = xml;
    }
    return m_presentCost;
}

QString TGoodsVoucher::CostComparisonText(const TCostTexts& texts, Currency amount, Currency cost, Currency present)
{
    auto rate = [](Currency part, Currency whole) {
        return whole.raw() > 0 ? FormatPercent(part.toDouble() / whole.toDouble() - 1.0) : QStringLiteral("*0%");
    };
    if (present == cost) return Format(texts.Short, {cost.toDouble(), (amount - cost).toDouble(), rate(amount, cost)});
    const QString dated = DateToStr(GetVrDate());
    return Format(texts.Dated, {cost.toDouble(), (amount - cost).toDouble(), rate(amount, cost), dated}) +
           QStringLiteral("\r\n") +
           Format(texts.Present, {present.toDouble(), (amount - present).toDouble(), rate(amount, present)}) +
           QStringLiteral("\r\n\r\n") +
           Format(QStringLiteral("%0:s 至 %1:s 成本变动 %2:f 成本变动率 %3:s"),
                  {dated, DateToStr(Date()), (present - cost).toDouble(), rate(present, cost)});
}

QString TGoodsVoucher::CostChangeText()
{
    static const TCostTexts texts{QStringLiteral("成本%0:f 进货价高于成本价%1:f 变化率%2:s"),
                                  QStringLiteral("%3:s成本%0:f 进货价高于成本价%1:f 变化率%2:s"),
                                  QStringLiteral("平均成本%0:f 进货价高于成本价%1:f 变化率%2:s")};
    return CostComparisonText(texts, Money("WareAmount"), GetLinesCost(), GetPresentLinesCost());
}

void TGoodsVoucher::ShowCostChange()
{
    if (IProgram* p = Program())
        p->MessageBox(CostChangeText(), Format(QStringLiteral("%s成本核算"), {GetSN()}), MB_ICONINFORMATION);
}

ComPtr<IWareSet> TGoodsVoucher::GetWareSet()
{
    const QString xml = Text("WareSetXML");
    if (m_cellset && WareSetMadeFrom(m_cellset.get(), xml)) return m_cellset;
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    if (!book) return nullptr;
    m_cellset = book->CreateWareCellset(xml, m_goodsKind->LinesRowKind, GetPeriodIID());
    return m_cellset;
}

ComPtr<IWareSet> TGoodsVoucher::CreateEditRowset()
{
    ComPtr<IZelvoAccountBookElement> book = zelvoBook();
    return book ? book->CreateWareRowset(Text("WareSetXML"), EditRowKind()) : nullptr;
}
