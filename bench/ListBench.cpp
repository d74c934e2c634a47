// Lists of 100,000 rows of 10 columns: sorting on two columns (against a
// plain std::sort over one precomputed key per row: the collator's sort key
// of the text and the money value), searching by text, filtering, summing a
// money column and writing a spreadsheet file; and the memory a list of
// 1,000,000 such rows takes, in bytes per row.

#include <algorithm>
#include <chrono>
#include <malloc.h>
#include <random>
#include <vector>

#include <QCollator>
#include <QCollatorSortKey>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "core/CellValues.h"
#include "core/DateTime.h"
#include "core/InterfaceList.h"
#include "core/UniqueElement.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/CollectoinOp.h"
#include "framework/opclass/ExcelXML.h"
#include "framework/opclass/LIstItemCollection.h"
#include "RawSort.h"

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 10;
// Group text and amount: the two sort columns.
constexpr int kGroupColumn = 2;
constexpr int kMoneyColumn = 4;

const QStringList kCaptions{"编号", "名称", "类别", "数量", "金额", "日期", "型号", "单价", "备注", "停用"};
const QList<quint32> kFlags{0,
                            0,
                            0,
                            CellFlags::Number,
                            CellFlags::Money | CellFlags::Summed,
                            CellFlags::DateTime,
                            0,
                            CellFlags::Number,
                            CellFlags::MultiLine,
                            0};

class TBenchRow : public Implements<TInterfacedObject, IPriorityListItem, IFilterObject> {
public:
    explicit TBenchRow(QList<Variant> values) : m_values(std::move(values)) {}
    ZELVO_CLASS(TBenchRow)
    TGUID GetID() override { return m_id; }
    int GetColumnCount() override { return kColumns; }
    QString GetColumnCaption(int column) override { return kCaptions.value(column); }
    Variant GetColumnValue(int column) override { return m_values.value(column); }
    int GetColumnOption(int) override { return 0; }
    quint32 GetColumnFlags(int column) override { return kFlags.value(column); }
    bool MatchesFilter(const QString& text) override
    {
        return m_values[1].toString().contains(text, Qt::CaseInsensitive) ||
               m_values[0].toString().contains(text, Qt::CaseInsensitive);
    }
    bool MatchesGUIDFilter(const TGUID&) override { return false; }

private:
    QList<Variant> m_values;
    TGUID m_id;
};

