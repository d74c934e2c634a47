// Receipts on both engines: saved posted and read back whole, what each
// status allows and what the commands write, the refusal to void a receipt a
// cash settlement wrote, the monthly numbers, and the list row's cells.

#include "ZelvoKinds.h"
#include "core/HtmlHelpers.h"
#include "core/MoneyText.h"
#include "basic/capital/CapitalAccount.h"
#include "basic/cust/CustElement.h"
#include "data/opclass/SQLVoucherOP.h"
#include "interfaces/Operations.h"
#include "product/ProductBookFixture.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/money/Receipt.h"

namespace ReceiptTestFile {

namespace {

// The tests write receipts with saved(), load separate copies with read(), and use status() and
// setStatus() to look at or change the row past the objects. That keeps apart what an object holds
// and what the table holds. The list made owns the receipts of saved() and read() until TearDown
// detaches them from the book.
class Receipts : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        DecodeDate(book->GetBusinessDate(), year, month, day);
        // The month's number prefix, with the month in two digits: August 2011 gives "201108-".
        prefix = QStringLiteral("%1%2-").arg(year).arg(month, 2, 10, QLatin1Char('0'));
    }
    void TearDown() override
    {
        // Detached before they are released, and both before the base closes the book.
        for (auto& r : made) r->SetAccountBook(nullptr);
        made.clear();
        ProductBook::TearDown();
    }
    // A receipt typed as the entry form leaves it, saved.
    TAdvWareReceiveMoneyElement* saved(Currency amount, const TGUID& cust = TGUID())
    {
        ComPtr<TAdvWareReceiveMoneyElement> r(new TAdvWareReceiveMoneyElement);
        r->SetAccountBook(book.get());
        r->Reset();
        QString sn;
        // Numbers count on from the receipts in the book, so the book has to be set first.
        EXPECT_EQ(r->NewSN(sn), S_OK);
        r->SetField(QStringLiteral("SN"), sn);
        r->SetField(QStringLiteral("Cust_IID"), cust.toString());
        // The quote here, and the quotes and dashes in the remarks below, would break or cut short
        // a statement they were pasted into unescaped.
        r->SetField(QStringLiteral("CustName"), QStringLiteral("O'Brien 机械"));
        r->SetField(QStringLiteral("CapitalAccountIID"), kCashCapitalAccountIID.toString());
        r->SetField(QStringLiteral("PayStyle"), QStringLiteral("承兑汇票"));
        r->SetField(QStringLiteral("PayStyleEx"), 1);
        r->SetField(QStringLiteral("AcceptDateFrom"), EncodeDate(2011, 8, 1));
        r->SetField(QStringLiteral("AcceptDateToo"), EncodeDate(2011, 11, 1));
        r->SetField(QStringLiteral("BankdraftSN"), QStringLiteral("HP-88"));
        r->SetField(QStringLiteral("Amount"), amount);
        r->SetField(QStringLiteral("EmployeeName"), QStringLiteral("李四"));
        r->SetField(QStringLiteral("Agreement_SN"), QStringLiteral("201108-003"));
        r->SetField(QStringLiteral("Comments"), QStringLiteral("尾款 -- 'x'"));
        EXPECT_EQ(r->SqlOp()->Save(true), S_OK);
        made << r;
        return r.get();
    }
    // A receipt read from the row.
    ComPtr<TAdvWareReceiveMoneyElement> read(const TGUID& id)
    {
        ComPtr<TAdvWareReceiveMoneyElement> r(new TAdvWareReceiveMoneyElement);
        // Synchronize loads the row of this ID from this book, so both must be set before it. Each
        // call gives a new object that shares no state with the one that was saved.
        r->SetID(id);
        r->SetAccountBook(book.get());
        EXPECT_EQ(r->GetSynchronization()->Synchronize(0, nullptr), 0);
        made << r;
        return r;
    }
    int status(const TGUID& id)
    {
        // Read from the table itself, since an object may still hold an older status.
        return conn->QueryValue(Format(QStringLiteral("select Status from V_WareReceiveMoney where IID=%s"),
                                       {conn->GuidToSQL(id)}))
            .toInt();
    }
    // Changes the row behind the objects' backs: receipts already read keep the status they had,
    // so read again when the new one should count.
    void setStatus(const TGUID& id, int s)
    {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_WareReceiveMoney set Status=%s where IID=%s"),
                                       {QString::number(s), conn->GuidToSQL(id)})),
                  S_OK);
    }

    int year = 0, month = 0, day = 0;
    QString prefix;
    QList<ComPtr<TAdvWareReceiveMoneyElement>> made;
};

