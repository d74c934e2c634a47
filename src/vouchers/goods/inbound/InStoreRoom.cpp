#include "vouchers/goods/inbound/InStoreRoom.h"

#include "vouchers/goods/MovementKinds.h"

namespace {

TGoodsVoucherKind makeKind()
{
    using T = TBaseColumnType;
    using R = TVoucherColumnRole;
    TGoodsVoucherKind k;
    k.Table = QStringLiteral("V_InStoreRoom");
    k.TypeCaption = QStringLiteral("配件入库单");
    k.KindIID = kInStoreRoomKindIID;
    k.AuthorityIID = kInStoreRoomKindIID;
    // The movement kind is written by updates too: a draft whose kind was
    // changed must post rows of the kind the voucher keeps.
    k.Columns += QList<TVoucherColumn>{{QStringLiteral("Provider_IID"), T::Guid},
                                       {QStringLiteral("StoreRoomIID"), T::Guid},
                                       {QStringLiteral("EmployeeName"), T::Text, R::Own, true, true, 50},
                                       {QStringLiteral("WareSetXML"), T::Text},
                                       {QStringLiteral("WareSetSummary"), T::Text, R::Own, true, true, 100},
                                       {QStringLiteral("WareAmount"), T::Money},
                                       {QStringLiteral("WareAmountbeforeDiscount"), T::Money},
                                       {QStringLiteral("WareNumber"), T::Money},
                                       {QStringLiteral("WaresetLineCnt"), T::Integer},
                                       {QStringLiteral("FirstPayed"), T::Money},
                                       {QStringLiteral("CatalogIID"), T::Guid},
                                       {QStringLiteral("PeriodIID"), T::Guid, R::Own, false, false}};
    k.StockTable = QStringLiteral("RWareIn");
    k.MonthlyNumbers = true;
    // Rechecked vouchers are unchecked before voiding; no red reversal.
    k.StatusMasks = {{-1, 0x47}, {0, 0x0A}, {1, 0x10}, {-2, 0x40}};
    k.InvalidatedStatus = {{-1, -2}, {0, -5}, {1, -5}};
    k.JournalRows = true;
    k.Inbound = true;
    k.OrganColumn = QStringLiteral("Provider_IID");
    k.OrganType = kOrganProvider;
    k.SummaryElement = QStringLiteral("InStoreRoom");
    k.SummaryAttributes = {QStringLiteral("EmployeeName")};
    k.LinesRowKind = kInStoreRoomRowKind;
    k.DraftsCaption = QStringLiteral("所有配件入库草稿");
    k.DraftsDescription = QStringLiteral("所有入库草稿  ");
    k.NewRow = [] { return static_cast<TGoodsVoucher*>(new TInStoreRoomElement); };
    return k;
}

}  // namespace

const TGoodsVoucherKind* InStoreRoomKind()
{
    static const TGoodsVoucherKind kind = makeKind();
    static const bool registered = (RegisterVoucherKind(&kind), true);
    (void)registered;
    return &kind;
}

TInStoreRoomElement::TInStoreRoomElement() : TGoodsVoucher(InStoreRoomKind()) {}

void TInStoreRoomElement::Reset()
{
    TGoodsVoucher::Reset();
    for (const char* c : {"Provider_IID", "StoreRoomIID", "EmployeeName", "WareSetXML", "WareSetSummary", "WareAmount",
                          "WareAmountbeforeDiscount", "FirstPayed"})
        SetField(QString::fromLatin1(c), Variant());
}
