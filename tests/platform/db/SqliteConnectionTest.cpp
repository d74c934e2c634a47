/*
 * Exercises the SQLite engine behind Connection against a real database file: opening and refusing
 * files, typed reads, batch rollback, lock waits, timeouts, background work, registered procedures
 * and recordsets. The fixture builds a fresh book in a temporary directory for each test, which
 * reaches it through a LITE: address. Statements use SQL Server style text as well as plain SQLite
 * text, and results come back through the value helper, a recordset or the count from execute.
 * Lock and timeout tests steer waiting with setBusyWaiter and time with a ManualClock, so a 30
 * second limit passes without a real delay.
 */
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/Clock.h"
#include "core/Errors.h"
#include "platform/db/Connection.h"
#include "platform/db/Routines.h"
#include "platform/db/SqliteEngine.h"

using namespace plat::db;

namespace {

class SqliteBook : public ::testing::Test {
protected:
    // The file must be created before the connection opens it, because opening a missing file is
    // an error. A failed ASSERT here makes googletest skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("book.db"));
        sqliteEngineKind().createDatabase(path);
        Connection c(address());
        c.open();
        // The key of T ignores case and rejects duplicates, which the rollback test uses to make a
        // statement fail. L has no key, so tests can insert into it freely.
        c.execute(QStringLiteral(
            "create table T (IID TEXT COLLATE NOCASE PRIMARY KEY, Name TEXT, Amount REAL, Stamp DATETIME);"
            "create table L (VIID TEXT, Note TEXT)"));
    }
    // The waiter is set through a free function, not on a connection, so it would stay in force
    // for the next test and call a lambda whose captured locals are gone.
    void TearDown() override { setBusyWaiter({}); }
    QString address() const { return QStringLiteral("LITE:") + path; }
    std::unique_ptr<Connection> open()
    {
        auto c = std::make_unique<Connection>(address());
        c->open();
        return c;
    }
    // Gives the first column of the first row, or Null when there is no row. The result is
    // returned by value because the recordset ends with this call.
    static Variant value(Connection& c, const QString& sql)
    {
        auto rs = c.openRecordset(sql);
        return rs->eof() ? Variant::Null() : rs->fields()[0];
    }

    // Removes the directory with the book when the fixture is destroyed, which is after the
    // connections local to the test body have gone.
    QTemporaryDir dir;
    QString path;
};

TEST_F(SqliteBook, KnowsItsEngineAndState)
{
    Connection c(address());
    // The engine is known from the address alone, before the file is opened.
    EXPECT_EQ(c.engineName(), QStringLiteral("SQLite"));
    EXPECT_EQ(c.state(), StateClosed);
    c.open();
    EXPECT_EQ(c.state(), StateOpen);
    c.close();
    EXPECT_EQ(c.state(), StateClosed);
}

TEST_F(SqliteBook, MissingFileGivesClearErrorAndCreatesNothing)
{
    const QString missing = dir.filePath(QStringLiteral("nope.db"));
    Connection c(QStringLiteral("LITE:") + missing);
    // FAIL returns from the test instead of throwing, so the catch block sees only errors raised
    // by the open itself.
    try {
        c.open();
        FAIL() << "opened a missing book";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::NotFound);
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
    }
    EXPECT_EQ(c.state(), StateClosed);
    EXPECT_FALSE(c.errors().isEmpty());
    // SQLite can create a file on open; a mistyped path must not leave an empty book behind.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(SqliteBook, FileThatIsNoDatabaseIsRefused)
{
    const QString junk = dir.filePath(QStringLiteral("junk.db"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file needs wrong content, not just no content: SQLite takes an empty file for a new,
    // empty database.
    f.write(QByteArray(4096, 'x'));
    f.close();
    Connection c(QStringLiteral("LITE:") + junk);
    try {
        c.open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::NotADatabase);
    }
}

TEST_F(SqliteBook, CreatingRefusesAnExistingFile)
{
    // SetUp has already made this file. Finding T afterwards shows that the refused call did not
    // replace the book.
    EXPECT_THROW(sqliteEngineKind().createDatabase(path), DbError);
    auto c = open();
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from sqlite_master where name='T'")).toInt(), 1);
}

TEST_F(SqliteBook, UnknownAddressNamesNoEngine)
{
    Connection c(QStringLiteral("Provider=Nothing;Data Source=x"));
    EXPECT_EQ(c.engineKind(), nullptr);
    try {
        // An address without an engine fails at once in the call, not later while polling; the
        // constructor accepts it and only reports a null engine kind.
        c.beginOpen();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::NoEngine);
    }
}

