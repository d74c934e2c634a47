/*
 * Adds an old-password box to the shared password dialog, and accepts the entries only when the
 * new password matches its repetition and passes the level set beforehand.
 */
#include "framework/dialogs/FmChangePass.h"

#include <QLineEdit>
#include <QPixmap>

#include "resources/ResourceLibrary.h"
#include "framework/dialogs/PasswordPolicy.h"

TFmChangePass::TFmChangePass(QWidget* parent) : TFmPassDialog(parent)
{
    setObjectName(QStringLiteral("FmChangePass"));
    EOldPass = NewPasswordEdit("EOldPass");
    // This box is created after the two of the base class, so without these calls Tab would reach
    // it last.
    setTabOrder(EOldPass, EPassWrd);
    setTabOrder(EPassWrd, ERptPassWrd);
    BuildForm(QPixmap::fromImage(reslib::LoadPicture(QStringLiteral("ResetPass"))), EOldPass);
}

// The old password is the caller's to compare with the stored digest.
QString TFmChangePass::CheckEntries()
{
    return CheckNewPassword(EPassWrd->text(), ERptPassWrd->text(), m_policyLevel);
}
