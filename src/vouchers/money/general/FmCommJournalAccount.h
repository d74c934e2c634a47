#pragma once

// The general money voucher's entry form ("一般资金凭证"): the money
// vouchers' form with any counterpart (picked by its kind first), a summary
// and the account heading whose direction the voucher takes.

#include "vouchers/money/FmMoneyVoucher.h"
#include "vouchers/money/general/CommJournalAccount.h"

class TFmCommJournalAccount : public TFmMoneyVoucher {
    Q_OBJECT
public:
    explicit TFmCommJournalAccount(ISqlAccountBookElement* book, QWidget* parent = nullptr);

    // The form's names of the counterpart's button and edit.
    QPushButton*& SpeedButton1 = bCounterpart;
    TElementEdit*& EOrganElement = ECounterpartElement;
    QPushButton *AcBuildSumary, *SpeedButton2;
    QPlainTextEdit* ESummay;
    TElementEdit* EAccountHeadingElement;

protected:
    // The kind first (a menu of the counterpart kinds the program has),
    // then the element from that kind's list.
    ComPtr<IInterface> pickCounterpart(const QString& text) override;
    void showOwn(TMoneyVoucher* voucher) override;
    void writeOwn(TMoneyVoucher* voucher) override;
    // Number, counterpart, summary, capital account, heading, amount.
    bool checkInput() override;
};
