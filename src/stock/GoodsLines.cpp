#include "stock/GoodsLines.h"

#include <array>
#include <functional>

#include <QSet>

#include "core/DateRanges.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "data/ColumnValues.h"
#include "data/RowMemory.h"
#include "data/ValueRows.h"
#include "framework/opclass/CollectoinOp.h"
#include "interfaces/LookAhead.h"
#include "product/WareRow.h"
#include "product/ZelvoLookups.h"
#include "vouchers/VoucherFolders.h"
#include "vouchers/goods/MovementKinds.h"

using namespace stock;

// What a cell shows.
enum class TLineCell {
    Serial, Name, Spec, Path, Quantity, Price, Discount, Total, RefPrice, RefTotal, Cost, CostTotal, Profit, Margin,
    Room, Customer, Provider, FromRoom, Number, Movement, Remarks, Date, Period, Posted
};

// A column: its caption, its cell, its kind, whether the default column set
// shows it and the right of "进价管理" that guards it (-1: none).
struct TLineColumn {
    const char* Caption;
    TLineCell Cell;
    quint32 Flags;
    bool Shown;
    int Right = -1;
};

struct TGoodsLineFamily {
    TGUID NodeID;
    QString View;
    // The word after the date word, "本期待结的" and a month caption.
    QString Word;
    QString AllCaption, Description;
    // Date lists, all, not yet closed (null: a fresh ID each time) and the
    // counterpart's list.
    TGUID Today, ThisWeek, ThisMonth, PriorMonth, ThisYear, PriorYear, All, NoPeriod, Organ;
    QList<TLineColumn> Columns;
    // The default sort of the all, period and counterpart lists.
    int SortColumn = 9;
};

