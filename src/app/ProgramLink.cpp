/*
 * Sorts a link by its prefix into upgrade, path or none; the bare scheme yields Path with empty
 * text, and "zizorur:update2" a path.
 */
#include "app/ProgramLink.h"

TProgramLink ParseProgramLink(const QString& link)
{
    static const QString scheme = QStringLiteral("zizorur:");
    TProgramLink r;
    if (!link.startsWith(scheme, Qt::CaseSensitive)) return r;
    const QString rest = link.mid(scheme.size());
    if (rest.compare(QLatin1String("update"), Qt::CaseInsensitive) == 0) {
        r.kind = TProgramLink::Upgrade;
        return r;
    }
    r.kind = TProgramLink::Path;
    r.path = rest;
    return r;
}
