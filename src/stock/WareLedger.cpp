#include "stock/WareLedger.h"

#include "core/Format.h"
#include "core/HtmlHelpers.h"
#include "framework/opclass/CollectoinOp.h"
#include "vouchers/goods/MovementKinds.h"

using namespace stock;

namespace {
const QString kLedgerColumns = QStringLiteral(
    "IID,VrDate,Comments,EstablishTime,        Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,CatalogIID,VIID,"
    "VTypeIID,VDiscount,VSN,VSummyXML,PeriodIID");
}  // namespace

bool TC_AWareElement::IsInbound(const TGUID& c)
{
    using namespace movement;
    for (const TGUID& out : {kCreditSale, kCashSale, kGiftOut, kWarrantyOut, kRepairUse, kCompensationOut, kOwnUse,
                             kTransferOut})
        if (c == out) return false;
    return true;
}

void TC_AWareElement::SetFieldValue(int index, const Variant& v)
{
    if (v.isNull() || v.isEmpty()) return;
    switch (index) {
    case 0: IID = GuidValue(v); SetID(IID); break;
    case 1: VrDate = v.toDateTime(); break;
    case 2: Comments = v.toString(); break;
    case 3: EstablishTime = v.toDateTime(); break;
    case 4: Amount = v.toCurrency(); break;
    case 5: PerPrice = v.toCurrency(); break;
    case 6: StoreRoomIID = GuidValue(v); break;
    case 7: OrganIID = GuidValue(v); break;
    case 8: OrganType = v.toInt(); break;
    case 9: CatalogIID = GuidValue(v); break;
    case 10: VIID = GuidValue(v); break;
    case 11: VTypeIID = GuidValue(v); break;
    case 12: VDiscount = v.toCurrency(); break;
    case 13: VSN = v.toString(); break;
    case 14: VSummyXML = v.toString(); break;
    case 15: PeriodIID = GuidValue(v); break;
    default: break;
    }
}

ComPtr<IWareElement> TC_AWareElement::GetWare()
{
    if (!m_ware || m_ware->GetID() != WareIID) m_ware = BookWare(m_book.get(), WareIID);
    return m_ware;
}

ComPtr<IStoreRoomElement> TC_AWareElement::GetStoreRoom()
{
    if (!m_room || m_room->GetID() != StoreRoomIID) {
        ComPtr<IZelvoAccountBookElement> z = query<IZelvoAccountBookElement>(m_book);
        m_room = z && !StoreRoomIID.isNull() ? z->GetStoreRoomElement(StoreRoomIID) : nullptr;
    }
    return m_room;
}

ComPtr<IOrganElement> TC_AWareElement::GetOrgan()
{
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

QString TC_AWareElement::GetColumnCaption(int column)
{
    static const char* const captions[] = {"单据类型", "单据编号", "库房",     "公司名称", "配件编号", "配件名称",
                                           "规格型号", "产地",     "单位",     "数量",     "绝对数量", "库存余量",
                                           "当期成本", "单价",     "金额",     "单据日期", "过账日期"};
    return column >= 0 && column < 17 ? QString::fromUtf8(captions[column]) : QStringLiteral("未知");
}

int TC_AWareElement::GetColumnOption(int column)
{
    switch (column) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 9: case 13: case 14: case 15: case 16: return 0;
    default: return -1;
    }
}

bool TC_AWareElement::priceVisible()
{
    // An outbound voucher's price is a sale price.
    return VTypeIID == kOutStoreRoomKindIID ? UserHolds(m_book.get(), kOutPriceRightsIID, 1)
                                            : UserHolds(m_book.get(), kInPriceRightsIID, 2);
}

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

quint32 TC_AWareElement::GetColumnFlags(int column)
{
    switch (column) {
    case 9: case 11: return kNumber;
    case 10: return kNumber | kSummed;
    case 12: return UserHolds(m_book.get(), kInPriceRightsIID, 2) ? kMoney : 0x2000000;
    case 13: case 14: return priceVisible() ? kMoney : 0x2000000;
    default: return kText;
    }
}

Variant TC_AWareElement::GetColumnValue(int column)
{
    ComPtr<IWareElement> w = column >= 4 && column <= 8 ? GetWare() : nullptr;
    switch (column) {
    case 0: {
        QString name;
        GetCatalogName(CatalogIID, name);
        return name;
    }
    case 1: return VSN;
    case 2: return Caption(GetStoreRoom().get());
    case 3: {
        ComPtr<IOrganElement> organ = GetOrgan();
        return organ ? organ->GetCaption() : Comments;
    }
    case 4: return w ? w->GetSerialCode() : QString();
    case 5: return w ? w->GetWareName() : QString();
    case 6: return w ? w->GetOtherDeploy() : QString();
    case 7: return w ? w->GetManufacturerName() : QString();
    case 8: return w ? w->GetUnitName() : QString();
    case 9: return Amount;
    case 10: return SignedAmount();
    case 11: return Balance;
    case 12: return UserHolds(m_book.get(), kInPriceRightsIID, 2) ? Variant(rowCost()) : Variant(QString());
    case 13: return priceVisible() ? Variant(PerPrice) : Variant(QStringLiteral("***"));
    case 14: return priceVisible() ? Variant(Amount * PerPrice) : Variant(QStringLiteral("***"));
    case 15: return VrDate;
    case 16: return EstablishTime;
    default: return Variant();
    }
}

// ---------------------------------------------------------------------------

TC_AWareCollection::TC_AWareCollection(IWareElement* ware, const QString& roomFilter)
    : m_ware(ware), m_roomFilter(roomFilter)
{
    SetID(kWareLedgerID);
    // By the voucher date, oldest first.
    ListItemOp()->SetDefaultSort(15, 1);
}

TC_AOutWareCollection::TC_AOutWareCollection(IWareElement* ware) : TC_AWareCollection(ware)
{
    ListItemOp()->SetDefaultSort(14, 1);
}

QString TC_AWareCollection::GetCaption()
{
    return m_ware ? Format(QStringLiteral("%s往来明细"), {m_ware->GetCaption()}) : QStringLiteral("往来明细");
}

QString TC_AWareCollection::GetDescription() { return TC_AWareCollection::GetCaption(); }

QString TC_AWareCollection::GetHref()
{
    if (!m_ware) return {};
    ComPtr<IHrefElement> h = query<IHrefElement>(m_ware);
    const QString item = h ? h->GetHref() : FormatItemPath(kWaresIID, m_ware->GetID());
    return Format(QStringLiteral("%s.folders[%s]"), {item, GetID().toString()});
}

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
    return QStringLiteral("select ") + kLedgerColumns + QStringLiteral(" From RWareIODetail  ") + where() +
           QStringLiteral(" order by VrDate asc, EstablishTime asc;");
}

QString TC_AOutWareCollection::GetListSQL()
{
    return QStringLiteral("select ") + kLedgerColumns +
           Format(QStringLiteral(" From R_WareOut  where WareIID=%0:s order by VrDate asc, EstablishTime asc;"),
                  {GuidToSQL(m_ware ? m_ware->GetID() : TGUID())});
}

ComPtr<IInterface> TC_AWareCollection::ItemFromRow(const QList<Variant>& row)
{
    ComPtr<TC_AWareElement> e(new TC_AWareElement);
    e->SetAccountBook(GetAccountBook().get());
    for (int i = 0; i < row.size(); ++i) e->SetFieldValue(i, row[i]);
    if (m_ware) e->WareIID = m_ware->GetID();
    if (keepsBalance()) {
        m_total += e->SignedAmount();
        e->Balance = m_total;
    }
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(e.get()));
}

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
