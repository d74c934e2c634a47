#include "app/ProgramMessages.h"

#include <algorithm>

#include <QApplication>
#include <QRegularExpression>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWidget>

#include "interfaces/AppInterfaces.h"
#include "app/CtrBalloon.h"
#include "core/WindowHelpers.h"
#include "platform/MsgBox.h"

namespace {
// The tray balloon's time-out as the program asks for it (30 ms); the
// platform it was made for stretched short time-outs to its ten-second
// minimum, which is what the user saw. Qt takes the value literally.
constexpr int kTrayBalloonTimeOut = 30;
constexpr int kTrayBalloonMinimum = 10000;
}  // namespace

TProgramMessages::TProgramMessages() = default;

TProgramMessages::~TProgramMessages()
{
    if (m_tray) m_tray->hide();
    m_tray.reset();
    if (m_balloon) m_balloon->Hide();
    m_balloon.reset();
}

int TProgramMessages::MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    return plat::messageBox(text, caption, int(flags));
}

bool TProgramMessages::Confirm(const QString& text, const QString& caption, QString& outText)
{
    outText.clear();
    return MessageBox(text, caption, MB_YESNO | MB_ICONWARNING) == IDYES;
}

TCtrBalloon* TProgramMessages::balloon()
{
    if (!m_balloon) m_balloon = std::make_unique<TCtrBalloon>();
    return m_balloon.get();
}

bool TProgramMessages::ShowBalloon(QWidget* control, const QString& title, const QString& text)
{
    TCtrBalloon* b = balloon();
    b->AutoCloseMode = acAction;
    b->BalloonIcon = bfInfo;
    b->SetTitle(title);
    b->SetPrompt(text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
    // Focusing first: it brings a hidden tab page forward, and a control on a
    // page that was never shown has no place on the screen yet for the stem
    // to point at.
    FocusWinControl(control);
    b->ShowAtControl(control);
    return control && control->window()->focusWidget() == control;
}

int TProgramMessages::ShowBalloonAt(int x, int y, const QString& title, const QString& text, int iconKind)
{
    TCtrBalloon* b = balloon();
    b->AutoCloseMode = acTimeOut;
    b->SetTitle(title);
    b->SetPrompt(text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))));
    b->BalloonIcon = iconKind >= bfNone && iconKind <= bfError ? TBalloonFlags(iconKind) : bfInfo;
    b->ShowAt(x, y);
    return 0;
}

void TProgramMessages::ShowTrayBalloon(const QString& title, const QString& text, IImageListManager* images)
{
    if (!m_tray) {
        QIcon icon;
        if (images) {
            const QList<QImage> list = images->GetImageList();
            if (!list.isEmpty()) icon = QIcon(QPixmap::fromImage(list.first()));
        }
        if (icon.isNull()) icon = QApplication::windowIcon();
        if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
        m_tray = std::make_unique<QSystemTrayIcon>(icon);
        m_tray->show();
    }
    m_tray->showMessage(title, text, QSystemTrayIcon::NoIcon, std::max(kTrayBalloonTimeOut, kTrayBalloonMinimum));
}
