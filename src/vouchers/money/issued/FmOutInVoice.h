#pragma once

// The issued invoice's entry form ("销项发票"): the customer, picked from
// the customers, brings its tax data into six boxes, which stay editable:
// what they hold is what the invoice prints and stores.

#include <array>

#include "vouchers/money/invoice/FmInvoice.h"
#include "vouchers/money/issued/OutInVoice.h"

class TFmOutInVoice : public TFmInvoice {
    Q_OBJECT
public:
    explicit TFmOutInVoice(ISqlAccountBookElement* book, QWidget* parent = nullptr);

    QPushButton* LBranchoffice_Name;
    TElementEdit* ECustElement;
    QLineEdit *ECust_Name, *ECust_taxCode, *ECust_Address, *ECust_Phone, *ECust_Bankofdeposit, *ECust_Acount;

protected:
    void showCounterpart(TInvoiceVoucher* invoice) override;
    void writeCounterpart(TInvoiceVoucher* working) override;
    TElementEdit* counterpartBox() override { return ECustElement; }
    QString counterpartCaption() override { return QStringLiteral("客户"); }

private:
    // The six customer texts, in the order of the customer's fields.
    std::array<QLineEdit*, 6> custBoxes() const;
    ComPtr<IInterface> pickCustomer(const QString& text);
};
