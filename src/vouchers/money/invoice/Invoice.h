#pragma once

// The invoices (issued to customers, received from providers and
// cooperating units): money vouchers that move no money. An invoice is saved
// once and never rewritten; a posted or rechecked one is cancelled by red
// reversal, a copy with the same number and the negated amount. Each kind is
// a description (TInvoiceKind) read by TInvoiceVoucher.

#include "vouchers/VoucherFolders.h"
#include "vouchers/money/MoneyVoucher.h"

struct TInvoiceKind : TMoneyVoucherKind {
    // The fields a new invoice starts empty (the engine's reset clears the
    // number and dates the invoice today); the others keep the previous
    // invoice's values.
    QStringList ClearedOnReset;
    // The page's texts in the order of the template's arguments.
    std::function<QList<Variant>(class TInvoiceVoucher& invoice)> PageArgs;
    // The number search's row: the engine's columns with the kind's cells.
    QList<TVoucherListColumn> SearchColumns;
};

// The invoices' operation masks: a draft is edited, posted or deleted; a
// posted invoice voided, rechecked or red-reversed; a rechecked one
// unchecked or red-reversed; a voided draft deleted; the rest are final.
QList<QPair<int, uint8_t>> InvoiceStatusMasks();

// The invoice types and their texts ("增值税", "普通发票", "运输发票"); empty
// for any other number.
QString InvoiceTypeText(int type);
extern const QStringList kInvoiceTypes;

// The red copy of an invoice: "红字反冲", dated on the business date, its
// making logged.
void SetInvoiceRedCopy(TVoucherKind& kind);

class TInvoiceVoucher : public TMoneyVoucher {
public:
    explicit TInvoiceVoucher(const TInvoiceKind* kind);
    ZELVO_CLASS(TInvoiceVoucher)

    const TInvoiceKind* InvoiceKind() const { return m_invoiceKind; }

    // The engine's reset, then the kind's cleared fields.
    void Reset() override;
    // No summary: the engine's cut to the columns' widths.
    int PrepareSave() override { return TZelvoVoucher::PrepareSave(); }
    // The engine's red copy (the kind says how it is made).
    QString GetRedSQL() override { return TZelvoVoucher::GetRedSQL(); }
    // The kind's template filled with the kind's texts, every user text
    // escaped; empty without a template.
    Variant GetPageData() override;

    int GetInvoiceType() { return Field(QStringLiteral("InvoiceType")).toInt(); }
    QString GetInvoiceTypeText() { return InvoiceTypeText(GetInvoiceType()); }

private:
    const TInvoiceKind* m_invoiceKind;
};

// The number search's columns: the engine's, the amount and the type
// caption, and the kind's own cells.
QList<TVoucherListColumn> InvoiceSearchColumns(const QList<TVoucherListColumn>& cells);

// An invoice as a row of the number search.
class TInvoiceSearchRow : public TInvoiceVoucher {
public:
    using TInvoiceVoucher::TInvoiceVoucher;
    ZELVO_CLASS(TInvoiceSearchRow)

    int GetColumnCount() override { return int(InvoiceKind()->SearchColumns.size()); }
    QString GetColumnCaption(int column) override { return RowCaption(InvoiceKind()->SearchColumns, column); }
    Variant GetColumnValue(int column) override { return RowValue(InvoiceKind()->SearchColumns, column); }
    int GetColumnOption(int column) override { return RowOption(InvoiceKind()->SearchColumns, column); }
    quint32 GetColumnFlags(int column) override { return RowFlags(InvoiceKind()->SearchColumns, column); }
    const QList<TVoucherListColumn>* CellRows() override { return &InvoiceKind()->SearchColumns; }
};

// The six lists of an invoice kind: this week's, this month's, last month's,
// this year's, last year's and all.
QList<TVoucherFolderKind> InvoiceFolders();
