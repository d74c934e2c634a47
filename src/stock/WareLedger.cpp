/*
 * Lists the stock-journal rows of one ware and works out the stock left after each. A collection
 * builds its select statement from RowFields(), and ItemFromRow() feeds each result row back
 * through the same table by position, so statement and setters stay in step. The running balance
 * lives in the collection and depends on rows arriving in the statement's order. Ware, store room,
 * organ and period are looked up from a row's ids when first asked for. The derived collections
 * change the condition or the source table, and the outbound one keeps no balance.
 */
#include "stock/WareLedger.h"

#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "framework/opclass/CollectoinOp.h"
#include "vouchers/goods/MovementKinds.h"

using namespace stock;

// Maps each journal column name to the setter that converts its value. The table is built once and
// shared, so the setters hold no state and get the row as an argument.
const TRowFieldTable<TC_AWareElement>& TC_AWareElement::JournalFields()
{
    using W = TC_AWareElement;
    using V = const Variant&;
    static const TRowFieldTable<W> fields{
        {QStringLiteral("IID"),
         [](W& w, V v) {
             // The id is kept twice, as the journal field and as the element's own identity, and
             // both must match.
             w.IID = GuidValue(v);
             w.SetID(w.IID);
         }},
        {QStringLiteral("VrDate"), [](W& w, V v) { w.VrDate = v.toDateTime(); }},
        {QStringLiteral("Comments"), [](W& w, V v) { w.Comments = v.toString(); }},
        {QStringLiteral("EstablishTime"), [](W& w, V v) { w.EstablishTime = v.toDateTime(); }},
        {QStringLiteral("WareIID"), [](W& w, V v) { w.WareIID = GuidValue(v); }},
        {QStringLiteral("Amount"), [](W& w, V v) { w.Amount = v.toCurrency(); }},
        {QStringLiteral("PerPrice"), [](W& w, V v) { w.PerPrice = v.toCurrency(); }},
        {QStringLiteral("StoreRoomIID"), [](W& w, V v) { w.StoreRoomIID = GuidValue(v); }},
        {QStringLiteral("OrganIID"), [](W& w, V v) { w.OrganIID = GuidValue(v); }},
        {QStringLiteral("OrganType"), [](W& w, V v) { w.OrganType = v.toInt(); }},
        {QStringLiteral("CatalogIID"), [](W& w, V v) { w.CatalogIID = GuidValue(v); }},
        {QStringLiteral("VIID"), [](W& w, V v) { w.VIID = GuidValue(v); }},
        {QStringLiteral("VTypeIID"), [](W& w, V v) { w.VTypeIID = GuidValue(v); }},
        {QStringLiteral("VDiscount"), [](W& w, V v) { w.VDiscount = v.toCurrency(); }},
        {QStringLiteral("VSN"), [](W& w, V v) { w.VSN = v.toString(); }},
        {QStringLiteral("VSummyXML"), [](W& w, V v) { w.VSummyXML = v.toString(); }},
        {QStringLiteral("PeriodIID"), [](W& w, V v) { w.PeriodIID = GuidValue(v); }},
    };
    return fields;
}

// The order picked here is both the order of the select list and the index SetFieldValue()
// expects. WareIID is left out because ItemFromRow() fills it from the collection's ware.
const TRowFieldTable<TC_AWareElement>& TC_AWareElement::RowFields()
{
    // The ledger's own ware is the list's.
    static const TRowFieldTable<TC_AWareElement> fields = JournalFields().Pick(
        {QStringLiteral("IID"), QStringLiteral("VrDate"), QStringLiteral("Comments"), QStringLiteral("EstablishTime"),
         QStringLiteral("Amount"), QStringLiteral("PerPrice"), QStringLiteral("StoreRoomIID"), QStringLiteral("OrganIID"),
         QStringLiteral("OrganType"), QStringLiteral("CatalogIID"), QStringLiteral("VIID"), QStringLiteral("VTypeIID"),
         QStringLiteral("VDiscount"), QStringLiteral("VSN"), QStringLiteral("VSummyXML"), QStringLiteral("PeriodIID")});
    return fields;
}

