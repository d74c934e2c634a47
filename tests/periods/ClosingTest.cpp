// Month-end closing on both engines: two months with inbound and outbound
// journal rows and receipts closed, reopened and closed again, the period's
// rows checked against figures worked by hand, a closing that fails
// part-way leaving no trace, a month closed once only (two users closing at
// once included), and no voucher changed in a closed month.

#include <algorithm>
#include <thread>

#include <QRegularExpression>

#include "core/Clock.h"
#include "data/VoucherKind.h"
#include "data/opclass/SQLVoucherOP.h"
#include "db/Routines.h"
#include "interfaces/Operations.h"
#include "periods/Closing.h"
#include "product/ProductBookFixture.h"
#include "product/ZelvoLookups.h"
#include "product/ZelvoVoucher.h"
#include "vouchers/goods/MovementKinds.h"
#include "ZelvoKinds.h"

namespace ClosingTestFile {

namespace {

const TGUID kWare = TGUID::literal("{A1000000-0000-4000-8000-000000000001}");
const TGUID kRoomA = TGUID::literal("{A2000000-0000-4000-8000-00000000000A}");
const TGUID kRoomB = TGUID::literal("{A2000000-0000-4000-8000-00000000000B}");
const TGUID kCust = TGUID::literal("{A3000000-0000-4000-8000-000000000001}");

class Closing : public ProductBook {
protected:
    void SetUp() override
    {
        ProductBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterClosingProcedures();
        // As the program starts: the voucher kinds the closing takes in.
        RegisterZelvoKinds();
        // July: 10 @ 5 into A, 10 @ 8 into B, 4 out of A, a receipt of 100
        // and a void one of 30. August: 5 @ 10 into A.
        journal("RWareIn", kRoomA, 10, 5, EncodeDate(2011, 7, 3));
        journal("RWareIn", kRoomB, 10, 8, EncodeDate(2011, 7, 10));
        journal("RWareOut", kRoomA, 4, 9, EncodeDate(2011, 7, 20));
        receipt(100, 0, EncodeDate(2011, 7, 21));
        receipt(30, -5, EncodeDate(2011, 7, 22));
        journal("RWareIn", kRoomA, 5, 10, EncodeDateTime(2011, 8, 1, 0, 0, 0, 0));
    }
    void TearDown() override
    {
        UnregisterClosingProcedures();
        ProductBook::TearDown();
    }
    void journal(const char* table, const TGUID& room, double amount, double price, TDateTime date)
    {
        ASSERT_EQ(conn->Execute(Format(
                      QStringLiteral("insert into %s(IID,WareIID,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,"
                                     "CatalogIID,VrDate,VIID,VTypeIID,VDiscount) values (%s,%s,%s,%s,%s,%s,0,%s,%s,%s,%s,0)"),
                      {QString::fromLatin1(table), conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kWare),
                       QString::number(amount), QString::number(price), conn->GuidToSQL(room),
                       conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(TGUID::create()), conn->DateTimeToSQL(date),
                       conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(TGUID::create())})),
                  S_OK);
    }
    // A receipt from the customer, for goods or (into V_SrvReceiveMoney) for
    // repair work.
    void receipt(double amount, int status, TDateTime date, const char* table = "V_WareReceiveMoney")
    {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into %s(IID,Status,SN,VrDate,Cust_IID,"
                                                      "Amount) values (%s,%s,'R',%s,%s,%s)"),
                                       {QString::fromLatin1(table), conn->GuidToSQL(TGUID::create()), QString::number(status),
                                        conn->DateTimeToSQL(date), conn->GuidToSQL(kCust), QString::number(amount)})),
                  S_OK);
    }
    // Closes the month in one transaction as the book does; the batch's code.
    HRESULT close(int year, int month, TGUID& period, const QString& after = QString())
    {
        period = TGUID::create();
        return closeOn(conn.get(), year, month, period, ++closings, after);
    }
    static HRESULT closeOn(ISqlDataConn* c, int year, int month, const TGUID& period, int stamp,
                           const QString& after = QString())
    {
        QStringList batch{
            Format(QStringLiteral("Exec   dbo.Pro_Build_Period @PeriodIID=%0:s, @YM=%1:s"),
                   {c->GuidToSQL(period), c->StrToSQL(QStringLiteral("%1-%2-01").arg(year).arg(month, 2, 10, QLatin1Char('0')))}),
            Format(QStringLiteral("insert into P_Period(IID,Title,YM,EstablishTime,UserName) values (%s,'月结',%s,%s,'zhang');"),
                   {c->GuidToSQL(period), c->DateTimeToSQL(EncodeDate(year, month, 1)),
                    c->DateTimeToSQL(EncodeDateTime(2012, 1, 1, 0, 0, stamp, 0))})};
        if (!after.isEmpty()) batch << after;
        return c->ExecuteTrans(c->JoinSQL(batch));
    }
    static QString lastError(ISqlDataConn* c)
    {
        const QStringList errors = c->GetConnection()->errors();
        return errors.isEmpty() ? QString() : errors.last();
    }
    HRESULT reopen() { return conn->ExecuteTrans(QStringLiteral("Exec Pro_Cancel_Period")); }

    QString rows(const QString& sql)
    {
        QStringList out;
        std::unique_ptr<TADORecordset> r = query<ISqlAdoConn>(conn)->OpenRecordset(sql);
        for (; r && !r->eof(); r->moveNext()) {
            QStringList cells;
            for (int i = 0; i < r->fieldCount(); ++i) {
                const Variant v = r->fields().value(i);
                cells << (v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'f', 4));
            }
            out << cells.join(QLatin1Char(' '));
        }
        return out.join(QStringLiteral("; "));
    }
    int count(const QString& sql) { return conn->QueryValue(sql).toInt(); }
    QString g(const TGUID& id) { return conn->GuidToSQL(id); }
    int unstamped()
    {
        return count(QStringLiteral("select Count(1) from RWareIn where PeriodIID is NULL")) +
               count(QStringLiteral("select Count(1) from RWareOut where PeriodIID is NULL")) +
               count(QStringLiteral("select Count(1) from V_WareReceiveMoney where PeriodIID is NULL"));
    }
    int periodRows()
    {
        int n = 0;
        for (const char* t : {"P_WareStorage", "P_WarePrice", "P_CustReceiveAble", "P_ProviderPayAble",
                              "LStoreRoomStockDetailLog", "P_Period"})
            n += count(QStringLiteral("select Count(1) from %1").arg(QString::fromLatin1(t)));
        return n;
    }
    void checkJuly(const TGUID& july)
    {
        // 20 in for 130: 6.5; A keeps 6, B 10.
        EXPECT_EQ(rows(Format(QStringLiteral("select PeriodPrice, InSum, InNum, PriorPeriodStorageNum, PriorPeriodStorageSum "
                                             "from P_WarePrice where PeriodIID=%s"), {g(july)})),
                  QStringLiteral("6.5000 130.0000 20.0000 0.0000 0.0000"));
        EXPECT_EQ(rows(Format(QStringLiteral("select Amount, PeriodPrice from P_WareStorage where PeriodIID=%s "
                                             "order by Frequency"), {g(july)})),
                  QStringLiteral("6.0000 6.5000; 10.0000 6.5000"));
        EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from LStoreRoomStockDetailLog where PeriodIID=%s"),
                               {g(july)})), 2);
        // The void receipt is taken in but owes nothing.
        EXPECT_EQ(rows(Format(QStringLiteral("select PeriodReceiveAble, PeriodReceiveAmount from P_CustReceiveAble "
                                             "where PeriodIID=%s"), {g(july)})),
                  QStringLiteral("-100.0000 100.0000"));
        EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from V_WareReceiveMoney where PeriodIID=%s"), {g(july)})), 2);
        EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from RWareIn where PeriodIID=%s"), {g(july)})), 2);
    }
    void checkAugust(const TGUID& august)
    {
        // 16 carried at 6.5 (104) and 5 in for 50: 154 / 21 = 7.3333.
        EXPECT_EQ(rows(Format(QStringLiteral("select PeriodPrice, InSum, InNum, PriorPeriodStorageNum, PriorPeriodStorageSum "
                                             "from P_WarePrice where PeriodIID=%s"), {g(august)})),
                  QStringLiteral("7.3333 50.0000 5.0000 16.0000 104.0000"));
        EXPECT_EQ(rows(Format(QStringLiteral("select Amount, PeriodPrice from P_WareStorage where PeriodIID=%s "
                                             "order by Frequency"), {g(august)})),
                  QStringLiteral("11.0000 7.3333; 10.0000 7.3333"));
        EXPECT_EQ(rows(Format(QStringLiteral("select PeriodReceiveAble, PeriodReceiveAmount from P_CustReceiveAble "
                                             "where PeriodIID=%s"), {g(august)})),
                  QStringLiteral("-100.0000 0.0000"));
        EXPECT_EQ(unstamped(), 0);
    }

    int closings = 0;
};

