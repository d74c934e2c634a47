#include "schema/BookSchema.h"

#include <algorithm>
#include <utility>

#include <cerrno>

#include <signal.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include "core/Format.h"
#include "core/Product.h"
#include "db/BookStatistics.h"
#include "db/Connection.h"
#include "db/Engine.h"
#include "db/PostgresEngine.h"
#include "db/Routines.h"
#include "db/SqliteEngine.h"
#include "interfaces/KindCatalogue.h"
#include "schema/BookUpgrade.h"

using plat::db::DbError;
using plat::db::DbErrorKind;

namespace zelvo::schema {

namespace {

// The kinds whose GUIDs the schema's views hand out as catalog identities,
// as their braced text: written in the catalogue alone.
void addKindTexts(QHash<QString, QString>& map)
{
    map.insert(QStringLiteral("KIND_STOCK"), KindID(TKind::Stock).toString());
    map.insert(QStringLiteral("KIND_RECEIVABLES"), KindID(TKind::Receivables).toString());
}

QHash<QString, QString> engineTypes(const QString& engineName);

QHash<QString, QString> typeMap(const QString& engineName)
{
    QHash<QString, QString> map = engineTypes(engineName);
    addKindTexts(map);
    return map;
}

QHash<QString, QString> engineTypes(const QString& engineName)
{
    if (engineName.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        return {
            {QStringLiteral("GUID"), QStringLiteral("TEXT COLLATE NOCASE")},
            {QStringLiteral("TEXT"), QStringLiteral("TEXT")},
            {QStringLiteral("CITEXT"), QStringLiteral("TEXT COLLATE NOCASE")},
            {QStringLiteral("INT"), QStringLiteral("INTEGER")},
            {QStringLiteral("BIGINT"), QStringLiteral("INTEGER")},
            {QStringLiteral("BOOL"), QStringLiteral("INTEGER")},
            // REAL, not NUMERIC: a NUMERIC column keeps 3 as an integer and
            // sum(a*b)/sum(b) would divide integers.
            {QStringLiteral("MONEY"), QStringLiteral("REAL")},
            {QStringLiteral("DECIMAL"), QStringLiteral("REAL")},
            // Declared DATETIME so that readers hand back dates; the value is
            // the 'yyyy-mm-dd hh:nn:ss.zzz' text, compared to the letter.
            {QStringLiteral("DATETIME"), QStringLiteral("DATETIME")},
            {QStringLiteral("XML"), QStringLiteral("TEXT")},
            {QStringLiteral("BIN"), QStringLiteral("BLOB")},
            {QStringLiteral("NOW"), QStringLiteral("(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))")},
            // A book file carries no statistics: a column under unary plus
            // keeps its collation but no index picks rows by it.
            {QStringLiteral("NO_INDEX"), QStringLiteral("+")},
            // The year of a journal row's voucher date, as the year index
            // keeps it and the date lists pick rows by it.
            {QStringLiteral("VR_YEAR"), QStringLiteral("CAST(substr(VrDate,1,4) AS INTEGER)")},
        };
    }
    if (engineName.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0) {
        return {
            // uuid reads the braced text the makers write; the engine hands
            // it back in the braced upper-case form.
            {QStringLiteral("GUID"), QStringLiteral("uuid")},
            {QStringLiteral("TEXT"), QStringLiteral("text")},
            {QStringLiteral("CITEXT"), QStringLiteral("citext")},
            {QStringLiteral("INT"), QStringLiteral("integer")},
            {QStringLiteral("BIGINT"), QStringLiteral("bigint")},
            // Not boolean: the statements compare and insert 1 and 0.
            {QStringLiteral("BOOL"), QStringLiteral("smallint")},
            {QStringLiteral("MONEY"), QStringLiteral("numeric(19,4)")},
            // A sum of products of money values, kept to every place.
            {QStringLiteral("DECIMAL"), QStringLiteral("numeric")},
            // Milliseconds, as the literals and getdate() write them, so the
            // optimistic probe compares equal.
            {QStringLiteral("DATETIME"), QStringLiteral("timestamp(3)")},
            {QStringLiteral("XML"), QStringLiteral("text")},
            {QStringLiteral("BIN"), QStringLiteral("bytea")},
            // The server's clock as getdate() reads it, cut to the millisecond.
            {QStringLiteral("NOW"), QLatin1Char('(') + plat::db::PostgresClockExpression() + QLatin1Char(')')},
            // A shared book is analysed: the planner weighs the index itself.
            {QStringLiteral("NO_INDEX"), QString()},
            {QStringLiteral("VR_YEAR"), QStringLiteral("CAST(extract(year FROM VrDate) AS integer)")},
        };
    }
    throw DbError(QStringLiteral("There is no account-book schema for the engine \"%1\".").arg(engineName),
                  DbErrorKind::NoEngine);
}

// The shared shape of the folder tables.
QString folderTable(const QString& name, const QString& extra)
{
    QString columns = QStringLiteral(
        "    IID ${GUID} NOT NULL PRIMARY KEY,\n"
        "    PathIID ${GUID},\n"
        "    FolderName ${TEXT},\n"
        "    Comments ${TEXT},\n"
        "    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW}");
    if (!extra.trimmed().isEmpty()) columns += QStringLiteral(",\n    ") + extra.trimmed();
    return QStringLiteral("CREATE TABLE %1 (\n%2\n);\nCREATE INDEX IX_%1_PathIID ON %1 (PathIID);\n").arg(name, columns);
}

// The columns every basic-data record starts with, in the order the
// record base reads them ("@record_columns" in a table's column list).
const char* const kRecordColumns =
    "    IID ${GUID} NOT NULL PRIMARY KEY,\n"
    "    PathIID ${GUID},\n"
    "    Status ${INT} DEFAULT 0,\n"
    "    Comments ${TEXT},\n"
    "    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW},\n"
    "    ModifiedTime ${DATETIME} NOT NULL DEFAULT ${NOW},\n"
    "    Frequency ${INT} DEFAULT 0,\n";

// The columns every voucher table starts with, the header the voucher base
// reads and writes ("@voucher_columns", the first line of a voucher table's
// column list). A voucher is found by its number SN, case-blind.
const char* const kVoucherColumns =
    "    IID ${GUID} NOT NULL PRIMARY KEY,\n"
    "    Status ${INT} NOT NULL DEFAULT 0,\n"
    "    Comments ${TEXT},\n"
    "    SN ${CITEXT},\n"
    "    VrDate ${DATETIME},\n"
    "    EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW},\n"
    "    ModifiedTime ${DATETIME} NOT NULL DEFAULT ${NOW},\n";

// What the files of one book share while they are expanded in order.
struct Expansion {
    // The tables made with @voucher_columns so far.
    QStringList voucherTables;
    // An "@voucher_tables" block was written: a voucher table made after it
    // would miss the indexes the block makes.
    QString voucherBlockFile;
};

QString expand(const QString& text, const QHash<QString, QString>& types, const QString& file, Expansion& state)
{
    static const QRegularExpression createTable(QStringLiteral("^\\s*CREATE TABLE\\s+(\\w+)\\s*\\(\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString out;
    // "@tables A B" ... "@end": the lines between, once per table name
    // with ${TABLE} standing for it (tables of one shape); "@voucher_tables"
    // names every voucher table made so far.
    QStringList tables;
    QString block;
    QString previous;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("@tables"))) {
            tables = line.mid(7).split(QLatin1Char(' '), Qt::SkipEmptyParts);
            block.clear();
            if (tables.isEmpty()) throw DbError(QStringLiteral("@tables without names in schema file %1.").arg(file));
        } else if (line.trimmed() == QLatin1String("@voucher_tables")) {
            tables = state.voucherTables;
            block.clear();
            if (tables.isEmpty())
                throw DbError(QStringLiteral("@voucher_tables in schema file %1 comes before any voucher table.").arg(file));
            state.voucherBlockFile = file;
        } else if (!tables.isEmpty() && line.trimmed() == QLatin1String("@end")) {
            for (const QString& table : std::exchange(tables, {}))
                out += QString(block).replace(QLatin1String("${TABLE}"), table);
        } else if (!tables.isEmpty()) {
            block += line + QLatin1Char('\n');
        } else if (line.trimmed() == QLatin1String("@record_columns")) {
            out += QLatin1String(kRecordColumns);
        } else if (line.trimmed() == QLatin1String("@voucher_columns")) {
            const QRegularExpressionMatch table = createTable.match(previous);
            if (!table.hasMatch())
                throw DbError(QStringLiteral("@voucher_columns in schema file %1 does not open a table's column list.").arg(file));
            if (!state.voucherBlockFile.isEmpty())
                throw DbError(QStringLiteral("The voucher table %1 of schema file %2 comes after the voucher tables' "
                                             "indexes of schema file %3.")
                                  .arg(table.captured(1), file, state.voucherBlockFile));
            state.voucherTables << table.captured(1);
            out += QLatin1String(kVoucherColumns);
        } else if (line.startsWith(QLatin1String("@folder_table"))) {
            const QString rest = line.mid(13).trimmed();
            const int blank = rest.indexOf(QLatin1Char(' '));
            out += folderTable(blank < 0 ? rest : rest.left(blank), blank < 0 ? QString() : rest.mid(blank + 1));
        } else {
            out += line + QLatin1Char('\n');
        }
        if (!line.trimmed().isEmpty()) previous = line;
    }
    if (!tables.isEmpty()) throw DbError(QStringLiteral("@tables without @end in schema file %1.").arg(file));
    static const QRegularExpression placeholder(QStringLiteral("\\$\\{([A-Z_]+)\\}"));
    QString filled;
    int last = 0;
    for (auto it = placeholder.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto type = types.constFind(m.captured(1));
        if (type == types.constEnd())
            throw DbError(QStringLiteral("Unknown placeholder %1 in schema file %2.").arg(m.captured(0), file));
        filled += out.mid(last, m.capturedStart() - last) + *type;
        last = int(m.capturedEnd());
    }
    return filled + out.mid(last);
}

QString md5Hex(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString allRightsXml()
{
    QString xml = QStringLiteral("<__AuthorityElements>");
    // The built-in account holds every right of every group of the kind
    // catalogue, in the order of the stored rights text.
    for (int slot = 0; slot < kRightGroupCount; ++slot) {
        const TKindRow& group = KindRowOfRightSlot(slot);
        xml += Format(QStringLiteral("<%0:s>%1:d</%0:s>"), {group.ID.toString(), (1 << KindRightCount(group)) - 1});
    }
    return xml + QStringLiteral("</__AuthorityElements>");
}

QString expandFiles(const QString& engineName, const QList<SchemaFile>& files, Expansion& state)
{
    const QHash<QString, QString> types = typeMap(engineName);
    QString script;
    for (const SchemaFile& f : files) script += expand(f.text, types, f.name, state);
    return script;
}

const plat::db::SqlLiterals& literalsOf(const QString& engineName)
{
    typeMap(engineName);  // refuses an engine without a schema
    return engineName.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0
               ? plat::db::postgresEngineKind().literals()
               : plat::db::sqliteEngineKind().literals();
}

}  // namespace

QString ExpandSchemaFiles(const QString& engineName, const QList<SchemaFile>& files)
{
    Expansion state;
    return expandFiles(engineName, files, state);
}

namespace {

QList<SchemaFile> schemaFiles(const QString& engineName)
{
    // Every file of common/ and of the engine's folder, by file name.
    QList<QFileInfo> infos;
    for (const QString& dir : {QStringLiteral(":/schema/common"), QStringLiteral(":/schema/") + engineName.toLower()})
        infos += QDir(dir).entryInfoList({QStringLiteral("*.sql")}, QDir::Files);
    std::sort(infos.begin(), infos.end(), [](const QFileInfo& a, const QFileInfo& b) { return a.fileName() < b.fileName(); });
    QList<SchemaFile> files;
    for (const QFileInfo& info : infos) {
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("The schema file %1 cannot be read.").arg(info.filePath()));
        files.append({info.fileName(), QString::fromUtf8(f.readAll())});
    }
    return files;
}

}  // namespace

