#include "framework/dialogs/FmChangePass.h"

#include <QLineEdit>
#include <QStyle>

#include "framework/dialogs/PasswordPolicy.h"

TFmChangePass::TFmChangePass(QWidget* parent) : TFmPassDialog(parent)
{
    setObjectName(QStringLiteral("FmChangePass"));
    EOldPass = NewPasswordEdit("EOldPass");
    setTabOrder(EOldPass, EPassWrd);
    setTabOrder(EPassWrd, ERptPassWrd);
    const QPixmap picture = style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48);
    BuildForm(picture, EOldPass);
}

// The old password is the caller's to compare with the stored digest.
QString TFmChangePass::CheckEntries()
{
    return CheckNewPassword(EPassWrd->text(), ERptPassWrd->text(), m_policyLevel);
}
