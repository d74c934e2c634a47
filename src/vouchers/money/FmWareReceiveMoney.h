#pragma once

// The receipt's entry form ("配件收款单"): number, date, paying customer,
// capital account, how it was paid, amount, employee and comments. A new
// receipt is checked before it closes; a draft opened for editing only
// changes its pay-style data.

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

class TFmWareReceiveMoney : public TFmRecordEdit<TWareReceiveMoneyElement, IVoucherElement> {
    Q_OBJECT
public:
    explicit TFmWareReceiveMoney(ISqlAccountBookElement* book, QWidget* parent = nullptr);
    ~TFmWareReceiveMoney() override;

    QLabel* Label3;
    QPushButton *lSn, *bSelectCust, *SpeedButton4;
    QLineEdit *ESN, *EOrganName, *EBankdraftSN, *EAgreement_SN;
    QDateEdit *EVrDate, *EAcceptDateFrom, *EAcceptDateToo;
    TElementEdit *ECustElement, *ECapitalAccountElement;
    QLabel *EReceiveAble, *LAmount;
    QTabWidget* EPayStyle;
    QButtonGroup* ECashStyle;
    TMoneyEdit* EAmount;
    QComboBox* EEmployeeName;
    QPlainTextEdit* EComments;

protected:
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
    ComPtr<TAdvWareReceiveMoneyElement> m_working;
};
