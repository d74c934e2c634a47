#include "data/VoucherFixture.h"
#include "data/opclass/SQLVoucherOP.h"

#include <QRegularExpression>

namespace SQLVoucherOPTestFile {

namespace {

class SQLVoucherOP : public VoucherBook {
protected:
    struct Rows {
        int status, newLogs, recheckLogs, invalidLogs, vouchers;
        bool operator==(const Rows&) const = default;
    };
    Rows rows(const TGUID& id)
    {
        return {rowStatus(id), logRows("LNewLog", id), logRows("LRecheckLog", id), logRows("LInValidLog", id),
                count("select Count(1) From V_TestVoucher;")};
    }
    // A second user on the same book, with a connection and session of its own.
    ComPtr<TVoucherTestBook> secondSession()
    {
        otherConn = connect();
        otherUser = new TVoucherTestUser(QStringLiteral("li"));
        return newBook(otherConn.get(), otherUser.get());
    }

    ComPtr<ISqlAdoConn> otherConn;
    ComPtr<TVoucherTestUser> otherUser;
};
// The tests that reach the database run on both engines (TEST_P).
ZELVO_ON_BOTH_ENGINES(SQLVoucherOP);

enum class Cmd { Post, Recheck, UnCheck, Invalidate, Red, Delete };

int runCommand(TSQLVoucherOP* op, Cmd cmd, bool silent)
{
    switch (cmd) {
    case Cmd::Post: return op->Post(silent);
    case Cmd::Recheck: return op->Recheck(silent);
    case Cmd::UnCheck: return op->UnCheck(silent);
    case Cmd::Invalidate: return op->Invalidate(silent);
    case Cmd::Red: return op->RedReverse(silent);
    case Cmd::Delete: return op->Delete(silent);
    }
    return -1;
}

// A kind whose recheck statement fails after a first statement that works.
class TBrokenRecheckVoucher : public TTestVoucher {
public:
    ZELVO_CLASS(TBrokenRecheckVoucher)
    QString GetRecheckSQL() override
    {
        return TTestVoucher::GetRecheckSQL() + QStringLiteral("\r\ninsert into NoSuchTable(A) values (1);");
    }
};

// A kind whose insert fails after its voucher row was written.
class TBrokenInsertVoucher : public TTestVoucher {
public:
    ZELVO_CLASS(TBrokenInsertVoucher)
    QString GetInsertSQL() override
    {
        return TTestVoucher::GetInsertSQL() + QStringLiteral("\r\ninsert into NoSuchTable(A) values (1);");
    }
};

// A read-only element (a period) over the test table.
class TTestPeriod : public Implements<TInterfacedObject, ISqlReadAbleElement, IAccountBookSyntax> {
public:
    ZELVO_CLASS(TTestPeriod)
    ~TTestPeriod() override { delete op; }
    void SetID(const TGUID& id) override { m_id = id; }
    ComPtr<IAccountBookSyntax> GetAccountBookSyntax() override { return ComPtr<IAccountBookSyntax>(this); }
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return book; }
    void SetAccountBook(ISqlAccountBookElement* b) override { book = b; }
    QString GetSelectSQL() override { return select; }
    void SetFieldValue(int column, const Variant& value) override { fields << column; }
    QString GetModifiedCheckSQL() override { return {}; }

    TSQLReadAbleElementOp* op = nullptr;
    ComPtr<ISqlAccountBookElement> book;
    QString select;
    QList<int> fields;

private:
    TGUID m_id;
};

}  // namespace

