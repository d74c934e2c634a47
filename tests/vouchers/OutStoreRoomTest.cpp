// Outbound vouchers on both engines: their numbers, the outbound rules that
// guard posting, the stock an inbound and then an outbound voucher leave, two
// users taking the last units at once, what each status allows, and the
// list row's computed cells; saves of other kinds and periods that do not
// wait for each other while sessions issuing the same goods still do.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <QHashSeed>
#include <QRegularExpression>

#include "ZelvoKinds.h"
#include "data/ColumnValues.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/ProductBookFixture.h"
#include "product/ZelvoAccount.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "support/CurrencyText.h"
#include "support/Waiting.h"
#include "vouchers/GoodsBook.h"

namespace OutStoreRoomTestFile {

namespace {

class OutStoreRoom : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        int d = 0;
        DecodeDate(book->GetBusinessDate(), year, month, d);
        prefix = QStringLiteral("%1%2-").arg(year).arg(month, 3, 10, QLatin1Char('0'));
    }
    void TearDown() override
    {
        for (auto& v : made) v->SetAccountBook(nullptr);
        made.clear();
        ProductBook::TearDown();
    }
    TGUID addWare(const QString& serial) { return goodsbook::insertWare(conn.get(), serial); }
    // Goods received into the store room by a posted inbound voucher.
    void receive(const QList<Line>& lines, ISqlAccountBookElement* on = nullptr)
    {
        goodsbook::receive(on ? on : book.get(), room, lines, QStringLiteral("IN-%1").arg(++numbers));
    }
    // A new outbound voucher of the lines, filled as the entry form fills it.
    ComPtr<TOutStoreRoomElement> fresh(const QList<Line>& lines, int status, ISqlAccountBookElement* on = nullptr)
    {
        ComPtr<TOutStoreRoomElement> v(new TOutStoreRoomElement);
        v->SetAccountBook(on ? on : book.get());
        v->Reset();
        v->SetField(QStringLiteral("SN"), QStringLiteral("OUT-%1").arg(++numbers));
        v->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 8, 3));
        v->SetField(QStringLiteral("Comments"), QStringLiteral("发货 O'Brien"));
        v->SetField(QStringLiteral("Status"), status);
        v->SetField(QStringLiteral("Cust_IID"), cust.toString());
        v->SetField(QStringLiteral("StoreRoomIID"), room.toString());
        v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("王五"));
        v->SetField(QStringLiteral("CatalogIID"), movement::kCreditSale.toString());
        goodsbook::setLines(v.get(), lines);
        v->SetField(QStringLiteral("WareAmountbeforeDiscount"), v->Field(QStringLiteral("WareAmount")));
        made << v;
        return v;
    }
    ComPtr<TOutStoreRoomElement> read(const TGUID& id, ISqlAccountBookElement* on = nullptr)
    {
        ComPtr<TOutStoreRoomElement> v(new TOutStoreRoomElement);
        v->SetID(id);
        v->SetAccountBook(on ? on : book.get());
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        made << v;
        return v;
    }
    Currency stock(const TGUID& ware) { return goodsbook::stock(conn.get(), ware, room); }
    int rows(const TGUID& voucher) { return count("select Count(1) From RWareOut where VIID=" + conn->GuidToSQL(voucher)); }
    int status(const TGUID& voucher)
    {
        return count("select Status From V_OutStoreRoom where IID=" + conn->GuidToSQL(voucher));
    }
    // The user holds the outbound kind's rights and the listed outbound rules.
    void rules(std::initializer_list<int> held, TProductTestUser* who = nullptr)
    {
        TProductTestUser* u = who ? who : user.get();
        u->allRights = false;
        u->rights.clear();
        for (int r = 0; r < 6; ++r) u->rights << std::make_pair(kOutStoreRoomKindIID, r);
        for (int r : held) u->rights << std::make_pair(kOutWareRulesIID, r);
    }
    // The session's user becomes an account of its own that enters
    // outbound vouchers of the store room alone, without the outbound
    // rules: the stock guards its posts.
    ComPtr<TZelvoAccountElement> roomClerk(TProductTestSession& s, const QString& nickName)
    {
        ComPtr<TZelvoAccountElement> clerk(new TZelvoAccountElement);
        clerk->SetAccountBook(s.book.get());
        clerk->SetUserName(s.user->userName);
        clerk->SetNickName(nickName);
        clerk->SetAuthorityXML(Format(QStringLiteral("<__AuthorityElements><%0:s>63</%0:s></__AuthorityElements>"),
                                      {kOutStoreRoomKindIID.toString()}));
        EXPECT_TRUE(clerk->ReadAuthorityXml());
        clerk->SetStoreRoomRange(true, {room});
        EXPECT_EQ(s.book->Logout(), 0);
        EXPECT_EQ(s.book->Login(clerk.get(), s.window.get()), 0);
        return clerk;
    }
    void insertRow(const QString& sn, int st)
    {
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into V_OutStoreRoom(IID,SN,Status) values (%s,%s,%d);"),
                                       {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(sn), st})),
                  S_OK);
    }

    QList<ComPtr<TOutStoreRoomElement>> made;
    TGUID cust = TGUID::create();
    TGUID room = TGUID::create();
    int numbers = 0;
    int year = 0, month = 0;
    QString prefix;
};

ZELVO_ON_BOTH_ENGINES(OutStoreRoom);

}  // namespace

