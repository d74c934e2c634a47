// The product's all-inbound list of 100,000 vouchers (the administrator's
// session on the list benchmarks' shared book) shown as a user meets it:
// read as the window reads it and its first screen of cells read through
// the cellset; and read and shown in the cell view with its first paint
// offscreen. Against a bare sqlite3 loop stepping the list's statement and
// reading every column ("x_bare"). Aim: at most 2x.

#include <chrono>

#include <QPixmap>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "BenchRow.h"
#include "BenchSession.h"
#include "controls/CellView/CellView.h"
#include "db/StatementTranslator.h"
#include "vouchers/goods/GoodsVoucherLists.h"

namespace {

constexpr int kScreenRows = 40;
constexpr int kScreenColumns = 9;

IInterface* asList(TGoodsVoucherList* list) { return static_cast<ISqlCollection*>(static_cast<TDBVoucherCollection*>(list)); }

// The bare read of the list's statement, the mean of three, in seconds.
double bareSeconds(BenchInboundListBook& book)
{
    ComPtr<TGoodsVoucherList> list = book.allInbound();
    const QByteArray sql = plat::db::StatementTranslator::translateSqlite(list->GetListSQL()).commands.last().sql;
    list->SetAccountBook(nullptr);
    sqlite3* db = OpenBareSqlite(book.file, book.conn.get());
    double total = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        StepBareSqlite(db, sql);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    sqlite3_close(db);
    return total / 3;
}

// Times opening the list and then showing it as the benchmark says, against
// the bare read.
template <class Show>
void timeShowing(benchmark::State& state, Show show)
{
    BenchInboundListBook& book = SharedInboundListBook();
    if (!book.error.isEmpty()) {
        state.SkipWithError(qPrintable(book.error));
        return;
    }
    const double bare = bareSeconds(book);
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ComPtr<TGoodsVoucherList> list = book.allInbound();
        const int rows = OpenListAsTheWindowDoes(asList(list.get()));
        ComPtr<ICellSet> cells = query<ICellSet>(asList(list.get()));
        if (rows != book.rows || !cells) {
            state.SkipWithError("the list did not show every voucher");
            break;
        }
        show(cells.get());
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        list->SetAccountBook(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * book.rows);
    state.counters["bare_ms"] = bare * 1000;
    state.counters["x_bare"] = bare > 0 ? ours / double(state.iterations()) / bare : 0;
}

void BM_OpenVoucherListIntoCellset(benchmark::State& state)
{
    timeShowing(state, [](ICellSet* cells) {
        // What the cell view does when it shows the list: its first screen
        // read through the cellset.
        Variant v;
        for (int row = 0; row < kScreenRows; ++row)
            for (int col = 0; col < kScreenColumns; ++col) cells->GetCellValue(col, row, v);
        benchmark::DoNotOptimize(v);
    });
}

void BM_ShowVoucherListInCellView(benchmark::State& state)
{
    timeShowing(state, [](ICellSet* cells) {
        TCellView view;
        view.resize(1000, 800);
        view.SetCellSet(cells);
        const QPixmap firstPaint = view.grab();
        benchmark::DoNotOptimize(firstPaint.cacheKey());
        view.SetCellSet(nullptr);
    });
}

BENCHMARK(BM_OpenVoucherListIntoCellset)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShowVoucherListInCellView)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
