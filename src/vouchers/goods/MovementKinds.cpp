/*
 * Maps movement-kind GUIDs to display names and to positions in the inbound and outbound kind
 * lists. A position is an index into a fixed GUID array, so captions must keep that array's order.
 * Stock count and the two transfers have names but no position, so looking one up gives item 0.
 */
#include "vouchers/goods/MovementKinds.h"

#include <QStringList>

namespace {

struct TMovementKind {
    TGUID id;
    const char* name;
};

const TMovementKind kKinds[] = {
    {movement::kCreditPurchase, "挂账订购"}, {movement::kCashPurchase, "现款订购"},
    {movement::kWarrantyIn, "三包入库"},     {movement::kGiftIn, "赠送入库"},
    {movement::kOpeningStock, "期初库存"},   {movement::kCashSale, "现款销售"},
    {movement::kCreditSale, "挂账销售"},     {movement::kGiftOut, "赠送出库"},
    {movement::kWarrantyOut, "三包出库"},    {movement::kRepairUse, "维修领用"},
    {movement::kCompensationOut, "赔付出库"}, {movement::kOwnUse, "自用出库"},
    {movement::kStockCount, "盘点调整"},     {movement::kTransferIn, "调拨入库"},
    {movement::kTransferOut, "调拨出库"},
};

// InboundCatalogCaptions repeats this order by hand, so change both together: item 2 is
// kWarrantyIn in each.
const TGUID kInbound[] = {movement::kCreditPurchase, movement::kCashPurchase, movement::kWarrantyIn,
                          movement::kGiftIn, movement::kOpeningStock};
const TGUID kOutbound[] = {movement::kCashSale, movement::kCreditSale,      movement::kGiftOut, movement::kWarrantyOut,
                           movement::kRepairUse, movement::kCompensationOut, movement::kOwnUse};

template <size_t N>
TGUID ofItem(const TGUID (&kinds)[N], int item)
{
    return item >= 0 && item < int(N) ? kinds[item] : kinds[0];
}

template <size_t N>
int itemOf(const TGUID (&kinds)[N], const TGUID& id)
{
    for (size_t i = 0; i < N; ++i)
        if (kinds[i] == id) return int(i);
    // Looks the same as a match at index 0, so callers cannot tell an unknown kind from the first.
    return 0;
}

}  // namespace

void GetCatalogName(const TGUID& catalogIID, QString& name)
{
    for (const TMovementKind& k : kKinds)
        if (k.id == catalogIID) {
            name = QString::fromUtf8(k.name);
            return;
        }
}

QStringList InboundCatalogCaptions()
{
    // The first two captions differ from GetCatalogName's names for these kinds, so building the
    // list from kKinds would change its texts.
    return {QStringLiteral("挂账购入"), QStringLiteral("现款购入"), QStringLiteral("三包入库"), QStringLiteral("赠送入库"),
            QStringLiteral("期初库存")};
}

TGUID InboundCatalogOfItem(int item) { return ofItem(kInbound, item); }
int InboundItemOfCatalog(const TGUID& catalogIID) { return itemOf(kInbound, catalogIID); }
QStringList OutboundCatalogCaptions()
{
    QStringList captions;
    // A kind added to kOutbound also needs a kKinds entry, or its caption stays empty.
    for (const TGUID& id : kOutbound) {
        QString name;
        GetCatalogName(id, name);
        captions << name;
    }
    return captions;
}

TGUID OutboundCatalogOfItem(int item) { return ofItem(kOutbound, item); }
int OutboundItemOfCatalog(const TGUID& catalogIID) { return itemOf(kOutbound, catalogIID); }