TEST_P(Closing, TwoMonthsClosedReopenedAndClosedAgain)
{
    const int before = periodRows();
    TGUID july, august;
    ASSERT_EQ(close(2011, 7, july), S_OK);
    checkJuly(july);
    EXPECT_EQ(unstamped(), 1);  // August's row waits
    ASSERT_EQ(close(2011, 8, august), S_OK);
    checkAugust(august);

    // Reopen August and close it again: the same figures.
    ASSERT_EQ(reopen(), S_OK);
    EXPECT_EQ(unstamped(), 1);
    EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from P_WareStorage where PeriodIID=%s"), {g(august)})), 0);
    checkJuly(july);
    ASSERT_EQ(close(2011, 8, august), S_OK);
    checkAugust(august);

    // Reopen both, newest first: nothing is left.
    ASSERT_EQ(reopen(), S_OK);
    ASSERT_EQ(reopen(), S_OK);
    EXPECT_EQ(unstamped(), 6);
    EXPECT_EQ(periodRows(), before);
    EXPECT_NE(reopen(), S_OK);
}

TEST_P(Closing, AFailedClosingLeavesNothing)
{
    TGUID july;
    EXPECT_NE(close(2011, 7, july, QStringLiteral("insert into NoSuchTable(IID) values (1);")), S_OK);
    EXPECT_EQ(unstamped(), 6);
    EXPECT_EQ(periodRows(), 0);
    // The month is required.
    EXPECT_NE(conn->ExecuteTrans(Format(QStringLiteral("Exec dbo.Pro_Build_Period @PeriodIID=%s"), {g(TGUID::create())})),
              S_OK);
    EXPECT_EQ(unstamped(), 6);
}

// The closing itself refuses a month closed already and a month before the
// newest closed one (the closings took it in), inside its own transaction:
// nothing of the refused batch stays, and the month after is still open.
TEST_P(Closing, AClosedMonthOrOneBeforeItIsNotClosedAgain)
{
    TGUID august, refused, september;
    ASSERT_EQ(close(2011, 8, august), S_OK);
    const int rowsAfterAugust = periodRows();
    const struct {
        int year, month;
    } cases[] = {{2011, 8}, {2011, 7}, {2010, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.month);
        EXPECT_NE(close(c.year, c.month, refused), S_OK);
        EXPECT_EQ(lastError(conn.get()), QStringLiteral("该月度 已经结帐。"));
        EXPECT_EQ(periodRows(), rowsAfterAugust);
        EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from RWareIn where PeriodIID=%s"), {g(refused)})), 0);
    }
    EXPECT_EQ(close(2011, 9, september), S_OK);
}

// A closing session whose every statement takes long: on SQLite the
// program's clock moves on past the command's time-out at each one; on the
// server, whose time-out is per statement, the first one is followed by a
// statement that sleeps past it.
class SlowSession : public plat::db::Session {
public:
    SlowSession(plat::db::Session& session, bool server, plat::ManualClock& clock)
        : m_session(session), m_server(server), m_clock(clock)
    {
    }
    int execute(const QString& sql) override
    {
        const int rows = m_session.execute(sql);
        takeLong();
        return rows;
    }
    std::unique_ptr<plat::db::Cursor> query(const QString& sql) override
    {
        auto rows = m_session.query(sql);
        takeLong();
        return rows;
    }
    Variant queryValue(const QString& sql) override
    {
        const Variant v = m_session.queryValue(sql);
        takeLong();
        return v;
    }
    const plat::db::SqlLiterals& literals() const override { return m_session.literals(); }
    void liftTimeout() override { m_session.liftTimeout(); }

private:
    void takeLong()
    {
        m_clock.advance(20000);
        if (m_server && !m_slept) {
            m_slept = true;
            m_session.query(QStringLiteral("select pg_sleep(1.5)"));
        }
    }
    plat::db::Session& m_session;
    bool m_server;
    plat::ManualClock& m_clock;
    bool m_slept = false;
};

