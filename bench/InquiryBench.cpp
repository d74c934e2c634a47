// The inquiries on a SQLite book of 1,000,000 outbound journal rows (ten
// years of a busy dealer; ZELVO_BENCH_INQUIRY_ROWS sets the count) over
// 1,000 customers, with one big customer of 20,000 sales and 10,000
// receipts: the all-outbound-lines list (所有出库配件清单) opened by the
// administrator's session as the window opens it, and that customer's
// statement of account loaded, each against a bare sqlite3 loop stepping the
// same statements and reading every column ("x_bare"); the memory the open
// list holds per row. Aims: at most 2x the bare read; under 500 B a row.

#include <chrono>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "BenchRow.h"
#include "BenchSession.h"
#include "basic/storeroom/StoreRoom.h"
#include "db/StatementTranslator.h"
#include "interfaces/KindCatalogue.h"
#include "stock/GoodsLines.h"
#include "stock/Statements.h"
#include "vouchers/goods/MovementKinds.h"

namespace {

// The 1,000 is repeated as a literal, "i % 1000", in the journal insert of fill, so the two must
// be changed together or rows would name customers that are not inserted.
constexpr int kCustomers = 1000, kBigSales = 20000, kBigReceipts = 10000;
// This is the id that fill makes for customer 0, so it must keep the same head as the ids of the
// ECust rows. The journal rows with i % 1000 = 0 are this customer's too.
const TGUID kBigCustomer = TGUID::literal("{C5000000-0000-4000-8000-000000000000}");

int journalRows()
{
    // An unset variable or text that is no number reads as 0, and falls back to the default like a
    // negative count.
    const int n = qEnvironmentVariableIntValue("ZELVO_BENCH_INQUIRY_ROWS");
    return n > 0 ? n : 1000000;
}

// Filled by the engine itself (not measured): the customers, the journal
// rows of sales spread over ten years, the big customer's vouchers.
QString fill(const BenchBookStore& store, int rows)
{
    // Numbers 0 to n-1 as i. The bound is n-1 because the step adds one after the test: for n = 3
    // the test is i<2, which gives 0, 1 and 2.
    auto series = [](int n) {
        return QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i<%1) ").arg(n - 1);
    };
    // An SQL expression, not a value: SQLite formats the number as the last 12 hex digits, so 10
    // ends in 00000000000A. The result holds %012X, which a later arg() would take for a
    // placeholder; each statement below therefore passes its values in a single arg() call.
    auto guid = [](const char* head, const char* n) {
        return QStringLiteral("printf('{") + QLatin1String(head) + QStringLiteral("%012X}', ") + QLatin1String(n) +
               QLatin1Char(')');
    };
    const QString room = QStringLiteral("'") + kBuiltInStoreRoomIID.toString() + QLatin1Char('\'');
    const QString sale = QStringLiteral("'") + movement::kCreditSale.toString() + QLatin1Char('\'');
    const QString outKind = QStringLiteral("'") + KindID(TKind::Outbound).toString() + QLatin1Char('\'');
    // Ten years back from 2026-11-30, newest last.
    const QString date = QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', julianday('2016-12-01') + i * 3650.0 / %1)");
    QStringList s;
    s << series(kCustomers) + QStringLiteral("insert into ECust(IID,PathIID,CustName,InitReceiveAble) select %1,"
                                             "'{00000000-0000-0000-0000-000000000000}','customer '||i,100 from n;")
                                  .arg(guid("C5000000-0000-4000-8000-", "i"));
    // Integer division puts five rows in a row on one voucher id: i = 0 to 4 give 0, 5 to 9 give
    // 1. All rows are credit sales, and the benchmark counts on the list showing each of them.
    s << series(rows) +
             QStringLiteral("insert into RWareOut(IID,WareIID,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,CatalogIID,"
                            "VrDate,Comments,VIID,VTypeIID,VDiscount,VSN,EstablishTime) select %1,%2,1 + i % 5,9.5,%3,%4,0,"
                            "%5,%6,'备注',%7,%8,1,'V-'||i,%6 from n;")
                 .arg(guid("B0000000-0000-4000-8000-", "i"), guid("C2000000-0000-4000-8000-", "i % 5000"), room,
                      guid("C5000000-0000-4000-8000-", "i % 1000"), sale, date.arg(rows),
                      guid("B1000000-0000-4000-8000-", "i / 5"), outKind);
    // The status runs 0, 1, 0, -5 over each four rows. The bare sales statement below takes 0 and
    // 1 but not -5, so 15,000 of the 20,000 sales pass its status test.
    s << series(kBigSales) +
             QStringLiteral("insert into V_OutStoreRoom(IID,Status,SN,VrDate,EstablishTime,Cust_IID,StoreRoomIID,"
                            "EmployeeName,WareSetSummary,WareAmount,CatalogIID) select %1,(case i % 4 when 3 then -5 else i % 2 end),"
                            "'S-'||i,%2,%2,'%3',%4,'李四','火花塞等5种',47.5,%5 from n;")
                 .arg(guid("B2000000-0000-4000-8000-", "i"), date.arg(kBigSales), kBigCustomer.toString(), room, sale);
    s << series(kBigReceipts) +
             QStringLiteral("insert into V_WareReceiveMoney(IID,Status,SN,VrDate,EstablishTime,Cust_IID,CustName,Amount,"
                            "PayStyle,EmployeeName) select %1,0,'R-'||i,%2,%2,'%3','customer 0',80,'现金','李四' from n;")
                 .arg(guid("B3000000-0000-4000-8000-", "i"), date.arg(kBigReceipts), kBigCustomer.toString());
    return FillBareSqlite(store.file, store.conn.get(), s);
}

