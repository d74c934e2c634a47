#pragma once

// The inbound voucher's entry form: the goods-voucher form with a provider
// as the counterpart. Saving checks, in this order, the number, the
// provider, the store room and the lines, each refusal a balloon at its
// control; saving a posted voucher with OK asks first.

#include "vouchers/goods/FmGoodsVoucher.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

class TFmInStoreRoom : public TFmGoodsVoucher {
    Q_OBJECT
public:
    explicit TFmInStoreRoom(ISqlAccountBookElement* book, QWidget* parent = nullptr);

    TElementEdit* EProviderElement;
    QPushButton* bSelectProvider;

protected:
    // The voucher's provider, else the book's default one.
    ComPtr<IElement> organOf(TGoodsVoucher* voucher) override;
    // A provider; choosing one prices the lines at the latest purchase price.
    ComPtr<IInterface> acceptOrgan(const ComPtr<IInterface>& picked) override;
    // A new line's price: with a provider the ware's latest purchase price to
    // the cent, without one its reference purchase price.
    bool linePrice(IWareElement* ware, Currency& price) override;
};