// Numbers run by month with three-digit month and sequence, pass over the
// numbers other vouchers hold and never hand out a voided voucher's number.
TEST_P(OutStoreRoom, NumbersPassOverTakenAndVoidedNumbers)
{
    const struct {
        const char* what;
        QList<std::pair<const char*, int>> existing;  // sequence, status
        const char* expected;
    } cases[] = {
        {"the first of the month", {}, "001"},
        {"a draft holds the first", {{"001", kVoucherDraft}}, "002"},
        {"a voided voucher holds the first", {{"001", kVoucherVoidPosted}}, "002"},
        {"a voided draft holds the second", {{"001", kVoucherPosted}, {"002", kVoucherVoidDraft}}, "003"},
        {"a gap below a taken number", {{"002", kVoucherPosted}}, "003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(conn->Execute(QStringLiteral("delete From V_OutStoreRoom;")), S_OK);
        for (const auto& [seq, st] : c.existing) insertRow(prefix + QLatin1String(seq), st);
        ComPtr<TOutStoreRoomElement> v = fresh({}, kVoucherDraft);
        QString sn;
        ASSERT_EQ(v->NewSN(sn), S_OK);
        EXPECT_EQ(sn, prefix + QLatin1String(c.expected));
        // The number in use: held by any other voucher, voided ones too.
        for (const auto& [seq, st] : c.existing) EXPECT_TRUE(v->SNExists(prefix + QLatin1String(seq))) << seq;
        EXPECT_FALSE(v->SNExists(sn));
    }
    EXPECT_TRUE(prefix.startsWith(QString::number(year)));
    EXPECT_EQ(prefix.size(), 8);
}

// The outbound rules decide the post test; the first refused line ends it.
// Lines of one ware draw on one stock; a line of a ware that is gone is
// refused whatever the rules.
TEST_P(OutStoreRoom, TheOutboundRulesGuardPosting)
{
    const TGUID a = addWare("A-1"), b = addWare("B-2");
    receive({{a, "3", "1"}, {b, "1", "1"}});
    const TGUID gone = TGUID::create();
    const struct {
        const char* what;
        std::initializer_list<int> held;
        QList<Line> lines;
        const char* refusal;  // empty: posted
    } cases[] = {
        {"all rules, over stock and negative", {0, 2}, {{a, "5", "1"}, {b, "-1", "1"}}, ""},
        {"all rules, a ware that is gone", {0, 2}, {{a, "1", "1"}, {gone, "1", "1"}}, "第 2 行配件清单无效,无法过账出库"},
        {"all rules, an empty line", {0, 2}, {{a, "1", "1"}, {TGUID(), "1", "1"}}, ""},
        {"negative stock only, over stock", {0}, {{a, "5", "1"}}, ""},
        {"negative stock only, a negative line", {0}, {{a, "1", "1"}, {b, "-1", "1"}}, "配件 B-2 数量不能小于0,无法负数出库过账"},
        {"no rule, within stock", {}, {{a, "3", "1"}}, ""},
        {"no rule, over stock", {}, {{a, "1", "1"}, {b, "2", "1"}}, "配件 B-2 库存不足,无法出库过账"},
        {"no rule, two lines of one ware over its stock", {}, {{a, "2", "1"}, {a, "2", "1"}}, "配件 A-1 库存不足,无法出库过账"},
        {"no rule, a ware that is gone", {}, {{gone, "1", "1"}}, "第 1 行配件清单无效,无法过账出库"},
        {"no rule, a negative line", {}, {{a, "-3", "1"}}, "配件 A-1 数量不能小于0,无法负数出库过账"},
        {"negative quantities only, over stock", {2}, {{a, "1", "1"}, {a, "3", "1"}}, "配件 A-1 库存不足,无法出库过账"},
        {"negative quantities only, a negative line", {2}, {{a, "-3", "1"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rules(c.held);
        ComPtr<TOutStoreRoomElement> v = fresh(c.lines, kVoucherDraft);
        ASSERT_EQ(v->SqlOp()->Save(true), 0);
        ComPtr<TOutStoreRoomElement> r = read(v->GetID());
        QString reason;
        const bool ok = r->CanPost(reason);
        const int result = r->SqlOp()->Post(true);
        if (*c.refusal) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(reason, QString::fromUtf8(c.refusal));
            EXPECT_NE(result, 0);
            EXPECT_EQ(status(v->GetID()), kVoucherDraft);
            EXPECT_EQ(rows(v->GetID()), 0);
        } else {
            EXPECT_TRUE(ok) << reason.toStdString();
            EXPECT_EQ(result, 0);
            EXPECT_EQ(status(v->GetID()), kVoucherPosted);
            // Voided again: the next case starts from the same stock.
            EXPECT_EQ(read(v->GetID())->SqlOp()->Invalidate(true), 0);
        }
        EXPECT_EQ(stock(a), cur("3"));
    }
}

// Goods received and then issued in part: the journal rows carry the
// voucher's facts and the stock falls by what left; a void gives it back.
TEST_P(OutStoreRoom, StockAfterInboundThenOutbound)
{
    rules({});
    const TGUID a = addWare("A-1"), b = addWare("B-2"), c = addWare("C-3");
    receive({{a, "5", "2"}, {b, "2.5", "3"}, {c, "1", "1"}});
    ComPtr<TOutStoreRoomElement> v = fresh({{a, "3", "4"}, {b, "1.25", "6"}, {c, "1", "2"}}, kVoucherPosted);
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    EXPECT_EQ(rows(v->GetID()), 3);
    EXPECT_EQ(stock(a), cur("2"));
    EXPECT_EQ(stock(b), cur("1.25"));
    EXPECT_EQ(stock(c), cur("0"));

    ComPtr<TOutStoreRoomElement> r = read(v->GetID());
    EXPECT_EQ(r->Money("WareNumber"), cur("5.25"));
    const QString ofA = " From RWareOut where VIID=" + conn->GuidToSQL(v->GetID()) + " and WareIID=" + conn->GuidToSQL(a);
    auto value = [&](const char* column) { return conn->QueryValue(QStringLiteral("select %1").arg(QLatin1String(column)) + ofA); };
    EXPECT_EQ(Currency::fromDouble(value("Amount").toDouble()), cur("3"));
    EXPECT_EQ(Currency::fromDouble(value("PerPrice").toDouble()), cur("4"));
    EXPECT_EQ(value("OrganType").toInt(), kOrganCustomer);
    EXPECT_EQ(ColumnGuid(value("OrganIID")), cust);
    EXPECT_EQ(ColumnGuid(value("StoreRoomIID")), room);
    EXPECT_EQ(ColumnGuid(value("VTypeIID")), kOutStoreRoomKindIID);
    EXPECT_EQ(ColumnGuid(value("CatalogIID")), movement::kCreditSale);
    EXPECT_EQ(Currency::fromDouble(value("VDiscount").toDouble()), Currency::fromInt(1));
    EXPECT_EQ(value("VSN").toString(), r->GetSN());
    EXPECT_EQ(value("VSummyXML").toString(), QStringLiteral("<OutStoreRoom EmployeeName=\"王五\"/>"));

    // More than is left is refused when saved as posted too.
    ComPtr<TOutStoreRoomElement> more = fresh({{a, "3", "4"}}, kVoucherPosted);
    EXPECT_NE(more->SqlOp()->Save(true), 0);
    EXPECT_EQ(stock(a), cur("2"));

    ASSERT_EQ(r->SqlOp()->Invalidate(true), 0);
    EXPECT_EQ(status(v->GetID()), kVoucherVoidPosted);
    EXPECT_EQ(rows(v->GetID()), 0);
    EXPECT_EQ(stock(a), cur("5"));
}

// Two users on two connections both see the last two units and both post
// them: the second batch finds them gone and is refused whole. A user who
// may take the stock below zero gets both through.
TEST_P(OutStoreRoom, TwoUsersTakingTheLastUnits)
{
    ComPtr<ISqlAdoConn> conn2 = connect();
    ComPtr<TProductTestUser> user2(new TProductTestUser);
    ComPtr<TProductTestBook> book2(new TProductTestBook);
    book2->AttachDataConn(conn2.get());
    ComPtr<TProductTestWindow> window2(new TProductTestWindow);
    ASSERT_EQ(book2->Login(user2.get(), window2.get()), 0);

    const TGUID a = addWare("A-1");
    for (const bool mayGoNegative : {false, true}) {
        SCOPED_TRACE(mayGoNegative);
        receive({{a, "2", "1"}});
        const Currency before = stock(a);
        rules(mayGoNegative ? std::initializer_list<int>{0} : std::initializer_list<int>{});
        rules(mayGoNegative ? std::initializer_list<int>{0} : std::initializer_list<int>{}, user2.get());
        ComPtr<TOutStoreRoomElement> first = fresh({{a, "2", "9"}}, kVoucherDraft);
        ComPtr<TOutStoreRoomElement> second = fresh({{a, "2", "9"}}, kVoucherDraft, book2.get());
        ASSERT_EQ(first->SqlOp()->Save(true), 0);
        ASSERT_EQ(second->SqlOp()->Save(true), 0);
        // Both tests pass before either posts.
        QString reason;
        EXPECT_TRUE(first->CanPost(reason)) << reason.toStdString();
        EXPECT_TRUE(second->CanPost(reason)) << reason.toStdString();
        first->SetField(QStringLiteral("Status"), kVoucherPosted);
        second->SetField(QStringLiteral("Status"), kVoucherPosted);
        EXPECT_EQ(first->SqlOp()->Save(true), 0);
        const int late = second->SqlOp()->Save(true);
        if (mayGoNegative) {
            EXPECT_EQ(late, 0);
            EXPECT_EQ(stock(a), before - cur("4"));
        } else {
            EXPECT_NE(late, 0);
            EXPECT_EQ(status(second->GetID()), kVoucherDraft);
            EXPECT_EQ(rows(second->GetID()), 0);
            EXPECT_EQ(stock(a), cur("0"));
        }
        second->SetAccountBook(nullptr);
    }
    book2->Logout();
}

// Clerks posting new vouchers at the same moment, numbers drawn by the save:
// outbound vouchers of the last units of one ware are refused once the
// stock is gone (never below zero), however the saves interleave, while
// inbound vouchers of the same ware go through; every number is held once.
// On a shared book a save waits only for saves of its own kind and period
// (or the same goods): while another session holds the inbound numbers of
// this month, an outbound voucher is saved at once and the inbound one
// waits for it.
TEST_P(OutStoreRoom, SavesOfOtherKindsDoNotWaitAndTheStockStillHolds)
{
    constexpr int kClerks = 5;
    const TGUID a = addWare("A-1");
    receive({{a, "3", "1"}});
    TProductTestSession clerks[kClerks];
    for (int i = 0; i < kClerks; ++i) {
        clerks[i].open(connect(), QStringLiteral("clerk%1").arg(i + 1));
        rules({}, clerks[i].user.get());
        // Each clerk in a month of their own: their numbers do not make
        // them wait for each other, only the goods they issue do.
        clerks[i].book->SetBusinessDate(EncodeDate(2026, i + 1, 15));
    }
    auto drawn = [&](auto v) {
        QString sn;
        EXPECT_EQ(v->NewSN(sn), S_OK);
        v->SetField(QStringLiteral("SN"), sn);
        v->SetField(QStringLiteral("VrDate"), v->GetAccountBook()->GetBusinessDate());
        return v;
    };
    auto inbound = [&](ISqlAccountBookElement* on) {
        ComPtr<TInStoreRoomElement> v(new TInStoreRoomElement);
        v->SetAccountBook(on);
        v->Reset();
        v->SetField(QStringLiteral("Status"), kVoucherPosted);
        v->SetField(QStringLiteral("StoreRoomIID"), room.toString());
        v->SetField(QStringLiteral("CatalogIID"), movement::kCashPurchase.toString());
        goodsbook::setLines(v.get(), {{a, "1", "1"}});
        drawn(v);
        return v;
    };
    ComPtr<TOutStoreRoomElement> outs[kClerks];
    ComPtr<TInStoreRoomElement> ins[kClerks];
    int outcome[kClerks][2] = {};
    for (int i = 0; i < kClerks; ++i) {
        // Each clerk: an outbound voucher of one unit, then an inbound one
        // of the same ware after the five outbound units are all asked for.
        outs[i] = drawn(fresh({{a, "1", "9"}}, kVoucherPosted, clerks[i].book.get()));
        ins[i] = inbound(clerks[i].book.get());
    }
    std::atomic<int> asked{0};
    std::vector<std::thread> users;
    for (int i = 0; i < kClerks; ++i)
        users.emplace_back([&, i] {
            outcome[i][0] = outs[i]->SqlOp()->Save(true);
            ++asked;
            EXPECT_TRUE(testsupport::holdsWithin(120, [&] { return asked == kClerks; }))
                << "clerk " << i << ": the others' outbound saves did not end within 120 s";
            outcome[i][1] = ins[i]->SqlOp()->Save(true);
        });
    for (std::thread& t : users) t.join();
    int issued = 0;
    for (int i = 0; i < kClerks; ++i) {
        issued += outcome[i][0] == S_OK ? 1 : 0;
        EXPECT_EQ(outcome[i][1], S_OK) << i;
    }
    EXPECT_EQ(issued, 3);
    EXPECT_EQ(stock(a), cur("5"));
    EXPECT_EQ(count("select Count(1) From V_OutStoreRoom"), 3);
    EXPECT_EQ(count("select Count(distinct SN) From V_OutStoreRoom"), 3);
    EXPECT_EQ(count("select Count(distinct SN) From V_InStoreRoom"), kClerks + 1);
    EXPECT_EQ(count("select Count(1) From StockGuard"), 0);

    if (postgres()) {
        // Another session holds this month's inbound numbers for a while.
        ComPtr<TInStoreRoomElement> in = inbound(clerks[0].book.get());
        const QString batch = in->DrawingBatch([&] { return in->GetInsertSQL(); });
        const QString claim = batch.left(batch.indexOf(QLatin1Char(';')) + 1);
        ASSERT_TRUE(claim.startsWith(QLatin1String("Exec sp_getapplock"))) << batch.toStdString();
        THeldTransaction hold(*this, connect(), claim);
        ASSERT_TRUE(hold.holding());
        ComPtr<TOutStoreRoomElement> out = fresh({{a, "1", "9"}}, kVoucherPosted, clerks[1].book.get());
        drawn(out);
        const THeldTransaction::TActed outSave = hold.act(backendOf(clerks[1].conn), [&] { return out->SqlOp()->Save(true); });
        EXPECT_EQ(outSave.result, S_OK);
        EXPECT_FALSE(outSave.waited) << "the outbound save waited for the inbound numbers";
        const THeldTransaction::TActed inSave = hold.act(backendOf(clerks[0].conn), [&] { return in->SqlOp()->Save(true); });
        EXPECT_EQ(inSave.result, S_OK);
        EXPECT_TRUE(inSave.waited) << "the inbound save did not wait for its numbers";
        EXPECT_EQ(hold.end(), S_OK);
        EXPECT_EQ(count("select Count(distinct SN) From V_InStoreRoom"), kClerks + 2);
        in->SetAccountBook(nullptr);
    }
    for (int i = 0; i < kClerks; ++i) {
        ins[i]->SetAccountBook(nullptr);
        clerks[i].close();
    }
}

// Clerks of one store room post drafts of one kind and month at once: no
// more goes out than the stock holds, the refused drafts stay drafts, and
// on a shared book a post waits only for another post of the same goods,
// not for one of other goods.
TEST_P(OutStoreRoom, PostsAtOnceKeepTheStockAndWaitOnlyForTheSameGoods)
{
    constexpr int kClerks = 4;
    const TGUID a = addWare("A-1");
    const TGUID b = addWare("B-1");
    receive({{a, "3", "1"}, {b, "5", "1"}});
    TProductTestSession clerks[kClerks];
    QList<ComPtr<TZelvoAccountElement>> accounts;
    for (int i = 0; i < kClerks; ++i) {
        clerks[i].open(connect(), QStringLiteral("clerk%1").arg(i + 1));
        accounts << roomClerk(clerks[i], QStringLiteral("库管%1").arg(i + 1));
    }
    // A stored draft of the lines, as the clerk reads it.
    auto draft = [&](const QList<Line>& lines, TProductTestSession& clerk) {
        ComPtr<TOutStoreRoomElement> d = fresh(lines, kVoucherDraft);
        EXPECT_EQ(d->SqlOp()->Save(true), S_OK);
        return read(d->GetID(), clerk.book.get());
    };
    ComPtr<TOutStoreRoomElement> drafts[kClerks];
    for (int i = 0; i < kClerks; ++i) drafts[i] = draft({{a, "1", "9"}}, clerks[i]);
    int outcome[kClerks] = {};
    std::vector<std::thread> users;
    for (int i = 0; i < kClerks; ++i) users.emplace_back([&, i] { outcome[i] = drafts[i]->SqlOp()->Post(true); });
    for (std::thread& t : users) t.join();
    int posted = 0;
    for (int i = 0; i < kClerks; ++i) {
        SCOPED_TRACE(i);
        const bool done = outcome[i] == S_OK;
        posted += done ? 1 : 0;
        EXPECT_EQ(status(drafts[i]->GetID()), done ? kVoucherPosted : kVoucherDraft);
        EXPECT_EQ(rows(drafts[i]->GetID()), done ? 1 : 0);
    }
    EXPECT_EQ(posted, 3);
    EXPECT_EQ(stock(a), cur("0"));
    EXPECT_EQ(count("select Count(1) From StockGuard"), 0);
    EXPECT_EQ(count("select Count(1) From ChangeGuard"), 0);

    if (postgres()) {
        // Clerk 1 posts a draft of B and holds the transaction open after
        // its claims: a post of other goods ends meanwhile, one of B waits.
        receive({{a, "2", "1"}});
        ComPtr<TOutStoreRoomElement> holding = draft({{b, "4", "9"}}, clerks[0]);
        holding->SetField(QStringLiteral("Status"), kVoucherPosted);
        const QString batch = holding->GetChangeClaimsSQL(TVoucherChange::Save) + QStringLiteral("\r\n") + holding->GetUpdateSQL();
        ASSERT_TRUE(batch.startsWith(QLatin1String("Exec sp_getapplock"))) << batch.toStdString();
        ASSERT_TRUE(batch.contains(QStringLiteral("stock|%1|%2").arg(room.toString(), b.toString()).toLower()));
        ComPtr<TOutStoreRoomElement> otherGoods = draft({{a, "2", "9"}}, clerks[1]);
        ComPtr<TOutStoreRoomElement> sameGoods = draft({{b, "2", "9"}}, clerks[2]);
        THeldTransaction hold(*this, clerks[0].conn, batch);
        ASSERT_TRUE(hold.holding());
        const THeldTransaction::TActed other =
            hold.act(backendOf(clerks[1].conn), [&] { return otherGoods->SqlOp()->Post(true); });
        EXPECT_EQ(other.result, S_OK);
        EXPECT_FALSE(other.waited) << "the post of other goods waited";
        // Of B's 5, the holder issues 4: the second post finds 1 and is refused.
        const THeldTransaction::TActed same =
            hold.act(backendOf(clerks[2].conn), [&] { return sameGoods->SqlOp()->Post(true); });
        EXPECT_NE(same.result, S_OK);
        EXPECT_TRUE(same.waited) << "the post of the same goods did not wait";
        EXPECT_EQ(hold.end(), S_OK);
        EXPECT_EQ(stock(a), cur("0"));
        EXPECT_EQ(stock(b), cur("1"));
        EXPECT_EQ(status(sameGoods->GetID()), kVoucherDraft);
        EXPECT_EQ(count("select Count(1) From StockGuard"), 0);
    }
    for (ComPtr<TOutStoreRoomElement>& d : drafts) d->SetAccountBook(nullptr);
    for (TProductTestSession& clerk : clerks) clerk.close();
    for (const ComPtr<TZelvoAccountElement>& account : accounts) account->SetAccountBook(nullptr);
}

// Two programs on one shared book post vouchers issuing the same wares, the
// lines in opposite orders. Each post locks the stock of those wares in the
// order of the locks' names, whatever order its lines and its program's
// own hash seed give (the seed differs from program to program): were the
// orders crosswise, each could hold one ware while waiting for the other's.
// Then both posts go through at once.
TEST_P(OutStoreRoom, PostsOfTheSameWaresLockTheirStockInOneOrder)
{
    constexpr int kClerks = 2;
    QList<Line> lines;
    for (int i = 0; i < 5; ++i) lines << Line{addWare(QStringLiteral("W-%1").arg(i)), "1", "2"};
    QList<Line> plenty;
    for (const Line& l : lines) plenty << Line{l.ware, "10", "1"};
    receive(plenty);
    TProductTestSession clerks[kClerks];
    ComPtr<TOutStoreRoomElement> drafts[kClerks];
    for (int i = 0; i < kClerks; ++i) {
        clerks[i].open(connect(), QStringLiteral("clerk%1").arg(i + 1));
        rules({}, clerks[i].user.get());
        QList<Line> own = lines;
        if (i % 2) std::reverse(own.begin(), own.end());
        ComPtr<TOutStoreRoomElement> d = fresh(own, kVoucherDraft);
        ASSERT_EQ(d->SqlOp()->Save(true), S_OK);
        drafts[i] = read(d->GetID(), clerks[i].book.get());
    }
    // The stock a post's batch locks, in the order it locks it.
    auto stockLocks = [](TOutStoreRoomElement* v) {
        v->SetField(QStringLiteral("Status"), kVoucherPosted);
        const QString batch = v->GetUpdateSQL();
        v->SetField(QStringLiteral("Status"), kVoucherDraft);
        static const QRegularExpression lock(QStringLiteral("@Resource='(stock\\|[^']*)'"));
        QStringList locked;
        for (auto m = lock.globalMatch(batch); m.hasNext();) locked << m.next().captured(1);
        return locked;
    };
    // Each clerk's program with a hash seed of its own.
    QHashSeed::setDeterministicGlobalSeed();
    const QStringList first = stockLocks(drafts[0].get());
    QHashSeed::resetRandomGlobalSeed();
    const QStringList second = stockLocks(drafts[1].get());
    QStringList ordered = first;
    ordered.sort();
    auto text = [](const QStringList& l) { return l.join(QLatin1Char('\n')).toStdString(); };
    EXPECT_EQ(first.size(), lines.size());
    EXPECT_EQ(text(first), text(ordered));
    EXPECT_EQ(text(second), text(first));

    int outcome[kClerks] = {};
    std::atomic<int> ready{0};
    std::vector<std::thread> users;
    for (int i = 0; i < kClerks; ++i)
        users.emplace_back([&, i] {
            ++ready;
            EXPECT_TRUE(testsupport::holdsWithin(120, [&] { return ready == kClerks; }))
                << "clerk " << i << ": the other did not start within 120 s";
            outcome[i] = drafts[i]->SqlOp()->Post(true);
        });
    for (std::thread& t : users) t.join();
    for (int i = 0; i < kClerks; ++i) EXPECT_EQ(outcome[i], S_OK) << "clerk " << i << ": " << sqlop::LastFailure().toStdString();
    for (const Line& l : lines) EXPECT_EQ(stock(l.ware), cur("8")) << l.ware.toString().toStdString();
    EXPECT_EQ(count("select Count(1) From StockGuard"), 0);
    for (ComPtr<TOutStoreRoomElement>& d : drafts) d->SetAccountBook(nullptr);
    for (TProductTestSession& clerk : clerks) clerk.close();
}

// Two clerks save vouchers of the same wares at once, one naming them in the
// opposite order of the other, inbound and outbound, and void some of their
// outbound vouchers: on a shared book a kept stock row stays locked by its
// writer until commit, so saves writing the same kept rows in turn would
// wait for each other and one would fail. Each session writes rows of its
// own: every save goes through, and the kept stock is what the journal
// sums.
TEST_P(OutStoreRoom, SavesOfTheSameWaresInOppositeOrderAtOnceAllGoThrough)
{
    constexpr int kClerks = 2;
    constexpr int kRounds = 12;
    const TGUID wares[] = {addWare("A-1"), addWare("B-1"), addWare("C-1")};
    receive({{wares[0], "1000", "1"}, {wares[1], "1000", "1"}, {wares[2], "1000", "1"}});
    TProductTestSession clerks[kClerks];
    for (int i = 0; i < kClerks; ++i) {
        clerks[i].open(connect(), QStringLiteral("clerk%1").arg(i + 1));
        // Months of their own: their numbers do not make them take turns.
        clerks[i].book->SetBusinessDate(EncodeDate(2026, i + 1, 15));
    }
    auto drawn = [](auto v) {
        QString sn;
        EXPECT_EQ(v->NewSN(sn), S_OK);
        v->SetField(QStringLiteral("SN"), sn);
        v->SetField(QStringLiteral("VrDate"), v->GetAccountBook()->GetBusinessDate());
        return v;
    };
    auto linesOf = [&](int clerk, const char* quantity) {
        QList<Line> lines;
        for (const TGUID& w : wares) lines << Line{w, quantity, "2"};
        if (clerk % 2) std::reverse(lines.begin(), lines.end());
        return lines;
    };
    // Made beforehand: the clerks' threads only save.
    ComPtr<TOutStoreRoomElement> outs[kClerks][kRounds];
    ComPtr<TInStoreRoomElement> ins[kClerks][kRounds];
    for (int i = 0; i < kClerks; ++i)
        for (int round = 0; round < kRounds; ++round) {
            ISqlAccountBookElement* on = clerks[i].book.get();
            outs[i][round] = drawn(fresh(linesOf(i, "3"), kVoucherPosted, on));
            ComPtr<TInStoreRoomElement> in(new TInStoreRoomElement);
            in->SetAccountBook(on);
            in->Reset();
            in->SetField(QStringLiteral("Status"), kVoucherPosted);
            in->SetField(QStringLiteral("StoreRoomIID"), room.toString());
            in->SetField(QStringLiteral("CatalogIID"), movement::kCashPurchase.toString());
            goodsbook::setLines(in.get(), linesOf(i, "2"));
            ins[i][round] = drawn(in);
        }
    int failed[kClerks] = {};
    std::vector<std::thread> users;
    std::atomic<int> ready{0};
    for (int i = 0; i < kClerks; ++i)
        users.emplace_back([&, i] {
            ++ready;
            EXPECT_TRUE(testsupport::holdsWithin(120, [&] { return ready == kClerks; }))
                << "clerk " << i << ": the others did not start within 120 s";
            for (int round = 0; round < kRounds; ++round) {
                failed[i] += outs[i][round]->SqlOp()->Save(true) == S_OK ? 0 : 1;
                failed[i] += ins[i][round]->SqlOp()->Save(true) == S_OK ? 0 : 1;
                // Every other outbound voucher voided: its rows go again.
                if (round % 2) failed[i] += outs[i][round]->SqlOp()->Invalidate(true) == S_OK ? 0 : 1;
            }
        });
    for (std::thread& t : users) t.join();
    for (int i = 0; i < kClerks; ++i) EXPECT_EQ(failed[i], 0) << "clerk " << i;
    // Each clerk: 12 x 2 in, 12 x 3 out of which 6 voided.
    for (const TGUID& w : wares) {
        EXPECT_EQ(stock(w), cur("1012")) << w.toString().toStdString();
        EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Amount From R_WareStorageByStoreRoom where WareIID=%s and "
                                                         "StoreRoomIID=%s"),
                                          {conn->GuidToSQL(w), conn->GuidToSQL(room)}))
                      .toDouble(),
                  1012.0);
    }
    for (auto& row : ins)
        for (ComPtr<TInStoreRoomElement>& in : row) in->SetAccountBook(nullptr);
    for (TProductTestSession& clerk : clerks) clerk.close();
}