TEST_P(SQLVoucherOP, EachCommandInEachStatus)
{
    struct Case {
        Cmd cmd;
        int before;
        int result;
        int after;  // in memory
        Rows written;
        const char* refusal;  // the refusal's text, or the confirmation's when done
    };
    // rows: status, made-by, recheck, void logs, voucher rows
    const Case cases[] = {
        {Cmd::Post, -1, 0, 0, {0, 0, 0, 0, 1}, "确认要过账S-1\r\n"},
        {Cmd::Post, 0, 1, 0, {0, 0, 0, 0, 1}, "无法过账S-1:S-1已经过账了,不能过账!"},
        {Cmd::Recheck, 0, 0, 1, {1, 0, 1, 0, 1}, "确实要复核S-1吗!"},
        {Cmd::Recheck, -1, 1, -1, {-1, 0, 0, 0, 1}, "无法复核S-1:S-1尚未过账,不能复核!\r\n\r\n请检查是否可复核"},
        {Cmd::UnCheck, 1, 0, 0, {0, 0, 0, 0, 1}, "确实要反核S-1吗!"},
        {Cmd::UnCheck, 0, 1, 0, {0, 0, 0, 0, 1}, "无法复核S-1:S-1尚未复核,不能反核!\r\n\r\n请检查是否可复核"},
        {Cmd::Invalidate, -1, 0, -2, {-2, 0, 0, 1, 1}, "确实要作废草稿S-1吗!"},
        {Cmd::Invalidate, 0, 0, -5, {-5, 0, 0, 1, 1}, "确实要作废S-1吗!"},
        {Cmd::Invalidate, 1, 1, 1, {1, 0, 0, 0, 1}, "无法作废S-1:S-1已经复核了,不能作废!\r\n\r\n请检查是否可作废"},
        {Cmd::Invalidate, -2, 1, -2, {-2, 0, 0, 0, 1}, "无法作废S-1:S-1已经作废了,不能二次作废!\r\n\r\n请检查是否可作废"},
        {Cmd::Red, 0, 0, -3, {-3, 0, 0, 1, 2}, "确认要冲红S-1\r\n"},
        {Cmd::Red, 1, 0, -3, {-3, 0, 0, 1, 2}, "确认要冲红S-1\r\n"},
        {Cmd::Red, -1, 1, -1, {-1, 0, 0, 0, 1}, "无法冲红S-1:不能冲红S-1\r\n\r\n请检查是否可冲红"},
        {Cmd::Delete, -1, 0, 10, {99, 0, 0, 0, 0}, "确认要删除S-1\r\n警告:该删除操作将不可恢复!"},
        {Cmd::Delete, -2, 0, 10, {99, 0, 0, 0, 0}, "确认要删除S-1\r\n警告:该删除操作将不可恢复!"},
        {Cmd::Delete, -5, 1, -5, {-5, 0, 0, 0, 1}, "无法删除S-1:不能删除S-1,因为该单据作废之前已经过账!\r\n\r\n请检查是否可删除"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.cmd) << " from " << c.before);
        ASSERT_EQ(conn->Execute("delete From V_TestVoucher;"), S_OK);
        ASSERT_EQ(conn->Execute("delete From LInValidLog;"), S_OK);
        ComPtr<TTestVoucher> v = stored(c.before, QStringLiteral("S-1"));
        plat::ScriptedMessageBoxes boxes({IDYES});
        EXPECT_EQ(runCommand(v->SqlOp(), c.cmd, false), c.result);
        EXPECT_EQ(v->GetStatus(), c.after);
        EXPECT_TRUE(rows(v->GetID()) == c.written) << rows(v->GetID()).status;
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.refusal));
        EXPECT_EQ(boxes.last().flags, c.result == 0 ? 52 : 16);
    }
}

TEST_F(SQLVoucherOP, CaptionsOfTheQuestionsAndRefusals)
{
    struct Case {
        Cmd cmd;
        int status;
        const char* caption;
    };
    const Case cases[] = {
        {Cmd::Post, -1, "确认测试单过账"},   {Cmd::Post, 1, "过账测试单提示"},   {Cmd::Recheck, 0, "确认测试单复核"},
        {Cmd::Recheck, 1, "复核测试单提示"}, {Cmd::UnCheck, 1, "确认测试单反核"}, {Cmd::UnCheck, -1, "复核测试单提示"},
        {Cmd::Invalidate, 0, "确认测试单作废"}, {Cmd::Invalidate, -5, "作废测试单提示"}, {Cmd::Red, 0, "确认测试单冲红"},
        {Cmd::Red, -3, "冲红测试单提示"},    {Cmd::Delete, -1, "确认测试单删除"}, {Cmd::Delete, 0, "删除测试单提示"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.cmd) << " in " << c.status);
        ComPtr<TTestVoucher> v = stored(c.status);
        plat::ScriptedMessageBoxes boxes({IDNO});
        runCommand(v->SqlOp(), c.cmd, false);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().caption, QString::fromUtf8(c.caption));
    }
}

TEST_P(SQLVoucherOP, NoOrSilenceChangeNothing)
{
    for (Cmd cmd : {Cmd::Post, Cmd::Recheck, Cmd::UnCheck, Cmd::Invalidate, Cmd::Red, Cmd::Delete}) {
        SCOPED_TRACE(int(cmd));
        const int status = cmd == Cmd::Post || cmd == Cmd::Delete ? -1 : cmd == Cmd::UnCheck ? 1 : 0;
        ComPtr<TTestVoucher> v = stored(status);
        const Rows before = rows(v->GetID());
        {
            plat::ScriptedMessageBoxes boxes({IDNO});
            EXPECT_EQ(runCommand(v->SqlOp(), cmd, false), 1);
            EXPECT_EQ(boxes.count(), 1);
        }
        EXPECT_TRUE(rows(v->GetID()) == before);
        EXPECT_EQ(v->GetStatus(), status);

        // Silent asks nothing and goes on; a silent refusal is quiet.
        plat::ScriptedMessageBoxes boxes;
        EXPECT_EQ(runCommand(v->SqlOp(), cmd, true), 0);
        EXPECT_EQ(runCommand(v->SqlOp(), Cmd::Post, true), 1);
        EXPECT_EQ(boxes.count(), 0);
    }
}