TEST_P(Receipts, SavedPostedAndReadBackWhole)
{
    // Negative and with four decimals, so the sign and the last digit must survive the way to the
    // table and back.
    TAdvWareReceiveMoneyElement* r = saved(Currency::fromDouble(-1234.5678));
    ASSERT_FALSE(r->GetID().isNull());
    EXPECT_EQ(r->GetSN(), prefix + QStringLiteral("01"));
    EXPECT_EQ(status(r->GetID()), 0);
    // saved() sets no Summary; the save fills in this text itself.
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Summary from V_WareReceiveMoney where IID=%s"),
                                      {conn->GuidToSQL(r->GetID())}))
                  .toString(),
              QStringLiteral("配件款"));

    ComPtr<TAdvWareReceiveMoneyElement> back = read(r->GetID());
    EXPECT_EQ(back->GetStatus(), 0);
    EXPECT_EQ(back->GetComments(), QStringLiteral("尾款 -- 'x'"));
    EXPECT_EQ(back->GetSum(), Currency::fromDouble(-1234.5678));
    for (const char* name : {"CustName", "CapitalAccountIID", "PayStyle", "PayStyleEx", "AcceptDateFrom",
                             "AcceptDateToo", "BankdraftSN", "EmployeeName", "Agreement_SN"}) {
        SCOPED_TRACE(name);
        const QString n = QString::fromLatin1(name);
        // The account's ID and the two dates are compared as values, because their text may differ
        // between the value set and the value read from a column.
        if (n == QStringLiteral("CapitalAccountIID")) {
            EXPECT_EQ(ColumnGuid(back->Field(n)), kCashCapitalAccountIID);
        } else if (n.startsWith(QStringLiteral("Accept"))) {
            EXPECT_EQ(back->Field(n).toDateTime(), r->Field(n).toDateTime());
        } else {
            EXPECT_EQ(back->Field(n).toString(), r->Field(n).toString());
        }
    }
    EXPECT_TRUE(ColumnGuid(back->Field(QStringLiteral("PeriodIID"))).isNull());

    // Saving again writes nothing: a receipt is never rewritten.
    back->SetField(QStringLiteral("Amount"), Currency::fromDouble(1));
    // The save reports success although the changed amount is not stored, so the return value does
    // not tell whether a row was written.
    EXPECT_EQ(back->SqlOp()->Save(true), S_OK);
    // Read into a new object, as back itself still holds the changed amount of 1.
    EXPECT_EQ(read(r->GetID())->GetSum(), Currency::fromDouble(-1234.5678));

    // The next one of the month counts on.
    EXPECT_EQ(saved(Currency::fromDouble(5))->GetSN(), prefix + QStringLiteral("02"));
}

TEST_P(Receipts, WhatEachStatusAllows)
{
    struct Case { int status; uint8_t mask; };
    // The status is passed in, so one posted receipt can be asked about each status without
    // changing its row. Void (-5), the statuses -3, -4 and -6, and the unknown 7 allow nothing; a
    // draft (-1) has the most bits, and shares 0x40 with -2.
    for (const Case& c : {Case{-1, 0x47}, Case{0, 0x0A}, Case{1, 0x10}, Case{-2, 0x40}, Case{-5, 0}, Case{-6, 0},
                          Case{-3, 0}, Case{-4, 0}, Case{7, 0}}) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(read(saved(Currency::fromDouble(1))->GetID())->GetStatusOperations(c.status), c.mask);
    }
}

