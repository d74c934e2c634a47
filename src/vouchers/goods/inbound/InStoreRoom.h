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
};