TEST_P(SQLVoucherOP, UndoingARecheckRemovesEveryRecheckLogRow)
{
    ComPtr<TTestVoucher> v = stored(0);
    plat::ScriptedMessageBoxes boxes;
    ASSERT_EQ(v->SqlOp()->Recheck(true), 0);
    ASSERT_EQ(conn->Execute("insert into LRecheckLog(VIID,UserName) values (" + conn->GuidToSQL(v->GetID()) + ",'x');"),
              S_OK);
    EXPECT_EQ(logRows("LRecheckLog", v->GetID()), 2);
    EXPECT_EQ(v->SqlOp()->UnCheck(true), 0);
    EXPECT_EQ(logRows("LRecheckLog", v->GetID()), 0);
    EXPECT_EQ(rowStatus(v->GetID()), 0);
    // The commands follow one another on the same voucher: each reads the
    // stamp its write left.
    EXPECT_EQ(v->SqlOp()->Recheck(true), 0);
    EXPECT_EQ(v->SqlOp()->RedReverse(true), 0);
    EXPECT_EQ(rowStatus(v->GetID()), -3);
    EXPECT_EQ(count("select Count(1) From V_TestVoucher where SN='2011-08-01-1' and Status=-4;"), 1);
}

TEST_P(SQLVoucherOP, AFailingStatementRollsTheWholeBatchBack)
{
    ComPtr<TBrokenRecheckVoucher> v = stored<TBrokenRecheckVoucher>(0);
    plat::ScriptedMessageBoxes boxes;
    EXPECT_EQ(v->SqlOp()->Recheck(true), E_FAIL);
    EXPECT_EQ(v->GetStatus(), 0);
    EXPECT_EQ(rowStatus(v->GetID()), 0);
    EXPECT_EQ(logRows("LRecheckLog", v->GetID()), 0);
    EXPECT_EQ(count("select Count(1) From ChangeGuard;"), 0);
    EXPECT_EQ(boxes.count(), 0);  // a failure shows nothing of its own

    // Posting that fails to save leaves the voucher a draft.
    ComPtr<TTestVoucher> draft = stored(-1);
    ASSERT_EQ(conn->Execute("drop table V_TestVoucher;"), S_OK);
    ASSERT_EQ(conn->Execute("create table V_TestVoucher (IID TEXT NOT NULL PRIMARY KEY, Status INTEGER, SN TEXT);"),
              S_OK);  // no columns the update needs
    ASSERT_EQ(conn->Execute("insert into V_TestVoucher(IID,Status) values (" + conn->GuidToSQL(draft->GetID()) + ",-1);"),
              S_OK);
    draft->probe = false;
    EXPECT_EQ(draft->SqlOp()->Post(true), E_FAIL);
    EXPECT_EQ(draft->GetStatus(), -1);
}

