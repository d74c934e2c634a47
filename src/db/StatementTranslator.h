#pragma once

// The system's statements keep the SQL Server forms they were written in;
// this unit turns them into what an engine runs, for SQLite or PostgreSQL.
// It tokenizes (SqlLexer.h), so a quoted literal is never rewritten, splits
// a batch into commands,
// recognises the transaction wrapper and "Exec" of stored procedures, and
// rewrites the few SQL Server forms the system uses:
//   select top N ...            -> select ... LIMIT N (also in sub-queries)
//   isnull(a,b)                 -> ifnull(a,b)
//   DateDiff(d,a,b), DATEADD(day,-1,x) -> the date part quoted for the
//                                  registered DateDiff/DateAdd functions
//   dbo.X, master.dbo.X         -> X
//   cast(x as nvarchar(n))+y    -> coalesce(cast(x as TEXT),'')||y
//   cast(x as uniqueidentifier) -> cast(x as TEXT)
//   {guid '...'}, CONVERT(DATETIME,'...',120), N'...' -> the plain literal
//   0x0A1B                      -> X'0A1B'
//   from Fn_X()                 -> from Fn_X (a view)
//   SET CONTEXT_INFO 0x...      -> nothing (no session list to mark)
//   @@ROWCOUNT                  -> the rows changed by the latest insert,
//                                  update or delete of the session: changes()
//                                  (PostgreSQL: the number, put in by the
//                                  engine when the statement runs)
// getdate() and now() stay: the engine registers them as functions.
// For PostgreSQL the same rules apply with these differences:
//   isnull(a,b)                 -> coalesce(a,b)
//   [Name]                      -> "name" (objects are made with unquoted,
//                                  so lower-case, names)
//   0x0A1B                      -> '\x0A1B'::bytea
//   CONVERT(DATETIME,'...',120) -> TIMESTAMP '...'
//   cast(x as uniqueidentifier) -> cast(x as uuid)
//   now()                       -> getdate() (a function of the database)
//   master.dbo.sysprocesses     -> the sessions of pg_stat_activity on the
//                                  book's own database, where the session's
//   cast(context_info as uniqueidentifier) -> its application name as GUID
//   last_batch                  -> state_change::timestamp(3)
//   SET CONTEXT_INFO 0x<GUID>   -> SET application_name = '{GUID}'
//   $$...$$                     -> read as one literal (function bodies)
// "Exec sp_getapplock @Resource=N'name'" becomes a Lock command: the open
// transaction holds the named resource until it ends (the engines decide
// what holding it means: one writer at a time on SQLite anyway), alone or,
// with @LockMode='Shared', beside the other transactions that hold it so.
// Translations are cached per engine and statement text; a text not met
// before is still split as the last text of its shape was (the same text
// but for its literals' contents), which is how a save's batches come: the
// statements the rules rewrite are not rewritten again, only given this
// text's literals. A text of a shape met before is kept once it comes a
// second time (a save's text seldom does).

#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>

#include "db/Routines.h"

namespace plat::db {

struct StatementShape;

struct SqlCommand {
    enum Kind { Statement, Begin, Commit, Rollback, Call, Lock };
    Kind kind = Statement;
    // Statement: the text to run (UTF-8). Lock: the resource the open
    // transaction takes for itself ("Exec sp_getapplock @Resource=N'...'"),
    // released when it ends.
    QByteArray sql;
    QString procedure;  // Call: the name without schema prefix
    ProcedureArgs args;  // Call
    // Statement, PostgreSQL: where in sql (byte offsets, ascending) the
    // engine puts the rows changed by the latest insert, update or delete.
    QList<int> rowCountAt;
    // Statement, PostgreSQL, from a cached translation: the statement's
    // shape with this batch's values, taken from the shape its batch's
    // shape was read to before (so the text is not read again); none when
    // the engine must read the text itself.
    std::shared_ptr<const StatementShape> shape;
    // Lock: held beside other shared holders ("@LockMode='Shared'").
    bool shared = false;
};

struct TranslatedBatch {
    QList<SqlCommand> commands;
};

enum class SqlTarget { Sqlite, Postgres };

class StatementTranslator {
public:
    // The commands of a batch for an engine, from the cache when the same
    // text was translated before. Raises DbError for an Exec it cannot read.
    static std::shared_ptr<const TranslatedBatch> cached(SqlTarget target, const QString& batch);
    static TranslatedBatch translate(SqlTarget target, const QString& batch);
    static std::shared_ptr<const TranslatedBatch> forSqlite(const QString& batch) { return cached(SqlTarget::Sqlite, batch); }
    static TranslatedBatch translateSqlite(const QString& batch) { return translate(SqlTarget::Sqlite, batch); }
    static std::shared_ptr<const TranslatedBatch> forPostgres(const QString& batch) { return cached(SqlTarget::Postgres, batch); }
    static TranslatedBatch translatePostgres(const QString& batch) { return translate(SqlTarget::Postgres, batch); }
    // The translation as one text, a command per line, for tests and logs:
    // "BEGIN IMMEDIATE" (PostgreSQL: "BEGIN"), "COMMIT", "ROLLBACK",
    // "CALL name(@a=value, ...)", "LOCK resource" ("LOCK SHARED resource"); where a PostgreSQL engine puts the row
    // count: "<rows>".
    static QString describe(const TranslatedBatch& batch, SqlTarget target = SqlTarget::Sqlite);

    // Cache statistics, for tests: the texts, and the shapes of batches.
    static int cacheSize();
    static int shapeCount();
    static void clearCache();
};

}  // namespace plat::db
