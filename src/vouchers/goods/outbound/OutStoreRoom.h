#pragma once

// The outbound store-room voucher ("配件出库单"): goods issued from one store
// room to one customer. A goods-voucher description; posting writes one
// RWareOut row per goods line, guarded by the user's outbound rules (without
// right 0 the batch fails when a ware's stock in the store room would fall
// below zero by the time it runs: the engine's stock guard).

#include "vouchers/goods/GoodsVoucher.h"
#include "interfaces/KindCatalogue.h"

inline constexpr TGUID kOutboundSettlingIID = KindID(TKind::OutboundSettling);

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

    // The cost of the lines at the cost prices of the voucher's period.
    Currency GetCost() { return GetLinesCost(); }

    // The 21 columns of the outbound lists' rows.
    Variant GetOwnColumnTitle(int column) override;

    // The page adds the cash settlement and the two adjustments, the page,
    // the list row and the print page the profit box.
    int OwnMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;
    // The profit the list's columns and the profit box both show: the cost
    // of the goods (a closed voucher's as its closing stamped it), the
    // amount over it, and amount / cost - 1 to a tenth of a per cent (0
    // when the cost is 0).
    struct TProfit {
        Currency Cost;
        Currency Margin;
        double Rate = 0;
    };
    TProfit Profit();
    // The profit box: cost, gross profit and its rate.
    int ShowProfit();
    QString ProfitText();

    // --- cash settlement (the right group "出库结算": 0 settle, 1 undo, 2
    // price adjustment). Each command: 0 done, 1 cancelled or refused,
    // E_FAIL when the database refused it.
    // The right, the dialog, then SettleInCash.
    int CashSettle();
    // The settled amount on the voucher, a posted receipt of it pointing
    // back here with its new-log row, and the reply row, in one
    // transaction; only while the voucher is unsettled and posted or
    // rechecked, and only for an amount between zero and the voucher's
    // amount, of its sign.
    int SettleInCash(Currency amount, const QString& settleText, bool silent);
    // The right, the receipt's period, the question, then UndoSettlement.
    int UndoCashSettle();
    // The settled amount back to 0, the live receipt voided with its log
    // row, and the reply row, in one transaction; only while the voucher
    // holds the amount it was read with and the receipt is in no period.
    int UndoSettlement(bool silent);
    // The live receipt of the settlement and its period; null when none.
    TGUID GetReceiptIID();
    TGUID GetReceiptPeriodIID();
    // The receipt's insert (posted, cash, on the given account) and its
    // new-log row.
    QString BuildReceiptSQL(const QString& sn, const TGUID& receipt, const TGUID& account, Currency amount);
    // The receipt's number in the daily form of the business date.
    HRESULT NewReceiptSN(QString& sn);

    // --- adjustments
    // The right, the price dialog, then AdjustPriceTo.
    int AdjustPrice();
    // The settlement amount and the stock rows' discount factor with the
    // reply row, while the voucher is posted and in no period.
    int AdjustPriceTo(Currency amount, const QString& reason, bool silent);
    // amount / WareAmountbeforeDiscount to four decimals; 1 without a
    // lines' total.
    Currency DiscountRateFor(Currency amount);

    ComPtr<ICustElement> GetCust();
    ComPtr<IStoreRoomElement> GetStoreRoom();

protected:
    // The fixed-price lines for a user who must sell at the retail price.
    TGUID EditRowKind() override;

private:
    bool hasRule(int right);
    // The settling right, or the refusal box.
    bool maySettle(int right);
};
