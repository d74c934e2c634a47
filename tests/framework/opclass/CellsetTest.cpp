#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QTimer>

#include "ListTestSupport.h"
#include "core/Clock.h"
#include "framework/opclass/ListColumns.h"
#include "framework/opclass/ListSupport.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/DesignAbleCellsetOP.h"

namespace CellsetTestFile {

using namespace listtest;

namespace {

class Cellset : public ::testing::Test {
protected:
    TScopedOption option;
};

// A sink that counts what it is told.
class TSink : public Implements<TInterfacedObject, ICellsetAdviseSink, ICellView> {
public:
    ZELVO_CLASS(TSink)
    void RowsChanged() override {}
    void ColumnsChanged() override {}
    ComPtr<IInterfaceList> GetSelectedElements() override { return nullptr; }
    ComPtr<ICellSet> GetCellSet() override { return nullptr; }
    void SyncItemCount() override { ++synced; }
    void RebuildColumns() override {}
    int synced = 0;
};

}  // namespace

// --- the cellset model ----------------------------------------------------------------------

TEST_F(Cellset, HidingAColumnShiftsTheDisplayColumns)
{
    auto spec = MakeColumns({"编号", "名称", "金额"});
    auto list = MakeList(MakeRows(spec, {{1, "甲", 10}, {2, "乙", 20}}).get());
    ComPtr<ICellSet> cellset = CellSetOf(list.get());
    EXPECT_EQ(ColumnTexts(cellset.get(), 1), (QStringList{"甲", "乙"}));
    cellset->GetColumnsAble()->SetColumnVisible(1, false);
    EXPECT_EQ(ColumnTexts(cellset.get(), 1), (QStringList{"10", "20"}));
    // Beyond the visible columns: source column 0.
    EXPECT_EQ(ColumnTexts(cellset.get(), 5), (QStringList{"1", "2"}));
    // A row outside the list leaves the value as it was.
    Variant v(QStringLiteral("before"));
    cellset->GetCellValue(0, 9, v);
    EXPECT_EQ(VarToStr(v), QStringLiteral("before"));
    EXPECT_EQ(cellset->GetCaption(), QStringLiteral("搜索过滤结果"));
    EXPECT_EQ(cellset->GetID(), list->GetID());
}

TEST_F(Cellset, ConcealedCellsNeverShowTheirValue)
{
    auto spec = MakeColumns({"名称", "成本"}, {0, CellFlags::Concealed});
    auto list = MakeList(MakeRows(spec, {{"甲", 123.5}}).get());
    ComPtr<ICellSet> cellset = CellSetOf(list.get());
    Variant v;
    cellset->GetCellValue(1, 0, v);
    EXPECT_TRUE(v.isEmpty());
    cellset->GetRichCellValue(1, 0, v);
    EXPECT_TRUE(v.isEmpty());
    EXPECT_EQ(FormatCellValue(cellset->GetCellFlags(1, 0), Variant()), QStringLiteral("***"));
}

TEST_F(Cellset, SumLinesOfTheRowsAmountsOrOfTheSumColumn)
{
    auto spec = MakeColumns({"名称", "金额"});
    ComPtr<IInterfaceList> rows = NewInterfaceList();
    const QList<QList<Variant>> cells{{"甲", "1,234.50"}, {"乙", "abc"}, {"丙", 10}};
    for (int i = 0; i < cells.size(); ++i)
        rows->Add(static_cast<IRichListItem*>(new TSumRow(spec, cells[i], Currency::fromInt(i + 1))));
    auto list = MakeList(rows.get());
    ComPtr<ICellSet> cellset = CellSetOf(list.get());
    EXPECT_TRUE(cellset->CanSum());
    // Without a sum column the rows' own amounts: 1 + 2 + 3.
    EXPECT_EQ(cellset->GetTotalSumText(), QStringLiteral("合计(金额大写):陆元整  合计(金额小写):6元  "));
    EXPECT_TRUE(cellset->GetRangeSumText(0, 1).startsWith(QStringLiteral("1-2项 合计(金额大写):叁元整  合计(金额小写):3元  ")));
    // With the sum column: texts read as amounts, a text that is none adds 0.
    cellset->GetColumnsAble()->SetSumColumn(1);
    EXPECT_EQ(cellset->GetTotalSumText(),
              QStringLiteral("金额(金额大写):壹仟贰佰肆拾肆元伍角  合计(金额小写):1,244.5元  "));
    EXPECT_EQ(cellset->GetRangeSumText(2, 1), QStringLiteral("3-2项 金额(金额大写):零元整  金额(金额小写):0元  "));
}

TEST_F(Cellset, RangeSumTextOfTenRowsAndTheEmptyList)
{
    auto spec = MakeColumns({"a"});
    QList<QList<Variant>> cells;
    for (int i = 0; i < 12; ++i) cells << QList<Variant>{i};
    auto list = MakeList(MakeRows(spec, cells).get());
    EXPECT_TRUE(CellSetOf(list.get())->GetRangeSumText(0, 9).startsWith(QStringLiteral("1-10项 ")));
    EXPECT_FALSE(CellSetOf(list.get())->CanSum());

    auto empty = MakeList(NewInterfaceList().get());
    ComPtr<ICellSet> cs = CellSetOf(empty.get());
    EXPECT_FALSE(cs->CanSum());
    EXPECT_EQ(cs->GetTotalSumText(), QStringLiteral("合计(金额大写):零元整  合计(金额小写):0元  "));
}

TEST_F(Cellset, ConcealedSumColumnAddsNothing)
{
    auto spec = MakeColumns({"名称", "成本"}, {0, CellFlags::Concealed});
    auto list = MakeList(MakeRows(spec, {{"甲", 100}, {"乙", 200}}).get());
    ComPtr<ICellSet> cellset = CellSetOf(list.get());
    cellset->GetColumnsAble()->SetSumColumn(1);
    EXPECT_TRUE(cellset->GetTotalSumText().contains(QStringLiteral("零元整")));
}

TEST_F(Cellset, AdviseSinksLeaveEmptyEntriesWhenRemoved)
{
    auto list = MakeList(MakeRows(MakeColumns({"a"}), {{1}}).get());
    TDesignAbleCellsetOP* op = list->CellsetOp();
    ComPtr<ICellsetAdviseSink> sink(new TSink);
    op->AddAdviseSink(sink.get());
    op->RemoveAdviseSink(sink.get());
    ASSERT_EQ(op->AdviseSinks().size(), 1);
    EXPECT_EQ(op->AdviseSinks()[0], nullptr);
    op->AddAdviseSink(sink.get());
    EXPECT_EQ(op->AdviseSinks().size(), 2);
    EXPECT_EQ(op->AdviseSinks()[1].get(), sink.get());
}

// --- sorting --------------------------------------------------------------------------------

struct SortCase {
    const char* name;
    QList<Variant> values;
    bool descending;
    QStringList expected;
};

TEST_F(Cellset, SortComparisonTable)
{
    const SortCase cases[] = {
        {"numeric texts as numbers", {"10", "9", "100"}, false, {"9", "10", "100"}},
        {"descending", {"10", "9", "100"}, true, {"100", "10", "9"}},
        {"texts without case", {"b", "A", "a", "C"}, false, {"A", "a", "b", "C"}},
        {"numbers", {3.5, -1, 2}, false, {"-1", "2", "3.5"}},
        {"empty text first", {"x", "", "5"}, false, {"", "5", "x"}},
        {"dates", {Variant(TDateTime(40000)), Variant(TDateTime(30000))}, false, {"1982-02-18", "2009-07-06"}},
    };
    for (const SortCase& c : cases) {
        QList<QList<Variant>> cells;
        for (const Variant& v : c.values) cells << QList<Variant>{v};
        auto list = MakeList(MakeRows(MakeColumns({"值"}), cells).get());
        ComPtr<ICellSet> cellset = CellSetOf(list.get());
        ASSERT_EQ(cellset->GetCellsetFunc()->SortByColumns({0}, c.descending, nullptr), 0);
        EXPECT_EQ(ColumnTexts(cellset.get(), 0), c.expected) << c.name;
    }
}

// The sort reads each value once, keys a column's repeated texts once and
// sorts columns of whole numbers, amounts and texts that rank by numbers
// alone; the order must be the one the cell comparison itself gives, on two
// columns where many rows tie.
TEST_F(Cellset, SortOrdersAsTheCellComparisonDoes)
{
    struct ColumnCase {
        const char* name;
        QList<Variant> firsts, seconds;
    };
    const auto money = [](int n) { return Variant(Currency::fromInt(n)); };
    const ColumnCase cases[] = {
        {"mixed values",
         {Variant("10"), Variant("9"), Variant("北京"), Variant("上海"), Variant(""), Variant::Null(), Variant("abc"),
          Variant("ABC"), Variant(7), Variant("2.5")},
         {money(3), money(-1), Variant::Null(), Variant("x")}},
        {"texts only, some equal but for case, some empty",
         {Variant("李四"), Variant("王五"), Variant("abc"), Variant("ABC"), Variant(""), Variant("b"), Variant("李四"),
          Variant("上海")},
         {Variant("x"), Variant("X"), Variant(""), Variant("y")}},
        {"texts and amounts", {Variant("李四"), Variant("王五"), Variant("张三")}, {money(3), money(-1), money(0), money(3)}},
        {"numeric texts with texts", {Variant("10"), Variant("9"), Variant("x"), Variant("2.5")}, {Variant(1), Variant(2)}},
        {"whole numbers and amounts", {Variant(7), Variant(-3), Variant(0)}, {money(1), money(-2)}},
        {"whole numbers and amounts mixed in a column", {Variant(7), money(-3), Variant(0)}, {money(1), Variant(qint64(2))}},
    };
    for (const ColumnCase& c : cases) {
        // Seven steps through each column's values (no column has a
        // multiple of seven of them): every value meets every other.
        QList<QList<Variant>> cells;
        for (int i = 0; i < 120; ++i)
            cells << QList<Variant>{c.firsts[(i * 7) % c.firsts.size()], c.seconds[i % c.seconds.size()], i};
        for (bool descending : {false, true}) {
            auto list = MakeList(MakeRows(MakeColumns({"甲", "乙", "序"}), cells).get());
            ComPtr<ICellSet> cellset = CellSetOf(list.get());
            ASSERT_EQ(cellset->GetCellsetFunc()->SortByColumns({0, 1}, descending, nullptr), 0);

            std::vector<int> expected(size_t(cells.size()));
            for (int i = 0; i < cells.size(); ++i) expected[size_t(i)] = i;
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                for (int k = 0; k < 2; ++k) {
                    const int r = CompareCellValues(cells[a][k], cells[b][k]);
                    if (r != kCompareEqual) return (r == kCompareLess) != descending;
                }
                return false;
            });
            QStringList order;
            for (int i : expected) order << QString::number(i);
            EXPECT_EQ(ColumnTexts(cellset.get(), 2), order) << c.name << (descending ? ", descending" : ", ascending");
        }
    }
}

