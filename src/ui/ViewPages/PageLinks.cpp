/*
 * Checks and splits a page's download link, names the stored value that holds the base address,
 * and joins base and path. The functions share no state. DownloadAddress checks only the base, so
 * its path should be one that ParseDownloadLink accepted.
 */
#include "ui/ViewPages/PageLinks.h"

namespace {

bool leavesArea(const QString& path)
{
    if (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) || path.contains(QLatin1Char(':')))
        return true;
    // Whole parts are compared, so "a\..\b" leaves the area while "a..b/c" does not.
    for (const QString& part : QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/')))
        if (part == QLatin1String("..")) return true;
    return false;
}

}  // namespace

bool ParseDownloadLink(const QString& link, TDownloadLink& out)
{
    static const QString scheme = QStringLiteral("edown:");
    if (!link.startsWith(scheme, Qt::CaseInsensitive)) return false;
    const QString rest = link.mid(scheme.size());
    // The first bar splits: "edown:docs/a.zip|b.zip" gives the path "docs/a.zip" and the name
    // "b.zip".
    const qsizetype bar = rest.indexOf(QLatin1Char('|'));
    if (bar < 0) return false;
    const QString path = rest.left(bar);
    const QString name = rest.mid(bar + 1).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")) ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return false;
    if (leavesArea(path)) return false;
    // Written only after every test has passed, so a refused link leaves out as it was.
    out.Path = path;
    out.FileName = name;
    return true;
}

QString DownloadBaseValueName(const QString& connectionString, bool webPage)
{
    if (webPage) return QStringLiteral("DownloadURL");
    return connectionString.contains(QLatin1String("192.168")) ? QStringLiteral("DownloadURLL")
                                                                : QStringLiteral("DownloadURLP");
}

QString DownloadAddress(const QString& base, const QString& path)
{
    const QUrl url(base.trimmed());
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        return QString();
    // Trailing slashes go first, so a base ending in "files//" and the path "a.zip" end as
    // "files/a.zip".
    QString text = base.trimmed();
    while (text.endsWith(QLatin1Char('/'))) text.chop(1);
    return text + QLatin1Char('/') + path;
}
