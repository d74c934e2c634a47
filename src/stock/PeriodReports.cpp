#include "stock/PeriodReports.h"

#include "core/Format.h"
#include "product/ZelvoLookups.h"
#include "stock/Receivables.h"

using namespace stock;

namespace {

constexpr TGUID kAllPeriodStoreWareID = TGUID::literal("{3F7A0C52-9D4E-4B1A-8C6F-2E5D7B9A1C03}");
constexpr TGUID kStoreRoomPeriodStoreWareID = TGUID::literal("{B4E61D28-7C3F-4A95-9E0B-6D2A8F4C5E17}");
const TGUID kPeriodReportRights = KindID(TKind::Reports);
const TGUID kReceivablesLine = KindID(TKind::Receivables);

QString monthOf(IPeriodElement* period) { return period ? period->GetMonthCaption() : QString(); }

// The period's IID as the table functions take it: GUID text in quotes.
QString periodText(IPeriodElement* period)
{
    return QLatin1Char('\'') + (period ? period->GetID() : TGUID()).toString() + QLatin1Char('\'');
}

// A list made here, bound to the book that asked for it.
template <class T>
ComPtr<IInterface> bound(T* made, ISqlAccountBookElement* book)
{
    ComPtr<T> list(made);
    list->SetAccountBook(book);
    return ComPtr<IInterface>(list->Identity());
}

}  // namespace

// --- period stock -----------------------------------------------------------------

void TPeriodStoreWareRow::SetFieldValue(int index, const Variant& v)
{
    // The period price keeps its four places: the closing's own figure.
    if (index == 2) {
        if (!v.isNull() && !v.isEmpty()) InperPrice = v.toCurrency();
        return;
    }
    TStoreWareRow::SetFieldValue(index, v);
}

bool TPeriodStoreWareRow::costShown() { return UserHolds(GetAccountBook().get(), kInPriceRightsIID, 2); }

QString TPeriodStoreWareRow::GetColumnCaption(int column)
{
    if (column < 0 || column >= GetColumnCount()) return {};
    if (StoreRoom() && column == 10) return QStringLiteral("当期成本");
    return TStoreWareRow::GetColumnCaption(column);
}

int TPeriodStoreWareRow::GetColumnOption(int column)
{
    return column >= 0 && column < GetColumnCount() ? TStoreWareRow::GetColumnOption(column) : -1;
}

Variant TPeriodStoreWareRow::GetColumnValue(int column)
{
    if (column < 0 || column >= GetColumnCount()) return Variant();
    // The distribution over the store rooms is the quantity when the book
    // has one store room; the period keeps no per-room text otherwise.
    if (!StoreRoom() && column == 10) {
        if (!GetWare()) return 0;
        if (!m_roomCount) m_roomCount = int(AllStoreRooms(GetAccountBook().get()).size());
        return *m_roomCount == 1 ? Amount.toString() : QString();
    }
    return TStoreWareRow::GetColumnValue(column);
}

quint32 TPeriodStoreWareRow::GetColumnFlags(int column)
{
    static const quint32 all[] = {kText, kText, kText, kText, kText, kText, kText, kNumber, kText, kNumber,
                                  kText | kRight};
    static const quint32 room[] = {kText, kText, kText, kText, kText,   kText,
                                   kText, kNumber, kText, kNumber | kSummed, kMoney, kSummedMoney};
    if (StoreRoom()) return column >= 0 && column < 12 ? room[column] : 0;
    if (column >= 0 && column <= 10) return all[column];
    if (column == 11) return costShown() ? kMoney : kMasked;
    if (column == 12) return costShown() ? kSummedMoney : kMasked;
    return 0;
}

Variant TPeriodStoreWareRow::GetColumnTitle(int column)
{
    return column >= 0 && column < GetColumnCount() ? Variant(GetColumnCaption(column)) : Variant();
}