// On a shared book a save of an inbound voucher does not wait for an open
// outbound save of the same wares (each session keeps stock rows of its
// own), and once both are in the stock is their movements. A later log-in
// folds the rows of the sessions that have ended into one, the figures as
// they were. One writer at a time (SQLite) keeps a single set of rows.
TEST_P(OutStoreRoom, SavesOfTheSameWaresDoNotWaitAndEndedSessionsAreFolded)
{
    const TGUID x = addWare("X-1");
    const TGUID y = addWare("Y-1");
    receive({{x, "10", "1"}, {y, "10", "2"}});
    TProductTestSession clerks[2];
    for (int i = 0; i < 2; ++i) {
        clerks[i].open(connect(), QStringLiteral("clerk%1").arg(i + 1));
        clerks[i].book->SetBusinessDate(EncodeDate(2026, i + 1, 15));
    }
    ComPtr<TInStoreRoomElement> in(new TInStoreRoomElement);
    in->SetAccountBook(clerks[1].book.get());
    in->Reset();
    in->SetField(QStringLiteral("Status"), kVoucherPosted);
    in->SetField(QStringLiteral("StoreRoomIID"), room.toString());
    in->SetField(QStringLiteral("CatalogIID"), movement::kCashPurchase.toString());
    goodsbook::setLines(in.get(), {{y, "5", "4"}, {x, "5", "3"}});
    QString sn;
    ASSERT_EQ(in->NewSN(sn), S_OK);
    in->SetField(QStringLiteral("SN"), sn);
    in->SetField(QStringLiteral("VrDate"), clerks[1].book->GetBusinessDate());
    ComPtr<TOutStoreRoomElement> out = fresh({{x, "4", "9"}, {y, "3", "9"}}, kVoucherDraft);
    ASSERT_EQ(out->SqlOp()->Save(true), S_OK);
    ComPtr<TOutStoreRoomElement> held = read(out->GetID(), clerks[0].book.get());
    if (postgres()) {
        // Clerk 1 posts the draft of X and Y and holds the transaction open
        // after its kept rows are written.
        held->SetField(QStringLiteral("Status"), kVoucherPosted);
        const QString batch = held->GetChangeClaimsSQL(TVoucherChange::Save) + QStringLiteral("\r\n") + held->GetUpdateSQL();
        const int holder = backendOf(clerks[0].conn);
        THeldTransaction hold(*this, clerks[0].conn, batch);
        ASSERT_TRUE(hold.holding());
        ASSERT_GT(count(Format(QStringLiteral("select Count(1) From pg_locks where relation='rwarestock'::regclass and pid=%d"),
                               {holder})),
                  0);
        const THeldTransaction::TActed inSave = hold.act(backendOf(clerks[1].conn), [&] { return in->SqlOp()->Save(true); });
        EXPECT_EQ(inSave.result, S_OK);
        EXPECT_FALSE(inSave.waited) << "the inbound save waited for the open outbound one";
        EXPECT_EQ(hold.end(), S_OK);
    } else {
        EXPECT_EQ(held->SqlOp()->Post(true), S_OK);
        EXPECT_EQ(in->SqlOp()->Save(true), S_OK);
    }
    EXPECT_EQ(stock(x), cur("11"));
    EXPECT_EQ(stock(y), cur("12"));
    // The stock and the moving-average cost of X and Y.
    auto figures = [&] {
        QStringList all, one;
        for (const char* sql : {"select Amount From R_WareStorageByStoreRoom where WareIID in (%s,%s) order by WareIID",
                                "select MoveAvgPrice From R_WareMoveAvgPrice where WareIID in (%s,%s) order by WareIID"}) {
            EXPECT_EQ(conn->QueryStrings(Format(QString::fromLatin1(sql), {conn->GuidToSQL(x), conn->GuidToSQL(y)}), one), S_OK);
            all << one;
        }
        return all;
    };
    const QStringList before = figures();
    ASSERT_EQ(before.size(), 4);
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Amount From R_WareStorageByStoreRoom where WareIID=%s"),
                                      {conn->GuidToSQL(x)}))
                  .toDouble(),
              11.0);
    if (!postgres()) {
        EXPECT_EQ(count("select Count(1) From RWareStock where Slot<>0") + count("select Count(1) From RWareOpenIn where Slot<>0"), 0);
        in->SetAccountBook(nullptr);
        held->SetAccountBook(nullptr);
        for (TProductTestSession& clerk : clerks) clerk.close();
        return;
    }
    // Both clerks wrote rows of their own; their sessions end.
    QStringList ended;
    for (TProductTestSession& clerk : clerks) ended << clerk.conn->QueryValue(QStringLiteral("select pg_backend_pid()")).toString();
    const QString endedSlots = ended.join(QLatin1Char(','));
    EXPECT_GT(count(QStringLiteral("select Count(1) From RWareStock where Slot in (%1)").arg(endedSlots)), 0);
    EXPECT_GT(count(QStringLiteral("select Count(1) From RWareOpenIn where Slot in (%1)").arg(endedSlots)), 0);
    in->SetAccountBook(nullptr);
    held->SetAccountBook(nullptr);
    for (TProductTestSession& clerk : clerks) {
        clerk.close();
        clerk.conn->Close();
        clerk.conn = nullptr;
    }
    ASSERT_TRUE(testsupport::holdsWithin(testsupport::kWaitLimitSeconds, [&] {
        return count(QStringLiteral("select Count(1) From pg_stat_activity where pid in (%1)").arg(endedSlots)) == 0;
    })) << "the closed sessions still run on the server after five minutes";
    TProductTestSession next;
    next.open(connect(), QStringLiteral("clerk3"));
    // The fold runs in the background of the new session's log-in.
    EXPECT_TRUE(testsupport::holdsWithin(testsupport::kWaitLimitSeconds, [&] {
        return count(QStringLiteral("select Count(1) From RWareStock where Slot in (%1)").arg(endedSlots)) == 0 &&
               count(QStringLiteral("select Count(1) From RWareOpenIn where Slot in (%1)").arg(endedSlots)) == 0;
    })) << "the rows of the ended sessions were not folded within five minutes of the next log-in";
    EXPECT_GT(count("select Count(1) From RWareStock where Slot=0"), 0);
    EXPECT_EQ(figures(), before);
    next.close();
}