// A closing and its undoing take as long as the book's months make them:
// the plain call's command time-out does not cut them off, as it would at
// every try once the book had grown past it (an aged book's closing
// through ExecuteTrans failed so, where the progress window's call, with
// its longer time-out, closed the month).
TEST_P(Closing, AClosingThatTakesLongerThanTheCommandTimeOutIsNotCutOff)
{
    plat::ManualClock clock;
    for (const QString& name : {QStringLiteral("Pro_Build_Period"), QStringLiteral("Pro_Cancel_Period")}) {
        const plat::db::Procedure procedure = *plat::db::findProcedure(name);
        plat::db::registerProcedure(name, [this, procedure, &clock](plat::db::Session& s, const plat::db::ProcedureArgs& a) {
            SlowSession slow(s, postgres(), clock);
            procedure(slow, a);
        });
    }
    // A second on the server: its statement sleeps past it.
    conn->GetConnection()->setCommandTimeout(1);
    TGUID july;
    EXPECT_EQ(close(2011, 7, july), S_OK) << qPrintable(lastError(conn.get()));
    checkJuly(july);
    EXPECT_EQ(reopen(), S_OK) << qPrintable(lastError(conn.get()));
    EXPECT_EQ(unstamped(), 6);
    // Other commands keep the connection's time-out.
    if (postgres()) {
        EXPECT_EQ(conn->QueryValue(QStringLiteral("show statement_timeout")).toString(), QStringLiteral("1s"));
    }
}

// Two users close August at the same moment, each on a session of their
// own: exactly one closing is stored and the month shows once; undoing it
// leaves the month open.
TEST_P(Closing, OfTwoUsersClosingTheSameMonthAtOnceOneWins)
{
    ComPtr<ISqlAdoConn> users[2] = {connect(), connect()};
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const TGUID periods[2] = {TGUID::create(), TGUID::create()};
        HRESULT results[2] = {E_FAIL, E_FAIL};
        auto work = [&](int u) { results[u] = closeOn(users[u].get(), 2011, 8, periods[u], 10 * round + u); };
        std::thread first(work, 0);
        std::thread second(work, 1);
        first.join();
        second.join();
        ASSERT_EQ(int(results[0] == S_OK) + int(results[1] == S_OK), 1);
        const int loser = results[0] == S_OK ? 1 : 0;
        EXPECT_EQ(lastError(users[loser].get()), QStringLiteral("该月度 已经结帐。"));
        EXPECT_EQ(count(QStringLiteral("select Count(1) from P_Period")), 1);
        EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from P_WarePrice where PeriodIID=%s"), {g(periods[loser])})), 0);
        EXPECT_EQ(count(Format(QStringLiteral("select Count(1) from RWareIn where PeriodIID=%s"), {g(periods[1 - loser])})), 3);
        ASSERT_EQ(reopen(), S_OK);
        EXPECT_EQ(count(QStringLiteral("select Count(1) from P_Period")), 0);
        EXPECT_EQ(unstamped(), 6);
    }
}

ZELVO_ON_BOTH_ENGINES(Closing);

const TGUID kProvider = TGUID::literal("{A4000000-0000-4000-8000-000000000001}");

class ClosingBalances : public Closing {
protected:
    void SetUp() override
    {
        Closing::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // July: sales of 300 and a void 40, inbound of 200, a draft of 50
        // and a void 70; August: sales of 60, a rechecked inbound of 30 and
        // a receipt of 50.
        voucher("V_OutStoreRoom", "Cust_IID", kCust, 300, 0, EncodeDate(2011, 7, 5));
        voucher("V_OutStoreRoom", "Cust_IID", kCust, 40, -5, EncodeDate(2011, 7, 6));
        voucher("V_OutStoreRoom", "Cust_IID", kCust, 60, 0, EncodeDate(2011, 8, 9));
        voucher("V_InStoreRoom", "Provider_IID", kProvider, 200, 0, EncodeDate(2011, 7, 2));
        voucher("V_InStoreRoom", "Provider_IID", kProvider, 50, -1, EncodeDate(2011, 7, 3));
        voucher("V_InStoreRoom", "Provider_IID", kProvider, 70, -5, EncodeDate(2011, 7, 4));
        voucher("V_InStoreRoom", "Provider_IID", kProvider, 30, 1, EncodeDate(2011, 8, 4));
        receipt(50, 0, EncodeDate(2011, 8, 15));
        // August's repair work paid: 25 in force, a void 9.
        receipt(25, 0, EncodeDate(2011, 8, 20), "V_SrvReceiveMoney");
        receipt(9, -2, EncodeDate(2011, 8, 21), "V_SrvReceiveMoney");
    }
    // A sale on account, or a purchase on account: the kinds that owe.
    void voucher(const char* table, const char* counterpart, const TGUID& who, double amount, int status, TDateTime date)
    {
        const TGUID kind = QByteArray(table) == "V_OutStoreRoom" ? movement::kCreditSale : movement::kCreditPurchase;
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into %s(IID,Status,VrDate,%s,WareAmount,CatalogIID) "
                                                      "values (%s,%s,%s,%s,%s,%s)"),
                                       {QString::fromLatin1(table), QString::fromLatin1(counterpart),
                                        conn->GuidToSQL(TGUID::create()), QString::number(status),
                                        conn->DateTimeToSQL(date), conn->GuidToSQL(who), QString::number(amount),
                                        conn->GuidToSQL(kind)})),
                  S_OK);
    }
    int stampedIn(const char* table, const TGUID& period)
    {
        return count(Format(QStringLiteral("select Count(1) from %s where PeriodIID=%s"),
                            {QString::fromLatin1(table), g(period)}));
    }
    // Balance and the month's figures: sales, receipts, service, service
    // receipts.
    QString customer(const TGUID& period)
    {
        return rows(Format(QStringLiteral("select PeriodReceiveAble, PeriodSaleAmount, PeriodReceiveAmount, "
                                          "PeriodSrvAmount, PeriodSrvReceiveAmount "
                                          "from P_CustReceiveAble where PeriodIID=%s"), {g(period)}));
    }
    void addCustomer(const TGUID& id, double opening)
    {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,CustName,InitReceiveAble) values (%s,%s,%s)"),
                                       {g(id), conn->StrToSQL(id.toString()), QString::number(opening)})),
                  S_OK);
    }
    // The customer's closed balance of the period, and its running one.
    QString balance(const TGUID& period, const TGUID& who)
    {
        return rows(Format(QStringLiteral("select PeriodReceiveAble from P_CustReceiveAble where PeriodIID=%s and CustIID=%s"),
                           {g(period), g(who)}));
    }
    QString running(const TGUID& who)
    {
        return rows(Format(QStringLiteral("select InitReceiveAble+SaleOutAmount-SaleReceivedAmount+SrvAmount-SrvReceivedAmount "
                                          "from R_CustReceiveAble where Cust_IID=%s"),
                           {g(who)}));
    }
    QString provider(const TGUID& period)
    {
        return rows(Format(QStringLiteral("select PeriodPayAble, PeriodInAmount, PeriodPayAmount "
                                          "from P_ProviderPayAble where PeriodIID=%s"), {g(period)}));
    }
};

