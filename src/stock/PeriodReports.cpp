/*
 * Builds the lists and rows that show a closed book period: the stock of the whole book or of one
 * store room, the wares whose cost is left over without a quantity, and the business report. Each
 * list writes its SELECT from the period it was made with, and its ItemFromRow turns a result row
 * into a row object through that class's RowFields table, which also supplies the select list in
 * most statements. The business report ties the others together: a line's catalog IDs decide
 * whether its amount is shown and which list it opens, and that list is made for the same period,
 * or for the prior one for opening stock. Rights are asked of the account book, so lists and rows
 * must be given their book before their cells or statements are used.
 */
#include "stock/PeriodReports.h"

#include "core/Format.h"
#include "product/ZelvoLookups.h"
#include "stock/Receivables.h"

using namespace stock;

namespace {

// The two stock lists each have their own base ID, so a whole-book list and a store room list of
// one period are keyed from different starting points.
constexpr TGUID kAllPeriodStoreWareID = TGUID::literal("{3F7A0C52-9D4E-4B1A-8C6F-2E5D7B9A1C03}");
constexpr TGUID kStoreRoomPeriodStoreWareID = TGUID::literal("{B4E61D28-7C3F-4A95-9E0B-6D2A8F4C5E17}");
const TGUID kPeriodReportRights = KindID(TKind::Reports);
const TGUID kReceivablesLine = KindID(TKind::Receivables);

// Without a period the captions still come out, only with an empty month.
QString monthOf(IPeriodElement* period) { return period ? period->GetMonthCaption() : QString(); }

// The period's IID as the table functions take it: GUID text in quotes.
QString periodText(IPeriodElement* period)
{
    // Without a period a default TGUID takes its place, so the table function still gets a quoted
    // argument. The plain where clauses below use GuidToSQL instead.
    return QLatin1Char('\'') + (period ? period->GetID() : TGUID()).toString() + QLatin1Char('\'');
}

// A list made here, bound to the book that asked for it.
template <class T>
ComPtr<IInterface> bound(T* made, ISqlAccountBookElement* book)
{
    // The ComPtr takes hold of the new list before anything else is done with it. The book is set
    // before the list is handed out, because rows are made later with the list's GetAccountBook().
    ComPtr<T> list(made);
    list->SetAccountBook(book);
    return ComPtr<IInterface>(list->Identity());
}

}  // namespace

// --- period stock -----------------------------------------------------------------

const TRowFieldTable<TPeriodStoreWareRow>& TPeriodStoreWareRow::RowFields()
{
    using R = TPeriodStoreWareRow;
    using V = const Variant&;
    // The order here is a contract: SelectList() names the columns in this order and SetAll()
    // takes the row's values by place. The grouped statement in TAllPeriodStoreWare::GetListSQL
    // writes the same three columns by hand, so a field added or moved here must be added or moved
    // there too.
    static const TRowFieldTable<R> fields{
        {QStringLiteral("WareIID"), [](R& r, V v) { r.WareIID = GuidValue(v); }},
        {QStringLiteral("Amount"), [](R& r, V v) { r.Amount = v.toCurrency(); }},
        // The period price keeps its four places: the closing's own figure.
        {QStringLiteral("PeriodPrice"), [](R& r, V v) { r.InperPrice = v.toCurrency(); }},
    };
    return fields;
}

namespace {
// The first `count` columns of a live stock list, each titled by its
// caption, with the flags the period list gives them.
QList<TListColumn<TStoreWareRow>> periodColumns(const TListColumnTable<TStoreWareRow>& live, int count)
{
    // mid() makes a copy, so clearing Title and FlagsOf leaves the live list's own table as it
    // was. The copy starts at column 0, so a column has the same index in both, which the callers
    // rely on when they look up a caption in the live table and change the copy.
    QList<TListColumn<TStoreWareRow>> c = live.Columns().mid(0, count);
    for (TListColumn<TStoreWareRow>& column : c) {
        column.Title = {};
        column.FlagsOf = {};
    }
    return c;
}
}  // namespace