TEST_P(Receipts, CommandsMoveTheStatus)
{
    // posted -> rechecked -> posted -> voided (-5), then nothing more.
    const TGUID a = saved(Currency::fromDouble(10))->GetID();
    ComPtr<TAdvWareReceiveMoneyElement> r = read(a);
    // A posted receipt has no recheck to undo.
    EXPECT_NE(r->SqlOp()->UnCheck(true), S_OK);
    ASSERT_EQ(r->SqlOp()->Recheck(true), S_OK);
    EXPECT_EQ(status(a), 1);
    // Voiding works from posted only; the recheck must be undone first.
    EXPECT_NE(r->SqlOp()->Invalidate(true), S_OK);
    ASSERT_EQ(r->SqlOp()->UnCheck(true), S_OK);
    EXPECT_EQ(status(a), 0);
    ASSERT_EQ(r->SqlOp()->Invalidate(true), S_OK);
    EXPECT_EQ(status(a), -5);
    // Void is final: neither command may succeed or touch the row.
    EXPECT_NE(r->SqlOp()->Delete(true), S_OK);
    EXPECT_NE(r->SqlOp()->Recheck(true), S_OK);
    EXPECT_EQ(status(a), -5);

    // A rechecked receipt cannot be voided; once un-rechecked by another
    // user, a second undo changes no row.
    const TGUID b = saved(Currency::fromDouble(10))->GetID();
    // Both objects start from the same row. After its recheck mine holds status 1 and learns
    // nothing of the changes made through theirs.
    ComPtr<TAdvWareReceiveMoneyElement> mine = read(b);
    ASSERT_EQ(mine->SqlOp()->Recheck(true), S_OK);
    ComPtr<TAdvWareReceiveMoneyElement> theirs = read(b);
    ASSERT_EQ(theirs->SqlOp()->UnCheck(true), S_OK);
    ASSERT_EQ(theirs->SqlOp()->Recheck(true), S_OK);
    // The row is now 0 while mine still holds 1. Its own status would allow the undo, so the
    // refusal has to come from the row.
    setStatus(b, 0);
    EXPECT_NE(mine->SqlOp()->UnCheck(true), S_OK);
    EXPECT_EQ(status(b), 0);

    // A draft (written by no form, known to the masks) is deleted.
    const TGUID d = saved(Currency::fromDouble(10))->GetID();
    // Set before the receipt is read, so the object loads the draft status and allows the
    // deletion.
    setStatus(d, -1);
    ASSERT_EQ(read(d)->SqlOp()->Delete(true), S_OK);
    // The row must be gone, not just marked with another status.
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Count(1) from V_WareReceiveMoney where IID=%s"),
                                      {conn->GuidToSQL(d)}))
                  .toInt(),
              0);
}

TEST_P(Receipts, ACashSettlementReceiptIsVoidedFromItsOutboundVoucher)
{
    const TGUID a = saved(Currency::fromDouble(10))->GetID();
    // The source voucher is written into the row directly, because saved() leaves it empty; the
    // receipt is read only afterwards, so that it holds the source.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_WareReceiveMoney set VSourceSN='201108-001',VSourceIID=%s,"
                                                  "VSourceTypeIID=%s where IID=%s"),
                                   {conn->GuidToSQL(TGUID::create()),
                                    conn->GuidToSQL(TGUID::literal("{3E165566-9713-429F-A1A0-CC6BB7FDC105}")),
                                    conn->GuidToSQL(a)})),
              S_OK);
    ComPtr<TAdvWareReceiveMoneyElement> r = read(a);
    QString reason;
    EXPECT_FALSE(r->CanInvalidate(reason));
    EXPECT_EQ(reason, QStringLiteral("该单据由现结生成,建议由出库单弃结"));
    // The command refuses by itself, also for a caller that did not ask CanInvalidate first, and
    // leaves the row posted.
    EXPECT_NE(r->SqlOp()->Invalidate(true), S_OK);
    EXPECT_EQ(status(a), 0);
    // The list shows the outbound voucher's number, not the typed one.
    EXPECT_EQ(r->GetOwnColumnValue(5).toString(), QStringLiteral("201108-001"));

    // In a closed month the closing's refusal comes first.
    const TGUID period = closedMonth(year, month, Now());
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_WareReceiveMoney set PeriodIID=%s where IID=%s"),
                                   {conn->GuidToSQL(period), conn->GuidToSQL(a)})),
              S_OK);
    // The old object knows nothing of the period just written, so the row is read again.
    r = read(a);
    EXPECT_FALSE(r->CanInvalidate(reason));
    EXPECT_EQ(reason, QStringLiteral("该单据已经结帐,建议红字冲销"));
    EXPECT_EQ(r->GetOwnColumnValue(10).toString(),
              Format(QStringLiteral("%d年%2d月"), {year, month}));
}