namespace {
ComPtr<IInterface> periodStockRow(ISqlAccountBookElement* book, IPeriodElement* period, IStoreRoomElement* room,
                                  const QList<Variant>& row)
{
    ComPtr<TPeriodStoreWareRow> r(new TPeriodStoreWareRow);
    r->SetAccountBook(book);
    r->SetPeriod(period);
    r->SetStoreRoom(room);
    for (int i = 0; i < row.size(); ++i) r->SetFieldValue(i, row[i]);
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(r.get()));
}
}  // namespace

TAllPeriodStoreWare::TAllPeriodStoreWare(IPeriodElement* period) : m_period(period)
{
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
    const QString range = StoreRoomRange(GetAccountBook().get(), QStringLiteral("StoreRoomIID"));
    if (range.isEmpty())
        return Format(QStringLiteral("SELECT WareIID, Amount,PeriodPrice FROM Fn_Period_WareStorage(%0:s) "
                                     "Fn_Period_WareStorage  order by Frequency Asc;"),
                      {periodText(m_period.get())});
    // A user limited to some store rooms sees the stock of those alone, as
    // in the running stock list.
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
    return Format(QStringLiteral("SELECT WareIID, Amount,PeriodPrice FROM P_WareStorage where (PeriodIID=%0:s) and "
                                 "(StoreRoomIID=%1:s) order by Frequency Asc;"),
                  {GuidToSQL(IdOf(m_period.get())), GuidToSQL(IdOf(StoreRoom().get()))});
}

ComPtr<IInterface> TStoreRoomPeriodStoreWare::ItemFromRow(const QList<Variant>& row)
{
    return periodStockRow(GetAccountBook().get(), m_period.get(), StoreRoom().get(), row);
}

// --- cost correction --------------------------------------------------------------

void TStockInperPriceInCorrectPeriodWareRow::SetFieldValue(int index, const Variant& v)
{
    if (v.isNull() || v.isEmpty()) return;
    switch (index) {
    case 0: SetID(GuidValue(v)); break;
    case 1: WareIID = GuidValue(v); break;
    case 2: PeriodPrice = v.toCurrency(); break;
    case 3: InSum = v.toCurrency(); break;
    case 4: InNum = v.toCurrency(); break;
    case 5: PriorPeriodStorageNum = v.toCurrency(); break;
    case 6: PriorPeriodStorageSum = v.toCurrency(); break;
    default: break;
    }
}

ComPtr<IWareElement> TStockInperPriceInCorrectPeriodWareRow::Ware() { return m_ware.Get(m_book.get(), WareIID); }

QString TStockInperPriceInCorrectPeriodWareRow::GetCaption()
{
    ComPtr<IWareElement> w = Ware();
    return w ? Format(QStringLiteral("%s %s"), {w->GetWareName(), w->GetSerialCode()}) : QString();
}

QString TStockInperPriceInCorrectPeriodWareRow::GetColumnCaption(int column)
{
    static const char* const captions[] = {"配件编号", "工厂编号",   "名称",         "规格型号", "产地",
                                           "车型",     "配件路径",   "单位",         "成本偏差额", "期初库存",
                                           "期初成本合计", "本期入库数", "本期入库金额", "期末成本单价"};
    return column >= 0 && column < 14 ? QString::fromUtf8(captions[column]) : QString();
}

int TStockInperPriceInCorrectPeriodWareRow::GetColumnOption(int column)
{
    static const int options[] = {0, -1, 0, 0, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0};
    return column >= 0 && column < 14 ? options[column] : -1;
}

quint32 TStockInperPriceInCorrectPeriodWareRow::GetColumnFlags(int column)
{
    static const quint32 flags[] = {kText, kText, kText, kText, kText, kText, kText, kText, kSummedMoney,
                                    kNumber, kMoney, kNumber, kMoney, kMoney};
    return column >= 0 && column < 14 ? flags[column] : 0;
}