// Rows equal in the sort columns keep their order, ascending or descending.
TEST_F(Cellset, SortIsStable)
{
    QList<QList<Variant>> cells;
    for (int i = 0; i < 200; ++i) cells << QList<Variant>{i % 3, i};
    auto list = MakeList(MakeRows(MakeColumns({"组", "序"}), cells).get());
    ComPtr<ICellSet> cellset = CellSetOf(list.get());
    for (bool descending : {false, true}) {
        ASSERT_EQ(cellset->GetCellsetFunc()->SortByColumns({0}, descending, nullptr), 0);
        const QStringList groups = ColumnTexts(cellset.get(), 0);
        const QStringList order = ColumnTexts(cellset.get(), 1);
        for (int r = 1; r < groups.size(); ++r) {
            if (groups[r] == groups[r - 1]) {
                EXPECT_LT(order[r - 1].toInt(), order[r].toInt()) << "row " << r;
            } else {
                EXPECT_EQ(groups[r - 1].toInt() < groups[r].toInt(), !descending);
            }
        }
    }
}

// Clicking a header twice sorts descending on it, the earlier sort column
// still breaking ties.
TEST_F(Cellset, ResortByTheSortColumnListOfTheModel)
{
    auto list = MakeList(
        MakeRows(MakeColumns({"客户", "金额"}), {{"b", 5}, {"a", 5}, {"c", 7}, {"a", 1}}).get());
    ComPtr<ICellSet> cellset = CellSetOf(list.get());
    ComPtr<IColumnsAble> columns = cellset->GetColumnsAble();
    ComPtr<ICellsetFunc> func = cellset->GetCellsetFunc();
    columns->SortByDisplayColumn(0);
    columns->SortByDisplayColumn(1);
    ASSERT_EQ(func->Resort(nullptr), 0);
    EXPECT_EQ(ColumnTexts(cellset.get(), 0), (QStringList{"a", "a", "b", "c"}));
    EXPECT_EQ(ColumnTexts(cellset.get(), 1), (QStringList{"1", "5", "5", "7"}));
    columns->SortByDisplayColumn(1);
    ASSERT_EQ(func->Resort(nullptr), 0);
    EXPECT_EQ(ColumnTexts(cellset.get(), 1), (QStringList{"7", "5", "5", "1"}));
    // Ties on 5 broken by the customer, descending with the rest.
    EXPECT_EQ(ColumnTexts(cellset.get(), 0), (QStringList{"c", "b", "a", "a"}));
}

