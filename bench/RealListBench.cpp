// The product's voucher lists opened by the administrator's session as the
// window opens them (the list's own Synchronize), against a bare sqlite3
// loop stepping the same statement and reading every column ("x_bare"),
// then the memory the open list holds per row (by RSS and by the heap in
// use) and how much of it closing the list gives back.
//
// The all-inbound list on a book of 100,000 inbound vouchers of five lines
// (ZELVO_BENCH_LIST_ROWS sets the count), and the log-out after the list
// was opened again. The all-payments list (money vouchers) on a book of
// 100,000 payments (the same count).
// Aims: at most 2x the bare read; under 500 B a row; a closed list frees
// its rows; log-out under 1 s.

#include <chrono>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "BenchRow.h"
#include "BenchSession.h"
#include "db/StatementTranslator.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/money/payment/Payment.h"

namespace {

int listRows()
{
    const int n = qEnvironmentVariableIntValue("ZELVO_BENCH_LIST_ROWS");
    return n > 0 ? n : 100000;
}

struct TOpenFigures {
    int opened = 0;
    qint64 bareRows = 0;
    double openMs = 0, bareMs = 0, rssPerRow = 0, heapPerRow = 0, freedPct = 0;
};

// Reads the list's statement bare, then opens the list, measures what it
// holds, and lets it go (unbound from the book and dropped: the caller
// hands over its only reference).
TOpenFigures openAndClose(ComPtr<TDBVoucherCollection> list, const BenchBookStore& store)
{
    TOpenFigures f;
    // The bare read first, so both read a file the system has cached.
    const QByteArray sql = plat::db::StatementTranslator::translateSqlite(list->GetListSQL()).commands.last().sql;
    sqlite3* db = OpenBareSqlite(store.file, store.conn.get());
    auto start = std::chrono::steady_clock::now();
    f.bareRows = StepBareSqlite(db, sql);
    f.bareMs = MsSince(start);
    sqlite3_close(db);

    const double rssBefore = ResidentBytes(), heapBefore = HeapInUse();
    start = std::chrono::steady_clock::now();
    f.opened = OpenListAsTheWindowDoes(static_cast<ISqlCollection*>(list.get()));
    f.openMs = MsSince(start);
    const double rssOpen = ResidentBytes(), heapOpen = HeapInUse();
    list->SetAccountBook(nullptr);
    list = nullptr;
    const double heapClosed = HeapInUse();
    const double rows = qMax(f.opened, 1);
    f.rssPerRow = (rssOpen - rssBefore) / rows;
    f.heapPerRow = (heapOpen - heapBefore) / rows;
    f.freedPct = heapOpen > heapBefore ? 100.0 * (heapOpen - heapClosed) / (heapOpen - heapBefore) : 0;
    return f;
}

// The figures as counters; false (and the benchmark skipped) when the list
// did not show every voucher.
bool report(benchmark::State& state, const TOpenFigures& f, int rows)
{
    if (f.opened != rows || f.bareRows != rows) {
        const QString why = QStringLiteral("the list showed %1 of %2 vouchers, the bare read %3")
                                .arg(f.opened)
                                .arg(rows)
                                .arg(f.bareRows);
        state.SkipWithError(qPrintable(why));
        return false;
    }
    state.counters["rows"] = rows;
    state.counters["open_ms"] = f.openMs;
    state.counters["bare_ms"] = f.bareMs;
    state.counters["x_bare"] = f.bareMs > 0 ? f.openMs / f.bareMs : 0;
    state.counters["rss_B_per_row"] = f.rssPerRow;
    state.counters["heap_B_per_row"] = f.heapPerRow;
    state.counters["freed_on_close_pct"] = f.freedPct;
    state.SetIterationTime(f.openMs / 1000.0);
    return true;
}

void BM_OpenTheAllInboundList(benchmark::State& state)
{
    StartBenchProduct();
    for (auto _ : state) {
        const int rows = listRows();
        auto book = std::make_unique<BenchInboundListBook>(rows, QStringLiteral("lists"));
        if (!book->error.isEmpty()) {
            state.SkipWithError(qPrintable(book->error));
            break;
        }
        ComPtr<TDBVoucherCollection> list = book->allInbound();
        if (!report(state, openAndClose(std::move(list), *book), rows)) break;
        list = book->allInbound();
        OpenListAsTheWindowDoes(static_cast<ISqlCollection*>(list.get()));
        list = nullptr;
        const auto start = std::chrono::steady_clock::now();
        book->session->book->Logout();
        state.counters["logout_ms"] = MsSince(start);
    }
}

// Payments to providers as the money form saves them: one a row, numbers
// of one month, three providers, five clerks, amounts that differ.
QString fillPayments(ISqlAdoConn* c, int rows)
{
    const QString providers[] = {TGUID::create().toString(), TGUID::create().toString(), TGUID::create().toString()};
    const QString names[] = {QStringLiteral("东风配件"), QStringLiteral("潍柴动力"), QStringLiteral("玉柴机器")};
    const QString clerks[] = {QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("张三"), QStringLiteral("赵六"),
                              QStringLiteral("钱七")};
    const QString account = TGUID::create().toString();
    return FillBenchRows(c, rows,
                         QStringLiteral("insert into V_WarePayMoney(IID,Status,Comments,SN,VrDate,Provider_IID,ProviderName,"
                                        "CapitalAccountIID,Summary,PayStyle,Amount,EmployeeName) values "),
                         [&](int i) {
                             return QStringLiteral("('%1',0,'付货款','FK202608-%2','2026-08-03 00:00:00.000','%3','%4','%5',"
                                                   "'配件付款','现金',%6,'%7')")
                                 .arg(TGUID::create().toString())
                                 .arg(i + 1, 7, 10, QLatin1Char('0'))
                                 .arg(providers[i % 3], names[i % 3], account)
                                 .arg((i * 37) % 1000 + 0.5)
                                 .arg(clerks[i % 5]);
                         });
}

void BM_OpenTheAllPaymentsList(benchmark::State& state)
{
    StartBenchProduct();
    for (auto _ : state) {
        const int rows = listRows();
        BenchBookStore store(false, QStringLiteral("payments"));
        QString error = store.error.isEmpty() ? fillPayments(store.conn.get(), rows) : store.error;
        auto session = std::make_unique<BenchSession>(store.address);
        if (error.isEmpty()) error = session->error;
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        ComPtr<TDBVoucherCollection> list(new TVoucherFolder(PaymentFolders(), TVoucherFolderKind::All));
        list->SetAccountBook(session->book.get());
        if (!report(state, openAndClose(std::move(list), store), rows)) break;
    }
}

BENCHMARK(BM_OpenTheAllInboundList)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_OpenTheAllPaymentsList)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