TEST_P(SQLVoucherOP, PostingWhatAnotherUserChangedIsRefused)
{
    ComPtr<TVoucherTestBook> other = secondSession();
    ComPtr<TTestVoucher> mine = stored(-1);
    ComPtr<TTestVoucher> theirs = load(mine->GetID(), other.get());
    theirs->Prem().Comments = QStringLiteral("他的修改");
    ASSERT_EQ(theirs->SqlOp()->Save(), 0);
    EXPECT_TRUE(mine->SqlOp()->NeedsRefresh());

    plat::ScriptedMessageBoxes boxes({IDYES});
    EXPECT_EQ(mine->SqlOp()->Post(false), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("该单据已被其它操作员更改\r\n操作已被中止!"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("操作被中止"));
    EXPECT_EQ(boxes.last().flags, 48);
    EXPECT_EQ(rowStatus(mine->GetID()), -1);
    EXPECT_EQ(mine->GetStatus(), -1);
    boxes.clear();
    EXPECT_EQ(mine->SqlOp()->Post(true), 1);
    EXPECT_EQ(boxes.count(), 0);

    // Read again, the voucher posts; a kind without a probe posts unasked.
    ASSERT_EQ(mine->GetSynchronization()->Synchronize(0, nullptr), 0);
    EXPECT_FALSE(mine->SqlOp()->NeedsRefresh());
    EXPECT_EQ(mine->SqlOp()->Post(true), 0);
    EXPECT_EQ(rowStatus(mine->GetID()), 0);
    EXPECT_EQ(count("select Count(1) From V_TestVoucher where Comments='他的修改';"), 1);

    ComPtr<TTestVoucher> unprobed = stored(-1);
    unprobed->probe = false;
    ComPtr<TTestVoucher> again = load(unprobed->GetID(), other.get());
    ASSERT_EQ(again->SqlOp()->Save(), 0);
    EXPECT_EQ(unprobed->SqlOp()->Post(true), 0);
}

TEST_P(SQLVoucherOP, AStatusChangeAnotherUserMadeFirstIsRefused)
{
    ComPtr<TVoucherTestBook> other = secondSession();
    struct Case {
        Cmd first;  // the other user's command
        Cmd mine;
        int status;
    };
    const Case cases[] = {{Cmd::Recheck, Cmd::Recheck, 0},    {Cmd::UnCheck, Cmd::UnCheck, 1},
                          {Cmd::Invalidate, Cmd::Recheck, 0}, {Cmd::Recheck, Cmd::Invalidate, 0},
                          {Cmd::Red, Cmd::Red, 1},            {Cmd::Invalidate, Cmd::Delete, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.first) << " then " << int(c.mine));
        ComPtr<TTestVoucher> mine = stored(c.status);
        ComPtr<TTestVoucher> theirs = load(mine->GetID(), other.get());
        ASSERT_EQ(runCommand(theirs->SqlOp(), c.first, true), 0);
        const Rows after = rows(mine->GetID());

        plat::ScriptedMessageBoxes boxes({IDYES});
        EXPECT_EQ(runCommand(mine->SqlOp(), c.mine, false), 1);
        ASSERT_EQ(boxes.count(), 2);  // the question, then the refusal
        EXPECT_EQ(boxes.last().text, QStringLiteral("该单据已被其它操作员更改\r\n操作已被中止!"));
        // Nothing written, nothing logged, the voucher as it was.
        EXPECT_TRUE(rows(mine->GetID()) == after);
        EXPECT_EQ(mine->GetStatus(), c.status);
    }
}

TEST_P(SQLVoucherOP, SavingInsertsOrUpdates)
{
    // Without an ID: a new GUID, the row and the made-by log together.
    ComPtr<TTestVoucher> v(new TTestVoucher);
    v->SetAccountBook(book.get());
    v->Reset();
    v->SetStatus(-1);
    v->Prem().SN = QStringLiteral("N-1");
    // Each save is one command: the row is read back in the batch's text.
    int commands = 0;
    int owner = 0;
    conn->GetConnection()->setExecuteCompleteHandler(&owner, [&](plat::db::EventStatus) { ++commands; });
    EXPECT_EQ(v->SqlOp()->Save(), 0);
    EXPECT_EQ(commands, 1);
    const TGUID id = v->GetID();
    ASSERT_FALSE(id.isNull());
    EXPECT_TRUE(rows(id) == (Rows{-1, 1, 0, 0, 1}));
    EXPECT_EQ(count("select Count(1) From LNewLog where UserName='zhang';"), 1);
    // Read back after the write: the stamp is the stored one, so the next
    // command passes the probe.
    EXPECT_EQ(v->SqlOp()->IsSynchronized(), 1);
    EXPECT_FALSE(v->SqlOp()->IsModified());
    EXPECT_EQ(v->GetMakerName(), QStringLiteral("zhang"));

    // Stored: an update alone.
    v->Prem().Comments = QStringLiteral("第二次");
    commands = 0;
    EXPECT_EQ(v->SqlOp()->Save(), 0);
    EXPECT_EQ(commands, 1);
    conn->GetConnection()->releaseHandlers(&owner);
    EXPECT_FALSE(v->SqlOp()->IsModified());  // the new stamp was read back
    EXPECT_TRUE(rows(id) == (Rows{-1, 1, 0, 0, 1}));
    EXPECT_EQ(count("select Count(1) From V_TestVoucher where Comments='第二次';"), 1);

    // An ID the table does not hold: inserted, with its made-by log.
    ComPtr<TTestVoucher> missing(new TTestVoucher);
    missing->SetAccountBook(book.get());
    missing->SetID(TGUID::create());
    missing->SetStatus(-1);
    EXPECT_EQ(missing->SqlOp()->Save(), 0);
    EXPECT_TRUE(rows(missing->GetID()) == (Rows{-1, 1, 0, 0, 2}));

    // A failed exists probe ends the save with its code.
    ComPtr<TTestVoucher> unbound(new TTestVoucher);
    unbound->SetID(TGUID::create());
    EXPECT_EQ(unbound->SqlOp()->Save(), E_FAIL);
}

