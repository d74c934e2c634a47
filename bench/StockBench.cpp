// The all-stock report (库存管理 / 配件库存分布) over 5,000 wares, 10 store
// rooms and 1,000,000 journal rows (700,000 in, 300,000 out): the list's
// count statement and list statement read through the book's connection,
// each result row made a stock row, against the bare aggregate statement
// (in less out per ware) stepped through with the engine's own client in the
// same run ("x_bare"). Aim: at most 2x, on SQLite and on PostgreSQL.

#include <chrono>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "BenchRow.h"
#include "BenchSession.h"
#include "data/SQLSVRADOConn.h"
#include "framework/opclass/CollectionRoutines.h"
#include "schema/BookSchema.h"
#include "stock/StockReport.h"
#include "interfaces/KindCatalogue.h"

namespace {

// The row SQL in fill() repeats kWares and kRooms as the literals 5000 and 10, so a change here
// must be made there too. Ware w gets 700,000 / 5,000 = 140 receipts and 300,000 / 5,000 = 60
// issues, and because 10 divides 5,000 they all fall in room w % 10.
constexpr int kWares = 5000, kRooms = 10, kIn = 700000, kOut = 300000;
// The join must be "union all": a ware's issues all read (ware, -1), and a plain union would fold
// its 60 rows into one. Each ware's 140 receipts run evenly through the amounts 1 to 7, 20 times
// 28 = 560, less 60 issued, which leaves 500.
const char* kBare =
    "select WareIID, Sum(Amount) from (select WareIID, Amount from RWareIn union all "
    "select WareIID, -Amount from RWareOut) J group by WareIID";

// Converts to floating seconds, so parts of a second survive: 1,500 ms gives 1.5.
double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The report is read in the administrator's session, as the user opens it.
struct StockBook : BenchBookStore {
    // Being a member of the derived struct, the session is destroyed before the base's connection
    // and store.
    std::unique_ptr<BenchSession> session;

    explicit StockBook(bool postgres) : BenchBookStore(postgres, QStringLiteral("stock"))
    {
        // Each step needs the one before it: the rows are in place before the product starts and
        // the session opens. A failed session's message is copied into error, the one field
        // allStock checks.
        if (!conn) return;
        fill();
        if (!error.isEmpty()) return;
        StartBenchProduct();
        session = std::make_unique<BenchSession>(address);
        error = session->error;
    }

    // Filling is not measured: it goes through the bare clients, generated
    // by each engine itself.
    void fill()
    {
        QStringList s;
        // Values for the last seven of the columns in cols, from OrganIID to VDiscount, in that
        // order. They are the same for every journal row, receipts and issues alike.
        const QString rest = QStringLiteral(
            "'{C3000000-0000-4000-8000-000000000001}',2,'{876300FE-615E-491B-ABA7-C73306ECF289}','2026-11-02 00:00:00.000',"
            "'{C4000000-0000-4000-8000-000000000001}','") + KindID(TKind::Inbound).toString() + QStringLiteral("',1");
        const QString cols = QStringLiteral(
            "(IID,WareIID,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,CatalogIID,VrDate,VIID,VTypeIID,VDiscount)");
        if (pg) {
            // Builds the SQL for an id from a fixed head and a number in 12 hex digits, so journal
            // rows can name a ware or room without a lookup: 255 ends in 0000000000ff.
            auto guid = [](const char* head, const char* n) {
                return QStringLiteral("('%1' || lpad(to_hex(%2), 12, '0'))::uuid").arg(QLatin1String(head), QLatin1String(n));
            };
            s << QStringLiteral("insert into EWare(IID,PathIID,Frequency,SerialCode,WareName,InPrice) select %1,"
                                "'00000000-0000-0000-0000-000000000000',i,'W'||i,'ware '||i,5 from generate_series(0,%2) i;")
                     .arg(guid("c2000000-0000-4000-8000-", "i")).arg(kWares - 1);
            s << QStringLiteral("insert into EStoreRoom(IID,PathIID,StoreRoomName) select %1,"
                                "'00000000-0000-0000-0000-000000000000','room '||i from generate_series(0,%2) i;")
                     .arg(guid("c1000000-0000-4000-8000-", "i")).arg(kRooms - 1);
            // generate_series includes both ends, hence n - 1. The second arg() scans the text
            // already filled in; the blank in "i % 7" and "i % 5000" keeps these from being taken
            // for place markers.
            for (const auto& [table, n, amount] : {std::tuple{"RWareIn", kIn, "1 + i % 7"}, std::tuple{"RWareOut", kOut, "1"}})
                s << QStringLiteral("insert into %1%2 select gen_random_uuid(),%3,%4,5,%5,%6 from generate_series(0,%7) i;")
                         .arg(QLatin1String(table), cols, guid("c2000000-0000-4000-8000-", "i % 5000"),
                              QLatin1String(amount), guid("c1000000-0000-4000-8000-", "i % 10"), rest)
                         .arg(n - 1);
            PGconn* c = bare();
            for (const QString& sql : s) {
                PGresult* r = PQexec(c, sql.toUtf8().constData());
                if (PQresultStatus(r) != PGRES_COMMAND_OK) error = QString::fromUtf8(PQerrorMessage(c));
                PQclear(r);
            }
            // Sent by itself because PostgreSQL refuses VACUUM inside a transaction block. It
            // gives the planner statistics on the new rows before either side is timed.
            PQclear(PQexec(c, "vacuum analyze"));
            PQfinish(c);
            return;
        }
        // Joined with + rather than arg(), since "%012X" is meant for SQLite's printf and arg()
        // could take its leading digits for a place marker.
        auto guid = [](const char* head, const char* n) {
            return QStringLiteral("printf('{") + QLatin1String(head) + QStringLiteral("%012X}', ") + QLatin1String(n) +
                   QLatin1Char(')');
        };
        // SQLite's counterpart of generate_series here: a recursive query counting from 0 to n -
        // 1, so series(10) yields 0 to 9.
        auto series = [](int n) {
            return QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i<%1) ").arg(n - 1);
        };
        s << series(kWares) + QStringLiteral("insert into EWare(IID,PathIID,Frequency,SerialCode,WareName,InPrice) select %1,"
                                             "'{00000000-0000-0000-0000-000000000000}',i,'W'||i,'ware '||i,5 from n;")
                                  .arg(guid("C2000000-0000-4000-8000-", "i"));
        s << series(kRooms) + QStringLiteral("insert into EStoreRoom(IID,PathIID,StoreRoomName) select %1,"
                                             "'{00000000-0000-0000-0000-000000000000}','room '||i from n;")
                                  .arg(guid("C1000000-0000-4000-8000-", "i"));
        // All seven values go into one arg() call, which doesn't rescan what it inserts; a chained
        // call could damage the "%012X" inside the ids. The head letter keeps receipt and issue
        // ids apart.
        for (const auto& [table, n, amount, head] : {std::tuple{"RWareIn", kIn, "1 + i % 7", "A"},
                                                     std::tuple{"RWareOut", kOut, "1", "B"}})
            s << series(n) + QStringLiteral("insert into %1%2 select %3,%4,%5,5,%6,%7 from n;")
                                 .arg(QLatin1String(table), cols,
                                      guid(head == std::string("A") ? "A0000000-0000-4000-8000-" : "B0000000-0000-4000-8000-", "i"),
                                      guid("C2000000-0000-4000-8000-", "i % 5000"), QLatin1String(amount),
                                      guid("C1000000-0000-4000-8000-", "i % 10"), rest);
        error = FillBareSqlite(file, conn.get(), s);
    }

