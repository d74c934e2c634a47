#pragma once

// The payment ("配件付款单"): money paid to a provider out of one of the
// company's capital accounts. Built as the receipt with the provider in the
// customer's place; numbered by day; no other voucher writes one. What it
// pays lowers what is owed to the provider.

#include "interfaces/KindCatalogue.h"
#include "vouchers/VoucherFolders.h"
#include "vouchers/money/MoneyVoucher.h"

inline constexpr TGUID kPaymentKindIID = KindID(TKind::Payments);

const TMoneyVoucherKind* PaymentKind();
// The payments' lists in the navigator.
const TVoucherFolderSet* PaymentFolders();

class TWarePayMoneyElement : public TMoneyVoucher {
public:
    explicit TWarePayMoneyElement(const TMoneyVoucherKind* kind = PaymentKind()) : TMoneyVoucher(kind) {}
    ZELVO_CLASS(TWarePayMoneyElement)

    ComPtr<IProviderElement> GetProvider() { return query<IProviderElement>(GetCounterpart()); }
    QString GetSummary() { return MoneyKind()->Summary; }
};

class TAdVWarePayMoneyElement : public TWarePayMoneyElement {
public:
    using TWarePayMoneyElement::TWarePayMoneyElement;
    ZELVO_CLASS(TAdVWarePayMoneyElement)
};

class TSrchWarePayMoneyElement : public TMoneySearchRow {
public:
    explicit TSrchWarePayMoneyElement(const TMoneyVoucherKind* kind = PaymentKind()) : TMoneySearchRow(kind) {}
    ZELVO_CLASS(TSrchWarePayMoneyElement)
};

// The payments' navigator node.
class TWarePayMoneyManager : public TVoucherFolderManager {
public:
    TWarePayMoneyManager() : TVoucherFolderManager(PaymentFolders()) {}
    ZELVO_CLASS(TWarePayMoneyManager)
};
