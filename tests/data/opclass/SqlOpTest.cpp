#include "data/TestBook.h"
#include "core/Format.h"
#include "data/opclass/SqlOp.h"
#include "platform/MsgBox.h"

namespace SqlOpTestFile {

namespace {

// A table of the voucher shape the probes read: IID, Status, ModifiedTime.
class SqlOp : public TestBook {
protected:
    void SetUp() override
    {
        TestBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(conn->Execute(tableSQL("create table V_Probe (IID ${GUID} NOT NULL PRIMARY KEY, "
                                         "Status INTEGER DEFAULT 0, Comments TEXT, "
                                         "ModifiedTime ${DATETIME} NOT NULL DEFAULT ${NOW});")),
                  S_OK);
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_Probe(IID,Status,Comments,ModifiedTime) values "
                                                      "(%s,0,'原文','2011-08-01 09:00:00.000');"),
                                       {conn->GuidToSQL(id)})),
                  S_OK);
    }
    QString probe(const char* time = "2011-08-01 09:00:00.000")
    {
        return Format(QStringLiteral("select Count(1) From V_Probe where IID=%0:s  and  ModifiedTime=%1:s;"),
                      {conn->GuidToSQL(id), conn->StrToSQL(QString::fromLatin1(time))});
    }
    QString setStatus(int status)
    {
        return Format(QStringLiteral("update V_Probe set Status=%1:d,ModifiedTime=getdate() where IID=%0:s;"),
                      {conn->GuidToSQL(id), status});
    }
    int status() { return count("select Status From V_Probe;"); }
    // A made-by row of the voucher n.
    QString logRow(int n) { return "insert into LNewLog(VIID) values (" + idSQL(n) + ");"; }

    TGUID id = TGUID::create();
};
// The batches and probes run on both engines (TEST_P).
ZELVO_ON_BOTH_ENGINES(SqlOp);

}  // namespace

TEST_P(SqlOp, ABatchCommitsWholeOrNotAtAll)
{
    EXPECT_EQ(sqlop::RunBatch(conn.get(), {setStatus(1), QString(), logRow(1)}), S_OK);
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(count("select Count(1) From LNewLog;"), 1);

    // The third statement fails: the first two do not stay either.
    EXPECT_EQ(sqlop::RunBatch(conn.get(), {setStatus(0), logRow(2),
                                           "insert into NoSuchTable(A) values (1);"}),
              E_FAIL);
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(count("select Count(1) From LNewLog;"), 1);

    // Nothing to run is an empty transaction that succeeds.
    EXPECT_EQ(sqlop::RunBatch(conn.get(), {QString()}), S_OK);
    EXPECT_EQ(sqlop::RunBatch(nullptr, {setStatus(0)}), E_FAIL);
}