TEST_P(SQLVoucherOP, TwoSessionsSavingAtOnceKeepTheirNumbersApart)
{
    ComPtr<TVoucherTestBook> other = secondSession();
    // Both prepared before either saved: the same number.
    ComPtr<TTestVoucher> mine = NewTestDraft(book.get());
    ComPtr<TTestVoucher> theirs = NewTestDraft(other.get());
    EXPECT_EQ(mine->GetSN(), QStringLiteral("2011-08-01-1"));
    EXPECT_EQ(theirs->GetSN(), QStringLiteral("2011-08-01-1"));

    EXPECT_EQ(theirs->SqlOp()->Save(), 0);
    EXPECT_EQ(mine->SqlOp()->Save(), 0);
    EXPECT_EQ(mine->GetSN(), QStringLiteral("2011-08-01-2"));
    EXPECT_EQ(count("select Count(distinct SN) From V_TestVoucher;"), 2);
    EXPECT_EQ(count("select Count(1) From LNewLog;"), 2);
    EXPECT_EQ(count("select Count(1) From SNGuard;"), 0);

    // A number the user typed is the user's: it is not changed.
    ComPtr<TTestVoucher> typed = NewTestDraft(book.get());
    typed->Prem().SN = QStringLiteral("2011-08-01-1");
    EXPECT_EQ(typed->SqlOp()->Save(), 0);
    EXPECT_EQ(typed->GetSN(), QStringLiteral("2011-08-01-1"));
}

// The saving batch draws the number by the whole rule: after a delete the
// count is below the highest number, and every number some row holds by
// the time of the save is passed over; the voucher's made-by log and the
// read back carry the number stored.
TEST_P(SQLVoucherOP, TheSavingBatchPassesOverNumbersHeld)
{
    ComPtr<TVoucherTestBook> other = secondSession();
    for (int i = 0; i < 2; ++i) ASSERT_EQ(NewTestDraft(book.get())->SqlOp()->Save(true), 0);
    ASSERT_EQ(conn->Execute(QStringLiteral("delete From V_TestVoucher where SN='2011-08-01-1';")), S_OK);
    ComPtr<TTestVoucher> mine = NewTestDraft(book.get());
    EXPECT_EQ(mine->GetSN(), QStringLiteral("2011-08-01-3"));
    // The batch draws it: it claims the numbers of its table and day
    // first, then its first statement, the voucher's row, draws the number;
    // the voucher still carries the one it drew.
    const QString batch = mine->DrawingBatch([&] { return mine->GetInsertSQL(); });
    EXPECT_TRUE(batch.startsWith(QStringLiteral("Exec sp_getapplock @Resource='sn|v_testvoucher|2011-08-01', "
                                                "@LockMode='Exclusive';\r\ninsert into V_TestVoucher(")) &&
                batch.contains(QLatin1String("with recursive")))
        << batch.toStdString();
    EXPECT_EQ(mine->GetSN(), QStringLiteral("2011-08-01-3"));
    // The other user takes that number first.
    ASSERT_EQ(NewTestDraft(other.get())->SqlOp()->Save(true), 0);
    EXPECT_EQ(mine->SqlOp()->Save(true), 0);
    EXPECT_EQ(mine->GetSN(), QStringLiteral("2011-08-01-4"));
    EXPECT_EQ(VarToStr(conn->QueryValue("select SN From V_TestVoucher where IID=" + conn->GuidToSQL(mine->GetID()) + ";")),
              mine->GetSN());
    EXPECT_EQ(count("select Count(distinct SN) From V_TestVoucher;"), 3);
    EXPECT_EQ(count("select Count(1) From SNGuard;"), 0);
    // Saved again, it keeps its number.
    mine->Prem().Comments = QStringLiteral("改");
    EXPECT_EQ(mine->SqlOp()->Save(true), 0);
    EXPECT_EQ(mine->GetSN(), QStringLiteral("2011-08-01-4"));
}

