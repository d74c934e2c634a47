/*
 * Builds the stock lists and their rows, and the report node that holds them. A list supplies its
 * SQL from a row field table, and makeRow feeds the result back through the same table by index,
 * so the select list and the reader stay in step. A stock row carries just the ware's IID,
 * quantity and cost price from the query; other figures are fetched from the ware when a column
 * asks, and many are then kept in the row. Column tables are built once and shared by the rows, so
 * their functions take all row data from the row passed in. LoadData assembles the node's
 * children.
 */
#include "stock/StockReport.h"

#include <cmath>

#include "core/CellValues.h"
#include "core/DateRanges.h"
#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "core/MoneyText.h"
#include "stock/StockCount.h"
#include "stock/WareDistribution.h"

using namespace stock;

namespace {
// The all-stock row keeps per-store-room values for this many rooms; the
// columns of further rooms are not offered.
constexpr int kMaxRoomColumns = 101;

const QString kCostPrice = QStringLiteral("成本价");
const QString kCostSum = QStringLiteral("成本合计");

// Whole units from the day to now; nothing for a ware never taken in (the
// zero date), whose age since 1899 was shown as some 46,000 days.
Variant wholeBy(TDateTime from, double unitMs)
{
    if (from.value == 0) return Variant(QString());
    // The absolute value keeps a date ahead of now from giving a negative age, and the cast drops
    // the fraction. Forty days counted in months of 30.4375 days is 1.31, shown as 1.
    const double ms = std::fabs(Now().timeline() - from.timeline()) * kMSecsPerDay;
    return Variant(QString::number(qint64(ms / unitMs)));
}
}  // namespace

// The query returns no key for the row, so it gets a fresh one; the same ware has another ID after
// the list is read again.
TStoreWareRow::TStoreWareRow() { SetID(TGUID::create()); }

// The order here fixes both the select list and the index that SetFieldValue receives, so a field
// is added or moved in this one place. Because the price is rounded on reading, the cost total is
// built on the rounded price: 3 units at 1.236 give 3 × 1.24 = 3.72, not 3.71.
const TRowFieldTable<TStoreWareRow>& TStoreWareRow::RowFields()
{
    using R = TStoreWareRow;
    using V = const Variant&;
    static const TRowFieldTable<R> fields{
        {QStringLiteral("WareIID"), [](R& r, V v) { r.WareIID = GuidValue(v); }},
        {QStringLiteral("Amount"), [](R& r, V v) { r.Amount = v.toCurrency(); }},
        // To the cent, as the ware's own cost price reads it: the list's cost
        // and the ware's agree to the cent.
        {QStringLiteral("InperPrice"), [](R& r, V v) { r.InperPrice = RoundMoney(2, v.toCurrency()); }},
    };
    return fields;
}

void TStoreWareRow::SetFieldValue(int index, const Variant& v) { RowFields().Set(*this, index, v); }

// Needs the account book and WareIID to be set, which makeRow does before a row is handed out. The
// ware may not be found, so callers test the result for null.
ComPtr<IWareElement> TStoreWareRow::GetWare() { return m_ware.Get(m_book.get(), WareIID); }

// The store rooms are read once per row and kept, so column positions and room indexes agree for
// as long as the row lives. The returned reference belongs to the row.
const QList<ComPtr<IStoreRoomElement>>& TStoreWareRow::rooms()
{
    if (!m_rooms) m_rooms = AllStoreRooms(m_book.get());
    return *m_rooms;
}

QString TStoreWareRow::GetDistributionText()
{
    // With a single store room the distribution is simply the total, so no text is put together.
    if (rooms().size() == 1) return Amount.toString();
    // The text is reused for 300000 ms, five minutes, and then built anew. Before the first build
    // the timer is not valid, which forces that build.
    if (m_distributionAge.isValid() && m_distributionAge.elapsed() < 300000) return m_distribution;
    m_distribution = WareDistributionText(GetWare().get(), m_book.get());
    m_distributionAge.start();
    return m_distribution;
}

