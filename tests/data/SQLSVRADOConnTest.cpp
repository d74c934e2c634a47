/*
 * Tests the data connection from opening to keep-alive, first against an engine that never
 * answers, then against real books on both engines. Progress and status events go to recorders,
 * and their lists show what was reported and in what order. Time limits run on a manual clock that
 * the progress hook or the row factory moves forward, so long waits pass at once. Failing batches
 * begin with a valid insert, so that counting the rows afterwards shows whether the batch was
 * undone.
 */
#include <condition_variable>
#include <mutex>

#include <QFile>

#include "Recording.h"
#include "TestBook.h"
#include "core/Clock.h"
#include "core/InterfaceList.h"

namespace SQLSVRADOConnTestFile {

using plat::db::DbError;

namespace {

// An engine whose server never answers: opening waits until it is stopped.
class SilentEngine : public plat::db::Engine {
public:
    void open(const QString&, int) override
    {
        std::unique_lock g(m_lock);
        // The predicate covers an interrupt that comes before the wait begins: m_stop is already
        // true then, and the signal is not missed.
        m_signal.wait(g, [this] { return m_stop; });
        throw DbError(QStringLiteral("Operation cancelled."), plat::db::DbErrorKind::Cancelled);
    }
    void close() override {}
    void interrupt() override
    {
        std::lock_guard g(m_lock);
        m_stop = true;
        m_signal.notify_all();
    }
    // The stop flag stays set for the life of the engine, so a later open on the same engine ends
    // at once instead of waiting.
    void clearInterrupt() override {}
    int execute(const QString&, int) override { return 0; }
    std::unique_ptr<plat::db::Cursor> query(const QString&, int) override { throw DbError(QStringLiteral("no rows here")); }
    std::unique_ptr<plat::db::Cursor> queryApart(const QString&, int) override { throw DbError(QStringLiteral("no rows here")); }
    void beginWrite(int) override {}
    void rollback() override {}

private:
    std::mutex m_lock;
    std::condition_variable m_signal;
    bool m_stop = false;
};

class SilentKind : public plat::db::EngineKind {
public:
    QString name() const override { return QStringLiteral("Silent"); }
    std::optional<QString> target(const QString& s) const override
    {
        // Addresses of other engines must give no target, or this kind would claim them while it
        // is registered. "SILENT:server" gives "server", the prefix being 7 characters long.
        if (!s.startsWith(QLatin1String("SILENT:"))) return std::nullopt;
        return s.mid(7);
    }
    std::unique_ptr<plat::db::Engine> createEngine() const override { return std::make_unique<SilentEngine>(); }
    // The literals are borrowed to satisfy the interface; this engine's queries throw and its
    // execute does nothing.
    const plat::db::SqlLiterals& literals() const override { return plat::db::sqliteLiterals(); }
    void createDatabase(const QString&) const override {}
    void dropDatabase(const QString&) const override {}
};

// A connection to the silent server, already marked lost before the test begins. The kind is the
// first member and so is destroyed last, after the connections that were made through it.
class Unanswered : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registration has to come before the connection opens, since the SILENT: address is known
        // to no other kind here. TearDown takes it out again so that later tests do not meet a
        // pointer to a dead fixture.
        plat::db::registerEngineKind(&kind);
        ado = std::make_shared<TADOConnection>(QStringLiteral("SILENT:server"));
        conn = new TSQLSVRADOConn;
        conn->SetAdoConnection(ado);
        // This string is what BeginTask shows as long as no caption is set.
        conn->SetConnectionStringField(QStringLiteral("SRV:server|book"));
        conn->HookConnectionEvents();
        conn->ConnectionStateEvent(plat::db::StatusErrorsOccurred);  // lost before
        progress = new RecordingProgress;
    }
    void TearDown() override { plat::db::unregisterEngineKind(&kind); }

    SilentKind kind;
    TADOConnectionPtr ado;
    ComPtr<TSQLSVRADOConn> conn;
    ComPtr<RecordingProgress> progress;
};

