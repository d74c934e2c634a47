/*
 * Opens addresses through a replaceable function held in one static, and through QDesktopServices
 * while that function is empty.
 */
#include "platform/Desktop.h"

#include <QDesktopServices>

#include "platform/AppTitle.h"
#include "platform/MsgBox.h"

namespace {

TDesktopOpener& opener()
{
    static TDesktopOpener current;
    return current;
}

}  // namespace

TDesktopOpener SetDesktopOpener(TDesktopOpener next)
{
    // Moved out before the new one goes in, so the caller can pass the returned opener back later
    // to restore it.
    TDesktopOpener previous = std::move(opener());
    opener() = std::move(next);
    return previous;
}

bool OpenOnDesktop(const QUrl& url)
{
    if (opener()) return opener()(url);
    return QDesktopServices::openUrl(url);
}

bool OpenOnDesktopOrTell(const QUrl& url, const QString& label)
{
    if (OpenOnDesktop(url)) return true;
    plat::messageBox(QStringLiteral("无法打开“%1”:本机没有能打开 %2 的程序。").arg(label, url.toDisplayString()),
                     plat::AppTitle(), MB_OK | MB_ICONINFORMATION);
    return false;
}