QString TStoreWareRow::GetCaption()
{
    ComPtr<IElement> ware = query<IElement>(GetWare());
    return ware ? ware->GetCaption() : QString();
}

QString TStoreWareRow::GetLinkPath()
{
    ComPtr<IHrefElement> h = query<IHrefElement>(GetWare());
    return h ? h->GetHref() : QString();
}

// A record status other than 0 greys the row. A ware that is not found leaves the row in its
// normal colour.
quint32 TStoreWareRow::RowGrey()
{
    ComPtr<IWareElement> w = GetWare();
    TWareElement* f = Figures(w.get());
    return f && f->GetRecordStatus() != 0 ? ListCell::Grey : 0;
}

// A row bound to one store room has no room columns, and neither has a book with a single room,
// where the column would repeat the total. Otherwise 5 rooms give 5 columns and 150 rooms give
// 101.
int TStoreWareRow::roomColumnCount()
{
    if (m_room) return 0;
    const int n = int(rooms().size());
    return n >= 2 ? std::min(n, kMaxRoomColumns) : 0;
}

// The index must lie within rooms(); the column methods check it against roomColumnCount first.
// The amount is kept per index, and a room the user may not see is kept as zero without asking the
// ware for its stock.
Currency TStoreWareRow::roomAmount(int i)
{
    if (!m_roomAmounts.contains(i)) {
        Currency amount;
        TWareElement* f = Figures(GetWare().get());
        const ComPtr<IStoreRoomElement>& room = rooms()[i];
        if (f && StoreRoomAllowed(m_book.get(), room->GetID())) amount = f->GetStockAmountByStoreRoom(room->GetID());
        m_roomAmounts.insert(i, amount);
    }
    return m_roomAmounts.value(i);
}

// Column numbers run through the fixed table first and then through the rooms. With a table of 20
// columns, column 21 is i = 1, the second store room; the caption, value and flags methods all
// split the number this way.
int TStoreWareRow::GetColumnCount() { return columnTable().Count() + roomColumnCount(); }

QString TStoreWareRow::GetColumnCaption(int column)
{
    const int i = column - columnTable().Count();
    if (i < 0) return columnTable().Caption(column);
    return i < roomColumnCount() ? Caption(rooms()[i].get()) : QString();
}

int TStoreWareRow::GetColumnOption(int column) { return columnTable().Option(column); }

Variant TStoreWareRow::GetColumnValue(int column)
{
    const int i = column - columnTable().Count();
    if (i < 0) return columnTable().Value(*this, column, m_book.get());
    // A column past the last room gives an empty Variant rather than reading beyond the room list.
    return i < roomColumnCount() ? Variant(roomAmount(i)) : Variant();
}

quint32 TStoreWareRow::GetColumnFlags(int column)
{
    const int i = column - columnTable().Count();
    if (i < 0) return columnTable().Flags(*this, column, m_book.get());
    if (i >= roomColumnCount()) return 0;
    // A barred room is flagged as masked instead of as a number. The grey is added by hand here
    // because room columns do not pass through the column table, which does it for the fixed ones.
    return (StoreRoomAllowed(m_book.get(), rooms()[i]->GetID()) ? ListCell::Number : ListCell::Masked) | RowGrey();
}

Variant TStoreWareRow::GetColumnTitle(int column) { return columnTable().Title(*this, column); }

// The optional tells "not asked yet" from a price of zero, so a zero, including that of a missing
// ware, is not looked up again.
Currency TStoreWareRow::LastInPrice()
{
    if (!m_lastInPrice) {
        TWareElement* f = Figures(GetWare().get());
        m_lastInPrice = f ? f->GetLastInPrice() : Currency();
    }
    return *m_lastInPrice;
}

TDateTime TStoreWareRow::LastInDate()
{
    if (!m_lastIn) {
        TWareElement* f = Figures(GetWare().get());
        m_lastIn = f ? f->GetLastInDate() : TDateTime();
    }
    return *m_lastIn;
}