QString VoucherTableSQL(const QString& engineName, const QString& table)
{
    const QHash<QString, QString> types = typeMap(engineName);
    // The "@voucher_tables" blocks alone, for this one table.
    QString blocks;
    for (const SchemaFile& f : schemaFiles(engineName)) {
        bool inside = false;
        for (const QString& line : f.text.split(QLatin1Char('\n'))) {
            if (line.trimmed() == QLatin1String("@voucher_tables")) inside = true;
            if (inside) blocks += line + QLatin1Char('\n');
            if (inside && line.trimmed() == QLatin1String("@end")) inside = false;
        }
    }
    Expansion state;
    state.voucherTables = {table};
    return expand(blocks, types, QStringLiteral("voucher table ") + table, state);
}

QString SchemaScript(const QString& engineName)
{
    typeMap(engineName);  // an engine without a schema fails before any file is read
    const QString script = ExpandSchemaFiles(engineName, schemaFiles(engineName));
    if (script.isEmpty()) throw DbError(QStringLiteral("The account-book schema is missing from the program."));
    return script;
}

QStringList VoucherTables(const QString& engineName)
{
    Expansion state;
    expandFiles(engineName, schemaFiles(engineName), state);
    return state.voucherTables;
}

QStringList FixedRecordRows(const QString& engineName)
{
    const plat::db::SqlLiterals& L = literalsOf(engineName);
    const auto row = [&L](const QString& table, const QString& columns, const TGUID& id, const QStringList& values) {
        return Format(QStringLiteral("insert into %0:s(IID,%1:s) select %2:s,%3:s where not exists (select 1 from %0:s "
                                     "where IID=%2:s);"),
                      {table, columns, L.guid(id), values.join(QLatin1Char(','))});
    };
    return {
        // The default store room, which the vouchers fall back on.
        row(QStringLiteral("EStoreRoom"), QStringLiteral("PathIID,StoreRoomName,SerialCode"),
            TGUID::literal("{E2D6A86B-9268-4283-8444-693EAF3FA825}"),
            {L.guid(TGUID()), L.text(QStringLiteral("默认库房")), L.text(QStringLiteral("0001"))}),
        // The cash account cash settlements write their receipts on.
        row(QStringLiteral("ECapitalAccount"), QStringLiteral("PathIID,CapitalAccountName,SN"),
            TGUID::literal("{65C5916A-8FB6-4FB6-948B-AD293E31F3D7}"),
            {L.guid(TGUID()), L.text(QStringLiteral("现金")), L.text(QStringLiteral("现金"))}),
    };
}

