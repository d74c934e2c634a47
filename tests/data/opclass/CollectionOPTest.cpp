#include <QCoreApplication>
#include <QDeadlineTimer>

#include <atomic>
#include <optional>
#include <thread>

#include "data/ListFixture.h"
#include "data/Recording.h"
#include "core/Clock.h"
#include "data/opclass/CollectionOP.h"
#include "framework/opclass/CollectionRoutines.h"
#include "support/Waiting.h"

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

// A list shown from its first rows reads the rest in steps between the
// window's events. On PostgreSQL the rows come from the server a portion at a
// time, the next one asked ahead; here the server stops at two rows of later
// portions until the test opens a gate (an advisory lock a session of the
// test holds), so a step that waited for them would hold the window.
class CollectionOPReadOn : public ListBook {
protected:
    static constexpr int kRows = 3000;
    static constexpr qint64 kGates[2] = {71460073, 71460074};
    static constexpr const char* kGateRows[2] = {"R0600", "R2000"};

    void SetUp() override
    {
        ListBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (int first = 1; first <= kRows; first += 500) {
            QStringList rows;
            for (int i = first; i < first + 500 && i <= kRows; ++i)
                rows << QStringLiteral("(%1,'R%2',%3)").arg(idSQL(i)).arg(i, 4, 10, QLatin1Char('0')).arg(i * 1.5);
            ASSERT_EQ(conn->Execute(QStringLiteral("insert into V_ListRow(IID,SN,Amount) values ") + rows.join(u',')), S_OK);
        }
        if (postgres()) {
            // Evaluated as each row is sent, after the rows are in order: at
            // a gate's row it waits until the gate is open.
            QString stops;
            for (int g = 0; g < 2; ++g)
                stops += QStringLiteral("WHEN '%1' THEN (CASE WHEN pg_advisory_lock_shared(%2)::text = '' "
                                        "THEN pg_advisory_unlock_shared(%2) ELSE true END) ")
                             .arg(QString::fromLatin1(kGateRows[g]))
                             .arg(kGates[g]);
            ASSERT_EQ(conn->Execute(QStringLiteral("CREATE FUNCTION DawdleOver(sn text) RETURNS boolean LANGUAGE sql VOLATILE AS "
                                                   "$$SELECT CASE sn %1ELSE true END$$;")
                                        .arg(stops)),
                      S_OK);
        }
        saved = TSqlListOPBase::FirstRowsBudgetMs;
        // The first step reads the first screen only, however fast the machine.
        TSqlListOPBase::FirstRowsBudgetMs = 0;
    }
    void TearDown() override
    {
        TSqlListOPBase::FirstRowsBudgetMs = saved;
        ListBook::TearDown();
    }
    // A list shown in a view, its first rows read.
    ComPtr<TTestList> shownFromItsFirstRows(RecordingCellView& view)
    {
        ComPtr<TTestList> l = list();
        if (postgres())
            l->listSQL = QStringLiteral("select IID,SN,Amount from (select IID,SN,Amount from V_ListRow order by SN offset 0) r "
                                        "where DawdleOver(SN);");
        l->GetConnectionPoint()->Advise(static_cast<ICellView*>(&view));
        EXPECT_EQ(l->SqlOp()->SynchronizeFirstRows(nullptr), 0);
        EXPECT_TRUE(l->SqlOp()->ReadingOn());
        EXPECT_LT(l->SqlOp()->GetCount(), kRows);
        return l;
    }
    // The items are the first rows of the list, in its order.
    static void expectLeadingRows(TSqlCollectionOP* op, const char* when)
    {
        for (int i = 0; i < op->GetCount(); ++i) {
            const QString sn = query<IPriorityListItem>(op->GetItems()->Get(i))->GetColumnValue(0).toString();
            if (sn != QStringLiteral("R%1").arg(i + 1, 4, 10, QLatin1Char('0'))) {
                ADD_FAILURE() << when << ": row " << i << " is " << qPrintable(sn);
                return;
            }
        }
    }
    // The gates of the server's read (PostgreSQL), held by a session of
    // their own from the start of a case. A thread opens each once the
    // server waits at it: for a read that goes on between events, only
    // after the window has taken its events meanwhile (a turn of its event
    // loop begun and ended while the server waited), or after a minute;
    // else (the rest asked for at once, a read stopped) at once.
    class Gates {
    public:
        Gates(CollectionOPReadOn& test, bool readsOn) : m_session(test.connect()), m_readsOn(readsOn)
        {
            for (qint64 g : kGates)
                EXPECT_EQ(m_session->Execute(QStringLiteral("select pg_advisory_lock(%1);").arg(g)), S_OK);
        }
        ~Gates() { end(); }
        Gates(const Gates&) = delete;
        Gates& operator=(const Gates&) = delete;

