// What a user does with an open list, on the product's all-inbound list of
// 100,000 vouchers (the administrator's session, the list opened as the
// window opens it): sorting on two columns (经办人, 配件金额) against a
// plain std::sort over one precomputed key per row made from the same
// values read beforehand (the collator's sort key of the text and the money
// value, "x_raw"; aim: at most 2x), filtering a column, summing the money
// column and writing a spreadsheet file.

#include <chrono>
#include <vector>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchSession.h"
#include "RawSort.h"
#include "core/InterfaceList.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/ExcelXML.h"
#include "vouchers/goods/GoodsVoucherLists.h"

namespace {

// The shared book's all-inbound list, open, and its rows in the order the
// list read them.
struct TOpenInboundList {
    TOpenInboundList()
    {
        BenchInboundListBook& book = SharedInboundListBook();
        error = book.error;
        if (!error.isEmpty()) return;
        list = book.allInbound();
        if (OpenListAsTheWindowDoes(self()) != book.rows) {
            error = QStringLiteral("the list did not show every voucher");
            return;
        }
        ComPtr<IInterfaceList> items = list->GetItems();
        original = NewInterfaceList();
        original->SetCapacity(items->Count());
        for (int i = 0; i < items->Count(); ++i) original->Add(items->Get(i).get());
    }
    ~TOpenInboundList()
    {
        if (list) list->SetAccountBook(nullptr);
    }
    IInterface* self() { return static_cast<ISqlCollection*>(static_cast<TDBVoucherCollection*>(list.get())); }
    void restoreOrder()
    {
        ComPtr<IInterfaceList> items = list->GetItems();
        for (int i = 0; i < original->Count(); ++i) items->Put(i, original->Get(i).get());
    }
    ComPtr<ICellsetFunc> func() { return ComPtr<ICellsetFunc>(list->ListOp()); }

    QString error;
    ComPtr<TGoodsVoucherList> list;
    ComPtr<IInterfaceList> original;
};

// The list opened for one benchmark (not timed); null, and the benchmark
// skipped, when it could not be.
std::unique_ptr<TOpenInboundList> openList(benchmark::State& state)
{
    auto open = std::make_unique<TOpenInboundList>();
    if (open->error.isEmpty()) return open;
    state.SkipWithError(qPrintable(open->error));
    return nullptr;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ListSortTwoColumns(benchmark::State& state)
{
    const std::unique_ptr<TOpenInboundList> open = openList(state);
    if (!open) return;
    ComPtr<ICellsetFunc> func = open->func();
    const int rows = open->original->Count();
    double listTotal = 0, rawTotal = 0, rawSortOnly = 0;
    for (auto _ : state) {
        open->restoreOrder();
        const auto t0 = std::chrono::steady_clock::now();
        func->SortByColumns({kInboundClerkColumn, kInboundAmountColumn}, false, nullptr);
        const double listTime = seconds(std::chrono::steady_clock::now() - t0);

        // The same values, read beforehand, sorted by the yardstick.
        std::vector<Variant> clerks(static_cast<size_t>(rows)), amounts(clerks.size());
        for (int i = 0; i < rows; ++i) {
            ComPtr<IPriorityListItem> row = query<IPriorityListItem>(open->original->Get(i));
            clerks[size_t(i)] = row->GetColumnValue(kInboundClerkColumn);
            amounts[size_t(i)] = row->GetColumnValue(kInboundAmountColumn);
        }
        const TRawSortTimes raw = RawTwoColumnSort(clerks, amounts);
        rawSortOnly += raw.sortOnly;
        state.SetIterationTime(listTime);
        listTotal += listTime;
        rawTotal += raw.total;
    }
    state.counters["raw_ms"] = benchmark::Counter(rawTotal * 1000 / double(state.iterations()));
    state.counters["raw_sort_only_ms"] = benchmark::Counter(rawSortOnly * 1000 / double(state.iterations()));
    state.counters["x_raw"] = benchmark::Counter(rawTotal > 0 ? listTotal / rawTotal : 0);
}
BENCHMARK(BM_ListSortTwoColumns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListFilterColumnContains(benchmark::State& state)
{
    const std::unique_ptr<TOpenInboundList> open = openList(state);
    if (!open) return;
    ComPtr<ICellsetFunc> func = open->func();
    TCellsetFilterData filter;
    filter.Column = kInboundClerkColumn;
    filter.Kind = fkLike;
    filter.ByText = true;
    filter.Text = QStringLiteral("王");
    for (auto _ : state) {
        ComPtr<IInterface> found;
        func->Filter(filter, nullptr, found);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ListFilterColumnContains)->Unit(benchmark::kMillisecond);

void BM_ListSumMoneyColumn(benchmark::State& state)
{
    const std::unique_ptr<TOpenInboundList> open = openList(state);
    if (!open) return;
    ComPtr<ICellsetFunc> func = open->func();
    for (auto _ : state) {
        Variant sum;
        func->SumColumn(0, kInboundAmountColumn, sum, nullptr);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ListSumMoneyColumn)->Unit(benchmark::kMillisecond);

void BM_ListExportSpreadsheet(benchmark::State& state)
{
    const std::unique_ptr<TOpenInboundList> open = openList(state);
    if (!open) return;
    QTemporaryDir dir;
    ComPtr<ICellSet> cellset = query<ICellSet>(open->self());
    for (auto _ : state) TExcelXML::SaveCellsetToFile(dir.filePath(QStringLiteral("list.xml")), cellset.get(), nullptr, 65535);
}
BENCHMARK(BM_ListExportSpreadsheet)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
