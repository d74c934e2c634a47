#pragma once

// The money vouchers' entry forms, one family: number, date, counterpart,
// capital account, the pay-style pages, bill number, amount, employee and
// comments, laid out alike; a new voucher is checked before it closes, one
// opened for editing (a draft) only changes its pay-style data. Each kind's
// form gives its texts (TMoneyFormText), its counterpart picker and what it
// adds; the receipt's, the payment's and the general money voucher's forms
// are small classes on this one.

#include "basic/FmBaseEdit.h"
#include "vouchers/money/MoneyVoucher.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TElementEdit;
class TMoneyEdit;
struct ISqlAccountBookElement;

struct TMoneyFormText {
    // The dialog's caption and title, its object name, the continue box.
    QString Caption;
    const char* ObjectName;
    QString ContinueText;
    QString DateLabel;
    // The counterpart's button (its caption titles the refusal of an empty
    // counterpart) and edit.
    const char* CounterpartButtonName;
    QString CounterpartButton;
    const char* CounterpartEditName;
    // The "单位名称" box: the stored name is typed there; without it the
    // name is the picked counterpart's caption.
    bool NameEdit = true;
    // The counterpart's balance line under its caption; empty: none.
    QString BalanceCaption;
    // The settled document's box ("出库单号"); empty: none. Loaded into the
    // form only when LoadsAgreement.
    QString AgreementCaption;
    bool LoadsAgreement = true;
    // The employee box lists the kind's employees.
    bool EmployeeList = true;
    // A draft opened for editing keeps its counterpart.
    bool EditLocksCounterpart = true;
};

class TFmMoneyVoucher : public TFmRecordEdit<TMoneyVoucher, IVoucherElement> {
    Q_OBJECT
public:
    // working: the form's copy of the voucher, of the kind's list-row class.
    TFmMoneyVoucher(ISqlAccountBookElement* book, const TMoneyFormText& text, ComPtr<TMoneyVoucher> working,
                    QWidget* parent = nullptr);
    ~TFmMoneyVoucher() override;

    QLabel* Label3;
    QPushButton *lSn, *bCounterpart, *SpeedButton4;
    QLineEdit *ESN, *EOrganName, *EBankdraftSN, *EAgreement_SN;
    QDateEdit *EVrDate, *EAcceptDateFrom, *EAcceptDateToo;
    TElementEdit *ECounterpartElement, *ECapitalAccountElement;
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
    // The number, the counterpart, the capital account, the amount.
    bool checkInput() override;

    // The kind's pick of a counterpart (typed text, or empty from the
    // button); null: nothing picked, the edit stays.
    virtual ComPtr<IInterface> pickCounterpart(const QString& text) = 0;
    // What the kind shows and writes beyond the family's fields.
    virtual void showOwn(TMoneyVoucher* voucher) { (void)voucher; }
    virtual void writeOwn(TMoneyVoucher* voucher) { (void)voucher; }
    // The boxes a draft opened for editing keeps as they are.
    virtual QList<QWidget*> lockedWhenEditing();

    // A pick from the manager of the kind (its GUID) with the typed text.
    ComPtr<IInterface> pick(const TGUID& managerKind, const QString& text);
    // Rows the kind adds under the capital account; lineUp() again after.
    QFormLayout* upperForm() const { return m_upper; }
    void lineUp();
    // A picker row: a button, an element edit looking up typed text.
    void addPickRow(const char* buttonName, const QString& caption, const char* editName, QPushButton*& button,
                    TElementEdit*& edit, std::function<ComPtr<IInterface>(const QString&)> find);
    // A balloon at the box, the focus on it; always false.
    bool refuse(QWidget* at, const QString& title, const QString& text);
    // "必录项" / "[what]不能为空。" at the box.
    bool refuseRequired(QWidget* at, const QString& what);
    // The number is given (with the hint to the number button) and fits.
    bool checkNumber();
    // The form opened a draft for editing: no checks.
    bool editingDraft() const;

    ISqlAccountBookElement* m_book;
    ComPtr<TMoneyVoucher> m_working;
    const TMoneyFormText m_text;

private:
    void setEditMode(bool edit);
    QFormLayout* m_upper = nullptr;
    QList<QFormLayout*> m_forms;
};