namespace {

constexpr quint32 kPercent = ListCell::Percent;
constexpr quint32 kRatio = ListCell::Ratio;
constexpr quint32 kMaskedKind = ListCell::Concealed;

const QString kOrder = QStringLiteral("  order by EstablishTime desc;");

using C = TLineCell;

TGoodsLineFamily outFamily()
{
    TGoodsLineFamily f;
    f.NodeID = KindID(TKind::OutboundLines);
    f.View = QStringLiteral("RWareOut_ByOut");
    f.Word = QStringLiteral("配件出库清单");
    f.AllCaption = QStringLiteral("所有出库配件清单");
    f.Description = QStringLiteral("所有出库配件");
    f.Today = TGUID::literal("{90899D56-C9F3-4547-AAB5-BF9AF2197546}");
    f.ThisWeek = TGUID::literal("{C8339170-756E-4DDD-BE91-E9A9040300D6}");
    f.ThisMonth = TGUID::literal("{7CCA144C-FC8C-457F-8115-BF4FCB6E5270}");
    f.PriorMonth = TGUID::literal("{B6DDA3FE-40A1-4D10-B177-04D09468EB79}");
    f.ThisYear = TGUID::literal("{32814A47-E917-4403-BDCB-6D0ACB054922}");
    f.PriorYear = TGUID::literal("{9E857B3E-174E-4845-BE3A-D8E683E4332C}");
    f.All = TGUID::literal("{78882939-D32A-4F2C-9F10-DE464295D8BA}");
    f.Organ = TGUID::literal("{04B97F60-FDDA-46E1-BD69-69FF129CC4BB}");
    f.Columns = {{"配件编号", C::Serial, ListCell::Text, true},       {"名称", C::Name, ListCell::Text, true},
                 {"规格型号", C::Spec, ListCell::Text, true},         {"路径", C::Path, ListCell::Text, false},
                 {"数量", C::Quantity, ListCell::Number, true},       {"单价", C::Price, ListCell::Money, true},
                 {"折扣", C::Discount, kPercent, true},      {"合计", C::Total, ListCell::SummedMoney, true},
                 {"成本价", C::Cost, ListCell::Money, false, 2},      {"成本合计", C::CostTotal, ListCell::SummedMoney, false, 2},
                 {"毛利", C::Profit, ListCell::SummedMoney, false, 2},   {"毛利率", C::Margin, kRatio, false, 2},
                 {"库房", C::Room, ListCell::Text, true},             {"客户", C::Customer, ListCell::Text, true},
                 {"单据编号", C::Number, ListCell::Text, false},      {"出库类型", C::Movement, ListCell::Text, true},
                 {"单据备注", C::Remarks, ListCell::Text, false},     {"日期", C::Date, ListCell::DateTime, true},
                 {"账期", C::Period, ListCell::Text, true},           {"过账时间", C::Posted, ListCell::DateTime, true}};
    return f;
}

TGoodsLineFamily movedFamily()
{
    TGoodsLineFamily f;
    f.NodeID = KindID(TKind::TransferLines);
    f.View = QStringLiteral("RWareIn_ByMove");
    f.Word = QStringLiteral("配件调拨清单");
    f.AllCaption = QStringLiteral("所有配件调拨清单");
    f.Description = QStringLiteral("所有调拨配件");
    // A list is addressed through its node: all but today's are the
    // outbound family's IDs.
    const TGoodsLineFamily& out = OutWareFamily();
    f.Today = TGUID::literal("{783CCD6E-6E1A-41B2-92DC-12CCB3128EB1}");
    f.ThisWeek = out.ThisWeek;
    f.ThisMonth = out.ThisMonth;
    f.PriorMonth = out.PriorMonth;
    f.ThisYear = out.ThisYear;
    f.PriorYear = out.PriorYear;
    f.All = out.All;
    f.NoPeriod = TGUID::literal("{95B3C875-E488-405A-A3F5-BB9AC90D8188}");
    f.Columns = {{"配件编号", C::Serial, ListCell::Text, true},          {"名称", C::Name, ListCell::Text, true},
                 {"规格型号", C::Spec, ListCell::Text, true},            {"路径", C::Path, ListCell::Text, false},
                 {"数量", C::Quantity, ListCell::Number, true},          {"单价", C::Price, ListCell::Money, true},
                 {"合计", C::Total, ListCell::SummedMoney, true},           {"参考进价", C::RefPrice, ListCell::Money, false, 1},
                 {"参考进价合计", C::RefTotal, ListCell::SummedMoney, false, 1}, {"成本价", C::Cost, ListCell::Money, false, 2},
                 {"成本合计", C::CostTotal, ListCell::SummedMoney, false, 2}, {"调出库房", C::FromRoom, ListCell::Text, true},
                 {"调入库房", C::Room, ListCell::Text, true},            {"单据编号", C::Number, ListCell::Text, true},
                 {"单据备注", C::Remarks, ListCell::Text, false},        {"日期", C::Date, ListCell::DateTime, true},
                 {"账期", C::Period, ListCell::Text, true},              {"过账时间", C::Posted, ListCell::DateTime, true}};
    return f;
}

TGoodsLineFamily inFamily()
{
    TGoodsLineFamily f;
    f.NodeID = KindID(TKind::InboundLines);
    f.View = QStringLiteral("RWareIn_ByIn");
    f.Word = QStringLiteral("配件入库清单");
    f.AllCaption = QStringLiteral("所有入库配件清单");
    f.Description = QStringLiteral("所有入库配件");
    f.Today = TGUID::literal("{C7BDF19D-17AC-4002-8C59-F6D51115842C}");
    f.ThisWeek = TGUID::literal("{66EAB008-B283-4E37-82E4-828E98F95309}");
    f.ThisMonth = TGUID::literal("{3D282D0D-47DF-4123-B164-E37076FC43E3}");
    f.PriorMonth = TGUID::literal("{0AAD61C7-EC2D-4D51-9B1D-F8D4C80E359A}");
    f.ThisYear = OutWareFamily().ThisYear;
    f.PriorYear = OutWareFamily().PriorYear;
    f.All = TGUID::literal("{20D41011-A18C-477C-BC7A-CADFECD5D2EA}");
    f.NoPeriod = TGUID::literal("{0BB2FF8A-B06F-4ADD-A4B7-2080E6D95863}");
    f.Organ = TGUID::literal("{EC88AAA5-E812-40E3-B6FF-91C9AD6C20A3}");
    f.Columns = {{"配件编号", C::Serial, ListCell::Text, true},          {"名称", C::Name, ListCell::Text, true},
                 {"规格型号", C::Spec, ListCell::Text, true},            {"路径", C::Path, ListCell::Text, false},
                 {"数量", C::Quantity, ListCell::Number, true},          {"单价", C::Price, ListCell::Money, true, 0},
                 {"折扣", C::Discount, kPercent, true, 0},      {"合计", C::Total, ListCell::SummedMoney, true, 0},
                 {"参考进价", C::RefPrice, ListCell::Money, false, 1},   {"参考进价合计", C::RefTotal, ListCell::SummedMoney, false, 1},
                 {"成本价", C::Cost, ListCell::Money, false, 2},         {"成本合计", C::CostTotal, ListCell::SummedMoney, false, 2},
                 {"库房", C::Room, ListCell::Text, true},                {"供货商", C::Provider, ListCell::Text, true},
                 {"单据编号", C::Number, ListCell::Text, false},         {"入库类型", C::Movement, ListCell::Text, true},
                 {"单据备注", C::Remarks, ListCell::Text, false},        {"日期", C::Date, ListCell::DateTime, true},
                 {"账期", C::Period, ListCell::Text, true},              {"过账时间", C::Posted, ListCell::DateTime, true}};
    return f;
}

}  // namespace

const TGoodsLineFamily& OutWareFamily()
{
    static const TGoodsLineFamily f = outFamily();
    return f;
}
const TGoodsLineFamily& MWareFamily()
{
    static const TGoodsLineFamily f = movedFamily();
    return f;
}
const TGoodsLineFamily& InWareFamily()
{
    static const TGoodsLineFamily f = inFamily();
    return f;
}

// --- the rows of a read ---------------------------------------------------------

