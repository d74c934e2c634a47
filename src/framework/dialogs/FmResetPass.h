#pragma once

// The reset-password dialog: the new password twice. The caller reads
// EPassWrd after OK and stores the digest.

#include "framework/dialogs/FmPassDialog.h"

class TFmResetPass : public TFmPassDialog {
    Q_OBJECT
public:
    explicit TFmResetPass(QWidget* parent = nullptr);

protected:
    QString CheckEntries() override;
};