// The reference picks the cache for the direction asked, so inbound and outbound figures are
// fetched and kept separately.
Currency TStoreWareRow::MonthFigure(bool in)
{
    std::optional<Currency>& figure = in ? m_monthIn : m_monthOut;
    if (!figure) {
        TWareElement* f = Figures(GetWare().get());
        const TGUID room = IdOf(m_room.get());
        // The month follows the book's business date; the system clock serves just when the row
        // has no book. As the figure is kept, a later change of business date does not reach a row
        // that has already computed it.
        const TDateRange month = GetMonthRange(m_book ? m_book->GetBusinessDate() : Now());
        figure = !f ? Currency()
                 : in ? f->GetInAmountByStoreRoom(month.Begin, month.End, room)
                      : f->GetOutAmountByStoreRoom(month.Begin, month.End, room);
    }
    return *figure;
}

namespace {

using SR = TStoreWareRow;

// The leading columns both stock lists share: the ware's texts, its
// position number and its unit.
QList<TListColumn<SR>> stockWareColumns(const std::array<int, 7>& options)
{
    using namespace ListCell;
    // The options apply to the ware text columns in their order, 0 for shown and ListColumnHidden
    // for hidden. The position number and unit added below have fixed options.
    QList<TListColumn<SR>> c = WareTextColumns<SR>([](SR& r) { return r.GetWare(); }, options);
    c << TListColumn<SR>{QStringLiteral("配件位置"), Number, ListColumnHidden,
                         [](SR& r) {
                             TWareElement* f = Figures(r.GetWare().get());
                             // A missing ware gives an empty text, so it cannot be taken for
                             // position 0.
                             return f ? Variant(f->Field(QStringLiteral("Frequency")).toInt()) : Variant(QString());
                         }}
      << TListColumn<SR>{QStringLiteral("单位"), Text, 0, [](SR& r) {
                             ComPtr<IWareElement> w = r.GetWare();
                             return Variant(w ? w->GetUnitName() : QString());
                         }};
    return c;
}

// A price column of the ware's own prices: the price or the price times
// the quantity.
TListColumn<SR> warePriceColumn(const QString& caption, bool in, bool total, int option)
{
    using namespace ListCell;
    // The flag "in" chooses both the price and the right that unmasks it, so the two cannot drift
    // apart. With "total", a price of 12.50 and a quantity of 4 show 50.00, and the column is
    // summed; unit prices are not.
    return {caption, total ? SummedMoney : Money, option,
            [in, total](SR& r) {
                ComPtr<IWareElement> w = r.GetWare();
                if (!w) return Variant(Currency());
                const Currency price = in ? w->GetInPrice() : w->GetOutPrice();
                return Variant(total ? price * r.Amount : price);
            },
            {in ? kInPriceRightsIID : kOutPriceRightsIID, 1}};
}

// Whole days, months or years since the ware's last inbound movement.
TListColumn<SR> stockAgeColumn(const QString& caption, double unitMs)
{
    // The unit is the length of a day, month or year in milliseconds. The month passed in is
    // 30.4375 days, a twelfth of the 365.25-day year, so the twelfth month and the first year are
    // completed at the same moment.
    return {caption, ListCell::Text, ListColumnHidden,
            [unitMs](SR& r) { return wholeBy(r.LastInDate(), unitMs); }};
}

}  // namespace