Variant TStockInperPriceInCorrectPeriodWareRow::GetColumnValue(int column)
{
    ComPtr<IWareElement> w = column <= 7 ? Ware() : nullptr;
    switch (column) {
    case 0: return w ? w->GetSerialCode() : WareIID.toString();
    case 7: return w ? w->GetUnitName() : QString();
    case 8: return GetSum();
    case 9: return PriorPeriodStorageNum;
    case 10: return PriorPeriodStorageSum;
    case 11: return InNum;
    case 12: return InSum;
    case 13: return PeriodPrice;
    default: return column >= 1 && column <= 6 ? Variant(WareColumnText(w.get(), column)) : Variant();
    }
}

TPeriodStockInperPriceInCorrectList::TPeriodStockInperPriceInCorrectList(IPeriodElement* period) : m_period(period)
{
    SetID(TGUID::create());
}

QString TPeriodStockInperPriceInCorrectList::GetCaption()
{
    return Format(QStringLiteral("%s 配件成本纠偏表"), {monthOf(m_period.get())});
}

QString TPeriodStockInperPriceInCorrectList::GetListSQL()
{
    return Format(QStringLiteral("SELECT IID,WareIID, PeriodPrice,InSum,InNum,PriorPeriodStorageNum,PriorPeriodStorageSum "
                                 "FROM  P_WarePrice where  (PeriodIID=%0:s) and  "
                                 "(isNULL(InNum,0)+isNull(PriorPeriodStorageNum,0)=0) and "
                                 "(isNULL(InSum,0)+isNull(PriorPeriodStorageSum,0)<>0);"),
                  {GuidToSQL(IdOf(m_period.get()))});
}

ComPtr<IInterface> TPeriodStockInperPriceInCorrectList::ItemFromRow(const QList<Variant>& row)
{
    ComPtr<TStockInperPriceInCorrectPeriodWareRow> r(new TStockInperPriceInCorrectPeriodWareRow(GetAccountBook().get()));
    for (int i = 0; i < row.size(); ++i) r->SetFieldValue(i, row[i]);
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(r.get()));
}

// --- business report --------------------------------------------------------------

void TPeriodRptElement::SetFieldValue(int index, const Variant& v)
{
    if (v.isNull() || v.isEmpty()) return;
    switch (index) {
    case 0: CatalogTypeIID = GuidValue(v); break;
    case 1: CatalogIID = GuidValue(v); break;
    case 2: CatalogName = v.toString(); break;
    case 3: Amount = v.toCurrency(); break;
    case 4: Comments = v.toString(); break;
    case 5: Level = v.toInt(); break;
    default: break;
    }
}

QString TPeriodRptElement::GetColumnCaption(int column)
{
    static const char* const captions[] = {"     类别       ", "     金额      ", "     说明      "};
    return column >= 0 && column < 3 ? QString::fromUtf8(captions[column]) : QString();
}

// A line's amount is what its list would show: costs with the stock and the
// cost rights, a store room's only in the user's range and a sum over every
// room only for a user of every room; the receivables and payables with
// their report rights. An amount the user may not see is concealed (the
// views, exports and prints show "***") and opens no list.
bool TPeriodRptElement::AmountShown() const
{
    if (CatalogTypeIID == kStockRightsIID) {
        if (!UserHolds(m_book.get(), kStockRightsIID, 0) || !UserHolds(m_book.get(), kInPriceRightsIID, 2)) return false;
        if (CatalogIID == periodrpt::kCostCorrection) return true;
        if (CatalogIID == periodrpt::kPeriodEndStock || CatalogIID == periodrpt::kOpeningStock)
            return StoreRoomRange(m_book.get(), QStringLiteral("StoreRoomIID")).isEmpty();
        return StoreRoomAllowed(m_book.get(), CatalogIID);
    }
    if (CatalogIID == kReceivablesLine) return UserHolds(m_book.get(), kPeriodReportRights, 0);
    if (CatalogIID == periodrpt::kPayables) return UserHolds(m_book.get(), kPeriodReportRights, 1);
    return true;
}

