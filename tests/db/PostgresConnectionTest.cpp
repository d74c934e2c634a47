// What only the PostgreSQL engine does: a book is a database on a server,
// reached with separate connection parameters, shared by several sessions.
// What every engine does is in ConnectionTest.cpp.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestServer.h"
#include "db/Connection.h"
#include "db/PostgresEngine.h"
#include "support/LogLines.h"
#include "support/Waiting.h"

namespace PostgresConnectionTestFile {

using namespace plat::db;
using testsupport::holdsWithin;
using testsupport::kWaitLimitSeconds;

namespace {

class PostgresBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZELVO_REQUIRE_TEST_SERVER();
        addr = testdb::Databases::instance().copyOf(QStringLiteral("postgres-book"), [](const QString& a) {
            postgresEngineKind().createDatabase(*postgresEngineKind().target(a));
            Connection c(a);
            c.open();
            c.execute(QStringLiteral("create table L (VIID text, Note text)"));
        });
        database = addr.section(QLatin1Char('|'), -1);
        created = true;
    }
    void TearDown() override
    {
        if (created) testdb::Databases::instance().drop(addr);
    }
    std::unique_ptr<Connection> open(const QString& address = {})
    {
        return testdb::openConnection(address.isEmpty() ? addr : address);
    }
    static Variant value(Connection& c, const QString& sql) { return testdb::firstValue(c, sql); }
    // Asks until the condition holds (the server's other sessions move on
    // their own), waiting on a connection's background work in between.
    static bool eventually(Connection& waitOn, const std::function<bool()>& condition)
    {
        for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired();) {
            if (condition()) return true;
            waitOn.waitForWork(5);
        }
        return condition();
    }
    // The connection string the connection builder makes from the program's
    // database login (no password: the test login's is in libpq's file).
    QString builderString(const QString& catalog, const QString& appName) const
    {
        return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=True;User ID=%1;Initial Catalog=%2;"
                              "Network Address=%3;Network Library=DBMSSOCN;Application Name=%4")
            .arg(qEnvironmentVariable("ZELVO_TEST_PG_USER"), catalog, testdb::serverText(), appName);
    }

    QString database;
    QString addr;
    bool created = false;
};

TEST_F(PostgresBook, AddressesNameTheEngine)
{
    EXPECT_EQ(findEngineKind(QStringLiteral("SRV:db.example,5432|Zelvo12Data")), &postgresEngineKind());
    EXPECT_EQ(findEngineKind(QStringLiteral("srv:host")), &postgresEngineKind());
    EXPECT_EQ(findEngineKind(builderString(QStringLiteral("x"), QStringLiteral("y"))), &postgresEngineKind());
    EXPECT_EQ(findEngineKind(QStringLiteral("Provider=Nothing;Data Source=x")), nullptr);
    EXPECT_EQ(findEngineKind(QStringLiteral("LITE:/tmp/x")), &sqliteEngineKind());
}

TEST_F(PostgresBook, MissingDatabaseIsNotFound)
{
    const QString missing = testdb::freshDatabaseName();
    Connection c(QStringLiteral("SRV:") + testdb::serverText() + QLatin1Char('|') + missing);
    try {
        c.open();
        FAIL() << "opened a missing database";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::NotFound);
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
    }
    EXPECT_EQ(c.state(), StateClosed);
    EXPECT_FALSE(c.errors().isEmpty());
}

TEST_F(PostgresBook, CreatingRefusesAnExistingDatabase)
{
    auto c = open();
    c->execute(QStringLiteral("insert into L(VIID) values ('kept')"));
    EXPECT_THROW(postgresEngineKind().createDatabase(*postgresEngineKind().target(addr)), DbError);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L")).toInt(), 1);
}

// The program connects with the string its connection builder makes; each
// value is a parameter of its own, so none can add or change another.
TEST_F(PostgresBook, BuilderStringConnectsWithItsOwnValues)
{
    auto c = open(builderString(database, QStringLiteral("Zelvo test")));
    auto rs = c->openRecordset(QStringLiteral("select current_user, current_database(), current_setting('application_name')"));
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->fields()[0].toString(), qEnvironmentVariable("ZELVO_TEST_PG_USER"));
    EXPECT_EQ(rs->fields()[1].toString(), database);
    EXPECT_EQ(rs->fields()[2].toString(), QStringLiteral("Zelvo test"));

    const QString hostile = QStringLiteral("\"%1 host=elsewhere dbname=postgres\"").arg(database);
    Connection other(builderString(hostile, QStringLiteral("x")));
    try {
        other.open();
        FAIL() << "connected to another database";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::NotFound);
        EXPECT_TRUE(e.message().contains(QStringLiteral("host=elsewhere"))) << e.message().toStdString();
    }
}

// A refused log-in says so, and never shows the password.
TEST_F(PostgresBook, RefusedLogInNeverShowsThePassword)
{
    Connection c(builderString(database, QStringLiteral("x")).replace(QStringLiteral("User ID="), QStringLiteral("Password=wrong-secret;User ID=")));
    try {
        c.open();
        FAIL() << "logged in with a wrong password";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("wrong-secret"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(database)) << e.message().toStdString();
    }
    for (const QString& error : c.errors()) EXPECT_FALSE(error.contains(QStringLiteral("wrong-secret")));
    EXPECT_EQ(c.state(), StateClosed);
}

// The literal makers double quotes and leave backslashes as they are: the
// server must read them the same way.
TEST_F(PostgresBook, BackslashesInLiteralsAreOrdinaryCharacters)
{
    auto c = open();
    EXPECT_EQ(value(*c, QStringLiteral("show standard_conforming_strings")).toString(), QStringLiteral("on"));
    const QString text = QStringLiteral("a\\'b\\\\c\\");
    c->execute(QStringLiteral("insert into L(VIID) values (%1)").arg(c->literals().text(text)));
    EXPECT_EQ(value(*c, QStringLiteral("select VIID from L")).toString(), text);
}