// The saving batch probes the numbers it passes over through the number's
// index, also where the engine's estimate takes the table for a small one
// (a book whose statistics were never read): a probe that read the whole
// table would make every save slower as the book fills.
TEST_P(SQLVoucherOP, TheSavingBatchProbesItsNumbersThroughTheIndex)
{
    for (int i = 0; i < 3; ++i) ASSERT_EQ(NewTestDraft(book.get())->SqlOp()->Save(true), 0);
    ComPtr<TTestVoucher> mine = NewTestDraft(book.get());
    QString batch = mine->DrawingBatch([&] { return mine->GetInsertSQL(); });
    batch = batch.mid(batch.indexOf(QLatin1String("insert into")));
    const qsizetype end = batch.indexOf(QLatin1Char(';'), batch.indexOf(QLatin1String("with recursive")));
    ASSERT_GT(end, 0) << batch.toStdString();
    const QString steps = plan(batch.left(end));
    EXPECT_TRUE(steps.contains(QLatin1String("ix_v_testvoucher_sn"), Qt::CaseInsensitive)) << steps.toStdString();
    // No step reads the table row by row.
    static const QRegularExpression wholeTable(QStringLiteral("seq scan on v_testvoucher|^\\s*scan v_testvoucher"),
                                               QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    EXPECT_FALSE(steps.contains(wholeTable)) << steps.toStdString();
}

// A new voucher posted from its entry form is one save at status 0: the row,
// its made-by log and the number check commit together, or nothing does.
TEST_P(SQLVoucherOP, PostingANewVoucherWritesItWholeOrNotAtAll)
{
    ComPtr<TVoucherTestBook> other = secondSession();
    // Another user saves the number this voucher drew first: the post moves
    // on to the next number inside its own transaction.
    ComPtr<TTestVoucher> v = NewTestDraft(book.get());
    ASSERT_EQ(NewTestDraft(other.get())->SqlOp()->Save(true), 0);
    plat::ScriptedMessageBoxes boxes;
    v->SetStatus(0);
    EXPECT_EQ(v->SqlOp()->Save(true), 0);
    EXPECT_EQ(v->GetStatus(), 0);
    EXPECT_EQ(v->GetSN(), QStringLiteral("2011-08-01-2"));
    EXPECT_TRUE(rows(v->GetID()) == (Rows{0, 1, 0, 0, 2}));
    EXPECT_FALSE(v->SqlOp()->IsModified());  // read back: the next command passes the probe
    EXPECT_EQ(count("select Count(1) From SNGuard;"), 0);

    // A statement of the batch fails: no row, no log, no guard is left, and
    // the voucher is not taken for stored (a later save inserts it).
    ComPtr<TBrokenInsertVoucher> broken(new TBrokenInsertVoucher);
    broken->SetAccountBook(book.get());
    broken->Reset();
    broken->SetStatus(0);
    broken->Prem().SN = QStringLiteral("2011-08-01-9");
    EXPECT_EQ(broken->SqlOp()->Save(true), E_FAIL);
    EXPECT_FALSE(broken->IsStored());
    EXPECT_EQ(count("select Count(1) From V_TestVoucher where SN='2011-08-01-9';"), 0);
    EXPECT_EQ(count("select Count(1) From LNewLog;"), 2);
    EXPECT_EQ(count("select Count(1) From SNGuard;"), 0);
    EXPECT_EQ(count("select Count(1) From ChangeGuard;"), 0);
    EXPECT_EQ(boxes.count(), 0);
    // Not silent, the user reads what the database said.
    EXPECT_EQ(broken->SqlOp()->Save(false), E_FAIL);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("无法保存"))) << boxes.last().text.toStdString();
    const QStringList said = book->GetDataConn()->GetConnection()->errors();
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.join(QString()).contains(QStringLiteral("nosuchtable"), Qt::CaseInsensitive));
    EXPECT_TRUE(boxes.last().text.endsWith(said.join(QStringLiteral("\r\n")))) << boxes.last().text.toStdString();
}

// A save or a command the database refuses tells the user the engine's
// reason, not a bare failure, and never the statement or its values.
TEST_P(SQLVoucherOP, AFailureShowsTheEnginesReason)
{
    plat::ScriptedMessageBoxes boxes;
    ComPtr<TBrokenInsertVoucher> broken(new TBrokenInsertVoucher);
    broken->SetAccountBook(book.get());
    broken->Reset();
    broken->SetStatus(0);
    broken->Prem().SN = QStringLiteral("2011-08-01-9");
    broken->Prem().Comments = QStringLiteral("秘密'值");
    EXPECT_EQ(broken->SqlOp()->Save(false), E_FAIL);
    ASSERT_EQ(boxes.count(), 1);
    const QString saved = boxes.last().text;
    const QString lead = Format(QStringLiteral("无法保存%s:"), {broken->GetCaption()});
    ASSERT_TRUE(saved.startsWith(lead)) << saved.toStdString();
    const QString reason = saved.mid(lead.size());
    EXPECT_TRUE(reason.contains(QLatin1String("nosuchtable"), Qt::CaseInsensitive)) << saved.toStdString();
    for (const char* hidden : {"秘密", "insert into", "2011-08-01-9"})
        EXPECT_FALSE(reason.contains(QString::fromUtf8(hidden), Qt::CaseInsensitive)) << hidden;

    boxes.clear();
    boxes.answer(IDYES);
    ComPtr<TBrokenRecheckVoucher> v = stored<TBrokenRecheckVoucher>(0);
    EXPECT_EQ(v->SqlOp()->Recheck(false), E_FAIL);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("无法复核"))) << boxes.last().text.toStdString();
    EXPECT_TRUE(boxes.last().text.contains(QLatin1String("nosuchtable"), Qt::CaseInsensitive));
    EXPECT_EQ(rowStatus(v->GetID()), 0);
}

