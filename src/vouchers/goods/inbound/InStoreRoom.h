#pragma once

// The inbound store-room voucher ("配件入库单"): goods received from one
// provider into one store room. A goods-voucher description; posting writes
// one RWareIn row per goods line.

#include "vouchers/goods/GoodsVoucher.h"
#include "interfaces/KindCatalogue.h"

inline constexpr TGUID kInStoreRoomKindIID = KindID(TKind::Inbound);

const TGoodsVoucherKind* InStoreRoomKind();

class TInStoreRoomElement : public TGoodsVoucher {
public:
    TInStoreRoomElement();
    ZELVO_CLASS(TInStoreRoomElement)

    // The engine's reset, then the provider, store room, employee, lines and
    // amounts are cleared; remarks and the movement kind stay for the next
    // voucher.
    void Reset() override;

    // The page adds the price and kind adjustments and the cost check, the
    // list row and the print page the cost check.
    int OwnMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // The settled amount: refused but for a posted voucher, then the price
    // dialog, then AdjustPriceTo. 0 done, 1 refused or cancelled, E_FAIL.
    int AdjustPrice();
    // The amount, with the explanation appended to the remarks, while the
    // voucher is posted and in the period it was read in; the stock rows
    // keep their prices.
    int AdjustPriceTo(Currency amount, const QString& explanation, bool silent);
};