const TListColumnTable<TStoreWareRow>& TPeriodStoreWareRow::PeriodAllColumns()
{
    using namespace ListCell;
    // Built once, at the first call, and shared by all rows afterwards. The 13 must reach past
    // both columns changed below: their indexes come from the full live table, and one of 13 or
    // more would lie outside the copy.
    static const TListColumnTable<TStoreWareRow> table = [] {
        // The ware's columns, the quantity, the distribution, the cost.
        QList<TListColumn<TStoreWareRow>> c = periodColumns(AllColumns(), 13);
        c[AllColumns().IndexOf(QStringLiteral("库存总量"))].Flags = Number;
        // The distribution over the store rooms is the quantity when the
        // book has one store room; the period keeps no per-room text otherwise.
        c[AllColumns().IndexOf(QStringLiteral("库存分布"))].Value = [](TStoreWareRow& row) {
            // The column type is that of the base row, so the cast holds only while this table is
            // used with TPeriodStoreWareRow objects.
            auto& r = static_cast<TPeriodStoreWareRow&>(row);
            if (!r.GetWare()) return Variant(0);
            // The number of store rooms is asked at the first need and kept in the row. With one
            // room the cell repeats the quantity as text; with two, or with none, it is empty.
            if (!r.m_roomCount) r.m_roomCount = int(AllStoreRooms(r.GetAccountBook().get()).size());
            return Variant(*r.m_roomCount == 1 ? r.Amount.toString() : QString());
        };
        return TListColumnTable<TStoreWareRow>(c);
    }();
    return table;
}

const TListColumnTable<TStoreWareRow>& TPeriodStoreWareRow::PeriodRoomColumns()
{
    // Same scheme as the whole-book columns, with 12 columns taken from the store room list; the
    // cost column changed below must be among them.
    static const TListColumnTable<TStoreWareRow> table = [] {
        QList<TListColumn<TStoreWareRow>> c = periodColumns(RoomColumns(), 12);
        // The column is found by its caption in the live table, so a change of that caption there
        // must be followed here. Only the copy gets the new caption.
        c[RoomColumns().IndexOf(QStringLiteral("成本价"))].Caption = QStringLiteral("当期成本");
        // A store room's period costs are left empty, not masked, for a user
        // without the cost right.
        for (TListColumn<TStoreWareRow>& column : c)
            if (!column.Mask.IsNull()) column.Mask.MaskedFlags = column.Flags;
        return TListColumnTable<TStoreWareRow>(c);
    }();
    return table;
}

namespace {
// Makes one stock row for both period lists. Book, period and store room are set first and the
// row's values last. A null room stands for the list over the whole book.
ComPtr<IInterface> periodStockRow(ISqlAccountBookElement* book, IPeriodElement* period, IStoreRoomElement* room,
                                  const QList<Variant>& row)
{
    ComPtr<TPeriodStoreWareRow> r(new TPeriodStoreWareRow);
    r->SetAccountBook(book);
    r->SetPeriod(period);
    r->SetStoreRoom(room);
    TPeriodStoreWareRow::RowFields().SetAll(*r, row);
    // The cast picks the interface base through which the row is handed out; the returned pointer
    // holds its own reference when the local one goes.
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(r.get()));
}
}  // namespace

TAllPeriodStoreWare::TAllPeriodStoreWare(IPeriodElement* period) : m_period(period)
{
    // The ID is worked out from the period, unlike the cost correction list and the report below,
    // which draw a new one for each object.
    SetID(KeyedListID(kAllPeriodStoreWareID, period));
}

QString TAllPeriodStoreWare::GetCaption() { return Format(QStringLiteral("%0:s 配件库存分布"), {monthOf(m_period.get())}); }

QString TAllPeriodStoreWare::GetListCountSQL()
{
    return Format(QStringLiteral("SELECT Count(1) FROM P_WareStorage where PeriodIID=%0:s ;"),
                  {GuidToSQL(IdOf(m_period.get()))});
}

