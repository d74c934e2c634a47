// Service receipts on both engines: saved posted with the day's number and
// read back whole, the status x command table of the money family's rows,
// two sessions changing one receipt, the closed month, the lists and the
// list row, the page, and the customer's service receivable.

#include "ZelvoKinds.h"
#include "basic/capital/CapitalAccount.h"
#include "basic/cust/CustElement.h"
#include "core/HtmlHelpers.h"
#include "core/MoneyText.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/ProductBookFixture.h"
#include "vouchers/money/srvreceive/SrvReceiveMoney.h"

namespace SrvReceiveMoneyTestFile {

namespace {

// The text must be a valid amount, because the parsed result is taken without asking whether there
// is one.
Currency cur(const char* text) { return *Currency::fromString(QString::fromLatin1(text)); }

// A command of the voucher's operations.
enum class Command { Recheck, UnCheck, Invalidate, Delete };
// One row of a money kind's status x command table: from the status, the
// command is done or refused, and the row has the status after it (kGone:
// deleted).
constexpr int kGone = 99;
// For example {0, Recheck, true, 1}: a posted receipt is rechecked and then has status 1. In the
// refused rows the last number repeats the first, as a refused command must leave the status
// alone.
struct MoneyStatusCase {
    int from;
    Command command;
    bool done;
    int to;
};
// The service receipts' rows: the receipt's masks (posted: void, recheck;
// rechecked: undo recheck; drafts and voided drafts deleted; voided posted
// ones final).
const MoneyStatusCase kSrvReceiptCases[] = {
    {0, Command::Recheck, true, 1},       {0, Command::UnCheck, false, 0},    {0, Command::Invalidate, true, -5},
    {0, Command::Delete, false, 0},       {1, Command::Recheck, false, 1},    {1, Command::UnCheck, true, 0},
    {1, Command::Invalidate, false, 1},   {1, Command::Delete, false, 1},     {-1, Command::Recheck, false, -1},
    {-1, Command::Invalidate, true, -2},  {-1, Command::Delete, true, kGone}, {-2, Command::Invalidate, false, -2},
    {-2, Command::Delete, true, kGone},   {-2, Command::Recheck, false, -2},  {-5, Command::Recheck, false, -5},
    {-5, Command::UnCheck, false, -5},    {-5, Command::Invalidate, false, -5}, {-5, Command::Delete, false, -5},
    {-6, Command::UnCheck, false, -6},    {-6, Command::Delete, false, -6},
};

// Turns a row's command into the matching call, so that one loop can run the whole table. The
// switch has no default, which lets a compiler warn when a command is added; the return after it
// answers a value outside the enum.
HRESULT run(TSQLVoucherOP* op, Command c)
{
    switch (c) {
    case Command::Recheck: return op->Recheck(true);
    case Command::UnCheck: return op->UnCheck(true);
    case Command::Invalidate: return op->Invalidate(true);
    case Command::Delete: return op->Delete(true);
    }
    return E_FAIL;
}

// Fixture with a saved customer and helpers for receipts. saved() writes one, read() loads it into
// a new object, and status() and column() look at the table directly. The receipts are collected
// in made, so that TearDown can release their books before the base closes down.
class SrvReceipts : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        int y = 0, m = 0, d = 0;
        // The book's business date is used instead of the clock, as the numbers and the month
        // lists must be compared with the day the book works on.
        DecodeDate(book->GetBusinessDate(), y, m, d);
        year = y;
        month = m;
        // Month and day are padded to two digits, so 3 August 2026 gives 2026-08-03- and the day's
        // first receipt ends in 1.
        today = QStringLiteral("%1-%2-%3-").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
        cust = new TAdvCustElement;
        cust->SetAccountBook(book.get());
        // The angle brackets are deliberate: the name must be stored and listed as typed.
        cust->SetField(QStringLiteral("CustName"), QStringLiteral("鑫达<机械>"));
        cust->SetField(QStringLiteral("Phone"), QStringLiteral("0371-6655"));
        cust->SetID(TGUID::create());
        ASSERT_EQ(cust->Save(), 0);
    }
    void TearDown() override
    {
        // The receipts let go of their books first, including those read in the second session,
        // and only then is that session logged out. The customer and the second book are tested
        // for null because SetUp may have stopped early and most tests open no second session.
        for (auto& r : made) r->SetAccountBook(nullptr);
        made.clear();
        if (cust) cust->SetAccountBook(nullptr);
        if (book2) book2->Logout();
        ProductBook::TearDown();
    }
    // A service receipt as the entry form leaves it, saved.
    TAdVSrvReceiveMoneyElement* saved(const Currency& amount)
    {
        ComPtr<TAdVSrvReceiveMoneyElement> r(new TAdVSrvReceiveMoneyElement);
        r->SetAccountBook(book.get());
        r->Reset();
        QString sn;
        // The number is fetched before the save, as the entry form would do; a later receipt gets
        // the next number only because this one is then stored.
        EXPECT_EQ(r->NewSN(sn), S_OK);
        r->SetField(QStringLiteral("SN"), sn);
        r->SetField(QStringLiteral("Cust_IID"), cust->GetID().toString());
        r->SetField(QStringLiteral("CustName"), QStringLiteral("鑫达<机械>"));
        r->SetField(QStringLiteral("CapitalAccountIID"), kCashCapitalAccountIID.toString());
        r->SetField(QStringLiteral("PayStyle"), QStringLiteral("现金"));
        r->SetField(QStringLiteral("Amount"), amount);
        r->SetField(QStringLiteral("EmployeeName"), QStringLiteral("王<五>"));
        r->SetField(QStringLiteral("Agreement_SN"), QStringLiteral("PG-2011-<7>"));
        r->SetField(QStringLiteral("Comments"), QStringLiteral("修理费 'x'"));
        // No status is set on the receipt here. That it is stored as posted comes from the kind
        // itself, which the first test checks.
        EXPECT_EQ(r->SqlOp()->Save(true), S_OK);
        // The list holds a reference, so the plain pointer returned below stays valid until
        // TearDown clears the list.
        made << r;
        return r.get();
    }
    // Loads the row into a new object, so changes made to another object or by SQL are seen.
    // Without a second argument the fixture's own book is used; the two-session test passes the
    // other one.
    ComPtr<TAdVSrvReceiveMoneyElement> read(const TGUID& id, ISqlAccountBookElement* in = nullptr)
    {
        ComPtr<TAdVSrvReceiveMoneyElement> r(new TAdVSrvReceiveMoneyElement);
        r->SetID(id);
        r->SetAccountBook(in ? in : book.get());
        EXPECT_EQ(r->GetSynchronization()->Synchronize(0, nullptr), 0);
        made << r;
        return r;
    }
    Variant column(const TGUID& id, const char* name)
    {
        // The column name goes into the statement as it stands, so it must be a real column of the
        // table. The id is turned into the engine's own form.
        return conn->QueryValue(Format(QStringLiteral("select %s from V_SrvReceiveMoney where IID=%s"),
                                       {QString::fromLatin1(name), conn->GuidToSQL(id)}));
    }
    int status(const TGUID& id)
    {
        const Variant v = column(id, "Status");
        // A deleted row gives a null value, which is reported as kGone so that a deletion can
        // stand in the table like any other resulting status.
        return v.isNull() ? kGone : v.toInt();
    }
    // Writes the status by SQL, past the commands and their rules, since some starting statuses
    // could not be reached through them. Objects that are already loaded do not notice, so it has
    // to be called before read().
    void setStatus(const TGUID& id, int s)
    {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_SrvReceiveMoney set Status=%s where IID=%s"),
                                       {QString::number(s), conn->GuidToSQL(id)})),
                  S_OK);
    }
    // The second user's session on its own connection.
    ISqlAccountBookElement* secondSession()
    {
        conn2 = connect();
        user2 = new TProductTestUser;
        book2 = new TProductTestBook;
        // The connection must be attached before the login. Everything made here is kept in the
        // fixture, as the book is returned as a plain pointer and has to last until TearDown logs
        // it out.
        book2->AttachDataConn(conn2.get());
        window2 = new TProductTestWindow;
        EXPECT_EQ(book2->Login(user2.get(), window2.get()), 0);
        return book2.get();
    }

    int year = 0, month = 0;
    QString today;
    ComPtr<TCustElement> cust;
    QList<ComPtr<TAdVSrvReceiveMoneyElement>> made;
    // Empty unless a test calls secondSession().
    ComPtr<ISqlAdoConn> conn2;
    ComPtr<TProductTestUser> user2;
    ComPtr<TProductTestBook> book2;
    ComPtr<TProductTestWindow> window2;
};