TEST_F(PostgresBook, ValuesReadBackInTheirTypes)
{
    auto c = open();
    c->execute(QStringLiteral("create table V (G uuid, M numeric(19,4), S smallint, B bigint, Y bytea, F boolean, C text, D timestamp(3))"));
    const SqlLiterals& L = c->literals();
    const TGUID g = TGUID::literal("{51FE8166-FCFC-4198-A87C-BD6F10BD250C}");
    c->execute(QStringLiteral("insert into V values (%1, 12.3456, 1, 5000000000, %2, true, 'x', %3)")
                   .arg(L.guid(g), L.binary(QByteArray("\x00\xff\x0a", 3)),
                        L.dateTime(EncodeDateTime(1999, 12, 31, 23, 59, 59, 999))));
    auto rs = c->openRecordset(QStringLiteral("select G, M, S, B, Y, F, C, D, count(*) over () from V"));
    ASSERT_FALSE(rs->eof());
    const Fields& f = rs->fields();
    EXPECT_EQ(f[0].toString(), g.toString());  // braced upper case, as every engine stores it
    EXPECT_DOUBLE_EQ(f[1].toDouble(), 12.3456);
    EXPECT_EQ(f[2].type(), VarType::Integer);
    EXPECT_EQ(f[3].type(), VarType::Int64);
    EXPECT_EQ(f[3].toInt64(), 5000000000LL);
    const QList<Variant> bytes = f[4].toArray();
    ASSERT_EQ(bytes.size(), 3);
    EXPECT_EQ(bytes[0].toInt(), 0);
    EXPECT_EQ(bytes[1].toInt(), 255);
    EXPECT_EQ(bytes[2].toInt(), 10);
    EXPECT_TRUE(f[5].toBool());
    EXPECT_EQ(f[6].toString(), QStringLiteral("x"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), f[7].toDateTime()), QStringLiteral("1999-12-31 23:59:59.999"));
    EXPECT_EQ(f[8].type(), VarType::Integer);  // a 64-bit count that fits
}

// A session the server ends (an administrator, a restart) is reported
// lost; the connection opens again afterwards.
TEST_F(PostgresBook, SessionEndedByTheServerIsReportedLost)
{
    auto c = open();
    auto admin = open();
    QList<int> seen;
    int owner = 0;
    c->setExecuteCompleteHandler(&owner, [&](EventStatus s) { seen << s; });
    const int pid = value(*c, QStringLiteral("select pg_backend_pid()")).toInt();
    EXPECT_TRUE(value(*admin, QStringLiteral("select pg_terminate_backend(%1)").arg(pid)).toBool());
    try {
        c->execute(QStringLiteral("select 1"));
        FAIL() << "the ended session still ran a statement";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Lost) << e.message().toStdString();
    }
    EXPECT_EQ(seen.last(), StatusErrorsOccurred);
    // Later statements fail the same way until it is opened again.
    EXPECT_THROW(c->execute(QStringLiteral("select 1")), DbError);
    c->close();
    c->open();
    EXPECT_EQ(value(*c, QStringLiteral("select 7")).toInt(), 7);
}