QStringList FileLooseModels(const QString& engineName)
{
    const plat::db::SqlLiterals& L = literalsOf(engineName);
    // The host models' tree: the top of it is the kind's own GUID.
    return {Format(QStringLiteral("update EModel set PathIID=%s where PathIID is null;"),
                   {L.guid(KindID(TKind::Models))})};
}

QStringList AdministratorRights(const QString& engineName)
{
    const plat::db::SqlLiterals& L = literalsOf(engineName);
    return {Format(QStringLiteral("update Audit set AuthorityXML=%0:s where IID=%1:s;"),
                   {L.text(allRightsXml()), L.guid(kAdministratorID)})};
}

QString SeedScript(const QString& address, const QString& bookName, const TGUID& bookID)
{
    const plat::db::EngineKind* kind = plat::db::findEngineKind(address);
    const plat::db::SqlLiterals& L = kind ? kind->literals() : plat::db::sqliteLiterals();
    QStringList s;
    s << Format(QStringLiteral("insert into DbValue(IID,IIDValue,StrValue) values (%0:s,%1:s,%2:s);"),
                {L.guid(kBookNameRow), L.guid(bookID), L.text(bookName)});
    s << Format(QStringLiteral("insert into DbValue(IID,IIDValue) values (%0:s,%1:s);"),
                {L.guid(kBookTypeRow), L.guid(kAccountBookType)});
    s << Format(QStringLiteral("insert into DbValue(IID,IIDValue,StrValue) values (%0:s,%1:s,%2:s);"),
                {L.guid(kVersionRow), L.guid(kDatabaseKind), L.text(QString::fromLatin1(zelvo::kProductVersion))});
    s << FixedRecordRows(kind ? kind->name() : QStringLiteral("SQLite"));
    // The schema the book is made with: no upgrade step is due.
    s << Format(QStringLiteral("insert into DbValue(IID,FdName,StrValue) values (%0:s,'SchemaVersion',%1:s);"),
                {L.guid(kSchemaVersionRow), L.text(QString::number(SchemaVersion()))});
    // The built-in account starts with the empty password and every right;
    // its owner sets a password at the first log-in.
    s << Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,AuthorityXML,ARangeSet,ARangeXML,"
                               "Comments,LinkMan_IID,Status) values (%0:s,%1:s,%2:s,%3:s,%4:s,%5:s,%6:s,%7:s,%8:s,%9:s);"),
                {L.guid(kAdministratorID), L.text(QString::fromLatin1(kAdministratorName)),
                 L.text(QString::fromLatin1(kAdministratorName)), L.text(md5Hex(QByteArray())), L.text(allRightsXml()),
                 L.integer(0), L.text(QString()), L.text(QString()), L.guid(TGUID()), L.integer(0)});
    return s.join(QStringLiteral("\r\n"));
}

