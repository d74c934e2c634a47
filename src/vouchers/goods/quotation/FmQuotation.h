#pragma once

// The quotation's entry form ("报价单"): the goods-voucher form with a
// customer, the contact's name and telephone (filled from a chosen
// customer), the employee ("报价人"), and a discount percentage (0-120,
// 100 at every opening) under the lines that gives the quoted amount. No
// store room, movement kind, draft box or posting question. Saving checks,
// in this order, the number, the number in use, the customer, the
// percentage and the lines. A chosen ware's line takes the customer's price
// of it, its retail price without a customer.
//
// TFmAbjustVrProgress ("调整销售进度") is the quotation's progress dialog.

#include "controls/SmallEdits/IntEdit.h"
#include "vouchers/goods/FmGoodsVoucher.h"
#include "vouchers/goods/FmVoucherAdjust.h"
#include "vouchers/goods/quotation/Quotation.h"

class TFmQuotation : public TFmGoodsVoucher {
    Q_OBJECT
public:
    explicit TFmQuotation(ISqlAccountBookElement* book, QWidget* parent = nullptr);

    TElementEdit* ECustElement;
    QLineEdit* ELinkMan_Name;
    QLineEdit* ELinkMan_Phone;
    QLabel* LbSum;
    TIntEdit* EPercent;
    QLineEdit* EPayAbleAmount;

    // The lines' total and the quoted amount as the boxes show them.
    void UpdateTotals();
    // round(percentage / 100 * lines' total), to the cent; nothing when
    // it lies beyond what the program counts in.
    std::optional<Currency> QuotedAmount();

protected:
    ComPtr<IElement> organOf(TGoodsVoucher* voucher) override;
    ComPtr<IInterface> acceptOrgan(const ComPtr<IInterface>& picked) override;
    void shown(TGoodsVoucher* voucher) override;
    void written(TGoodsVoucher* working) override;
    bool kindFieldsPass() override;
    bool linePrice(IWareElement* ware, Currency& price) override;
    bool numberInUse(const QString& sn) override;
};

class TFmAbjustVrProgress : public TFmAbjustVrCatalog {
    Q_OBJECT
public:
    explicit TFmAbjustVrProgress(QWidget* parent = nullptr);
    // The chosen item's text ("报价" when none is chosen).
    QString GetProgress() const;
};
