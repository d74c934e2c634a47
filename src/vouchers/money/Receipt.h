#pragma once

// The receipt ("配件收款单"): money received from a customer into one of the
// company's capital accounts. Entered by hand, or written by an outbound
// voucher's cash settlement, which alone may void it again.

#include "vouchers/VoucherFolders.h"
#include "vouchers/money/MoneyVoucher.h"
#include "interfaces/KindCatalogue.h"

inline constexpr TGUID kReceiptKindIID = KindID(TKind::Receipts);

const TMoneyVoucherKind* ReceiptKind();
// The receipts' lists in the navigator.
const TVoucherFolderSet* ReceiptFolders();

class TWareReceiveMoneyElement : public TMoneyVoucher {
public:
    explicit TWareReceiveMoneyElement(const TMoneyVoucherKind* kind = ReceiptKind()) : TMoneyVoucher(kind) {}
    ZELVO_CLASS(TWareReceiveMoneyElement)

    ComPtr<ICustElement> GetCust() { return query<ICustElement>(GetCounterpart()); }
    QString GetSummary() { return MoneyKind()->Summary; }
};

class TAdvWareReceiveMoneyElement : public TWareReceiveMoneyElement {
public:
    using TWareReceiveMoneyElement::TWareReceiveMoneyElement;
    ZELVO_CLASS(TAdvWareReceiveMoneyElement)
};

class TSrchWareReceiveMoneyElement : public TMoneySearchRow {
public:
    explicit TSrchWareReceiveMoneyElement(const TMoneyVoucherKind* kind = ReceiptKind()) : TMoneySearchRow(kind) {}
    ZELVO_CLASS(TSrchWareReceiveMoneyElement)
};

// The receipts' navigator node.
class TWareReceiveMoneyManager : public TVoucherFolderManager {
public:
    TWareReceiveMoneyManager() : TVoucherFolderManager(ReceiptFolders()) {}
    ZELVO_CLASS(TWareReceiveMoneyManager)
};