TEST_P(SQLVoucherOP, EditingRunsTheEntryForm)
{
    ComPtr<TVoucherTestForm> form(new TVoucherTestForm);
    ComPtr<TTestVoucher> draft = stored(-1);
    draft->form = form;
    EXPECT_EQ(draft->SqlOp()->Edit(), 0);
    EXPECT_EQ(form->calls, (QStringList{"SetEditElement", "EditModal", "SaveToElement"}));
    EXPECT_EQ(count("select Count(1) From V_TestVoucher where Comments='改过';"), 1);

    // Cancelled, refused or without a form: E_FAIL and nothing written.
    form->calls.clear();
    form->answer = 0;
    form->comments = QStringLiteral("不该保存");
    EXPECT_EQ(draft->SqlOp()->Edit(), E_FAIL);
    EXPECT_EQ(form->calls, (QStringList{"SetEditElement", "EditModal"}));
    form->accept = false;
    form->answer = kEditUISaved;
    EXPECT_EQ(draft->SqlOp()->Edit(), E_FAIL);
    draft->form = nullptr;
    EXPECT_EQ(draft->SqlOp()->Edit(), E_FAIL);
    EXPECT_EQ(count("select Count(1) From V_TestVoucher where Comments='不该保存';"), 0);

    // Without an ID: E_FAIL. In a state without editing: the state's text.
    ComPtr<TTestVoucher> fresh(new TTestVoucher);
    fresh->SetAccountBook(book.get());
    EXPECT_EQ(fresh->SqlOp()->Edit(), E_FAIL);
    struct Case {
        int status;
        const char* text;
    };
    const Case cases[] = {{0, "该单据E-1已经过账,不能编辑\r\n提示：如果该单据有误，请作废该单据"},
                          {1, "该单据E-1已经复核,不能编辑和作废\r\n提示：如果该单据有误，请冲该单据红票"},
                          {-4, "该单据E-1已经冲红票,不能编辑"},
                          {-6, "该单据E-1已经作废,不能编辑"},
                          {10, "该单据E-1不能编辑"}};
    for (const Case& c : cases) {
        ComPtr<TTestVoucher> v = stored(c.status, QStringLiteral("E-1"));
        plat::ScriptedMessageBoxes boxes;
        EXPECT_EQ(v->SqlOp()->Edit(), E_FAIL);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.text));
        EXPECT_EQ(boxes.last().flags, 48);
    }
}

TEST_F(SQLVoucherOP, EditAndSaveOfTheVoucher)
{
    ComPtr<TVoucherTestForm> form(new TVoucherTestForm);
    ComPtr<TTestVoucher> v(new TTestVoucher);
    v->SetAccountBook(book.get());
    v->Reset();
    v->SetStatus(-1);
    bool again = true;
    form->answer = kEditUISaved | kEditUIGoOn;
    EXPECT_EQ(v->EditAndSave(form.get(), again), 0);
    EXPECT_TRUE(again);
    EXPECT_EQ(form->calls, (QStringList{"SetEditElement", "NewModal", "SaveToElement"}));
    EXPECT_EQ(rowStatus(v->GetID()), -1);

    form->calls.clear();
    form->answer = kEditUISaved;
    EXPECT_EQ(query<IADvEdit>(v.get())->Save(again, form.get()), 0);
    EXPECT_FALSE(again);
    EXPECT_EQ(form->calls.value(1), QStringLiteral("EditModal"));
    form->answer = 0;
    EXPECT_EQ(v->EditAndSave(form.get(), again), E_FAIL);
    EXPECT_EQ(v->EditAndSave(nullptr, again), E_FAIL);
}