// Write transactions of two users run one after the other: the second
// waits for the first to commit, so a "count + 1" it computes sees the
// first one's row. Here the first holds its transaction open (waiting on a
// lock the test holds) after inserting number 1.
TEST_F(PostgresBook, WriteTransactionsOfTwoUsersRunOneAfterTheOther)
{
    auto holder = open();
    auto first = open();
    auto second = open();
    auto watcher = open();
    holder->execute(QStringLiteral("select pg_advisory_lock(42)"));
    const QString save = QStringLiteral(
        "SET XACT_ABORT ON\r\nBEGIN TRAN\r\n"
        "insert into L(VIID) select cast(count(*)+1 as varchar(10)) from L;\r\n%1"
        "COMMIT TRAN\r\nSET XACT_ABORT OFF");
    const QString waiting = QStringLiteral("select count(*) from pg_locks where locktype='advisory' and not granted");
    first->beginExecute(save.arg(QStringLiteral("select pg_advisory_xact_lock(42);\r\n")));
    ASSERT_TRUE(eventually(*first, [&] { return value(*watcher, waiting).toInt() == 1; }));
    second->beginExecute(save.arg(QString()));
    ASSERT_TRUE(eventually(*second, [&] { return value(*watcher, waiting).toInt() == 2; }));
    holder->execute(QStringLiteral("select pg_advisory_unlock(42)"));
    first->waitForWork(-1);
    second->waitForWork(-1);
    EXPECT_EQ(first->state(), StateOpen);
    EXPECT_EQ(second->state(), StateOpen);
    EXPECT_TRUE(first->errors().isEmpty()) << first->errors().value(0).toStdString();
    EXPECT_TRUE(second->errors().isEmpty()) << second->errors().value(0).toStdString();
    QStringList numbers;
    for (auto rs = watcher->openRecordset(QStringLiteral("select VIID from L order by VIID")); !rs->eof(); rs->moveNext())
        numbers << rs->fields()[0].toString();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

// A write whose transaction first names the resources it needs waits only
// for writes that need one of them (names compared without case) and for
// writes that name none (they hold the whole book); those wait for it. Here
// the first holds its transaction open (waiting on a lock the test holds).
TEST_F(PostgresBook, WritesThatNameTheirResourcesWaitOnlyForTheirOwn)
{
    auto holder = open();
    auto first = open();
    auto other = open();
    auto same = open();
    auto whole = open();
    auto watcher = open();
    holder->execute(QStringLiteral("select pg_advisory_lock(42)"));
    const QString save = QStringLiteral("BEGIN TRAN\r\n%1insert into L(VIID) values ('%2');\r\n%3COMMIT TRAN");
    auto claim = [](const char* resource) {
        return QStringLiteral("Exec sp_getapplock @Resource='%1', @LockMode='Exclusive';\r\n").arg(QLatin1String(resource));
    };
    const QString waiting = QStringLiteral("select count(*) from pg_locks where locktype='advisory' and not granted and "
                                           "database=(select oid from pg_database where datname=current_database())");
    first->beginExecute(save.arg(claim("sn|a"), QStringLiteral("a1"), QStringLiteral("select pg_advisory_xact_lock(42);\r\n")));
    ASSERT_TRUE(eventually(*first, [&] { return value(*watcher, waiting).toInt() == 1; }));
    // Another resource: at once; so is a shared claim (a log-in's).
    other->execute(save.arg(claim("sn|b"), QStringLiteral("b1"), QString()));
    EXPECT_EQ(value(*watcher, QStringLiteral("select count(*) from L where VIID='b1'")).toInt(), 1);
    other->execute(save.arg(QStringLiteral("Exec sp_getapplock @Resource='loginlog', @LockMode='Shared';\r\n"),
                            QStringLiteral("s1"), QString()));
    EXPECT_EQ(value(*watcher, QStringLiteral("select count(*) from L where VIID='s1'")).toInt(), 1);
    // The same resource, and the whole book: both wait.
    same->beginExecute(save.arg(claim("SN|A"), QStringLiteral("a2"), QString()));
    ASSERT_TRUE(eventually(*same, [&] { return value(*watcher, waiting).toInt() == 2; }));
    whole->beginExecute(save.arg(QString(), QStringLiteral("w"), QString()));
    ASSERT_TRUE(eventually(*whole, [&] { return value(*watcher, waiting).toInt() == 3; }));
    EXPECT_EQ(value(*watcher, QStringLiteral("select count(*) from L")).toInt(), 2);
    holder->execute(QStringLiteral("select pg_advisory_unlock(42)"));
    for (Connection* c : {first.get(), same.get(), whole.get()}) {
        c->waitForWork(-1);
        EXPECT_TRUE(c->errors().isEmpty()) << c->errors().value(0).toStdString();
    }
    EXPECT_EQ(value(*watcher, QStringLiteral("select count(*) from L")).toInt(), 5);
}

// A transaction takes the resources it names in one order, whatever order
// its statements name them in: of two saves naming the same two resources
// crosswise, neither can hold one while it waits for the other's. Here a
// holder keeps one of them; a save naming both, in either order, holds the
// same ones while it waits for it (none, or the one that comes first).
TEST_F(PostgresBook, ResourcesAreTakenInOneOrderWhateverOrderTheyAreNamed)
{
    auto gate = open();
    auto holder = open();
    auto saver = open();
    auto watcher = open();
    const int saverProcess = value(*saver, QStringLiteral("select pg_backend_pid()")).toInt();
    auto claim = [](const char* resource) {
        return QStringLiteral("Exec sp_getapplock @Resource='%1', @LockMode='Exclusive';\r\n").arg(QLatin1String(resource));
    };
    const QString save = QStringLiteral("BEGIN TRAN\r\n%1insert into L(VIID) values ('%2');\r\n%3COMMIT TRAN");
    const QString waiting = QStringLiteral("select count(*) from pg_locks where locktype='advisory' and not granted and "
                                           "database=(select oid from pg_database where datname=current_database())");
    // The resources (two-key advisory locks) the saver holds.
    const QString held = QStringLiteral("select count(*) from pg_locks where locktype='advisory' and granted and "
                                        "objsubid=2 and pid=%1")
                             .arg(saverProcess);
    QList<int> heldWhileWaiting;
    for (const auto& [named1, named2] : {std::pair{"stock|r|a", "stock|r|b"}, std::pair{"stock|r|b", "stock|r|a"}}) {
        SCOPED_TRACE(named1);
        // The holder keeps stock|r|a until the gate opens.
        gate->execute(QStringLiteral("select pg_advisory_lock(42)"));
        holder->beginExecute(save.arg(claim("stock|r|a"), QStringLiteral("h"), QStringLiteral("select pg_advisory_xact_lock(42);\r\n")));
        ASSERT_TRUE(eventually(*holder, [&] { return value(*watcher, waiting).toInt() == 1; }));
        saver->beginExecute(save.arg(claim(named1) + claim(named2), QStringLiteral("s"), QString()));
        ASSERT_TRUE(eventually(*saver, [&] { return value(*watcher, waiting).toInt() == 2; }))
            << "the save did not wait for the holder's resource";
        heldWhileWaiting << value(*watcher, held).toInt();
        gate->execute(QStringLiteral("select pg_advisory_unlock(42)"));
        for (Connection* c : {holder.get(), saver.get()}) {
            c->waitForWork(-1);
            EXPECT_TRUE(c->errors().isEmpty()) << c->errors().value(0).toStdString();
        }
    }
    ASSERT_EQ(heldWhileWaiting.size(), 2);
    EXPECT_EQ(heldWhileWaiting[0], heldWhileWaiting[1]);
    EXPECT_EQ(value(*watcher, QStringLiteral("select count(*) from L")).toInt(), 4);
}

// A statement that runs longer than the command time-out is ended by the
// server and reported as a time-out, not as a stop by the user.
TEST_F(PostgresBook, StatementTimeoutIsReported)
{
    auto c = open();
    c->setCommandTimeout(plat::db::Connection::kDefaultCommandTimeout);  // the test run's default is longer
    try {
        // The time-out of this one statement is a millisecond.
        c->execute(QStringLiteral("SET statement_timeout = 1;\r\nselect pg_sleep(5)"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Timeout) << e.message().toStdString();
    }
    // The connection's own time-out holds again.
    EXPECT_EQ(value(*c, QStringLiteral("show statement_timeout")).toString(), QStringLiteral("30s"));
    c->setCommandTimeout(0);
    EXPECT_EQ(value(*c, QStringLiteral("show statement_timeout")).toString(), QStringLiteral("0"));
}

// A server that accepts the connection and never answers: opening goes on
// until it is stopped, and then ends at once.
// The sessions of the book's database on the server, but `except`'s own.
QList<int> sessionsBut(Connection& except)
{
    QList<int> pids;
    auto rs = except.openRecordset(QStringLiteral(
        "select pid from pg_stat_activity where datname = current_database() and pid <> pg_backend_pid() order by pid"));
    for (; !rs->eof(); rs->moveNext()) pids << rs->fields()[0].toInt();
    return pids;
}

int backendOf(Connection& c) { return testdb::firstValue(c, QStringLiteral("select pg_backend_pid()")).toInt(); }

// The server process a read apart runs on.
int backendApart(Connection& c)
{
    auto rs = c.openRecordsetApart(QStringLiteral("select pg_backend_pid()"));
    return rs->eof() ? 0 : rs->fields()[0].toInt();
}

// The lists of a log-in read on one session of their own, opened ahead
// with the log-in's own address and login: a list that comes while it is
// still being opened waits for that opening (the session it reads on is
// the one kept afterwards, no second one is made), and later lists take it
// ready. Getting it ready again while it is kept opens nothing.
TEST_F(PostgresBook, ListsReadOnOneSessionOpenedAheadWithTheLogInsOwnLogin)
{
    auto admin = open();
    auto c = open(builderString(database, QStringLiteral("Zelvo spare")));
    const int own = backendOf(*c);
    c->prepareApart();
    const int apart = backendApart(*c);
    EXPECT_NE(apart, own);
    EXPECT_EQ(sessionsBut(*admin), (QList<int>{qMin(own, apart), qMax(own, apart)}));
    EXPECT_EQ(backendApart(*c), apart);
    c->prepareApart();
    EXPECT_EQ(backendApart(*c), apart);
    EXPECT_EQ(sessionsBut(*admin).size(), 2);
    auto rs = admin->openRecordset(QStringLiteral("select usename, application_name from pg_stat_activity where pid = %1").arg(apart));
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->fields()[0].toString(), qEnvironmentVariable("ZELVO_TEST_PG_USER"));
    EXPECT_EQ(rs->fields()[1].toString(), QStringLiteral("Zelvo spare"));
}

// A list that goes on reading keeps the spare it took: the session of the
// next list is opened ahead meanwhile, so that list takes it ready; once
// the first list is read, one spare is kept again.
TEST_F(PostgresBook, AListOpenedWhileAnotherReadsTakesASpareOpenedMeanwhile)
{
    auto admin = open();
    admin->execute(QStringLiteral("create table R (n int); insert into R select generate_series(1, 3000)"));
    auto c = open();
    const int own = backendOf(*c);
    c->prepareApart();
    auto first = c->openRecordsetApart(QStringLiteral("select n, pg_backend_pid() from R order by n"));
    ASSERT_FALSE(first->eof());
    const int reading = first->fields()[1].toInt();
    EXPECT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return sessionsBut(*admin).size() == 3; })) << sessionsBut(*admin).size();
    const QList<int> ahead = sessionsBut(*admin);
    const int next = backendApart(*c);
    EXPECT_TRUE(ahead.contains(next));
    EXPECT_NE(next, reading);
    EXPECT_NE(next, own);
    int read = 0;
    for (; !first->eof(); first->moveNext()) ++read;
    EXPECT_EQ(read, 3000);
    first.reset();
    EXPECT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return sessionsBut(*admin).size() == 2; })) << sessionsBut(*admin).size();
}

