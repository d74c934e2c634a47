#pragma once

// The outbound voucher's entry form: the goods-voucher form with a customer
// as the counterpart. Saving checks, in this order, the number, the number
// in use, the customer, the store room and the lines; a posted voucher then
// meets the user's outbound rules over its lines (whichever way it is
// saved), and OK asks before posting. The lines are priced at the retail
// price for a user who must sell at it, else by the customer's price policy.

#include "vouchers/goods/FmGoodsVoucher.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"

class TFmOutStoreRoom : public TFmGoodsVoucher {
    Q_OBJECT
public:
    explicit TFmOutStoreRoom(ISqlAccountBookElement* book, QWidget* parent = nullptr);

    TElementEdit* ECustElement;
    QPushButton* LOrganElement;
    QPushButton* lSn;
    QCheckBox* EIsDraft;

    // The price a line of the ware takes for the chosen customer.
    Currency LinePrice(IWareElement* ware);

protected:
    ComPtr<IElement> organOf(TGoodsVoucher* voucher) override;
    ComPtr<IInterface> acceptOrgan(const ComPtr<IInterface>& picked) override;
    void shown(TGoodsVoucher* voucher) override;
    bool linePrice(IWareElement* ware, Currency& price) override;
    bool lineRulesPass(int& row, QString& text) override;
    bool numberInUse(const QString& sn) override;

private:
    bool m_fixedPrice = false;
};

// The price of a ware for a customer by the customer's price policy: a rate
// of the retail, cost or wholesale price, or the price of the last sale to
// the customer (the retail price when there was none).
Currency CustomerPrice(IWareElement* ware, IInterface* customer);

// The outbound rules over a form's lines taken from the room, as the
// balloon shows them: false with the refused row (from 0) and its text. A
// negative line is the rules' business only when negativeQuantities.
bool OutboundLineRulesPass(ISqlAccountBookElement* book, IWareSet* lines, const TGUID& room, bool negativeQuantities,
                           int& row, QString& text);
