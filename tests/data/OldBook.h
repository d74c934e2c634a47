#pragma once

// Books as earlier builds made them: the schema files of an earlier commit
// (old-schemas/<commit>, taken with git show) applied as the schema routine
// applies them, with the identity rows and the built-in account every build
// wrote, and no schema number. On SQLite the file carries no application
// id, as books of those builds did not.

#include <QDir>
#include <QFile>

#include "db/Connection.h"
#include "db/Engine.h"
#include "db/TestServer.h"
#include "schema/BookSchema.h"

namespace oldbook {

// The snapshots, oldest first.
inline const QStringList& Snapshots()
{
    static const QStringList list{QStringLiteral("5c4ba94"), QStringLiteral("b4c7774"), QStringLiteral("25fb072")};
    return list;
}

inline QList<zelvo::schema::SchemaFile> Files(const QString& snapshot, const QString& engineName)
{
    QList<zelvo::schema::SchemaFile> files;
    const QString root = QStringLiteral(ZELVO_OLD_SCHEMAS_DIR "/") + snapshot;
    QStringList paths;
    for (const QString& sub : {QStringLiteral("common"), engineName.toLower()})
        for (const QString& name : QDir(root + QLatin1Char('/') + sub).entryList({QStringLiteral("*.sql")}, QDir::Files))
            paths << sub + QLatin1Char('/') + name;
    // In the order of their file names, as the schema routine takes them.
    std::sort(paths.begin(), paths.end(),
              [](const QString& a, const QString& b) { return a.section(u'/', -1) < b.section(u'/', -1); });
    for (const QString& p : paths) {
        QFile f(root + QLatin1Char('/') + p);
        if (!f.open(QIODevice::ReadOnly)) throw plat::db::DbError(QStringLiteral("missing snapshot file ") + p);
        files.append({p.section(u'/', -1), QString::fromUtf8(f.readAll())});
    }
    if (files.isEmpty()) throw plat::db::DbError(QStringLiteral("no snapshot ") + snapshot);
    return files;
}

// Makes the book of `snapshot` at `address` (a new file, or a new database
// of the test server).
inline void Make(const QString& address, const QString& snapshot)
{
    const plat::db::EngineKind* kind = plat::db::findEngineKind(address);
    const QString target = kind->target(address).value_or(QString());
    const QString script = zelvo::schema::ExpandSchemaFiles(kind->name(), Files(snapshot, kind->name()));
    // The rows every build wrote: the identity rows and the built-in account.
    QStringList seed;
    for (const QString& line : zelvo::schema::SeedScript(address, QStringLiteral("Old book"), TGUID::create())
                                   .split(QStringLiteral("\r\n")))
        if ((line.startsWith(QLatin1String("insert into DbValue(IID,IIDValue")) ||
             line.startsWith(QLatin1String("insert into Audit("))))
            seed << line;
    kind->createDatabase(target);
    plat::db::Connection c(address);
    c.open();
    c.execute(QStringLiteral("BEGIN TRAN\r\n") + script + QStringLiteral("\r\n") + seed.join(QStringLiteral("\r\n")) +
              QStringLiteral("\r\nCOMMIT TRAN"));
    if (kind == &plat::db::sqliteEngineKind()) c.execute(QStringLiteral("PRAGMA application_id=0;"));
    c.close();
}

}  // namespace oldbook