QString TAllPeriodStoreWare::GetListSQL()
{
    // An empty range means the user is not limited to certain store rooms, and the table
    // function's ready rows are used. Otherwise the rooms are summed per ware: 3 in one allowed
    // room and 2 in another give one line of 5, while 3 and -3 give 0 and the ware drops out.
    // Rounding comes before the test, so a remainder of 0.00004 counts as nothing. Price and
    // Frequency are not grouped, hence max and min.
    const QString range = StoreRoomRange(GetAccountBook().get(), QStringLiteral("StoreRoomIID"));
    if (range.isEmpty())
        return Format(QStringLiteral("SELECT %1:s FROM Fn_Period_WareStorage(%0:s) "
                                     "Fn_Period_WareStorage  order by Frequency Asc;"),
                      {periodText(m_period.get()), TPeriodStoreWareRow::RowFields().SelectList()});
    // A user limited to some store rooms sees the stock of those alone.
    return Format(QStringLiteral("SELECT WareIID, round(Sum(Amount), 4) AS Amount, max(PeriodPrice) AS PeriodPrice "
                                 "FROM P_WareStorage where PeriodIID=%0:s and %1:s group by WareIID "
                                 "having round(Sum(Amount), 4) <> 0 order by min(Frequency) Asc;"),
                  {GuidToSQL(IdOf(m_period.get())), range});
}

ComPtr<IInterface> TAllPeriodStoreWare::ItemFromRow(const QList<Variant>& row)
{
    return periodStockRow(GetAccountBook().get(), m_period.get(), nullptr, row);
}

TStoreRoomPeriodStoreWare::TStoreRoomPeriodStoreWare(IPeriodElement* period, IStoreRoomElement* room)
    : TStoreRoomStoreWare(room), m_period(period)
{
    // Runs after the base constructor, so this ID is the one that stands. It takes in both period
    // and room, since either alone would not tell the lists apart.
    SetID(KeyedListID(kStoreRoomPeriodStoreWareID, period, room));
}

QString TStoreRoomPeriodStoreWare::GetCaption()
{
    return Format(QStringLiteral("%0:s %1:s配件库存"), {monthOf(m_period.get()), Caption(StoreRoom().get())});
}

QString TStoreRoomPeriodStoreWare::GetListCountSQL()
{
    return Format(QStringLiteral("SELECT Count(1) FROM LStoreRoomStockDetailLog where PeriodIID=%0:s and "
                                 "StoreRoomIID=%1:s  ;"),
                  {GuidToSQL(IdOf(m_period.get())), GuidToSQL(IdOf(StoreRoom().get()))});
}

QString TStoreRoomPeriodStoreWare::GetListSQL()
{
    // The placeholders are numbered by argument, not by position in the text: the select list
    // stands first in the statement but third among the arguments.
    return Format(QStringLiteral("SELECT %2:s FROM P_WareStorage where (PeriodIID=%0:s) and "
                                 "(StoreRoomIID=%1:s) order by Frequency Asc;"),
                  {GuidToSQL(IdOf(m_period.get())), GuidToSQL(IdOf(StoreRoom().get())),
                   TPeriodStoreWareRow::RowFields().SelectList()});
}

ComPtr<IInterface> TStoreRoomPeriodStoreWare::ItemFromRow(const QList<Variant>& row)
{
    // Here the row gets the list's store room, as its quantity belongs to that room alone.
    return periodStockRow(GetAccountBook().get(), m_period.get(), StoreRoom().get(), row);
}

// --- cost correction --------------------------------------------------------------

const TRowFieldTable<TStockInperPriceInCorrectPeriodWareRow>& TStockInperPriceInCorrectPeriodWareRow::RowFields()
{
    using R = TStockInperPriceInCorrectPeriodWareRow;
    using V = const Variant&;
    // Select list and row values meet by place here as well. The record's IID becomes the row's
    // own ID, while WareIID only names the ware to look up.
    static const TRowFieldTable<R> fields{
        {QStringLiteral("IID"), [](R& r, V v) { r.SetID(GuidValue(v)); }},
        {QStringLiteral("WareIID"), [](R& r, V v) { r.WareIID = GuidValue(v); }},
        {QStringLiteral("PeriodPrice"), [](R& r, V v) { r.PeriodPrice = v.toCurrency(); }},
        {QStringLiteral("InSum"), [](R& r, V v) { r.InSum = v.toCurrency(); }},
        {QStringLiteral("InNum"), [](R& r, V v) { r.InNum = v.toCurrency(); }},
        {QStringLiteral("PriorPeriodStorageNum"), [](R& r, V v) { r.PriorPeriodStorageNum = v.toCurrency(); }},
        {QStringLiteral("PriorPeriodStorageSum"), [](R& r, V v) { r.PriorPeriodStorageSum = v.toCurrency(); }},
    };
    return fields;
}