// Worked by hand. July: owed 300 - 100 = 200 by the customer, 200 to the
// provider. August: 200 + 60 - 50 - 25 = 185 and 200 + 30 = 230. Drafts and
// void vouchers are stamped but owe nothing.
TEST_P(ClosingBalances, SalesInboundAndReceiptsClosedAndReopenedTwice)
{
    TGUID july, august;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(close(2011, 7, july), S_OK);
        EXPECT_EQ(customer(july), QStringLiteral("200.0000 300.0000 100.0000 0.0000 0.0000"));
        EXPECT_EQ(provider(july), QStringLiteral("200.0000 200.0000 0.0000"));
        EXPECT_EQ(stampedIn("V_OutStoreRoom", july), 2);
        EXPECT_EQ(stampedIn("V_InStoreRoom", july), 3);
        ASSERT_EQ(close(2011, 8, august), S_OK);
        EXPECT_EQ(customer(august), QStringLiteral("185.0000 60.0000 50.0000 0.0000 25.0000"));
        EXPECT_EQ(stampedIn("V_SrvReceiveMoney", august), 2);
        EXPECT_EQ(provider(august), QStringLiteral("230.0000 30.0000 0.0000"));
        EXPECT_EQ(stampedIn("V_OutStoreRoom", august), 1);
        EXPECT_EQ(stampedIn("V_InStoreRoom", august), 1);
        EXPECT_EQ(stampedIn("V_WareReceiveMoney", august), 1);
        // Reopened newest first: August, then July.
        ASSERT_EQ(reopen(), S_OK);
        EXPECT_EQ(count(QStringLiteral("select Count(1) from V_OutStoreRoom where PeriodIID is NULL")), 1);
        EXPECT_EQ(customer(july), QStringLiteral("200.0000 300.0000 100.0000 0.0000 0.0000"));
        ASSERT_EQ(reopen(), S_OK);
        EXPECT_EQ(count(QStringLiteral("select Count(1) from V_InStoreRoom where PeriodIID is NULL")), 4);
        EXPECT_EQ(count(QStringLiteral("select Count(1) from P_ProviderPayAble")), 0);
    }
}

// A month's balances carry the prior closing's forward. Customers whose
// business lies in July only: one paid off to 0 (its opening of 100
// included), one owing its opening of 50 plus a sale of 20; one added in
// September with an opening of 30 and no business; and the first one's
// August row left out, as a closing of an earlier build did for a
// balance of 0 without business. Each closed month's balance equals the
// running receivable, which no later month changes.
TEST_P(ClosingBalances, ABalanceCarriedThroughMonthsWithoutBusinessStaysTheRunningOne)
{
    const TGUID paidOff = TGUID::create(), owing = TGUID::create(), late = TGUID::create();
    addCustomer(paidOff, 100);
    addCustomer(owing, 50);
    voucher("V_OutStoreRoom", "Cust_IID", paidOff, 300, 0, EncodeDate(2011, 7, 8));
    voucher("V_OutStoreRoom", "Cust_IID", owing, 20, 0, EncodeDate(2011, 7, 9));
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_WareReceiveMoney(IID,Status,SN,VrDate,Cust_IID,Amount) "
                                                  "values (%s,0,'R',%s,%s,400)"),
                                   {g(TGUID::create()), conn->DateTimeToSQL(EncodeDate(2011, 7, 25)), g(paidOff)})),
              S_OK);
    TGUID july, august, september, october;
    ASSERT_EQ(close(2011, 7, july), S_OK);
    ASSERT_EQ(close(2011, 8, august), S_OK);
    // Nothing owed and no business in August: the row stays, at 0.
    EXPECT_EQ(balance(august, paidOff), QStringLiteral("0.0000"));
    addCustomer(late, 30);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("delete from P_CustReceiveAble where PeriodIID=%s and CustIID=%s"),
                                   {g(august), g(paidOff)})),
              S_OK);
    ASSERT_EQ(close(2011, 9, september), S_OK);
    ASSERT_EQ(close(2011, 10, october), S_OK);
    struct Case {
        const char* name;
        TGUID who;
        QString july, september, october;
    };
    const QString none, zero = QStringLiteral("0.0000");
    const Case cases[] = {
        {"paid off in July", paidOff, zero, zero, zero},
        {"owing since July", owing, QStringLiteral("70.0000"), QStringLiteral("70.0000"), QStringLiteral("70.0000")},
        {"added in September", late, none, QStringLiteral("30.0000"), QStringLiteral("30.0000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(balance(july, c.who), c.july);
        EXPECT_EQ(balance(september, c.who), c.september);
        EXPECT_EQ(balance(october, c.who), c.october);
        EXPECT_EQ(running(c.who), c.october);
    }
}

// An opening balance edited after a closing (the record's form writes it
// whenever it is saved) reaches the next closing's balance, which equals the
// running figure again; reopening and closing again gives the same. A row
// of an earlier build, which kept no opening balance, is carried as it was.
TEST_P(ClosingBalances, AnOpeningBalanceEditedAfterAClosingReachesTheNextOne)
{
    const TGUID raised = TGUID::create(), cleared = TGUID::create(), setLater = TGUID::create(),
                earlier = TGUID::create();
    addCustomer(raised, 100);
    addCustomer(cleared, 80);
    addCustomer(setLater, 0);
    addCustomer(earlier, 100);
    voucher("V_OutStoreRoom", "Cust_IID", raised, 300, 0, EncodeDate(2011, 7, 8));
    voucher("V_OutStoreRoom", "Cust_IID", setLater, 40, 0, EncodeDate(2011, 7, 9));
    voucher("V_OutStoreRoom", "Cust_IID", earlier, 300, 0, EncodeDate(2011, 7, 10));
    // The fixture's provider: inbound of 200 in July and 30 in August.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EProvider(IID,ProviderName,PayAble) values (%s,'p',500)"),
                                   {g(kProvider)})),
              S_OK);
    auto payable = [&](const TGUID& period) {
        return rows(Format(QStringLiteral("select PeriodPayAble from P_ProviderPayAble where PeriodIID=%s and ProviderIID=%s"),
                           {g(period), g(kProvider)}));
    };
    TGUID july, august;
    ASSERT_EQ(close(2011, 7, july), S_OK);
    EXPECT_EQ(balance(july, raised), QStringLiteral("400.0000"));
    EXPECT_EQ(payable(july), QStringLiteral("700.0000"));
    for (const auto& [who, opening] : {std::pair{raised, 250}, {cleared, 0}, {setLater, 60}})
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("update ECust set InitReceiveAble=%d where IID=%s"), {opening, g(who)})),
                  S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update EProvider set PayAble=100 where IID=%s"), {g(kProvider)})), S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update P_CustReceiveAble set InitReceiveAble=NULL where CustIID=%s"),
                                   {g(earlier)})),
              S_OK);
    struct Case {
        const char* name;
        TGUID who;
        QString july, august;
    };
    const Case cases[] = {
        {"opening raised from 100 to 250", raised, QStringLiteral("400.0000"), QStringLiteral("550.0000")},
        {"opening of 80 cleared", cleared, QStringLiteral("80.0000"), QStringLiteral("0.0000")},
        {"opening of 60 set after July", setLater, QStringLiteral("40.0000"), QStringLiteral("100.0000")},
        {"July's row of an earlier build", earlier, QStringLiteral("400.0000"), QStringLiteral("400.0000")},
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            ASSERT_EQ(reopen(), S_OK);
        }
        ASSERT_EQ(close(2011, 8, august), S_OK);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(balance(july, c.who), c.july);
            EXPECT_EQ(balance(august, c.who), c.august);
            EXPECT_EQ(running(c.who), c.august);
        }
        // 100 + 200 + 30.
        EXPECT_EQ(payable(august), QStringLiteral("330.0000"));
    }
}

