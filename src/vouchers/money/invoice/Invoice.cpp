/*
 * Holds what the invoice kinds share: type names, status masks, red copy settings, folder lists,
 * search columns and the common voucher class. A kind supplies its differences through
 * TInvoiceKind, from which the voucher takes the columns to clear and the pieces of its page.
 */
#include "vouchers/money/invoice/Invoice.h"

#include "core/Format.h"
#include "interfaces/Operations.h"
#include "interfaces/Program.h"

// The position is the stored InvoiceType and the id of the form's radio button, so new types
// belong at the end.
const QStringList kInvoiceTypes{QStringLiteral("增值税"), QStringLiteral("普通发票"), QStringLiteral("运输发票")};

// A number outside the list gives an empty text.
QString InvoiceTypeText(int type) { return kInvoiceTypes.value(type); }

QList<QPair<int, uint8_t>> InvoiceStatusMasks()
{
    // Editing is open to drafts only; a posted invoice can be invalidated, rechecked or given a
    // red copy.
    return {{kVoucherDraft, kMaskEdit | kMaskPost | kMaskDelete},
            {kVoucherPosted, kMaskInvalidate | kMaskRecheck | kMaskRed},
            {kVoucherRechecked, kMaskUnCheck | kMaskRed},
            {kVoucherVoidDraft, kMaskDelete}};
}

void SetInvoiceRedCopy(TVoucherKind& kind)
{
    kind.RedCopyComments = QStringLiteral("红字反冲");
    kind.RedCopyOnBusinessDate = true;
    kind.RedCopyLogged = true;
}

QList<TVoucherFolderKind> InvoiceFolders()
{
    using K = TVoucherFolderKind;
    return {K::ThisWeek, K::ThisMonth, K::PriorMonth, K::ThisYear, K::PriorYear, K::All};
}

TInvoiceVoucher::TInvoiceVoucher(const TInvoiceKind* kind) : TMoneyVoucher(kind), m_invoiceKind(kind) {}

void TInvoiceVoucher::Reset()
{
    // Calls TZelvoVoucher directly, passing over TMoneyVoucher. Amount and type are set last, so
    // they end at zero even if the kind lists them for clearing.
    TZelvoVoucher::Reset();
    for (const QString& column : m_invoiceKind->ClearedOnReset) SetField(column, Variant());
    SetField(QStringLiteral("Amount"), Currency());
    SetField(QStringLiteral("InvoiceType"), 0);
}

Variant TInvoiceVoucher::GetPageData()
{
    IProgram* program = Program();
    const QString page = program && !m_kind->PageTemplate.isEmpty() ? program->LoadResourceText(m_kind->PageTemplate)
                                                                     : QString();
    if (page.isEmpty() || !m_invoiceKind->PageArgs) return QString();
    // The state closes the kind's own pieces: a red invoice reads as one.
    QList<Variant> args = m_invoiceKind->PageArgs(*this);
    // Added last, so a template must expect the status after all of its kind's own values.
    args << VoucherStatusCaption(GetStatus());
    return Variant(Format(page, args));
}

QList<TVoucherListColumn> InvoiceSearchColumns(const QList<TVoucherListColumn>& cells)
{
    using V = TInvoiceVoucher;
    return WithCells(WithCells(TDBVoucher::SearchBaseColumns(),
                               {{QStringLiteral("金额"), {}, 0x20000000, 0, VoucherCell<V>([](V& v) { return v.GetSum(); })},
                                {QStringLiteral("单据类型"), {}, 0x10000000, 0,
                                 VoucherCell<V>([](V& v) { return v.Kind()->TypeCaption; })}}),
                     cells);
}
