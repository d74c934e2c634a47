#include "data/ListFixture.h"
#include "data/Recording.h"
#include "core/Clock.h"
#include "data/opclass/CollectionOP.h"
#include "framework/opclass/CollectionRoutines.h"

namespace CollectionOPTestFile {

using namespace listfix;

namespace {

class CollectionOP : public ListBook {};

// A progress window whose task start runs a callback: events pumped during a
// read can start another read of the same list.
class ReenteringProgress : public RecordingProgress {
public:
    HRESULT BeginTask(const QString& caption) override
    {
        RecordingProgress::BeginTask(caption);
        if (onBegin) onBegin();
        return S_OK;
    }
    std::function<void()> onBegin;
};

TEST_F(CollectionOP, ReadsRowsInOrderAndReportsTheLoadState)
{
    addRows(3);
    ComPtr<TTestList> l = list();
    TSqlCollectionOP* op = l->SqlOp();
    EXPECT_EQ(op->IsSynchronized(), kListNotRead);
    EXPECT_EQ(op->Synchronize(0, nullptr), 0);
    EXPECT_EQ(op->IsSynchronized(), kListRead);
    ASSERT_EQ(op->GetCount(), 3);
    EXPECT_EQ(op->ItemCount(), 3);
    EXPECT_EQ(query<IPriorityListItem>(op->GetItems()->Get(2))->GetColumnValue(0).toString(), QStringLiteral("R0003"));
    // Items learn the list that holds them.

    // Deactivated: not read, the items stay until the next read.
    op->Deactivate();
    EXPECT_EQ(op->IsSynchronized(), kListNotRead);
    EXPECT_EQ(op->GetCount(), 3);
    addRows(1, 4);
    EXPECT_EQ(RefreshIfNeeded(op, nullptr), 0);
    EXPECT_EQ(op->GetCount(), 4);

    // Writing back is not offered and touches nothing.
    EXPECT_EQ(op->Synchronize(1, nullptr), 1);
    EXPECT_EQ(op->GetCount(), 4);
    EXPECT_EQ(op->IsSynchronized(), kListRead);
}

// A read that fails is state 2, never "read": the shared loader reads again.
TEST_F(CollectionOP, AFailedReadIsStateTwoAndIsReadAgain)
{
    addRows(4);
    struct Case {
        const char* name;
        QString listSQL;
        int failAtRow;
        int code;
        int itemsLeft;
    } cases[] = {
        {"bad statement", QStringLiteral("select IID,SN,Amount from NoSuchTable;"), -1, E_FAIL, 0},
        {"no statement", QStringLiteral("select 1"), -1, 1, 0},
        {"row factory throws", QStringLiteral("select IID,SN,Amount from V_ListRow order by SN;"), 3, E_FAIL, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<TTestList> l = list();
        l->listSQL = c.listSQL;
        l->failAtRow = c.failAtRow;
        TSqlCollectionOP* op = l->SqlOp();
        EXPECT_EQ(op->Synchronize(0, nullptr), c.code);
        EXPECT_EQ(op->IsSynchronized(), kListReadFailed);
        EXPECT_EQ(op->GetCount(), c.itemsLeft);  // what was read before the fault stays
        EXPECT_FALSE(op->IsBusy());

        // Fixed, the next load-when-needed reads again and succeeds.
        l->listSQL = QStringLiteral("select IID,SN,Amount from V_ListRow order by SN;");
        l->failAtRow = -1;
        EXPECT_EQ(SynchronizeIfNeeded(static_cast<ISqlCollection*>(l.get()), nullptr), 0);
        EXPECT_EQ(op->IsSynchronized(), kListRead);
        EXPECT_EQ(op->GetCount(), 4);
    }
}

TEST_F(CollectionOP, CountStatementGivesTheExpectedCountOnlyWhenItIsOne)
{
    addRows(2);
    struct Case {
        QString countSQL;
        int expected;
    } cases[] = {
        {QString(), -1},
        {QStringLiteral("select 7;"), -1},  // shorter than 16 characters: no statement
        {QStringLiteral("select 'many' as n from V_ListRow;"), -1},
        {QStringLiteral("select Count(1) from NoSuchTable;"), -1},
        {QStringLiteral("select Count(1) from V_ListRow;"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countSQL.toStdString());
        ComPtr<TTestList> l = list();
        l->countSQL = c.countSQL;
        EXPECT_EQ(l->SqlOp()->Synchronize(0, nullptr), 0);
        EXPECT_EQ(l->SqlOp()->ItemCount(), c.expected);
        EXPECT_EQ(l->SqlOp()->GetCount(), 2);
    }
}

// Reports are made when 100 ms passed; the clock moves 200 ms per row.
TEST_F(CollectionOP, ProgressShowsAFractionOnlyWithAKnownCount)
{
    addRows(3);
    struct Case {
        const char* name;
        QString countSQL;
        int stopAfter;
        QString firstReport;
        int code, rows, state;
    } cases[] = {
        {"count known", QStringLiteral("select Count(1) from V_ListRow;"), -1, QStringLiteral("SetProgress:1/3:读取中"), 0, 3, kListRead},
        {"no count", QString(), -1, QStringLiteral("StepText:1:读取中"), 0, 3, kListRead},
        // A stop keeps what was read, and the list reads again next time.
        {"stopped", QString(), 2, QStringLiteral("StepText:1:读取中"), 1, 2, kListReadFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::ManualClock clock;
        ComPtr<TTestList> l = list();
        l->countSQL = c.countSQL;
        l->onRow = [&] { clock.advance(200); };
        ComPtr<RecordingProgress> progress(new RecordingProgress);
        progress->stopAfter = c.stopAfter;
        EXPECT_EQ(l->SqlOp()->Synchronize(0, progress.get()), c.code);
        ASSERT_GE(progress->calls.size(), 3);
        EXPECT_EQ(progress->calls[0], QStringLiteral("BeginTask:测试列表"));
        EXPECT_EQ(progress->calls[1], c.firstReport);
        EXPECT_EQ(progress->calls.last(), QStringLiteral("EndTask"));
        EXPECT_EQ(l->SqlOp()->GetCount(), c.rows);
        EXPECT_EQ(l->SqlOp()->IsSynchronized(), c.state);
    }
}

TEST_F(CollectionOP, ASecondReadWhileOneRunsIsTurnedAway)
{
    addRows(3);
    ComPtr<TTestList> l = list();
    TSqlCollectionOP* op = l->SqlOp();
    ComPtr<ReenteringProgress> progress(new ReenteringProgress);
    int innerCode = -99, stateDuring = -99;
    progress->onBegin = [&] {
        stateDuring = op->IsSynchronized();
        innerCode = op->Synchronize(0, progress.get());
    };
    EXPECT_EQ(op->Synchronize(0, progress.get()), 0);
    EXPECT_EQ(stateDuring, kListReading);
    EXPECT_EQ(innerCode, 1);
    EXPECT_EQ(op->GetCount(), 3);  // the inner call did not empty or re-read the list
    EXPECT_EQ(progress->calls.first(), QStringLiteral("BeginTask:测试列表"));

    // Reading (state 4) is not a reason to load again.
    op->SetSynchronized(kListReading);
    EXPECT_EQ(SynchronizeIfNeeded(static_cast<ISqlCollection*>(l.get()), nullptr), 1);
    EXPECT_EQ(l->rowsMade, 3);
}

TEST_F(CollectionOP, ListNotBoundToABookFailsWithoutRows)
{
    ComPtr<TTestList> l(new TTestList);
    EXPECT_EQ(l->SqlOp()->Synchronize(0, nullptr), E_FAIL);
    EXPECT_EQ(l->SqlOp()->IsSynchronized(), kListReadFailed);
}

TEST_F(CollectionOP, ControllerWithoutTheListInterfaceIsRefused)
{
    ComPtr<TDeactivationProbe> notAList(new TDeactivationProbe);
    try {
        TSqlCollectionOP op(static_cast<IDisActiveAble*>(notAList.get()));
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("TDeactivationProbe不支持ISqlCollection"))) << e.message().toStdString();
    }
    EXPECT_THROW(TSqlReadAbleCollectionOP(static_cast<IDisActiveAble*>(notAList.get())), EAssertionFailed);
}

TEST_F(CollectionOP, NewCollectsTheEnteredElementsAndDeactivatesTheHistory)
{
    struct Case {
        const char* name;
        QList<std::pair<bool, bool>> passes;
        int entered;  // 0: null, 1: the element, more: the recent list
    } cases[] = {
        {"three entered", {{true, true}, {true, true}, {true, false}}, 3},
        {"one entered", {{true, false}}, 1},
        {"one of two passes saved", {{false, true}, {true, false}}, 1},
        {"cancelled at once", {{false, false}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<TTestList> l = list();
        l->entry = new TListEntry(conn.get());
        l->entry->passes = c.passes;
        const int deactivated = probe->count;
        ComPtr<IInterface> entered;
        EXPECT_EQ(l->SqlOp()->New(entered), c.entered > 0 ? 0 : 1);
        EXPECT_EQ(l->entry->calls, QStringList({QStringLiteral("Clear"), QStringLiteral("CreateEditForm")}));
        EXPECT_EQ(l->entry->pass, c.passes.size());
        EXPECT_EQ(probe->count, deactivated + 1);
        if (c.entered == 0) {
            EXPECT_FALSE(entered);
        } else if (c.entered == 1) {
            ComPtr<IPriorityListItem> row = query<IPriorityListItem>(entered);
            ASSERT_TRUE(row);
            EXPECT_TRUE(row->GetColumnValue(0).toString().startsWith(QLatin1Char('N')));
        } else {
            ComPtr<ICollection> recent = query<ICollection>(entered);
            ASSERT_TRUE(recent);
            EXPECT_EQ(recent->GetItems()->Count(), c.entered);
            // Each pass stored a record of its own.
            EXPECT_EQ(count("select Count(distinct IID) from V_ListRow;"), c.entered);
        }
        ASSERT_EQ(conn->Execute("delete from V_ListRow;"), S_OK);
    }
}

TEST_F(CollectionOP, NewWithoutAnEntryElementGivesNothing)
{
    ComPtr<TTestList> l = list();
    ComPtr<IInterface> entered;
    EXPECT_EQ(l->SqlOp()->New(entered), 1);
    EXPECT_FALSE(entered);
    EXPECT_EQ(probe->count, 1);
    EXPECT_EQ(l->SqlOp()->GetItemKindCaption(), QStringLiteral("测试单"));
}

TEST_F(CollectionOP, ReadOnlyListNeedsRefreshWhenTheLastChangeMoved)
{
    addRows(2);
    ComPtr<TTestReadList> l = list<TTestReadList>();
    TSqlReadAbleCollectionOP* op = l->SqlOp();

    // No probe: never.
    EXPECT_EQ(op->Synchronize(0, nullptr), 0);
    EXPECT_FALSE(op->NeedsRefresh());

    // Null both times: no; null, then a date: yes; the same date again: no.
    l->lastChangeSQL = QStringLiteral("select max(ModifiedTime) from V_ListRow;");
    EXPECT_EQ(op->Synchronize(0, nullptr), 0);
    EXPECT_EQ(op->LastChangeStamp(), 0);
    EXPECT_FALSE(op->NeedsRefresh());
    ASSERT_EQ(conn->Execute("update V_ListRow set ModifiedTime='2011-08-01 10:00:00.000';"), S_OK);
    EXPECT_TRUE(op->NeedsRefresh());
    EXPECT_EQ(RefreshIfNeeded(op, nullptr), 0);
    EXPECT_NE(op->LastChangeStamp(), 0);
    EXPECT_FALSE(op->NeedsRefresh());
    ASSERT_EQ(conn->Execute("update V_ListRow set ModifiedTime='2011-08-01 10:00:00.001';"), S_OK);
    EXPECT_TRUE(op->NeedsRefresh());

    // The editable list never asks.
    EXPECT_FALSE(list()->SqlOp()->NeedsRefresh());
}

TEST_F(CollectionOP, ReadOnlyListJoinsFragmentsNewestFirstAndFeedsACharts)
{
    addRows(3);
    ComPtr<TTestReadList> l = list<TTestReadList>();
    TSqlReadAbleCollectionOP* op = l->SqlOp();
    EXPECT_EQ(op->GetInnerHtml(), QString());
    ASSERT_EQ(op->Synchronize(0, nullptr), 0);
    EXPECT_EQ(op->GetInnerHtml(), QStringLiteral("<R0003><R0002><R0001>"));
    ComPtr<IChartSeriesElement> chart = query<IChartSeriesElement>(static_cast<ISqlReadAbleCollection*>(l.get()));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->GetSeriesTitle(), QStringLiteral("只读列表"));
    EXPECT_EQ(chart->GetSeriesKind(), 0);
    EXPECT_EQ(chart->GetSeriesItems()->Count(), 3);
}

}  // namespace

}  // namespace CollectionOPTestFile
