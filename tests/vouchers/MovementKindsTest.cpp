// The movement kinds' names and the entry forms' item lists.

#include <gtest/gtest.h>

#include "vouchers/goods/MovementKinds.h"

namespace MovementKindsTestFile {

TEST(MovementKinds, EveryKindHasItsNameAndOthersLeaveTheTextAlone)
{
    // The texts are narrow literals, so the comparison decodes them with fromUtf8; this needs the
    // compiler to store them as UTF-8.
    const struct {
        TGUID id;
        const char* name;
    } cases[] = {
        {movement::kCreditPurchase, "挂账订购"}, {movement::kCashPurchase, "现款订购"},
        {movement::kWarrantyIn, "三包入库"},     {movement::kGiftIn, "赠送入库"},
        {movement::kOpeningStock, "期初库存"},   {movement::kCashSale, "现款销售"},
        {movement::kCreditSale, "挂账销售"},     {movement::kGiftOut, "赠送出库"},
        {movement::kWarrantyOut, "三包出库"},    {movement::kRepairUse, "维修领用"},
        {movement::kCompensationOut, "赔付出库"}, {movement::kOwnUse, "自用出库"},
        {movement::kStockCount, "盘点调整"},     {movement::kTransferIn, "调拨入库"},
        {movement::kTransferOut, "调拨出库"},
    };
    for (const auto& c : cases) {
        // A new empty string for each kind: a kind that GetCatalogName doesn't know would leave it
        // empty and fail, instead of passing on the previous name.
        QString name;
        GetCatalogName(c.id, name);
        EXPECT_EQ(name, QString::fromUtf8(c.name));
    }
    // Pins one kind to its literal GUID, since comparing the constants with each other would not
    // notice a changed value.
    EXPECT_EQ(cases[0].id.toString(), QStringLiteral("{876300FE-615E-491B-ABA7-C73306ECF289}"));
    for (const TGUID& other : {TGUID(), TGUID::create()}) {
        // The text starts non-empty so that clearing it for an unknown GUID fails too.
        QString name = QStringLiteral("as it was");
        GetCatalogName(other, name);
        EXPECT_EQ(name, QStringLiteral("as it was"));
    }
}

TEST(MovementKinds, FormItemsMapToKindsAndUnknownsToTheFirst)
{
    const TGUID inbound[] = {movement::kCreditPurchase, movement::kCashPurchase, movement::kWarrantyIn,
                             movement::kGiftIn, movement::kOpeningStock};
    // The form's captions are not all the catalog names: kCreditPurchase is 挂账购入 here but 挂账订购
    // from GetCatalogName.
    EXPECT_EQ(InboundCatalogCaptions(), (QStringList{QStringLiteral("挂账购入"), QStringLiteral("现款购入"),
                                                     QStringLiteral("三包入库"), QStringLiteral("赠送入库"),
                                                     QStringLiteral("期初库存")}));
    // Checks both directions, so item 3 gives kGiftIn and kGiftIn gives 3 again.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(InboundCatalogOfItem(i), inbound[i]);
        EXPECT_EQ(InboundItemOfCatalog(inbound[i]), i);
    }
    // The order is the item index. Stock count and the two transfers are in neither array.
    const TGUID outbound[] = {movement::kCashSale,  movement::kCreditSale,      movement::kGiftOut, movement::kWarrantyOut,
                              movement::kRepairUse, movement::kCompensationOut, movement::kOwnUse};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(OutboundCatalogOfItem(i), outbound[i]);
        EXPECT_EQ(OutboundItemOfCatalog(outbound[i]), i);
    }
    // One below the range, then 7, just past the last outbound item (6) and beyond the inbound
    // ones (0 to 4).
    for (int item : {-1, 7, 100}) {
        EXPECT_EQ(InboundCatalogOfItem(item), movement::kCreditPurchase);
        EXPECT_EQ(OutboundCatalogOfItem(item), movement::kCashSale);
    }
    // A voucher without kind (or of another kind) opens on the first item.
    for (const TGUID& other : {TGUID(), movement::kStockCount, movement::kCashSale}) EXPECT_EQ(InboundItemOfCatalog(other), 0);
    // Item 0 is also the true index of kCashSale, so a result of 0 doesn't show that the kind was
    // found.
    for (const TGUID& other : {TGUID(), movement::kCreditPurchase}) EXPECT_EQ(OutboundItemOfCatalog(other), 0);
}

}  // namespace MovementKindsTestFile
