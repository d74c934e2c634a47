#pragma once

// The purchase order's entry form ("配件订购单"): the goods-voucher form with
// a provider, the consignee block (consignee, address, telephone, postcode;
// the own company when the order names none, and again on "本单位>>"), the
// expected arrival, the destination station and the transport style ("自提"
// at every opening). No employee, discount, store room, movement kind or
// draft box. Saving checks, in this order, the number, the number in use,
// the provider and the lines; the amount is the lines' total. A chosen
// ware's line takes its last purchase price.

#include "vouchers/goods/FmGoodsVoucher.h"
#include "vouchers/goods/order/Order.h"

class QButtonGroup;
class QGroupBox;

class TFmOrder : public TFmGoodsVoucher {
    Q_OBJECT
public:
    explicit TFmOrder(ISqlAccountBookElement* book, QWidget* parent = nullptr);

    TElementEdit* EProviderElement;
    QLineEdit* ELinkMan_Name;
    QLineEdit* EAddress;
    QLineEdit* ELinkMan_Phone;
    QLineEdit* EZIP;
    QPushButton* bSelectCustomer;
    QDateEdit* EPlandate;
    QComboBox* EToStation;
    QGroupBox* ETranportStyle;
    QButtonGroup* ETranportStyleItems;

    // The own company's name, address and telephone as the consignee; the
    // postcode stays. Nothing without an own company.
    void FillOwnCompany();

protected:
    ComPtr<IElement> organOf(TGoodsVoucher* voucher) override;
    ComPtr<IInterface> acceptOrgan(const ComPtr<IInterface>& picked) override;
    void shown(TGoodsVoucher* voucher) override;
    void written(TGoodsVoucher* working) override;
    bool linePrice(IWareElement* ware, Currency& price) override;
    bool numberInUse(const QString& sn) override;
};