ComPtr<IWareElement> TStockInperPriceInCorrectPeriodWareRow::Ware() { return m_ware.Get(m_book.get(), WareIID); }

QString TStockInperPriceInCorrectPeriodWareRow::GetCaption()
{
    // The ware can be missing, and then the caption is empty; the cells below test for it in the
    // same way.
    ComPtr<IWareElement> w = Ware();
    return w ? Format(QStringLiteral("%s %s"), {w->GetWareName(), w->GetSerialCode()}) : QString();
}

const TListColumnTable<TStockInperPriceInCorrectPeriodWareRow>& TStockInperPriceInCorrectPeriodWareRow::ListColumns()
{
    using R = TStockInperPriceInCorrectPeriodWareRow;
    using namespace ListCell;
    // The ware text columns take one flag each: zero leaves a column as it is, and four of the
    // seven are hidden. Hidden columns still hold their place, so c[0] below remains the first
    // ware column.
    constexpr int kHidden = ListColumnHidden;
    static const TListColumnTable<R> table = [] {
        QList<TListColumn<R>> c =
            WareTextColumns<R>([](R& r) { return r.Ware(); }, {0, kHidden, 0, 0, kHidden, kHidden, kHidden});
        // Without a ware the row still names it by its IID.
        c[0].Value = [](R& r) {
            ComPtr<IWareElement> w = r.Ware();
            return Variant(w ? w->GetSerialCode() : r.WareIID.toString());
        };
        c << TListColumn<R>{QStringLiteral("单位"), Text, 0,
                            [](R& r) {
                                ComPtr<IWareElement> w = r.Ware();
                                return Variant(w ? w->GetUnitName() : QString());
                            }}
          << TListColumn<R>{QStringLiteral("成本偏差额"), SummedMoney, 0, [](R& r) { return Variant(r.GetSum()); }}
          << TListColumn<R>{QStringLiteral("期初库存"), Number, 0, [](R& r) { return Variant(r.PriorPeriodStorageNum); }}
          << TListColumn<R>{QStringLiteral("期初成本合计"), Money, 0, [](R& r) { return Variant(r.PriorPeriodStorageSum); }}
          << TListColumn<R>{QStringLiteral("本期入库数"), Number, 0, [](R& r) { return Variant(r.InNum); }}
          << TListColumn<R>{QStringLiteral("本期入库金额"), Money, 0, [](R& r) { return Variant(r.InSum); }}
          << TListColumn<R>{QStringLiteral("期末成本单价"), Money, 0, [](R& r) { return Variant(r.PeriodPrice); }};
        return TListColumnTable<R>(c);
    }();
    return table;
}

TPeriodStockInperPriceInCorrectList::TPeriodStockInperPriceInCorrectList(IPeriodElement* period) : m_period(period)
{
    // Each object gets a new ID, so two correction lists of the same period do not share one.
    SetID(TGUID::create());
}

QString TPeriodStockInperPriceInCorrectList::GetCaption()
{
    return Format(QStringLiteral("%s 配件成本纠偏表"), {monthOf(m_period.get())});
}

QString TPeriodStockInperPriceInCorrectList::GetListSQL()
{
    // Picks wares with no quantity left to carry a cost that is not zero. An opening stock of 10
    // for 100 and an intake of -10 for -95 give quantity 0 and sum 5, so the ware is listed; an
    // intake of 5 for 50 gives quantity 15 and it is not. isNull is needed because a NULL in
    // either sum would make the comparison fail and lose the ware.
    return Format(QStringLiteral("SELECT %1:s FROM  P_WarePrice where  (PeriodIID=%0:s) and  "
                                 "(isNULL(InNum,0)+isNull(PriorPeriodStorageNum,0)=0) and "
                                 "(isNULL(InSum,0)+isNull(PriorPeriodStorageSum,0)<>0);"),
                  {GuidToSQL(IdOf(m_period.get())), TStockInperPriceInCorrectPeriodWareRow::RowFields().SelectList()});
}

