#pragma once

// Addresses and files handed to the desktop: the browser, the mail program,
// the program a file's type opens in. Tests put a recorder in its place.

#include <functional>

#include <QString>
#include <QUrl>

// The previous opener is returned; an empty one is the desktop's own.
using TDesktopOpener = std::function<bool(const QUrl&)>;
TDesktopOpener SetDesktopOpener(TDesktopOpener opener);
// Whether the desktop took it.
bool OpenOnDesktop(const QUrl& url);
// The same, the user told, naming the link or command by label, when the
// desktop has nothing to open it with: a click never does nothing.
bool OpenOnDesktopOrTell(const QUrl& url, const QString& label);