TEST_P(SrvReceipts, SavedPostedWithTheDaysNumberAndReadBackWhole)
{
    // Another day's numbers do not count.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_SrvReceiveMoney(IID,Status,SN) values (%s,0,'2001-01-01-7')"),
                                   {conn->GuidToSQL(TGUID::create())})),
              S_OK);
    // Nine digits before the point and four after it, so that a loss of precision in saving or
    // reading would show on either engine.
    TAdVSrvReceiveMoneyElement* r = saved(cur("123456789.1234"));
    // The first number of the day is 1 although a row numbered 7 exists, because that one belongs
    // to another date.
    EXPECT_EQ(r->GetSN(), today + QStringLiteral("1"));
    EXPECT_EQ(status(r->GetID()), 0);
    EXPECT_EQ(column(r->GetID(), "Summary").toString(), QStringLiteral("维修收款"));
    EXPECT_EQ(column(r->GetID(), "Amount").toCurrency(), cur("123456789.1234"));
    ComPtr<TAdVSrvReceiveMoneyElement> back = read(r->GetID());
    EXPECT_EQ(back->GetSum(), cur("123456789.1234"));
    EXPECT_EQ(back->Field(QStringLiteral("Agreement_SN")).toString(), QStringLiteral("PG-2011-<7>"));
    EXPECT_EQ(back->GetCust()->GetID(), cust->GetID());
    EXPECT_EQ(back->GetTypeCaption(), QStringLiteral("维修收款单"));
    // Never rewritten.
    back->SetField(QStringLiteral("Amount"), cur("1"));
    // The save reports success and yet writes nothing, so only the next line, which reads the row
    // again, can show that the amount was kept.
    EXPECT_EQ(back->SqlOp()->Save(true), S_OK);
    EXPECT_EQ(read(r->GetID())->GetSum(), cur("123456789.1234"));
    EXPECT_EQ(saved(cur("0.0001"))->GetSN(), today + QStringLiteral("2"));
    // It pays no document of its own: voided in an open month like any other.
    QString reason;
    EXPECT_TRUE(read(r->GetID())->CanInvalidate(reason)) << qPrintable(reason);
}