TEST_F(SQLVoucherOP, FillingFromAnotherVoucher)
{
    ComPtr<TVoucherTestForm> form(new TVoucherTestForm);
    ComPtr<TTestVoucher> v(new TTestVoucher);
    v->SetAccountBook(book.get());
    v->SetStatus(-1);
    v->form = form;
    EXPECT_EQ(v->SqlOp()->NewOne(), 0);
    EXPECT_EQ(form->calls, (QStringList{"SetEditElement", "ImportModal", "SaveToElement"}));
    EXPECT_TRUE(v->GetID().isNull());  // not saved
    EXPECT_EQ(v->SqlOp()->NewOneAndSave(), 0);
    EXPECT_EQ(rowStatus(v->GetID()), -1);
    form->answer = 0;
    EXPECT_EQ(v->SqlOp()->NewOneAndSave(), E_FAIL);
}

// A voucher generated from another one comes with its IID already set; it
// is inserted only when the form closes with OK and takes the values back.
TEST_P(SQLVoucherOP, AGeneratedVoucherIsInsertedOnlyWhenItsFormSavesIt)
{
    struct Case {
        const char* name;
        bool withForm;
        int answer;
        bool accept;
        int result;
        int status;  // 99: no row
        QStringList calls;
    };
    const Case cases[] = {
        {"no form", false, kEditUISaved, true, E_FAIL, 99, {}},
        {"cancelled", true, 0, true, E_FAIL, 99, {"SetEditElement", "ImportModal"}},
        {"the form refuses the voucher", true, kEditUISaved, false, E_FAIL, 99, {"SetEditElement"}},
        {"saved", true, kEditUISaved, true, 0, -1, {"SetEditElement", "ImportModal", "SaveToElement"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<TVoucherTestForm> form(new TVoucherTestForm);
        form->answer = c.answer;
        form->accept = c.accept;
        ComPtr<TTestVoucher> v(new TTestVoucher);
        v->SetAccountBook(book.get());
        v->Reset();
        const TGUID id = TGUID::create();
        v->SetID(id);
        v->SetStatus(-1);
        if (c.withForm) v->form = form;
        EXPECT_EQ(v->SqlOp()->NewOneAndSave(), c.result);
        EXPECT_EQ(rowStatus(id), c.status);
        EXPECT_EQ(form->calls, c.calls);
        if (c.status != 99) {
            EXPECT_EQ(count(Format(QStringLiteral("select Count(1) From V_TestVoucher where IID=%s and Comments='改过';"),
                                   {conn->GuidToSQL(id)})),
                      1);
        }
    }
}

TEST_P(SQLVoucherOP, CommentsAndReading)
{
    ComPtr<TTestVoucher> v = stored(0);
    EXPECT_TRUE(v->SqlOp()->CanAddComment());
    EXPECT_EQ(v->SqlOp()->AddComment(false), 0);
    EXPECT_EQ(count(Format(QStringLiteral("select Count(1) From LAddCommentLog where VIID=%s and UserName='zhang' "
                                          "and UserIID=%s and VtypeIID=%s and Content='';"),
                           {conn->GuidToSQL(v->GetID()), conn->GuidToSQL(user->GetID()),
                            conn->GuidToSQL(kTestVoucherKind)})),
              1);

    // Reading: direction 0 only; a missing row is not loaded.
    EXPECT_EQ(v->SqlOp()->Synchronize(1, nullptr), 1);
    v->SqlOp()->SetSynchronized(0);
    ComPtr<TTestVoucher> gone(new TTestVoucher);
    gone->SetAccountBook(book.get());
    gone->SetID(TGUID::create());
    EXPECT_EQ(gone->SqlOp()->Synchronize(0, nullptr), S_FALSE);
    EXPECT_EQ(gone->SqlOp()->IsSynchronized(), 0);

    // A read-only element counts as read even when reading failed.
    ComPtr<TTestPeriod> period(new TTestPeriod);
    period->op = new TSQLReadAbleElementOp(period->AsInterface());
    period->book = book;
    period->select = QStringLiteral("select IID,Status,SN From V_TestVoucher;");
    EXPECT_EQ(period->op->Synchronize(0, nullptr), 0);
    EXPECT_EQ(period->fields, (QList<int>{1, 2}));
    EXPECT_EQ(period->op->IsSynchronized(), 1);
    period->op->SetSynchronized(0);
    period->select = QStringLiteral("select IID From NoSuchTable;");
    EXPECT_EQ(period->op->Synchronize(0, nullptr), E_FAIL);
    EXPECT_EQ(period->op->IsSynchronized(), 1);
    EXPECT_FALSE(period->op->NeedsRefresh());
    period->book = nullptr;
}

}  // namespace SQLVoucherOPTestFile