TEST_F(Cellset, ConcealedColumnsDoNotOrderTheRows)
{
    auto spec = MakeColumns({"名称", "成本"}, {0, CellFlags::Concealed});
    auto list = MakeList(MakeRows(spec, {{"甲", 3}, {"乙", 1}, {"丙", 2}}).get());
    ComPtr<ICellSet> cellset = CellSetOf(list.get());
    ASSERT_EQ(cellset->GetCellsetFunc()->SortByColumns({1}, false, nullptr), 0);
    EXPECT_EQ(ColumnTexts(cellset.get(), 0), (QStringList{"甲", "乙", "丙"}));
}

// A stop ends the sort with the rows partly ordered but every row still there.
TEST_F(Cellset, StoppedSortLeavesThePartialResult)
{
    plat::ManualClock clock;
    QList<QList<Variant>> cells;
    for (int i = 0; i < 5000; ++i) cells << QList<Variant>{(i * 7919) % 5000};
    auto list = MakeList(MakeRows(MakeColumns({"n"}), cells).get());
    ComPtr<ICellSet> cellset = CellSetOf(list.get());
    ComPtr<TTestProgress> progress(new TTestProgress(0));
    // Every clock look sees time gone by, so the first look reports and stops.
    plat::setTickSource([&] {
        clock.advance(50);
        return clock.now();
    });
    TCellsetOP op(static_cast<ICollection*>(list.get()));
    const int r = op.SortByColumns({0}, false, progress.get());
    plat::setTickSource({});
    EXPECT_EQ(r, 1);
    EXPECT_EQ(progress->tasks, (QStringList{"数据排序"}));
    EXPECT_EQ(progress->open, 0);
    EXPECT_EQ(progress->steps.value(0), QStringLiteral("排序中..."));
    QStringList texts = ColumnTexts(cellset.get(), 0);
    QStringList sorted = texts;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_NE(texts, sorted);
    QStringList all;
    for (int i = 0; i < 5000; ++i) all << QString::number(i);
    std::sort(texts.begin(), texts.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(texts, all);
}

namespace {
// A progress that notes the clock at each report.
class TClockedProgress : public TTestProgress {
public:
    explicit TClockedProgress(const plat::ManualClock& clock) : m_clock(clock) {}
    HRESULT SetProgress(int position, int maximum, const QString& text) override
    {
        at << m_clock.now();
        return TTestProgress::SetProgress(position, maximum, text);
    }
    HRESULT StepText(int position, const QString& text) override
    {
        at << m_clock.now();
        return TTestProgress::StepText(position, text);
    }
    HRESULT Step(const QString& text) override
    {
        at << m_clock.now();
        return TTestProgress::Step(text);
    }
    QList<uint32_t> at;

private:
    const plat::ManualClock& m_clock;
};

// The longest the window waited for its events, by the clock, while the
// work ran: a timer's events tell when it got them.
uint32_t longestWait(const plat::ManualClock& clock, const std::function<void()>& work)
{
    uint32_t last = clock.now(), longest = 0;
    QTimer events;
    QObject::connect(&events, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.now() - last);
        last = clock.now();
    });
    events.start(0);
    work();
    events.stop();
    return std::max(longest, clock.now() - last);
}
}  // namespace