// Only the kinds listed count as outbound; any other, an unknown one included, counts as inbound.
// SignedAmount() builds on this: 5 pieces of kCashSale give -5, 5 of kOpeningStock give +5. A new
// outbound kind has to be added here, or it would raise the balance.
bool TC_AWareElement::IsInbound(const TGUID& c)
{
    using namespace movement;
    for (const TGUID& out : {kCreditSale, kCashSale, kGiftOut, kWarrantyOut, kRepairUse, kCompensationOut, kOwnUse,
                             kTransferOut})
        if (c == out) return false;
    return true;
}

void TC_AWareElement::SetFieldValue(int index, const Variant& v) { RowFields().Set(*this, index, v); }

ComPtr<IWareElement> TC_AWareElement::GetWare()
{
    // The cached ware is dropped when WareIID no longer matches it. A lookup that found nothing is
    // not remembered and is repeated on the next call.
    if (!m_ware || m_ware->GetID() != WareIID) m_ware = BookWare(m_book.get(), WareIID);
    return m_ware;
}

ComPtr<IStoreRoomElement> TC_AWareElement::GetStoreRoom()
{
    // Follows GetWare()'s caching, but a null id or a book without the needed interface gives null
    // without a lookup.
    if (!m_room || m_room->GetID() != StoreRoomIID) {
        ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(m_book);
        m_room = z && !StoreRoomIID.isNull() ? z->GetStoreRoomElement(StoreRoomIID) : nullptr;
    }
    return m_room;
}

ComPtr<IOrganElement> TC_AWareElement::GetOrgan()
{
    // The lookup needs OrganType besides the id, yet the cache compares the id alone, so both must
    // be set before the first call.
    if (!m_organ || m_organ->GetID() != OrganIID) {
        ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(m_book);
        m_organ = z && !OrganIID.isNull() ? z->GetOrgan(OrganIID, OrganType) : nullptr;
    }
    return m_organ;
}

ComPtr<IPeriodElement> TC_AWareElement::GetPeriod()
{
    if (!m_period || m_period->GetID() != PeriodIID) {
        ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(m_book);
        m_period = z && !PeriodIID.isNull() ? z->GetPeriod(PeriodIID) : nullptr;
    }
    return m_period;
}

QString TC_AWareElement::GetLinkPath() { return FormatItemPath(VTypeIID, VIID); }

TColumnRight TC_AWareElement::priceRight() const
{
    // An outbound voucher's price is a sale price; either is shown as
    // "***" to a user without its right.
    const Variant stars(QStringLiteral("***"));
    // The voucher type decides, not the direction of the movement: an outbound movement from
    // another type of voucher falls under the purchase price right.
    return VTypeIID == kOutStoreRoomKindIID ? TColumnRight{kOutPriceRightsIID, 1, ListCell::Concealed, stars}
                                            : TColumnRight{kInPriceRightsIID, 2, ListCell::Concealed, stars};
}

// Purchases and opening stock carry their own cost in PerPrice; for other kinds the ware is asked
// for its cost price in the row's period, and a row without a ware costs zero. The result is kept,
// even a zero, so CatalogIID, PerPrice, WareIID and PeriodIID must be set before the first call.
Currency TC_AWareElement::rowCost()
{
    if (!m_cost) {
        using namespace movement;
        if (CatalogIID == kCreditPurchase || CatalogIID == kCashPurchase || CatalogIID == kOpeningStock)
            m_cost = PerPrice;
        else if (ComPtr<IWareElement> w = GetWare())
            m_cost = w->GetPeriodCostPrice(PeriodIID);
        else
            m_cost = Currency();
    }
    return *m_cost;
}

