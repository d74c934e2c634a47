#pragma once

// The payment's entry form ("配件付款单"): the money vouchers' form with the
// provider paid (its name is the picked provider's), its payable line and
// the purchase order's number, which is stored and not shown again.

#include "vouchers/money/FmMoneyVoucher.h"
#include "vouchers/money/payment/Payment.h"

class TFmWarePayMoney : public TFmMoneyVoucher {
    Q_OBJECT
public:
    explicit TFmWarePayMoney(ISqlAccountBookElement* book, QWidget* parent = nullptr);

    // The payment's names of the counterpart's button and edit.
    QPushButton*& bSelectProvider = bCounterpart;
    TElementEdit*& EProviderELement = ECounterpartElement;

protected:
    ComPtr<IInterface> pickCounterpart(const QString& text) override;
};