namespace {

// The kept values of a line, in the order of the select list after the IID;
// the voucher's summary (VSummyXML) is no cell of a line list and is not kept.
const QList<TBaseColumnType> kLineValueTypes = [] {
    using enum TBaseColumnType;
    return QList<TBaseColumnType>{Guid, Money, Money, Guid, Guid, Integer, Guid, DateTime,
                                  Text, DateTime, Guid, Guid, Money, Text, Guid};
}();
// The places among them of the ware, the store room, the counterpart (or
// sending store room) and the period, which name records the rows keep.
constexpr int kWareValue = 0, kRoomValue = 3, kOrganValue = 4, kPeriodValue = 14;
// The voucher's ID: a new one every few lines, kept whole.
constexpr int kVoucherIDValue = 10;
// The quantity and the price, which the row's sum reads alone.
constexpr int kAmountValue = 1, kPriceValue = 2;
// The read row's field of kept value k, the summary's place in the select
// list given: the row keeps every field but the IID (its own) and the
// summary. Asked for every value of every row read, so the place is looked
// up once, by the rows of a read.
int lineField(int k, int summary) { return k + 1 < summary ? k + 1 : k + 2; }
int summaryField() { return int(TGoodsLineRow::RowFields().Names().indexOf(QStringLiteral("VSummyXML"))); }

// The rows about a line shown whose records and cost prices are read with
// its own: two screens and more either way, so that scrolling a screen on
// asks again only for the lines it brings, about once per two screens.
constexpr int kAbout = 64;

// What a line names that the rows of a read keep: its ware, its customer,
// its provider, its store room or sending store room.
enum class TNamed { Ware, Customer, Provider, Room };
constexpr int kNamedKinds = 4;

// The book's record of the kind, asked alone (from its session cache, or
// read); nil when there is none, as each column showed it.
ComPtr<IInterface> namedAlone(ISqlAccountBookElement* book, TNamed kind, const TGUID& id)
{
    ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(book);
    if (!z || id.isNull()) return nullptr;
    switch (kind) {
    case TNamed::Ware: return ComPtr<IInterface>(z->GetWare(id).get());
    case TNamed::Customer: return ComPtr<IInterface>(z->GetCust(id).get());
    case TNamed::Provider: return ComPtr<IInterface>(z->GetProvider(id).get());
    case TNamed::Room: return ComPtr<IInterface>(z->GetStoreRoomElement(id).get());
    }
    return nullptr;
}

// The kind as the book's look-ahead numbers it.
int lookAheadType(TNamed kind)
{
    switch (kind) {
    case TNamed::Ware: return kLookAheadWare;
    case TNamed::Customer: return 0;
    case TNamed::Provider: return 2;
    case TNamed::Room: return 4;
    }
    return kLookAheadWare;
}

}  // namespace

// What the rows of one read share: the layout of their values, the cursor,
// the records their lines name and the cost prices asked so far.
class TGoodsLineRows final : public TRowsShared<TGoodsLineRows> {
public:
    TGoodsLineRows(const TGoodsLineFamily& family, ISqlAccountBookElement* book)
        : m_layout(kLineValueTypes, {kVoucherIDValue}), m_cursor(new TGoodsLineRow(family)),
          m_moved(&family == &MWareFamily())
    {
        m_cursor->SetAccountBook(book);
        m_cursor->Rows = this;
    }
    ~TGoodsLineRows() { Detach(); }

    // The list holding the rows while it lives: the rows about a line shown
    // are looked for among its rows.
    IInterface* List = nullptr;

    // A row's values, kept as long as the rows of the read are.
    const char* Encode(const QList<Variant>& row)
    {
        static const Variant null = Variant::Null();
        return m_layout.Encode(
            [&row, this](int k) -> const Variant& {
                const int field = lineField(k, m_summary);
                return field < row.size() ? row[field] : null;
            },
            m_values);
    }
    // The row's ID (its first field) is read with its values.
    const char* Encode(const TFields& fields, TGUID& id)
    {
        const int count = fields.count();
        return m_layout.EncodeFields(
            fields,
            [count, summary = m_summary](int k) {
                const int field = lineField(k, summary);
                return field < count ? field : -1;
            },
            m_values, &id);
    }

