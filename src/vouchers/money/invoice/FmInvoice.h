#pragma once

// The invoices' entry forms, one family: number, date, the counterpart
// (each kind's own block), price without tax and tax (which add up to the
// total), the total, use, person in charge, invoice type and remarks. The
// checks: a number, a counterpart, a total above zero.

#include "basic/FmBaseEdit.h"
#include "vouchers/money/invoice/Invoice.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TElementEdit;
class TMoneyEdit;
struct ISqlAccountBookElement;

class TFmInvoice : public TFmRecordEdit<TInvoiceVoucher, IVoucherElement> {
    Q_OBJECT
public:
    // working: the form's own invoice of the kind, which the edited one is
    // copied into and out of; counterpartBeside: the counterpart's rows
    // stand left of the amounts instead of above them.
    TFmInvoice(const QString& caption, ISqlAccountBookElement* book, ComPtr<TInvoiceVoucher> working,
               bool counterpartBeside, QWidget* parent = nullptr);
    ~TFmInvoice() override;

    QLabel* Label5;
    QPushButton* LSN;
    QLineEdit* ESN;
    QDateEdit* EVrDate;
    QLabel *LAmount, *Label2, *Label3;
    TMoneyEdit *EPurePrice, *ETax, *EAmount;
    QLineEdit* EUseFor;
    QComboBox* EEmployeeName;
    QGroupBox* EInvocieType;
    QButtonGroup* EInvocieTypeItems;
    QPlainTextEdit* EComments;

protected:
    // The kind's counterpart rows go here; once they are in, the labels of
    // the form's left column are lined up.
    QFormLayout* CounterpartForm() const { return m_counterpartForm; }
    void lineUpLeftColumn();
    // The kind's counterpart: shown, written into the working invoice, and
    // the box a missing one is refused at with its caption.
    virtual void showCounterpart(TInvoiceVoucher* invoice) = 0;
    virtual void writeCounterpart(TInvoiceVoucher* working) = 0;
    virtual TElementEdit* counterpartBox() = 0;
    virtual QString counterpartCaption() = 0;
    // The user's pick from the node of a kind in the book.
    ComPtr<IInterface> pick(const TGUID& kind, const QString& text);

    void prepareNew(IInterface* record, quint32 holdMask) override;
    void showRecord(IInterface* record) override;
    void writeRecord(IInterface* record) override;
    bool checkInput() override;

    ISqlAccountBookElement* m_book;
    ComPtr<TInvoiceVoucher> m_working;

private:
    QFormLayout* m_counterpartForm;
    QList<QWidget*> m_leftLabels;
};