TEST_F(SqliteBook, ClosedConnectionRefusesStatements)
{
    Connection c(address());
    EXPECT_THROW(c.execute(QStringLiteral("select 1")), DbError);
    EXPECT_THROW(c.openRecordset(QStringLiteral("select 1")), DbError);
}

TEST_F(SqliteBook, ReadsTypedValuesAndDates)
{
    auto c = open();
    c->execute(QStringLiteral("insert into T values ('{A}', 'x', 2.5, '2010-03-03 09:05:07.250')"));
    auto rs = c->openRecordset(QStringLiteral("select IID, Name, Amount, Stamp, null, 7, getdate(), max(Stamp) from T"));
    ASSERT_FALSE(rs->eof());
    const Fields& f = rs->fields();
    EXPECT_EQ(f.count(), 8);
    EXPECT_EQ(f[0].toString(), QStringLiteral("{A}"));
    // The column is called Name, so the lookup by name ignores case.
    EXPECT_EQ(f.byName(QStringLiteral("name")).toString(), QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(f[2].toDouble(), 2.5);
    EXPECT_EQ(f[3].type(), VarType::Date);
    // In this format mm is the month and nn the minute: 03 and 05 here, so mixing them up would
    // show.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), f[3].toDateTime()),
              QStringLiteral("2010-03-03 09:05:07.250"));
    EXPECT_TRUE(f[4].isNull());
    EXPECT_EQ(f[5].type(), VarType::Integer);
    EXPECT_EQ(f[6].type(), VarType::Date);  // getdate() stamps the stored form
    // An SQLite expression such as max(Stamp) carries no declared column type, so the date type
    // cannot come from the table definition here.
    EXPECT_EQ(f[7].type(), VarType::Date);
    // Eight columns have the indexes 0 to 7; an index or name outside the row throws instead of
    // giving Null.
    EXPECT_THROW(f[8], DbError);
    EXPECT_THROW(f.byName(QStringLiteral("missing")), DbError);
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
}

TEST_F(SqliteBook, GetdateStampsMillisecondLocalText)
{
    auto c = open();
    c->execute(QStringLiteral("insert into L(VIID, Note) values ('a', getdate())"));
    const QString stamp = value(*c, QStringLiteral("select Note from L")).toString();
    // The three fraction digits are required even when they are zeros, so that all stamps have the
    // same length and sort as text in time order.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")).match(stamp).hasMatch())
        << stamp.toStdString();
    const TDateTime t = StrToDateTime(stamp);
    // The difference is in days, and 86400 turns it into seconds. A stamp one hour off would give
    // 3600 and fail the limit of 60.
    EXPECT_LT(std::abs((t.value - Now().value) * 86400.0), 60.0);
}

TEST_F(SqliteBook, TopAndDateFunctionsRunOnTheEngine)
{
    auto c = open();
    c->execute(QStringLiteral("insert into T(IID,Stamp) values ('{1}','2011-08-01 23:59:00.000');"
                              "insert into T(IID,Stamp) values ('{2}','2011-08-02 00:01:00.000')"));
    EXPECT_EQ(value(*c, QStringLiteral("select top 1 IID from T order by IID desc")).toString(), QStringLiteral("{2}"));
    // Days are counted by midnights crossed, not by elapsed time: 23:59 to 00:01 is only two
    // minutes but gives 1. The next check gets 2 for the same pair in minutes.
    EXPECT_EQ(value(*c, QStringLiteral("select DateDiff(d,(select Stamp from T where IID='{1}'),(select Stamp from T where IID='{2}'))")).toInt(), 1);
    EXPECT_EQ(value(*c, QStringLiteral("select DATEDIFF(mi,(select Stamp from T where IID='{1}'),(select Stamp from T where IID='{2}'))")).toInt(), 2);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), value(*c, QStringLiteral("select DATEADD(day,-1,Stamp) from T where IID='{1}'")).toDateTime()),
              QStringLiteral("2011-07-31 23:59"));
    // Neither insert named the Name column, so it is null in both rows and isnull replaces it with
    // 'z' twice.
    EXPECT_EQ(value(*c, QStringLiteral("select count(1) from T where isnull(Name,'z')='z'")).toInt(), 2);
}