    // The cursor loaded with the line of the row (the list's item); null
    // once detached.
    TGoodsLineRow* Show(IInterface* row, const TGUID& id, const char* v)
    {
        if (!m_cursor) return nullptr;
        if (m_shown == row) return m_cursor.get();
        TGoodsLineRow& c = *m_cursor;
        c.BeginLine(id);
        c.WareIID = m_layout.Guid(v, kWareValue);
        c.Amount = m_layout.Money(v, kAmountValue);
        c.PerPrice = m_layout.Money(v, kPriceValue);
        c.StoreRoomIID = m_layout.Guid(v, kRoomValue);
        c.OrganIID = m_layout.Guid(v, kOrganValue);
        c.OrganType = m_layout.Integer(v, 5);
        c.CatalogIID = m_layout.Guid(v, 6);
        c.VrDate = m_layout.DateTime(v, 7);
        c.Comments = m_layout.Text(v, 8);
        c.EstablishTime = m_layout.DateTime(v, 9);
        c.VIID = m_layout.Guid(v, kVoucherIDValue);
        c.VTypeIID = m_layout.Guid(v, 11);
        c.VDiscount = m_layout.Money(v, 12);
        c.VSN = m_layout.Text(v, 13);
        c.PeriodIID = m_layout.Guid(v, kPeriodValue);
        m_shown = row;
        return m_cursor.get();
    }
    // The row's sum read from its values alone: the list's total asks it of
    // every row at the end of a read, and loading the cursor with all of a
    // row's values (its texts made into strings) for two of them cost more
    // than the sum. Null once detached, as the cursor.
    Currency Sum(const char* v) const
    {
        return m_cursor ? TGoodsLineRow::SumOf(m_layout.Money(v, kAmountValue), m_layout.Money(v, kPriceValue)) : Currency();
    }
    void Forget(IInterface* row)
    {
        if (m_shown == row) m_shown = nullptr;
    }
    // The book is let go: the rows show nothing and open nothing more.
    void Detach()
    {
        if (m_cursor) {
            m_cursor->Rows = nullptr;
            m_cursor->SetAccountBook(nullptr);
        }
        m_cursor = nullptr;
        m_shown = nullptr;
        List = nullptr;
        for (auto& kept : m_named) kept.clear();
        for (auto& asked : m_asked) asked.clear();
        m_costs.clear();
    }

    // The record of the kind the shown line names at its value `place`,
    // kept for the read. The first the read has not asked for yet is looked
    // up with those the lines about the shown one name there, in one
    // statement; each line asked the book for its own, and a screen of lines
    // new to the read ran a statement a line.
    ComPtr<IInterface> Named(TNamed kind, int place, const TGUID& id)
    {
        if (id.isNull() || !m_cursor) return nullptr;
        QHash<TGUID, ComPtr<IInterface>>& kept = m_named[int(kind)];
        if (auto found = kept.constFind(id); found != kept.constEnd()) return *found;
        if (!m_asked[int(kind)].contains(id)) lookAhead(kind, place, id);
        // From the session's cache now, or known to be absent; read alone
        // only when the look-ahead could not read.
        return *kept.insert(id, namedAlone(m_cursor->GetAccountBook().get(), kind, id));
    }
    // The ware's cost price in the period (null: as it stands), kept for
    // the read: the first not kept is read with those of the lines about the
    // shown one, a statement for their wares and one for their moving
    // averages; `alone` gives it when the book could not read them so.
    Currency Cost(const TGUID& ware, const TGUID& period, const std::function<Currency()>& alone)
    {
        const std::pair<TGUID, TGUID> key{ware, period};
        auto kept = m_costs.constFind(key);
        if (kept == m_costs.constEnd()) {
            costsAhead(key);
            kept = m_costs.constFind(key);
        }
        return kept != m_costs.constEnd() ? *kept : *m_costs.insert(key, alone());
    }

private:
    // The IDs the lines about the shown one name at `place` that the read
    // has not asked for, `id` with them, asked of the book at once.
    void lookAhead(TNamed kind, int place, const TGUID& id);
    // The cost prices of the lines about the shown one not kept, `key`'s
    // with them, read by period.
    void costsAhead(const std::pair<TGUID, TGUID>& key);
    // Each row about the shown one that is a line of this read, with its values.
    void rowsAbout(const std::function<void(const char*)>& take);

    TValueRowLayout m_layout;
    const int m_summary = summaryField();
    // The rows' values: the rows hold the read's rows (this) as long as
    // they live.
    TValueArena m_values;
    ComPtr<TGoodsLineRow> m_cursor;
    // Moved lines cost what their wares cost now, whatever their month.
    const bool m_moved;
    IInterface* m_shown = nullptr;
    // Where in the list the shown row whose rows about it were read last stood.
    int m_shownAt = 0;
    // Per kind the records the read's lines named so far (nil: none), and
    // the IDs asked of the book already.
    std::array<QHash<TGUID, ComPtr<IInterface>>, kNamedKinds> m_named;
    std::array<QSet<TGUID>, kNamedKinds> m_asked;
    IZelvoAccountBookElement::TWarePrices m_costs;
};

// --- rows -----------------------------------------------------------------------

ComPtr<IInterface> TGoodsLineRow::GetTarget()
{
    return m_book && !VIID.isNull() ? m_book->ResolvePath(GetLinkPath()) : nullptr;
}

const TRowFieldTable<TC_AWareElement>& TGoodsLineRow::RowFields()
{
    static const TRowFieldTable<TC_AWareElement> fields = JournalFields().Pick(
        {QStringLiteral("IID"), QStringLiteral("WareIID"), QStringLiteral("Amount"), QStringLiteral("PerPrice"),
         QStringLiteral("StoreRoomIID"), QStringLiteral("OrganIID"), QStringLiteral("OrganType"), QStringLiteral("CatalogIID"),
         QStringLiteral("VrDate"), QStringLiteral("Comments"), QStringLiteral("EstablishTime"), QStringLiteral("VIID"),
         QStringLiteral("VTypeIID"), QStringLiteral("VDiscount"), QStringLiteral("VSN"), QStringLiteral("VSummyXML"),
         QStringLiteral("PeriodIID")});
    return fields;
}

