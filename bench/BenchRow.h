#pragma once

// The element the row-reading benchmarks make from each row of ten columns,
// on every engine and on the bare client libraries alike.

#include <chrono>
#include <functional>

#include <QStringList>
#include <QTemporaryDir>

#include "core/ComObject.h"
#include "core/DateTime.h"
#include "core/Interfaces.h"

class BenchRow : public Implements<TInterfacedObject, IUniqueObject> {
public:
    ZELVO_CLASS(BenchRow)
    TGUID GetID() override { return {}; }
    QString id, name, comments, path;
    double amount = 0, qty = 0;
    TDateTime stamp;
    int status = 0, frequency = 0, flag = 0;
};

class ISqlAdoConn;
struct sqlite3;
struct pg_conn;
class QString;
class QByteArray;
namespace benchmark {
class State;
}

// Reads the benchmark table's rows into elements through the data
// connection, once per iteration; the same loop times every engine.
void ReadRowsIntoElements(ISqlAdoConn* conn, benchmark::State& state, int rows, const char* sql);
// Inserts rows of the benchmark's insert table, each in its own batch with
// its log row, as a voucher save does; the same loop times every engine.
void InsertBatches(ISqlAdoConn* conn, benchmark::State& state, int inserts);

// The engines' benchmarks on a PostgreSQL server (PgBench.cpp): the book
// is made before any timing starts and dropped at the end; without a server
// they report themselves skipped.
void preparePostgresBench();
void dropPostgresBench();

// The inbound posting benchmarks' books (InboundBench.cpp), dropped.
void dropInboundBenchBooks();
// The transfer posting benchmarks' books (TransferBench.cpp), dropped.
void dropTransferBenchBooks();
// The ware benchmarks' book (WareBench.cpp), dropped.
void dropWareBenchBooks();
// The list benchmarks' shared book (BenchSession.h), dropped.
void DropSharedInboundListBook();
// Ends the product's program of the benchmarks that run the product
// (BenchSession.h), after their last.
void DropBenchProduct();
// A bare sqlite3 connection to the book file, committing as durably as the
// book's own connection does (its journal mode and synchronous setting).
// alone: without SQLite's lock around each call (SQLITE_OPEN_NOMUTEX), as
// the connection a list reads its rows on apart is opened; a bare read
// that paid the lock the program's read does not would flatter the program.
sqlite3* OpenBareSqlite(const QString& file, ISqlAdoConn* book, bool alone = false);
// A bare libpq connection to a database of the benchmarks' server.
pg_conn* OpenBarePostgres(const QString& database);
// Fills a SQLite book with the statements, in one transaction, through a
// bare connection, then analyses it; the first error, or empty.
QString FillBareSqlite(const QString& file, ISqlAdoConn* book, const QStringList& statements);
// The log-off probe (LogoffProbe.cpp): its arguments after --logoff-probe;
// the process's exit code.
int RunLogoffProbe(const QStringList& args);
// Steps a statement to its end with a bare connection and reads every
// column of every row, as a client that shows them would; the rows.
qint64 StepBareSqlite(sqlite3* db, const QByteArray& sql);
// The memory figures of the list benchmarks: the process's resident bytes
// and the heap in use; the milliseconds since a point.
double ResidentBytes();
double HeapInUse();
double MsSince(std::chrono::steady_clock::time_point start);
// The bare loops: per iteration, `count` transactions of body(i), each one
// text (sqlite3: BEGIN IMMEDIATE ... COMMIT; libpq: `begin` ... COMMIT).
void RunBareTransactions(benchmark::State& state, sqlite3* db, int count, const std::function<QByteArray(int)>& body);
void RunBareTransactions(benchmark::State& state, pg_conn* pg, const char* begin, int count,
                         const std::function<QByteArray(int)>& body);
// A new account book of a benchmark (BenchSession.cpp): a file in a
// folder of its own on SQLite, a database of the benchmarks' server on
// PostgreSQL, dropped again with the object; no connection and `error` when
// it cannot be made.
struct BenchBookStore {
    BenchBookStore(bool pg, const QString& name);
    ~BenchBookStore();
    QTemporaryDir dir;
    bool pg = false;
    QString address, database, file, error;
    ComPtr<ISqlAdoConn> conn;
};
// A filled SQLite book kept between runs, so that a big fill is paid once:
// the file in ZELVO_BENCH_BOOK_CACHE (/tmp/zelvo-bench-books; "off" keeps
// none, then empty) named by `kind` and a key of its fill and of the new
// book's schema (every table and index as the book was made), so that a
// changed fill or schema fills anew and never reuses another's book.
QString KeptSqliteBookFile(const BenchBookStore& book, const QString& kind, const QStringList& fill);
// A page-by-page copy of a SQLite book through the engine (consistent even
// with a write-ahead log beside it), written under a scratch name and
// renamed, so that a run stopped half-way leaves no half a book behind; the
// error, or empty.
QString CopySqliteBook(const QString& from, const QString& to);
// The kept book copied over the benchmark's new one, its connection opened
// anew; the error, or empty.
QString TakeKeptSqliteBook(BenchBookStore& book, const QString& kept);
// A data connection to a benchmark book's address, as the program opens
// one; null with `error` when it cannot be opened.
ComPtr<ISqlAdoConn> OpenBenchConnection(const QString& address, QString& error);
// The inquiries' book (InquiryFirstScreenBench.cpp): a stock journal of
// `rows` rows, three in five outbound; a filled SQLite book is kept between
// runs (ZELVO_BENCH_BOOK_CACHE); the error, or empty.
QString FillInquiryBook(BenchBookStore& book, int rows);
// One transaction's statements of the insert benchmarks' bare loops.
QByteArray BareInsertBatchSQL(int i, const QString& admin);
// What the engine's transactions begin with on PostgreSQL: its write lock.
inline constexpr const char* kBarePgWriteBegin = "BEGIN;SELECT pg_advisory_xact_lock(7386097216398161263);";