// A closing reads its month and the prior closing's rows only: every
// statement it and its undoing run finds its rows through an index, so no
// table that grows with the book's age is read whole (the counterparts'
// records are, for their opening balances) - whatever statistics the book
// holds: none, gathered while it was young (every row unclosed, so the
// PeriodIID indexes look useless), gathered after the first closings (each
// period half the rows the closings write) or after years of closings.
// On PostgreSQL sequential scans are switched off, so one shows only where
// no index serves.
class PlanningSession : public plat::db::Session {
public:
    PlanningSession(plat::db::Session& session, QStringList& statements, const bool& recording)
        : m_session(session), m_statements(statements), m_recording(recording)
    {
    }
    int execute(const QString& sql) override
    {
        record(sql);
        return m_session.execute(sql);
    }
    std::unique_ptr<plat::db::Cursor> query(const QString& sql) override
    {
        record(sql);
        return m_session.query(sql);
    }
    Variant queryValue(const QString& sql) override
    {
        record(sql);
        return m_session.queryValue(sql);
    }
    const plat::db::SqlLiterals& literals() const override { return m_session.literals(); }
    void liftTimeout() override { m_session.liftTimeout(); }

private:
    void record(const QString& sql)
    {
        if (m_recording) m_statements << sql;
    }
    plat::db::Session& m_session;
    QStringList& m_statements;
    const bool& m_recording;
};

class ClosingPlans : public ClosingBalances {
protected:
    enum class Statistics { None, GatheredYoung, GatheredAfterFirstClosings, GatheredOld };