QList<Variant> makeValues(std::mt19937& rng, int i)
{
    static const QStringList names{"北京螺丝", "上海垫片", "广州轴承", "深圳电机", "天津齿轮", "重庆皮带", "成都滤芯"};
    std::uniform_int_distribution<int> name(0, int(names.size()) - 1), group(0, 99), quantity(1, 5000),
        cents(0, 10000000), days(0, 3650);
    return {Variant(QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0'))),
            Variant(names[name(rng)] + QString::number(i % 1000)),
            Variant(QStringLiteral("类别%1").arg(group(rng))),
            Variant(quantity(rng)),
            Variant(Currency::fromRaw(qint64(cents(rng)) * 100)),
            Variant(TDateTime(40000 + days(rng))),
            Variant(QString::number(quantity(rng))),
            Variant(cents(rng) / 100.0),
            Variant(QStringLiteral("备注 %1").arg(i)),
            Variant(bool(i % 2))};
}

// The list and its rows in their original order.
struct TBenchList {
    TBenchList()
    {
        std::mt19937 rng(20110829);
        ComPtr<IInterfaceList> rows = NewInterfaceList();
        for (int i = 0; i < kRows; ++i) {
            auto* row = new TBenchRow(makeValues(rng, i));
            rows->Add(static_cast<IPriorityListItem*>(row));
        }
        list = TLIstItemCollection::CreateWithItems<TFilterCollection>(rows.get());
        original = rows;
    }
    void restoreOrder()
    {
        ComPtr<IInterfaceList> items = list->GetItems();
        for (int i = 0; i < kRows; ++i) items->Put(i, original->Get(i).get());
    }
    ComPtr<TFilterCollection> list;
    ComPtr<IInterfaceList> original;
};

TBenchList& benchList()
{
    static TBenchList list;
    return list;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ListSortTwoColumns(benchmark::State& state)
{
    TBenchList& bench = benchList();
    ComPtr<ICellSet> cellset = query<ICellSet>(static_cast<ICollection*>(bench.list.get()));
    ComPtr<ICellsetFunc> func(bench.list->ListOp());
    double listTotal = 0, rawTotal = 0, rawSortOnly = 0;
    for (auto _ : state) {
        bench.restoreOrder();
        const auto t0 = std::chrono::steady_clock::now();
        func->SortByColumns({kGroupColumn, kMoneyColumn}, false, nullptr);
        const double listTime = seconds(std::chrono::steady_clock::now() - t0);

        // The same values, read beforehand, sorted by the yardstick.
        std::vector<Variant> groups(kRows), amounts(kRows);
        for (int i = 0; i < kRows; ++i) {
            auto row = query<IPriorityListItem>(bench.original->Get(i));
            groups[size_t(i)] = row->GetColumnValue(kGroupColumn);
            amounts[size_t(i)] = row->GetColumnValue(kMoneyColumn);
        }
        const TRawSortTimes raw = RawTwoColumnSort(groups, amounts);
        const double rawTime = raw.total;
        rawSortOnly += raw.sortOnly;

        state.SetIterationTime(listTime);
        listTotal += listTime;
        rawTotal += rawTime;
    }
    state.counters["raw_ms"] = benchmark::Counter(rawTotal * 1000 / double(state.iterations()));
    state.counters["raw_sort_only_ms"] = benchmark::Counter(rawSortOnly * 1000 / double(state.iterations()));
    state.counters["ratio_to_raw"] = benchmark::Counter(listTotal / rawTotal);
}
BENCHMARK(BM_ListSortTwoColumns)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ListFilterByText(benchmark::State& state)
{
    TBenchList& bench = benchList();
    for (auto _ : state) {
        ComPtr<IInterface> found;
        bench.list->CollectionOp()->FilterByText(QStringLiteral("北京 12"), found, nullptr);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ListFilterByText)->Unit(benchmark::kMillisecond);

void BM_ListFilterColumnContains(benchmark::State& state)
{
    TBenchList& bench = benchList();
    ComPtr<ICellsetFunc> func(bench.list->ListOp());
    TCellsetFilterData filter;
    filter.Column = 1;
    filter.Kind = fkLike;
    filter.ByText = true;
    filter.Text = QStringLiteral("轴承1");
    for (auto _ : state) {
        ComPtr<IInterface> found;
        func->Filter(filter, nullptr, found);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ListFilterColumnContains)->Unit(benchmark::kMillisecond);

void BM_ListSumMoneyColumn(benchmark::State& state)
{
    TBenchList& bench = benchList();
    ComPtr<ICellsetFunc> func(bench.list->ListOp());
    for (auto _ : state) {
        Variant sum;
        func->SumColumn(0, kMoneyColumn, sum, nullptr);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ListSumMoneyColumn)->Unit(benchmark::kMillisecond);

void BM_ListExportSpreadsheet(benchmark::State& state)
{
    TBenchList& bench = benchList();
    QTemporaryDir dir;
    ComPtr<ICellSet> cellset = query<ICellSet>(static_cast<ICollection*>(bench.list.get()));
    for (auto _ : state) TExcelXML::SaveCellsetToFile(dir.filePath(QStringLiteral("list.xml")), cellset.get(), nullptr, 65535);
}
BENCHMARK(BM_ListExportSpreadsheet)->Unit(benchmark::kMillisecond)->Iterations(2);

// A list of 1,000,000 rows of the ten columns above, made and held as the
// list holds it; the heap it takes, per row.
void BM_ListMemoryPerRow(benchmark::State& state)
{
    constexpr int kBigRows = 1000000;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        {
            std::mt19937 rng(20110829);
            ComPtr<IInterfaceList> rows = NewInterfaceList();
            for (int i = 0; i < kBigRows; ++i) rows->Add(static_cast<IPriorityListItem*>(new TBenchRow(makeValues(rng, i))));
            ComPtr<TFilterCollection> list = TLIstItemCollection::CreateWithItems<TFilterCollection>(rows.get());
            rows = nullptr;
            const size_t after = mallinfo2().uordblks;
            state.counters["bytes_per_row"] = double(after - before) / kBigRows;
            benchmark::DoNotOptimize(list);
        }
    }
}
BENCHMARK(BM_ListMemoryPerRow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
