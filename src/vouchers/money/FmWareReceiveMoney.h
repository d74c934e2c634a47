#pragma once

// The receipt's entry form ("配件收款单"): the money vouchers' form with the
// paying customer, its receivable line and the outbound voucher's number.
// Every kind of money received from a customer is entered in it: a kind gives
// its texts, its working copy and the customer's balance line.

#include "vouchers/money/FmMoneyVoucher.h"
#include "vouchers/money/Receipt.h"

class TCustElement;

// The receipt's texts, for a kind that changes some of them.
TMoneyFormText ReceiptFormText();

class TFmWareReceiveMoney : public TFmMoneyVoucher {
    Q_OBJECT
public:
    explicit TFmWareReceiveMoney(ISqlAccountBookElement* book, QWidget* parent = nullptr);

    // The receipt's names of the counterpart's button and edit.
    QPushButton*& bSelectCust = bCounterpart;
    TElementEdit*& ECustElement = ECounterpartElement;

protected:
    // working: the kind's list row, the form's working copy.
    TFmWareReceiveMoney(ISqlAccountBookElement* book, const TMoneyFormText& text, ComPtr<TMoneyVoucher> working,
                        QWidget* parent);
    ComPtr<IInterface> pickCounterpart(const QString& text) override;
    // "应收R=销售S-已收P+期初O".
    virtual QString balanceLine(TCustElement* cust);
};