void TGoodsLineRow::SetFieldValue(int index, const Variant& v) { RowFields().Set(*this, index, v); }

int TGoodsLineRow::GetColumnCount() { return int(m_family.Columns.size()); }

QString TGoodsLineRow::GetColumnCaption(int column)
{
    return column >= 0 && column < GetColumnCount() ? QString::fromUtf8(m_family.Columns[column].Caption) : QString();
}

int TGoodsLineRow::GetColumnOption(int column)
{
    return column >= 0 && column < GetColumnCount() && m_family.Columns[column].Shown ? 0 : -1;
}

bool TGoodsLineRow::granted(int column)
{
    const int right = m_family.Columns[column].Right;
    return right < 0 || UserHolds(m_book.get(), kInPriceRightsIID, right);
}

quint32 TGoodsLineRow::GetColumnFlags(int column)
{
    if (column < 0 || column >= GetColumnCount()) return 0;
    return granted(column) ? m_family.Columns[column].Flags : kMaskedKind;
}

Currency TGoodsLineRow::RowCostPrice()
{
    if (m_cost) return *m_cost;
    // A moved line costs what the ware costs now, whatever its month.
    const bool moved = &m_family == &MWareFamily();
    auto alone = [&] {
        ComPtr<IWareElement> w = ware();
        if (!w) return Currency();
        return moved ? w->GetCostPrice() : w->GetPeriodCostPrice(PeriodIID);
    };
    m_cost = Rows ? Rows->Cost(WareIID, moved ? TGUID() : PeriodIID, alone) : alone();
    return *m_cost;
}

ComPtr<IWareElement> TGoodsLineRow::ware()
{
    return Rows ? query<IWareElement>(Rows->Named(TNamed::Ware, kWareValue, WareIID)) : GetWare();
}

ComPtr<IInterface> TGoodsLineRow::named(int cell)
{
    TNamed kind = TNamed::Room;
    int place = kOrganValue;
    switch (TLineCell(cell)) {
    case C::Room: place = kRoomValue; break;
    case C::Customer: kind = TNamed::Customer; break;
    case C::Provider: kind = TNamed::Provider; break;
    default: break;
    }
    const TGUID id = place == kRoomValue ? StoreRoomIID : OrganIID;
    return Rows ? Rows->Named(kind, place, id) : namedAlone(m_book.get(), kind, id);
}

void TGoodsLineRow::BeginLine(const TGUID& id)
{
    TC_AWareElement::IID = id;
    SetID(id);
    m_cost.reset();
}

Currency TGoodsLineRow::SumOf(const Currency& amount, const Currency& perPrice)
{
    return MulRoundEven(amount, perPrice);
}

Currency TGoodsLineRow::TotalOf(const Currency& amount, const Currency& perPrice, const Currency& discount)
{
    const Currency line = SumOf(amount, perPrice);
    return discount == Currency::fromInt(1) ? line : MulRoundEven(line, discount);
}

Currency TGoodsLineRow::Total()
{
    // A moved line has no discount.
    return &m_family == &MWareFamily() ? SumOf(Amount, PerPrice) : TotalOf(Amount, PerPrice, VDiscount);
}

Currency TGoodsLineRow::sold() const
{
    return &m_family == &MWareFamily() ? PerPrice : MulRoundEven(PerPrice, VDiscount);
}

Variant TGoodsLineRow::GetColumnValue(int column)
{
    if (column < 0 || column >= GetColumnCount()) return Variant();
    const TLineColumn& col = m_family.Columns[column];
    if (!granted(column)) return QString();
    switch (col.Cell) {
    case C::Serial: case C::Name: case C::Spec: case C::Path: {
        ComPtr<IWareElement> w = ware();
        const TWareText text = col.Cell == C::Serial ? TWareText::Number
                               : col.Cell == C::Name ? TWareText::Name
                               : col.Cell == C::Spec ? TWareText::Spec
                                                     : TWareText::Path;
        return WareText(w.get(), text);
    }
    case C::Quantity: return Amount;
    case C::Price: return PerPrice;
    case C::Discount: return VDiscount;
    case C::Total: return Total();
    case C::RefPrice: case C::RefTotal: {
        ComPtr<IWareElement> w = ware();
        if (!w) return QString();
        return col.Cell == C::RefPrice ? w->GetInPrice() : MulRoundEven(w->GetInPrice(), Amount);
    }
    case C::Cost: case C::CostTotal: case C::Profit: case C::Margin: {
        if (!ware()) return QString();
        const Currency cost = RowCostPrice();
        if (col.Cell == C::Cost) return cost;
        if (col.Cell == C::CostTotal) return MulRoundEven(cost, Amount);
        // What the line's total and its cost total show, one less the
        // other: the columns add up to the ten-thousandth.
        if (col.Cell == C::Profit) return Total() - MulRoundEven(cost, Amount);
        if (cost.isZero()) return QString();
        return (sold() - cost) / cost;
    }
    case C::Room: case C::Customer: case C::Provider: case C::FromRoom: return Caption(named(int(col.Cell)).get());
    case C::Number: return VSN;
    case C::Movement: {
        QString name;
        GetCatalogName(CatalogIID, name);
        return name;
    }
    case C::Remarks: return Comments;
    case C::Date: return VrDate;
    case C::Period: {
        ComPtr<IPeriodElement> p = GetPeriod();
        return p ? p->GetMonthCaption() : QString();
    }
    case C::Posted: return EstablishTime;
    }
    return Variant();
}