const TListColumnTable<TStoreWareRow>& TStoreWareRow::AllColumns()
{
    using namespace ListCell;
    constexpr int kHidden = ListColumnHidden;
    static const TListColumnTable<SR> table = [] {
        QList<TListColumn<SR>> c = stockWareColumns({0, kHidden, 0, 0, 0, 0, kHidden});
        // Without a ware the list still names it by its IID.
        c[0].Value = [](SR& r) {
            ComPtr<IWareElement> w = r.GetWare();
            return Variant(w ? WareText(w.get(), TWareText::Number) : r.WareIID.toString());
        };
        // The same rights IID is used at different levels: 2 opens the cost columns, 3 the last
        // purchase price, and the ware's own purchase price asks for 1.
        const TColumnRight cost{kInPriceRightsIID, 2}, lastPrice{kInPriceRightsIID, 3};
        c << TListColumn<SR>{QStringLiteral("库存总量"), Number | Link, 0, [](SR& r) { return Variant(r.Amount); }, {}, {},
                             [](SR& r) {
                                 // The linked total leads to the ware's distribution list. Without
                                 // the wider book interface or the ware there is no target, and
                                 // the Variant stays empty.
                                 ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(r.GetAccountBook());
                                 ComPtr<IWareElement> w = r.GetWare();
                                 return z && w ? Variant(z->GetWareDistribution(w.get())) : Variant();
                             }}
          << TListColumn<SR>{QStringLiteral("库存分布"), Text | Right, kHidden,
                             [](SR& r) { return r.GetWare() ? Variant(r.GetDistributionText()) : Variant(0); }}
          << TListColumn<SR>{QStringLiteral("成本价"), Money, 0, [](SR& r) { return Variant(r.InperPrice); }, cost}
          << TListColumn<SR>{QStringLiteral("成本合计"), SummedMoney, 0,
                             [](SR& r) { return Variant(r.InperPrice * r.Amount); }, cost}
          << TListColumn<SR>{QStringLiteral("最近进价"), Money, kHidden, [](SR& r) { return Variant(r.LastInPrice()); },
                             lastPrice}
          << TListColumn<SR>{QStringLiteral("合计(最近进价)"), SummedMoney, kHidden,
                             [](SR& r) { return Variant(r.LastInPrice() * r.Amount); }, lastPrice}
          << warePriceColumn(QStringLiteral("参考进价"), true, false, kHidden)
          << warePriceColumn(QStringLiteral("合计(参考进价)"), true, true, kHidden)
          << warePriceColumn(QStringLiteral("参考销价"), false, false, kHidden)
          << warePriceColumn(QStringLiteral("合计(参考销价)"), false, true, kHidden)
          // A ware never taken in has no last inbound day, not 1899-12-30.
          << TListColumn<SR>{QStringLiteral("最后入库日"), Text, kHidden,
                             [](SR& r) { return DayCellOrNone(r.LastInDate()); }}
          << stockAgeColumn(QStringLiteral("库存日"), 86400000.0)
          << stockAgeColumn(QStringLiteral("库存月"), std::round(30.4375 * 86400000.0))
          << stockAgeColumn(QStringLiteral("库存年"), std::round(365.25 * 86400000.0));
        // Passing RowGrey to the table greys the fixed columns together, so the single column
        // definitions need not deal with it.
        return TListColumnTable<SR>(c, [](SR& r) { return r.RowGrey(); });
    }();
    return table;
}