        void start()
        {
            m_opener = std::thread([this] {
                for (int g = 0; g < 2 && !m_done; ++g) {
                    if (!testsupport::holdsWithin(60, [&] { return m_done || waitsAt(g); })) {
                        ADD_FAILURE() << "the read did not reach " << kGateRows[g] << " within 60 s";
                        break;
                    }
                    if (m_done) break;
                    m_waitingAt = g;
                    if (m_readsOn && !testsupport::holdsWithin(60, [&] { return m_turned[g].load(); }))
                        ADD_FAILURE() << "the window took no events while the server waited at " << kGateRows[g];
                    m_waitingAt = -1;
                    open(g);
                }
            });
        }
        // A turn of the window's event loop.
        void turn()
        {
            const int before = m_waitingAt;
            QCoreApplication::processEvents();
            if (before >= 0 && m_waitingAt == before) m_turned[before] = true;
        }
        bool turnedAtEach() const { return m_turned[0] && m_turned[1]; }
        // Every gate open, the opener gone.
        void end()
        {
            m_done = true;
            if (m_opener.joinable()) m_opener.join();
            for (int g = 0; g < 2; ++g) open(g);
        }

    private:
        bool waitsAt(int g)
        {
            return m_session->QueryValue(QStringLiteral("select count(*) from pg_locks where locktype='advisory' and "
                                                        "not granted and classid=0 and objid=%1")
                                             .arg(kGates[g]))
                       .toInt() > 0;
        }
        void open(int g)
        {
            if (m_open[g]) return;
            m_open[g] = true;
            EXPECT_EQ(m_session->Execute(QStringLiteral("select pg_advisory_unlock(%1);").arg(kGates[g])), S_OK);
        }
        ComPtr<ISqlAdoConn> m_session;
        bool m_readsOn;
        std::thread m_opener;
        std::atomic<bool> m_done{false};
        std::atomic<int> m_waitingAt{-1};
        std::atomic<bool> m_turned[2] = {false, false};
        bool m_open[2] = {false, false};
    };

    int saved = 0;
};

TEST_P(CollectionOPReadOn, TheRestIsReadWithoutHoldingTheWindowAndEndsWithEveryRowInOrderHoweverTheReadEnds)
{
    struct Case {
        const char* name;
        // What happens to the list shown from its first rows.
        std::function<void(ComPtr<TTestList>&, RecordingCellView&)> then;
        bool whole;  // every row read
        // Read on between the window's events to its end (not at once).
        bool readsOn = false;
    };
    const Case cases[] = {
        {"read on between events to its end", [](ComPtr<TTestList>&, RecordingCellView&) {}, true, true},
        // Sorting, select-all, export and printing ask for the rest at once.
        {"the rest asked for at once", [](ComPtr<TTestList>& l, RecordingCellView&) { EXPECT_EQ(l->SqlOp()->FinishReading(nullptr), 0); },
         true},
        {"stopped half-way", [](ComPtr<TTestList>& l, RecordingCellView&) { l->SqlOp()->StopReading(); }, false},
        {"closed: no view shows it", [](ComPtr<TTestList>& l, RecordingCellView& view) { l->GetConnectionPoint()->Unadvise(static_cast<ICellView*>(&view)); },
         false},
        {"dropped with a portion on its way",
         [](ComPtr<TTestList>& l, RecordingCellView&) {
             l->SetAccountBook(nullptr);
             l = nullptr;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<RecordingCellView> view(new RecordingCellView);
        std::optional<Gates> gates;
        if (postgres()) {
            gates.emplace(*this, c.readsOn);
            gates->start();
        }
        ComPtr<TTestList> l = shownFromItsFirstRows(*view);
        ASSERT_TRUE(l->SqlOp()->ReadingOn());
        c.then(l, *view);
        if (!l) {
            for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
        } else {
            TSqlCollectionOP* op = l->SqlOp();
            // Events handed out until the read ends (at most five minutes).
            for (QDeadlineTimer limit(testsupport::kWaitLimitMs); op->ReadingOn() && !limit.hasExpired();) {
                if (gates) gates->turn();
                else QCoreApplication::processEvents();
            }
            EXPECT_FALSE(op->ReadingOn());
            expectLeadingRows(op, c.name);
            if (c.whole) {
                EXPECT_EQ(op->GetCount(), kRows);
                EXPECT_EQ(op->IsSynchronized(), kListRead);
                EXPECT_GT(view->synced, 0) << "the view never learnt of the rows";
                // The server's pause is not the window's.
                if (gates && c.readsOn) {
                    EXPECT_TRUE(gates->turnedAtEach());
                }
            } else {
                EXPECT_LT(op->GetCount(), kRows);
                EXPECT_NE(op->IsSynchronized(), kListRead) << "a list read in part passes for read";
            }
        }
        if (gates) gates->end();
        // The connection the read held serves the next list, whole and in order.
        ComPtr<TTestList> next = list();
        ASSERT_EQ(next->SqlOp()->SynchronizeFirstRows(nullptr), 0);
        ASSERT_EQ(next->SqlOp()->FinishReading(nullptr), 0);
        EXPECT_EQ(next->SqlOp()->GetCount(), kRows);
        expectLeadingRows(next->SqlOp(), "the next list");
    }
}

ZELVO_ON_BOTH_ENGINES(CollectionOPReadOn);

}  // namespace

}  // namespace CollectionOPTestFile