// A sort or a total of a long list runs on the window's thread: it takes
// the window's events itself between its progress reports, which come only
// every 100 ms, so that the window never waits more than 15 ms of the work
// in any phase (keys, ranking texts, sorting, moving the rows, the total):
// on a loaded machine, where the thread gets a share of its core, each such
// wait lasts several times as long. This progress takes
// no events at its reports, so every event the window took was taken by
// the work between them.
TEST_F(Cellset, SortsAndTotalsAnswerTheWindowBetweenTheirReports)
{
    QList<QList<Variant>> cells;
    for (int i = 0; i < 20000; ++i) {
        const int n = (i * 7919) % 20000;
        cells << QList<Variant>{n, QStringLiteral("件%1").arg(n % 5000)};
    }
    auto list = MakeList(MakeRows(MakeColumns({"数量", "名称"}), cells).get());
    ComPtr<ICellsetFunc> func = CellSetOf(list.get())->GetCellsetFunc();
    plat::ManualClock clock;
    // Each look at the clock finds 3 ms gone by.
    plat::setTickSource([&] {
        clock.advance(3);
        return clock.now();
    });
    struct Case {
        const char* name;
        std::function<void(IProgressTaskCallback*)> run;
    };
    const Case cases[] = {
        {"sorted by numbers", [&](IProgressTaskCallback* p) { EXPECT_EQ(func->SortByColumns({0}, true, p), 0); }},
        {"sorted by texts", [&](IProgressTaskCallback* p) { EXPECT_EQ(func->SortByColumns({1, 0}, false, p), 0); }},
        {"summed",
         [&](IProgressTaskCallback* p) {
             Variant sum;
             EXPECT_FALSE(func->SumColumn(0, 0, sum, p));
             EXPECT_EQ(VarToStr(sum), QStringLiteral("199990000"));
         }},
    };
    for (const Case& c : cases) {
        ComPtr<TClockedProgress> progress(new TClockedProgress(clock));
        const uint32_t start = clock.now();
        const uint32_t longest = longestWait(clock, [&] { c.run(progress.get()); });
        EXPECT_GT(clock.now() - start, 1000u) << c.name << ": too short a run to tell";
        EXPECT_LE(longest, 15u) << c.name;
        ASSERT_GE(progress->at.size(), 2) << c.name;
        // The reports keep their interval (give or take a look at the clock).
        for (qsizetype k = 1; k < progress->at.size(); ++k)
            EXPECT_GE(progress->at[k] - progress->at[k - 1], 100u - 2 * 3) << c.name << ", report " << k;
    }
    plat::setTickSource({});
    const QStringList names = ColumnTexts(CellSetOf(list.get()).get(), 1);
    EXPECT_EQ(names.first(), QStringLiteral("件0"));
    EXPECT_EQ(names.last(), QStringLiteral("件999"));
}

