/*
 * Declares the dialog as a set of public input widgets and four overrides of the record dialog
 * base, which move values between the widgets, a private working customer and the record passed
 * in.
 */
#pragma once

// The customer's edit dialog: a person's or a company's page, the opening
// receivable, the price policy with its rates, remarks.

#include "basic/FmBaseEdit.h"
#include "basic/cust/CustElement.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class TIntEdit;
class TMoneyEdit;
struct ISqlAccountBookElement;

class TFmCust : public TFmRecordEdit<TCustElement, ICustElement> {
    Q_OBJECT
public:
    explicit TFmCust(ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmCust() override;

    QLineEdit* ESerialCode;
    QPushButton* BSerialCode;
    QTabWidget* ECust_Type;
    // Boxes ending in 1 belong to the person's page, those ending in 2 to the company's; each such
    // pair shares one column.
    QLineEdit *ECust_Name1, *ECust_Address1, *ECust_Phone1, *EIDCard, *EEmail, *ECust_ZIP1;
    QLineEdit *ECust_Name2, *ELinkManName, *ECust_Address2, *ECust_Phone2, *EFax, *EHomePage, *ECust_ZIP2,
        *EBankofdeposit, *EAccount, *ETaxCode;
    TMoneyEdit* EInitReceiveAble;
    QButtonGroup* EPriceStyle;
    TIntEdit *EPriceRate1, *EPriceRate2, *EPriceRate3;
    QPlainTextEdit* EComments;

protected:
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

private:
    void updateRates();

    // Also answers the duplicate-name test.
    ComPtr<TCustElement> m_working;
    // Entry i belongs to the rate box numbered i + 1.
    QLabel* m_percent[3] = {};
};