// Where no session apart may be had, a list still reads: on the book's own
// session, with the reason in the log (once, not at every list), and
// nothing is left connected on the server.
TEST_F(PostgresBook, ListsReadOnTheBooksOwnSessionWhenTheServerHasNoSessionToSpare)
{
    auto admin = open();
    admin->execute(QStringLiteral("create table R (n int); insert into R select generate_series(1, 3000)"));
    const struct {
        const char* name;
        std::function<void()> refuse, allow;
        const char* logged;
    } cases[] = {
        {"the database takes no more connections",
         [&] { admin->execute(QStringLiteral("alter database \"%1\" connection limit 2").arg(database)); },
         [&] { admin->execute(QStringLiteral("alter database \"%1\" connection limit -1").arg(database)); },
         "too many connections"},
        {"the server has too few connections free for log-ins", [] { setApartConnectionReserve(1.0); },
         [] { setApartConnectionReserve(kApartReserveShare); }, "kept for log-ins"},
    };
    for (const auto& refusal : cases) {
        SCOPED_TRACE(refusal.name);
        auto c = open();
        const int own = backendOf(*c);
        refusal.refuse();
        testsupport::LogLines log;
        for (bool ahead : {true, false}) {
            if (ahead) c->prepareApart();
            auto rows = c->openRecordsetApart(QStringLiteral("select n, pg_backend_pid() from R order by n"));
            int read = 0;
            for (; !rows->eof(); rows->moveNext(), ++read) {
                ASSERT_EQ(rows->fields()[0].toInt(), read + 1);
                ASSERT_EQ(rows->fields()[1].toInt(), own);
            }
            EXPECT_EQ(read, 3000);
        }
        refusal.allow();
        EXPECT_EQ(log.lines().filter(QString::fromUtf8(refusal.logged)).size(), 1) << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return sessionsBut(*admin) == QList<int>{own}; })) << sessionsBut(*admin).size();
    }
}

// A list of the 3000 rows of R read apart as the window reads it: the rows
// read, -1 when one came out of order.
int readWhole(Connection& c)
{
    auto rows = c.openRecordsetApart(QStringLiteral("select n from R order by n"));
    int read = 0;
    for (; !rows->eof(); rows->moveNext(), ++read)
        if (rows->fields()[0].toInt() != read + 1) return -1;
    return read;
}

