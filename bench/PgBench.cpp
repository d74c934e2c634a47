// The engine benchmarks of DbBench.cpp on PostgreSQL over loopback:
// - ReadRows of 100,000 rows of 10 columns into elements, against a bare
//   libpq loop making the same elements from the same query;
// - 10,000 single-row inserts, each in its own ExecuteTrans batch with its
//   log row, against the same statements sent through bare libpq in one
//   round trip per batch.
// The server is the one scripts/bench starts (scripts/pg-test-cluster.sh:
// ZELVO_TEST_PG_SERVER, ZELVO_TEST_PG_PORT, ZELVO_TEST_PG_USER and the
// password file); without it these report themselves skipped.

#include <charconv>
#include <vector>

#include <QCoreApplication>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include "BenchRow.h"
#include "core/InterfaceList.h"
#include "data/ConnectionBuilders.h"
#include "data/SQLSVRADOConn.h"
#include "db/Engine.h"
#include "db/PostgresEngine.h"
#include "schema/BookSchema.h"

namespace {

// Times reads and inserts made through the product's connection on one PostgreSQL book, and the
// same work done in plain libpq. preparePostgresBench has to run first: it makes the book and
// fills table B. Each benchmark then fetches that book through pgBook, which skips the run when
// the book is absent or carries an error. Both readers send the same query text. dropPostgresBench
// deletes the book, and the base class drops its database.
constexpr int kReadRows = 100000;  // as in DbBench.cpp
constexpr int kInserts = 10000;

struct PgBook : BenchBookStore {
    PgBook() : BenchBookStore(true, QStringLiteral("bench"))
    {
        if (!conn) return;
        // The column order binds two other places: the fill inserts by position without a column
        // list, and the bare reader addresses the columns of kReadSql, listed in this same order,
        // by number.
        conn->Execute(QStringLiteral(
            "create table B (IID uuid PRIMARY KEY, Name text, Amount numeric(19,4), Qty numeric(19,4), Stamp timestamp(3), "
            "Status integer, Comments text, PathIID uuid, Frequency integer, Flag smallint)"));
        conn->Execute(QStringLiteral("create table I (IID uuid PRIMARY KEY, Name text, Amount numeric(19,4), Stamp timestamp(3))"));
        // The same rows as the SQLite book's, a thousand to a statement.
        QStringList statements;
        QStringList rows;
        for (int i = 0; i < kReadRows; ++i) {
            // %2 stands three times and one arg(i) fills them all, so row 20 gets 'ware 20',
            // amount 25, quantity 3 (20 % 17), 'comment 20' and frequency 20.
            rows << QStringLiteral("('%1','ware %2',%3,%4,'2011-08-01 10:00:00.000',0,'comment %2','%5',%2,1)")
                        .arg(TGUID::create().toString())
                        .arg(i)
                        .arg(i * 1.25)
                        .arg(i % 17)
                        .arg(TGUID::create().toString());
            // The second test sends off a last group shorter than 1,000; at 100,000 rows the
            // groups come out even, 100 statements in all.
            if (rows.size() == 1000 || i + 1 == kReadRows) {
                statements << QStringLiteral("insert into B values ") + rows.join(QLatin1Char(',')) + QLatin1Char(';');
                rows.clear();
            }
        }
        if (conn->ExecuteTrans(statements.join(QStringLiteral("\r\n"))) != S_OK) error = QStringLiteral("filling the book failed");
        // PostgreSQL refuses VACUUM inside a transaction block, so it runs by itself after the
        // filling batch. Row visibility and planner statistics are then settled before the first
        // timed read.
        conn->Execute(QStringLiteral("vacuum analyze B"));
    }