// What a failure tells the user: the engine's words, names kept, values
// between quotes left out, on one line and not too long.
TEST(SqlOpFailureText, KeepsNamesAndLeavesValuesOut)
{
    const struct {
        const char* engine;
        const char* shown;
    } cases[] = {
        {"no such table: NoSuchTable", "no such table: NoSuchTable"},
        {"CHECK constraint failed: ClosedMonth = 0", "CHECK constraint failed: ClosedMonth = 0"},
        {"new row for relation \"periodguard\" violates check constraint \"periodguard_closedmonth_check\"",
         "new row for relation \"periodguard\" violates check constraint \"periodguard_closedmonth_check\""},
        {"invalid input syntax for type uuid: \"秘密 value\"", "invalid input syntax for type uuid: \"…\""},
        {"near \"'secret\": syntax error", "near \"…\": syntax error"},
        {"unrecognized token: \"'abc\"", "unrecognized token: \"…\""},
        {"value 'O''Brien' too long", "value \"…\"\"…\" too long"},
        {"two\r\nlines", "two lines"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sqlop::FailureText(QString::fromUtf8(c.engine)), QString::fromUtf8(c.shown)) << c.engine;
    const QString longText = sqlop::FailureText(QString(1000, QLatin1Char('x')));
    EXPECT_EQ(longText.size(), 300);
    EXPECT_TRUE(longText.endsWith(QStringLiteral("…")));
}

// RunBatch keeps the engine's reason of a failed batch for the caller, and
// forgets it after one that succeeds.
TEST_P(SqlOp, AFailedBatchKeepsTheEnginesReason)
{
    EXPECT_EQ(sqlop::RunBatch(conn.get(), {setStatus(1), "insert into NoSuchTable(A) values ('秘密');"}), E_FAIL);
    EXPECT_TRUE(sqlop::LastFailure().contains(QLatin1String("nosuchtable"), Qt::CaseInsensitive))
        << sqlop::LastFailure().toStdString();
    EXPECT_FALSE(sqlop::LastFailure().contains(QStringLiteral("秘密")));
    EXPECT_EQ(sqlop::RunBatch(conn.get(), {setStatus(1)}), S_OK);
    EXPECT_TRUE(sqlop::LastFailure().isEmpty());
}

TEST_P(SqlOp, ProbesReadZeroWhenTheRowChanged)
{
    EXPECT_FALSE(sqlop::IsModified(conn.get(), probe()));
    EXPECT_FALSE(sqlop::NeedsRefresh(conn.get(), probe()));
    EXPECT_TRUE(sqlop::IsModified(conn.get(), probe("2011-08-01 09:00:00.001")));
    EXPECT_TRUE(sqlop::NeedsRefresh(conn.get(), probe("2011-08-01 09:00:00.001")));
    // No probe, a short one, or one that reads nothing or fails: unchanged.
    EXPECT_FALSE(sqlop::IsModified(conn.get(), QString()));
    EXPECT_FALSE(sqlop::NeedsRefresh(conn.get(), QStringLiteral("sel")));
    EXPECT_FALSE(sqlop::IsModified(conn.get(), QStringLiteral("select 1 From V_Probe where 1=0;")));
    EXPECT_FALSE(sqlop::IsModified(conn.get(), QStringLiteral("select Count(1) From NoSuchTable;")));
    EXPECT_FALSE(sqlop::NeedsRefresh(conn.get(), QStringLiteral("select Count(1) From NoSuchTable;")));
}

TEST_P(SqlOp, AGuardedBatchRunsOnlyOnTheRowAsItWasRead)
{
    bool changed = true;
    EXPECT_EQ(sqlop::RunGuardedBatch(conn.get(), probe(), {setStatus(1)}, changed), S_OK);
    EXPECT_FALSE(changed);
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(count("select Count(1) From ChangeGuard;"), 0);

    // The update stamped the row: the same probe now stops the batch, and
    // the caller learns why.
    EXPECT_EQ(sqlop::RunGuardedBatch(conn.get(), probe(), {setStatus(0), logRow(3)},
                                     changed),
              E_FAIL);
    EXPECT_TRUE(changed);
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(count("select Count(1) From LNewLog;"), 0);

    // A batch that fails for its own reason is no change by someone else.
    const TDateTime now = conn->QueryValue("select ModifiedTime From V_Probe;").toDateTime();
    const QString current = Format(QStringLiteral("select Count(1) From V_Probe where IID=%0:s and ModifiedTime=%1:s;"),
                                   {conn->GuidToSQL(id), conn->DateTimeToSQL(now)});
    EXPECT_EQ(sqlop::RunGuardedBatch(conn.get(), current, {"insert into NoSuchTable(A) values (1);"}, changed), E_FAIL);
    EXPECT_FALSE(changed);

    // No probe: no guard.
    EXPECT_EQ(sqlop::UnchangedGuardSQL(QString()), QString());
    EXPECT_EQ(sqlop::RunGuardedBatch(conn.get(), QString(), {setStatus(-1)}, changed), S_OK);
    EXPECT_EQ(status(), -1);
}

// A status change that finds its row no longer in the status it expects
// changes nothing: the probe alone cannot tell (the stamps agree), the row
// count does, and nothing of the batch stays.
TEST_P(SqlOp, AStatusChangeThatMissesItsRowIsRefusedWithTheWholeBatch)
{
    const QString recheck = Format(QStringLiteral("update V_Probe set Status=1 where IID=%0:s and Status=0;"),
                                   {conn->GuidToSQL(id)});
    struct Case {
        const char* name;
        QString first;
        int expected;
        HRESULT result;
        bool changed;
        int status;
    };
    const Case cases[] = {
        {"changes its row", recheck, 1, S_OK, false, 1},
        {"finds it moved on", recheck, 1, E_FAIL, true, 1},
        {"no count asked", recheck, -1, S_OK, false, 1},
        {"fails on its own", "update NoSuchTable set A=1;", 1, E_FAIL, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(conn->Execute("delete From LNewLog;"), S_OK);
        bool changed = !c.changed;
        EXPECT_EQ(sqlop::RunGuardedBatch(conn.get(), probe(), {c.first, logRow(1)}, changed, c.expected), c.result);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(status(), c.status);
        EXPECT_EQ(count("select Count(1) From LNewLog;"), c.result == S_OK ? 1 : 0);
        EXPECT_EQ(count("select Count(1) From ChangeGuard;"), 0);
    }
}

TEST_P(SqlOp, ReadingPassesTheColumnsAfterTheIID)
{
    QList<int> columns;
    QStringList values;
    auto setter = [&](int column, const Variant& value) {
        columns << column;
        values << VarToStr(value);
    };
    const QString read = "select IID,Status,Comments From V_Probe where IID=" + conn->GuidToSQL(id) + ";";
    EXPECT_EQ(sqlop::ReadRow(conn.get(), read, setter), S_OK);
    EXPECT_EQ(columns, (QList<int>{1, 2}));
    EXPECT_EQ(values, (QStringList{"0", "原文"}));

    EXPECT_EQ(sqlop::ReadRow(conn.get(), "select IID From V_Probe where 1=0;", setter), S_FALSE);
    EXPECT_EQ(sqlop::ReadRow(conn.get(), "select IID From NoSuchTable;", setter), E_FAIL);
    EXPECT_EQ(sqlop::ReadRow(nullptr, read, setter), E_FAIL);
}

TEST_F(SqlOp, SilentAsksNothing)
{
    plat::ScriptedMessageBoxes boxes({IDNO, IDYES});
    EXPECT_TRUE(sqlop::Confirmed(true, "q", "c"));
    EXPECT_EQ(sqlop::Refuse(true, "r", "c"), 1);
    EXPECT_EQ(boxes.count(), 0);

    EXPECT_FALSE(sqlop::Confirmed(false, "q1", "c1"));
    EXPECT_TRUE(sqlop::Confirmed(false, "q2", "c2"));
    EXPECT_EQ(sqlop::Refuse(false, "r", "c3"), 1);
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.asked()[0].flags, 52);
    EXPECT_EQ(boxes.asked()[2].flags, 16);
    EXPECT_EQ(boxes.asked()[2].text, QStringLiteral("r"));
}

}  // namespace SqlOpTestFile