// A log-in holds one server connection between its reads: the spare a list
// read on is closed once nobody has read on it for a while, and the next
// list opens one again. So a server with few connections free holds its
// log-ins: ten of them on a database that takes twelve connections read
// their lists one after another, and an eleventh log-in still reads its
// list (on its own session once the server has none to spare).
TEST_F(PostgresBook, ASpareNobodyReadsOnIsClosedSoLogInsHoldOneConnectionEach)
{
    auto admin = open();
    admin->execute(QStringLiteral("create table R (n int); insert into R select generate_series(1, 3000)"));
    setApartLinger(300);
    struct Linger {
        ~Linger()
        {
            setApartLinger(10000);
        }
    } restore;
    auto c = open();
    const int own = backendOf(*c);
    c->prepareApart();
    const int first = backendApart(*c);
    EXPECT_NE(first, own);
    EXPECT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return sessionsBut(*admin) == QList<int>{own}; })) << sessionsBut(*admin).size();
    const int second = backendApart(*c);
    EXPECT_NE(second, own);
    EXPECT_NE(second, first);
    EXPECT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return sessionsBut(*admin) == QList<int>{own}; })) << sessionsBut(*admin).size();
    c.reset();
    EXPECT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return sessionsBut(*admin).isEmpty(); }));

    admin->execute(QStringLiteral("alter database \"%1\" connection limit 12").arg(database));
    struct Unlimit {
        Connection& admin;
        QString database;
        ~Unlimit() { admin.execute(QStringLiteral("alter database \"%1\" connection limit -1").arg(database)); }
    } unlimit{*admin, database};
    testsupport::LogLines log;
    std::vector<std::unique_ptr<Connection>> users;
    for (int i = 0; i < 11; ++i) {
        SCOPED_TRACE(i);
        users.push_back(open());
        users.back()->prepareApart();
        EXPECT_EQ(readWhole(*users.back()), 3000);
        if (i < 10) {
            EXPECT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return sessionsBut(*admin).size() == qsizetype(users.size()); })) << sessionsBut(*admin).size();
        }
    }
    for (auto& u : users) EXPECT_EQ(readWhole(*u), 3000);
    EXPECT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return sessionsBut(*admin).size() == qsizetype(users.size()); })) << sessionsBut(*admin).size();
}

// A server with few connections free (the ctest entry db.small-server runs
// these on a server of max_connections 20; elsewhere they fill whatever
// server they get, so the parallel run leaves them out): the free ones
// are taken by idle log-ins until as many are left as a case needs.
class PostgresFewConnections : public PostgresBook {
protected:
    void TearDown() override
    {
        fillers.clear();
        PostgresBook::TearDown();
    }
    // Connections a log-in may still open on the server, counted as the
    // engine counts them; `besides`, a session the engine may give up at
    // any moment, counted as free.
    static int freeConnections(Connection& admin, int besides = 0)
    {
        return value(admin, QStringLiteral("select current_setting('max_connections')::int - "
                                           "current_setting('superuser_reserved_connections')::int - "
                                           "coalesce(current_setting('reserved_connections', true)::int, 0) - "
                                           "(select count(*) from pg_stat_activity where datid is not null and "
                                           "pid <> %1 and (backend_type is null or backend_type = 'client backend'))")
                                .arg(besides))
            .toInt();
    }
    // Idle log-ins until `left` connections are free (besides `besides`),
    // counted again after each: the engine's spares and the sessions that
    // just ended change the count while the server fills.
    void fillUntil(Connection& admin, int left, int besides = 0)
    {
        for (int free = freeConnections(admin, besides); free > left; free = freeConnections(admin, besides))
            fillers.push_back(open());
        ASSERT_EQ(freeConnections(admin, besides), left);
    }
    std::vector<std::unique_ptr<Connection>> fillers;
};

// A user's lists while others save: two reads of the 3000 rows of R, each
// interrupted twice by a save of the user's own; what went wrong, or empty.
QString readListsAndSave(Connection& c, int user)
{
    try {
        c.prepareApart();
        for (int round = 0; round < 2; ++round) {
            auto rows = c.openRecordsetApart(QStringLiteral("select n from R order by n"));
            int read = 0;
            for (; !rows->eof(); rows->moveNext(), ++read) {
                if (rows->fields()[0].toInt() != read + 1)
                    return QStringLiteral("row %1 read as %2").arg(read + 1).arg(rows->fields()[0].toInt());
                if (read == 100 || read == 2000)
                    c.execute(QStringLiteral("insert into L (VIID, Note) values ('u%1', 'saved while a list reads')").arg(user));
            }
            if (read != 3000) return QStringLiteral("the list ended after %1 of 3000 rows").arg(read);
        }
        const int saved = testdb::firstValue(c, QStringLiteral("select count(*) from L where VIID = 'u%1'").arg(user)).toInt();
        if (saved != 4) return QStringLiteral("%1 of 4 saves kept").arg(saved);
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

// Three users read lists at once and save in the middle of them while the
// server has a few connections free, one, or none: every list reads all
// its rows in order (apart while a read leaves the log-ins' reserve free,
// else on the user's own session), every save is kept, and afterwards the
// users hold their own sessions alone, so a log-in still gets in where the
// server had room for one. Where a list's connection would take the
// log-ins' reserve (or the as many again left for the lists other users
// open at the same moment), or none is free, the server is asked for
// none: the room is counted on the user's own session first, so a list
// never holds one of the last connections for a moment (the moment another
// user's log-in finds the server full) nor is refused one; each user says
// so once, naming the free connections as they are.
TEST_F(PostgresFewConnections, ListsReadWholeAndSavesGoOnWhileTheServerHasFewConnectionsFree)
{
    auto admin = open();
    admin->execute(QStringLiteral("create table R (n int); insert into R select generate_series(1, 3000)"));
    const struct {
        const char* name;
        int free;
        bool asksForNone;
    } cases[] = {
        {"room to read apart, too little to keep a session for the next list", 3, false},
        {"the log-ins' reserve and one more free", 2, true},
        {"only the log-ins' reserve free", 1, true},
        {"no connection free", 0, true},
    };
    for (const auto& room : cases) {
        SCOPED_TRACE(room.name);
        std::vector<std::unique_ptr<Connection>> users;
        for (int i = 0; i < 3; ++i) users.push_back(open());
        fillUntil(*admin, room.free);
        testsupport::LogLines log;
        std::vector<QString> wrong(users.size());
        std::vector<std::thread> readers;
        for (size_t i = 0; i < users.size(); ++i)
            readers.emplace_back([&, i] { wrong[i] = readListsAndSave(*users[i], int(i)); });
        for (std::thread& t : readers) t.join();
        for (size_t i = 0; i < users.size(); ++i) EXPECT_EQ(wrong[i], QString()) << "user " << i;
        if (room.asksForNone) {
            const QStringList said = log.lines();
            const QStringList refusals = said.filter(QStringLiteral("列表读取连接不可用"));
            EXPECT_EQ(refusals.size(), qsizetype(users.size())) << said.join(u'\n').toStdString();
            for (const QString& line : refusals)
                EXPECT_TRUE(line.contains(QStringLiteral("the server has %1 of its").arg(room.free))) << line.toStdString();
            EXPECT_TRUE(said.filter(QLatin1String("too many clients")).isEmpty()) << said.join(u'\n').toStdString();
            EXPECT_TRUE(said.filter(QLatin1String("connection slots are reserved")).isEmpty()) << said.join(u'\n').toStdString();
        }
        EXPECT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return freeConnections(*admin) == room.free; })) << freeConnections(*admin);
        if (room.free > 0) {
            EXPECT_NO_THROW(open());
            EXPECT_TRUE(log.lines().filter(QStringLiteral("连接已满")).isEmpty()) << log.lines().join(u'\n').toStdString();
        }
        users.clear();
        fillers.clear();
        admin->execute(QStringLiteral("delete from L"));
        // The next case counts the free connections: these have left first.
        EXPECT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return sessionsBut(*admin).isEmpty(); })) << sessionsBut(*admin).size();
    }
}

