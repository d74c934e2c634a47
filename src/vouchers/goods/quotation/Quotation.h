#pragma once

// The sales quotation ("销售报价单"): goods and prices offered to one
// customer, the person spoken to (free text), the employee in charge and how
// far the sale has come (Progress: "报价", "成交", "撤销"). A trade voucher:
// no stock, saved rather than posted, numbered by month. Its quoted amount
// may differ from the lines' total (a discount given in the form). Its page
// offers the progress command and "生成配件出库单(&A)...".

#include "interfaces/KindCatalogue.h"
#include "vouchers/goods/TradeVoucher.h"

inline constexpr TGUID kQuotationKindIID = KindID(TKind::Quotations);

const TGoodsVoucherKind* QuotationKind();

// The three progress texts, in the progress dialog's order.
QStringList QuotationProgressItems();

class TQuotationElement : public TTradeVoucher {
public:
    TQuotationElement();
    ZELVO_CLASS(TQuotationElement)

    // The engine's reset, then no customer, no lines, amount 0, progress
    // "报价" and the current user as the employee; the contact stays.
    void Reset() override;

    ComPtr<ICustElement> GetCust();
    // The lines' total (the amount before the quotation's discount).
    Currency LinesBeforeDiscount() override;

    // "Quotation.htm" with escaped values, the lines and their total line
    // "总金额 = ratio * lines' total" (ratio 0 without a lines' total), the
    // replies after it.
    Variant GetPageData() override;
    void PrintHeader(IPagePaper* paper, const QRectF& area, double& y) override;
    QStringList ExportHeadRows() override;
    // The page: "生成配件出库单(&A)...", "调整报价单状态(&S)...", the lines'
    // menu; the print page the lines' menu alone.
    int OwnMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // The progress dialog, then AdjustProgressTo; 1 when cancelled.
    int AdjustProgress();
    // The progress and a reply row "调整销售状态" ("old->new ") in one
    // transaction, in any status. The element's own field is left to the
    // caller's re-read.
    int AdjustProgressTo(const QString& progress, bool silent);

    // An outbound voucher of the quotation's customer and lines (see
    // TTradeVoucher::GenerateVoucher).
    int GenerateOutStoreRoom(const TEditRun& edit = {});
};
