#pragma once

// Quotations and purchase orders: goods vouchers that move no stock and are
// saved rather than drafted and posted. Their inserts write no Status (the
// table's default makes them saved, 0), their updates neither Status nor the
// number; a saved one may be rechecked, voided or deleted, a rechecked one
// only unchecked. Each generates the next voucher of the trade (a quotation
// an outbound voucher, an order an inbound one): the new voucher opens in
// its entry form filled from the source, and only its save writes it
// together with the source's reply row and the flow row.

#include "product/VoucherFlow.h"
#include "vouchers/goods/GoodsVoucher.h"

// The description both kinds start from: the header columns as they write
// them, the statuses' operations, the delete, no journal, no store room.
TGoodsVoucherKind TradeVoucherKind();

class TTradeVoucher : public TGoodsVoucher {
public:
    explicit TTradeVoucher(const TGoodsVoucherKind* kind) : TGoodsVoucher(kind) {}
    ZELVO_CLASS(TTradeVoucher)

    // Confirmed for a saved voucher (0, -1) with "确实要删除%s吗!", refused
    // with the status's text otherwise.
    bool CanDelete(QString& reason) override;

    // Another voucher of the kind holds the number (true when that cannot
    // be read); a number drawn for this voucher is drawn again when it is
    // saved, so that another user stored it meanwhile is no fault.
    bool NumberInUse(const QString& sn);

    // The state a page shows: "保存" for a saved voucher, else the family's.
    QString StateCaption();

    // The page: the template filled with the arguments (values escaped by
    // the caller), the replies after it; the replies alone without the
    // template or the lines. linesArgument is where the lines' HTML and
    // then linesTail go.
    QString FilledPage(const QString& templateName, QList<Variant> args, int linesArgument, const QString& linesTail = {});

    // The counterpart's name as an anchor to its page (escaped); empty
    // without one.
    QString CounterpartLink();

    // A new draft of the target kind to the same counterpart with the
    // source's goods lines, dated the business date, unnumbered, the
    // current user as its employee; edit saves it (a test's), else the
    // target's entry form opens in import mode. 0 when saved (then the
    // book's window shows it); otherwise the form's or the save's result and
    // nothing written.
    using TEditRun = std::function<int(TGoodsVoucher& target)>;
    int GenerateVoucher(const ComPtr<TGoodsVoucher>& target, const TEditRun& edit);
    // The voucher the last generation saved (null before).
    ComPtr<TGoodsVoucher> LastGenerated() const { return m_generated; }

private:
    ComPtr<TGoodsVoucher> m_generated;
};
