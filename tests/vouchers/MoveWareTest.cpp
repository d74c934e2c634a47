// Stock transfers on both engines: what each command does to the transfer
// and to its two journal rows per line in every status, one room refused as
// both ends, the last units of a room raced by a transfer and an outbound
// voucher on two sessions, a closed month's transfer kept from voiding, and
// the list row's cost columns.

#include <gtest/gtest.h>

#include "ZelvoKinds.h"
#include "data/ColumnValues.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/ProductBookFixture.h"
#include "product/ZelvoInterfaces.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "vouchers/goods/transfer/MoveWare.h"
#include "support/CurrencyText.h"
#include "vouchers/GoodsBook.h"

namespace MoveWareTestFile {

namespace {

class MoveWare : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const auto& [id, name] : {std::pair{from, "一库"}, std::pair{to, "二库"}})
            ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,Status,StoreRoomName) "
                                                          "values (%s,%s,0,%s);"),
                                           {conn->GuidToSQL(id), conn->GuidToSQL(TGUID()),
                                            conn->StrToSQL(QString::fromUtf8(name))})),
                      S_OK);
    }
    void TearDown() override
    {
        for (auto& v : made) v->SetAccountBook(nullptr);
        made.clear();
        ProductBook::TearDown();
    }
    TGUID addWare(const QString& serial) { return goodsbook::insertWare(conn.get(), serial); }
    // Goods received into the room by a posted inbound voucher.
    void receive(const TGUID& room, const QList<Line>& lines)
    {
        goodsbook::receive(book.get(), room, lines, QStringLiteral("IN-%1").arg(++numbers));
    }
    // A new transfer of the lines from one room to the other, filled as the
    // entry form fills it.
    ComPtr<TMoveWareElement> fresh(const QList<Line>& lines, int status, ISqlAccountBookElement* on = nullptr)
    {
        ComPtr<TMoveWareElement> v(new TMoveWareElement);
        v->SetAccountBook(on ? on : book.get());
        v->Reset();
        v->SetField(QStringLiteral("SN"), QStringLiteral("MV-%1").arg(++numbers));
        v->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 8, 3));
        v->SetField(QStringLiteral("Comments"), QStringLiteral("调 O'Brien"));
        v->SetField(QStringLiteral("Status"), status);
        v->SetField(QStringLiteral("FromStoreRoomIID"), from.toString());
        v->SetField(QStringLiteral("ToStoreRoomIID"), to.toString());
        v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("王五"));
        goodsbook::setLines(v.get(), lines);
        made << v;
        return v;
    }
    ComPtr<TMoveWareElement> read(const TGUID& id)
    {
        ComPtr<TMoveWareElement> v(new TMoveWareElement);
        v->SetID(id);
        v->SetAccountBook(book.get());
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        made << v;
        return v;
    }
    Currency stock(const TGUID& ware, const TGUID& room) { return goodsbook::stock(conn.get(), ware, room); }
    int rows(const char* table, const TGUID& voucher)
    {
        return count(QStringLiteral("select Count(1) From %1 where VIID=").arg(QLatin1String(table)) + conn->GuidToSQL(voucher));
    }
    int status(const TGUID& voucher) { return count("select Status From V_MoveWare where IID=" + conn->GuidToSQL(voucher)); }
    // The user holds the transfer's rights and the listed outbound rules.
    void rules(const QList<int>& held, TProductTestUser* who = nullptr)
    {
        TProductTestUser* u = who ? who : user.get();
        u->allRights = false;
        u->rights.clear();
        for (int r = 0; r < 6; ++r) u->rights << std::make_pair(kMoveWareKindIID, r) << std::make_pair(kOutStoreRoomKindIID, r);
        for (int r : held) u->rights << std::make_pair(kOutWareRulesIID, r);
    }

    QList<ComPtr<TGoodsVoucher>> made;
    TGUID from = TGUID::create();
    TGUID to = TGUID::create();
    int numbers = 0;
};

ZELVO_ON_BOTH_ENGINES(MoveWare);

}  // namespace

