#pragma once

// The outbound store-room voucher ("配件出库单"): goods issued from one store
// room to one customer. A goods-voucher description; posting writes one
// RWareOut row per goods line, guarded by the user's outbound rules (without
// right 0 the batch fails when a ware's stock in the store room would fall
// below zero by the time it runs: the engine's stock guard).

#include "vouchers/goods/GoodsVoucher.h"
#include "interfaces/KindCatalogue.h"

inline constexpr TGUID kOutStoreRoomKindIID = KindID(TKind::Outbound);
// The outbound rules: 0 stock may go negative, 1 sell at the retail price,
// 2 negative quantities may be issued.
inline constexpr TGUID kOutWareRulesIID = KindID(TKind::OutboundRules);
inline constexpr int kRuleNegativeStock = 0;
inline constexpr int kRuleFixedPrice = 1;
inline constexpr int kRuleNegativeQuantity = 2;

const TGoodsVoucherKind* OutStoreRoomKind();

// What the outbound rules say of a voucher's lines before it is posted.
struct TOutLineRefusal {
    enum Kind { None, InvalidLine, OverStock, NegativeQuantity } What = None;
    // The refused line (from 0) and its ware's name.
    int Row = -1;
    QString WareName;
};

// The rules over the lines of one store room: first a line naming a ware
// that is gone; then, without right 0, the first line at which the lines of
// its ware so far issue more than the store room holds; then, without
// right 2, the first line of a negative quantity.
TOutLineRefusal CheckOutboundLines(IZelvoAccountBookElement* book, IAccountElement* user, IWareSet* lines,
                                   const TGUID& storeRoom);

class TOutStoreRoomElement : public TGoodsVoucher {
public:
    TOutStoreRoomElement();
    ZELVO_CLASS(TOutStoreRoomElement)

    // The engine's reset, then the customer, store room, movement kind,
    // employee, lines and amounts are cleared.
    void Reset() override;

    // Another live voucher (any status but the deleted mark) holds the
    // number; true also when the test could not run.
    bool SNExists(const QString& sn);

    // The engine's test and the outbound rules of the current user.
    bool CanPost(QString& reason) override;
    // The engine's test; then a cash-settled voucher is refused.
    bool CanInvalidate(QString& reason) override;

    // The cost of the lines (the engine's).
    Currency GetCost() { return GetLinesCost(); }

    // The 21 columns of the outbound lists' rows.
    Variant GetOwnColumnTitle(int column) override;

    // The list row's menu adds "利润核算(&R)".
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;
    // The profit box: cost, gross profit and its rate.
    int ShowProfit();
    QString ProfitText();

    ComPtr<ICustElement> GetCust();
    ComPtr<IStoreRoomElement> GetStoreRoom();

protected:
    // The fixed-price lines for a user who must sell at the retail price.
    TGUID EditRowKind() override;

private:
    bool hasRule(int right);
};