Variant TPeriodRptElement::GetColumnValue(int column)
{
    switch (column) {
    case 0: return CatalogName;
    case 1: return AmountShown() ? Variant(Amount) : Variant();
    case 2: return Comments;
    default: return Variant();
    }
}

bool TPeriodRptElement::OpensList() const
{
    return CatalogTypeIID == kStockRightsIID || CatalogIID == kReceivablesLine || CatalogIID == periodrpt::kPayables;
}

quint32 TPeriodRptElement::GetColumnFlags(int column)
{
    constexpr quint32 kWide = 0x00080000;
    constexpr quint32 kBold = 0x00000001;
    switch (column) {
    case 0: return kText | kWide | (Level == 1 ? kBold : 0);
    // A concealed amount is no link: the views hand out nothing of it.
    case 1: return AmountShown() ? kMoney | (OpensList() ? kLink : 0) : kMasked;
    default: return kText;
    }
}

Variant TPeriodRptElement::GetColumnTitle(int column)
{
    if (column == 1 && AmountShown()) {
        ComPtr<IInterface> list = listBehind();
        return list ? Variant(list) : Variant();
    }
    return column == 0 || column == 2 ? Variant(GetColumnCaption(column)) : Variant();
}

// The stock lists come from the book's look-ups, which ask the stock right
// (and the store room of a user's range); the receivables and payables ask
// the report rights their running lists ask.
ComPtr<IInterface> TPeriodRptElement::listBehind()
{
    ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(m_book);
    if (!z || !m_period) return nullptr;
    if (CatalogTypeIID == kStockRightsIID) {
        if (CatalogIID == periodrpt::kPeriodEndStock) return z->GetPeriodStock(m_period.get());
        if (CatalogIID == periodrpt::kOpeningStock) {
            ComPtr<IPeriodElement> prior = m_period->GetPriorPeriod();
            return prior ? z->GetPeriodStock(prior.get()) : nullptr;
        }
        if (CatalogIID == periodrpt::kCostCorrection) {
            if (!UserHolds(m_book.get(), kStockRightsIID, 0)) return nullptr;
            return bound(new TPeriodStockInperPriceInCorrectList(m_period.get()), m_book.get());
        }
        ComPtr<IStoreRoomElement> room = CatalogIID.isNull() ? nullptr : z->GetStoreRoomElement(CatalogIID);
        return room ? z->GetStoreRoomPeriodStock(m_period.get(), room.get()) : nullptr;
    }
    const TBalanceSide* side = CatalogIID == kReceivablesLine  ? &PeriodReceivableSide()
                               : CatalogIID == periodrpt::kPayables ? &PeriodPayableSide()
                                                                    : nullptr;
    if (!side || !UserHolds(m_book.get(), kPeriodReportRights, side == &PeriodReceivableSide() ? 0 : 1)) return nullptr;
    return bound(new TBalanceList(*side, m_period.get()), m_book.get());
}

TPeriodRpt::TPeriodRpt(IPeriodElement* period) : m_period(period) { SetID(TGUID::create()); }

QString TPeriodRpt::GetCaption() { return Format(QStringLiteral("%s 经营报表"), {monthOf(m_period.get())}); }

QString TPeriodRpt::GetListSQL()
{
    return Format(QStringLiteral("select CatalogTypeIID,CatalogIID, CatalogName,Amount,Comments,Level From "
                                 "Fn_Rpt_Period(%0:s) Fn_Rpt_Period order by Freqency  asc"),
                  {periodText(m_period.get())});
}

ComPtr<IInterface> TPeriodRpt::ItemFromRow(const QList<Variant>& row)
{
    ComPtr<TPeriodRptElement> r(new TPeriodRptElement(GetAccountBook().get(), m_period.get()));
    for (int i = 0; i < row.size(); ++i) r->SetFieldValue(i, row[i]);
    return ComPtr<IInterface>(static_cast<IRichListItem*>(r.get()));
}