    // The statistics of the book as it is now. On SQLite the fixture's few
    // rows would make every table look too small to search, so ANALYZE's
    // figures are scaled to a book in which each row of the fixture stands
    // for a shop's month of kRowsAMonth rows (unique keys stay unique):
    // young, the months unclosed, every PeriodIID index holds one value;
    // after the first closings, two months closed, each half of the rows
    // of a table the closings write; old, kMonths months of it, each closed
    // month a value of its own. An index by PeriodIID first is one that
    // says so, or a table's key that does.
    void gather(Statistics statistics)
    {
        if (statistics == Statistics::None) return;
        ASSERT_EQ(conn->Execute(QStringLiteral("analyze")), S_OK);
        if (postgres()) return;
        const double months = statistics == Statistics::GatheredYoung ? 1
                              : statistics == Statistics::GatheredAfterFirstClosings ? 2
                                                                                   : kMonths;
        const double scale = kRowsAMonth * months;
        struct Stat {
            QString table, index, stat;
            bool byPeriod;
        };
        QList<Stat> stats;
        const QRegularExpression byPeriod(QStringLiteral("\\(\\s*PeriodIID\\b"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpression keyByPeriod(QStringLiteral("PRIMARY KEY\\s*\\(\\s*PeriodIID\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        for (auto r = query<ISqlAdoConn>(conn)->OpenRecordset(
                 QStringLiteral("select s.tbl, s.idx, s.stat, m.sql, t.sql from sqlite_stat1 s join sqlite_master m "
                                "on m.name=s.idx join sqlite_master t on t.name=s.tbl"));
             r && !r->eof(); r->moveNext()) {
            const TFields& f = r->fields();
            const QString index = VarToStr(f.value(1));
            const bool key = index.startsWith(QLatin1String("sqlite_autoindex_")) && keyByPeriod.match(VarToStr(f.value(4))).hasMatch();
            stats << Stat{VarToStr(f.value(0)), index, VarToStr(f.value(2)), key || byPeriod.match(VarToStr(f.value(3))).hasMatch()};
        }
        ASSERT_FALSE(stats.isEmpty());
        ASSERT_EQ(conn->Execute(QStringLiteral("delete from sqlite_stat1")), S_OK);
        for (const Stat& s : std::as_const(stats)) {
            QStringList figures = s.stat.split(QLatin1Char(' '));
            const double rows = figures[0].toDouble() * scale;
            for (int i = 0; i < figures.size(); ++i) {
                const double n = figures[i].toDouble();
                figures[i] = QString::number(qint64(i == 0 || n > 1 ? n * scale : n));
            }
            if (s.byPeriod && figures.size() > 1)
                figures[1] = QString::number(qint64(rows / months));
            ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into sqlite_stat1(tbl,idx,stat) values ('%s','%s','%s')"),
                                           {s.table, s.index, figures.join(QLatin1Char(' '))})),
                      S_OK);
        }
        // Read again by the planner.
        ASSERT_EQ(conn->Execute(QStringLiteral("analyze sqlite_schema")), S_OK);
    }

    // The plans of the statements as the closing runs them: asked inside a
    // routine of the book's session, which may run them under settings of
    // its own.
    QStringList plansInARoutine(const QStringList& statements)
    {
        QStringList plans;
        const QString name = QStringLiteral("Explain_Closing_Statements");
        plat::db::registerProcedure(name, [&](plat::db::Session& s, const plat::db::ProcedureArgs&) {
            for (const QString& sql : statements) {
                auto c = s.query((postgres() ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql);
                QStringList lines;
                while (c->next()) lines << c->value(postgres() ? 0 : 3).toString();
                plans << lines.join(QLatin1Char('\n'));
            }
        });
        EXPECT_EQ(conn->ExecuteTrans(QStringLiteral("Exec ") + name), S_OK) << lastError(conn.get()).toStdString();
        plat::db::unregisterProcedure(name);
        return plans;
    }

    // Every statement's plan reads no table whole but the counterparts', and
    // on PostgreSQL none is shared among parallel workers: a closing reads a
    // month's few rows, and a worker's start, a server process of its own,
    // costs more than that read (on a loaded server hundreds of
    // milliseconds). The planner chooses them once the tables have grown
    // past the size parallel reads start at; the fixture's tables are
    // small, so that size and the workers' start are set to nothing.
    void expectIndexedPlans(const QStringList& statements)
    {
        if (postgres()) {
            ASSERT_EQ(conn->Execute(QStringLiteral("set enable_seqscan = off")), S_OK);
            ASSERT_EQ(conn->Execute(QStringLiteral("set min_parallel_table_scan_size = 0; set min_parallel_index_scan_size = 0; "
                                                   "set parallel_setup_cost = 0; set parallel_tuple_cost = 0")),
                      S_OK);
        }
        // Whole reads: SQLite's "SCAN <table>", PostgreSQL's sequential
        // scan and index scan without a condition. Not whole: the newest
        // closing read off the end of its ordering index, and on PostgreSQL
        // a row joined by its key to one an index found (in a book this
        // small the join's filter tests it; in a large one the key is
        // probed).
        const QRegularExpression wholeSqlite(QStringLiteral("^SCAN (\\w+)(?: USING| |$)"));
        const QRegularExpression wholePg(
            QStringLiteral("(?:Seq Scan|Index Scan using \\w+|Index Only Scan using \\w+) on (\\w+)(?: (\\w+))?  \\("));
        const QStringList counterparts{QStringLiteral("ecust"), QStringLiteral("eprovider")};
        QStringList asked;
        for (const QString& sql : statements)
            if (!sql.startsWith(QLatin1String("insert into"), Qt::CaseInsensitive)) asked << sql;
        const QStringList plans = plansInARoutine(asked);
        ASSERT_EQ(plans.size(), asked.size());
        int planned = 0;
        for (const QString& sql : asked) {
            SCOPED_TRACE(sql.toStdString());
            const QStringList lines = plans[planned++].split(QLatin1Char('\n'));
            if (postgres()) {
                EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QLatin1String("Workers Planned")))
                    << lines.join(QLatin1Char('\n')).toStdString();
            }
            for (int i = 0; i < lines.size(); ++i) {
                const QString line = lines[i].trimmed();
                QString table;
                if (postgres()) {
                    const QRegularExpressionMatch m = wholePg.match(line);
                    if (!m.hasMatch()) continue;
                    const bool conditioned = i + 1 < lines.size() && lines[i + 1].contains(QLatin1String("Index Cond:"));
                    if (!line.contains(QLatin1String("Seq Scan")) && conditioned) continue;
                    const QString alias = m.captured(2).isEmpty() ? m.captured(1) : m.captured(2);
                    const bool joinedByKey = std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
                        return l.contains(QLatin1String("Join Filter:")) && l.contains(alias + QLatin1String(".iid)"));
                    });
                    if (!line.contains(QLatin1String("Seq Scan")) && joinedByKey) continue;
                    table = m.captured(1).toLower();
                } else {
                    const QRegularExpressionMatch m = wholeSqlite.match(line);
                    if (!m.hasMatch()) continue;
                    table = m.captured(1).toLower();
                    // The union's own rows, not a table.
                    if (table == QLatin1String("t") || line.startsWith(QLatin1String("SCAN CONSTANT ROW"))) continue;
                    if (table == QLatin1String("p_period") && sql.contains(QLatin1String("top 1")) &&
                        line.contains(QLatin1String("USING INDEX IX_P_Period_EstablishTime")))
                        continue;
                }
                EXPECT_TRUE(counterparts.contains(table))
                    << line.toStdString() << "\n" << lines.join(QLatin1Char('\n')).toStdString();
            }
        }
        EXPECT_GT(planned, 20);
        if (postgres()) {
            EXPECT_EQ(conn->Execute(QStringLiteral("reset enable_seqscan; reset min_parallel_table_scan_size; "
                                                   "reset min_parallel_index_scan_size; reset parallel_setup_cost; "
                                                   "reset parallel_tuple_cost")),
                      S_OK);
        }
    }

    // A shop's month of rows for each of the fixture's, over ten years.
    static constexpr double kRowsAMonth = 300;
    static constexpr double kMonths = 121;
};
ZELVO_ON_BOTH_ENGINES(ClosingPlans);

