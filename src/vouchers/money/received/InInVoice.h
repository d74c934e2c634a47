#pragma once

// The received invoice ("进项发票"): a tax invoice the company received
// from a provider or a cooperating unit (the issuing unit). The unit's name
// is not kept with the invoice: the lists show the unit's current name.

#include "interfaces/KindCatalogue.h"
#include "vouchers/money/invoice/Invoice.h"

inline constexpr TGUID kInInVoiceKindIID = KindID(TKind::ReceivedInvoices);

// The issuing units' organisation types.
inline constexpr int kIssuerProvider = 2;
inline constexpr int kIssuerRefOrgan = 3;

const TInvoiceKind* InInVoiceKind();
// The received invoices' lists in the navigator.
const TVoucherFolderSet* InInVoiceFolders();

class TInInVoiceElement : public TInvoiceVoucher {
public:
    explicit TInInVoiceElement(const TInvoiceKind* kind = InInVoiceKind()) : TInvoiceVoucher(kind) {}
    ZELVO_CLASS(TInInVoiceElement)

    // The issuing unit by Organ_IID and Organ_Type, kept while the IID
    // stays; null when the book has none of that type.
    ComPtr<IOrganElement> GetOrgan() { return GetCounterpart(); }
};

class TAdvInInVoiceElement : public TInInVoiceElement {
public:
    using TInInVoiceElement::TInInVoiceElement;
    ZELVO_CLASS(TAdvInInVoiceElement)
};

class TSrchInInVoiceElement : public TInvoiceSearchRow {
public:
    explicit TSrchInInVoiceElement(const TInvoiceKind* kind = InInVoiceKind()) : TInvoiceSearchRow(kind) {}
    ZELVO_CLASS(TSrchInInVoiceElement)
};

class TInInVoiceManager : public TVoucherFolderManager {
public:
    TInInVoiceManager() : TVoucherFolderManager(InInVoiceFolders()) {}
    ZELVO_CLASS(TInInVoiceManager)
};