TEST_F(Unanswered, OpenGivesUpAt10001Milliseconds)
{
    plat::ManualClock clock;
    // The three steps bring the clock to 5000, 10000 and 10001 ms. Past the end of the list the
    // hook would add 1000 ms a step, so a wrong limit shows up as extra Step entries rather than
    // as a hang.
    const QList<uint32_t> moves{5000, 5000, 1};
    progress->onReport = [&] { clock.advance(moves.value(progress->reports - 1, 1000)); };
    ASSERT_TRUE(conn->IsConnectionLost());
    EXPECT_FALSE(conn->Open(progress.get()));
    // 10,000 ms after the start is still waited for; 10,001 ms is not.
    EXPECT_EQ(progress->calls, (QStringList{QStringLiteral("BeginTask:SRV:server|book"), QStringLiteral("Step:连接.."),
                                            QStringLiteral("Step:连接.."), QStringLiteral("Step:连接.."), QStringLiteral("EndTask")}));
    // The attempt clears the lost mark set in SetUp even though it did not succeed.
    EXPECT_FALSE(conn->IsConnectionLost());
    EXPECT_EQ(ado->state(), plat::db::StateClosed);  // nothing keeps connecting
}

TEST_F(Unanswered, StopEndsOpeningAtTheNextPass)
{
    conn->SetCaption(QStringLiteral("帐套"));
    // The first Step raises the count to 1, so the next look at IsStopped ends the wait. The clock
    // is the real one here, and the single Step entry shows that the stop came first.
    progress->stopAfter = 1;
    EXPECT_FALSE(conn->Open(progress.get()));
    EXPECT_EQ(progress->calls, (QStringList{QStringLiteral("BeginTask:帐套"), QStringLiteral("Step:连接.."), QStringLiteral("EndTask")}));
}

TEST(DataConnection, WithoutConnectionObjectOpenFailsAtOnce)
{
    ComPtr<TSQLSVRADOConn> conn(new TSQLSVRADOConn);
    ComPtr<RecordingProgress> progress(new RecordingProgress);
    EXPECT_FALSE(conn->Open(progress.get()));
    // The call fails before BeginTask, so the progress window is never shown and needs no EndTask.
    EXPECT_TRUE(progress->calls.isEmpty());
    Variant v = 5;
    EXPECT_EQ(conn->TryQueryValue(QStringLiteral("select 1"), v), E_FAIL);
    EXPECT_EQ(conn->ExecuteTrans(QStringLiteral("select 1")), E_FAIL);
}

class DataConn : public TestBook {};
ZELVO_ON_BOTH_ENGINES(DataConn);