TEST_P(ClosingPlans, EveryStatementOfAClosingFindsItsRowsThroughAnIndex)
{
    QStringList statements;
    bool recording = true;
    for (const QString& name : {QStringLiteral("Pro_Build_Period"), QStringLiteral("Pro_Cancel_Period")}) {
        const plat::db::Procedure procedure = *plat::db::findProcedure(name);
        plat::db::registerProcedure(name, [procedure, &statements, &recording](plat::db::Session& s,
                                                                              const plat::db::ProcedureArgs& a) {
            PlanningSession planning(s, statements, recording);
            procedure(planning, a);
        });
    }
    // A customer with an opening balance and no balance of July: August
    // reads its closed business by customer.
    const TGUID late = TGUID::create();
    TGUID july, august;
    ASSERT_EQ(close(2011, 7, july), S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,CustName,InitReceiveAble) values (%s,'late',30)"),
                                   {g(late)})),
              S_OK);
    voucher("V_OutStoreRoom", "Cust_IID", late, 20, 0, EncodeDate(2011, 8, 2));
    ASSERT_EQ(close(2011, 8, august), S_OK);
    ASSERT_EQ(reopen(), S_OK);
    ASSERT_EQ(reopen(), S_OK);
    recording = false;
    ASSERT_GT(statements.size(), 20);

    // Planned as the book stands: both months open, as when it was young.
    // Statistics after closings are gathered with the months closed.
    const struct {
        const char* name;
        Statistics statistics;
    } cases[] = {
        {"no statistics", Statistics::None},
        {"statistics gathered while the book was young", Statistics::GatheredYoung},
        {"statistics gathered after the first closings", Statistics::GatheredAfterFirstClosings},
        {"statistics gathered after years of closings", Statistics::GatheredOld},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool closed = c.statistics == Statistics::GatheredOld || c.statistics == Statistics::GatheredAfterFirstClosings;
        if (closed) {
            ASSERT_EQ(close(2011, 7, july), S_OK);
            ASSERT_EQ(close(2011, 8, august), S_OK);
        }
        gather(c.statistics);
        if (HasFatalFailure()) return;
        if (closed) {
            ASSERT_EQ(reopen(), S_OK);
            ASSERT_EQ(reopen(), S_OK);
        }
        expectIndexedPlans(statements);
    }
}

ZELVO_ON_BOTH_ENGINES(ClosingBalances);

}  // namespace

// An outbound voucher taken in by a closing gets its cost at the period's
// prices; reopening the month takes it back.
TEST_P(Closing, AClosedOutboundVoucherCarriesItsCost)
{
    AddPeriodStampedTable(QStringLiteral("V_OutStoreRoom"));
    const TGUID voucher = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_OutStoreRoom(IID,Status,SN,VrDate) values (%s,0,'O',%s)"),
                                   {g(voucher), conn->DateTimeToSQL(EncodeDate(2011, 7, 25))})),
              S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update RWareOut set VIID=%s"), {g(voucher)})), S_OK);
    TGUID july;
    ASSERT_EQ(close(2011, 7, july), S_OK);
    // 4 out at July's 6.5.
    EXPECT_EQ(rows(Format(QStringLiteral("select PeriodAmount from V_OutStoreRoom where PeriodIID=%s"), {g(july)})),
              QStringLiteral("26.0000"));
    ASSERT_EQ(reopen(), S_OK);
    EXPECT_EQ(rows(Format(QStringLiteral("select PeriodAmount from V_OutStoreRoom where IID=%s and PeriodIID is NULL"),
                          {g(voucher)})),
              QStringLiteral("-"));
}

namespace {

const QString kClosed = QStringLiteral("该月度 已经结帐。");

// A month closed by another user while a voucher of it is open: every save
// and status change of a voucher dated in a closed month is refused inside
// its own transaction, on every kind of voucher, and nothing of it is
// written; the month after stays open. Red reversal, the way a settled
// voucher is undone, is not refused.
class ClosedMonthVouchers : public Closing {
protected:
    // A new voucher of the element class, a draft of the date.
    ComPtr<TZelvoVoucher> draft(const char* className, TDateTime date)
    {
        ComPtr<IInterface> made = MakeZelvoElement(QLatin1String(className), TGUID());
        ComPtr<TZelvoVoucher> v(dynamic_cast<TZelvoVoucher*>(made.get()));
        if (!v) return v;
        v->SetAccountBook(book.get());
        v->Reset();
        v->SetField(QStringLiteral("SN"), QStringLiteral("N-%1").arg(++numbers));
        v->SetField(QStringLiteral("VrDate"), date);
        v->SetField(QStringLiteral("Status"), kVoucherDraft);
        return v;
    }
    // Another user closes the month on a session of their own, as the book
    // closes it.
    void closeOnOtherSession(int year, int month)
    {
        ASSERT_EQ(closeOn(connect().get(), year, month, TGUID::create(), ++closings), S_OK);
    }
    int rowsOf(TZelvoVoucher* v)
    {
        return count(Format(QStringLiteral("select Count(1) From %s where IID=%s"), {v->Kind()->Table, conn->GuidToSQL(v->GetID())}));
    }
    int tableRows(TZelvoVoucher* v) { return count(QStringLiteral("select Count(1) From ") + v->Kind()->Table); }
    QString stored(TZelvoVoucher* v, const char* column)
    {
        return VarToStr(conn->QueryValue(Format(QStringLiteral("select %s From %s where IID=%s"),
                                                {QString::fromLatin1(column), v->Kind()->Table, conn->GuidToSQL(v->GetID())})));
    }

    int numbers = 0;
};
ZELVO_ON_BOTH_ENGINES(ClosedMonthVouchers);

}  // namespace