namespace {
// A row that counts the cells read of it; with a clock, each read takes a
// millisecond of it: reading the rows is the work the window waits for
// (a ware looked up for each line), not looking at the clock.
class TCountedRow : public TTestRow {
public:
    TCountedRow(TColumnsSpecPtr columns, QList<Variant> values, int& reads, plat::ManualClock* clock)
        : TTestRow(std::move(columns), std::move(values)), m_reads(reads), m_clock(clock)
    {
    }
    ZELVO_CLASS(TCountedRow)
    Variant GetColumnValue(int column) override
    {
        ++m_reads;
        if (m_clock) m_clock->advance(1);
        return TTestRow::GetColumnValue(column);
    }

private:
    int& m_reads;
    plat::ManualClock* m_clock;
};

// `rows` rows of a number and a text, the text empty in `emptyOf` rows of
// each two (0: all present, 1: half, 2: all empty).
ComPtr<TFilterCollection> countedList(TColumnsSpecPtr spec, int rows, int emptyOf, int& reads,
                                      plat::ManualClock* clock = nullptr)
{
    ComPtr<IInterfaceList> items = NewInterfaceList();
    for (int i = 0; i < rows; ++i) {
        const int n = (i * 7919) % rows;
        const QString text = i % 2 < emptyOf ? QString() : QStringLiteral("规格%1").arg(n % 37);
        items->Add(static_cast<IRichListItem*>(new TCountedRow(spec, {n, text}, reads, clock)));
    }
    return MakeList(items.get());
}
}  // namespace

// A text column's total has nothing to add, and its kind says so: not one
// of its cells is read for it, however many of them are empty (each may be
// a ware looked up), and the total is the 0 it starts from.
TEST_F(Cellset, ATextColumnsTotalReadsNoneOfItsRows)
{
    const struct {
        const char* name;
        int emptyOf;  // rows of each two with an empty text
    } cases[] = {{"texts all present", 0}, {"half of them empty", 1}, {"all empty", 2}};
    for (const auto& c : cases) {
        int reads = 0;
        auto list = countedList(MakeColumns({"数量", "规格型号"}, {ListCell::Number, ListCell::Text}), 500, c.emptyOf, reads);
        ComPtr<ICellsetFunc> func = CellSetOf(list.get())->GetCellsetFunc();
        ComPtr<TTestProgress> progress(new TTestProgress);
        Variant sum;
        reads = 0;
        EXPECT_FALSE(func->SumColumn(0, 1, sum, progress.get())) << c.name;
        EXPECT_EQ(reads, 0) << c.name;
        EXPECT_TRUE(sum.isNumeric()) << c.name;
        EXPECT_EQ(VarToStr(sum), QStringLiteral("0")) << c.name;
        // The number column beside it is read and added as before.
        EXPECT_FALSE(func->SumColumn(0, 0, sum, progress.get())) << c.name;
        EXPECT_EQ(VarToStr(sum), QString::number(499 * 500 / 2)) << c.name;
    }
}