// A batch with ";" inside a quoted XML text whose third statement fails
// leaves no row of the batch behind.
TEST_F(SqliteBook, FailingBatchRollsBackEntirely)
{
    auto c = open();
    // Only a line break separates the second and third inserts, so splitting at semicolons alone
    // would not be enough. The third repeats the key '{1}' and fails after the first two have
    // already run.
    const QString batch = QStringLiteral(
        "SET XACT_ABORT ON\r\nBEGIN TRAN\r\n"
        "insert into T(IID,Name) values ('{1}','<a x=\"1;2\">;</a>');\r\n"
        "insert into L(VIID,Note) values ('{1}','made')\r\n"
        "insert into T(IID,Name) values ('{1}','duplicate');\r\n"
        "\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF");
    EXPECT_THROW(c->execute(batch), DbError);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from T")).toInt(), 0);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L")).toInt(), 0);
    // The connection is usable afterwards: no transaction was left open.
    EXPECT_EQ(c->execute(QStringLiteral("insert into L(VIID) values ('x')")), 1);
}

TEST_F(SqliteBook, BatchLeavingItsTransactionOpenSavesNothing)
{
    auto c = open();
    // A BEGIN TRAN without its COMMIT TRAN is an error of the whole batch, and the insert that had
    // succeeded is undone.
    EXPECT_THROW(c->execute(QStringLiteral("BEGIN TRAN\r\ninsert into L(VIID) values ('x')")), DbError);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L")).toInt(), 0);
}

TEST_F(SqliteBook, ExecuteCountsChangedRows)
{
    auto c = open();
    // The result is the sum over the statements of one call, here 1 + 1. Counting starts afresh
    // with the next call, so the update that matches no row gives 0.
    EXPECT_EQ(c->execute(QStringLiteral("insert into L(VIID) values ('a');insert into L(VIID) values ('b')")), 2);
    EXPECT_EQ(c->execute(QStringLiteral("update L set Note='n'")), 2);
    EXPECT_EQ(c->execute(QStringLiteral("update L set Note='n' where VIID='none'")), 0);
}

TEST_F(SqliteBook, EventsReportEachCommand)
{
    auto c = open();
    QList<int> seen;
    int owner = 0;
    // The owner pointer serves only as the key under which the handler is released later.
    c->setExecuteCompleteHandler(&owner, [&](EventStatus s) { seen << s; });
    c->execute(QStringLiteral("insert into L(VIID) values ('a')"));
    EXPECT_THROW(c->execute(QStringLiteral("insert into Nowhere values (1)")), DbError);
    // QList::value gives an empty string when the list is empty, so a missing error fails the
    // check instead of stopping the run.
    EXPECT_TRUE(c->errors().value(0).contains(QStringLiteral("Nowhere")));
    c->openRecordset(QStringLiteral("select 1"));
    EXPECT_EQ(seen, (QList<int>{StatusOK, StatusErrorsOccurred, StatusOK}));
    // The successful openRecordset cleared the error left by the failed insert.
    EXPECT_TRUE(c->errors().isEmpty());
    int other = 0;
    c->releaseHandlers(&other);  // not the owner: stays
    c->execute(QStringLiteral("select 1"));
    EXPECT_EQ(seen.size(), 4);
    c->releaseHandlers(&owner);
    c->execute(QStringLiteral("select 1"));
    EXPECT_EQ(seen.size(), 4);
}