// Every command in every status the transfer can stand in: whether it runs,
// the status it leaves and the journal rows (two per line) that stand after.
TEST_P(MoveWare, StatusAndCommandTable)
{
    const TGUID a = addWare("A-1"), b = addWare("B-2");
    receive(from, {{a, "10", "1"}, {b, "10", "1"}});
    enum Command { Post, Recheck, UnCheck, Void, Delete };
    const struct {
        const char* what;
        int start;
        Command command;
        bool runs;
        int after;  // 99: the row is gone
        int journal;  // rows in each journal table
    } cases[] = {
        {"a draft is posted", kVoucherDraft, Post, true, kVoucherPosted, 2},
        {"a draft is voided", kVoucherDraft, Void, true, kVoucherVoidDraft, 0},
        {"a draft is not deleted", kVoucherDraft, Delete, false, kVoucherDraft, 0},
        {"a draft is not rechecked", kVoucherDraft, Recheck, false, kVoucherDraft, 0},
        {"a posted transfer is rechecked", kVoucherPosted, Recheck, true, kVoucherRechecked, 2},
        {"a posted transfer is voided", kVoucherPosted, Void, true, kVoucherVoidPosted, 0},
        {"a posted transfer is not deleted", kVoucherPosted, Delete, false, kVoucherPosted, 2},
        {"a rechecked transfer is unchecked", kVoucherRechecked, UnCheck, true, kVoucherPosted, 2},
        {"a rechecked transfer is not voided", kVoucherRechecked, Void, false, kVoucherRechecked, 2},
        {"a voided draft is deleted", kVoucherVoidDraft, Delete, true, 99, 0},
        {"a voided draft is not posted", kVoucherVoidDraft, Post, false, kVoucherVoidDraft, 0},
        {"a voided transfer allows nothing", kVoucherVoidPosted, Delete, false, kVoucherVoidPosted, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<TMoveWareElement> v = fresh({{a, "3", "2"}, {b, "1", "5"}}, c.start == kVoucherDraft || c.start == kVoucherVoidDraft
                                                                            ? kVoucherDraft
                                                                            : kVoucherPosted);
        ASSERT_EQ(v->SqlOp()->Save(true), 0);
        TSQLVoucherOP* op = read(v->GetID())->SqlOp();
        if (c.start == kVoucherRechecked) {
            ASSERT_EQ(op->Recheck(true), 0);
        }
        if (c.start == kVoucherVoidDraft || c.start == kVoucherVoidPosted) {
            ASSERT_EQ(op->Invalidate(true), 0);
        }
        ASSERT_EQ(status(v->GetID()), c.start);
        op = read(v->GetID())->SqlOp();
        int r = -1;
        switch (c.command) {
        case Post: r = op->Post(true); break;
        case Recheck: r = op->Recheck(true); break;
        case UnCheck: r = op->UnCheck(true); break;
        case Void: r = op->Invalidate(true); break;
        case Delete: r = op->Delete(true); break;
        }
        EXPECT_EQ(r == 0, c.runs) << r;
        const bool kept = count("select Count(1) From V_MoveWare where IID=" + conn->GuidToSQL(v->GetID())) == 1;
        EXPECT_EQ(kept ? status(v->GetID()) : 99, c.after);
        EXPECT_EQ(rows("RWareIn", v->GetID()), c.journal);
        EXPECT_EQ(rows("RWareOut", v->GetID()), c.journal);
        // Whatever happened, the two rooms hold the goods between them.
        EXPECT_EQ(stock(a, from) + stock(a, to), cur("10"));
        // Every case leaves the rooms as they were for the next.
        if (kept && status(v->GetID()) >= kVoucherPosted) {
            if (status(v->GetID()) == kVoucherRechecked) {
                ASSERT_EQ(read(v->GetID())->SqlOp()->UnCheck(true), 0);
            }
            ASSERT_EQ(read(v->GetID())->SqlOp()->Invalidate(true), 0);
        }
    }
    EXPECT_EQ(stock(a, from), cur("10"));
    EXPECT_EQ(stock(a, to), cur("0"));
}

// Posting writes per line the receiving room's row, then the giving room's,
// each naming the other room; the stock moves and a void gives it back. A
// draft edited keeps the line count of its insert.
TEST_P(MoveWare, PostingWritesBothRowsOfEachLine)
{
    rules({});
    const TGUID a = addWare("A-1"), b = addWare("B-2"), c = addWare("C-3");
    receive(from, {{a, "5", "2"}, {b, "2.5", "3"}, {c, "1", "1"}});
    ComPtr<TMoveWareElement> v = fresh({{a, "3", "2"}, {b, "1.25", "3"}}, kVoucherDraft);
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    EXPECT_EQ(rows("RWareIn", v->GetID()), 0);
    ComPtr<TMoveWareElement> d = read(v->GetID());
    d->SetField(QStringLiteral("WareSetXML"), linesXml({{a, "3", "2"}, {b, "1.25", "3"}, {c, "1", "1"}}));
    d->SetField(QStringLiteral("WaresetLineCnt"), 3);
    d->SetField(QStringLiteral("Status"), kVoucherPosted);
    ASSERT_EQ(d->SqlOp()->Save(true), 0);
    EXPECT_EQ(rows("RWareIn", v->GetID()), 3);
    EXPECT_EQ(rows("RWareOut", v->GetID()), 3);
    EXPECT_EQ(read(v->GetID())->Field(QStringLiteral("WaresetLineCnt")).toInt(), 2);
    EXPECT_EQ(stock(a, from), cur("2"));
    EXPECT_EQ(stock(a, to), cur("3"));
    EXPECT_EQ(stock(b, to), cur("1.25"));
    EXPECT_EQ(stock(c, from), cur("0"));

    const struct {
        const char* table;
        TGUID room, organ, catalog;
    } sides[] = {{"RWareIn", to, from, movement::kTransferIn}, {"RWareOut", from, to, movement::kTransferOut}};
    for (const auto& s : sides) {
        SCOPED_TRACE(s.table);
        const QString ofA = QStringLiteral(" From %1 where VIID=").arg(QLatin1String(s.table)) + conn->GuidToSQL(v->GetID()) +
                            " and WareIID=" + conn->GuidToSQL(a);
        auto value = [&](const char* column) { return conn->QueryValue(QStringLiteral("select %1").arg(QLatin1String(column)) + ofA); };
        EXPECT_EQ(Currency::fromDouble(value("Amount").toDouble()), cur("3"));
        EXPECT_EQ(Currency::fromDouble(value("PerPrice").toDouble()), cur("2"));
        EXPECT_EQ(ColumnGuid(value("StoreRoomIID")), s.room);
        EXPECT_EQ(ColumnGuid(value("OrganIID")), s.organ);
        EXPECT_EQ(value("OrganType").toInt(), kOrganStoreRoom);
        EXPECT_EQ(ColumnGuid(value("CatalogIID")), s.catalog);
        EXPECT_EQ(ColumnGuid(value("VTypeIID")), kMoveWareKindIID);
        EXPECT_EQ(Currency::fromDouble(value("VDiscount").toDouble()), Currency::fromInt(1));
        EXPECT_EQ(value("VSummyXML").toString(), QStringLiteral("<MoveWare EmployeeName=\"王五\"/>"));
    }

    // More than the giving room has left is refused whole.
    ComPtr<TMoveWareElement> more = fresh({{b, "1", "3"}, {a, "3", "2"}}, kVoucherPosted);
    EXPECT_NE(more->SqlOp()->Save(true), 0);
    EXPECT_EQ(stock(b, from), cur("1.25"));

    ASSERT_EQ(read(v->GetID())->SqlOp()->Invalidate(true), 0);
    EXPECT_EQ(status(v->GetID()), kVoucherVoidPosted);
    EXPECT_EQ(rows("RWareIn", v->GetID()) + rows("RWareOut", v->GetID()), 0);
    EXPECT_EQ(stock(a, from), cur("5"));
    EXPECT_EQ(stock(a, to), cur("0"));
}

// One room as both ends is refused with its reason, saved as a draft or
// posted; so is posting without a room, and posting out of or into a room
// outside the user's range. Nothing is written.
TEST_P(MoveWare, RoomsThatCannotStandAreRefused)
{
    const TGUID a = addWare("A-1");
    receive(from, {{a, "5", "1"}});
    const struct {
        const char* what;
        int status;
        bool sameRoom, noReceiving;
        const char* reason;
    } cases[] = {
        {"one room as both ends, a draft", kVoucherDraft, true, false, "源库房和目标库房不能相同,请重新选择库房"},
        {"one room as both ends, posted", kVoucherPosted, true, false, "源库房和目标库房不能相同,请重新选择库房"},
        {"no receiving room, posted", kVoucherPosted, false, true, "调出库房和调入库房都不能为空"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<TMoveWareElement> v = fresh({{a, "1", "1"}}, c.status);
        if (c.sameRoom) v->SetField(QStringLiteral("ToStoreRoomIID"), from.toString());
        if (c.noReceiving) v->SetField(QStringLiteral("ToStoreRoomIID"), QString());
        QString reason;
        EXPECT_FALSE(v->CanSave(reason));
        EXPECT_EQ(reason, QString::fromUtf8(c.reason));
        EXPECT_NE(v->SqlOp()->Save(true), 0);
        EXPECT_EQ(count("select Count(1) From V_MoveWare"), 0);
        EXPECT_EQ(rows("RWareOut", v->GetID()), 0);
    }
    // A draft between two rooms is posted from the list once the rooms are fine.
    ComPtr<TMoveWareElement> draft = fresh({{a, "1", "1"}}, kVoucherDraft);
    ASSERT_EQ(draft->SqlOp()->Save(true), 0);
    EXPECT_EQ(read(draft->GetID())->SqlOp()->Post(true), 0);
    EXPECT_EQ(stock(a, to), cur("1"));
}

// A transfer and an outbound voucher on two sessions both see the room's
// last two units and both post them: whichever comes second is refused
// whole, the other stands. A user who may take stock below zero gets both
// through.
TEST_P(MoveWare, TheLastUnitsRacedByAnOutboundVoucher)
{
    ComPtr<ISqlAdoConn> conn2 = connect();
    ComPtr<TProductTestUser> user2(new TProductTestUser);
    user2->userName = QStringLiteral("li");
    ComPtr<TProductTestBook> book2(new TProductTestBook);
    book2->AttachDataConn(conn2.get());
    ComPtr<TProductTestWindow> window2(new TProductTestWindow);
    ASSERT_EQ(book2->Login(user2.get(), window2.get()), 0);

    const TGUID a = addWare("A-1");
    const TGUID cust = TGUID::create();
    for (const bool transferFirst : {true, false})
        for (const bool mayGoNegative : {false, true}) {
            SCOPED_TRACE(testing::Message() << "transfer first " << transferFirst << ", negative " << mayGoNegative);
            receive(from, {{a, "2", "1"}});
            const Currency before = stock(a, from);
            const QList<int> held = mayGoNegative ? QList<int>{0} : QList<int>{};
            rules(held);
            rules(held, user2.get());
            ComPtr<TMoveWareElement> transfer = fresh({{a, "2", "1"}}, kVoucherDraft);
            ComPtr<TOutStoreRoomElement> out(new TOutStoreRoomElement);
            out->SetAccountBook(book2.get());
            out->Reset();
            out->SetField(QStringLiteral("SN"), QStringLiteral("OUT-%1").arg(++numbers));
            out->SetField(QStringLiteral("Status"), kVoucherDraft);
            out->SetField(QStringLiteral("Cust_IID"), cust.toString());
            out->SetField(QStringLiteral("StoreRoomIID"), from.toString());
            out->SetField(QStringLiteral("CatalogIID"), movement::kCashSale.toString());
            out->SetField(QStringLiteral("WareSetXML"), linesXml({{a, "2", "9"}}));
            made << ComPtr<TGoodsVoucher>(out.get());
            ASSERT_EQ(transfer->SqlOp()->Save(true), 0);
            ASSERT_EQ(out->SqlOp()->Save(true), 0);
            QString reason;
            EXPECT_TRUE(transfer->CanPost(reason)) << reason.toStdString();
            EXPECT_TRUE(out->CanPost(reason)) << reason.toStdString();
            transfer->SetField(QStringLiteral("Status"), kVoucherPosted);
            out->SetField(QStringLiteral("Status"), kVoucherPosted);
            TSQLVoucherOP* first = transferFirst ? transfer->SqlOp() : out->SqlOp();
            TSQLVoucherOP* second = transferFirst ? out->SqlOp() : transfer->SqlOp();
            EXPECT_EQ(first->Save(true), 0);
            const int late = second->Save(true);
            if (mayGoNegative) {
                EXPECT_EQ(late, 0);
                EXPECT_EQ(stock(a, from), before - cur("4"));
            } else {
                EXPECT_NE(late, 0);
                EXPECT_EQ(stock(a, from), cur("0"));
                EXPECT_EQ(stock(a, to), transferFirst ? before : cur("0"));
                EXPECT_EQ(rows(transferFirst ? "RWareOut" : "RWareIn", transferFirst ? out->GetID() : transfer->GetID()), 0);
            }
            out->SetAccountBook(nullptr);
            // The next round starts from an empty room.
            ASSERT_EQ(conn->Execute(QStringLiteral("delete From RWareIn; delete From RWareOut;")), S_OK);
        }
    book2->Logout();
}

// A posted transfer of a month that is closed is not voided; its rows stay.
TEST_P(MoveWare, AClosedMonthRefusesVoiding)
{
    const TGUID a = addWare("A-1");
    receive(from, {{a, "5", "1"}});
    ComPtr<TMoveWareElement> v = fresh({{a, "2", "1"}}, kVoucherPosted);
    ASSERT_EQ(v->SqlOp()->Save(true), 0);
    ComPtr<TMoveWareElement> before = read(v->GetID());
    const TGUID period = closedMonth(2026, 8, EncodeDate(2026, 9, 1));
    for (const char* table : {"V_MoveWare", "RWareIn", "RWareOut"})
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("update %s set PeriodIID=%s where PeriodIID is NULL and VrDate<%s;"),
                                       {QString::fromLatin1(table), conn->GuidToSQL(period),
                                        conn->DateTimeToSQL(EncodeDate(2026, 9, 1))})),
                  S_OK);
    // Read before the closing or after it, the void is refused.
    EXPECT_NE(before->SqlOp()->Invalidate(true), 0);
    ComPtr<TMoveWareElement> after = read(v->GetID());
    QString reason;
    EXPECT_FALSE(after->CanInvalidate(reason));
    EXPECT_EQ(reason, QStringLiteral("该单据已经结帐,建议红字冲销"));
    EXPECT_NE(after->SqlOp()->Invalidate(true), 0);
    EXPECT_EQ(status(v->GetID()), kVoucherPosted);
    EXPECT_EQ(rows("RWareIn", v->GetID()), 1);
    EXPECT_EQ(rows("RWareOut", v->GetID()), 1);
}