namespace {

// The name an embedded book is made under until it is complete. A run
// killed while it makes a book leaves a file of this name, never a file
// under the book's own name that looks like a book and is none.
QString makingName(const QString& target, qint64 pid)
{
    return target + QStringLiteral(".making-") + QString::number(pid);
}

// Files a killed run left while it made the same book: those of a process
// that is gone are nobody's.
void dropLeftovers(const plat::db::EngineKind& kind, const QString& target)
{
    const QFileInfo info(target);
    const QString prefix = info.fileName() + QStringLiteral(".making-");
    for (const QString& name : info.dir().entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
        bool ok = false;
        const qint64 pid = name.mid(prefix.size()).toLongLong(&ok);
        // Another run making the same book now keeps its file.
        if (!ok || pid <= 0 || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        kind.dropDatabase(info.dir().filePath(name));
    }
}

}  // namespace

bool IsAccountBook(const QString& address)
{
    try {
        plat::db::Connection c(address);
        c.open();
        const auto rows = c.openRecordset(Format(QStringLiteral("select IIDValue From DbValue where IID=%0:s"),
                                                 {c.literals().guid(kBookTypeRow)}));
        return !rows->eof() && TGUID::fromString(rows->fields().value(0).toString()) == kAccountBookType;
    } catch (const plat::db::DbError& e) {
        // A book another user keeps locked is still a book.
        return e.kind() == plat::db::DbErrorKind::Locked;
    }
}

namespace {

struct BookFunction {
    const char* name;
    // The view and its columns: the function's one argument (a GUID text)
    // picks the row, the other column is the answer.
    const char* view;
    const char* key;
    const char* value;
};
constexpr BookFunction kBookFunctions[] = {
    {"Fn_QueryWare_MoveAvgPrice", "R_WareMoveAvgPrice", "WareIID", "MoveAvgPrice"},
};

}  // namespace

void RegisterBookFunctions()
{
    for (const BookFunction& f : kBookFunctions) {
        plat::db::registerScalarFunction(
            QString::fromLatin1(f.name), 1, [f](plat::db::Session& s, const QList<Variant>& args) -> Variant {
                if (args.value(0).isNull()) return Variant();
                return s.queryValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4")
                                        .arg(QString::fromLatin1(f.value), QString::fromLatin1(f.view),
                                             QString::fromLatin1(f.key), s.literals().text(args.value(0).toString())));
            });
    }
}

