#pragma once

// The capital account's edit dialog: short name, name (required), bank,
// account number, remarks.

#include "basic/FmFlatEdit.h"
#include "basic/capital/CapitalAccount.h"

class TFmCapitalAccount : public TFmFlatEdit {
    Q_OBJECT
public:
    explicit TFmCapitalAccount(ISqlAccountBookElement* book, QWidget* parent = nullptr);

    QLineEdit *ESN, *ECapitalAccountName, *EBankofdeposit, *EAccount;
};
