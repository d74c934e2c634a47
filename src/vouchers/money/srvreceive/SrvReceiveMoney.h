#pragma once

// The service receipt ("维修收款单"): money a customer pays for repair and
// service work into one of the company's capital accounts, with the number
// of the repair it pays typed as plain text. A money voucher as the receipt
// is, numbered by day, entered only by hand, and counted in the customer's
// service receivable.

#include "interfaces/KindCatalogue.h"
#include "vouchers/VoucherFolders.h"
#include "vouchers/money/MoneyVoucher.h"

inline constexpr TGUID kSrvReceiveMoneyKindIID = KindID(TKind::ServiceReceipts);

const TMoneyVoucherKind* SrvReceiveMoneyKind();
// The service receipts' lists in the navigator: this week, this month,
// last month, this year and all.
const TVoucherFolderSet* SrvReceiveMoneyFolders();

class TSrvReceiveMoneyElement : public TMoneyVoucher {
public:
    explicit TSrvReceiveMoneyElement(const TMoneyVoucherKind* kind = SrvReceiveMoneyKind()) : TMoneyVoucher(kind) {}
    ZELVO_CLASS(TSrvReceiveMoneyElement)

    ComPtr<ICustElement> GetCust() { return query<ICustElement>(GetCounterpart()); }
};

// The list row, and the entry form's working copy.
class TAdVSrvReceiveMoneyElement : public TSrvReceiveMoneyElement {
public:
    using TSrvReceiveMoneyElement::TSrvReceiveMoneyElement;
    ZELVO_CLASS(TAdVSrvReceiveMoneyElement)
};

class TSrchSrvReceiveMoneyElement : public TMoneySearchRow {
public:
    explicit TSrchSrvReceiveMoneyElement(const TMoneyVoucherKind* kind = SrvReceiveMoneyKind()) : TMoneySearchRow(kind)
    {
    }
    ZELVO_CLASS(TSrchSrvReceiveMoneyElement)
};

// The service receipts' navigator node.
class TSrvReceiveMoneyManager : public TVoucherFolderManager {
public:
    TSrvReceiveMoneyManager() : TVoucherFolderManager(SrvReceiveMoneyFolders()) {}
    ZELVO_CLASS(TSrvReceiveMoneyManager)
};
