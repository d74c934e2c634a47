#pragma once

// The stock transfer's entry form: the goods-voucher form with two store-room
// boxes (giving, receiving) and no counterpart or movement kind. Saving
// checks, in this order, the number, that the two rooms differ, that the
// user may enter vouchers of each room and the lines; a posted transfer
// then meets the giving room's stock (unless the user may take stock below
// zero) and OK asks before posting. A chosen ware's line is priced at the
// ware's cost price.

#include "vouchers/goods/FmGoodsVoucher.h"
#include "vouchers/goods/transfer/MoveWare.h"

class TFmMoveWare : public TFmGoodsVoucher {
    Q_OBJECT
public:
    explicit TFmMoveWare(ISqlAccountBookElement* book, QWidget* parent = nullptr);

    TElmentListCombo* EFromstoreRoom;
    TElmentListCombo* ETostoreRoom;

protected:
    ComPtr<IInterface> acceptOrgan(const ComPtr<IInterface>&) override { return nullptr; }
    bool linePrice(IWareElement* ware, Currency& price) override;
    bool lineRulesPass(int& row, QString& text) override;
};