// However the cells lie, the sorts and totals of a list whose cells take
// long to read take the window's events at least every 15 ms of that
// work: a column of no declared kind whose cells are all empty is read to
// its end before its total knows it has nothing to add, and its sort reads
// each row's key.
TEST_F(Cellset, SortsAndTotalsOfSlowCellsAnswerTheWindowAsTheyRead)
{
    plat::ManualClock clock;
    plat::setTickSource([&] { return clock.now(); });
    struct Case {
        const char* name;
        quint32 textKind;
        int emptyOf;
        std::function<void(ICellsetFunc*, IProgressTaskCallback*)> run;
    };
    auto total = [](int col) {
        return [col](ICellsetFunc* f, IProgressTaskCallback* p) {
            Variant sum;
            EXPECT_FALSE(f->SumColumn(0, col, sum, p));
        };
    };
    auto sorted = [](QList<int> cols) {
        return [cols](ICellsetFunc* f, IProgressTaskCallback* p) { EXPECT_EQ(f->SortByColumns(cols, false, p), 0); };
    };
    const Case cases[] = {
        {"total of empty texts of no kind", 0, 2, total(1)},
        {"total of numbers", 0, 1, total(0)},
        {"sorted by empty texts", ListCell::Text, 2, sorted({1})},
        {"sorted by half empty texts", ListCell::Text, 1, sorted({1})},
        {"sorted by texts", ListCell::Text, 0, sorted({1})},
        {"sorted by numbers", ListCell::Text, 1, sorted({0})},
    };
    for (const Case& c : cases) {
        int reads = 0;
        auto list = countedList(MakeColumns({"数量", "规格型号"}, {0, c.textKind}), 2000, c.emptyOf, reads, &clock);
        ComPtr<TClockedProgress> progress(new TClockedProgress(clock));
        reads = 0;
        const uint32_t longest =
            longestWait(clock, [&] { c.run(CellSetOf(list.get())->GetCellsetFunc().get(), progress.get()); });
        EXPECT_GE(reads, 2000) << c.name << ": the rows were not all read";
        EXPECT_LE(longest, 15u) << c.name;
    }
    plat::setTickSource({});
}

TEST_F(Cellset, ListSortTellsTheCellViews)
{
    auto list = MakeList(MakeRows(MakeColumns({"n"}), {{2}, {1}}).get());
    ComPtr<TSink> view(new TSink);
    list->GetConnectionPoint()->Advise(static_cast<ICellView*>(view.get()));
    ComPtr<ICellsetFunc> func(list->ListOp());
    func->SortByColumns({0}, false, nullptr);
    EXPECT_EQ(view->synced, 1);
    list->GetConnectionPoint()->Unadvise(static_cast<ICellView*>(view.get()));
}

// --- filtering -------------------------------------------------------------------------------

struct FilterCase {
    const char* name;
    TCellsetFilterKind kind;
    QString text;
    QStringList items;
    QString low, high;
    QStringList expected;
};

// The filter's column is a display column: with the first column hidden the
// amounts are column 1 of the list as shown.
TEST_F(Cellset, FilterOperatorsThroughTheCellset)
{
    auto spec = MakeColumns({"隐", "名称", "金额"}, {0, 0, CellFlags::Money}, {1, 0, 0});
    auto list = MakeList(MakeRows(spec, {{0, "北京", 100}, {1, "上海", 9}, {2, "北海", 25.5}, {3, "广州", 1000}}).get());
    ComPtr<ICellSet> cellset = CellSetOf(list.get());
    const FilterCase cases[] = {
        {"equal", fkEqual, "100", {}, {}, {}, {"北京"}},
        {"greater", fkGreater, "25.5", {}, {}, {}, {"北京", "广州"}},
        {"less", fkLess, "100", {}, {}, {}, {"上海", "北海"}},
        {"greater or equal", fkGreaterEqual, "100", {}, {}, {}, {"北京", "广州"}},
        {"less or equal", fkLessEqual, "9", {}, {}, {}, {"上海"}},
        {"not equal", fkNotEqual, "9", {}, {}, {}, {"北京", "北海", "广州"}},
        {"between", fkBetween, {}, {}, "9", "100", {"北京", "上海", "北海"}},
        {"not between", fkNotBetween, {}, {}, "9", "100", {"广州"}},
        {"in", fkIn, {}, {"9", "1000"}, {}, {}, {"上海", "广州"}},
    };
    for (const FilterCase& c : cases) {
        TCellsetFilterData f;
        f.Column = 1;
        f.Kind = c.kind;
        f.ByText = true;
        f.Text = c.text;
        f.Items = c.items;
        f.LowText = c.low;
        f.HighText = c.high;
        ComPtr<IInterface> result;
        ASSERT_EQ(cellset->GetCellsetFunc()->Filter(f, nullptr, result), 0);
        ComPtr<ICellSet> found = query<ICellSet>(result);
        ASSERT_TRUE(found) << c.name;
        // The result shows the list's columns: amounts are its column 1.
        QStringList names;
        for (const ComPtr<TTestRow>& row : RowsOf(found->GetItems().get())) names << VarToStr(row->GetColumnValue(1));
        EXPECT_EQ(names, c.expected) << c.name;
        EXPECT_EQ(found->GetColumnsAble()->GetVisibleCount(), 2) << c.name;
    }
    // The text operators on the name column, with pinyin initials.
    TCellsetFilterData like;
    like.Column = 0;
    like.Kind = fkLike;
    like.ByText = true;
    like.Text = QStringLiteral("bj");
    ComPtr<IInterface> result;
    ComPtr<ICellsetFunc>(list->ListOp())->Filter(like, nullptr, result);
    EXPECT_EQ(query<ICollection>(result)->GetItems()->Count(), 1);
}

