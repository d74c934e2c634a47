#pragma once

// The change-password dialog: the old password and the new one twice. It
// only checks the entries; the caller reads EOldPass and EPassWrd after OK
// and stores the digest.

#include "framework/dialogs/FmPassDialog.h"

class TFmChangePass : public TFmPassDialog {
    Q_OBJECT
public:
    explicit TFmChangePass(QWidget* parent = nullptr);

    QLineEdit* EOldPass = nullptr;

    // 1: at least four characters and not too simple; 2: at least six and
    // not too simple; anything else (0 when created): any new password that
    // matches its repetition. Set before showing the dialog.
    int PolicyLevel() const { return m_policyLevel; }
    void SetPolicyLevel(int level) { m_policyLevel = level; }

protected:
    QString CheckEntries() override;

private:
    int m_policyLevel = 0;
};