const TListColumnTable<TC_AWareElement>& TC_AWareElement::ListColumns()
{
    using W = TC_AWareElement;
    using namespace ListCell;
    constexpr int kHidden = ListColumnHidden;
    // A ware text of the row's ware; empty without one.
    auto ware = [](QString (IWareElement::*text)()) {
        // Captures only the pointer to the getter; the ware is looked up for each row when the
        // cell is read.
        return [text](W& w) {
            ComPtr<IWareElement> ware = w.GetWare();
            return Variant(ware ? (ware.get()->*text)() : QString());
        };
    };
    // The column captioned 绝对数量 shows the signed quantity and is the one marked Summed, while 数量
    // shows Amount as stored. Unit price and amount ask priceRight() row by row; the cost column
    // has one fixed right. Constructors find their sort column by caption, so renaming a caption
    // means changing it there too.
    static const TListColumnTable<W> table{
        {QStringLiteral("单据类型"), Text, 0,
         [](W& w) {
             QString name;
             GetCatalogName(w.CatalogIID, name);
             return Variant(name);
         }},
        {QStringLiteral("单据编号"), Text, 0, [](W& w) { return Variant(w.VSN); }},
        {QStringLiteral("库房"), Text, 0, [](W& w) { return Variant(Caption(w.GetStoreRoom().get())); }},
        {QStringLiteral("公司名称"), Text, 0,
         [](W& w) {
             // A row without an organ shows its comment in this column instead.
             ComPtr<IOrganElement> organ = w.GetOrgan();
             return Variant(organ ? organ->GetCaption() : w.Comments);
         }},
        {QStringLiteral("配件编号"), Text, 0, ware(&IWareElement::GetSerialCode)},
        {QStringLiteral("配件名称"), Text, 0, ware(&IWareElement::GetWareName)},
        {QStringLiteral("规格型号"), Text, kHidden, ware(&IWareElement::GetOtherDeploy)},
        {QStringLiteral("产地"), Text, kHidden, ware(&IWareElement::GetManufacturerName)},
        {QStringLiteral("单位"), Text, kHidden, ware(&IWareElement::GetUnitName)},
        {QStringLiteral("数量"), Number, 0, [](W& w) { return Variant(w.Amount); }},
        {QStringLiteral("绝对数量"), Number | Summed, kHidden, [](W& w) { return Variant(w.SignedAmount()); }},
        {QStringLiteral("库存余量"), Number, kHidden, [](W& w) { return Variant(w.Balance); }},
        {QStringLiteral("当期成本"), Money, kHidden, [](W& w) { return Variant(w.rowCost()); },
         {kInPriceRightsIID, 2, Concealed}},
        {QStringLiteral("单价"), Money, 0, [](W& w) { return Variant(w.PerPrice); }, {}, {}, {},
         [](W& w) { return w.priceRight(); }},
        {QStringLiteral("金额"), Money, 0, [](W& w) { return Variant(w.Amount * w.PerPrice); }, {}, {}, {},
         [](W& w) { return w.priceRight(); }},
        {QStringLiteral("单据日期"), Text, 0, [](W& w) { return Variant(w.VrDate); }},
        {QStringLiteral("过账日期"), Text, 0, [](W& w) { return Variant(w.EstablishTime); }},
    };
    return table;
}

// ---------------------------------------------------------------------------

TC_AWareCollection::TC_AWareCollection(IWareElement* ware, const QString& roomFilter)
    : m_ware(ware), m_roomFilter(roomFilter)
{
    // The derived ledgers get this same id through the base constructor, and GetHref() puts it
    // into the path.
    SetID(kWareLedgerID);
    // By the voucher date, oldest first.
    ListItemOp()->SetDefaultSort(TC_AWareElement::ListColumns().IndexOf(QStringLiteral("单据日期")), 1);
}

TC_AOutWareCollection::TC_AOutWareCollection(IWareElement* ware) : TC_AWareCollection(ware)
{
    // Replaces the date order the base constructor has just set.
    ListItemOp()->SetDefaultSort(TC_AWareElement::ListColumns().IndexOf(QStringLiteral("金额")), 1);
}