TEST_P(DataConn, ReportsItsKindDialectAndAddress)
{
    // Kind and dialect are expected to be the same on both engines; the engine name is what tells
    // them apart.
    EXPECT_EQ(conn->GetServerKind(), 1);
    EXPECT_EQ(conn->GetSQLDialect(), 2);
    EXPECT_EQ(conn->GetConnectionString(), address);
    EXPECT_EQ(conn->GetConnection()->engineName(), postgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
    EXPECT_TRUE(conn->GetID().isNull());
    // The values are in days, so the factor 86400 turns the difference into seconds; the server
    // may be up to a minute off.
    EXPECT_LT(std::abs((conn->GetServerTime().value - Now().value) * 86400.0), 60.0);
}

// A failing statement yields E_FAIL; the command-completed event with
// status 1 sets lost and tells every listener; the whole batch is undone.
TEST_P(DataConn, FailingStatementMarksTheConnectionLost)
{
    ComPtr<RecordingSink> first(new RecordingSink), second(new RecordingSink);
    conn->AddSink(first.get());
    conn->AddSink(second.get());
    // The first insert is valid by itself. That LNewLog is empty afterwards therefore proves a
    // rollback, not merely a stop at the bad statement.
    const QString batch = conn->JoinSQL({QStringLiteral("insert into LNewLog(VIID,UserName) values (%1,'a');").arg(idSQL(1)),
                                         QStringLiteral("insert into Nowhere(a) values (1);")});
    EXPECT_EQ(conn->ExecuteTrans(batch), E_FAIL);
    EXPECT_TRUE(conn->IsConnectionLost());
    EXPECT_EQ(first->statuses, QList<int>{1});
    EXPECT_EQ(second->statuses, QList<int>{1});
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LNewLog")), 0);
    // Later statements run and report 0; lost stays until Open or Close.
    int rows = -1;
    // The lost mark does not block commands. Starting rows at -1 shows that the count was really
    // written.
    EXPECT_EQ(conn->Execute(QStringLiteral("insert into LNewLog(VIID) values (%1)").arg(idSQL(2)), rows), S_OK);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(first->statuses.last(), 0);
    EXPECT_TRUE(conn->IsConnectionLost());
    // The account book's keep-alive reconnects: close, open.
    conn->Close();
    // Close alone clears the mark; the Open after it has to succeed for the row inserted above to
    // be read again.
    EXPECT_FALSE(conn->IsConnectionLost());
    EXPECT_TRUE(conn->Open(nullptr));
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LNewLog")), 1);
    conn->RemoveSink(first.get());
    conn->Execute(QStringLiteral("select 1"));
    // Once removed, the first listener stays at 4 while the second is told of the last command and
    // reaches 5.
    EXPECT_EQ(first->statuses.size(), 4);
    EXPECT_EQ(second->statuses.size(), 5);
}

TEST_P(DataConn, ListenerMayLeaveWhileBeingTold)
{
    ComPtr<RecordingSink> leaving(new RecordingSink), staying(new RecordingSink);
    // The listener removes itself inside its own notification, so the connection's walk over its
    // listeners has to survive a change to the list. The local pointer keeps the object alive
    // meanwhile.
    leaving->onChange = [&] { conn->RemoveSink(leaving.get()); };
    conn->AddSink(leaving.get());
    conn->AddSink(staying.get());
    conn->Execute(QStringLiteral("select 1"));
    conn->Execute(QStringLiteral("select 1"));
    EXPECT_EQ(leaving->statuses.size(), 1);
    // The one that stays must not be skipped in the round in which its neighbour left: it hears
    // both commands, the other hears one.
    EXPECT_EQ(staying->statuses.size(), 2);
}

TEST_P(DataConn, OpenOfAMissingBookFailsWithItsReason)
{
    // Closed first, because PostgreSQL refuses to drop a database that still has sessions.
    conn->Close();
    if (postgres()) dropBook();
    else QFile::remove(dir.filePath(QStringLiteral("book.zelvo")));
    // Opening must not make the book anew. SQLite by default creates a file that is not there,
    // which would turn a lost book into an empty one.
    EXPECT_FALSE(conn->Open(nullptr));
    EXPECT_TRUE(conn->GetConnection()->errors().value(0).contains(QStringLiteral("does not exist")))
        << conn->GetConnection()->errors().value(0).toStdString();
}

TEST_P(DataConn, QueryValueWithoutRow)
{
    Variant v = 42;
    // No row is S_FALSE and leaves the variable as it was, here 42; a failing statement is E_FAIL.
    // QueryValue gives null for both, so callers that must tell them apart need TryQueryValue.
    EXPECT_EQ(conn->TryQueryValue(QStringLiteral("select IID from DbValue where 1=0"), v), S_FALSE);
    EXPECT_EQ(v.toInt(), 42);
    EXPECT_TRUE(conn->QueryValue(QStringLiteral("select IID from DbValue where 1=0")).isNull());
    EXPECT_EQ(conn->TryQueryValue(QStringLiteral("select nothing from nowhere"), v), E_FAIL);
    EXPECT_TRUE(conn->QueryValue(QStringLiteral("select nothing from nowhere")).isNull());
    EXPECT_EQ(conn->TryQueryValue(QStringLiteral("select count(1) from Audit"), v), S_OK);
    EXPECT_EQ(v.toInt(), 1);
}

TEST_P(DataConn, QueryStringsAndFirstRowReaders)
{
    conn->ExecuteTrans(QStringLiteral("insert into LNewLog(VIID,UserName) values (%1,'b');\r\n"
                                      "insert into LNewLog(VIID,UserName) values (%2,null);\r\n"
                                      "insert into LNewLog(VIID,UserName) values (%3,'a');")
                           .arg(idSQL(1), idSQL(2), idSQL(3)));
    QStringList list{QStringLiteral("old")};
    // The list is replaced, not added to: "old" is gone. A null keeps its place as an empty
    // string, so positions still match the rows.
    EXPECT_EQ(conn->QueryStrings(QStringLiteral("select UserName from LNewLog order by VIID"), list), S_OK);
    EXPECT_EQ(list, (QStringList{QStringLiteral("b"), QString(), QStringLiteral("a")}));
    // Unlike TryQueryValue, this reader and the first-row reader below raise on a failing
    // statement instead of returning E_FAIL.
    EXPECT_THROW(conn->QueryStrings(QStringLiteral("select x from nowhere"), list), DbError);

    EXPECT_EQ(conn->ReadFirstRowResult(QStringLiteral("select VIID from LNewLog where 1=0"), [](const TFields&) { return true; }), S_FALSE);
    // A reader that answers false gives the same S_FALSE as an empty result, so the code alone
    // does not say whether a row was there.
    EXPECT_EQ(conn->ReadFirstRowResult(QStringLiteral("select VIID from LNewLog"), [](const TFields&) { return false; }), S_FALSE);
    EXPECT_EQ(conn->ReadFirstRowResult(QStringLiteral("select VIID from LNewLog order by VIID"),
                                       [](const TFields& f) { return f[0].toString() == idText(1); }),
              S_OK);
    EXPECT_THROW(conn->ReadFirstRowResult(QStringLiteral("select x from nowhere"), [](const TFields&) { return true; }), DbError);
    QString got;
    // The extra value is handed through to the reader: the last row's "a" and "!" make "a!".
    conn->ReadFirstRow(QStringLiteral("select UserName from LNewLog order by VIID desc"),
                       [&](const TFields& f, const Variant& extra) {
                           got = f[0].toString() + extra.toString();
                           return false;
                       },
                       Variant(QStringLiteral("!")));
    EXPECT_EQ(got, QStringLiteral("a!"));
}

TEST_P(DataConn, ExecuteTransAsyncRunsAndReportsFailure)
{
    ComPtr<RecordingProgress> progress(new RecordingProgress);
    EXPECT_EQ(conn->ExecuteTransAsync(QStringLiteral("insert into LNewLog(VIID) values (%1);").arg(idSQL(1)), progress.get()), S_OK);
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LNewLog")), 1);
    // Only the ends of the list are compared, since the number of steps between them depends on
    // how fast the engine is.
    EXPECT_EQ(progress->calls.first(), QStringLiteral("BeginTask:开始执行命令"));
    EXPECT_EQ(progress->calls.last(), QStringLiteral("EndTask"));
    // A batch that fails on its own is no success, and is undone.
    EXPECT_EQ(conn->ExecuteTransAsync(QStringLiteral("insert into LNewLog(VIID) values (%1);\r\ninsert into Nowhere(a) values (1);").arg(idSQL(2)),
                                      progress.get()),
              E_FAIL);
    EXPECT_TRUE(conn->IsConnectionLost());
    // Still the one row of the first batch; the second batch's valid insert was undone with its
    // failure.
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LNewLog")), 1);
}

// The steps pump events: a timer's command on the same connection (the
// keep-alive, say) ends the batch first and clears the errors it left. The
// batch's failure is still the caller's answer, with its reason.
TEST_P(DataConn, ExecuteTransAsyncFailureSurvivesACommandRunWhileItWaits)
{
    ComPtr<RecordingProgress> progress(new RecordingProgress);
    TADOConnection& ado = *conn->GetConnection();
    // Runs inside the waiting loop at each step: one command to its end, then another merely
    // begun, so the connection is busy with foreign work when the loop looks again.
    progress->onReport = [&] {
        int rows = 0;
        EXPECT_EQ(conn->Execute(QStringLiteral("update LNewLog set UserName='x' where 1=0;"), rows), S_OK);
        ado.beginExecute(QStringLiteral("update LNewLog set UserName='y' where 1=0;"));
    };
    // Counting to 200000 keeps the batch running long enough for a step to come before the last
    // insert fails. The check on reports below catches an engine that finishes sooner.
    const QString failing = QStringLiteral("insert into LNewLog(VIID) values (%1);\r\n"
                                           "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<200000) "
                                           "SELECT count(*) FROM n;\r\ninsert into Nowhere(a) values (1);")
                                .arg(idSQL(3));
    EXPECT_EQ(conn->ExecuteTransAsync(failing, progress.get()), E_FAIL);
    EXPECT_GE(progress->reports, 1) << "the batch ended before the first step: nothing ran beside it";
    // The commands run in between succeeded, so errors found here can only be those of the batch,
    // kept for the caller.
    EXPECT_FALSE(ado.errors().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LNewLog")), 0);
}

// A batch that writes a row and then runs until it is stopped.
QString endless(ISqlDataConn* c)
{
    // The recursion has no bound, so the batch never ends by itself, and the insert before it
    // gives the rollback something to undo.
    return QStringLiteral("insert into LNewLog(VIID) values (%1);\r\n"
                          "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n) SELECT count(*) FROM n;")
        .arg(c->GuidToSQL(TGUID::create()));
}

TEST_P(DataConn, ExecuteTransAsyncStoppedByTheUser)
{
    ComPtr<RecordingProgress> progress(new RecordingProgress);
    progress->stopAfter = 1;
    TADOConnection& ado = *conn->GetConnection();
    // An odd value, so that a timeout left changed by the call would be noticed.
    ado.setCommandTimeout(77);
    EXPECT_EQ(conn->ExecuteTransAsync(endless(conn.get()), progress.get()), E_FAIL);
    EXPECT_EQ(ado.commandTimeout(), 77);
    EXPECT_EQ(progress->calls, (QStringList{QStringLiteral("BeginTask:开始执行命令"), QStringLiteral("Step:执行中.."), QStringLiteral("EndTask")}));
    // Stopping cancels the batch, not the connection, which must be usable for the count that
    // follows.
    EXPECT_EQ(ado.state(), plat::db::StateOpen);
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LNewLog")), 0);
}

TEST_P(DataConn, ExecuteTransAsyncGivesUpAfter5000000Milliseconds)
{
    plat::ManualClock clock;
    ComPtr<RecordingProgress> progress(new RecordingProgress);
    // The reports bring the clock to 2,500,000, 5,000,000 and 7,500,000 ms. The limit itself is
    // still waited for, so it takes the third report to give up.
    progress->onReport = [&] { clock.advance(2500000); };
    EXPECT_EQ(conn->ExecuteTransAsync(endless(conn.get()), progress.get()), E_FAIL);
    EXPECT_EQ(progress->reports, 3);
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LNewLog")), 0);
}

// Elements of the rows read.
class RowElement : public Implements<TInterfacedObject, IUniqueObject> {
public:
    ZELVO_CLASS(RowElement)
    explicit RowElement(const QString& v = {}) : value(v) {}
    // The tests tell elements apart by value, so a null id is enough.
    TGUID GetID() override { return {}; }
    QString value;
};

// Five rows, u1 to u5, read through a factory that moves the manual clock, so the time between
// reports depends on rowMs and not on the machine.
class ReadRowsTest : public TestBook {
protected:
    void SetUp() override
    {
        TestBook::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone; without this
        // check the inserts would run on a book that may not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        QStringList batch;
        for (int i = 1; i <= 5; ++i) batch << QStringLiteral("insert into LNewLog(VIID,UserName) values (%1,'u%2');").arg(idSQL(i)).arg(i);
        ASSERT_EQ(conn->ExecuteTrans(conn->JoinSQL(batch)), S_OK);
        list = NewInterfaceList();
        progress = new RecordingProgress;
    }
    // The factory captures the fixture, so a task must not outlive its test. An expected count of
    // 0 stands for not known and selects StepText over SetProgress.
    TSqlAdoTaskRec task(int expected)
    {
        TSqlAdoTaskRec t;
        t.Caption = QStringLiteral("读取日志");
        t.SQL = QStringLiteral("select UserName from LNewLog order by VIID");
        t.ExpectedCount = expected;
        t.List = list.get();
        t.Factory = [this](const TFields& f) -> ComPtr<IInterface> {
            // Moved before the element is made, so even a row that yields none takes its time.
            clock.advance(rowMs);
            const QString v = f[0].toString();
            if (v == QStringLiteral("u2")) return nullptr;  // counted, but no element
            return ComPtr<IInterface>(static_cast<IUniqueObject*>(new RowElement(v)));
        };
        return t;
    }
    QStringList values()
    {
        QStringList r;
        // The cast down to RowElement holds because the factory above puts nothing else into the
        // list.
        for (int i = 0; i < list->Count(); ++i) r << static_cast<RowElement*>(static_cast<IUniqueObject*>(query<IUniqueObject>(list->Get(i)).get()))->value;
        return r;
    }

    plat::ManualClock clock;
    uint32_t rowMs = 101;  // each row takes longer than the report interval
    ComPtr<IInterfaceList> list;
    ComPtr<RecordingProgress> progress;
};

ZELVO_ON_BOTH_ENGINES(ReadRowsTest);

TEST_P(ReadRowsTest, WithoutExpectationReportsStepText)
{
    EXPECT_EQ(conn->ReadRows(task(0), progress.get()), S_OK);
    EXPECT_EQ(values(), (QStringList{QStringLiteral("u1"), QStringLiteral("u3"), QStringLiteral("u4"), QStringLiteral("u5")}));
    // Five reports for four elements: the count follows the rows read, and u2 is one of them.
    EXPECT_EQ(progress->calls, (QStringList{QStringLiteral("BeginTask:读取日志"), QStringLiteral("StepText:1:读取中"),
                                            QStringLiteral("StepText:2:读取中"), QStringLiteral("StepText:3:读取中"),
                                            QStringLiteral("StepText:4:读取中"), QStringLiteral("StepText:5:读取中"),
                                            QStringLiteral("EndTask")}));
}

TEST_P(ReadRowsTest, WithExpectationReportsProgress)
{
    EXPECT_EQ(conn->ReadRows(task(500), progress.get()), S_OK);
    // Entry 0 is BeginTask, so entries 1 and 5 are the first and last rows. The expectation serves
    // as the maximum alone: reading 5 of 500 rows is still S_OK.
    EXPECT_EQ(progress->calls.value(1), QStringLiteral("SetProgress:1/500:读取中"));
    EXPECT_EQ(progress->calls.value(5), QStringLiteral("SetProgress:5/500:读取中"));
}

TEST_P(ReadRowsTest, ReportsAtMostOncePer100Milliseconds)
{
    // The fifth row comes at 150 ms, just 30 ms after the report at 120, so it adds none, and no
    // closing report makes up for it.
    rowMs = 30;
    EXPECT_EQ(conn->ReadRows(task(0), progress.get()), S_OK);
    // 30, 60, 90, 120 ms: one report after the fourth row.
    EXPECT_EQ(progress->calls, (QStringList{QStringLiteral("BeginTask:读取日志"), QStringLiteral("StepText:4:读取中"), QStringLiteral("EndTask")}));
}

TEST_P(ReadRowsTest, StopKeepsTheRowsRead)
{
    // The third report belongs to u3, which is already in the list when the stop is seen. Being
    // stopped is S_FALSE, apart from both success and failure.
    progress->stopAfter = 3;
    EXPECT_EQ(conn->ReadRows(task(0), progress.get()), S_FALSE);
    EXPECT_EQ(values(), (QStringList{QStringLiteral("u1"), QStringLiteral("u3")}));
    EXPECT_EQ(progress->calls.last(), QStringLiteral("EndTask"));
}

TEST_P(ReadRowsTest, EmptyResultBeginsAndEndsTheTask)
{
    TSqlAdoTaskRec t = task(0);
    // With no rows the factory never runs and nothing is reported, yet the task must still be
    // ended or the progress window would stay.
    t.SQL = QStringLiteral("select UserName from LNewLog where 1=0");
    EXPECT_EQ(conn->ReadRows(t, progress.get()), S_OK);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(progress->calls, (QStringList{QStringLiteral("BeginTask:读取日志"), QStringLiteral("EndTask")}));
}

TEST_P(ReadRowsTest, FactoryErrorEndsWithEFailKeepingElements)
{
    TSqlAdoTaskRec t = task(0);
    // A copy is needed: the new factory replaces t.Factory, and calling that by name would call
    // itself without end.
    auto inner = t.Factory;
    t.Factory = [&](const TFields& f) {
        if (f[0].toString() == QStringLiteral("u4")) throw EConvertError(QStringLiteral("bad row"));
        return inner(f);
    };
    // An error while rows are being read becomes a result code, and the elements made before it
    // stay in the list.
    EXPECT_EQ(conn->ReadRows(t, progress.get()), E_FAIL);
    EXPECT_EQ(values(), (QStringList{QStringLiteral("u1"), QStringLiteral("u3")}));
    EXPECT_EQ(progress->calls.last(), QStringLiteral("EndTask"));
    t.SQL = QStringLiteral("select x from nowhere");
    EXPECT_THROW(conn->ReadRows(t, progress.get()), DbError);  // the opening step raises to the caller
}

TEST_P(ReadRowsTest, WithoutCallbackOrList)
{
    TSqlAdoTaskRec t = task(0);
    // Neither is required: the rows are still read through the factory, with nowhere to keep the
    // elements and nobody to report to.
    t.List = nullptr;
    EXPECT_EQ(conn->ReadRows(t, nullptr), S_OK);
}

// "Select 1" runs at most once per interval, and a closed connection only
// restarts the timer.
TEST_P(DataConn, KeepAliveOncePerInterval)
{
    plat::ManualClock clock;
    ComPtr<ISqlAdoConn> fresh = connect();  // its timer starts now
    ComPtr<RecordingSink> sink(new RecordingSink);
    fresh->AddSink(sink.get());
    TADOConnection& ado = *fresh->GetConnection();
    // The keep-alive command may still be running when KeepAlive returns, so it is waited for
    // before the sink is looked at; otherwise an empty list could just mean too early.
    auto settle = [&] {
        ado.waitForWork(-1);
        ado.state();
    };
    clock.advance(60000);
    fresh->KeepAlive(60000, QStringLiteral("Select 1"));  // not more than the interval: nothing
    settle();
    EXPECT_TRUE(sink->statuses.isEmpty());
    clock.advance(1);
    fresh->KeepAlive(60000, QStringLiteral("Select 1"));
    settle();
    EXPECT_EQ(sink->statuses, QList<int>{0});
    // Counted from the command at 60001 ms, only 30000 have passed, so nothing runs.
    clock.advance(30000);
    fresh->KeepAlive(60000, QStringLiteral("Select 1"));
    settle();
    EXPECT_EQ(sink->statuses.size(), 1);

    fresh->Close();
    clock.advance(60001);
    fresh->KeepAlive(60000, QStringLiteral("Select 1"));  // closed: nothing runs, the timer restarts
    EXPECT_EQ(ado.state(), plat::db::StateClosed);
    ASSERT_TRUE(fresh->Open(nullptr));
    clock.advance(30000);
    fresh->KeepAlive(60000, QStringLiteral("Select 1"));
    settle();
    // Had the call on the closed connection not restarted the timer, far more than 60000 ms would
    // have passed by now and a second command would have run. Close and Open tell the listener
    // nothing either.
    EXPECT_EQ(sink->statuses.size(), 1);
    // 30000 and 30001 make 60001 ms since the restart, one more than the interval, so the command
    // runs again.
    clock.advance(30001);
    fresh->KeepAlive(60000, QStringLiteral("Select 1"));
    settle();
    EXPECT_EQ(sink->statuses.size(), 2);
}

}  // namespace

}  // namespace SQLSVRADOConnTestFile
