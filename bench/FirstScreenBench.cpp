// The first screen of the all-inbound list in the real main window,
// offscreen, on a book of 1,000,000 inbound vouchers (ZELVO_BENCH_SCREEN_ROWS
// sets the count), on SQLite and on PostgreSQL: the administrator logs in
// through the log-in dialog, half a second later (a clerk's first click;
// ZELVO_BENCH_SETTLE_MS) the window is told to show the list (the
// command every link and node gives) and the time runs to the end of the
// first paint of the list's viewport with rows in it. Then the rest of the
// list is read while the window goes on taking events: the time to the whole
// list, the longest gap between the ticks of a 5 ms timer in the window
// thread running from before the window is told to the read's end and half
// a second on (TOutsideTimer: the step "read" holds the first screen, the
// step "read_end" what the read's end sets off), and the heap the list
// holds per row.
// The bare counterparts read the list's own statement: sqlite3 stepping its
// first 40 rows and all of its rows, reading every column; libpq fetching
// its first 40 rows from a cursor, and all of them streamed through a
// cursor 10,000 rows a fetch (as a reader that shows rows while it reads
// must; one result of every row would wait for the last and hold them
// all); the whole bare read once before the window's and once after it, the
// ratio over their mean.
// Aims: first screen under 100 ms; the whole read within 1.5x the bare read;
// under 400 B a row.

#include <chrono>

#include "FirstScreen.h"
#include "db/Connection.h"
#include "interfaces/StepwiseRead.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace {

using namespace firstscreen;

int screenRows()
{
    const int n = qEnvironmentVariableIntValue("ZELVO_BENCH_SCREEN_ROWS");
    return n > 0 ? n : 1000000;
}

void BM_FirstScreenOfTheAllInboundList(benchmark::State& state)
{
    const bool pg = state.range(0) != 0;
    StartBenchProduct();
    for (auto _ : state) {
        const int rows = screenRows();
        BenchInboundListBook book(rows, QStringLiteral("first_screen"), pg);
        if (!book.error.isEmpty()) {
            state.SkipWithError(qPrintable(book.error));
            break;
        }
        const QString listSql = book.allInbound()->GetListSQL();
        // The bare read once before the window's and once after it: the
        // machine's pace drifts within a run (a bare read alone varied by
        // half from one run to the next), and their mean is what the
        // window's read in between is held against.
        auto readBare = [&] { return pg ? barePostgres(book, listSql) : bareSqlite(book, listSql); };
        const TBare bare = readBare();

        QString error;
        double firstMs = 0, wholeMs = 0, heapPerRow = 0;
        int shown = 0;
        TOutsideTimer timer;
        {
            TBenchMainWindow w(book);
            error = w.error;
            if (error.isEmpty()) {
                ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(InStoreRoomKind(), TGoodsFolder::All));
                list->SetAccountBook(w.window->GetAccountBook().get());
                // ZELVO_BENCH_NO_SPARE=1: no connection kept ready for the
                // lists; the list opens its own, as before there was one.
                if (qEnvironmentVariableIntValue("ZELVO_BENCH_NO_SPARE") == 1)
                    if (ComPtr<ISqlDataConn> data = w.window->GetAccountBook()->GetDataConn())
                        if (TADOConnectionPtr c = data->GetConnection()) c->closeApart();
                const double heapBefore = HeapInUse();
                const auto start = std::chrono::steady_clock::now();
                TFrmViewPage_CellView* page = nullptr;
                // The outside timer running from before the showing to the
                // read's end and half a second on; the first paint with
                // rows marked meanwhile.
                std::unique_ptr<TFirstPaint> paint;
                wholeMs = ShowAndReadOutside(w.window.get(), static_cast<ISrchSqlCollection*>(list.get()), timer, page,
                                             [&](TFrmViewPage_CellView* shown) { paint = std::make_unique<TFirstPaint>(shown->LView); });
                timer.stop();
                firstMs = paint && paint->painted ? std::chrono::duration<double, std::milli>(paint->at - start).count() : -1;
                if (!page) {
                    error = QStringLiteral("the list shows no cell view");
                } else {
                    shown = page->LView->GetItemCount();
                    heapPerRow = (HeapInUse() - heapBefore) / qMax(shown, 1);
                    if (w.window->SumText() != QStringLiteral("共 %1 条").arg(rows))
                        error = QStringLiteral("the status bar reads %1").arg(w.window->SumText());
                }
            }
        }
        const TBare after = error.isEmpty() ? readBare() : TBare{};
        if (error.isEmpty() && (shown != rows || bare.rows != rows || after.rows != rows))
            error = QStringLiteral("the list showed %1 of %2 vouchers, the bare reads %3 and %4")
                        .arg(shown)
                        .arg(rows)
                        .arg(bare.rows)
                        .arg(after.rows);
        if (error.isEmpty() && firstMs < 0) error = QStringLiteral("the list's rows were never painted");
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.counters["rows"] = rows;
        state.counters["first_screen_ms"] = firstMs;
        state.counters["bare_first40_ms"] = bare.firstMs;
        state.counters["whole_ms"] = wholeMs;
        const double bareMs = (bare.allMs + after.allMs) / 2;
        state.counters["bare_before_ms"] = bare.allMs;
        state.counters["bare_after_ms"] = after.allMs;
        state.counters["bare_ms"] = bareMs;
        state.counters["x_bare"] = bareMs > 0 ? wholeMs / bareMs : 0;
        timer.report(state);
        state.counters["heap_B_per_row"] = heapPerRow;
        state.SetIterationTime(firstMs / 1000.0);
    }
}

BENCHMARK(BM_FirstScreenOfTheAllInboundList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