    // The caller owns the connection and must close it with PQfinish.
    PGconn* bare() const
    {
        return OpenBarePostgres(database);
    }

    // The bare aggregate, every result row read; the number of rows.
    int bareAggregate()
    {
        // Stays 0 when the statement fails on either engine, which allStock then reports as
        // missing wares. Opening and closing the connection falls within the time allStock takes
        // for this call.
        int rows = 0;
        if (pg) {
            PGconn* c = bare();
            PGresult* r = PQexec(c, kBare);
            rows = PQntuples(r);
            for (int i = 0; i < rows; ++i) benchmark::DoNotOptimize(PQgetvalue(r, i, 1));
            PQclear(r);
            PQfinish(c);
            return rows;
        }
        sqlite3* db = OpenBareSqlite(file, conn.get());
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kBare, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
            benchmark::DoNotOptimize(sqlite3_column_double(st, 1));
            ++rows;
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return rows;
    }
};

// Times the report and the bare aggregate back to back in each pass, so both meet the same data
// and machine state. The book is filled before the loop, outside both measurements.
void allStock(benchmark::State& state, bool pg)
{
    StockBook b(pg);
    if (!b.error.isEmpty()) {
        state.SkipWithError(qPrintable(b.error));
        return;
    }
    double report = 0, bareTime = 0;
    int rows = 0, bareRows = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // A new list for each pass, so none can reuse rows read by an earlier one. Its creation
        // counts towards the report's time.
        ComPtr<TAllStoreWare> list(new TAllStoreWare);
        list->SetAccountBook(b.session->book.get());
        IInterface* self = static_cast<ISqlReadAbleCollection*>(list.get());
        if (SynchronizeIfNeeded(self, nullptr) != 0) state.SkipWithError("reading the report failed");
        rows = list->GetItems()->Count();
        const auto t1 = std::chrono::steady_clock::now();
        bareRows = b.bareAggregate();
        const auto t2 = std::chrono::steady_clock::now();
        // The list lets go of the book after the last clock reading, so this costs neither side
        // anything.
        list->SetAccountBook(nullptr);
        report += seconds(t1 - t0);
        bareTime += seconds(t2 - t1);
    }
    // Every ware has 500 left in stock, so both sides must give exactly 5,000 rows. The counts are
    // those of the last pass.
    if (rows != kWares || bareRows != kWares) state.SkipWithError("the report lacks wares");
    state.counters["rows"] = rows;
    // A ratio of the totals over all passes: 3 s of reports against 1.5 s of bare statements gives
    // 2, the limit of the aim.
    state.counters["x_bare"] = bareTime > 0 ? report / bareTime : 0;
}

void BM_AllStockReportSqlite(benchmark::State& state) { allStock(state, false); }
void BM_AllStockReportPostgres(benchmark::State& state) { allStock(state, true); }

}  // namespace

// The time printed per iteration covers report and bare statement together, so x_bare is the
// figure to judge by. The fixed count also spares the library's trial runs, each of which would
// fill a new book with a million rows.
BENCHMARK(BM_AllStockReportSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AllStockReportPostgres)->Unit(benchmark::kMillisecond)->Iterations(3);
