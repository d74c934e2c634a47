// Sorting the all-inbound list by 配件金额 in the real main window,
// offscreen, on a book of 1,000,000 inbound vouchers (ZELVO_BENCH_SORT_ROWS
// sets the count), on SQLite and on PostgreSQL: the list shown from its
// first rows, the rest read while the window takes events (timed against
// the bare read of its statement: sqlite3 stepping it, libpq streaming it
// through a cursor 10,000 rows a fetch), then the header clicked (the sort
// and its total) and timed to the sorted screen.
// The bare counterpart of the sort: the amounts of every row, read
// beforehand, summed and sorted with their row numbers by std::sort.
// Figures: the longest the window went without an event during the read
// and the sort (aim: under 100 ms), the heap the sort took at its peak and
// kept, per row, against the list's own heap per row (aim: at most as
// much again).

#include <algorithm>
#include <chrono>
#include <vector>

#include "FirstScreen.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace {

using namespace firstscreen;

int sortRows()
{
    const int n = qEnvironmentVariableIntValue("ZELVO_BENCH_SORT_ROWS");
    return n > 0 ? n : 1000000;
}

int columnOf(TCellView* view, const QString& caption)
{
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (view->model()->headerData(c, Qt::Horizontal).toString().trimmed() == caption) return c;
    return -1;
}

// The bare sort: the amounts summed, then sorted with their row numbers.
double bareAmountSortMs(const std::vector<qint64>& amounts)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::pair<qint64, int>> keyed;
    keyed.reserve(amounts.size());
    qint64 sum = 0;
    for (size_t i = 0; i < amounts.size(); ++i) {
        sum += amounts[i];
        keyed.emplace_back(amounts[i], int(i));
    }
    std::sort(keyed.begin(), keyed.end());
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(keyed.data());
    return MsSince(start);
}

void BM_SortTheAllInboundList(benchmark::State& state)
{
    const bool pg = state.range(0) != 0;
    StartBenchProduct();
    for (auto _ : state) {
        const int rows = sortRows();
        BenchInboundListBook book(rows, QStringLiteral("list_sort"), pg);
        if (!book.error.isEmpty()) {
            state.SkipWithError(qPrintable(book.error));
            break;
        }
        const QString listSql = book.allInbound()->GetListSQL();
        auto readBare = [&] { return pg ? barePostgres(book, listSql) : bareSqlite(book, listSql); };
        const TBare bare = readBare();
        QString error;
        TRestRead rest;
        TSortFigures sort;
        double listHeapPerRow = 0, bareSortMs = 0;
        int shown = 0;
        {
            TBenchMainWindow w(book);
            error = w.error;
            if (error.isEmpty()) {
                ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(InStoreRoomKind(), TGoodsFolder::All));
                list->SetAccountBook(w.window->GetAccountBook().get());
                const double heapBefore = HeapInUse();
                TFrmViewPage_CellView* page = nullptr;
                const auto start = std::chrono::steady_clock::now();
                w.ShowToFirstPaint(static_cast<ISrchSqlCollection*>(list.get()), page);
                if (!page) {
                    error = QStringLiteral("the list shows no cell view");
                } else {
                    rest = ReadTheRest(query<IStepwiseRead>(list->GetSynchronization()).get());
                    rest.ms = MsSince(start);
                    shown = page->LView->GetItemCount();
                    listHeapPerRow = (HeapInUse() - heapBefore) / qMax(shown, 1);
                    const int amount = columnOf(page->LView, QStringLiteral("配件金额"));
                    if (amount < 0) error = QStringLiteral("the list has no 配件金额 column");
                    else {
                        // The bare sort's amounts, in the list's order before the click.
                        ComPtr<ICellSet> set = page->LView->GetCellSet();
                        std::vector<qint64> amounts(size_t(shown), 0);
                        for (int r = 0; r < shown; ++r) {
                            Variant v;
                            set->GetCellValue(amount, r, v);
                            amounts[size_t(r)] = v.isNumeric() ? v.toCurrency().raw() : 0;
                        }
                        sort = ClickHeaderTimed(page->LView, amount);
                        if (!w.window->SumText().contains(QStringLiteral("求和(配件金额")))
                            error = QStringLiteral("the status bar reads %1").arg(w.window->SumText());
                        bareSortMs = bareAmountSortMs(amounts);
                    }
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
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        const double bareMs = (bare.allMs + after.allMs) / 2;
        ReportReadAndSort(state, rows, rest, bareMs, sort, bareSortMs, listHeapPerRow, (bare.allCpuMs + after.allCpuMs) / 2);
    }
}

BENCHMARK(BM_SortTheAllInboundList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