const TListColumnTable<TStoreWareRow>& TStoreWareRow::RoomColumns()
{
    using namespace ListCell;
    constexpr int kHidden = ListColumnHidden;
    static const TListColumnTable<SR> table = [] {
        QList<TListColumn<SR>> c = stockWareColumns({0, kHidden, 0, 0, kHidden, kHidden, kHidden});
        const TColumnRight cost{kInPriceRightsIID, 2};
        // Without a ware the ware's prices are empty, not masked.
        auto wareRight = [](bool in) {
            // The right is worked out per row, since it depends on whether the row's ware is
            // found; a fixed Mask could not tell the two cases apart.
            return [in](SR& r) {
                return r.GetWare() ? TColumnRight{in ? kInPriceRightsIID : kOutPriceRightsIID, 1} : TColumnRight{};
            };
        };
        // Adapts the shared price column for this list. The original value function is copied out
        // before it is replaced, because a wrapper that called column.Value itself would end up
        // calling itself. The fixed mask is cleared so that the per-row one decides.
        auto warePrice = [&wareRight](const QString& caption, bool in, bool total) {
            TListColumn<SR> column = warePriceColumn(caption, in, total, kHidden);
            const auto value = column.Value;
            column.Value = [value](SR& r) { return r.GetWare() ? value(r) : Variant(QString()); };
            column.Mask = {};
            column.MaskOf = wareRight(in);
            return column;
        };
        // The cost columns here use the price read with the row, while the suggested order amount
        // further down uses the ware's own CostPrice().
        c << TListColumn<SR>{QStringLiteral("存量"), Number | Summed, 0, [](SR& r) { return Variant(r.Amount); }}
          << TListColumn<SR>{QStringLiteral("成本价"), Money, 0, [](SR& r) { return Variant(r.InperPrice); }, cost}
          << TListColumn<SR>{QStringLiteral("成本合计"), SummedMoney, 0,
                             [](SR& r) { return Variant(r.InperPrice * r.Amount); }, cost}
          << warePrice(QStringLiteral("参考进价"), true, false) << warePrice(QStringLiteral("合计(参考进价)"), true, true)
          << warePrice(QStringLiteral("参考销价"), false, false) << warePrice(QStringLiteral("合计(参考销价)"), false, true)
          << TListColumn<SR>{QStringLiteral("本期入 "), Number, kHidden, [](SR& r) { return Variant(r.MonthFigure(true)); },
                             {}, {}, [](SR&) { return Variant(QStringLiteral("本月入 ")); }}
          << TListColumn<SR>{QStringLiteral("本期出 "), Number, kHidden, [](SR& r) { return Variant(r.MonthFigure(false)); },
                             {}, {}, [](SR&) { return Variant(QStringLiteral("本月出 ")); }}
          << TListColumn<SR>{QStringLiteral("库房"), Text, kHidden, [](SR& r) { return Variant(Caption(r.StoreRoom().get())); }}
          << TListColumn<SR>{QStringLiteral("仓位"), Text, 0,
                             [](SR& r) {
                                 // The position is not part of the query: it is cut out of the
                                 // ware's text by the room's ID, so an element holding A-3 for
                                 // this room shows A-3. Without a ware or a room the cell is
                                 // empty.
                                 TWareElement* f = Figures(r.GetWare().get());
                                 ComPtr<IStoreRoomElement> room = r.StoreRoom();
                                 return Variant(f && room ? StockPositionOf(f->FieldText(QStringLiteral("StockPostionXml")),
                                                                            room->GetID())
                                                          : QString());
                             }}
          << TListColumn<SR>{QStringLiteral("最佳库存(估算)"), Number, kHidden, [](SR& r) { return Variant(r.BestStock()); }}
          << TListColumn<SR>{QStringLiteral("订货量(建议)"), Number, kHidden,
                             [](SR& r) {
                                 // The suggestion is the shortfall against the best stock, cut off
                                 // at zero: a best stock of 10 with 4 on hand suggests 6, with 14
                                 // on hand 0.
                                 const Currency q = r.BestStock() - r.Amount;
                                 return Variant(q >= Currency() ? q.toDouble() : 0.0);
                             }}
          << TListColumn<SR>{QStringLiteral("订货金额(建议)"), SummedMoney, kHidden,
                             [](SR& r) {
                                 // The shortfall is cut off before multiplying, since this column
                                 // is summed and a surplus of one ware would otherwise reduce the
                                 // total. A shortfall of 6 at 12.50 gives 75.00.
                                 const Currency q = r.BestStock() - r.Amount;
                                 return Variant(r.CostPrice() * (q >= Currency() ? q : Currency()));
                             }}
          << TListColumn<SR>{QStringLiteral("库存评价"), Text, 0, [](SR& r) { return Variant(StockStateText(r.StockState())); },
                             {}, [](SR& r) { return Text | RatingColour(r.StockState()) | Link; },
                             [](SR& r) {
                                 // The rating links to the ware's ledger narrowed to this row's
                                 // store room.
                                 ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(r.GetAccountBook());
                                 ComPtr<IWareElement> w = r.GetWare();
                                 return z && w ? Variant(z->GetWareLedgerByStoreRoom(w.get(), r.StoreRoom().get()))
                                               : Variant();
                             }};
        return TListColumnTable<SR>(c, [](SR& r) { return r.RowGrey(); });
    }();
    return table;
}

// Three columns draw on this figure, so it is asked for once per row. It depends on the store
// room, and a row without one gets zero.
Currency TStoreWareRow::BestStock()
{
    if (!m_best) {
        TWareElement* f = Figures(GetWare().get());
        m_best = f && m_room ? f->GetBestStock(m_room->GetID()) : Currency();
    }
    return *m_best;
}