QString TC_AWareCollection::GetCaption()
{
    return m_ware ? Format(QStringLiteral("%s往来明细"), {m_ware->GetCaption()}) : QStringLiteral("往来明细");
}

// The qualified call bypasses virtual dispatch, so a store-room ledger's description is the plain
// ware caption without the room's name.
QString TC_AWareCollection::GetDescription() { return TC_AWareCollection::GetCaption(); }

QString TC_AWareCollection::GetHref()
{
    if (!m_ware) return {};
    ComPtr<IHrefElement> h = query<IHrefElement>(m_ware);
    // When the ware offers no link of its own, a path is built from the ware folder's id and the
    // ware's id.
    const QString item = h ? h->GetHref() : FormatItemPath(kWaresIID, m_ware->GetID());
    return Format(QStringLiteral("%s.folders[%s]"), {item, GetID().toString()});
}

// The room filter stands in parentheses so that an "or" inside it cannot widen the list beyond
// this ware.
QString TC_AWareCollection::where()
{
    // A user without a store-room range sees no store room.
    return Format(QStringLiteral("where WareIID=%0:s and (%1:s)"),
                  {GuidToSQL(m_ware ? m_ware->GetID() : TGUID()),
                   m_roomFilter.isEmpty() ? QStringLiteral("1=0") : m_roomFilter});
}

QString TC_AWareCollection::GetListSQL()
{
    // Asked once before every read: the balance starts again, so a
    // refreshed list shows the same figures.
    m_total = Currency();
    // The sort is part of the balance: ItemFromRow() adds up rows as they arrive, and
    // EstablishTime settles the order within one voucher date.
    return QStringLiteral("select ") + TC_AWareElement::RowFields().SelectList() + QStringLiteral(" From RWareIODetail  ") + where() +
           QStringLiteral(" order by VrDate asc, EstablishTime asc;");
}

// m_total needs no reset here, since keepsBalance() is false for this list and its rows keep a
// Balance of zero.
QString TC_AOutWareCollection::GetListSQL()
{
    return QStringLiteral("select ") + TC_AWareElement::RowFields().SelectList() +
           Format(QStringLiteral(" From R_WareOut  where WareIID=%0:s order by VrDate asc, EstablishTime asc;"),
                  {GuidToSQL(m_ware ? m_ware->GetID() : TGUID())});
}

// Fields come first, since the sign of the quantity depends on CatalogIID and Amount. Each row
// must be passed through once and in order.
ComPtr<IInterface> TC_AWareCollection::ItemFromRow(const QList<Variant>& row)
{
    ComPtr<TC_AWareElement> e(new TC_AWareElement);
    e->SetAccountBook(GetAccountBook().get());
    for (int i = 0; i < row.size(); ++i) e->SetFieldValue(i, row[i]);
    if (m_ware) e->WareIID = m_ware->GetID();
    if (keepsBalance()) {
        // Movements of +10, -3 and +2 leave balances of 10, 7 and 9.
        m_total += e->SignedAmount();
        e->Balance = m_total;
    }
    // The element implements several interfaces, so the cast names the one through which it is
    // handed out as IInterface.
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(e.get()));
}

// Passes no room filter to the base, which would select nothing there; the where() override below
// replaces that condition with the one room.
TC_AWare_ByStoreRoomCollection::TC_AWare_ByStoreRoomCollection(IWareElement* ware, IStoreRoomElement* room)
    : TC_AWareCollection(ware), m_room(room)
{
}

QString TC_AWare_ByStoreRoomCollection::GetCaption()
{
    if (!m_ware) return QStringLiteral("往来明细");
    return Format(QStringLiteral("%s %s往来明细"), {Caption(m_room.get()), m_ware->GetCaption()});
}

QString TC_AWare_ByStoreRoomCollection::where()
{
    return Format(QStringLiteral("where (WareIID=%0:s) and (StoreRoomIID=%1:s)"),
                  {GuidToSQL(m_ware ? m_ware->GetID() : TGUID()), GuidToSQL(IdOf(m_room.get()))});
}