TEST_P(SrvReceipts, EachStatusAllowsItsCommandsAndNoOther)
{
    for (const MoneyStatusCase& c : kSrvReceiptCases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " command " << int(c.command));
        const TGUID id = saved(cur("10"))->GetID();
        // The status is changed before the receipt is read, so the object starts from the status
        // under test rather than from the one it was saved with.
        setStatus(id, c.from);
        ComPtr<TAdVSrvReceiveMoneyElement> r = read(id);
        // Supplies the answer in case the command asks for confirmation. Commands that are refused
        // at once may leave it unused, hence the clear at the end of the pass, which keeps it from
        // answering in the next one.
        boxes.answer(IDOK);
        EXPECT_EQ(run(r->SqlOp(), c.command) == S_OK, c.done);
        // Read from the table for refused commands as well: a command that reported failure but
        // changed the row would be caught here.
        EXPECT_EQ(status(id), c.to);
        boxes.clear();
    }
}

// Two users with the same receipt open: what one did first stands, the
// other's command changes no row.
TEST_P(SrvReceipts, TwoSessionsChangingOneReceiptLeaveTheFirstChange)
{
    ISqlAccountBookElement* other = secondSession();
    ASSERT_TRUE(other);
    const TGUID a = saved(cur("10"))->GetID();
    // Both objects are loaded before either acts, so each believes that the receipt is still
    // posted. The second command has to fail on what the row holds by then, not on what its object
    // remembers.
    ComPtr<TAdVSrvReceiveMoneyElement> mine = read(a), theirs = read(a, other);
    ASSERT_EQ(mine->SqlOp()->Invalidate(true), S_OK);
    boxes.answer(IDOK);
    EXPECT_NE(theirs->SqlOp()->Recheck(true), S_OK);
    // -5 is the voided state left by the first session; the refused recheck would have made it 1.
    EXPECT_EQ(status(a), -5);

    const TGUID b = saved(cur("10"))->GetID();
    mine = read(b);
    // The same race the other way round: now the second session acts first, with a recheck, and
    // the void comes too late.
    theirs = read(b, other);
    ASSERT_EQ(theirs->SqlOp()->Recheck(true), S_OK);
    boxes.answer(IDOK);
    EXPECT_NE(mine->SqlOp()->Invalidate(true), S_OK);
    EXPECT_EQ(status(b), 1);
    // The list also holds the first pair, which mine and theirs no longer refer to, so going
    // through it reaches every receipt of the second session.
    for (auto& r : made)
        if (r->GetAccountBook().get() == other) r->SetAccountBook(nullptr);
}