QStringList BookFunctionNames()
{
    QStringList names;
    for (const BookFunction& f : kBookFunctions) names << QString::fromLatin1(f.name);
    return names;
}

namespace {

// Applies the schema to the new database at `address` in one transaction,
// with `after` (statements of its own) in the same transaction.
void applySchema(const QString& address, const QString& script, const QString& after)
{
    plat::db::Connection c(address);
    c.open();
    c.execute(QStringLiteral("BEGIN TRAN\r\n") + script + QStringLiteral("\r\n") + after + QStringLiteral("\r\nCOMMIT TRAN"));
    c.close();
}

// The empty SQLite book the build made (SQLiteBookImagePath): a new file
// book starts as a copy of it, so a first start does not apply the whole
// schema again. A program without it is built wrong, which is said.
void writeSqliteBookImage(const QString& target)
{
    QFile image(QString::fromLatin1(kSqliteBookImageResource));
    if (!image.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The empty account book is missing from the program."));
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, plat::db::kBookFileMode))
        throw DbError(QStringLiteral("Cannot create the account book \"%1\" (%2).").arg(target, out.errorString()),
                      DbErrorKind::NotFound);
    const QByteArray bytes = image.readAll();
    if (out.write(bytes) != bytes.size() || !out.flush())
        throw DbError(QStringLiteral("Cannot create the account book \"%1\" (%2).").arg(target, out.errorString()));
}

}  // namespace

