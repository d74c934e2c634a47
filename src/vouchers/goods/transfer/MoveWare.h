#pragma once

// The stock transfer ("配件调拨单"): goods moved from one of the company's
// store rooms (FromStoreRoomIID) to another (ToStoreRoomIID). A goods-voucher
// description of two rooms: posting writes per goods line an RWareIn row for
// the receiving room and an RWareOut row for the giving one, the giving
// room's stock guarded inside the posting transaction; lines are priced at
// the ware's cost price; numbers run by day.

#include "vouchers/goods/GoodsVoucher.h"
#include "interfaces/KindCatalogue.h"

inline constexpr TGUID kMoveWareKindIID = KindID(TKind::Transfers);

const TGoodsVoucherKind* MoveWareKind();

class TMoveWareElement : public TGoodsVoucher {
public:
    TMoveWareElement();
    ZELVO_CLASS(TMoveWareElement)

    // The engine's reset, then both rooms, the employee, the lines and the
    // amount are cleared.
    void Reset() override;

    ComPtr<IStoreRoomElement> GetFromStoreRoom() { return StoreRoom(QStringLiteral("FromStoreRoomIID")); }
    ComPtr<IStoreRoomElement> GetToStoreRoom() { return StoreRoom(QStringLiteral("ToStoreRoomIID")); }

    // The page's goods-line menu; the list row's and print page's
    // "成本核算(&R)": the transfer's amount against its lines' cost.
    int OwnMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;
};
