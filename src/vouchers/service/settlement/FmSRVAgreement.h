#pragma once

// The repair settlement's entry form: the goods vouchers' form (number, date,
// customer, category, technician, remarks, the draft box, the parts grid and
// the save menu) with the settlement's own boxes: contact, the host by model
// and machine number, labour fee, description, and the page "无换件" that
// saves no parts. Saving checks, in this order, the number, the customer,
// the host (it must be on record), the labour fee (zero only when asked
// for), the parts (unless "无换件" is chosen) and, saving a posted
// settlement with OK, asks first.

#include "vouchers/goods/FmGoodsVoucher.h"
#include "vouchers/service/settlement/SRVAgreement.h"

class QTabWidget;
class TMoneyEdit;

// The form bound to the book, as the settlement's edit capability hands it out.
ComPtr<IInterface> NewSRVAgreementForm(ISqlAccountBookElement* book);

class TFmSRVAgreement : public TFmGoodsVoucher {
    Q_OBJECT
public:
    explicit TFmSRVAgreement(ISqlAccountBookElement* book, QWidget* parent = nullptr);

    // The shared form's boxes under the names this form gives them.
    TElementEdit* const ECustElement;
    QPushButton* const bSelectFactor;
    QPushButton* const lSn;
    QCheckBox* const EIsDraft;
    TAdvDrawGrid* const WarGrid;

    QLabel* lbl1;
    QLineEdit* ELinkMan_Name;
    QLineEdit* ELinkMan_Phone;
    QPushButton* BHost_model_IID;
    TElementEdit* EModelElement;
    QLineEdit* EHost_serial_number;
    QPushButton* SpeedButton1;
    TMoneyEdit* EHoursFee;
    QCheckBox* EZeroHoursFee;
    QPlainTextEdit* ERepairDesc;
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* Tabsheet2;

    // The host of model and machine number; refuses at its box when there
    // is none on record. The found host's ID goes into the working copy.
    bool VerifyHost();

protected:
    ComPtr<IElement> organOf(TGoodsVoucher* voucher) override;
    ComPtr<IInterface> acceptOrgan(const ComPtr<IInterface>& picked) override;
    void shown(TGoodsVoucher* voucher) override;
    void written(TGoodsVoucher* working) override;
    bool kindFieldsPass() override;
    bool linesUsed() const override;
    // A chosen part's price: the customer's price of it, its retail price
    // while no customer is chosen.
    bool linePrice(IWareElement* ware, Currency& price) override;

private:
    ComPtr<IInterface> pickModel(const QString& text);
};
