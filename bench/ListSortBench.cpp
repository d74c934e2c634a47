// Sorting the all-inbound list by 配件金额 in the real main window,
// offscreen, on a book of 1,000,000 inbound vouchers (ZELVO_BENCH_SORT_ROWS
// sets the count), on SQLite and on PostgreSQL: the list shown from its
// first rows, the rest read while the window takes events (timed against
// the bare read of its statement: sqlite3 stepping it, libpq streaming it
// through a cursor 10,000 rows a fetch), then the header clicked (the sort
// and its total) and timed to the sorted screen.
// Then sorted by a whole number (配件数量) and by a text (单据编号) the
// same way. The bare counterparts of the sorts: each column's values, read
// beforehand, summed and sorted with their row numbers by std::sort, the
// texts by their collator keys; and the list scrolled after the sorts.
// Figures: the longest the window went without an event during the read,
// the sorts and the scroll (aim: under 100 ms, on a loaded machine too), and
// the longest piece of the window thread's own processor time between two
// events in each (what the load multiplies: aim a few ms), the heap the
// sort took at its peak and kept, per row, against the list's own heap per
// row (aim: at most as much again). The viewport's paints of the sorted and
// scrolled screens: the longest and the median in the window thread's
// processor time, the longest on the wall clock.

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
const TSortedColumn kSortedColumns[] = {{"配件金额", "money"}, {"配件数量", "number"}, {"单据编号", "text"}};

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
        TRestRead rest;
        TSortFigures sort;
        double listHeapPerRow = 0, bareSortMs = 0;
        TScrollFigures scroll;
        int shown = 0;
        {
            TBenchMainWindow w(book);
            error = w.error;
            if (error.isEmpty()) {
                ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(InStoreRoomKind(), TGoodsFolder::All));
                list->SetAccountBook(w.window->GetAccountBook().get());
                const double heapBefore = HeapInUse();
                TFrmViewPage_CellView* page = nullptr;
                if (!w.ShowAndReadTheRest(static_cast<ISrchSqlCollection*>(list.get()), list.get(), page, rest, shown)) {
                    error = QStringLiteral("the list shows no cell view");
                } else {
                    listHeapPerRow = (HeapInUse() - heapBefore) / qMax(shown, 1);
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
                        ComPtr<ICellSet> set = page->LView->GetCellSet();
                        std::vector<Variant> values(static_cast<size_t>(shown));
                        for (int r = 0; r < shown; ++r) set->GetCellValue(column, r, values[size_t(r)]);
                        const quint32 flags = set->GetCellFlags(column, 0);
                        const TSortFigures figures = ClickHeaderTimed(page->LView, column);
                        if (!w.window->SumText().contains(QStringLiteral("求和(") + caption)) {
                            error = QStringLiteral("the status bar reads %1").arg(w.window->SumText());
                            break;
                        }
                        const double bareMs = bareColumnSortMs(values, flags);
                        const std::string name = c.name;
                        state.counters["sort_" + name + "_ms"] = figures.ms;
                        state.counters["sort_" + name + "_x_bare"] = bareMs > 0 ? figures.ms / bareMs : 0;
                        state.counters["sort_" + name + "_longest_event_gap_ms"] = figures.longestGapMs;
                        state.counters["sort_" + name + "_longest_cpu_piece_ms"] = figures.longestCpuMs;
                        // The money column's figures are the common ones.
                        if (&c == &kSortedColumns[0]) {
                            sort = figures;
                            bareSortMs = bareMs;
                        }
                    }
                    if (error.isEmpty()) scroll = ScrollTimed(page->LView);
                    state.counters["paints"] = double(paints.cpuMs.size());
                    state.counters["paint_longest_cpu_ms"] = paints.longestCpuMs();
                    state.counters["paint_median_cpu_ms"] = paints.medianCpuMs();
                    state.counters["paint_longest_ms"] = paints.longestMs;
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
        state.counters["scroll_longest_event_gap_ms"] = scroll.longestGapMs;
        state.counters["scroll_longest_cpu_piece_ms"] = scroll.longestCpuMs;
    }
}

BENCHMARK(BM_SortTheAllInboundList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