TEST_P(Receipts, MonthlyNumbersCountEveryStatusOfTheMonth)
{
    // 98 numbers of this month in all statuses, one of another month, one
    // without the dash: the next is -99, then -100.
    QStringList rows;
    const int statuses[] = {-1, 0, 1, -3, -2, -5, -6};
    // Index i % 7 runs through the statuses: 1 gives 0, 2 gives 1, 7 gives -1. As 98 is 14 times
    // 7, each status comes 14 times, and number 98 itself belongs to a draft. Leaving out any
    // status would lead to a number already used or skipped over.
    for (int i = 1; i <= 98; ++i)
        rows << Format(QStringLiteral("insert into V_WareReceiveMoney(IID,Status,SN) values (%s,%s,%s);"),
                       {conn->GuidToSQL(TGUID::create()), QString::number(statuses[i % 7]),
                        conn->StrToSQL(prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')))});
    // Its prefix is not this month's, so it must not move the count.
    rows << Format(QStringLiteral("insert into V_WareReceiveMoney(IID,Status,SN) values (%s,0,'190001-01');"),
                   {conn->GuidToSQL(TGUID::create())});
    for (const QString& s : rows) ASSERT_EQ(conn->Execute(s), S_OK);
    EXPECT_EQ(saved(Currency::fromDouble(1))->GetSN(), prefix + QStringLiteral("99"));
    // Two digits are the least width, not a limit: after 99 the number grows to three digits.
    EXPECT_EQ(saved(Currency::fromDouble(1))->GetSN(), prefix + QStringLiteral("100"));
}

TEST_P(Receipts, ListRowCells)
{
    // A customer whose name differs from the one saved() stores in the receipt, so the cells show
    // which of the two they take.
    ComPtr<TCustElement> cust(new TAdvCustElement);
    cust->SetAccountBook(book.get());
    cust->SetField(QStringLiteral("CustName"), QStringLiteral("鑫达机械"));
    cust->SetField(QStringLiteral("Phone"), QStringLiteral("0371-6655"));
    cust->SetID(TGUID::create());
    ASSERT_EQ(cust->Save(), 0);
    TAdvWareReceiveMoneyElement* r = saved(Currency::fromDouble(88), cust->GetID());
    ComPtr<TAdvWareReceiveMoneyElement> row = read(r->GetID());
    struct Cell { int column; const char* caption; QString value; int option; quint32 flags; };
    // The name and phone come from the customer and not from the receipt's stored CustName. With
    // no source voucher, column 5 falls back to the typed number. Column 3 is checked apart below,
    // since its flags differ and its value is an amount.
    const Cell cells[] = {
        {0, "单据编号", prefix + QStringLiteral("01"), 0, 0x10000000},
        {1, "付款单位", QStringLiteral("鑫达机械"), 0, 0x10000000},
        {2, "单位电话", QStringLiteral("0371-6655"), -1, 0x10000000},
        {4, "用途", QStringLiteral("配件收款"), 0, 0x10000000},
        {5, "出库单号", QStringLiteral("201108-003"), 0, 0x10000000},
        {6, "经办人", QStringLiteral("李四"), 0, 0x10000000},
        {7, "资金账户", QStringLiteral("现金"), 0, 0x10000000},
        {8, "付款方式", QStringLiteral("承兑汇票"), 0, 0x10000000},
        {10, "帐期", QStringLiteral("未结帐"), 0, 0x10000000},
        {11, "备注", QStringLiteral("尾款 -- 'x'"), 0, 0x10000000},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(row->GetOwnColumnCaption(c.column), QString::fromUtf8(c.caption));
        EXPECT_EQ(row->GetOwnColumnValue(c.column).toString(), c.value);
        EXPECT_EQ(row->GetOwnColumnOption(c.column), c.option);
        EXPECT_EQ(row->GetOwnColumnFlags(c.column), c.flags);
    }
    // The trailing space belongs to the caption.
    EXPECT_EQ(row->GetOwnColumnCaption(3), QStringLiteral("金额 "));
    EXPECT_EQ(row->GetOwnColumnFlags(3), 0x24000000u);
    EXPECT_EQ(row->GetOwnColumnValue(3).toCurrency(), Currency::fromDouble(88));
    EXPECT_EQ(row->GetOwnColumnOption(12), -1);
    EXPECT_EQ(row->GetCust()->GetID(), cust->GetID());

    // A customer the book does not know: the cell is empty.
    cust->SetAccountBook(nullptr);
    ComPtr<TAdvWareReceiveMoneyElement> orphan = read(r->GetID());
    // Only this object gets the unknown ID; the row keeps the real one. The stored name is still
    // in CustName, yet the list does not fall back to it.
    orphan->SetField(QStringLiteral("Cust_IID"), TGUID::create().toString());
    EXPECT_EQ(orphan->GetOwnColumnValue(1).toString(), QString());
    EXPECT_EQ(orphan->GetOwnColumnValue(2).toString(), QString());
}

// The next receipt of a run: the held options decide number and date; the
// customer, bill data, employee and remarks stay, amount and pay style go.
TEST_P(Receipts, TheNextReceiptKeepsWhatTheHoldOptionsSay)
{
    // The customer need not exist in the book, as only its ID has to carry over.
    TAdvWareReceiveMoneyElement* first = saved(Currency::fromDouble(10), TGUID::create());
    ComPtr<IHoldMenuAble> hold = query<IHoldMenuAble>(first->Identity());
    ASSERT_TRUE(hold);
    ASSERT_EQ(hold->GetHoldCount(), 2);
    EXPECT_EQ(hold->GetHoldCaption(0), QStringLiteral("自动编号"));
    EXPECT_EQ(hold->GetHoldCaption(1), QStringLiteral("保持收款时间"));
    // An index past the last option gives an empty caption.
    EXPECT_EQ(hold->GetHoldCaption(2), QString());
    // Both options are on by default, which is mask 3 below.
    EXPECT_TRUE(hold->GetHoldDefault(0) && hold->GetHoldDefault(1));
    EXPECT_TRUE(first->GetHoldMenuAble());

    const TDateTime earlier = EncodeDate(2011, 8, 5);
    // Bit 0 of the mask is the automatic number and bit 1 the kept date, in the order of the
    // captions. So mask 2 keeps the date and leaves the number empty.
    const struct {
        quint32 mask;
        bool number, date;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        // Read anew for each case, because ResetForNext changes the object. Nothing is saved in
        // the loop, so 01 stays the only number used and each automatic one is 02.
        ComPtr<TAdvWareReceiveMoneyElement> next = read(first->GetID());
        // Without an ID the copy stands for a receipt not yet saved.
        next->SetID(TGUID());
        // A day other than the business date, so a kept date can be told from a new one.
        next->SetField(QStringLiteral("VrDate"), earlier);
        next->ResetForNext(c.mask);
        EXPECT_EQ(next->GetSN(), c.number ? prefix + QStringLiteral("02") : QString());
        // Without the option the date falls back to the business date, with the time cut off.
        EXPECT_EQ(next->GetVrDate(), c.date ? earlier : DateOf(book->GetBusinessDate()));
        EXPECT_EQ(next->GetSum(), Currency());
        EXPECT_EQ(next->Field(QStringLiteral("PayStyle")).toString(), QString());
        EXPECT_EQ(next->Field(QStringLiteral("Cust_IID")).toString(), first->Field(QStringLiteral("Cust_IID")).toString());
        for (const char* kept : {"CustName", "BankdraftSN", "EmployeeName", "Agreement_SN"})
            EXPECT_EQ(next->Field(QString::fromLatin1(kept)).toString(), first->Field(QString::fromLatin1(kept)).toString())
                << kept;
        EXPECT_EQ(next->GetComments(), first->GetComments());
    }
}

// The form's employee list: the names of valid receipts, once each, sorted;
// drafts, void receipts and receipts without an employee name none.
TEST_P(Receipts, EmployeeNamesOfValidReceipts)
{
    // Posted and rechecked receipts count. "Wang" comes twice but is listed once, "Zhao" is void,
    // "Chen" a draft, and the empty name is dropped, which leaves Li and Wang.
    const struct {
        const char* name;
        int status;
    } rows[] = {{"Wang", 0}, {"Li", 1}, {"Wang", 0}, {"Zhao", -5}, {"", 0}, {"Chen", -1}};
    for (const auto& r : rows) {
        const TGUID id = saved(Currency::fromDouble(1))->GetID();
        // saved() gives each receipt the same employee and status 0, so both are overwritten in
        // the row.
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_WareReceiveMoney set EmployeeName=%s, Status=%s where IID=%s"),
                                       {conn->StrToSQL(QString::fromLatin1(r.name)), QString::number(r.status),
                                        conn->GuidToSQL(id)})),
                  S_OK);
    }
    // The list is drawn from the book's rows, so any receipt that has the book can be asked.
    EXPECT_EQ(made.first()->LoadEmployeeNames(), (QStringList{QStringLiteral("Li"), QStringLiteral("Wang")}));
    // A receipt without a book gives an empty list and must not fail.
    ComPtr<TAdvWareReceiveMoneyElement> unbound(new TAdvWareReceiveMoneyElement);
    EXPECT_TRUE(unbound->LoadEmployeeNames().isEmpty());
}

