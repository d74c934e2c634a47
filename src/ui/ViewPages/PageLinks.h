#pragma once

// The link forms of the program's pages and the rules that keep a page from
// driving the machine: a download names a plain file in the makers' https
// download area, and it never lands outside a private folder.

#include <functional>

#include <QString>
#include <QUrl>

#include "platform/Desktop.h"

struct TDownloadLink {
    QString Path;      // relative to the download area's base address
    QString FileName;  // a plain base name
};

// "edown:<path>|<file>" -> the parts; false for another scheme, a text
// without "|", or a link the rules refuse (a file name with a separator or
// "..", a path leaving the area).
bool ParseDownloadLink(const QString& link, TDownloadLink& out);

// The book's stored value holding the download base: the web page always
// reads "DownloadURL"; the HTML page "DownloadURLL" on a 192.168 address,
// else "DownloadURLP".
QString DownloadBaseValueName(const QString& connectionString, bool webPage);

// base "/" path when base is an https address; empty otherwise.
QString DownloadAddress(const QString& base, const QString& path);

