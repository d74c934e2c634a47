#pragma once

// The receipt's entry form ("配件收款单"): the money vouchers' form with the
// paying customer, its receivable line and the outbound voucher's number.

#include "vouchers/money/FmMoneyVoucher.h"
#include "vouchers/money/Receipt.h"

class TFmWareReceiveMoney : public TFmMoneyVoucher {
    Q_OBJECT
public:
    explicit TFmWareReceiveMoney(ISqlAccountBookElement* book, QWidget* parent = nullptr);

    // The receipt's names of the counterpart's button and edit.
    QPushButton*& bSelectCust = bCounterpart;
    TElementEdit*& ECustElement = ECounterpartElement;

protected:
    ComPtr<IInterface> pickCounterpart(const QString& text) override;
};
