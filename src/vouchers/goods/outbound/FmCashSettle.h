#pragma once

// "现结": how much of an outbound voucher the customer paid on the spot, the
// whole voucher ("全款结清", the price edit's amount) or a part of it
// ("部分结算", the amount edit shown only then). The amount must lie between
// zero and the voucher's amount and carry its sign: a receipt of more than
// the voucher, or of the wrong sign, is no settlement of it.

#include "vouchers/goods/FmVoucherAdjust.h"

class QRadioButton;

class TFmCashSettle : public TFmVoucherAdjust {
    Q_OBJECT
public:
    explicit TFmCashSettle(QWidget* parent = nullptr);

    // The voucher's amount: the price edit's first value and the bound of
    // the settled amount.
    void SetVoucherAmount(Currency amount);
    bool Validate() override;
    Currency GetSettleAmount() const;
    // "全款结清", or "部分结算 <amount>".
    QString GetSettleText() const;

    TMoneyEdit* ESettlePrice = nullptr;
    QRadioButton* RSettleAll = nullptr;
    QRadioButton* RSettlesome = nullptr;
    QLabel* LSettleAmount = nullptr;
    TMoneyEdit* ESettleAmount = nullptr;

private:
    void applyChoice();
    Currency m_amount;
};