void WriteSqliteBookImage(const QString& file)
{
    RegisterBookFunctions();
    const plat::db::EngineKind& kind = plat::db::sqliteEngineKind();
    const QString script = SchemaScript(kind.name());
    kind.dropDatabase(file);
    kind.createDatabase(file);
    try {
        applySchema(QStringLiteral("LITE:") + file, script, QString());
        if (QFileInfo(file + QStringLiteral("-wal")).size() > 0)
            throw DbError(QStringLiteral("The empty account book \"%1\" could not be completed.").arg(file));
    } catch (...) {
        kind.dropDatabase(file);
        throw;
    }
}

void CreateAccountBook(const QString& address, const BookOptions& options)
{
    // A SQLite book answers its functions on the connections opened from now.
    RegisterBookFunctions();
    const plat::db::EngineKind* kind = plat::db::findEngineKind(address);
    if (!kind)
        throw DbError(QStringLiteral("\"%1\" is not an account-book address this program can create.").arg(address),
                      DbErrorKind::NoEngine);
    const QString target = kind->target(address).value_or(QString());
    const bool file = kind == &plat::db::sqliteEngineKind();
    // Everything that can fail without touching the disk comes first. A
    // file book is a copy of the empty book the build made, a server's
    // database gets the schema applied.
    const QString script = file ? QString() : SchemaScript(kind->name());
    // Unnamed, a book is called after its file, or after its database.
    const QString name = !options.name.isEmpty()     ? options.name
                         : target.contains(QLatin1Char('|')) ? target.section(QLatin1Char('|'), -1)
                                                              : QFileInfo(target).completeBaseName();
    const QString seed = SeedScript(address, name, TGUID::create());

    // A server's database is made whole or dropped again by the server; a
    // file is made under another name and takes the book's name only when
    // it is complete.
    QString buildTarget = target;
    QString buildAddress = address;
    if (file) {
        if (target.isEmpty() || QFileInfo::exists(target))
            kind->createDatabase(target);  // refuses with its own message
        dropLeftovers(*kind, target);
        buildTarget = makingName(target, QCoreApplication::applicationPid());
        buildAddress = QStringLiteral("LITE:") + buildTarget;
        kind->dropDatabase(buildTarget);
    }
    // A server's database that cannot be made may be someone's: it is
    // never dropped. The file's name is this run's own.
    if (!file) kind->createDatabase(buildTarget);
    try {
        if (file) writeSqliteBookImage(buildTarget);
        applySchema(buildAddress, script, seed);
        if (!file) {
            plat::db::Connection c(buildAddress);
            c.open();
            plat::db::analyseSharedBook(c);
            c.close();
        }
        if (file) {
            // The last connection's close writes the log into the file; a
            // log left beside it would be lost by the rename.
            if (QFileInfo(buildTarget + QStringLiteral("-wal")).size() > 0)
                throw DbError(QStringLiteral("The account book \"%1\" could not be completed.").arg(target));
            // The rename never replaces a file that appeared meanwhile.
            if (!QFile::rename(buildTarget, target))
                throw DbError(QStringLiteral("The file \"%1\" exists already; a new account book is never written over "
                                             "a file.")
                                  .arg(target));
        }
    } catch (...) {
        kind->dropDatabase(buildTarget);
        throw;
    }
}

}  // namespace zelvo::schema