namespace {

// A line of a list: its ID and its values, nothing else. Every cell, its
// sum and the voucher it opens come from the cursor loaded with the line.
class TGoodsLineListRow final
    : public Implements<TInterfacedObject, IPriorityListItem, IShortCutElement, ISumAble, ITypedElement> {
public:
    // An inquiry of five million lines makes five million of these.
    ZELVO_ROW_SLOTS(TGoodsLineListRow)
    TGoodsLineListRow(ComPtr<TGoodsLineRows> rows, const TGUID& id, const char* values)
        : m_rows(std::move(rows)), m_id(id), m_values(values)
    {
    }
    ~TGoodsLineListRow() override { m_rows->Forget(item()); }
    ZELVO_CLASS(TGoodsLineListRow)

    TGUID GetID() override { return m_id; }
    int GetColumnCount() override { return shown() ? shown()->GetColumnCount() : 0; }
    QString GetColumnCaption(int column) override { return shown() ? shown()->GetColumnCaption(column) : QString(); }
    Variant GetColumnValue(int column) override { return shown() ? shown()->GetColumnValue(column) : Variant(); }
    int GetColumnOption(int column) override { return shown() ? shown()->GetColumnOption(column) : -1; }
    quint32 GetColumnFlags(int column) override { return shown() ? shown()->GetColumnFlags(column) : 0; }
    QString GetCaption() override { return {}; }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    ComPtr<IInterface> GetTarget() override { return shown() ? shown()->GetTarget() : nullptr; }
    Currency GetSum() override { return m_rows->Sum(m_values); }
    TGUID GetTypeIID() override { return kWareKindIID; }
    int GetStatus() override { return 0; }

    const TGoodsLineRows* Rows() const { return m_rows.get(); }
    const char* Values() const { return m_values; }

private:
    // The row as its list holds it.
    IInterface* item() { return static_cast<IPriorityListItem*>(this); }
    TGoodsLineRow* shown() { return m_rows->Show(item(), m_id, m_values); }

    ComPtr<TGoodsLineRows> m_rows;
    TGUID m_id;
    // In the read's arena.
    const char* m_values;
};

}  // namespace

void TGoodsLineRows::rowsAbout(const std::function<void(const char*)>& take)
{
    RowsAbout(List, m_shown, m_shownAt, kAbout, [&](IInterface* item) {
        // A row of an earlier read the list still holds names its records
        // in the same layout, but is not this read's to look after.
        auto* row = ObjectOfClass<TGoodsLineListRow>(item);
        if (row && row->Rows() == this) take(row->Values());
    });
}

void TGoodsLineRows::lookAhead(TNamed kind, int place, const TGUID& id)
{
    QSet<TGUID>& asked = m_asked[int(kind)];
    QList<TGUID> ids{id};
    asked.insert(id);
    rowsAbout([&](const char* v) {
        const TGUID named = m_layout.Guid(v, place);
        if (named.isNull() || asked.contains(named)) return;
        asked.insert(named);
        ids << named;
    });
    if (ComPtr<IElementLookAhead> ahead = query<IElementLookAhead>(m_cursor->GetAccountBook()))
        ahead->LookUpAhead(lookAheadType(kind), ids);
}

void TGoodsLineRows::costsAhead(const std::pair<TGUID, TGUID>& key)
{
    ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(m_cursor->GetAccountBook());
    if (!z || key.first.isNull()) return;
    // By period, each ware once; the shown line's first.
    QHash<TGUID, QList<TGUID>> byPeriod{{key.second, {key.first}}};
    QSet<std::pair<TGUID, TGUID>> seen{key};
    rowsAbout([&](const char* v) {
        const std::pair<TGUID, TGUID> k{m_layout.Guid(v, kWareValue), m_moved ? TGUID() : m_layout.Guid(v, kPeriodValue)};
        if (k.first.isNull() || m_costs.contains(k) || seen.contains(k)) return;
        seen.insert(k);
        byPeriod[k.second] << k.first;
    });
    // A period the book could not read leaves its lines to ask alone.
    for (auto it = byPeriod.cbegin(); it != byPeriod.cend(); ++it) z->ReadWarePrices(it.value(), it.key(), m_costs);
}

// --- lists ----------------------------------------------------------------------

namespace {
const char* dateWord(TGoodsLineFolder f)
{
    switch (f) {
    case TGoodsLineFolder::Today: return "本日";
    case TGoodsLineFolder::ThisWeek: return "本周";
    case TGoodsLineFolder::ThisMonth: return "本月";
    case TGoodsLineFolder::PriorMonth: return "上月";
    case TGoodsLineFolder::ThisYear: return "本年";
    case TGoodsLineFolder::PriorYear: return "去年";
    default: return nullptr;
    }
}
}  // namespace

