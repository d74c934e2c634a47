#include "stock/StockReport.h"

#include <cmath>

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
constexpr int kAllColumns = 23;

const QString kCostPrice = QStringLiteral("成本价");
const QString kCostSum = QStringLiteral("成本合计");

qint64 wholeBy(TDateTime from, double unitMs)
{
    const double ms = std::fabs(Now().timeline() - from.timeline()) * kMSecsPerDay;
    return qint64(ms / unitMs);
}
}  // namespace

TStoreWareRow::TStoreWareRow() { SetID(TGUID::create()); }

void TStoreWareRow::SetFieldValue(int index, const Variant& v)
{
    if (v.isNull() || v.isEmpty()) return;
    switch (index) {
    case 0: WareIID = GuidValue(v); break;
    case 1: Amount = v.toCurrency(); break;
    // To the cent, as the ware's own cost price reads it: the list's cost and
    // the ware's agree to the cent.
    case 2: InperPrice = RoundMoney(2, v.toCurrency()); break;
    default: break;
    }
}

ComPtr<IWareElement> TStoreWareRow::GetWare() { return m_ware.Get(m_book.get(), WareIID); }

const QList<ComPtr<IStoreRoomElement>>& TStoreWareRow::rooms()
{
    if (!m_rooms) m_rooms = AllStoreRooms(m_book.get());
    return *m_rooms;
}

bool TStoreWareRow::holds(const TGUID& group, int right) { return UserHolds(m_book.get(), group, right); }

