#pragma once

// The issued invoice ("销项发票"): a tax invoice the company made out to a
// customer, with the customer's tax data as printed on it.

#include "interfaces/KindCatalogue.h"
#include "vouchers/money/invoice/Invoice.h"

inline constexpr TGUID kOutInVoiceKindIID = KindID(TKind::IssuedInvoices);

const TInvoiceKind* OutInVoiceKind();
// The issued invoices' lists in the navigator.
const TVoucherFolderSet* OutInVoiceFolders();

class TOutInVoiceElement : public TInvoiceVoucher {
public:
    explicit TOutInVoiceElement(const TInvoiceKind* kind = OutInVoiceKind()) : TInvoiceVoucher(kind) {}
    ZELVO_CLASS(TOutInVoiceElement)

    // The customer, kept while Cust_IID stays; null when the book has none.
    ComPtr<ICustElement> GetCust() { return query<ICustElement>(GetCounterpart()); }
    QString GetCustName() { return Field(QStringLiteral("Cust_Name")).toString(); }
};

class TAdvOutInVoiceElement : public TOutInVoiceElement {
public:
    using TOutInVoiceElement::TOutInVoiceElement;
    ZELVO_CLASS(TAdvOutInVoiceElement)
};

class TSrchOutInVoiceElement : public TInvoiceSearchRow {
public:
    explicit TSrchOutInVoiceElement(const TInvoiceKind* kind = OutInVoiceKind()) : TInvoiceSearchRow(kind) {}
    ZELVO_CLASS(TSrchOutInVoiceElement)
};

class TOutInVoiceManager : public TVoucherFolderManager {
public:
    TOutInVoiceManager() : TVoucherFolderManager(OutInVoiceFolders()) {}
    ZELVO_CLASS(TOutInVoiceManager)
};