// The list row: both rooms by name, the amount, the lines' cost and the
// difference for a user who sees purchase prices, masked for one who does
// not; numbers run by day.
TEST_P(MoveWare, TheListRowAndTheDailyNumber)
{
    const TGUID a = addWare("A-1");
    receive(from, {{a, "4", "2.5"}});
    ComPtr<TMoveWareElement> v = fresh({{a, "2", "3"}}, kVoucherPosted);
    EXPECT_EQ(v->GetOwnColumnCount(), 12);
    EXPECT_EQ(v->GetOwnColumnValue(1).toString(), QStringLiteral("一库"));
    EXPECT_EQ(v->GetOwnColumnValue(2).toString(), QStringLiteral("二库"));
    EXPECT_EQ(v->GetOwnColumnValue(4).toCurrency(), cur("6"));
    EXPECT_EQ(v->GetOwnColumnValue(5).toCurrency(), cur("5"));
    EXPECT_EQ(v->GetOwnColumnValue(6).toCurrency(), cur("1"));
    EXPECT_EQ(v->GetOwnColumnValue(11).toString(), QStringLiteral("待结帐"));
    // Before the rights change: the rows ask the user as they are read.
    for (int column : {4, 5, 6}) EXPECT_EQ(v->GetOwnColumnFlags(column), 0x24000000u) << column;
    user->allRights = false;
    user->rights = {{kMoveWareKindIID, 0}};
    ComPtr<TMoveWareElement> masked = fresh({{a, "2", "3"}}, kVoucherPosted);
    for (int column : {4, 5, 6}) {
        EXPECT_EQ(masked->GetOwnColumnFlags(column), 0x02000000u) << column;
        EXPECT_TRUE(masked->GetOwnColumnValue(column).isEmpty()) << column;
    }
    QString sn;
    ASSERT_EQ(v->NewSN(sn), S_OK);
    int y = 0, m = 0, d = 0;
    DecodeDate(book->GetBusinessDate(), y, m, d);
    EXPECT_EQ(sn, QStringLiteral("%1-%2-%3-1").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0')));
}

}  // namespace MoveWareTestFile