Currency TStoreWareRow::CostPrice()
{
    if (!m_cost) {
        ComPtr<IWareElement> w = GetWare();
        m_cost = w ? w->GetCostPrice() : Currency();
    }
    return *m_cost;
}

// The rating's text and its colour both read this kept value, so they cannot disagree within a
// row. A row without a store room gets -1 as well.
int TStoreWareRow::StockState()
{
    if (!m_state) {
        TWareElement* f = Figures(GetWare().get());
        // A ware that is not found is rated "未知".
        m_state = f && m_room ? f->GetStockState(m_room->GetID()) : -1;
    }
    return *m_state;
}

int TStoreWareRow::GetMenuItems(TMenuItemDynArray& items, const TGUID&, const TNotifyEvent& onChange)
{
    ComPtr<IWareElement> w = GetWare();
    // Without a ware the menu is left as it was, and the result is still 0.
    if (!w) return 0;
    // A local copy that the menu functions can capture by value. Capturing the member would
    // capture the row itself, and the menu could then outlive what it points to.
    ComPtr<ISqlAccountBookElement> book = m_book;
    TMenuItem edit;
    edit.Caption = QStringLiteral("编辑配件属性(&E)");
    edit.OnClick = [w, onChange](TMenuItem&) {
        // The callback is tested last, so the editor opens even when nobody wants to be told. A
        // result other than 0 means there is nothing to refresh.
        if (ComPtr<IEditable> e = query<IEditable>(w); e && e->Edit() == 0 && onChange) onChange();
    };
    TMenuItem positions;
    positions.Caption = QStringLiteral("设置仓位(&L)");
    positions.OnClick = [w, book, onChange](TMenuItem&) {
        if (ExecSetStockPositions(w.get(), book.get()) == 0 && onChange) onChange();
    };
    TMenuItem count;
    count.Caption = QStringLiteral("调整库存数量(&A)");
    count.OnClick = [w, book, onChange](TMenuItem&) {
        if (ExecAdjustStock(w.get(), book.get()) == 0 && onChange) onChange();
    };
    items << edit << TMenuItem::separator() << positions << count;
    return 0;
}

// ---------------------------------------------------------------------------

const TRowFieldTable<TC_AWareElement>& TInitWareElement::RowFields()
{
    // The order given here becomes the order of the select list and of the values read back.
    // PeriodIID must stay last, because the opening stock list drops the last field.
    static const TRowFieldTable<TC_AWareElement> fields = JournalFields().Pick(
        {QStringLiteral("IID"), QStringLiteral("VrDate"), QStringLiteral("Comments"), QStringLiteral("EstablishTime"),
         QStringLiteral("WareIID"), QStringLiteral("Amount"), QStringLiteral("PerPrice"), QStringLiteral("StoreRoomIID"),
         QStringLiteral("PeriodIID")});
    return fields;
}

