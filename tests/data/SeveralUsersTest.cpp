// Several users in one account book, each with a data connection of their
// own.

#include <thread>

#include "Recording.h"
#include "TestBook.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "data/SqlText.h"

namespace SeveralUsersTestFile {

namespace {

class SeveralUsers : public TestBook {};
ZELVO_ON_BOTH_ENGINES(SeveralUsers);

// Two users save at the same moment, each a number computed as "count + 1"
// inside the saving transaction: no number is given twice, none is lost.
TEST_P(SeveralUsers, CountPlusOneNumbersSavedAtOnceNeverCollide)
{
    constexpr int kSaves = 30;
    ComPtr<ISqlAdoConn> users[2] = {connect(), connect()};
    int failures[2] = {0, 0};
    auto work = [&](int user) {
        ISqlAdoConn* c = users[user].get();
        for (int i = 0; i < kSaves; ++i) {
            const QString save = Format(QStringLiteral("insert into DbValue(IID,FdName,StrValue) select %0:s,'SN',"
                                                       "cast(Count(1)+1 as nvarchar(20)) From DbValue where FdName='SN';"),
                                        {c->GuidToSQL(TGUID::create())});
            if (c->ExecuteTrans(save) != S_OK) ++failures[user];
        }
    };
    std::thread first(work, 0);
    std::thread second(work, 1);
    first.join();
    second.join();
    EXPECT_EQ(failures[0] + failures[1], 0);
    EXPECT_EQ(count(QStringLiteral("select Count(1) From DbValue where FdName='SN'")), 2 * kSaves);
    EXPECT_EQ(count(QStringLiteral("select Count(distinct StrValue) From DbValue where FdName='SN'")), 2 * kSaves);
    QStringList numbers;
    conn->QueryStrings(QStringLiteral("select StrValue From DbValue where FdName='SN'"), numbers);
    for (int n = 1; n <= 2 * kSaves; ++n) EXPECT_TRUE(numbers.contains(QString::number(n))) << n;
}

// One user's change is seen by the other at once, and the optimistic probe
// of the other's stale copy finds nothing.
TEST_P(SeveralUsers, ChangeOfOneUserIsSeenByTheOther)
{
    ComPtr<ISqlAdoConn> other = connect();
    const QString id = conn->GuidToSQL(zelvo::schema::kAdministratorID);
    const Variant read = other->QueryValue(QStringLiteral("select ModifiedTime From Audit where IID=%1").arg(id));
    ASSERT_EQ(read.type(), VarType::Date);
    const QString probe = QStringLiteral("select Count(1) From Audit where IID=%1  and  ModifiedTime=%2;");
    EXPECT_EQ(other->QueryValue(probe.arg(id, other->DateTimeToSQL(read.toDateTime()))).toInt(), 1);
    // The first user saves a little later than the row was made.
    ASSERT_EQ(conn->ExecuteTrans(QStringLiteral("update Audit set Comments='changed',ModifiedTime=%1 where IID=%2;")
                                     .arg(conn->DateTimeToSQL(TDateTime(read.toDateTime().value + 1.0 / 86400)), id)),
              S_OK);
    EXPECT_EQ(other->QueryValue(probe.arg(id, other->DateTimeToSQL(read.toDateTime()))).toInt(), 0);
    EXPECT_EQ(other->QueryValue(QStringLiteral("select Comments From Audit where IID=%1").arg(id)).toString(), QStringLiteral("changed"));
}

// The log-in marks its session; the live-session query of the other users
// finds it while it is open (on PostgreSQL; SQLite keeps no session list and
// answers the on-line question from the log-in rows).
TEST_P(SeveralUsers, LogInMarksItsSessionForTheLiveSessionQuery)
{
    const TGUID login = TGUID::literal("{00112233-4455-6677-8899-AABBCCDDEEFF}");
    EXPECT_EQ(ContextInfoSQL(login), QStringLiteral("SET CONTEXT_INFO 0x33221100554477668899AABBCCDDEEFF"));
    ComPtr<ISqlAdoConn> user = connect();
    ASSERT_EQ(user->Execute(ContextInfoSQL(login)), S_OK);
    if (!postgres()) return;
    const QString live = QStringLiteral("SELECT Count(1)  FROM master.dbo.sysprocesses WHERE cast(context_info as uniqueidentifier)=%0:s");
    EXPECT_EQ(conn->QueryValue(Format(live, {conn->GuidToSQL(login)})).toInt(), 1);
    EXPECT_EQ(conn->QueryValue(Format(live, {conn->GuidToSQL(TGUID::create())})).toInt(), 0);
    const Variant last = conn->QueryValue(Format(QStringLiteral("SELECT last_batch  FROM master.dbo.sysprocesses WHERE "
                                                                "cast(context_info as uniqueidentifier)=%0:s"),
                                                 {conn->GuidToSQL(login)}));
    EXPECT_EQ(last.type(), VarType::Date);

    // The same log-in (every book's built-in Administrator has one IID) in
    // another book on the same server is not on line in this one.
    const QString otherBook = testdb::Databases::instance().copyOf(QStringLiteral("account-book"), [](const QString& a) {
        zelvo::schema::CreateAccountBook(a, {QStringLiteral("Test book")});
    });
    {
        auto ado = std::make_shared<TADOConnection>(otherBook);
        ado->open();
        ComPtr<ISqlAdoConn> elsewhere = TAdoMsSqlDataConnBuilder{QString(), ado, otherBook}.Build();
        ASSERT_EQ(elsewhere->Execute(ContextInfoSQL(login)), S_OK);
        EXPECT_EQ(conn->QueryValue(Format(live, {conn->GuidToSQL(login)})).toInt(), 1);
    }
    testdb::Databases::instance().drop(otherBook);
}

// Rows read a few at a time (as a window reads the rest of a list it shows)
// do not hold the connection: its user saves meanwhile, also after another
// user has saved, and the read goes on to the end with the rows as they were
// when it began. Dropped half-way, the read leaves nothing open behind it.
TEST_P(SeveralUsers, RowsReadApartLeaveTheConnectionFreeToSave)
{
    // More rows than the server's first portion.
    constexpr int kRows = 3000;
    auto insert = [](ISqlAdoConn* c, int first, int n) {
        QStringList rows;
        for (int i = first; i < first + n; ++i)
            rows << QStringLiteral("(%1,'Apart','%2')").arg(c->GuidToSQL(TGUID::create())).arg(i, 5, 10, QChar(u'0'));
        return c->ExecuteTrans(QStringLiteral("insert into DbValue(IID,FdName,StrValue) values ") + rows.join(u',') + u';');
    };
    for (int first = 0; first < kRows; first += 500) ASSERT_EQ(insert(conn.get(), first, 500), S_OK);
    ComPtr<ISqlAdoConn> other = connect();
    const QString list = QStringLiteral("select StrValue From DbValue where FdName='Apart' order by StrValue");

    std::unique_ptr<TADORecordset> rows = conn->OpenRecordsetApart(list);
    int read = 0;
    QString last;
    for (; read < 10 && !rows->eof(); ++read, rows->moveNext()) last = rows->fields()[0].toString();
    ASSERT_EQ(read, 10);
    ASSERT_EQ(insert(other.get(), kRows, 1), S_OK);
    ASSERT_EQ(insert(conn.get(), kRows + 1, 1), S_OK);
    for (; !rows->eof(); ++read, rows->moveNext()) {
        const QString value = rows->fields()[0].toString();
        EXPECT_LT(last, value);
        last = value;
    }
    EXPECT_EQ(read, kRows);
    EXPECT_EQ(last, QStringLiteral("02999"));
    EXPECT_EQ(count(QStringLiteral("select Count(1) From DbValue where FdName='Apart'")), kRows + 2);

    // Dropped after its first row; the next read apart and a save go on.
    rows = conn->OpenRecordsetApart(list);
    ASSERT_FALSE(rows->eof());
    rows.reset();
    ASSERT_EQ(insert(conn.get(), kRows + 2, 1), S_OK);
    rows = conn->OpenRecordsetApart(QStringLiteral("select Count(1) From DbValue where FdName='Apart'"));
    ASSERT_FALSE(rows->eof());
    EXPECT_EQ(rows->fields()[0].toInt(), kRows + 3);
    rows.reset();
    // A statement the engine refuses fails at once, and the reads after it work.
    EXPECT_THROW(conn->OpenRecordsetApart(QStringLiteral("select NoSuchColumn From DbValue")), plat::db::DbError);
    rows = conn->OpenRecordsetApart(QStringLiteral("select Count(1) From DbValue where FdName='Apart'"));
    ASSERT_FALSE(rows->eof());
    EXPECT_EQ(rows->fields()[0].toInt(), kRows + 3);
}

// A session the server ends is reported lost at the next statement, and the
// account book's keep-alive (close, open) makes a new one.
class PostgresSeveralUsers : public TestBook {
protected:
    DbEngine engine() const override { return DbEngine::PostgreSQL; }
};

TEST_F(PostgresSeveralUsers, ConnectionEndedByTheServerIsReportedLostAndTheKeepAliveReconnects)
{
    plat::ManualClock clock;
    ComPtr<ISqlAdoConn> mine = connect();
    ComPtr<RecordingSink> sink(new RecordingSink);
    mine->AddSink(sink.get());
    const int pid = mine->QueryValue(QStringLiteral("select pg_backend_pid()")).toInt();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(conn->QueryValue(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)).toBool());
    EXPECT_FALSE(mine->IsConnectionLost());

    // The keep-alive's probe, once its interval has passed, finds the loss.
    clock.advance(60001);
    mine->KeepAlive(60000, QStringLiteral("Select 1"));
    TADOConnection& ado = *mine->GetConnection();
    ado.waitForWork(-1);
    ado.state();
    EXPECT_TRUE(mine->IsConnectionLost());
    EXPECT_EQ(sink->statuses.value(sink->statuses.size() - 1), 1);

    // What the account book's keep-alive does with a lost connection.
    mine->Close();
    EXPECT_TRUE(mine->Open(nullptr));
    EXPECT_FALSE(mine->IsConnectionLost());
    const int again = mine->QueryValue(QStringLiteral("select pg_backend_pid()")).toInt();
    EXPECT_GT(again, 0);
    EXPECT_NE(again, pid);
}

}  // namespace

}  // namespace SeveralUsersTestFile