// The customer's receivable line: opening receivable, sales of valid
// outbound vouchers and the valid receipts.
TEST_P(Receipts, CustomerReceivableFigures)
{
    ComPtr<TCustElement> cust(new TAdvCustElement);
    cust->SetAccountBook(book.get());
    cust->SetField(QStringLiteral("CustName"), QStringLiteral("鑫达机械"));
    cust->SetField(QStringLiteral("InitReceiveAble"), Currency::fromDouble(500));
    cust->SetID(TGUID::create());
    ASSERT_EQ(cust->Save(), 0);
    // With no receipts yet the sum is zero, and the opening receivable is not part of it.
    EXPECT_EQ(cust->GetSaleReceivedAmount(), Currency());
    saved(Currency::fromDouble(100.25), cust->GetID());
    saved(Currency::fromDouble(50), cust->GetID());
    // Voided after saving, so its 30 must not count; the next receipt's 7 belongs to another
    // customer. That leaves 100.25 + 50 = 150.25.
    setStatus(saved(Currency::fromDouble(30), cust->GetID())->GetID(), -5);
    saved(Currency::fromDouble(7), TGUID::create());
    EXPECT_EQ(cust->GetSaleReceivedAmount(), Currency::fromDouble(150.25));
    EXPECT_EQ(cust->GetInitReceiveAble(), Currency::fromDouble(500));
    EXPECT_EQ(cust->GetSaleOutAmount(), Currency());
    // Sales: the valid outbound vouchers of the customer's sale kinds (an
    // outbound voucher of another movement kind is no sale).
    const struct {
        double amount;
        int status;
        bool ours;
        TGUID kind;
    } sales[] = {{300, 0, true, movement::kCashSale},  {20.5, 1, true, movement::kCreditSale},
                 {40, -5, true, movement::kCashSale},  {15, -1, true, movement::kCashSale},
                 {99, 0, false, movement::kCashSale},  {61, 0, true, TGUID::create()}};
    // QString::number writes 20.5 with a point whatever the locale, so the amount can stand in the
    // statement as it is.
    for (const auto& v : sales)
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_OutStoreRoom(IID,Status,SN,VrDate,Cust_IID,WareAmount,CatalogIID) "
                                                      "values (%s,%s,'S',%s,%s,%s,%s)"),
                                       {conn->GuidToSQL(TGUID::create()), QString::number(v.status),
                                        conn->DateTimeToSQL(EncodeDate(2011, 7, 5)),
                                        conn->GuidToSQL(v.ours ? cust->GetID() : TGUID::create()),
                                        QString::number(v.amount), conn->GuidToSQL(v.kind)})),
                  S_OK);
    EXPECT_EQ(cust->GetSaleOutAmount(), Currency::fromDouble(320.5));
    // The sales must leave the received sum as it was.
    EXPECT_EQ(cust->GetSaleReceivedAmount(), Currency::fromDouble(150.25));
    // Not in the list made, so it is detached here, before the fixture closes the book.
    cust->SetAccountBook(nullptr);
}