// A session kept for the next list on a roomy server is given up within
// a look or two once the server fills up, not at the end of its ten idle
// seconds: the log-ins that come meanwhile take its place.
TEST_F(PostgresFewConnections, ASpareKeptIdleIsGivenUpOnceTheServerFillsSoLogInsGetIn)
{
    // Kept far longer than the test waits: a spare that goes goes for the
    // room the server lacks, not for its idle time.
    setApartLinger(3600 * 1000);
    struct Linger {
        ~Linger() { setApartLinger(10000); }
    } restore;
    auto admin = open();
    auto c = open();
    const int own = backendOf(*c);
    c->prepareApart();
    ASSERT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return sessionsBut(*admin).size() == 2; })) << sessionsBut(*admin).size();
    const int spare = [&] {
        QList<int> pids = sessionsBut(*admin);
        pids.removeAll(own);
        return pids.value(0);
    }();
    ASSERT_NE(spare, 0);
    // Two free while the spare is kept; the engine may give it up while the
    // server fills (once a quarter of it is no longer free): it then counts
    // as free.
    fillUntil(*admin, 3, spare);
    EXPECT_TRUE(holdsWithin(120, [&] { return !sessionsBut(*admin).contains(spare); }))
        << "the spare kept idle was not given up on a full server within 120 s";
    EXPECT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return freeConnections(*admin) == 3; })) << freeConnections(*admin);
    std::vector<std::unique_ptr<Connection>> late;
    for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(late.push_back(open())) << "log-in " << i;
}

// A log-in that finds the server without a free connection waits for one
// to end (the lists' sessions apart end with their reads) instead of being
// refused, and says so in the log.
TEST_F(PostgresFewConnections, ALogInThatFindsTheServerFullGetsInOnceAConnectionEnds)
{
    auto admin = open();
    fillUntil(*admin, 0);
    testsupport::LogLines log;
    std::unique_ptr<Connection> late;
    QString refused;
    std::thread logIn([&] {
        try {
            late = open();
        } catch (const DbError& e) {
            refused = e.message();
        }
    });
    const bool waited = holdsWithin(60, [&] { return !log.lines().filter(QStringLiteral("连接已满")).isEmpty(); });
    fillers.pop_back();
    logIn.join();
    EXPECT_TRUE(waited) << log.lines().join(u'\n').toStdString();
    EXPECT_TRUE(refused.isEmpty()) << refused.toStdString();
    EXPECT_TRUE(late);
}

// A log-in that waits its whole connect limit on a full server is refused
// in the program's words, naming the server's reason.
TEST_F(PostgresFewConnections, ALogInThatFindsNoRoomWithinItsLimitIsRefusedInTheProgramsWords)
{
    auto admin = open();
    fillUntil(*admin, 0);
    try {
        open();
        ADD_FAILURE() << "a log-in got in on a full server";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("的连接已满, 等待 15 秒后仍无空出的连接, 无法登录帐套")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String("too many clients")) ||
                    e.message().contains(QLatin1String("remaining connection slots are reserved")))
            << e.message().toStdString();
    }
}

// A relay on loopback between the engine and the test server that holds
// every connection made to it while `hold` is on (its log-in then goes
// nowhere: the connection is opening for as long as the test wishes) and
// passes on the others, and those it held once let go. The password file
// names the server's port; a copy names the relay's too.
class HoldingRelay {
public:
    explicit HoldingRelay(int serverPort) : m_serverPort(serverPort)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listener, 16);
        socklen_t len = sizeof a;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        const QString passFile = qEnvironmentVariable("PGPASSFILE");
        QFile original(passFile);
        QByteArray lines = original.open(QIODevice::ReadOnly) ? original.readAll() : QByteArray();
        const QByteArray server = ':' + QByteArray::number(serverPort) + ':';
        for (const QByteArray& line : lines.split('\n'))
            if (line.contains(server)) lines += '\n' + QByteArray(line).replace(server, ':' + QByteArray::number(m_port) + ':');
        QFile copy(m_folder.filePath(QStringLiteral("pgpass")));
        copy.open(QIODevice::WriteOnly);
        copy.write(lines + '\n');
        copy.close();
        ::chmod(QFile::encodeName(copy.fileName()).constData(), 0600);
        m_passFile = passFile;
        qputenv("PGPASSFILE", QFile::encodeName(copy.fileName()));
        m_accepting = std::thread([this] { accept(); });
    }
    ~HoldingRelay()
    {
        m_stop = true;
        m_accepting.join();
        for (std::thread& t : m_pumps) t.join();
        for (int fd : m_held) ::close(fd);
        ::close(m_listener);
        qputenv("PGPASSFILE", QFile::encodeName(m_passFile));
    }
    QString address(const QString& database) const { return QStringLiteral("SRV:127.0.0.1,%1|%2").arg(m_port).arg(database); }
    void hold(bool on)
    {
        std::lock_guard g(m_lock);
        m_hold = on;
        if (on) return;
        for (int fd : m_held) pass(fd);
        m_held.clear();
    }
    int held() const
    {
        std::lock_guard g(m_lock);
        return int(m_held.size());
    }