// The statements stepped with sqlite3 itself, every column read; the rows.
qint64 bareRead(const BenchBookStore& store, const QStringList& statements)
{
    // A connection of its own for each call, so opening it and translating the statements count in
    // the time the caller takes.
    sqlite3* db = OpenBareSqlite(store.file, store.conn.get());
    qint64 rows = 0;
    // A translation may hold several commands; the last one is stepped and its rows counted.
    for (const QString& statement : statements)
        rows += StepBareSqlite(db, plat::db::StatementTranslator::translateSqlite(statement).commands.last().sql);
    sqlite3_close(db);
    return rows;
}

int synchronize(IInterface* list)
{
    // A list without the interface gives -1, so the caller's test for 0 catches it along with a
    // failed read.
    ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(list);
    return sync ? sync->Synchronize(0, nullptr) : -1;
}

void BM_InquiriesOnABigBook(benchmark::State& state)
{
    StartBenchProduct();
    for (auto _ : state) {
        // Declared before the session and the lists, so it is destroyed after them and the book
        // outlives its users.
        BenchBookStore store(false, QStringLiteral("inquiries"));
        const int rows = journalRows();
        // The first error is kept: a store that failed is not filled, and the session's error is
        // looked at only when there is none before it.
        QString error = store.error.isEmpty() ? fill(store, rows) : store.error;
        auto session = std::make_unique<BenchSession>(store.address);
        if (error.isEmpty()) error = session->error;
        if (!error.isEmpty()) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError(qPrintable(error));
            break;
        }
        ISqlAccountBookElement* book = session->book.get();

        // The all-outbound-lines list; the bare read first, so both read a
        // file the system has cached.
        ComPtr<TGoodsLineList> list(new TGoodsLineList(OutWareFamily(), TGoodsLineFolder::All));
        list->SetAccountBook(book);
        auto start = std::chrono::steady_clock::now();
        const qint64 bareRows = bareRead(store, {list->GetListSQL()});
        const double bareMs = MsSince(start);
        // Taken after the bare read, so that what that read allocated is not charged to the list.
        const double rssBefore = ResidentBytes(), heapBefore = HeapInUse();
        start = std::chrono::steady_clock::now();
        const int listResult = synchronize(list->Identity());
        const double openMs = MsSince(start);
        // Memory and count are read while the list still holds its rows, before it is released
        // below.
        const double rssOpen = ResidentBytes(), heapOpen = HeapInUse();
        const int opened = list->GetItems()->Count();
        list->SetAccountBook(nullptr);
        list = nullptr;

        // The big customer's statement: the opening row, its sales in force
        // and its receipts, sorted and balanced.
        ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
        ComPtr<ICustElement> cust = zelvo->GetCust(kBigCustomer);
        ComPtr<IInterface> statement = zelvo->GetCustCurrentAccount(cust.get());
        // The pointer owns nothing; the statement variable keeps the object alive while it is
        // used. An object of another class gives null, which the next test catches.
        auto* s = dynamic_cast<TStatementCollection*>(query<ICollection>(statement).get());
        if (listResult != 0 || opened != rows || bareRows != rows || !s) {
            state.SkipWithError("the list did not show every line");
            break;
        }
        const QString literal = QStringLiteral("'") + kBigCustomer.toString() + QLatin1Char('\'');
        // Written out by hand, unlike the list's SQL, which is asked of the list itself. If the
        // statement of account comes to read other columns or rows, these must follow, or the
        // comparison no longer holds.
        const QStringList sources{
            QStringLiteral("select IID,SN,VrDate,EstablishTime,ModifiedTime,Status,WareAmount,WareSetSummary,EmployeeName,"
                           "Comments,'',CatalogIID From Fn_SaleOutStoreRoom() Fn_SaleOutStoreRoom Where (status in "
                           "(0,-3,-4,1) and (Cust_IID=%1) and (1=1)) order by VrDate desc ,EstablishTime desc;").arg(literal),
            QStringLiteral("select IID,SN,VrDate,EstablishTime,ModifiedTime,Status,Amount,PayStyle,EmployeeName,Comments,"
                           "CustName,VSourceTypeIID From V_WareReceiveMoney Where (Cust_IID=%1) and (Status>=0) order by "
                           "VrDate desc ,EstablishTime desc;").arg(literal)};
        start = std::chrono::steady_clock::now();
        const qint64 bareStatementRows = bareRead(store, sources);
        const double bareStatementMs = MsSince(start);
        start = std::chrono::steady_clock::now();
        const int statementResult = s->Synchronize(0, nullptr);
        const double statementMs = MsSince(start);
        const int statementRows = s->Rows().size();
        // The one extra row is the opening row, which comes from neither source: 25,000 vouchers
        // read bare must give 25,001 rows.
        if (statementResult != 0 || statementRows != bareStatementRows + 1) {
            state.SkipWithError("the statement did not show every voucher");
            break;
        }

        state.counters["rows"] = rows;
        state.counters["list_ms"] = openMs;
        state.counters["list_bare_ms"] = bareMs;
        state.counters["list_x_bare"] = bareMs > 0 ? openMs / bareMs : 0;
        state.counters["rss_B_per_row"] = (rssOpen - rssBefore) / rows;
        state.counters["heap_B_per_row"] = (heapOpen - heapBefore) / rows;
        state.counters["statement_rows"] = statementRows;
        state.counters["statement_ms"] = statementMs;
        state.counters["statement_bare_ms"] = bareStatementMs;
        state.counters["statement_x_bare"] = bareStatementMs > 0 ? statementMs / bareStatementMs : 0;
        // The time reported, in seconds, is that of opening the list; the statement's times are
        // found in the counters alone.
        state.SetIterationTime(openMs / 1000.0);
    }
}

// One iteration, as each would fill a new book. Manual time keeps the filling and the bare reads
// out of the reported figure.
BENCHMARK(BM_InquiriesOnABigBook)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