// The receipt's page: every user text escaped; the customer's link, with
// the stored name beside it once the customer was renamed, the stored name
// alone once the customer is gone; the settled outbound voucher as a link.
TEST_P(Receipts, ThePageShowsTheCustomerAsStoredAndEscaped)
{
    ComPtr<TCustElement> cust(new TAdvCustElement);
    cust->SetAccountBook(book.get());
    // The same name that saved() stores in the receipt, so at first the page has no reason to show
    // the stored name as well.
    cust->SetField(QStringLiteral("CustName"), QStringLiteral("O'Brien 机械"));
    cust->SetID(TGUID::create());
    ASSERT_EQ(cust->Save(), 0);
    TAdvWareReceiveMoneyElement* r = saved(Currency::fromDouble(12345.5), cust->GetID());
    // Markup in the employee's name, written to the row directly; the page must show it as text.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_WareReceiveMoney set EmployeeName='<b>李</b>' where IID=%s"),
                                   {conn->GuidToSQL(r->GetID())})),
              S_OK);
    // Each call reads the row again, so the page shows what the statements and renames in between
    // have changed.
    auto page = [&] { return read(r->GetID())->GetPageData().toString(); };
    QString text = page();
    ASSERT_FALSE(text.isEmpty());
    const QString escapedName = HtmlEscape(QStringLiteral("O'Brien 机械"));
    EXPECT_TRUE(text.contains(QStringLiteral("zizorur:") + HtmlEscape(cust->GetHref()))) << qPrintable(text);
    // A closing parenthesis at the end of a cell would mean the stored name was added though both
    // names agree.
    EXPECT_FALSE(text.contains(QStringLiteral(")</td>")));
    EXPECT_TRUE(text.contains(QStringLiteral("&lt;b&gt;李&lt;/b&gt;")));
    EXPECT_FALSE(text.contains(QStringLiteral("<b>李")));
    EXPECT_TRUE(text.contains(HtmlEscape(QStringLiteral("尾款 -- 'x'"))));
    EXPECT_TRUE(text.contains(QStringLiteral("201108-003")));
    // Amounts are grouped by thousands and carry no trailing zeros.
    EXPECT_TRUE(text.contains(QStringLiteral("<td>金额</td><td>12,345.5</td>"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("现金")));

    // Renamed (the book's own copy): the link, then the stored name in
    // parentheses.
    auto* shared = dynamic_cast<TCustElement*>(query<IZelvoAccountBookElement>(book)->GetCust(cust->GetID()).get());
    ASSERT_TRUE(shared);
    shared->SetField(QStringLiteral("CustName"), QStringLiteral("新名"));
    ASSERT_EQ(shared->Save(), 0);
    text = page();
    // The receipt keeps the name it was saved with; the rename reaches only the link.
    EXPECT_TRUE(text.contains(QStringLiteral(">新名</A>(") + escapedName + QStringLiteral(")"))) << qPrintable(text);

    // Gone: the stored name alone, no link.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("delete from ECust where IID=%s"), {conn->GuidToSQL(cust->GetID())})), S_OK);
    cust->SetAccountBook(nullptr);
    ComPtr<TAdvWareReceiveMoneyElement> orphan = read(r->GetID());
    // An ID the book has never had makes the lookup miss, whatever the book still holds of the
    // deleted customer.
    orphan->SetField(QStringLiteral("Cust_IID"), TGUID::create().toString());
    text = orphan->GetPageData().toString();
    EXPECT_TRUE(text.contains(escapedName));
    EXPECT_FALSE(text.contains(QStringLiteral("zizorur:") + HtmlEscape(FormatItemPath(kCustKindIID, cust->GetID()))));

    // Settled from an outbound voucher: its number links to it.
    const TGUID source = TGUID::create();
    // The source's kind is taken from the receipt kind itself, the same value the expected link
    // below is built with.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update V_WareReceiveMoney set VSourceIID=%s, VSourceSN='OUT-7', "
                                                  "VSourceTypeIID=%s where IID=%s"),
                                   {conn->GuidToSQL(source), conn->GuidToSQL(ReceiptKind()->GeneratedBy),
                                    conn->GuidToSQL(r->GetID())})),
              S_OK);
    EXPECT_TRUE(page().contains(FormatElementLink(QStringLiteral("OUT-7"), ReceiptKind()->GeneratedBy, source)));
}

// Runs the TEST_P cases of this suite once for each of the two engines.
ZELVO_ON_BOTH_ENGINES(Receipts);

}  // namespace

}  // namespace ReceiptTestFile
