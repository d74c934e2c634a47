#pragma once

// The receipt's entry form ("配件收款单"): number, date, paying customer,
// capital account, how it was paid, amount, employee and comments. A new
// receipt is checked before it closes; a draft opened for editing only
// changes its pay-style data. Every kind of money received from a customer
// is entered in it: a kind gives its texts, its working copy and the
// customer's balance line.

#include "basic/FmBaseEdit.h"
#include "vouchers/money/Receipt.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QRadioButton;
class TElementEdit;
class TMoneyEdit;
struct ISqlAccountBookElement;

class TCustElement;

// What the forms of the kinds differ in.
struct TCustReceiptFormText {
    // The form's caption and title; the continue box.
    QString Caption;
    QString ContinueText;
    // The label of the document the money pays.
    QString DocumentLabel;
    // The employee box lists the names of the kind's vouchers.
    bool EmployeeList = true;
};

class TFmWareReceiveMoney : public TFmRecordEdit<TMoneyVoucher, IVoucherElement> {
    Q_OBJECT
public:
    explicit TFmWareReceiveMoney(ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmWareReceiveMoney() override;

    QLabel* Label3;
    QPushButton *lSn, *bSelectCust, *SpeedButton4;
    QLineEdit *ESN, *EOrganName, *EBankdraftSN, *EAgreement_SN;
    QDateEdit *EVrDate, *EAcceptDateFrom, *EAcceptDateToo;
    TElementEdit *ECustElement, *ECapitalAccountElement;
    QLabel *EReceiveAble, *LAmount, *Label4;
    QTabWidget* EPayStyle;
    QButtonGroup* ECashStyle;
    TMoneyEdit* EAmount;
    QComboBox* EEmployeeName;
    QPlainTextEdit* EComments;

protected:
    // working: the kind's list row, the form's working copy.
    TFmWareReceiveMoney(ISqlAccountBookElement* book, const TCustReceiptFormText& text, ComPtr<TMoneyVoucher> working,
                        QWidget* parent);
    // Only vouchers of the working copy's kind.
    IInterface* asRecord(IInterface* element) override;
    // The customer's balance as the kind tells it, when the customer is picked.
    virtual QString balanceLine(TCustElement* cust);
    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

private:
    ComPtr<IInterface> pick(const TGUID& managerKind, const QString& text);
    ComPtr<IInterface> pickCustomer(const QString& text);
    ComPtr<IInterface> pickCapitalAccount(const QString& text);
    void setEditMode(bool edit);

    ISqlAccountBookElement* m_book;
    ComPtr<TMoneyVoucher> m_working;
    bool m_employeeList;
};