    // libpq's own parameters for the bare benchmarks.
    PGconn* bareConnection() const { return OpenBarePostgres(database); }
};

PgBook*& pgBookSlot()
{
    static PgBook* book = nullptr;
    return book;
}

PgBook* pgBook(benchmark::State& state)
{
    PgBook* b = pgBookSlot();
    // A book that failed to open or fill is kept with its error, so the reason reaches the report.
    // Callers must return at once on nullptr.
    if (!b || !b->error.isEmpty()) {
        state.SkipWithError(b ? qPrintable(b->error) : "no PostgreSQL book");
        return nullptr;
    }
    return b;
}

const char* kReadSql = "select IID,Name,Amount,Qty,Stamp,Status,Comments,PathIID,Frequency,Flag from B";

void BM_ReadRowsPostgres(benchmark::State& state)
{
    PgBook* b = pgBook(state);
    if (!b) return;
    ISqlAdoConn* conn = b->conn.get();
    ReadRowsIntoElements(conn, state, kReadRows, kReadSql);
}

void BM_ReadRowsBarePostgres(benchmark::State& state)
{
    PgBook* b = pgBook(state);
    if (!b) return;
    PGconn* pg = b->bareConnection();
    for (auto _ : state) {
        std::vector<ComPtr<IInterface>> list;
        list.reserve(kReadRows);
        // A failed query yields a result of no rows, which the size check at the end of the body
        // turns into a skip.
        PGresult* res = PQexec(pg, kReadSql);
        const int n = PQntuples(res);
        auto text = [&](int row, int c) { return QString::fromUtf8(PQgetvalue(res, row, c), PQgetlength(res, row, c)); };
        // from_chars ignores the locale and stops at the given length; an empty field, which is
        // also how libpq hands over NULL, leaves v at 0.
        auto number = [&](int row, int c) {
            double v = 0;
            const char* p = PQgetvalue(res, row, c);
            std::from_chars(p, p + PQgetlength(res, row, c), v);
            return v;
        };
        // PostgreSQL prints a uuid in lower case without braces, so the text is raised and wrapped
        // to the braced form.
        auto guid = [&](int row, int c) { return QLatin1Char('{') + text(row, c).toUpper() + QLatin1Char('}'); };
        for (int row = 0; row < n; ++row) {
            auto* r = new BenchRow;
            r->id = guid(row, 0);
            r->name = text(row, 1);
            r->amount = number(row, 2);
            r->qty = number(row, 3);
            r->stamp = StrToDateTime(text(row, 4));
            r->status = int(number(row, 5));
            r->comments = text(row, 6);
            r->path = guid(row, 7);
            r->frequency = int(number(row, 8));
            r->flag = int(number(row, 9));
            list.emplace_back(static_cast<IUniqueObject*>(r));
        }
        // This frees the buffers PQgetvalue points into; the elements already hold their own
        // QString copies.
        PQclear(res);
        if (int(list.size()) != kReadRows) state.SkipWithError("bare read failed");
    }
    PQfinish(pg);
    state.SetItemsProcessed(state.iterations() * kReadRows);
}

void BM_InsertBatchesPostgres(benchmark::State& state)
{
    PgBook* b = pgBook(state);
    if (!b) return;
    InsertBatches(b->conn.get(), state, kInserts);
}

void BM_InsertBatchesBarePostgres(benchmark::State& state)
{
    PgBook* b = pgBook(state);
    if (!b) return;
    PGconn* pg = b->bareConnection();
    const QString admin = TGUID(zelvo::schema::kAdministratorID).toString();
    RunBareTransactions(state, pg, "BEGIN;", kInserts, [&](int i) { return BareInsertBatchSQL(i, admin); });
    PQfinish(pg);
}

BENCHMARK(BM_ReadRowsPostgres)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadRowsBarePostgres)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InsertBatchesPostgres)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_InsertBatchesBarePostgres)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

void preparePostgresBench()
{
    // A second call keeps the first book, even one that holds an error, so a missing server is
    // tried only once.
    if (!pgBookSlot()) pgBookSlot() = new PgBook;
}

void dropPostgresBench()
{
    delete pgBookSlot();
    // With the slot cleared, pgBook skips instead of handing out a deleted book, and a later
    // prepare can build a new one.
    pgBookSlot() = nullptr;
}