// What each status allows: drafts are never deleted, no state reverses in
// red, a voided voucher allows nothing; a cash-settled voucher is not voided.
TEST_P(OutStoreRoom, StatusesAndTheCashSettledRefusal)
{
    const struct {
        int status;
        uint8_t mask;
    } masks[] = {{kVoucherDraft, 0x07}, {kVoucherPosted, 0x0A}, {kVoucherRechecked, 0x10},
                 {kVoucherVoidDraft, 0},  {kVoucherVoidPosted, 0}, {kVoucherRedSource, 0}};
    ComPtr<TOutStoreRoomElement> v = fresh({}, kVoucherDraft);
    for (const auto& m : masks) EXPECT_EQ(v->GetStatusOperations(m.status), m.mask) << m.status;

    const TGUID a = addWare("A-1");
    receive({{a, "2", "1"}});
    ComPtr<TOutStoreRoomElement> posted = fresh({{a, "1", "2"}}, kVoucherPosted);
    ASSERT_EQ(posted->SqlOp()->Save(true), 0);
    ASSERT_EQ(conn->Execute("update V_OutStoreRoom set FirstReceived=2 where IID=" + conn->GuidToSQL(posted->GetID())),
              S_OK);
    ComPtr<TOutStoreRoomElement> r = read(posted->GetID());
    QString reason;
    EXPECT_FALSE(r->CanInvalidate(reason));
    EXPECT_EQ(reason, QStringLiteral("该单据已经现结,建议先弃结"));
    EXPECT_NE(r->SqlOp()->Invalidate(true), 0);
    EXPECT_EQ(rows(posted->GetID()), 1);
    // The host is set by the voucher that made this one; updates keep it.
    const TGUID host = TGUID::create();
    ASSERT_EQ(conn->Execute("update V_OutStoreRoom set Host_IID=" + conn->GuidToSQL(host) +
                            " where IID=" + conn->GuidToSQL(posted->GetID())),
              S_OK);
    ComPtr<TOutStoreRoomElement> draft = fresh({{a, "1", "2"}}, kVoucherDraft);
    ASSERT_EQ(draft->SqlOp()->Save(true), 0);
    ComPtr<TOutStoreRoomElement> d = read(draft->GetID());
    d->SetField(QStringLiteral("Host_IID"), host.toString());
    d->SetField(QStringLiteral("Comments"), QStringLiteral("改"));
    ASSERT_EQ(d->SqlOp()->Save(true), 0);
    EXPECT_TRUE(read(draft->GetID())->Guid("Host_IID").isNull());
}