const TListColumnTable<TInitWareElement>& TInitWareElement::ListColumns()
{
    using W = TInitWareElement;
    using namespace ListCell;
    constexpr int kHidden = ListColumnHidden;
    auto ware = [](TWareText text) {
        return [text](W& w) { return Variant(WareText(w.GetWare().get(), text)); };
    };
    static const TListColumnTable<W> table{
        {QStringLiteral("单据类型"), Text, 0,
         [](W& w) {
             // The sign of the quantity names a count's row: 3 shows as "盘盈", -3 as "盘亏". Rows
             // that are not gains or losses are opening stock.
             if (!w.isGainLoss()) return Variant(QStringLiteral("期初库存"));
             return Variant(w.Amount > Currency() ? QStringLiteral("盘盈") : QStringLiteral("盘亏"));
         }},
        {QStringLiteral("库房"), Text, 0, [](W& w) { return Variant(Caption(w.GetStoreRoom().get())); }},
        {QStringLiteral("配件编号"), Text, 0, ware(TWareText::Number)},
        {QStringLiteral("工厂编码"), Text, kHidden, ware(TWareText::FactoryNumber)},
        {QStringLiteral("配件名称"), Text, 0, ware(TWareText::Name)},
        {QStringLiteral("规格型号"), Text, 0, ware(TWareText::Spec)},
        {QStringLiteral("车型"), Text, kHidden, ware(TWareText::Models)},
        {QStringLiteral("配件路径"), Text, kHidden, ware(TWareText::Path)},
        {QStringLiteral("数量"), Number, 0, [](W& w) { return Variant(w.Amount); }},
        {QStringLiteral("单价"), Money, 0, [](W& w) { return Variant(w.PerPrice); }},
        {QStringLiteral("金额"), Money, 0, [](W& w) { return Variant(w.Amount * w.PerPrice); }},
        {QStringLiteral("日期"), Text, 0, [](W& w) { return Variant(w.VrDate); }},
        // A gain or loss names its closed month instead (gainLossColumns).
        {QStringLiteral("建立日期"), Text, kHidden,
         [](W& w) {
             // One column serves two meanings: the time of entry for opening stock, the month of
             // the period for a gain or loss, or an empty text when the period is not found.
             if (!w.isGainLoss()) return Variant(w.EstablishTime);
             ComPtr<IPeriodElement> p = w.GetPeriod();
             return Variant(p ? p->GetMonthCaption() : QString());
         }},
        {QStringLiteral("备注"), Text, 0, [](W& w) { return Variant(w.Comments); }},
    };
    return table;
}

const TListColumnTable<TInitWareElement>& TInitWareElement::gainLossColumns()
{
    static const TListColumnTable<TInitWareElement> table = [] {
        // Works on a copy, so the opening stock's own table keeps its caption. The column is found
        // by its caption, not by position: columns may be reordered freely, but renaming this one
        // in ListColumns means renaming it here too.
        QList<TListColumn<TInitWareElement>> c = ListColumns().Columns();
        c[ListColumns().IndexOf(QStringLiteral("建立日期"))].Caption = QStringLiteral("帐期");
        return TListColumnTable<TInitWareElement>(c);
    }();
    return table;
}

// ---------------------------------------------------------------------------

QString TStockList::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {kStockRightsIID.toString(), GetID().toString()});
}

namespace {
// Turns one query row into a list item. The cast names the interface through which the item is
// handed out, and the returned pointer holds its own reference before r is released.
template <class Row>
ComPtr<IInterface> makeRow(ISqlAccountBookElement* book, const QList<Variant>& row, IStoreRoomElement* room = nullptr)
{
    ComPtr<Row> r(new Row);
    r->SetAccountBook(book);
    // The loop follows the values received, not the field table, so a shorter row is allowed:
    // opening stock brings eight values for the nine fields, and PeriodIID keeps its initial
    // value.
    for (int i = 0; i < row.size(); ++i) r->SetFieldValue(i, row[i]);
    // Stock rows get their store room from the list, as it is not among their fields. The other
    // row types read StoreRoomIID from the query, and the argument is ignored for them.
    if constexpr (std::is_same_v<Row, TStoreWareRow>) r->SetStoreRoom(room);
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(r.get()));
}
}  // namespace

// Counting the rows first would sum the whole journal twice (the count of
// R_WareAllStorage is as dear as the list itself); the progress display does
// without a total instead.
QString TAllStoreWare::GetListCountSQL() { return QString(); }

// The totals are over every store room, also for a clerk limited to some:
// the range governs the vouchers a clerk enters and opens, while the rooms
// outside it show masked in their own columns.
QString TAllStoreWare::GetListSQL()
{
    return QStringLiteral("SELECT ") + TStoreWareRow::RowFields().SelectList() +
           QStringLiteral(" FROM R_WareAllStorageWithInperPrice order by Frequency Asc;");
}

ComPtr<IInterface> TAllStoreWare::ItemFromRow(const QList<Variant>& row)
{
    // No store room is passed, which is what lets these rows offer a column per room.
    return makeRow<TStoreWareRow>(GetAccountBook().get(), row);
}