// A view element shown in a grid page gives a grid-view filter collection.
class TGridList : public TFilterCollection {
public:
    ZELVO_CLASS(TGridList)
    int GetViewStyle() override { return 2; }
};

TEST_F(Cellset, FilterResultKindFollowsTheOwnersPage)
{
    auto rows = MakeRows(MakeColumns({"a"}), {{1}, {2}});
    TCellsetFilterData f;
    f.Kind = fkGreater;
    f.Value = Variant(1);
    ComPtr<IInterface> result;
    auto plain = MakeList(rows.get());
    CellSetOf(plain.get())->GetCellsetFunc()->Filter(f, nullptr, result);
    EXPECT_EQ(ClassNameOf(result.get()), QStringLiteral("TFilterCollection"));
    auto grid = TLIstItemCollection::CreateWithItems<TGridList>(rows.get());
    CellSetOf(grid.get())->GetCellsetFunc()->Filter(f, nullptr, result);
    EXPECT_EQ(ClassNameOf(result.get()), QStringLiteral("TFilterViewByGridViewCollection"));
    EXPECT_EQ(query<ICollection>(result)->GetItems()->Count(), 1);
}

TEST_F(Cellset, StoppedFilterGivesTheRowsFoundSoFar)
{
    plat::ManualClock clock;
    QList<QList<Variant>> cells;
    for (int i = 0; i < 10; ++i) cells << QList<Variant>{i};
    auto list = MakeList(MakeRows(MakeColumns({"n"}), cells).get());
    TCellsetFilterData f;
    f.Kind = fkGreaterEqual;
    f.Value = Variant(0);
    ComPtr<TTestProgress> progress(new TTestProgress(0));
    plat::setTickSource([&] {
        clock.advance(40);
        return clock.now();
    });
    ComPtr<IInterface> result;
    CellSetOf(list.get())->GetCellsetFunc()->Filter(f, progress.get(), result);
    plat::setTickSource({});
    // Reports come every third row (40 ms a look); the first one stops.
    EXPECT_EQ(query<ICollection>(result)->GetItems()->Count(), 2);
    EXPECT_EQ(progress->positions.value(0), QStringLiteral("2/9:"));
}

// --- sums and widths --------------------------------------------------------------------------