ComPtr<IInterface> TPeriodStockInperPriceInCorrectList::ItemFromRow(const QList<Variant>& row)
{
    // The row takes the book at construction, as Ware() needs it to find the ware for the caption
    // and cells.
    ComPtr<TStockInperPriceInCorrectPeriodWareRow> r(new TStockInperPriceInCorrectPeriodWareRow(GetAccountBook().get()));
    TStockInperPriceInCorrectPeriodWareRow::RowFields().SetAll(*r, row);
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(r.get()));
}

// --- business report --------------------------------------------------------------

const TRowFieldTable<TPeriodRptElement>& TPeriodRptElement::RowFields()
{
    using R = TPeriodRptElement;
    using V = const Variant&;
    // The two catalog IDs steer the row: AmountShown, OpensList and listBehind all decide by them.
    // Level only affects the look of the first column.
    static const TRowFieldTable<R> fields{
        {QStringLiteral("CatalogTypeIID"), [](R& r, V v) { r.CatalogTypeIID = GuidValue(v); }},
        {QStringLiteral("CatalogIID"), [](R& r, V v) { r.CatalogIID = GuidValue(v); }},
        {QStringLiteral("CatalogName"), [](R& r, V v) { r.CatalogName = v.toString(); }},
        {QStringLiteral("Amount"), [](R& r, V v) { r.Amount = v.toCurrency(); }},
        {QStringLiteral("Comments"), [](R& r, V v) { r.Comments = v.toString(); }},
        {QStringLiteral("Level"), [](R& r, V v) { r.Level = v.toInt(); }},
    };
    return fields;
}

const TListColumnTable<TPeriodRptElement>& TPeriodRptElement::ListColumns()
{
    using R = TPeriodRptElement;
    using namespace ListCell;
    // The flags are worked out per row: level 1 gives a bold name, another level a plain one. The
    // amount cell has three functions, for value, flags and the list it opens, and each asks
    // AmountShown itself, so a concealed amount stays hidden whichever of them is called.
    static const TListColumnTable<R> table{
        {QStringLiteral("     类别       "), Text, 0, [](R& r) { return Variant(r.CatalogName); }, {},
         [](R& r) { return Text | Narrow | (r.Level == 1 ? Bold : 0u); }},
        // A concealed amount is no link: the views hand out nothing of it.
        {QStringLiteral("     金额      "), Money, 0, [](R& r) { return r.AmountShown() ? Variant(r.Amount) : Variant(); },
         {}, [](R& r) { return r.AmountShown() ? Money | (r.OpensList() ? Link : 0u) : Masked; },
         [](R& r) {
             // The link flag goes by the line's kind alone, so a linked cell can still open
             // nothing, as with the opening stock of a period that has no prior one.
             if (!r.AmountShown()) return Variant();
             ComPtr<IInterface> list = r.listBehind();
             return list ? Variant(list) : Variant();
         }},
        {QStringLiteral("     说明      "), Text, 0, [](R& r) { return Variant(r.Comments); }},
    };
    return table;
}

// A line's amount is what its list would show: costs with the stock and the
// cost rights, a store room's only in the user's range and a sum over every
// room only for a user of every room; the receivables and payables with
// their report rights. An amount the user may not see is concealed (the
// views, exports and prints show "***") and opens no list.
bool TPeriodRptElement::AmountShown() const
{
    // Both rights are needed before the kind of stock line matters. The correction line then needs
    // nothing more, and the two totals need a user without a store room range.
    if (CatalogTypeIID == kStockRightsIID) {
        if (!UserHolds(m_book.get(), kStockRightsIID, 0) || !UserHolds(m_book.get(), kInPriceRightsIID, 2)) return false;
        if (CatalogIID == periodrpt::kCostCorrection) return true;
        if (CatalogIID == periodrpt::kPeriodEndStock || CatalogIID == periodrpt::kOpeningStock)
            return StoreRoomRange(m_book.get(), QStringLiteral("StoreRoomIID")).isEmpty();
        // What remains among the stock lines is taken as a single store room, with CatalogIID as
        // the room's ID. A user limited to one room thus sees that room's line but neither total.
        return StoreRoomAllowed(m_book.get(), CatalogIID);
    }
    // The numbers 0 and 1 must agree with those in listBehind, or a line would show an amount
    // whose list is refused, or the reverse.
    if (CatalogIID == kReceivablesLine) return UserHolds(m_book.get(), kPeriodReportRights, 0);
    if (CatalogIID == periodrpt::kPayables) return UserHolds(m_book.get(), kPeriodReportRights, 1);
    // Other lines are shown without asking a right, and OpensList gives them no link.
    return true;
}