TGoodsLineList::TGoodsLineList(const TGoodsLineFamily& family, TGoodsLineFolder folder, ComPtr<IPeriodElement> period,
                               ComPtr<IOrganElement> organ)
    : m_family(family), m_folder(folder), m_period(std::move(period)), m_organ(std::move(organ))
{
    using F = TGoodsLineFolder;
    TGUID id;
    switch (folder) {
    case F::Today: id = family.Today; break;
    case F::ThisWeek: id = family.ThisWeek; break;
    case F::ThisMonth: id = family.ThisMonth; break;
    case F::PriorMonth: id = family.PriorMonth; break;
    case F::ThisYear: id = family.ThisYear; break;
    case F::PriorYear: id = family.PriorYear; break;
    case F::All: id = family.All; break;
    case F::NoPeriod: id = family.NoPeriod; break;
    case F::Period: break;
    case F::Organ: id = family.Organ; break;
    }
    SetID(id.isNull() ? TGUID::create() : id);
    if (!dateWord(folder)) ListItemOp()->SetDefaultSort(family.SortColumn, 2);
}

TGoodsLineList::~TGoodsLineList()
{
    // Rows a view still holds outlive the list: they look for no rows in it.
    if (m_rows) m_rows->List = nullptr;
}

QString TGoodsLineList::GetCaption()
{
    if (const char* word = dateWord(m_folder)) return QString::fromUtf8(word) + m_family.Word;
    switch (m_folder) {
    case TGoodsLineFolder::All: return m_family.AllCaption;
    case TGoodsLineFolder::NoPeriod: return QStringLiteral("本期待结的") + m_family.Word;
    case TGoodsLineFolder::Period: return (m_period ? m_period->GetMonthCaption() : QString()) + m_family.Word;
    case TGoodsLineFolder::Organ:
        return m_organ ? Format(QStringLiteral("%s购货清单"), {m_organ->GetCaption()}) : QStringLiteral("购货清单");
    default: return {};
    }
}

QString TGoodsLineList::GetDescription()
{
    if (dateWord(m_folder) || m_folder == TGoodsLineFolder::All) return m_family.Description;
    return GetCaption();
}

QString TGoodsLineList::GetHref()
{
    if (m_folder != TGoodsLineFolder::Organ)
        return Format(QStringLiteral("%s.folders[%s]"), {m_family.NodeID.toString(), GetID().toString()});
    ComPtr<IHrefElement> h = query<IHrefElement>(m_organ);
    return h ? Format(QStringLiteral("%s.folders.%s"), {h->GetHref(), QStringLiteral("c_a_w")}) : QString();
}

TDateRange TGoodsLineList::CalcDateRange()
{
    // The date lists stand first, in the order of the voucher folders'.
    using V = TVoucherFolderKind;
    static const V kinds[] = {V::Today, V::ThisWeek, V::ThisMonth, V::PriorMonth, V::ThisYear, V::PriorYear};
    if (!dateWord(m_folder)) return {};
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    return FolderDateRange(kinds[int(m_folder)], book ? book->GetBusinessDate() : Date());
}

QStringList TGoodsLineList::conditions(bool apart)
{
    // Built anew for every reading: the user's store rooms, the business
    // date and the period as they are now.
    const QString range = StoreRoomRange(GetAccountBook().get(), QStringLiteral("StoreRoomIID"));
    const QString rooms = range.isEmpty() ? QStringLiteral("(1=1)") : range;
    switch (m_folder) {
    case TGoodsLineFolder::All: return {rooms};
    case TGoodsLineFolder::NoPeriod: return {rooms + QStringLiteral(" and (PeriodIID is NULL)")};
    case TGoodsLineFolder::Period:
        return {Format(QStringLiteral("%0:s and (PeriodIID=%1:s)"), {rooms, GuidToSQL(m_period ? m_period->GetID() : TGUID())})};
    case TGoodsLineFolder::Organ:
        return {Format(QStringLiteral("(OrganIID=%0:s) and (%1:s)"), {GuidToSQL(IdOf(m_organ.get())), rooms})};
    default: break;
    }
    // A date list reads the year index, the rows of one year newest first,
    // and tests the date there: a part per year the dates touch (two for a
    // week across the new year).
    const TDateRange r = CalcDateRange();
    int first = 0, last = 0, m = 0, d = 0;
    DecodeDate(r.Begin, first, m, d);
    DecodeDate(r.End, last, m, d);
    QStringList years;
    for (int y = first; y <= last; ++y) years << QString::number(y);
    const QString dates = BetweenSQL(QStringLiteral("ListDate"), r.Begin, r.End);
    if (!apart)
        return {Format(QStringLiteral("(ListYear in (%0:s)) and %1:s and %2:s"), {years.join(QLatin1Char(',')), dates, rooms})};
    QStringList parts;
    for (const QString& y : years) parts << Format(QStringLiteral("(ListYear=%0:s) and %1:s and %2:s"), {y, dates, rooms});
    return parts;
}