// A month closed after the receipt was read: the void is refused inside its
// transaction and the receipt stays posted; the list shows the month.
TEST_P(SrvReceipts, AVoidInAClosedMonthIsRefused)
{
    const TGUID a = saved(cur("10"))->GetID();
    ComPtr<TAdVSrvReceiveMoneyElement> r = read(a);
    QString reason;
    ASSERT_TRUE(r->CanInvalidate(reason));
    // The month is closed and tied to the receipt behind the back of the loaded object, which said
    // a moment ago that it could be voided. The refusal below can therefore not come from that
    // earlier answer.
    const TGUID period = closedMonth(year, month, Now());
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_SrvReceiveMoney set PeriodIID=%s where IID=%s"),
                                   {conn->GuidToSQL(period), conn->GuidToSQL(a)})),
              S_OK);
    boxes.answer(IDOK);
    EXPECT_NE(r->SqlOp()->Invalidate(true), S_OK);
    EXPECT_EQ(status(a), 0);
    // A newly read receipt knows its period, so the question alone is now answered with no and
    // gives the user a reason.
    ComPtr<TAdVSrvReceiveMoneyElement> again = read(a);
    EXPECT_FALSE(again->CanInvalidate(reason));
    EXPECT_EQ(reason, QStringLiteral("该单据已经结帐,建议红字冲销"));
    // The month is formatted to a width of two, so a single-digit month has a blank before it.
    EXPECT_EQ(again->GetOwnColumnValue(10).toString(), Format(QStringLiteral("%d年%2d月"), {year, month}));
}

