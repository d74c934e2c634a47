// The all-inbound list in the real main window, offscreen, on a book of
// 1,000,000 inbound vouchers (ZELVO_BENCH_SORT_ROWS sets the count), on
// SQLite and on PostgreSQL, used as a clerk uses it while one 5 ms timer in
// the window thread runs from before the list is shown to the end
// (TOutsideTimer, as an outside review measures): the list shown and read to
// its end, its header clicked with the pointer on an amount (配件金额), a
// whole number (配件数量), a text every row has (单据编号) and a text no
// row has (供货商), each sort and total waited for on the status bar, then
// the scroll bar dragged by its handle to the end and the list paged with
// the keys. Figures: the longest gap between the timer's ticks in each step
// and in all (aim: under 100 ms, on a loaded machine too) with the longest
// piece of the window thread's own processor time in each; the whole read
// against the bare read of its statement (sqlite3 stepping it, libpq
// streaming it through a cursor 10,000 rows a fetch); each click to its
// total shown against the bare sort of the column's values, read
// beforehand (amounts and whole numbers summed and sorted with their row
// numbers by std::sort, texts by their collator keys); the heap per row
// the list holds and each sort kept; the viewport's paints of the sorted
// and scrolled screens, the longest and the median in the window thread's
// processor time and the longest on the wall clock.

#include <algorithm>
#include <chrono>
#include <vector>

#include "FirstScreen.h"
#include "RawSort.h"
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

// The columns clicked in turn, each a kind of key: an amount, a whole
// number, a text (every voucher's own number: all different).
struct TSortedColumn {
    const char* caption;
    const char* name;  // of its counters
};
// Then a text no row has: the provider's name, the vouchers' provider
// being none the book holds (as when it was deleted after them).
const TSortedColumn kSortedColumns[] = {
    {"配件金额", "money"}, {"配件数量", "number"}, {"单据编号", "text"}, {"供货商", "empty_text"}};

// The bare sort of a column's values, read beforehand, of the same kind of
// key: amounts and whole numbers summed and sorted with their row numbers,
// texts by their collator keys (RawSort.h).
double bareColumnSortMs(const std::vector<Variant>& values, quint32 flags)
{
    if (!(flags & (CellFlags::Money | CellFlags::Number))) {
        const std::vector<Variant> none(values.size(), Variant(Currency()));
        return RawTwoColumnSort(values, none).total * 1000.0;
    }
    const auto start = std::chrono::steady_clock::now();
    if (flags & CellFlags::Money) {
        std::vector<std::pair<Currency, int>> keyed;
        keyed.reserve(values.size());
        Currency sum;
        for (size_t i = 0; i < values.size(); ++i) {
            const Currency c = values[i].isNumeric() ? values[i].toCurrency() : Currency();
            sum += c;
            keyed.emplace_back(c, int(i));
        }
        std::sort(keyed.begin(), keyed.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first || (a.first == b.first && a.second < b.second); });
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(keyed.data());
    } else {
        std::vector<std::pair<qint64, int>> keyed;
        keyed.reserve(values.size());
        qint64 sum = 0;
        for (size_t i = 0; i < values.size(); ++i) {
            const qint64 n = values[i].isNumeric() ? values[i].toInt64() : 0;
            sum += n;
            keyed.emplace_back(n, int(i));
        }
        std::sort(keyed.begin(), keyed.end());
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(keyed.data());
    }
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
        double readMs = 0, readCpuMs = 0, listHeapPerRow = 0;
        TOutsideTimer timer;
        int shown = 0;
        {
            TBenchMainWindow w(book);
            error = w.error;
            if (error.isEmpty()) {
                ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(InStoreRoomKind(), TGoodsFolder::All));
                list->SetAccountBook(w.window->GetAccountBook().get());
                const double heapBefore = HeapInUse();
                const TProcessUse used = TProcessUse::now();
                TFrmViewPage_CellView* page = nullptr;
                readMs = ShowAndReadOutside(w.window.get(), static_cast<ISrchSqlCollection*>(list.get()), timer, page);
                readCpuMs = TProcessUse::now().cpuMs - used.cpuMs;
                if (!page) {
                    error = QStringLiteral("the list shows no cell view");
                } else {
                    shown = page->LView->GetItemCount();
                    timer.offClock([&] { listHeapPerRow = (HeapInUse() - heapBefore) / qMax(shown, 1); });
                    // The viewport's paints of the sorted and scrolled screens.
                    TPaintClock paints(page->LView);
                    for (const TSortedColumn& c : kSortedColumns) {
                        const QString caption = QString::fromUtf8(c.caption);
                        const int column = columnOf(page->LView, caption);
                        if (column < 0) {
                            error = QStringLiteral("the list has no %1 column").arg(caption);
                            break;
                        }
                        // The bare sort's values, in the list's order before the click.
                        std::vector<Variant> values(static_cast<size_t>(shown));
                        quint32 flags = 0;
                        double heapBeforeSort = 0;
                        timer.offClock([&] {
                            ComPtr<ICellSet> set = page->LView->GetCellSet();
                            for (int r = 0; r < shown; ++r) set->GetCellValue(column, r, values[size_t(r)]);
                            flags = set->GetCellFlags(column, 0);
                            heapBeforeSort = HeapInUse();
                        });
                        const std::string name = c.name;
                        const double ms = ClickHeaderOutside(w.window.get(), page->LView, column, caption, timer, "sort_" + name);
                        if (ms < 0) {
                            error = QStringLiteral("after the click on %1 the status bar reads %2").arg(caption, w.window->SumText());
                            break;
                        }
                        timer.offClock([&] {
                            const double kept = HeapInUse() - heapBeforeSort;
                            const double bareMs = bareColumnSortMs(values, flags);
                            state.counters["sort_" + name + "_ms"] = ms;
                            state.counters["sort_" + name + "_x_bare"] = bareMs > 0 ? ms / bareMs : 0;
                            state.counters["sort_" + name + "_kept_heap_B_per_row"] = kept / qMax(shown, 1);
                        });
                    }
                    if (error.isEmpty()) DragAndPageOutside(page->LView, timer);
                    state.counters["paints"] = double(paints.cpuMs.size());
                    state.counters["paint_longest_cpu_ms"] = paints.longestCpuMs();
                    state.counters["paint_median_cpu_ms"] = paints.medianCpuMs();
                    state.counters["paint_longest_ms"] = paints.longestMs;
                }
            }
            timer.stop();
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
        state.counters["rows"] = rows;
        state.counters["whole_read_ms"] = readMs;
        state.counters["bare_read_ms"] = bareMs;
        state.counters["read_x_bare"] = bareMs > 0 ? readMs / bareMs : 0;
        state.counters["read_cpu_ms"] = readCpuMs;
        state.counters["bare_read_cpu_ms"] = (bare.allCpuMs + after.allCpuMs) / 2;
        state.counters["list_heap_B_per_row"] = listHeapPerRow;
        timer.report(state);
        state.SetIterationTime(readMs / 1000.0);
    }
}

BENCHMARK(BM_SortTheAllInboundList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