void TGoodsLineList::SetAccountBook(ISqlAccountBookElement* book)
{
    if (m_rows && !SameObject(book, GetAccountBook().get())) {
        m_rows->Detach();
        m_rows = nullptr;
    }
    TDBReadAbleCollection::SetAccountBook(book);
}

QString TGoodsLineList::GetListSQL()
{
    // Each read's rows share a new cursor: costs are asked again.
    if (m_rows) m_rows->Detach();
    m_rows = new TGoodsLineRows(m_family, GetAccountBook().get());
    m_rows->List = Identity();
    const QString head = QStringLiteral("select ") + TGoodsLineRow::RowFields().SelectList() + QStringLiteral(" From ") +
                         m_family.View + QStringLiteral(" where ");
    const QStringList conditions = this->conditions(true);
    if (conditions.size() == 1) return head + conditions[0] + kOrder;
    // The parts (of years) are each read newest first off their index and
    // merged, so the first rows come without a sort. Each part is
    // ordered in a subquery of its own: PostgreSQL plans the parts of a
    // union apart and keeps a part's index order only when it is asked for.
    QStringList parts;
    for (int i = 0; i < conditions.size(); ++i)
        parts << QStringLiteral("select * from (") + head + conditions[i] + QStringLiteral(" order by EstablishTime desc) p") +
                     QString::number(i);
    return parts.join(QStringLiteral(" union all ")) + kOrder;
}

QString TGoodsLineList::GetListCountSQL()
{
    return QStringLiteral("select Count(1) From ") + m_family.View + QStringLiteral(" where ") + conditions(false).value(0) +
           QStringLiteral(";");
}

ComPtr<IInterface> TGoodsLineList::ItemFromRow(const QList<Variant>& row)
{
    if (!m_rows || row.isEmpty()) return nullptr;
    return ComPtr<IInterface>(
        static_cast<IPriorityListItem*>(new TGoodsLineListRow(m_rows, ColumnGuid(row[0]), m_rows->Encode(row))));
}

ComPtr<IInterface> TGoodsLineList::ItemFromFields(const TFields& fields)
{
    if (!m_rows || fields.count() == 0) return nullptr;
    TGUID id;
    const char* values = m_rows->Encode(fields, id);
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(new TGoodsLineListRow(m_rows, id, values)));
}

// --- nodes ----------------------------------------------------------------------

TGoodsLineManager::TGoodsLineManager(const TGoodsLineFamily& family) : m_family(family) { SetID(family.NodeID); }

QString TGoodsLineManager::GetCaption() { return m_family.Word; }

TGUID TGoodsLineManager::GetTypeIID() { return kWareStoreKindIID; }

int TGoodsLineManager::LoadData()
{
    ComPtr<IInterfaceList> children = GetItems();
    children->Clear();
    using F = TGoodsLineFolder;
    auto add = [&](F folder, ComPtr<IPeriodElement> period = nullptr) {
        ComPtr<TGoodsLineList> list(new TGoodsLineList(m_family, folder, std::move(period)));
        list->SetAccountBook(GetAccountBook().get());
        children->Add(list->Identity());
    };
    add(F::Today);
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(GetAccountBook());
    ComPtr<IPeriodElement> last = zelvo ? zelvo->GetLastPeriod() : nullptr;
    if (last) {
        add(F::NoPeriod);
        add(F::Period, last);
        if (ComPtr<IPeriodElement> prior = last->GetPriorPeriod()) add(F::Period, prior);
    } else {
        add(F::ThisWeek);
        add(F::ThisMonth);
        add(F::PriorMonth);
    }
    add(F::ThisYear);
    add(F::PriorYear);
    add(F::All);
    return 0;
}

void RegisterGoodsLineKinds()
{
    const std::pair<const char*, const TGoodsLineFamily* (*)()> nodes[] = {
        {"TOutWareManager", [] { return &OutWareFamily(); }},
        {"TMWareManager", [] { return &MWareFamily(); }},
        {"TInWareManager", [] { return &InWareFamily(); }},
    };
    for (const auto& [name, family] : nodes)
        RegisterZelvoElementClass(QLatin1String(name), [family](const TGUID&) {
            ComPtr<TGoodsLineManager> m(new TGoodsLineManager(*family()));
            return ComPtr<IInterface>(m->Identity());
        });
    const std::pair<const char*, const TGoodsLineFamily* (*)()> organLists[] = {
        {"TCustOutWare", [] { return &OutWareFamily(); }},
        {"TProviderInWare", [] { return &InWareFamily(); }},
    };
    for (const auto& [name, family] : organLists)
        RegisterZelvoListClass(QLatin1String(name), [family](const TZelvoListArgs& a) {
            ComPtr<TGoodsLineList> list(
                new TGoodsLineList(*family(), TGoodsLineFolder::Organ, nullptr, query<IOrganElement>(a.Organ)));
            return ComPtr<IInterface>(list->Identity());
        });
}