QString TStoreWareRow::GetDistributionText()
{
    if (rooms().size() == 1) return Amount.toString();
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

quint32 TStoreWareRow::withGrey(quint32 flags)
{
    ComPtr<IWareElement> w = GetWare();
    TWareElement* f = Figures(w.get());
    return f && f->GetRecordStatus() != 0 ? flags | kGrey : flags;
}

int TStoreWareRow::GetColumnCount()
{
    if (m_room) return 24;
    const int n = int(rooms().size());
    return n >= 2 ? kAllColumns + std::min(n, kMaxRoomColumns) : kAllColumns;
}

QString TStoreWareRow::GetColumnCaption(int column)
{
    static const char* const all[] = {"配件编号", "工厂编号", "名称",         "规格型号",       "产地",
                                      "车型",     "配件路径", "配件位置",     "单位",           "库存总量",
                                      "库存分布", "成本价",   "成本合计",     "最近进价",       "合计(最近进价)",
                                      "参考进价", "合计(参考进价)", "参考销价", "合计(参考销价)", "最后入库日",
                                      "库存日",   "库存月",   "库存年"};
    static const char* const room[] = {"配件编号", "工厂编号", "名称",     "规格型号",       "产地",
                                       "车型",     "配件路径", "配件位置", "单位",           "存量",
                                       "成本价",   "成本合计", "参考进价", "合计(参考进价)", "参考销价",
                                       "合计(参考销价)", "本期入 ", "本期出 ", "库房", "仓位",
                                       "最佳库存(估算)", "订货量(建议)", "订货金额(建议)", "库存评价"};
    if (m_room) return column >= 0 && column < 24 ? QString::fromUtf8(room[column]) : QString();
    if (column >= 0 && column < kAllColumns) return QString::fromUtf8(all[column]);
    const int i = column - kAllColumns;
    return i >= 0 && i < rooms().size() && column < GetColumnCount() ? Caption(rooms()[i].get()) : QString();
}

int TStoreWareRow::GetColumnOption(int column)
{
    static const int all[] = {0, -1, 0, 0, 0, 0, -1, -1, 0, 0, -1, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    static const int room[] = {0, -1, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, 0, -1, -1, -1, 0};
    if (m_room) return column >= 0 && column < 24 ? room[column] : -1;
    return column >= 0 && column < kAllColumns ? all[column] : -1;
}

Variant TStoreWareRow::GetColumnValue(int column)
{
    ComPtr<IWareElement> w = GetWare();
    // Without a ware the all-stock list still names it by its IID.
    if (column == 0 && !w && !m_room) return WareIID.toString();
    if (column >= 0 && column <= 6) return WareColumnText(w.get(), column);
    if (column == 8) return w ? w->GetUnitName() : QString();
    if (column == 7) {
        TWareElement* f = Figures(w.get());
        return f ? Variant(f->Field(QStringLiteral("Frequency")).toInt()) : Variant(QString());
    }
    return m_room ? roomValue(column) : allValue(column);
}

quint32 TStoreWareRow::GetColumnFlags(int column)
{
    if (column >= 0 && column <= 8) return withGrey(column == 7 ? kNumber : kText);
    return withGrey(m_room ? roomFlags(column) : allFlags(column));
}

Variant TStoreWareRow::allValue(int column)
{
    ComPtr<IWareElement> w = GetWare();
    TWareElement* f = Figures(w.get());
    switch (column) {
    case 9: return Amount;
    case 10: return w ? Variant(GetDistributionText()) : Variant(0);
    case 11: return Priced(holds(kInPriceRightsIID, 2), InperPrice);
    case 12: return Priced(holds(kInPriceRightsIID, 2), InperPrice * Amount);
    case 13:
    case 14: {
        if (!holds(kInPriceRightsIID, 3)) return QString();
        if (!m_lastInPrice) m_lastInPrice = f ? f->GetLastInPrice() : Currency();
        return column == 13 ? *m_lastInPrice : *m_lastInPrice * Amount;
    }
    case 15: return Priced(holds(kInPriceRightsIID, 1), w ? w->GetInPrice() : Currency());
    case 16: return Priced(holds(kInPriceRightsIID, 1), w ? w->GetInPrice() * Amount : Currency());
    case 17: return Priced(holds(kOutPriceRightsIID, 1), w ? w->GetOutPrice() : Currency());
    case 18: return Priced(holds(kOutPriceRightsIID, 1), w ? w->GetOutPrice() * Amount : Currency());
    case 19: case 20: case 21: case 22: {
        if (!m_lastIn) m_lastIn = f ? f->GetLastInDate() : TDateTime();
        if (column == 19) return *m_lastIn;
        if (column == 20) return QString::number(wholeBy(*m_lastIn, 86400000.0));
        if (column == 21) return QString::number(wholeBy(*m_lastIn, std::round(30.4375 * 86400000.0)));
        return QString::number(wholeBy(*m_lastIn, std::round(365.25 * 86400000.0)));
    }
    default: break;
    }
    const int i = column - kAllColumns;
    if (i < 0 || i >= GetColumnCount() - kAllColumns) return Variant();
    if (!m_roomAmounts.contains(i)) {
        Currency amount;
        const ComPtr<IStoreRoomElement>& room = rooms()[i];
        if (f && StoreRoomAllowed(m_book.get(), room->GetID())) amount = f->GetStockAmountByStoreRoom(room->GetID());
        m_roomAmounts.insert(i, amount);
    }
    return m_roomAmounts.value(i);
}

quint32 TStoreWareRow::allFlags(int column)
{
    switch (column) {
    case 9: return kNumber | kLink;
    case 10: return kText | kRight;
    case 11: case 15: return holds(kInPriceRightsIID, column == 11 ? 2 : 1) ? kMoney : kMasked;
    case 12: case 16: return holds(kInPriceRightsIID, column == 12 ? 2 : 1) ? kMoney | kSummed : kMasked;
    case 13: return holds(kInPriceRightsIID, 3) ? kMoney : kMasked;
    case 14: return holds(kInPriceRightsIID, 3) ? kMoney | kSummed : kMasked;
    case 17: return holds(kOutPriceRightsIID, 1) ? kMoney : kMasked;
    case 18: return holds(kOutPriceRightsIID, 1) ? kMoney | kSummed : kMasked;
    case 19: case 20: case 21: case 22: return kText;
    default: break;
    }
    const int i = column - kAllColumns;
    if (i < 0 || i >= GetColumnCount() - kAllColumns) return 0;
    return StoreRoomAllowed(m_book.get(), rooms()[i]->GetID()) ? kNumber : kMasked;
}

Currency TStoreWareRow::bestStock()
{
    if (!m_best) {
        TWareElement* f = Figures(GetWare().get());
        m_best = f && m_room ? f->GetBestStock(m_room->GetID()) : Currency();
    }
    return *m_best;
}

Currency TStoreWareRow::costPrice()
{
    if (!m_cost) {
        ComPtr<IWareElement> w = GetWare();
        m_cost = w ? w->GetCostPrice() : Currency();
    }
    return *m_cost;
}

int TStoreWareRow::stockState()
{
    if (!m_state) {
        TWareElement* f = Figures(GetWare().get());
        // A ware that is not found is rated "未知".
        m_state = f && m_room ? f->GetStockState(m_room->GetID()) : -1;
    }
    return *m_state;
}

Variant TStoreWareRow::roomValue(int column)
{
    ComPtr<IWareElement> w = GetWare();
    TWareElement* f = Figures(w.get());
    const TGUID room = IdOf(m_room.get());
    switch (column) {
    case 9: return Amount;
    case 10: return Priced(holds(kInPriceRightsIID, 2), InperPrice);
    case 11: return Priced(holds(kInPriceRightsIID, 2), InperPrice * Amount);
    case 12: case 13: case 14: case 15: {
        if (!w) return QString();
        const bool in = column <= 13;
        if (!holds(in ? kInPriceRightsIID : kOutPriceRightsIID, 1)) return QString();
        const Currency price = in ? w->GetInPrice() : w->GetOutPrice();
        return column == 12 || column == 14 ? price : price * Amount;
    }
    case 16:
    case 17: {
        std::optional<Currency>& figure = column == 16 ? m_monthIn : m_monthOut;
        if (!figure) {
            const TDateRange month = GetMonthRange(m_book ? m_book->GetBusinessDate() : Now());
            figure = !f ? Currency()
                     : column == 16 ? f->GetInAmountByStoreRoom(month.Begin, month.End, room)
                                    : f->GetOutAmountByStoreRoom(month.Begin, month.End, room);
        }
        return *figure;
    }
    case 18: return Caption(m_room.get());
    case 19: return f && m_room ? StockPositionOf(f->FieldText(QStringLiteral("StockPostionXml")), room) : QString();
    case 20: return bestStock();
    case 21: {
        const Currency q = bestStock() - Amount;
        return q >= Currency() ? q.toDouble() : 0.0;
    }
    case 22: {
        const Currency q = bestStock() - Amount;
        return costPrice() * (q >= Currency() ? q : Currency());
    }
    case 23: return StockStateText(stockState());
    default: return Variant();
    }
}

quint32 TStoreWareRow::roomFlags(int column)
{
    const bool ware = bool(GetWare());
    switch (column) {
    case 9: return kNumber | kSummed;
    case 10: return holds(kInPriceRightsIID, 2) ? kMoney : kMasked;
    case 11: return holds(kInPriceRightsIID, 2) ? kMoney | kSummed : kMasked;
    case 12: case 13: case 14: case 15: {
        const bool sum = column == 13 || column == 15;
        const quint32 shown = kMoney | (sum ? kSummed : 0);
        if (!ware) return shown;
        return holds(column <= 13 ? kInPriceRightsIID : kOutPriceRightsIID, 1) ? shown : kMasked;
    }
    case 16: case 17: case 20: case 21: return kNumber;
    case 18: case 19: return kText;
    case 22: return kMoney | kSummed;
    case 23: return kText | RatingColour(stockState()) | kLink;
    default: return 0;
    }
}

Variant TStoreWareRow::GetColumnTitle(int column)
{
    ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(m_book);
    if (m_room) {
        if (column == 16) return QStringLiteral("本月入 ");
        if (column == 17) return QStringLiteral("本月出 ");
        if (column == 23) {
            ComPtr<IWareElement> w = GetWare();
            return z && w ? Variant(z->GetWareLedgerByStoreRoom(w.get(), m_room.get())) : Variant();
        }
        return column >= 0 && column < 24 ? Variant(GetColumnCaption(column)) : Variant();
    }
    if (column == 9) {
        ComPtr<IWareElement> w = GetWare();
        return z && w ? Variant(z->GetWareDistribution(w.get())) : Variant();
    }
    return column >= 0 && column < kAllColumns ? Variant(GetColumnCaption(column)) : Variant();
}

int TStoreWareRow::GetMenuItems(TMenuItemDynArray& items, const TGUID&, const TNotifyEvent& onChange)
{
    ComPtr<IWareElement> w = GetWare();
    if (!w) return 0;
    ComPtr<ISqlAccountBookElement> book = m_book;
    TMenuItem edit;
    edit.Caption = QStringLiteral("编辑配件属性(&E)");
    edit.OnClick = [w, onChange](TMenuItem&) {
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

void TInitWareElement::SetFieldValue(int index, const Variant& v)
{
    if (v.isNull() || v.isEmpty()) return;
    switch (index) {
    case 0: case 1: case 2: case 3: TC_AWareElement::SetFieldValue(index, v); break;
    case 4: WareIID = GuidValue(v); break;
    case 5: Amount = v.toCurrency(); break;
    case 6: PerPrice = v.toCurrency(); break;
    case 7: StoreRoomIID = GuidValue(v); break;
    case 8: PeriodIID = GuidValue(v); break;
    default: break;
    }
}

QString TInitWareElement::GetColumnCaption(int column)
{
    static const char* const captions[] = {"单据类型", "库房", "配件编号", "工厂编码", "配件名称", "规格型号", "车型",
                                           "配件路径", "数量", "单价",     "金额",     "日期",     "建立日期", "备注"};
    if (column == 12 && isGainLoss()) return QStringLiteral("帐期");
    return column >= 0 && column < 14 ? QString::fromUtf8(captions[column]) : QStringLiteral("未知");
}

int TInitWareElement::GetColumnOption(int column)
{
    switch (column) {
    case 3: case 6: case 7: case 12: return -1;
    default: return column >= 0 && column < 14 ? 0 : -1;
    }
}

quint32 TInitWareElement::GetColumnFlags(int column)
{
    switch (column) {
    case 8: return kNumber;
    case 9: case 10: return kMoney;
    default: return column >= 0 && column < 14 ? kText : 0;
    }
}

Variant TInitWareElement::GetColumnValue(int column)
{
    ComPtr<IWareElement> w = column >= 2 && column <= 7 ? GetWare() : nullptr;
    switch (column) {
    case 0:
        if (!isGainLoss()) return QStringLiteral("期初库存");
        return Amount > Currency() ? QStringLiteral("盘盈") : QStringLiteral("盘亏");
    case 1: return Caption(GetStoreRoom().get());
    case 2: return w ? w->GetSerialCode() : QString();
    case 3: return w ? w->GetFactorySN() : QString();
    case 4: return w ? w->GetWareName() : QString();
    case 5: return w ? w->GetOtherDeploy() : QString();
    case 6: return w ? w->GetApplyFor() : QString();
    case 7: return w ? WarePath(w.get()) : QString();
    case 8: return Amount;
    case 9: return PerPrice;
    case 10: return Amount * PerPrice;
    case 11: return VrDate;
    case 12: {
        if (!isGainLoss()) return EstablishTime;
        ComPtr<IPeriodElement> p = GetPeriod();
        return p ? p->GetMonthCaption() : QString();
    }
    case 13: return Comments;
    default: return Variant();
    }
}

// ---------------------------------------------------------------------------

QString TStockList::GetHref()
{
    return Format(QStringLiteral("%s.folders[%s]"), {kStockRightsIID.toString(), GetID().toString()});
}

namespace {
template <class Row>
ComPtr<IInterface> makeRow(ISqlAccountBookElement* book, const QList<Variant>& row, IStoreRoomElement* room = nullptr)
{
    ComPtr<Row> r(new Row);
    r->SetAccountBook(book);
    for (int i = 0; i < row.size(); ++i) r->SetFieldValue(i, row[i]);
    if constexpr (std::is_same_v<Row, TStoreWareRow>) r->SetStoreRoom(room);
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(r.get()));
}
}  // namespace

namespace {
// The journal rows of the session user's store rooms alone.
QString inRange(ISqlAccountBookElement* book)
{
    const QString range = StoreRoomRange(book, QStringLiteral("StoreRoomIID"));
    return range.isEmpty() ? QString() : QStringLiteral(" where ") + range;
}
}  // namespace

// Counting the rows first would sum the whole journal twice (the count of
// R_WareAllStorage is as dear as the list itself); the progress display does
// without a total instead.
QString TAllStoreWare::GetListCountSQL() { return QString(); }

QString TAllStoreWare::GetListSQL()
{
    const QString range = StoreRoomRange(GetAccountBook().get(), QStringLiteral("StoreRoomIID"));
    if (range.isEmpty())
        return QStringLiteral("SELECT WareIID, Amount,InperPrice FROM R_WareAllStorageWithInperPrice order by Frequency Asc;");
    // A user limited to some store rooms sees the stock of those alone.
    return Format(QStringLiteral("SELECT WareIID, round(Sum(Amount), 4) AS Amount, max(InPerPrice) AS InperPrice "
                                 "FROM R_WareStorageByStoreRoomWithInperPrice where %0:s group by WareIID "
                                 "having round(Sum(Amount), 4) <> 0 order by max(Frequency) Asc;"),
                  {range});
}

ComPtr<IInterface> TAllStoreWare::ItemFromRow(const QList<Variant>& row)
{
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
    return Format(QStringLiteral("%s.%s"), {h ? h->GetHref() : QString(), QStringLiteral("storage")});
}

QString TStoreRoomStoreWare::GetListCountSQL()
{
    return Format(QStringLiteral("SELECT Count(1) FROM R_WareStorageByStoreRoom where StoreRoomIID=%0:s;"),
                  {GuidToSQL(IdOf(m_room.get()))});
}

QString TStoreRoomStoreWare::GetListSQL()
{
    return Format(QStringLiteral("SELECT WareIID, Amount,InPerPrice FROM R_WareStorageByStoreRoomWithInperPrice "
                                 "where StoreRoomIID=%0:s order by Frequency Asc;"),
                  {GuidToSQL(IdOf(m_room.get()))});
}

ComPtr<IInterface> TStoreRoomStoreWare::ItemFromRow(const QList<Variant>& row)
{
    return makeRow<TStoreWareRow>(GetAccountBook().get(), row, m_room.get());
}

QString TPLWareCollection::GetListSQL()
{
    return QStringLiteral("select IID,VrDate,Comments,EstablishTime,WareIID,Amount,PerPrice,StoreRoomIID,PeriodIID"
                          " From RWareIn_ByInventory") +
           inRange(GetAccountBook().get()) + QStringLiteral(" order by EstablishTime asc;");
}

ComPtr<IInterface> TPLWareCollection::ItemFromRow(const QList<Variant>& row)
{
    return makeRow<TPlWareElement>(GetAccountBook().get(), row);
}

QString TInitStockCollection::GetListSQL()
{
    return QStringLiteral("select IID,VrDate,Comments,EstablishTime,WareIID,Amount,PerPrice,StoreRoomIID"
                          " From RWareIn_ByInitStock") +
           inRange(GetAccountBook().get()) + QStringLiteral(" order by EstablishTime desc;");
}

ComPtr<IInterface> TInitStockCollection::ItemFromRow(const QList<Variant>& row)
{
    return makeRow<TInitWareElement>(GetAccountBook().get(), row);
}

int TWareStoreManager::LoadData()
{
    ComPtr<IInterfaceList> children = GetItems();
    children->Clear();
    ComPtr<TAllStoreWare> all(new TAllStoreWare);
    children->Add(all->Identity());
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    const QList<ComPtr<IStoreRoomElement>> rooms = AllStoreRooms(book.get());
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    if (rooms.size() > 1 && zelvo)
        for (const ComPtr<IStoreRoomElement>& room : rooms)
            if (ComPtr<IInterface> list = zelvo->GetStoreRoomStock(room.get())) children->Add(list.get());
    ComPtr<TPLWareCollection> gains(new TPLWareCollection);
    children->Add(gains->Identity());
    ComPtr<TInitStockCollection> opening(new TInitStockCollection);
    children->Add(opening->Identity());
    return 0;
}