TEST_F(Cellset, ColumnSumsAndSelectionSums)
{
    auto spec = MakeColumns({"名称", "数量", "成本"}, {0, 0, CellFlags::Concealed});
    auto list = MakeList(MakeRows(spec, {{"甲", 2}, {"乙", "x"}, {"丙", 3.5}}).get());
    for (ComPtr<ICellsetFunc> func : {CellSetOf(list.get())->GetCellsetFunc(), ComPtr<ICellsetFunc>(list->ListOp())}) {
        Variant sum;
        EXPECT_FALSE(func->SumColumn(0, 1, sum, nullptr));
        EXPECT_EQ(VarToStr(sum), QStringLiteral("5.5"));
        func->SumSelection(QRect(QPoint(1, 1), QPoint(1, 2)), sum);
        EXPECT_EQ(sum.type(), VarType::Currency);
        EXPECT_EQ(VarToStr(sum), QStringLiteral("3.5"));
        func->SumSelection(QRect(QPoint(0, 0), QPoint(0, 2)), sum);
        EXPECT_EQ(sum.type(), VarType::String);
        EXPECT_EQ(VarToStr(sum), QString());
        EXPECT_EQ(func->GetCellInteger(QPoint(2, 0)), CellFlags::Concealed);
    }
    // A stop keeps the partial sum.
    ComPtr<TTestProgress> progress(new TTestProgress(0));
    Variant sum;
    EXPECT_TRUE(ComPtr<ICellsetFunc>(list->ListOp())->SumColumn(0, 1, sum, progress.get()));
    EXPECT_EQ(VarToStr(sum), QStringLiteral("2"));
    EXPECT_EQ(progress->tasks, (QStringList{"合计"}));
    EXPECT_EQ(progress->positions, (QStringList{"0/3:计算中"}));
    EXPECT_EQ(progress->open, 0);
}

namespace {
QFont fixedFont()
{
    QFont f(QStringLiteral("Monospace"));
    f.setStyleHint(QFont::TypeWriter);
    f.setPixelSize(12);
    return f;
}
}  // namespace

struct WidthCase {
    const char* name;
    QString caption;
    quint32 flags;
    QStringList texts;
    QString measured;
};

TEST_F(Cellset, ColumnWidthEstimates)
{
    const QFontMetrics fm(fixedFont());
    const WidthCase cases[] = {
        {"equal lengths of 10 get AAA", "名", 0, {"0123456789", "abcdefghij", "ABCDEFGHIJ"}, "0123456789AAA"},
        {"narrow: caption grows, text wins the tie", "abcdef", CellFlags::Narrow, {"123456789", "abcdefghi"}, "123456789"},
        {"one row gets AA", "c", 0, {"abcdefgh"}, "abcdefghAA"},
        {"short texts: seven letters", "c", 0, {"ab", "cd"}, "AAAAAAA"},
        {"two rows: deviation rule", "c", 0, {"abcdefghij", "abcdefghijkl"}, "abcdefghijklAA"},
        {"long caption", "一个很长很长的列标题名称", 0, {"abcd", "efgh"}, "一个很长很长的列标题名称AAA"},
        {"one very long text", "c", 0, {"a", "a", "a", "a", "abcdefghijklmnopqrstu"}, "abcdefghijklmnopqrstu"},
        {"the widest name, not the one of most letters", "c", 0, {"恒通汽车维修公司", "abcdefghijk"}, "恒通汽车维修公司A"},
        {"five wide letters are not cut to seven narrow ones", "c", 0, {"恒通汽车厂"}, "恒通汽车厂AA"},
    };
    for (const WidthCase& c : cases) {
        QList<quint32> flags{c.flags};
        QList<QList<Variant>> cells;
        for (const QString& t : c.texts) cells << QList<Variant>{t};
        auto list = MakeList(MakeRows(MakeColumns({c.caption}, flags), cells).get());
        const int width = ComPtr<ICellsetFunc>(list->ListOp())->CalcColumnWidth(fixedFont(), 0);
        EXPECT_EQ(width, fm.horizontalAdvance(c.measured)) << c.name;
    }
}

TEST_F(Cellset, MultiLineWidthMeasuresTheLongestLine)
{
    const QFontMetrics fm(fixedFont());
    auto list = MakeList(MakeRows(MakeColumns({"备注"}, {CellFlags::MultiLine}),
                                  {{"ab\r\nabcdefghijk\r\nx"}, {"abcdefghijk"}, {"a\nb\nc\nd"}})
                             .get());
    // Line texts: 11+AAA, 11, 1+AAAA: lengths 14, 11, 5 (mean 10): the longest
    // is below twice the mean, deviation 4.6: nothing more appended.
    EXPECT_EQ(ComPtr<ICellsetFunc>(list->ListOp())->CalcColumnWidthMultiLine(fixedFont(), 0),
              fm.horizontalAdvance(QStringLiteral("abcdefghijkAAA")));
    // The model's multi-line width measures at least eight letters.
    auto small = MakeList(MakeRows(MakeColumns({"c"}, {CellFlags::MultiLine}), {{"ab"}}).get());
    EXPECT_EQ(CellSetOf(small.get())->GetCellsetFunc()->CalcColumnWidthMultiLine(fixedFont(), 0),
              fm.horizontalAdvance(QStringLiteral("AAAAAAAA")));
}

}  // namespace CellsetTestFile