private:
    void accept()
    {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard g(m_lock);
            if (m_hold) m_held.push_back(fd);
            else pass(fd);
        }
    }
    // `m_lock` held.
    void pass(int client)
    {
        m_pumps.emplace_back([this, client] {
            const int server = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(quint16(m_serverPort));
            if (::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
                char buffer[16384];
                for (bool open = true; open && !m_stop;) {
                    pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
                    if (::poll(p, 2, 50) <= 0) continue;
                    for (int i = 0; i < 2 && open; ++i) {
                        if (!p[i].revents) continue;
                        const ssize_t n = ::read(p[i].fd, buffer, sizeof buffer);
                        open = n > 0 && ::write(p[1 - i].fd, buffer, size_t(n)) == n;
                    }
                }
            }
            ::close(server);
            ::close(client);
        });
    }
    const int m_serverPort;
    int m_listener = -1;
    int m_port = 0;
    QTemporaryDir m_folder;
    QString m_passFile;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    bool m_hold = false;
    std::vector<int> m_held;
    std::vector<std::thread> m_pumps;
    std::thread m_accepting;
};

// Users whose lists count the same free connections at once open their
// lists' connections one at a time: while one user's list connection is
// still logging in (held by the relay: the server does not show it yet, as
// a busy server shows none for seconds), another user's list asks the
// server for none and reads whole on that user's own session; once the
// first is in, both users' lists read on connections of their own again.
// Before, each list counted the room, found it and opened a connection, and
// on a busy server the lists of many users filled it under the next log-ins.
TEST_F(PostgresFewConnections, ListsOfSeveralUsersOpenTheirConnectionsOneAtATime)
{
    auto admin = open();
    admin->execute(QStringLiteral("create table R (n int); insert into R select generate_series(1, 3000)"));
    HoldingRelay relay(qEnvironmentVariableIntValue("ZELVO_TEST_PG_PORT"));
    auto first = open(relay.address(database));
    auto second = open(relay.address(database));
    const int firstOwn = backendOf(*first), secondOwn = backendOf(*second);
    // The rows of R as a list reads them, and the server process they came from.
    const auto read = [](Connection& c, int& backend) {
        auto rows = c.openRecordsetApart(QStringLiteral("select n, pg_backend_pid() from R order by n"));
        int n = 0;
        for (; !rows->eof(); rows->moveNext(), ++n) {
            if (rows->fields()[0].toInt() != n + 1) return -1;
            backend = rows->fields()[1].toInt();
        }
        return n;
    };
    relay.hold(true);
    int firstRows = 0, firstBackend = 0;
    std::thread firstList([&] { firstRows = read(*first, firstBackend); });
    const bool opening = holdsWithin(60, [&] { return relay.held() == 1; });
    testsupport::LogLines log;
    int secondRows = 0, secondBackend = 0;
    if (opening) secondRows = read(*second, secondBackend);
    const int heldMeanwhile = relay.held();
    relay.hold(false);
    firstList.join();
    ASSERT_TRUE(opening) << "the first user's list opened no connection of its own within 60 s";
    EXPECT_EQ(heldMeanwhile, 1) << "the second user's list opened a connection while the first one's was still logging in";
    EXPECT_EQ(secondRows, 3000);
    EXPECT_EQ(secondBackend, secondOwn);
    EXPECT_EQ(log.lines().filter(QStringLiteral("另一用户的列表正在打开连接")).size(), 1) << log.lines().join(u'\n').toStdString();
    EXPECT_EQ(firstRows, 3000);
    EXPECT_NE(firstBackend, firstOwn);
    // The turn was given back: the second user's next list reads apart.
    EXPECT_EQ(read(*second, secondBackend), 3000);
    EXPECT_NE(secondBackend, secondOwn);
    EXPECT_NE(secondBackend, 0);
}

// Users read lists over and over (apart, on sessions opened and closed
// for each read while the server has room for them) while others log in
// until the server is full: every log-in gets in, every list reads whole,
// and afterwards the readers hold their own sessions alone.
TEST_F(PostgresFewConnections, LogInsGetInWhileOtherUsersReadLists)
{
    auto admin = open();
    admin->execute(QStringLiteral("create table R (n int); insert into R select generate_series(1, 3000)"));
    std::vector<std::unique_ptr<Connection>> readers;
    for (int i = 0; i < 3; ++i) readers.push_back(open());
    constexpr int kLate = 4;
    fillUntil(*admin, kLate);
    std::atomic<bool> stop{false};
    std::vector<std::atomic<int>> lists(readers.size()), wrong(readers.size());
    std::vector<std::thread> reading;
    for (size_t i = 0; i < readers.size(); ++i)
        reading.emplace_back([&, i] {
            try {
                readers[i]->prepareApart();
                while (!stop) ++(readWhole(*readers[i]) == 3000 ? lists[i] : wrong[i]);
            } catch (const DbError&) {
                ++wrong[i];
            }
        });
    // Each reader reads two lists more from a moment on.
    auto twoMoreLists = [&] {
        std::vector<int> from;
        for (const auto& n : lists) from.push_back(n);
        return holdsWithin(60, [&] {
            for (size_t i = 0; i < lists.size(); ++i)
                if (lists[i] < from[i] + 2) return false;
            return true;
        });
    };
    const bool readBefore = twoMoreLists();
    QStringList refused;
    std::vector<std::unique_ptr<Connection>> late;
    for (int i = 0; i < kLate; ++i) {
        try {
            late.push_back(open());
        } catch (const DbError& e) {
            refused << e.message();
        }
    }
    const bool readAfter = twoMoreLists();
    stop = true;
    for (std::thread& t : reading) t.join();
    EXPECT_TRUE(readBefore) << "the readers did not read";
    EXPECT_TRUE(readAfter) << "the readers stopped reading once the server was full";
    EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();
    for (size_t i = 0; i < readers.size(); ++i) EXPECT_EQ(wrong[i], 0) << "reader " << i;
    EXPECT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return freeConnections(*admin) == 0; })) << freeConnections(*admin);
}