QString TStoreRoomStoreWare::GetCaption()
{
    return m_room ? Format(QStringLiteral("%0:s 配件库存"), {m_room->GetCaption()}) : QStringLiteral("配件库存");
}

QString TStoreRoomStoreWare::GetDescription()
{
    return m_room ? Format(QStringLiteral("%0:s库存配件"), {m_room->GetCaption()}) : QStringLiteral("库存配件");
}

QString TStoreRoomStoreWare::GetHref()
{
    ComPtr<IHrefElement> h = query<IHrefElement>(m_room);
    // The path extends that of the store room, so a list without a room has just ".storage".
    return Format(QStringLiteral("%s.%s"), {h ? h->GetHref() : QString(), QStringLiteral("storage")});
}

QString TStoreRoomStoreWare::GetListCountSQL()
{
    // Here a count is made, and it reads the view without cost prices, which the number of rows
    // does not need.
    return Format(QStringLiteral("SELECT Count(1) FROM R_WareStorageByStoreRoom where StoreRoomIID=%0:s;"),
                  {GuidToSQL(IdOf(m_room.get()))});
}

QString TStoreRoomStoreWare::GetListSQL()
{
    // The placeholders are numbered because the text uses them in another order than the
    // arguments: 0 is the store room, 1 the field list.
    return Format(QStringLiteral("SELECT %1:s FROM R_WareStorageByStoreRoomWithInperPrice "
                                 "where StoreRoomIID=%0:s order by Frequency Asc;"),
                  {GuidToSQL(IdOf(m_room.get())), TStoreWareRow::RowFields().SelectList()});
}

ComPtr<IInterface> TStoreRoomStoreWare::ItemFromRow(const QList<Variant>& row)
{
    return makeRow<TStoreWareRow>(GetAccountBook().get(), row, m_room.get());
}

QString TPLWareCollection::GetListSQL()
{
    return QStringLiteral("select ") + TInitWareElement::RowFields().SelectList() + QStringLiteral(" From RWareIn_ByInventory order by EstablishTime asc;");
}

ComPtr<IInterface> TPLWareCollection::ItemFromRow(const QList<Variant>& row)
{
    // Gains and losses use the field table of the opening stock rows but become their own row
    // type.
    return makeRow<TPlWareElement>(GetAccountBook().get(), row);
}

QString TInitStockCollection::GetListSQL()
{
    // The opening stock has no period: its rows read every field but the last.
    QStringList fields = TInitWareElement::RowFields().Names();
    // This relies on PeriodIID being the last name in the field table. The remaining eight keep
    // their indexes, so ItemFromRow can still set them by position.
    fields.removeLast();
    return QStringLiteral("select ") + fields.join(QLatin1Char(',')) + QStringLiteral(" From RWareIn_ByInitStock order by EstablishTime desc;");
}

ComPtr<IInterface> TInitStockCollection::ItemFromRow(const QList<Variant>& row)
{
    return makeRow<TInitWareElement>(GetAccountBook().get(), row);
}

// Rebuilds the node's children in display order: all stock, the single store rooms, gains and
// losses, opening stock. Clearing first keeps a repeated load from doubling them. The lists are
// just created here; no rows are read.
int TWareStoreManager::LoadData()
{
    ComPtr<IInterfaceList> children = GetItems();
    children->Clear();
    ComPtr<TAllStoreWare> all(new TAllStoreWare);
    children->Add(all->Identity());
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    const QList<ComPtr<IStoreRoomElement>> rooms = AllStoreRooms(book.get());
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    // With one store room its list would repeat the list of all stock, so it is left out and the
    // node has three children. With three rooms it has six, provided the book supplies a list for
    // every room; a null list is skipped.
    if (rooms.size() > 1 && zelvo)
        for (const ComPtr<IStoreRoomElement>& room : rooms)
            if (ComPtr<IInterface> list = zelvo->GetStoreRoomStock(room.get())) children->Add(list.get());
    ComPtr<TPLWareCollection> gains(new TPLWareCollection);
    children->Add(gains->Identity());
    ComPtr<TInitStockCollection> opening(new TInitStockCollection);
    children->Add(opening->Identity());
    return 0;
}