// The list row's computed cells: discounts and margins with "DIV0" for a
// zero divisor, the cost a closing stamped once the voucher is closed, the
// profit box's text.
TEST_P(OutStoreRoom, TheListRowComputesDiscountAndMargin)
{
    ComPtr<TOutStoreRoomElement> v = fresh({}, kVoucherPosted);
    v->SetField(QStringLiteral("WareAmount"), cur("0"));
    v->SetField(QStringLiteral("WareAmountbeforeDiscount"), cur("0"));
    EXPECT_EQ(v->GetOwnColumnCount(), 21);
    EXPECT_EQ(v->GetOwnColumnValue(9).toString(), QStringLiteral("DIV0"));
    EXPECT_EQ(v->GetOwnColumnValue(12).toString(), QStringLiteral("DIV0"));
    EXPECT_EQ(v->GetOwnColumnValue(19).toString(), QStringLiteral("待结帐"));
    EXPECT_EQ(v->GetOwnColumnTitle(17).toString(), QStringLiteral("现款销售\r\n挂账销售\r\n赠送出库\r\n三包出库"));
    EXPECT_EQ(v->GetOwnColumnValue(17).toString(), QStringLiteral("挂账销售"));
    EXPECT_EQ(v->ProfitText(), QStringLiteral("成本0.00 毛利0.00 毛利率*0%"));

    v->SetField(QStringLiteral("WareAmount"), cur("80"));
    v->SetField(QStringLiteral("WareAmountbeforeDiscount"), cur("100"));
    v->SetField(QStringLiteral("FirstReceived"), cur("80"));
    EXPECT_EQ(v->GetOwnColumnValue(8).toCurrency(), cur("20"));
    EXPECT_DOUBLE_EQ(v->GetOwnColumnValue(9).toDouble(), 0.25);
    EXPECT_TRUE(v->GetOwnColumnValue(16).toBool());
    const TGUID period = closedMonth(2026, 8, EncodeDate(2026, 9, 1));
    v->SetField(QStringLiteral("PeriodIID"), period.toString());
    v->SetField(QStringLiteral("PeriodAmount"), cur("64"));
    EXPECT_EQ(v->GetOwnColumnValue(10).toCurrency(), cur("64"));
    EXPECT_EQ(v->GetOwnColumnValue(11).toCurrency(), cur("16"));
    EXPECT_DOUBLE_EQ(v->GetOwnColumnValue(12).toDouble(), 0.25);
    EXPECT_NE(v->GetOwnColumnValue(19).toString(), QStringLiteral("待结帐"));
}

// The list row's customer cells come from the customer's record: name and
// telephone; an unknown customer leaves both empty.
TEST_P(OutStoreRoom, TheListRowShowsTheCustomersTelephone)
{
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,SerialCode,CustName,Phone) "
                                                  "values (%s,'C-1','鑫达机械','0371-6655');"),
                                   {conn->GuidToSQL(cust)})),
              S_OK);
    ComPtr<TOutStoreRoomElement> v = fresh({}, kVoucherPosted);
    EXPECT_EQ(v->GetOwnColumnValue(2).toString(), QStringLiteral("鑫达机械"));
    EXPECT_EQ(v->GetOwnColumnValue(3).toString(), QStringLiteral("0371-6655"));
    v->SetField(QStringLiteral("Cust_IID"), TGUID::create().toString());
    EXPECT_EQ(v->GetOwnColumnValue(2).toString(), QString());
    EXPECT_EQ(v->GetOwnColumnValue(3).toString(), QString());
}

}  // namespace OutStoreRoomTestFile