// A spare the server has dropped (restarted, or ended it as idle) is found
// gone and opened again: ahead when the keep-alive round gets it ready, or
// for the list that finds it gone; the list does not fail.
TEST_F(PostgresBook, ASpareTheServerDroppedIsOpenedAgainRatherThanFailingAList)
{
    auto admin = open();
    auto c = open();
    const int own = backendOf(*c);
    auto spare = [&] {
        QList<int> pids = sessionsBut(*admin);
        pids.removeAll(own);
        return pids.size() == 1 ? pids.first() : 0;
    };
    auto drop = [&](int pid) {
        ASSERT_NE(pid, 0);
        EXPECT_TRUE(value(*admin, QStringLiteral("select pg_terminate_backend(%1)").arg(pid)).toBool());
        EXPECT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return spare() == 0; }));
    };
    c->prepareApart();
    // A list waits for the opening: the spare is ready (not only connected).
    const int first = backendApart(*c);
    EXPECT_EQ(spare(), first);
    drop(first);
    // As the keep-alive rounds do: a round that comes while the spare's
    // room is being looked at (and the drop found) leaves it to the next.
    ASSERT_TRUE(holdsWithin(kWaitLimitSeconds, [&] {
        if (spare() != 0) return true;
        c->prepareApart();
        return false;
    }));
    const int second = backendApart(*c);
    EXPECT_NE(second, first);
    EXPECT_EQ(spare(), second);
    drop(second);
    const int third = backendApart(*c);
    EXPECT_NE(third, 0);
    EXPECT_NE(third, own);
    EXPECT_NE(third, second);
    EXPECT_EQ(spare(), third);
}

// The spare ends with the log-in (closed apart), with the book's connection
// and with the program (the connection destroyed), also while it is still
// being opened.
TEST_F(PostgresBook, TheSpareEndsWithTheLogInTheConnectionAndTheProgram)
{
    auto admin = open();
    for (const auto& e : testdb::kApartEnds) {
        for (bool ready : {true, false}) {
            SCOPED_TRACE(std::string(e.name) + (ready ? ", spare ready" : ", spare being opened"));
            auto c = open();
            c->prepareApart();
            if (ready) {
                ASSERT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return sessionsBut(*admin).size() == 2; }));
            }
            e.end(c);
            EXPECT_TRUE(holdsWithin(kWaitLimitSeconds, [&] { return sessionsBut(*admin).size() == e.left; }));
            if (e.left == 1) {
                EXPECT_NE(backendApart(*c), backendOf(*c));
            }
        }
    }
}

// A log-in whose connection the server has taken but not yet let in (a
// busy server: the relay holds the log-in there) waits past its connect
// limit, noting that it goes on waiting, and gets in once the server
// answers; a server that stays silent is given up after the patience's
// limits with the program's own words. Before, the log-in gave up at its
// limit whatever the server was doing, as for a server that is down.
TEST_F(PostgresBook, ALogInWaitsBoundedlyPastItsLimitForABusyServer)
{
    const struct {
        const char* name;
        bool answers;
    } cases[] = {{"the server answers after the limit", true}, {"the server stays silent", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HoldingRelay relay(qEnvironmentVariableIntValue("ZELVO_TEST_PG_PORT"));
        relay.hold(true);
        testsupport::LogLines log;
        std::unique_ptr<Engine> engine = postgresEngineKind().createEngine();
        const QString target = *postgresEngineKind().target(relay.address(database));
        std::atomic<bool> ended{false};
        QString error;
        DbErrorKind kind = DbErrorKind::Statement;
        std::thread opening([&] {
            // A limit of 2 s: the server's answer after the release has the
            // rest of the patience (6 s) on a busy machine.
            try {
                engine->open(target, 2);
            } catch (const DbError& e) {
                error = e.message();
                kind = e.kind();
            }
            ended = true;
        });
        const bool waitsOn = holdsWithin(60, [&] {
            return ended || !log.lines().filter(QStringLiteral("已接受连接但应答缓慢, 登录继续等待")).isEmpty();
        });
        const bool endedByThen = ended;
        if (c.answers) relay.hold(false);
        opening.join();
        ASSERT_TRUE(waitsOn) << "the log-in neither went on waiting nor ended within 60 s";
        EXPECT_FALSE(endedByThen) << "the log-in gave up at its limit: " << error.toStdString();
        if (c.answers) {
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            std::unique_ptr<Cursor> rows = engine->query(QStringLiteral("select 1"), 5);
            ASSERT_TRUE(rows->next());
            EXPECT_EQ(rows->value(0).toInt(), 1);
        } else {
            EXPECT_EQ(kind, DbErrorKind::Timeout);
            EXPECT_TRUE(error.contains(QStringLiteral("已接受连接, 但 8 秒内未完成登录 (服务器忙碌或无应答), 无法登录帐套"))) << error.toStdString();
        }
    }
}

TEST_F(PostgresBook, StopEndsConnectingToASilentServer)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    Connection c(QStringLiteral("SRV:127.0.0.1,%1|nothing").arg(ntohs(a.sin_port)));
    c.beginOpen();
    EXPECT_TRUE(c.state() & StateConnecting);
    c.cancel();
    c.waitForWork(-1);
    EXPECT_EQ(c.state(), StateClosed);
    EXPECT_EQ(c.errors().value(0), QStringLiteral("Operation cancelled."));
    ::close(listener);
}

}  // namespace

}  // namespace PostgresConnectionTestFile