// Two connections to one book: the second sees the first's committed rows,
// not its uncommitted ones.
TEST_F(SqliteBook, SecondConnectionSeesCommittedRows)
{
    auto a = open();
    auto b = open();
    a->execute(QStringLiteral("insert into L(VIID) values ('one')"));
    EXPECT_EQ(value(*b, QStringLiteral("select count(*) from L")).toInt(), 1);
    a->execute(QStringLiteral("BEGIN TRAN\r\ninsert into L(VIID) values ('two')\r\nCOMMIT TRAN"));
    EXPECT_EQ(value(*b, QStringLiteral("select count(*) from L")).toInt(), 2);
    // With the write-ahead log, readers go on seeing the last committed state while another
    // connection writes.
    EXPECT_EQ(value(*a, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
}

// A writer that finds the book busy waits for the other writer instead of
// failing: here the other connection commits while the first waits.
TEST_F(SqliteBook, BusyBookWaitsForTheOtherWriter)
{
    auto holder = open();
    auto writer = open();
    holder->execute(QStringLiteral("BEGIN IMMEDIATE"));  // raw engine text: keeps the write lock
    holder->execute(QStringLiteral("insert into L(VIID) values ('held')"));
    int waits = 0;
    // The commit has to come from inside the waiter, because writer->execute does not return until
    // it has the lock or gives up. Calls 1 and 2 leave the lock held, and call 3 frees it.
    setBusyWaiter([&](int) {
        if (++waits == 3) holder->execute(QStringLiteral("COMMIT"));
    });
    // Only the insert counts towards the result; the SET and transaction lines add nothing.
    EXPECT_EQ(writer->execute(QStringLiteral("SET XACT_ABORT ON\r\nBEGIN TRAN\r\ninsert into L(VIID) values ('after')\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF")), 1);
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(value(*writer, QStringLiteral("select count(*) from L")).toInt(), 2);
}

TEST_F(SqliteBook, BusyBookGivesUpAfterTheCommandTimeout)
{
    auto holder = open();
    auto writer = open();
    writer->setCommandTimeout(30);
    holder->execute(QStringLiteral("BEGIN IMMEDIATE"));
    // Time moves only when the waiter advances this clock. The timeout is given in seconds and the
    // advance in milliseconds, so each wait uses up 10 of the 30 seconds.
    plat::ManualClock clock;
    int waits = 0;
    setBusyWaiter([&](int) {
        ++waits;
        clock.advance(10000);
    });
    try {
        writer->execute(QStringLiteral("insert into L(VIID) values ('x')"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Locked);
        EXPECT_TRUE(e.message().contains(path));
    }
    EXPECT_EQ(waits, 4);  // looks at 0, 10, 20 and 30 s wait; the look at 40 s gives up
    holder->execute(QStringLiteral("ROLLBACK"));
}

TEST_F(SqliteBook, BookLockedByAnotherProgramGivesAClearMessage)
{
    auto holder = open();
    // In write-ahead mode BEGIN EXCLUSIVE alone still lets other connections read. The exclusive
    // locking mode shuts them out too, so that even opening the book fails, and it has to be set
    // before the transaction begins.
    holder->execute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    holder->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    holder->execute(QStringLiteral("insert into L(VIID) values ('x')"));
    plat::ManualClock clock;
    setBusyWaiter([&](int) { clock.advance(5000); });
    Connection c(address());
    try {
        c.open();
        FAIL() << "opened a locked book";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Locked);
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    EXPECT_EQ(c.state(), StateClosed);
    holder->execute(QStringLiteral("ROLLBACK"));
}

TEST_F(SqliteBook, BackgroundExecuteIsPolledAndCancelled)
{
    auto c = open();
    int owner = 0;
    QList<int> seen;
    c->setExecuteCompleteHandler(&owner, [&](EventStatus s) { seen << s; });
    // The recursion has no end condition, so the statement is sure to be still running at the
    // state check and can only finish through cancel.
    c->beginExecute(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n) SELECT count(*) FROM n"));
    EXPECT_TRUE(c->state() & StateExecuting);
    c->cancel();
    c->waitForWork(-1);
    EXPECT_EQ(c->state(), StateOpen);
    // A cancelled command reports exactly one event, and it is neither OK nor an error.
    EXPECT_EQ(seen, QList<int>{StatusCancel});
    EXPECT_EQ(c->errors().value(0), QStringLiteral("Operation cancelled."));
    // Statements run again afterwards.
    EXPECT_EQ(value(*c, QStringLiteral("select 5")).toInt(), 5);
}

TEST_F(SqliteBook, BackgroundOpenIsPolled)
{
    Connection c(address());
    c.beginOpen();
    c.waitForWork(-1);
    EXPECT_EQ(c.state(), StateOpen);
}

TEST_F(SqliteBook, StatementsRunIntoATimeout)
{
    plat::ManualClock clock;
    int calls = 0;
    registerScalarFunction(QStringLiteral("tick_clock"), 0, [&](Session&, const QList<Variant>&) {
        // The clock jumps 6 seconds at the 100th row, past the limit of 5. The timeout therefore
        // has to be noticed while the statement is running, not only before it starts.
        if (++calls == 100) clock.advance(6000);
        return Variant(0);
    });
    auto fresh = open();  // functions reach connections opened after registering
    fresh->setCommandTimeout(5);
    try {
        fresh->execute(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n) SELECT count(tick_clock()) FROM n"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Timeout);
    }
}

TEST_F(SqliteBook, ProceduresRunInsideTheCallersTransaction)
{
    // The procedure works through the Session it is handed, so its changes belong to the caller's
    // transaction. It throws on an empty L, which the last part of the test uses.
    registerProcedure(QStringLiteral("Pro_Test_Stamp"), [](Session& s, const ProcedureArgs& args) {
        const QString id = procedureArg(args, QStringLiteral("@PeriodIID")).toString();
        s.execute(QStringLiteral("update L set Note=%1").arg(s.literals().text(id)));
        if (s.queryValue(QStringLiteral("select count(*) from L")).toInt() == 0) throw DbError(QStringLiteral("nothing to stamp"));
    });
    auto c = open();
    c->execute(QStringLiteral("insert into L(VIID) values ('a')"));
    // The name was registered without dbo., so the call must drop that prefix and accept extra
    // spaces. The row updated inside the procedure counts in the result.
    EXPECT_EQ(c->execute(QStringLiteral("Exec   dbo.Pro_Test_Stamp @PeriodIID='{P1}'")), 1);
    EXPECT_EQ(value(*c, QStringLiteral("select Note from L")).toString(), QStringLiteral("{P1}"));
    // A failing statement after the call undoes the procedure's work too.
    EXPECT_THROW(c->execute(QStringLiteral("SET XACT_ABORT ON\r\nBEGIN TRAN\r\nExec dbo.Pro_Test_Stamp @PeriodIID='{P2}'\r\n"
                                           "insert into Nowhere values (1);\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF")),
                 DbError);
    EXPECT_EQ(value(*c, QStringLiteral("select Note from L")).toString(), QStringLiteral("{P1}"));
    // A procedure that fails fails the batch.
    c->execute(QStringLiteral("delete from L"));
    // L is empty now, so the update changes nothing, the count is 0 and the procedure throws.
    EXPECT_THROW(c->execute(QStringLiteral("Exec Pro_Test_Stamp @PeriodIID='{P3}'")), DbError);
    EXPECT_THROW(c->execute(QStringLiteral("Exec Pro_Unknown")), DbError);
    unregisterProcedure(QStringLiteral("Pro_Test_Stamp"));
}

TEST_F(SqliteBook, RecordsetOutlivesItsConnection)
{
    auto c = open();
    c->execute(QStringLiteral("insert into L(VIID) values ('a');insert into L(VIID) values ('b')"));
    auto rs = c->openRecordset(QStringLiteral("select VIID from L order by VIID"));
    // The recordset must not depend on the connection for its remaining rows: both are read after
    // the connection is closed and destroyed.
    c->close();
    c.reset();
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->fields()[0].toString(), QStringLiteral("a"));
    rs->moveNext();
    EXPECT_EQ(rs->fields()[0].toString(), QStringLiteral("b"));
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
}

TEST_F(SqliteBook, StatementWithoutRowsGivesAnEmptyRecordset)
{
    auto c = open();
    auto rs = c->openRecordset(QStringLiteral("insert into L(VIID) values ('a')"));
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->fieldCount(), 0);
    // The count of 1 shows that the insert did run, and only once, although it gave no columns or
    // rows.
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L")).toInt(), 1);
}

}  // namespace
