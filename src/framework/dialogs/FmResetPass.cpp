#include "framework/dialogs/FmResetPass.h"

#include <QLineEdit>
#include <QList>
#include <QStyle>

#include "framework/dialogs/PasswordPolicy.h"

TFmResetPass::TFmResetPass(QWidget* parent) : TFmPassDialog(parent)
{
    setObjectName(QStringLiteral("FmResetPass"));
    setTabOrder(EPassWrd, ERptPassWrd);
    // The form's image list; its second picture is the one shown.
    const QList<QPixmap> images{style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48),
                                style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48)};
    BuildForm(images.at(1), nullptr);
}

// A reset sets a password for someone else: only the repetition is checked.
QString TFmResetPass::CheckEntries()
{
    return CheckNewPassword(EPassWrd->text(), ERptPassWrd->text(), 0);
}