// Every product voucher kind that keeps vouchers of its own: a draft of
// August read before another user closed August is neither saved, posted
// nor deleted; a new voucher of August is not stored; September's is.
TEST_P(ClosedMonthVouchers, NoKindChangesAVoucherOfAClosedMonth)
{
    const char* classes[] = {"TInStoreRoomElement", "TOutStoreRoomElement", "TMoveWareElement", "TAdvWareReceiveMoneyElement",
                             "TAdVWarePayMoneyElement", "TAdVCommJournalAccountElement", "TSRVAgreementElement",
                             "TAssignmentElement", "THostInCardElement"};
    struct Kind {
        const char* className;
        ComPtr<TZelvoVoucher> open;
        QString modified;
        QString status;
    };
    QList<Kind> kinds;
    for (const char* cls : classes) {
        SCOPED_TRACE(cls);
        Kind k{cls, draft(cls, EncodeDate(2026, 8, 3)), QString(), QString()};
        ASSERT_TRUE(k.open);
        k.open->SetField(QStringLiteral("Comments"), QStringLiteral("八月"));
        ASSERT_EQ(k.open->SqlOp()->Save(true), S_OK);
        k.modified = stored(k.open.get(), "ModifiedTime");
        // The kind's first status (a repair card is stored open, not as a
        // draft).
        k.status = stored(k.open.get(), "Status");
        kinds << k;
    }

    closeOnOtherSession(2026, 8);

    for (Kind& k : kinds) {
        SCOPED_TRACE(k.className);
        TZelvoVoucher* v = k.open.get();
        v->SetField(QStringLiteral("Comments"), QStringLiteral("改过"));
        EXPECT_EQ(v->SqlOp()->Save(true), 1);
        EXPECT_EQ(v->SqlOp()->Post(true), 1);
        EXPECT_EQ(v->SqlOp()->Delete(true), 1);
        ASSERT_EQ(rowsOf(v), 1);
        EXPECT_EQ(stored(v, "Comments"), QStringLiteral("八月"));
        EXPECT_EQ(stored(v, "Status"), k.status);
        EXPECT_EQ(stored(v, "ModifiedTime"), k.modified);

        const int before = tableRows(v);
        ComPtr<TZelvoVoucher> late = draft(k.className, EncodeDateTime(2026, 8, 31, 23, 59, 0, 0));
        EXPECT_EQ(late->SqlOp()->Save(true), 1);
        EXPECT_EQ(tableRows(v), before);
        ComPtr<TZelvoVoucher> next = draft(k.className, EncodeDate(2026, 9, 1));
        EXPECT_EQ(next->SqlOp()->Save(true), S_OK);
        EXPECT_EQ(tableRows(v), before + 1);
    }
    EXPECT_EQ(count(QStringLiteral("select Count(1) From PeriodGuard")), 0);
}

// A posted money voucher of August, read before another user closed August:
// its void is refused inside the void's own transaction (the copy does not
// know the month is closed), nothing written, no log row; September's is
// voided.
TEST_P(ClosedMonthVouchers, AMoneyVoucherOfAClosedMonthIsNotVoided)
{
    QList<std::pair<ComPtr<TZelvoVoucher>, ComPtr<TZelvoVoucher>>> kinds;
    for (const char* cls : {"TAdvWareReceiveMoneyElement", "TAdVWarePayMoneyElement", "TAdVCommJournalAccountElement"}) {
        SCOPED_TRACE(cls);
        kinds.append({draft(cls, EncodeDate(2026, 8, 3)), draft(cls, EncodeDate(2026, 9, 3))});
        for (TZelvoVoucher* v : {kinds.last().first.get(), kinds.last().second.get()}) {
            ASSERT_TRUE(v);
            v->SetField(QStringLiteral("Status"), kVoucherPosted);
            v->SetField(QStringLiteral("Amount"), Currency::fromDouble(12.5));
            ASSERT_EQ(v->SqlOp()->Save(true), S_OK);
        }
    }
    closeOnOtherSession(2026, 8);
    for (auto& [august, september] : kinds) {
        SCOPED_TRACE(august->Kind()->Table.toStdString());
        EXPECT_EQ(august->SqlOp()->Invalidate(true), 1);
        EXPECT_EQ(stored(august.get(), "Status"), QStringLiteral("0"));
        EXPECT_EQ(count(Format(QStringLiteral("select Count(1) From LInValidLog where VIID=%s"),
                               {conn->GuidToSQL(august->GetID())})),
                  0);
        EXPECT_EQ(september->SqlOp()->Invalidate(true), S_OK);
        EXPECT_EQ(stored(september.get(), "Status"), QStringLiteral("-5"));
    }
    EXPECT_EQ(count(QStringLiteral("select Count(1) From PeriodGuard")), 0);
}

// The refusal the user reads names the closed month; a month before the
// newest closed one is closed as well.
TEST_P(ClosedMonthVouchers, TheUserIsToldTheMonthIsClosed)
{
    closeOnOtherSession(2026, 8);
    for (TDateTime date : {EncodeDate(2026, 8, 15), EncodeDate(2026, 7, 1), EncodeDate(2025, 12, 31)}) {
        boxes.clear();
        ComPtr<TZelvoVoucher> v = draft("TInStoreRoomElement", date);
        EXPECT_EQ(v->SqlOp()->Save(false), 1);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, Format(QStringLiteral("无法保存%s:%s"), {v->GetCaption(), kClosed}));
    }
}

// A posted voucher of August, read before the closing: the recheck is
// refused with the month's text, the red reversal (its undoing) is not.
TEST_P(ClosedMonthVouchers, RecheckIsRefusedAndRedReversalIsNot)
{
    ComPtr<TZelvoVoucher> v = draft("TAdvWareReceiveMoneyElement", EncodeDate(2026, 8, 3));
    v->SetField(QStringLiteral("Status"), kVoucherPosted);
    ASSERT_EQ(v->SqlOp()->Save(true), S_OK);
    ComPtr<TZelvoVoucher> red = draft("TAdvWareReceiveMoneyElement", EncodeDate(2026, 8, 4));
    red->SetField(QStringLiteral("Status"), kVoucherPosted);
    ASSERT_EQ(red->SqlOp()->Save(true), S_OK);
    closeOnOtherSession(2026, 8);

    boxes.clear();
    boxes.answer(IDYES);
    EXPECT_EQ(v->SqlOp()->Recheck(false), 1);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(kClosed)) << boxes.last().text.toStdString();
    EXPECT_EQ(stored(v.get(), "Status"), QStringLiteral("0"));
    if (red->GetOperationMask() & kMaskRed) {
        EXPECT_EQ(red->SqlOp()->RedReverse(true), S_OK);
        EXPECT_EQ(stored(red.get(), "Status"), QStringLiteral("-3"));
    }
}

}  // namespace ClosingTestFile
