#pragma once

// The general money voucher ("一般资金凭证"): money received from or paid to
// any counterpart - a customer, a provider, a cooperating unit, a store
// room or a department - booked on an income or expense account heading
// and on one capital account. The heading's direction, stored with the
// voucher, signs its sum: income counts up, expense down.

#include "interfaces/KindCatalogue.h"
#include "vouchers/VoucherFolders.h"
#include "vouchers/money/MoneyVoucher.h"

inline constexpr TGUID kCommJournalAccountKindIID = KindID(TKind::MoneyVouchers);

// The kinds of counterpart a general money voucher may name: the stored
// OrganType and the kind whose element it names.
struct TMoneyCounterpartKind {
    int OrganType;
    TKind Kind;
};
inline constexpr TMoneyCounterpartKind kMoneyCounterpartKinds[] = {
    {kOrganCustomer, TKind::Customers},   {kOrganProvider, TKind::Providers},
    {kOrganRefOrgan, TKind::RefOrgans},   {kOrganStoreRoom, TKind::StoreRooms},
    {kOrganDepartment, TKind::Departments},
};

const TMoneyVoucherKind* CommJournalAccountKind();
// The general money vouchers' lists in the navigator.
const TVoucherFolderSet* CommJournalAccountFolders();

class TCommJournalAccountElement : public TMoneyVoucher {
public:
    explicit TCommJournalAccountElement(const TMoneyVoucherKind* kind = CommJournalAccountKind()) : TMoneyVoucher(kind) {}
    ZELVO_CLASS(TCommJournalAccountElement)

    ComPtr<IOrganElement> GetOrgan() { return GetCounterpart(); }
    // The heading of AccountHeadIID, kept while the IID stays; null when
    // the book has none.
    ComPtr<IAccountHeadingElement> GetAccountHeading();
    // Income (the stored direction) or expense.
    bool IsIncome() { return Field(QStringLiteral("Direction")).toBool(); }
    // +Amount for income, -Amount for expense.
    Currency GetSum() override;
    // The page of twelve texts ("JournalAccount.htm"), every user text
    // escaped.
    Variant GetPageData() override;
    // The amount goes into OldAmount as well.
    int PrepareSave() override;

private:
    ComPtr<IAccountHeadingElement> m_heading;
};

class TAdVCommJournalAccountElement : public TCommJournalAccountElement {
public:
    using TCommJournalAccountElement::TCommJournalAccountElement;
    ZELVO_CLASS(TAdVCommJournalAccountElement)
};

class TSrchCommJournalAccountElement : public TMoneySearchRow {
public:
    explicit TSrchCommJournalAccountElement(const TMoneyVoucherKind* kind = CommJournalAccountKind())
        : TMoneySearchRow(kind)
    {
    }
    ZELVO_CLASS(TSrchCommJournalAccountElement)
};

// The general money vouchers' navigator node.
class TCommJournalAccountManager : public TVoucherFolderManager {
public:
    TCommJournalAccountManager() : TVoucherFolderManager(CommJournalAccountFolders()) {}
    ZELVO_CLASS(TCommJournalAccountManager)
};