bool TPeriodRptElement::OpensList() const
{
    // Names the same kinds that listBehind can answer. A new kind of line with a list must be
    // added in both, and in AmountShown if it needs a right.
    return CatalogTypeIID == kStockRightsIID || CatalogIID == kReceivablesLine || CatalogIID == periodrpt::kPayables;
}

// The stock lists come from the book's look-ups, which ask the stock right
// (and the store room of a user's range); the receivables and payables ask
// the report rights their running lists ask.
ComPtr<IInterface> TPeriodRptElement::listBehind()
{
    // A book that does not offer this interface, or a row without a period, opens nothing.
    ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(m_book);
    if (!z || !m_period) return nullptr;
    if (CatalogTypeIID == kStockRightsIID) {
        if (CatalogIID == periodrpt::kPeriodEndStock) return z->GetPeriodStock(m_period.get());
        // The opening stock is the closing stock of the period before, so a March report opens
        // February's list. The first period has no prior one and opens none.
        if (CatalogIID == periodrpt::kOpeningStock) {
            ComPtr<IPeriodElement> prior = m_period->GetPriorPeriod();
            return prior ? z->GetPeriodStock(prior.get()) : nullptr;
        }
        if (CatalogIID == periodrpt::kCostCorrection) {
            // This list is made here and not fetched from the book, so the stock right is asked
            // here.
            if (!UserHolds(m_book.get(), kStockRightsIID, 0)) return nullptr;
            return bound(new TPeriodStockInperPriceInCorrectList(m_period.get()), m_book.get());
        }
        // A stock line without a CatalogIID names no room and opens nothing; so does an ID for
        // which the book finds no room.
        ComPtr<IStoreRoomElement> room = CatalogIID.isNull() ? nullptr : z->GetStoreRoomElement(CatalogIID);
        return room ? z->GetStoreRoomPeriodStock(m_period.get(), room.get()) : nullptr;
    }
    // Any other kind of line leaves the side null and ends in the next check.
    const TBalanceSide* side = CatalogIID == kReceivablesLine  ? &PeriodReceivableSide()
                               : CatalogIID == periodrpt::kPayables ? &PeriodPayableSide()
                                                                    : nullptr;
    // The side is recognised by its address, which requires PeriodReceivableSide() to return the
    // same object at each call. Receivables ask right 0, payables right 1.
    if (!side || !UserHolds(m_book.get(), kPeriodReportRights, side == &PeriodReceivableSide() ? 0 : 1)) return nullptr;
    return bound(new TBalanceList(*side, m_period.get()), m_book.get());
}

// A new ID for each report object, even for the same period.
TPeriodRpt::TPeriodRpt(IPeriodElement* period) : m_period(period) { SetID(TGUID::create()); }

QString TPeriodRpt::GetCaption() { return Format(QStringLiteral("%s 经营报表"), {monthOf(m_period.get())}); }

QString TPeriodRpt::GetListSQL()
{
    // The period goes in as quoted text because it is the argument of a table function. The order
    // comes from the function's own column, which is not among the fields read into the row.
    return Format(QStringLiteral("select %1:s From Fn_Rpt_Period(%0:s) Fn_Rpt_Period order by Freqency  asc"),
                  {periodText(m_period.get()), TPeriodRptElement::RowFields().SelectList()});
}

ComPtr<IInterface> TPeriodRpt::ItemFromRow(const QList<Variant>& row)
{
    // Book and period are given at construction because the row uses them later: the book for the
    // rights, the period for the list behind the amount.
    ComPtr<TPeriodRptElement> r(new TPeriodRptElement(GetAccountBook().get(), m_period.get()));
    TPeriodRptElement::RowFields().SetAll(*r, row);
    return ComPtr<IInterface>(static_cast<IRichListItem*>(r.get()));
}
