#include "framework/dialogs/FmResetPass.h"

#include <QLineEdit>
#include <QList>
#include <QPixmap>

#include "framework/dialogs/PasswordPolicy.h"
#include "resources/ResourceLibrary.h"

TFmResetPass::TFmResetPass(QWidget* parent) : TFmPassDialog(parent)
{
    setObjectName(QStringLiteral("FmResetPass"));
    setTabOrder(EPassWrd, ERptPassWrd);
    // The resource library's own picture, sharp at scale 2.
    BuildForm(QPixmap::fromImage(reslib::LoadPicture(QStringLiteral("ResetPass"))), nullptr);
}

// A reset sets a password for someone else: only the repetition is checked.
QString TFmResetPass::CheckEntries()
{
    return CheckNewPassword(EPassWrd->text(), ERptPassWrd->text(), 0);
}
