#pragma once

// The system's statements keep the SQL Server forms they were written in;
// this unit turns them into what an engine runs. It tokenizes (SqlLexer.h),
// so a quoted literal is never rewritten, splits a batch into commands,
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
// getdate() and now() stay: the engine registers them as functions.
// Translations are cached per statement text.

#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/db/Routines.h"

namespace plat::db {

struct SqlCommand {
    enum Kind { Statement, Begin, Commit, Rollback, Call };
    Kind kind = Statement;
    QByteArray sql;     // Statement: the text to run (UTF-8)
    QString procedure;  // Call: the name without schema prefix
    ProcedureArgs args;  // Call
};

struct TranslatedBatch {
    QList<SqlCommand> commands;
};

class StatementTranslator {
public:
    // The commands of a batch for SQLite, from the cache when the same text
    // was translated before. Raises DbError for an Exec it cannot read.
    static std::shared_ptr<const TranslatedBatch> forSqlite(const QString& batch);
    static TranslatedBatch translateSqlite(const QString& batch);
    // The translation as one text, a command per line, for tests and logs:
    // "BEGIN IMMEDIATE", "COMMIT", "ROLLBACK", "CALL name(@a=value, ...)".
    static QString describe(const TranslatedBatch& batch);

    // Cache statistics, for tests.
    static int cacheSize();
    static void clearCache();
};

}  // namespace plat::db