TEST_P(SrvReceipts, ListsAndListRow)
{
    TAdVSrvReceiveMoneyElement* r = saved(cur("88"));
    ComPtr<TAdVSrvReceiveMoneyElement> row = read(r->GetID());
    struct Cell {
        int column;
        const char* caption;
        QString value;
        quint32 flags;
    };
    // Columns 3 and 9 are left out and checked after the loop: the amount is compared as money,
    // and the date column only by its caption and flags. Columns 7 and 8 show the same word from
    // different sources, the capital account and the payment style.
    const Cell cells[] = {
        {0, "单据编号", today + QStringLiteral("1"), 0x10000000},
        {1, "付款单位", QStringLiteral("鑫达<机械>"), 0x10000000},
        {2, "单位电话", QStringLiteral("0371-6655"), 0x10000000},
        {4, "用途", QStringLiteral("维修"), 0x10000000},
        {5, "派工单号", QStringLiteral("PG-2011-<7>"), 0x10000000},
        {6, "经办人", QStringLiteral("王<五>"), 0x10000000},
        {7, "资金账户", QStringLiteral("现金"), 0x10000000},
        {8, "付款方式", QStringLiteral("现金"), 0x10000000},
        {10, "帐期", QStringLiteral("待结帐"), 0x10000000},
        {11, "备注", QStringLiteral("修理费 'x'"), 0x10000000},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(row->GetOwnColumnCaption(c.column), QString::fromUtf8(c.caption));
        EXPECT_EQ(row->GetOwnColumnValue(c.column).toString(), c.value);
        EXPECT_EQ(row->GetOwnColumnOption(c.column), 0);
        EXPECT_EQ(row->GetOwnColumnFlags(c.column), c.flags);
    }
    EXPECT_EQ(row->GetOwnColumnCaption(3), QStringLiteral("金额 "));
    EXPECT_EQ(row->GetOwnColumnFlags(3), 0x20000000u);
    EXPECT_EQ(row->GetOwnColumnValue(3).toCurrency(), cur("88"));
    EXPECT_EQ(row->GetOwnColumnCaption(9), QStringLiteral("付款日期"));
    EXPECT_EQ(row->GetOwnColumnFlags(9), 0x80000000u);

    // The node's five lists, each in the kind's own path.
    ComPtr<IInterface> node = book->ResolvePath(kSrvReceiveMoneyKindIID.toString());
    auto* manager = dynamic_cast<TVrManager*>(query<ICollection>(node).get());
    ASSERT_TRUE(manager);
    ASSERT_EQ(manager->BuildCollections(), 0);
    QStringList captions;
    for (int i = 0; i < manager->GetItems()->Count(); ++i)
        captions << query<IElement>(manager->GetItems()->Get(i))->GetCaption();
    // The order matters as well as the wording, because the lists are fetched by position below: 4
    // is the list of everything and 1 that of this month.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("本周维修收款单"), QStringLiteral("本月维修收款单"),
                                     QStringLiteral("上月维修收款单"), QStringLiteral("本年维修收款单"),
                                     QStringLiteral("所有维修收款单")}));
    auto* all = dynamic_cast<TVoucherFolder*>(query<ISqlCollection>(manager->GetItems()->Get(4)).get());
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->GetHref().startsWith(kSrvReceiveMoneyKindIID.toString())) << qPrintable(all->GetHref());
    QStringList listed;
    ASSERT_EQ(conn->QueryStrings(all->GetListSQL(), listed), S_OK);
    // Exactly the one receipt saved in this test.
    EXPECT_EQ(listed.size(), 1);
    auto* month = dynamic_cast<TVoucherFolder*>(query<ISqlCollection>(manager->GetItems()->Get(1)).get());
    ASSERT_TRUE(month);
    // Emptied before it is used again, so that the count cannot include the rows of the first
    // list.
    listed.clear();
    ASSERT_EQ(conn->QueryStrings(month->GetListSQL(), listed), S_OK);
    EXPECT_EQ(listed.size(), 1);
}

TEST_P(SrvReceipts, ThePageShowsTheRepairNumberAndEscapesWhatWasTyped)
{
    const QString page = read(saved(cur("12345.5"))->GetID())->GetPageData().toString();
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.contains(QStringLiteral("PG-2011-&lt;7&gt;"))) << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("王&lt;五&gt;"))) << qPrintable(page);
    // The escaped form being present does not rule out a second, raw copy elsewhere on the page,
    // so that is checked separately.
    EXPECT_FALSE(page.contains(QStringLiteral("<五>")));
    EXPECT_TRUE(page.contains(QStringLiteral("zizorur:") + HtmlEscape(cust->GetHref()))) << qPrintable(page);
    // The amount is shown with a thousands separator and without trailing zeros: 12345.5 becomes
    // 12,345.5.
    EXPECT_TRUE(page.contains(QStringLiteral("<td>金额</td><td>12,345.5</td>"))) << qPrintable(page);
    EXPECT_TRUE(page.contains(QStringLiteral("维修收款单")));
}

// What the customer paid for repairs: service receipts in force only.
TEST_P(SrvReceipts, TheCustomersServiceReceivableCountsReceiptsInForce)
{
    // Without receipts the sum has to be a plain zero.
    EXPECT_EQ(cust->GetSrvReceivedAmount(), Currency());
    saved(cur("100.25"));
    saved(cur("50"));
    setStatus(saved(cur("30"))->GetID(), -5);
    setStatus(saved(cur("7"))->GetID(), -1);
    setStatus(saved(cur("3"))->GetID(), 1);
    // 100.25 + 50 + 3 = 153.25. The rechecked receipt of 3 counts; the voided 30 and the draft of
    // 7 do not.
    EXPECT_EQ(cust->GetSrvReceivedAmount(), cur("153.25"));
    // Receipts are only the paid side: they neither create an amount due for service nor show up
    // among the sales receipts.
    EXPECT_EQ(cust->GetSrvAmount(), Currency());
    EXPECT_EQ(cust->GetSaleReceivedAmount(), Currency());
}

}  // namespace

ZELVO_ON_BOTH_ENGINES(SrvReceipts);

}  // namespace SrvReceiveMoneyTestFile
