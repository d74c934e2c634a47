#include "schema/BookUpgrade.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "core/Format.h"
#include "db/BookStatistics.h"
#include "db/Connection.h"
#include "db/Engine.h"
#include "db/PostgresEngine.h"
#include "db/SqliteEngine.h"
#include "schema/BookSchema.h"

using plat::db::DbError;

namespace zelvo::schema {

bool UpgradeContext::postgres() const
{
    return engineName.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0;
}

namespace {

constexpr const char* kLiveStatuses = "(-1,0,1,-3,-2,-5,-6)";

// The kept number counts, counted anew over every voucher table: a book made
// before they were kept, or whose tables were copied without their triggers.
QStringList recountNumbers(const UpgradeContext& c)
{
    QStringList s{QStringLiteral("DELETE FROM SNCount;")};
    for (const QString& table : c.voucherTables) {
        // The names the triggers write: the table as written (SQLite), as
        // the server folds it (PostgreSQL).
        const QString name = c.postgres() ? table.toLower() : table;
        const QString sn = c.postgres() ? QStringLiteral("cast(SN as text)") : QStringLiteral("SN");
        const QString day = Format(QStringLiteral("lower(substr(%s,1,10))"), {sn});
        const QString month = c.postgres() ? Format(QStringLiteral("lower(split_part(%s,'-',1))"), {sn})
                                           : QStringLiteral("lower(substr(SN,1,instr(SN,'-')-1))");
        const QString hasDash = c.postgres() ? Format(QStringLiteral("strpos(%s,'-')>0 AND %s !~ '^[0-9]{4}$'"), {sn, month})
                                             : QStringLiteral("instr(SN,'-')>0 AND ") + month + QStringLiteral(" NOT GLOB '[0-9][0-9][0-9][0-9]'");
        s << Format(QStringLiteral("INSERT INTO SNCount(TableName,KeyKind,Prefix,Live) SELECT '%0:s','D',%1:s,count(*) FROM %2:s "
                                   "WHERE SN IS NOT NULL AND length(%3:s)>=10 AND Status IN %4:s GROUP BY %1:s;"),
                    {name, day, table, sn, QString::fromLatin1(kLiveStatuses)});
        s << Format(QStringLiteral("INSERT INTO SNCount(TableName,KeyKind,Prefix,Live) SELECT '%0:s','M',%1:s,count(*) FROM %2:s "
                                   "WHERE SN IS NOT NULL AND %3:s AND Status IN %4:s GROUP BY %1:s;"),
                    {name, month, table, hasDash, QString::fromLatin1(kLiveStatuses)});
    }
    return s;
}

// The counts kept by a year (the text before the first dash of every day
// number) until the triggers stopped keeping them: nothing reads them.
QStringList dropYearCounts(const UpgradeContext& c)
{
    return {c.postgres() ? QStringLiteral("DELETE FROM SNCount WHERE KeyKind='M' AND Prefix ~ '^[0-9]{4}$';")
                         : QStringLiteral("DELETE FROM SNCount WHERE KeyKind='M' AND Prefix GLOB '[0-9][0-9][0-9][0-9]';")};
}

}  // namespace

QStringList KeptStockFill()
{
    return {QStringLiteral("DELETE FROM RWareStock;"), QStringLiteral("DELETE FROM RWareOpenIn;"),
            QStringLiteral("INSERT INTO RWareStock(WareIID,StoreRoomIID,Slot,Amount) SELECT WareIID, StoreRoomIID, 0, "
                           "round(sum(Amount),4) FROM (SELECT WareIID, StoreRoomIID, Amount FROM RWareIn UNION ALL "
                           "SELECT WareIID, StoreRoomIID, -Amount FROM RWareOut) J GROUP BY WareIID, StoreRoomIID;"),
            QStringLiteral("INSERT INTO RWareOpenIn(WareIID,Slot,Lines,Amount,AmountValue) SELECT WareIID, 0, count(*), "
                           "round(sum(Amount),4), sum(Amount*PerPrice) FROM RWareIn WHERE PeriodIID IS NULL "
                           "GROUP BY WareIID;")};
}

const std::vector<UpgradeStep>& UpgradeSteps()
{
    static const std::vector<UpgradeStep> steps{
        {1, "books before the schema number: salted password hashes, case-blind voucher numbers and log-in names, "
            "kept number counts, the built-in store room and cash account",
         "c276b0c3e351ad17",
         [](const UpgradeContext& c) {
             QStringList s = FixedRecordRows(c.engineName);
             s << recountNumbers(c);
             return s;
         }},
        // The files' own objects are made by the upgrade itself; the step
        // only moves the number.
        {2, "the closed-month guard table and the moving-average cost of a ware", "c0575755c8c68d73",
         [](const UpgradeContext&) { return QStringList(); }},
        {3, "the stock transfers' table", "f7eaa140da143909", [](const UpgradeContext&) { return QStringList(); }},
        {4, "the goods-line views of the inquiries, the purchase views and the running payables; the receivables "
            "counted by voucher kind",
         "d673f41d1191881b", [](const UpgradeContext&) { return QStringList(); }},
        {5, "account headings, contact persons, departments and the general money vouchers' table", "9eaff6144c4f61c6",
         [](const UpgradeContext&) { return QStringList(); }},
        {6, "the purchase orders' table", "bc2c711195b2734d", [](const UpgradeContext&) { return QStringList(); }},
        {7, "host models kept without a folder put at the top of the model tree", "bc2c711195b2734d",
         [](const UpgradeContext& c) { return FileLooseModels(c.engineName); }},
        {8, "the cooperating units' table", "8b54759dd59457bb", [](const UpgradeContext&) { return QStringList(); }},
        {9, "the payments' table; payments lower what is owed to each provider", "fd8a124e8ee4bd63",
         [](const UpgradeContext&) { return QStringList(); }},
        {10, "the period reports' table functions: the period stock over every store room and the business report's "
             "lines",
         "ed332557a34a2952", [](const UpgradeContext&) { return QStringList(); }},
        {11, "the service receipts' table, counted in the customers' running service receivable", "7b8372da73ad936f",
         [](const UpgradeContext&) { return QStringList(); }},
        {12, "the issued and received invoices' tables", "dc98a0c75b46de4b",
         [](const UpgradeContext&) { return QStringList(); }},
        {13, "the repair dispatch's vehicle and mileage; repair settlements charged to the customers and received "
             "invoices in the running payables",
         "8ccb5ebeef13fc47", [](const UpgradeContext&) { return QStringList(); }},
        // A right added to the catalogue is one more step like this one.
        {14, "the built-in administrator holds every right of the kind catalogue", "8ccb5ebeef13fc47",
         [](const UpgradeContext& c) { return AdministratorRights(c.engineName); }},
        {15, "the index that gives every voucher list its order, newest first, without sorting the table",
         "3f0bfe8346c9189e", [](const UpgradeContext&) { return QStringList(); }},
        {16, "day numbers no longer counted by their year, so saves of one table on different days do not wait for "
             "each other",
         "39cc32f33ac9514b", dropYearCounts},
        {17, "the stock journal's indexes by ware, movement kind, counterpart and month end with the order the "
             "ware ledger and the goods-line inquiries read the rows in",
         "2002dc899c0d16a4", [](const UpgradeContext&) { return QStringList(); }},
        {18, "the stock journal's time index carries the voucher date and the store room, its ware index the store "
             "room, so date lists and the lists of users kept to some store rooms get their first rows without reading "
             "every newer row of the table",
         "4ba352965400b44f", [](const UpgradeContext&) { return QStringList(); }},
        {19, "the stock journal's year index (the voucher date's year, then the posting time, the voucher date and the "
             "store room), so the date lists far from today (last year's lines) get their first rows without reading "
             "past every row posted since",
         "c0a74344bee88f58", [](const UpgradeContext&) { return QStringList(); }},
        {20, "the stock on hand per ware and store room and the open part of every ware's moving-average cost kept "
             "by the journal's triggers, so the stock report and the stock checks no longer sum the whole journal",
         "7ff8583ca70de454", [](const UpgradeContext&) { return KeptStockFill(); }},
        {21, "the money vouchers' and repair settlements' indexes by closed month, so a closing stamps and reads its "
             "month only; a closed balance keeps the opening balance it includes, so an opening balance edited later "
             "reaches the next closing",
         "1c3cf813210d3589", [](const UpgradeContext&) { return QStringList(); }},
        {22, "the basic-data folders' indexes carry the kinds' list order after the folder, so a folder's first "
             "records come off the index instead of after a sort of every record in it",
         "de01ec2fd946bffa", [](const UpgradeContext&) { return QStringList(); }},
        {23, "a row the server stamps in a day's last half millisecond stays on its day: the columns' default and "
             "getdate() cut the server's clock to the millisecond instead of rounding it to the next day",
         "99ec904209fc8f90",
         [](const UpgradeContext& c) { return c.postgres() ? QStringList{plat::db::PostgresClockFunction()} : QStringList(); }},
    };
    return steps;
}

int SchemaVersion() { return UpgradeSteps().back().version; }

namespace {

// --- the schema files as statements --------------------------------------------------

enum class ObjectKind { Table, Index, View, Trigger, Function, Extension, Other };

struct SchemaStatement {
    ObjectKind kind = ObjectKind::Other;
    QString name;
    QString sql;
};

// The statements of a script, comments left out: a statement ends at a ';'
// outside quotes, $$ bodies and BEGIN/CASE ... END (a trigger's body).
QStringList splitStatements(const QString& script)
{
    QStringList out;
    QString current;
    bool quote = false;
    bool dollar = false;
    int depth = 0;
    const qsizetype n = script.size();
    auto wordAt = [&](qsizetype i, QLatin1String word) {
        const qsizetype len = word.size();
        if (i + len > n || QStringView(script).mid(i, len).compare(word, Qt::CaseInsensitive) != 0) return false;
        const bool before = i == 0 || !(script[i - 1].isLetterOrNumber() || script[i - 1] == u'_');
        const bool after = i + len == n || !(script[i + len].isLetterOrNumber() || script[i + len] == u'_');
        return before && after;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script[i];
        if (!quote && !dollar && c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            while (i < n && script[i] != u'\n') ++i;
            current += u'\n';
            continue;
        }
        if (!dollar && c == u'\'') quote = !quote;
        if (!quote && c == u'$' && i + 1 < n && script[i + 1] == u'$') {
            dollar = !dollar;
            current += QStringLiteral("$$");
            ++i;
            continue;
        }
        if (!quote && !dollar) {
            if (wordAt(i, QLatin1String("BEGIN")) || wordAt(i, QLatin1String("CASE"))) ++depth;
            if (wordAt(i, QLatin1String("END"))) --depth;
            if (c == u';' && depth <= 0) {
                depth = 0;
                if (!current.trimmed().isEmpty()) out << current.trimmed();
                current.clear();
                continue;
            }
        }
        current += c;
    }
    if (!current.trimmed().isEmpty()) out << current.trimmed();
    return out;
}

QList<SchemaStatement> schemaStatements(const QString& engineName)
{
    static const QRegularExpression table(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression index(QStringLiteral("^CREATE\\s+(?:UNIQUE\\s+)?INDEX\\s+(\\w+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression view(QStringLiteral("^CREATE\\s+(?:OR\\s+REPLACE\\s+)?VIEW\\s+(\\w+)"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression trigger(QStringLiteral("^CREATE\\s+TRIGGER\\s+(\\w+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression function(QStringLiteral("^CREATE\\s+(?:OR\\s+REPLACE\\s+)?(?:FUNCTION|PROCEDURE)\\s+(\\w+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression extension(QStringLiteral("^CREATE\\s+EXTENSION\\b"), QRegularExpression::CaseInsensitiveOption);
    QList<SchemaStatement> list;
    for (const QString& sql : splitStatements(SchemaScript(engineName))) {
        SchemaStatement s;
        s.sql = sql;
        const std::pair<const QRegularExpression*, ObjectKind> kinds[] = {
            {&table, ObjectKind::Table}, {&index, ObjectKind::Index},       {&view, ObjectKind::View},
            {&trigger, ObjectKind::Trigger}, {&function, ObjectKind::Function}, {&extension, ObjectKind::Extension}};
        for (const auto& [re, kind] : kinds) {
            const QRegularExpressionMatch m = re->match(sql);
            if (!m.hasMatch()) continue;
            s.kind = kind;
            s.name = m.lastCapturedIndex() >= 1 ? m.captured(1) : QString();
            break;
        }
        list << s;
    }
    return list;
}

// A table's definition reduced to what tells two apart: no comments, one
// blank between words, lower case, without the name.
QString normalizedDefinition(QString sql)
{
    static const QRegularExpression comment(QStringLiteral("--[^\\n]*"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression punctuation(QStringLiteral("\\s*([(),])\\s*"));
    sql.remove(comment);
    sql = sql.mid(sql.indexOf(u'('));
    sql.replace(blanks, QStringLiteral(" "));
    sql.replace(punctuation, QStringLiteral("\\1"));
    return sql.trimmed().toLower();
}

QString withTableName(const QString& createTable, const QString& head)
{
    static const QRegularExpression name(QStringLiteral("^CREATE\\s+TABLE\\s+\\w+"), QRegularExpression::CaseInsensitiveOption);
    return QString(createTable).replace(name, head);
}

// --- reading the book -------------------------------------------------------------------

QList<QList<Variant>> rows(plat::db::Connection& c, const QString& sql)
{
    QList<QList<Variant>> out;
    for (auto r = c.openRecordset(sql); !r->eof(); r->moveNext()) out << r->fields().values();
    return out;
}

QStringList column(plat::db::Connection& c, const QString& sql)
{
    QStringList out;
    for (const QList<Variant>& row : rows(c, sql)) out << row.value(0).toString();
    return out;
}

int storedVersion(plat::db::Connection& c)
{
    const QStringList v = column(c, Format(QStringLiteral("select StrValue From DbValue where IID=%0:s"),
                                           {c.literals().guid(kSchemaVersionRow)}));
    return v.isEmpty() ? 0 : v.first().trimmed().toInt();
}

struct Column {
    QString name;
    QString type;
    bool notNull = false;
    QString defaultValue;
};

// A PostgreSQL table's columns as the server describes them.
QList<Column> serverColumns(plat::db::Connection& c, const QString& table)
{
    QList<Column> out;
    for (const QList<Variant>& row :
         rows(c, Format(QStringLiteral("select a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
                                       "pg_get_expr(d.adbin, d.adrelid) from pg_attribute a left join pg_attrdef d "
                                       "on d.adrelid = a.attrelid and d.adnum = a.attnum where a.attrelid = to_regclass(%0:s) "
                                       "and a.attnum > 0 and not a.attisdropped order by a.attnum"),
                        {c.literals().text(table.toLower())})))
        out << Column{row.value(0).toString(), row.value(1).toString(), row.value(2).toBool() || row.value(2).toInt() != 0,
                      row.value(3).isNull() ? QString() : row.value(3).toString()};
    return out;
}

// A SQLite table's columns: name and declared type.
QList<Column> fileColumns(plat::db::Connection& c, const QString& table, bool temp)
{
    QList<Column> out;
    for (const QList<Variant>& row : rows(c, Format(QStringLiteral("select name, type from pragma_table_info(%0:s,%1:s)"),
                                                     {c.literals().text(table),
                                                      temp ? QStringLiteral("'temp'") : QStringLiteral("'main'")})))
        out << Column{row.value(0).toString(), row.value(1).toString(), false, QString()};
    return out;
}

const Column* findColumn(const QList<Column>& columns, const QString& name)
{
    for (const Column& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// --- the plan ---------------------------------------------------------------------------

// The statements that bring a table of the book to its definition.
QStringList reconcileTable(plat::db::Connection& c, bool postgres, const SchemaStatement& t, const QSet<QString>& bookTables)
{
    if (!bookTables.contains(t.name.toLower())) return {t.sql + QLatin1Char(';')};
    const QString ref = QStringLiteral("zelvo_ref_") + t.name;
    c.execute(QStringLiteral("DROP TABLE IF EXISTS ") + ref + QLatin1Char(';'));
    c.execute(withTableName(t.sql, QStringLiteral("CREATE TEMP TABLE ") + ref) + QLatin1Char(';'));
    QStringList out;
    if (postgres) {
        const QList<Column> have = serverColumns(c, t.name);
        for (const Column& want : serverColumns(c, ref)) {
            const QString alter = QStringLiteral("ALTER TABLE ") + t.name;
            const Column* now = findColumn(have, want.name);
            if (!now) {
                out << Format(QStringLiteral("%s ADD COLUMN %s %s%s%s;"),
                              {alter, want.name, want.type,
                               want.defaultValue.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + want.defaultValue,
                               want.notNull ? QStringLiteral(" NOT NULL") : QString()});
                continue;
            }
            if (now->type != want.type)
                out << Format(QStringLiteral("%0:s ALTER COLUMN %1:s TYPE %2:s USING %1:s::%2:s;"), {alter, want.name, want.type});
            if (now->defaultValue != want.defaultValue)
                out << (want.defaultValue.isEmpty()
                            ? Format(QStringLiteral("%s ALTER COLUMN %s DROP DEFAULT;"), {alter, want.name})
                            : Format(QStringLiteral("%s ALTER COLUMN %s SET DEFAULT %s;"), {alter, want.name, want.defaultValue}));
            if (now->notNull != want.notNull)
                out << Format(QStringLiteral("%s ALTER COLUMN %s %s NOT NULL;"),
                              {alter, want.name, want.notNull ? QStringLiteral("SET") : QStringLiteral("DROP")});
        }
    } else {
        const QStringList stored = column(c, Format(QStringLiteral("select sql from sqlite_master where type='table' and "
                                                                   "name=%0:s collate nocase"),
                                                    {c.literals().text(t.name)}));
        const QStringList wanted = column(c, Format(QStringLiteral("select sql from sqlite_temp_master where type='table' "
                                                                   "and name=%0:s collate nocase"),
                                                    {c.literals().text(ref)}));
        if (stored.value(0).isEmpty() || normalizedDefinition(stored.value(0)) != normalizedDefinition(wanted.value(0))) {
            // The table is made again by its definition and its rows copied
            // over; columns it no longer names keep their data at its end.
            const QList<Column> have = fileColumns(c, t.name, false);
            const QList<Column> want = fileColumns(c, ref, true);
            const QString made = QStringLiteral("zelvo_upgrade_") + t.name;
            out << withTableName(t.sql, QStringLiteral("CREATE TABLE ") + made) + QLatin1Char(';');
            QStringList names;
            for (const Column& col : have) {
                if (!findColumn(want, col.name))
                    out << Format(QStringLiteral("ALTER TABLE %s ADD COLUMN %s %s;"), {made, col.name, col.type});
                names << col.name;
            }
            out << Format(QStringLiteral("INSERT INTO %0:s (%1:s) SELECT %1:s FROM %2:s;"), {made, names.join(u','), t.name});
            out << Format(QStringLiteral("DROP TABLE %s;"), {t.name});
            out << Format(QStringLiteral("ALTER TABLE %s RENAME TO %s;"), {made, t.name});
        }
    }
    c.execute(QStringLiteral("DROP TABLE IF EXISTS ") + ref + QLatin1Char(';'));
    return out;
}

QString upgradeBatch(plat::db::Connection& c, int from)
{
    const bool postgres = c.engineKind() != &plat::db::sqliteEngineKind();
    const QList<SchemaStatement> statements = schemaStatements(c.engineName());
    const plat::db::SqlLiterals& L = c.literals();
    QStringList batch{QStringLiteral("BEGIN TRAN")};
    // Another user's upgrade since the book was read: its version row is
    // there (or changed), and the key it takes again breaks this batch.
    batch << Format(QStringLiteral("insert into DbValue(IID) select %0:s where exists (select 1 from DbValue where IID=%0:s%1:s);"),
                    {L.guid(kSchemaVersionRow), from == 0 ? QString() : QStringLiteral(" and StrValue<>") + L.text(QString::number(from))});

    for (const SchemaStatement& s : statements)
        if (s.kind == ObjectKind::Extension) {
            c.execute(s.sql + QLatin1Char(';'));  // the reference tables below need its types
            batch << s.sql + QLatin1Char(';');
        }
    // Views and triggers are made again from the files, and so are the
    // files' indexes and functions: none of an earlier build stays behind.
    if (postgres) {
        for (const QString& v : column(c, QStringLiteral("select table_name from information_schema.views where "
                                                         "table_schema = current_schema()")))
            batch << Format(QStringLiteral("DROP VIEW IF EXISTS %s CASCADE;"), {v});
        for (const QList<Variant>& t : rows(c, QStringLiteral("select distinct trigger_name, event_object_table from "
                                                               "information_schema.triggers where trigger_schema = current_schema()")))
            batch << Format(QStringLiteral("DROP TRIGGER IF EXISTS %s ON %s;"), {t.value(0).toString(), t.value(1).toString()});
        for (const SchemaStatement& s : statements)
            if (s.kind == ObjectKind::Function) batch << Format(QStringLiteral("DROP FUNCTION IF EXISTS %s CASCADE;"), {s.name});
    } else {
        for (const QList<Variant>& o : rows(c, QStringLiteral("select type, name from sqlite_master where type in ('view','trigger')")))
            batch << Format(QStringLiteral("DROP %s IF EXISTS %s;"), {o.value(0).toString().toUpper(), o.value(1).toString()});
    }
    for (const SchemaStatement& s : statements)
        if (s.kind == ObjectKind::Index) batch << Format(QStringLiteral("DROP INDEX IF EXISTS %s;"), {s.name});

    QSet<QString> bookTables;
    for (const QString& t : column(c, postgres ? QStringLiteral("select table_name from information_schema.tables where "
                                                                "table_schema = current_schema() and table_type = 'BASE TABLE'")
                                               : QStringLiteral("select name from sqlite_master where type='table'")))
        bookTables << t.toLower();
    for (const SchemaStatement& s : statements)
        if (s.kind == ObjectKind::Table) batch << reconcileTable(c, postgres, s, bookTables);
    for (const SchemaStatement& s : statements)
        if (s.kind != ObjectKind::Table && s.kind != ObjectKind::Extension) batch << s.sql + QLatin1Char(';');

    const UpgradeContext context{c.engineName(), VoucherTables(c.engineName())};
    for (const UpgradeStep& step : UpgradeSteps())
        if (step.version > from && step.statements) batch << step.statements(context);

    batch << Format(QStringLiteral("delete from DbValue where IID=%0:s;"), {L.guid(kSchemaVersionRow)});
    batch << Format(QStringLiteral("insert into DbValue(IID,FdName,StrValue) values (%0:s,'SchemaVersion',%1:s);"),
                    {L.guid(kSchemaVersionRow), L.text(QString::number(SchemaVersion()))});
    if (!postgres) batch << Format(QStringLiteral("PRAGMA application_id=%d;"), {plat::db::kBookApplicationId});
    batch << QStringLiteral("COMMIT TRAN");
    return batch.join(QStringLiteral("\r\n"));
}

}  // namespace

QString SchemaDigest()
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const char* engine : {"SQLite", "PostgreSQL"})
        for (const QString& s : splitStatements(SchemaScript(QString::fromLatin1(engine)))) {
            hash.addData(normalizedDefinition(QStringLiteral("x(") + s).toUtf8());
            hash.addData(QByteArrayView("\n"));
        }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

int BookSchemaVersion(const QString& address)
{
    plat::db::Connection c(address);
    c.open();
    return storedVersion(c);
}

namespace {

// The copy holds every table of the book, the users' digests included: it
// is readable by the user alone (0600), whatever the book's own mode. The
// engine writes it under a temporary name, made empty beforehand so that no
// other file is ever taken over, and it gets its own name only once it is
// whole: a run killed meanwhile leaves no ".bak" that looks like a copy.
// The name is the book's, the schema and the time, with a number added when
// an earlier try of the same second left its copy.
constexpr QFileDevice::Permissions kCopyMode = plat::db::kBookFileMode;

QString backupStem(const QString& book, int schema)
{
    return Format(QStringLiteral("%s.schema%d-%s"),
                  {book, schema, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))});
}

QString backupName(const QString& stem, int n, const QString& suffix)
{
    return (n == 1 ? stem : Format(QStringLiteral("%s-%d"), {stem, n})) + suffix;
}

QString reserveUnfinishedCopy(const QString& stem)
{
    for (int n = 1; n < 1000; ++n) {
        const QString name = backupName(stem, n, QStringLiteral(".bak.part"));
        QFile f(name);
        // NewOnly: an existing file is never taken over, not even one made
        // between the test and the open.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kCopyMode)) {
            f.close();
            // The creation mode passes the umask; the mode is set as it is.
            if (!QFile::setPermissions(name, kCopyMode)) {
                QFile::remove(name);
                break;
            }
            return name;
        }
        if (!QFileInfo::exists(name)) break;
    }
    throw DbError(QStringLiteral("The copy of the account book before its upgrade could not be made."));
}

// The whole copy under its own name: the first of the stem's names that no
// file has (the rename never replaces one).
QString finishCopy(const QString& unfinished, const QString& stem)
{
    for (int n = 1; n < 1000; ++n) {
        const QString name = backupName(stem, n, QStringLiteral(".bak"));
        if (QFile::rename(unfinished, name)) return name;
        if (!QFileInfo::exists(name)) break;
    }
    QFile::remove(unfinished);
    throw DbError(QStringLiteral("The copy of the account book before its upgrade could not be made."));
}

// Every upgrade of an embedded book holds this lock from its second look at
// the book's schema to its end: a lock on the book's folder (the book file
// itself is not opened beside SQLite, whose locks a second descriptor's
// close would drop). It is an flock, so it goes with its process however
// that ends, and two upgrades in one process wait for each other as two
// processes do. A second upgrade of the book waits for the first and then
// finds the book upgraded, as on a shared book; and an unfinished copy found
// while the lock is held was left by a run that ended before finishing it,
// never one that another upgrade is still writing.
class EmbeddedUpgradeLock {
public:
    explicit EmbeddedUpgradeLock(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        int r = m_fd < 0 ? -1 : 0;
        while (r == 0 && (r = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) r = 0;
        if (r == 0) return;
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        if (m_fd >= 0) ::close(m_fd);
        throw DbError(QStringLiteral("The folder of the account book could not be locked for its upgrade: %1").arg(why));
    }
    ~EmbeddedUpgradeLock() { ::close(m_fd); }  // the lock goes with the descriptor
    EmbeddedUpgradeLock(const EmbeddedUpgradeLock&) = delete;
    EmbeddedUpgradeLock& operator=(const EmbeddedUpgradeLock&) = delete;

private:
    int m_fd;
};

// The unfinished copies of the book that earlier runs left (killed, crashed
// or cut off while they copied it), with the journals SQLite kept beside
// them while it wrote them; called with the lock held. Only names this code
// gives a copy of this very book (and their journals) are taken. A journal
// left behind would be rolled back into the next copy of the same name.
void removeUnfinishedCopies(const QString& book)
{
    static const QRegularExpression copyName(
        QStringLiteral("^\\.schema\\d+-\\d{14}(-\\d+)?\\.bak\\.part(-journal|-wal|-shm)?$"));
    const QFileInfo info(book);
    QDir folder = info.absoluteDir();
    for (const QString& entry : folder.entryList({QStringLiteral("*.bak.part*")}, QDir::Files | QDir::Hidden)) {
        if (!entry.startsWith(info.fileName()) || !copyName.match(QStringView(entry).mid(info.fileName().size())).hasMatch())
            continue;
        // One left behind does no harm: the next upgrade tries again.
        if (!folder.remove(entry)) qWarning().noquote() << QStringLiteral("未完成的帐套副本无法删除: %1").arg(folder.filePath(entry));
    }
}

}  // namespace

UpgradeResult UpgradeAccountBook(const QString& address)
{
    // Let go after the connection, so that a waiting upgrade finds this one's
    // transaction ended.
    std::optional<EmbeddedUpgradeLock> embeddedLock;
    plat::db::Connection c(address);
    c.open();
    // The copy and the steps take as long as the book is big (minutes for
    // millions of journal rows, an index over the journal among them): a
    // command's usual time-out would undo the upgrade of every big book, each
    // time it is tried.
    c.setCommandTimeout(0);
    UpgradeResult result;
    // The book's schema as stored; true when there is nothing to do.
    auto upToDate = [&] {
        result.from = result.to = storedVersion(c);
        if (result.from > SchemaVersion())
            throw DbError(QStringLiteral("The account book has schema %1; this program knows schemas up to %2.")
                              .arg(result.from)
                              .arg(SchemaVersion()));
        return result.from == SchemaVersion();
    };
    if (upToDate()) return result;
    const bool embedded = c.engineKind() == &plat::db::sqliteEngineKind();
    const QString file = embedded ? c.engineKind()->target(address).value_or(QString()) : QString();
    if (embedded) {
        embeddedLock.emplace(QFileInfo(file).absolutePath());
        removeUnfinishedCopies(file);
        if (upToDate()) return result;
    } else {
        // Two administrators logging in to an old shared book at once: the
        // second waits here for the first's upgrade and analysis to end and
        // then finds the book upgraded. Without it the second's batch ran
        // against the first's new schema until its version check failed,
        // and its tables made and dropped meanwhile broke the first's
        // analysis after its upgrade had been committed. The lock is the
        // session's: it ends with the connection, also on a failure.
        c.execute(QStringLiteral("SELECT pg_advisory_lock(7386097216398161264)"));
        if (upToDate()) return result;
    }
    if (embedded) {
        // A consistent copy while others may go on reading.
        const QString stem = backupStem(file, result.from);
        const QString unfinished = reserveUnfinishedCopy(stem);
        try {
            c.execute(Format(QStringLiteral("VACUUM INTO %s;"), {c.literals().text(unfinished)}));
        } catch (...) {
            QFile::remove(unfinished);
            throw;
        }
        if (QFileInfo(unfinished).size() == 0) {
            QFile::remove(unfinished);
            throw DbError(QStringLiteral("The copy of the account book before its upgrade could not be made."));
        }
        result.backup = finishCopy(unfinished, stem);
    }
    c.execute(upgradeBatch(c, result.from));
    plat::db::analyseSharedBook(c);
    result.to = SchemaVersion();
    c.close();
    return result;
}

}  // namespace zelvo::schema
