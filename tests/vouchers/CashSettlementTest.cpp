// The outbound voucher's cash settlement and the two kinds' adjustments on
// both engines: settle, undo and settle again leave one live and one void
// receipt; two sessions settling (or undoing) at once leave one; amounts
// outside the voucher's are refused; a closing refuses the undo inside its
// transaction; an adjustment changes voucher, stock rows and reply row
// together or, when the voucher moved on meanwhile, nothing; the menus.

#include <QMap>

#include <gtest/gtest.h>

#include "ZelvoKinds.h"
#include "basic/capital/CapitalAccount.h"
#include "core/MoneyText.h"
#include "data/ColumnValues.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/ProductBookFixture.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "support/CurrencyText.h"
#include "support/FixedNow.h"

namespace CashSettlementTestFile {

namespace {

// Looked for as text in the reply row's HTML, whose link must name the receipt's kind as well as
// its id.
const TGUID kSettleReceiptKind = KindID(TKind::Receipts);

class CashSettlement : public ProductBook {
protected:
    void SetUp() override
    {
        RegisterZelvoKinds();
        ProductBook::SetUp();
        // The base may have skipped the test or failed, and a fatal failure there does not stop
        // this method by itself. Nothing is inserted in that case.
        if (IsSkipped() || HasFatalFailure()) return;
        ware = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,WareName) values (%s,'A-1','滤清器');"),
                                       {conn->GuidToSQL(ware)})),
                  S_OK);
        // The doubled quote is SQL's way to write one inside a literal, so the stored name is
        // O'Brien 机械. The settlement has to carry that quote through to the receipt's CustName.
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,SerialCode,CustName) values (%s,'C-1','O''Brien 机械');"),
                                       {conn->GuidToSQL(cust)})),
                  S_OK);
    }
    void TearDown() override
    {
        // Vouchers that are still bound are detached and released before the base class takes the
        // book down.
        for (auto& v : bound) v->SetAccountBook(nullptr);
        bound.clear();
        ProductBook::TearDown();
    }
    // The second line is one piece at price 0. It adds nothing to the total but gives a second
    // stock row: with 4 and 25 the sum is 4 x 25 + 1 x 0 = 100, and the tests expect two rows per
    // voucher.
    QString lines(const char* quantity, const char* price)
    {
        return QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"%3\"/>"
                              "<WareRow WareIID=\"%1\" Number=\"1\" PerPrice=\"0\"/></Wareset>")
            .arg(ware.toString(), QLatin1String(quantity), QLatin1String(price));
    }
    // A null book means the first user's. The list entry is what lets TearDown, or
    // endSecondSession for the second user's book, detach the voucher later, so elements are to be
    // made through here.
    template <class V>
    ComPtr<V> bind(ComPtr<V> v, ISqlAccountBookElement* on)
    {
        v->SetAccountBook(on ? on : book.get());
        bound << ComPtr<TGoodsVoucher>(v.get());
        return v;
    }
    // A saved outbound voucher of quantity x price (and a line of one at 0).
    TGUID outbound(int status, const char* quantity = "4", const char* price = "25")
    {
        ComPtr<TOutStoreRoomElement> v = bind(ComPtr<TOutStoreRoomElement>(new TOutStoreRoomElement), nullptr);
        v->Reset();
        // The counter is shared with inbound(), so numbers do not repeat within a test whichever
        // kind is made.
        v->SetField(QStringLiteral("SN"), QStringLiteral("OUT-%1").arg(++numbers));
        v->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 8, 3));
        v->SetField(QStringLiteral("Status"), status);
        v->SetField(QStringLiteral("Cust_IID"), cust.toString());
        v->SetField(QStringLiteral("StoreRoomIID"), kBuiltInRoom.toString());
        v->SetField(QStringLiteral("CatalogIID"), movement::kCreditSale.toString());
        v->SetField(QStringLiteral("WareSetXML"), lines(quantity, price));
        // The total is worked out here from the same two texts that go into the lines, 4 x 25 =
        // 100 by default. It is stored both before and after discount, so the voucher starts
        // without one.
        const Currency total = cur(quantity) * cur(price);
        v->SetField(QStringLiteral("WareAmount"), total);
        v->SetField(QStringLiteral("WareAmountbeforeDiscount"), total);
        // Nothing received yet: this is the unsettled state from which SettleInCash starts.
        v->SetField(QStringLiteral("FirstReceived"), Currency());
        EXPECT_EQ(v->SqlOp()->Save(true), 0);
        return v->GetID();
    }
    TGUID inbound(int status)
    {
        ComPtr<TInStoreRoomElement> v = bind(ComPtr<TInStoreRoomElement>(new TInStoreRoomElement), nullptr);
        v->Reset();
        v->SetField(QStringLiteral("SN"), QStringLiteral("IN-%1").arg(++numbers));
        v->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 8, 3));
        v->SetField(QStringLiteral("Status"), status);
        // The remark matters later: the price adjustment has to append its explanation to it, not
        // replace it.
        v->SetField(QStringLiteral("Comments"), QStringLiteral("到货"));
        v->SetField(QStringLiteral("StoreRoomIID"), kBuiltInRoom.toString());
        v->SetField(QStringLiteral("CatalogIID"), movement::kCreditPurchase.toString());
        // Ten at 100 and one at 0 give the 1000 stored below as the voucher's amount.
        v->SetField(QStringLiteral("WareSetXML"), lines("10", "100"));
        v->SetField(QStringLiteral("WareAmount"), cur("1000"));
        v->SetField(QStringLiteral("WareAmountbeforeDiscount"), cur("1000"));
        EXPECT_EQ(v->SqlOp()->Save(true), 0);
        return v->GetID();
    }
    // Each call makes a new element holding the voucher as it is stored at that moment. Two reads
    // of one id are therefore independent, and one of them goes stale when the other changes the
    // voucher; the tests for concurrent use are built on this.
    template <class V = TOutStoreRoomElement>
    ComPtr<V> read(const TGUID& id, ISqlAccountBookElement* on = nullptr)
    {
        ComPtr<V> v = bind(ComPtr<V>(new V), on);
        v->SetID(id);
        EXPECT_EQ(v->GetSynchronization()->Synchronize(0, nullptr), 0);
        return v;
    }
    Variant value(const QString& sql) { return conn->QueryValue(sql); }
    int count(const QString& sql) { return value(sql).toInt(); }
    QString of(const TGUID& id) { return conn->GuidToSQL(id); }
    // The status is the tail of an SQL comparison: ">=0" counts live receipts, "=-5" void ones and
    // ">=-5" both together.
    int receipts(const TGUID& voucher, const char* status)
    {
        return count(QStringLiteral("select Count(1) From V_WareReceiveMoney where VSourceIID=%1 and Status%2")
                         .arg(of(voucher), QLatin1String(status)));
    }
    // Titles come back oldest first, so a comparison with a list checks the order of the steps as
    // well as their number.
    QStringList replies(const TGUID& voucher)
    {
        QStringList titles;
        EXPECT_EQ(conn->QueryStrings("select Title From LVReplyLog where VIID=" + of(voucher) + " order by EstablishTime", titles),
                  S_OK);
        return titles;
    }
    Currency received(const TGUID& voucher)
    {
        return value("select FirstReceived From V_OutStoreRoom where IID=" + of(voucher)).toCurrency();
    }
    // The second user's session on its own connection.
    void secondSession()
    {
        // The second user gets a connection, user, book and window of its own, and so shares only
        // the stored data with the first. The login is a fatal assertion, so callers wrap the call
        // to stop along with it.
        conn2 = connect();
        user2 = new TProductTestUser;
        book2 = new TProductTestBook;
        book2->AttachDataConn(conn2.get());
        window2 = new TProductTestWindow;
        ASSERT_EQ(book2->Login(user2.get(), window2.get()), 0);
    }
    void endSecondSession()
    {
        // Only the second book's vouchers are detached, and that before its logout; the first
        // user's stay bound until TearDown.
        for (auto& v : bound)
            if (v->GetAccountBook().get() == static_cast<ISqlAccountBookElement*>(book2.get())) v->SetAccountBook(nullptr);
        book2->Logout();
    }

    const TGUID kBuiltInRoom = TGUID::literal("{E2D6A86B-9268-4283-8444-693EAF3FA825}");
    QList<ComPtr<TGoodsVoucher>> bound;
    TGUID ware, cust = TGUID::create();
    int numbers = 0;
    // These four stay null unless a test calls secondSession().
    ComPtr<ISqlAdoConn> conn2;
    ComPtr<TProductTestUser> user2;
    ComPtr<TProductTestBook> book2;
    ComPtr<TProductTestWindow> window2;
};

ZELVO_ON_BOTH_ENGINES(CashSettlement);

}  // namespace

// Settled in full, undone, settled in part: the voucher holds the last
// amount, one receipt is live and one void, each with its log rows, and
// each step left its reply row.
TEST_P(CashSettlement, SettleUndoSettleLeavesOneLiveAndOneVoidReceipt)
{
    const TGUID id = outbound(kVoucherPosted);
    ComPtr<TOutStoreRoomElement> v = read(id);
    ASSERT_EQ(v->SettleInCash(cur("100"), QStringLiteral("全款结清"), true), 0);
    // The element is checked first and the stored row next, as the settlement must update both.
    EXPECT_EQ(v->Money("FirstReceived"), cur("100"));
    EXPECT_EQ(received(id), cur("100"));
    const TGUID first = v->GetReceiptIID();
    ASSERT_FALSE(first.isNull());
    const QString r = " From V_WareReceiveMoney where IID=" + of(first);
    int y = 0, m = 0, d = 0;
    DecodeDate(book->GetBusinessDate(), y, m, d);
    // The number is the book's business date, padded to two digits, and a running number within
    // the day. For 3 August 2026 that would be 2026-08-03-1.
    EXPECT_EQ(value("select SN" + r).toString(), Format(QStringLiteral("%d-%.2d-%.2d-1"), {y, m, d}));
    EXPECT_EQ(value("select Status" + r).toInt(), kVoucherPosted);
    EXPECT_EQ(value("select Amount" + r).toCurrency(), cur("100"));
    EXPECT_EQ(ColumnGuid(value("select Cust_IID" + r)), cust);
    EXPECT_EQ(value("select CustName" + r).toString(), QStringLiteral("O'Brien 机械"));
    EXPECT_EQ(ColumnGuid(value("select CapitalAccountIID" + r)), kCashCapitalAccountIID);
    EXPECT_EQ(value("select PayStyle" + r).toString(), QStringLiteral("现金"));
    EXPECT_EQ(value("select Comments" + r).toString(), QStringLiteral("该单据由现结生成"));
    EXPECT_EQ(value("select EmployeeName" + r).toString(), QStringLiteral("张会计")) << "the display name";
    // The receipt points back to its voucher by number, kind and id. The id in VSourceIID is also
    // what receipts() counts by.
    EXPECT_EQ(value("select VSourceSN" + r).toString(), v->GetSN());
    EXPECT_EQ(ColumnGuid(value("select VSourceTypeIID" + r)), kOutStoreRoomKindIID);
    // DateOf drops the time of day on both sides, so only the day has to agree with the voucher's
    // VrDate.
    EXPECT_EQ(DateOf(value("select AcceptDateFrom" + r).toDateTime()), DateOf(EncodeDate(2026, 8, 3)));
    EXPECT_EQ(count("select Count(1) From LNewlog where VIID=" + of(first)), 1);
    const QString reply = " From LVReplyLog where Title='现结' and VIID=" + of(id);
    EXPECT_EQ(value("select InfoTxt" + reply).toString(), QStringLiteral("全款结清"));
    EXPECT_EQ(value("select UserName" + reply).toString(), QStringLiteral("张会计"));
    EXPECT_EQ(ColumnGuid(value("select UserIID" + reply)), user->id);
    EXPECT_TRUE(value("select InfoHtml" + reply).toString().contains(first.toString())) << "a link to the receipt";
    EXPECT_TRUE(value("select InfoHtml" + reply).toString().contains(kSettleReceiptKind.toString()));

    // Undone from a fresh read, as the page's menu does it.
    ComPtr<TOutStoreRoomElement> again = read(id);
    ASSERT_EQ(again->UndoSettlement(true), 0);
    EXPECT_EQ(received(id), cur("0"));
    // Undoing keeps the receipt's row and marks it void, with a row in the log of voided vouchers.
    EXPECT_EQ(value("select Status" + r).toInt(), kVoucherVoidPosted);
    EXPECT_EQ(count("select Count(1) From LInValidLog where VIID=" + of(first)), 1);
    EXPECT_TRUE(again->GetReceiptIID().isNull());
    // The same element has just lost its receipt, so a second undo returns 1 and writes nothing
    // more.
    EXPECT_EQ(again->UndoSettlement(true), 1) << "nothing left to undo";

    const QString part = QStringLiteral("部分结算 40");
    ASSERT_EQ(read(id)->SettleInCash(cur("40"), part, true), 0);
    EXPECT_EQ(received(id), cur("40"));
    EXPECT_EQ(receipts(id, ">=0"), 1);
    EXPECT_EQ(receipts(id, "=-5"), 1);
    EXPECT_EQ(value("select Amount From V_WareReceiveMoney where Status=0 and VSourceIID=" + of(id)).toCurrency(), cur("40"));
    // The void receipt keeps its number ending in -1, so the new one must end in -2.
    EXPECT_EQ(count("select Count(1) From V_WareReceiveMoney where SN like '%-2' and VSourceIID=" + of(id)), 1)
        << "the next number of the day";
    EXPECT_EQ(replies(id), (QStringList{QStringLiteral("现结"), QStringLiteral("弃结"), QStringLiteral("现结")}));
    EXPECT_EQ(value("select InfoTxt From LVReplyLog where InfoTxt like '部分%' and VIID=" + of(id)).toString(), part);
    // A settled voucher is not voided.
    EXPECT_NE(read(id)->SqlOp()->Invalidate(true), 0);
    // count() serves here to read the status as a number: the voucher is still posted after the
    // refused voiding.
    EXPECT_EQ(count("select Status From V_OutStoreRoom where IID=" + of(id)), kVoucherPosted);
}

// Only an amount between zero and the voucher's, of its sign, settles it;
// a draft or a voided voucher is not settled at all.
TEST_P(CashSettlement, OnlyAmountsWithinTheVoucherSettleIt)
{
    // The voucher's amount is 4 x 25 = 100. The refused values lie at zero, below it and 0.0001
    // above the total; the accepted ones include 0.0001 at the low end and the full 100.
    const struct {
        const char* amount;
        bool settles;
    } amounts[] = {{"0", false}, {"-1", false}, {"100.0001", false}, {"0.0001", true}, {"100", true}, {"99.5", true}};
    const TGUID id = outbound(kVoucherPosted);
    // One voucher serves for the whole table. An accepted amount is undone at the end of its
    // round, or the next one would be refused because the voucher was already settled.
    for (const auto& a : amounts) {
        SCOPED_TRACE(a.amount);
        ComPtr<TOutStoreRoomElement> v = read(id);
        const int r = v->SettleInCash(cur(a.amount), QStringLiteral("部分结算"), true);
        EXPECT_EQ(r == 0, a.settles);
        EXPECT_EQ(received(id), a.settles ? cur(a.amount) : cur("0"));
        EXPECT_EQ(receipts(id, ">=0"), a.settles ? 1 : 0);
        if (a.settles) {
            ASSERT_EQ(read(id)->UndoSettlement(true), 0);
        }
    }
    for (const int status : {kVoucherDraft, kVoucherVoidPosted}) {
        SCOPED_TRACE(status);
        const TGUID other = outbound(kVoucherDraft);
        // The void state is reached by the voucher's own operations, posting and then voiding.
        // Each works on a fresh read, as an element read earlier would still have the old status.
        if (status == kVoucherVoidPosted) {
            ASSERT_EQ(read(other)->SqlOp()->Post(true), 0);
            ASSERT_EQ(read(other)->SqlOp()->Invalidate(true), 0);
        }
        EXPECT_NE(read(other)->SettleInCash(cur("10"), QStringLiteral("部分结算"), true), 0);
        // The bound -5 takes in void receipts too, so a receipt written and voided again would
        // also be noticed.
        EXPECT_EQ(receipts(other, ">=-5"), 0);
        EXPECT_EQ(received(other), cur("0"));
    }
}

// Two users on two connections both see the voucher unsettled and settle
// it: the second writes nothing. Both then undo: the second again nothing.
TEST_P(CashSettlement, TwoSessionsSettlingAtOnceLeaveOneReceipt)
{
    ASSERT_NO_FATAL_FAILURE(secondSession());
    const TGUID id = outbound(kVoucherPosted);
    // Both elements are read before either settles, so the second still believes the voucher
    // unsettled when its turn comes.
    ComPtr<TOutStoreRoomElement> mine = read(id), theirs = read(id, book2.get());
    ASSERT_EQ(mine->SettleInCash(cur("100"), QStringLiteral("全款结清"), true), 0);
    // 60 lies within the voucher's 100, so the amount is no reason to refuse. The 1 comes from the
    // settlement the other user has already stored.
    EXPECT_EQ(theirs->SettleInCash(cur("60"), QStringLiteral("部分结算"), true), 1);
    EXPECT_EQ(receipts(id, ">=0"), 1);
    EXPECT_EQ(received(id), cur("100"));
    EXPECT_EQ(replies(id), QStringList{QStringLiteral("现结")});
    EXPECT_TRUE(theirs->Money("FirstReceived").isZero());

    // A new pair is read, both with the live receipt. This time the second user goes first and the
    // first user is the late one.
    ComPtr<TOutStoreRoomElement> mine2 = read(id), theirs2 = read(id, book2.get());
    // Taken before the undo, to find the receipt's log rows afterwards.
    const TGUID receipt = mine2->GetReceiptIID();
    ASSERT_EQ(theirs2->UndoSettlement(true), 0);
    EXPECT_EQ(mine2->UndoSettlement(true), 1);
    EXPECT_EQ(receipts(id, "=-5"), 1);
    EXPECT_EQ(count("select Count(1) From LInValidLog where VIID=" + of(receipt)), 1);
    EXPECT_EQ(replies(id), (QStringList{QStringLiteral("现结"), QStringLiteral("弃结")}));
    endSecondSession();
}

// A closing that took the receipt refuses the undo: before the question
// with its text, and inside the transaction when it came after the voucher
// was read (the settled amount stays). A closed business month takes no
// new receipt.
TEST_P(CashSettlement, AClosedMonthRefuses)
{
    const TGUID id = outbound(kVoucherPosted), other = outbound(kVoucherPosted);
    ComPtr<TOutStoreRoomElement> v = read(id);
    ASSERT_EQ(v->SettleInCash(cur("100"), QStringLiteral("全款结清"), true), 0);
    const TGUID receipt = v->GetReceiptIID();
    // Read while the month is still open, so this element knows nothing of the closing, and its
    // undo can be refused only against the stored data.
    ComPtr<TOutStoreRoomElement> before = read(id);
    int y = 0, m = 0, d = 0;
    DecodeDate(book->GetBusinessDate(), y, m, d);
    const TGUID period = closedMonth(y, m, Now());
    // Puts the receipt into the closed period directly. The update touches the receipt's row
    // alone, not the voucher's.
    ASSERT_EQ(conn->Execute("update V_WareReceiveMoney set PeriodIID=" + of(period) + " where IID=" + of(receipt)), S_OK);

    EXPECT_EQ(before->UndoSettlement(true), 1);
    EXPECT_EQ(received(id), cur("100"));
    EXPECT_EQ(receipts(id, "=0"), 1);
    EXPECT_EQ(replies(id), QStringList{QStringLiteral("现结")});

    // This element is read after the closing and already sees it. A single box in all means that
    // the refusal came instead of the question, and that the undo above was refused without a
    // message.
    EXPECT_EQ(read(id)->UndoCashSettle(), 1);
    ASSERT_EQ(boxes.count(), 1) << "refused before the question";
    EXPECT_EQ(boxes.last().text, QStringLiteral("该现结收款单已经进行月度结账，不能进行弃结操作，建议录入红字收款单进行冲抵。"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("权限不足"));

    // The second voucher was never settled and 100 is its full amount, so the closed month is what
    // stands in the way.
    EXPECT_EQ(read(other)->SettleInCash(cur("100"), QStringLiteral("全款结清"), true), 1);
    EXPECT_EQ(receipts(other, ">=-5"), 0);
    EXPECT_EQ(received(other), cur("0"));
}

// The outbound adjustments: price and kind change the voucher, all its
// stock rows and write the reply row together; a voucher that another user
// moved on after it was read (rechecked, or taken by a closing) changes in
// nothing.
TEST_P(CashSettlement, OutboundAdjustmentsChangeAllOrNothing)
{
    const TGUID id = outbound(kVoucherPosted), free = outbound(kVoucherPosted, "1", "0");
    const QString rows = " From RWareOut where VIID=" + of(id);
    ComPtr<TOutStoreRoomElement> v = read(id);
    // The amount goes from 100 to 80, which gives the factor 80 / 100 = 0.8. It is written to both
    // stock rows, the one at price 0 included.
    ASSERT_EQ(v->AdjustPriceTo(cur("80"), QStringLiteral("老客户"), true), 0);
    EXPECT_EQ(value("select WareAmount From V_OutStoreRoom where IID=" + of(id)).toCurrency(), cur("80"));
    EXPECT_EQ(count("select Count(1)" + rows), 2);
    EXPECT_EQ(count("select Count(1)" + rows + " and VDiscount=0.8"), 2);
    EXPECT_EQ(value("select InfoHtml From LVReplyLog where VIID=" + of(id)).toString(),
              QStringLiteral("因 老客户 调整结算价格 100->80"));

    ASSERT_EQ(read(id)->AdjustCatalogTo(movement::kGiftOut, QStringLiteral("赠品"), true), 0);
    EXPECT_EQ(ColumnGuid(value("select CatalogIID From V_OutStoreRoom where IID=" + of(id))), movement::kGiftOut);
    EXPECT_EQ(count("select Count(1)" + rows + " and CatalogIID=" + of(movement::kGiftOut)), 2);
    EXPECT_EQ(value("select InfoHtml From LVReplyLog where Title='调整出库类型' and VIID=" + of(id)).toString(),
              QStringLiteral("因 赠品 调整出库类型 挂账销售->赠送出库"));

    // Read, then moved on by someone else.
    ComPtr<TOutStoreRoomElement> stale = read(id), staleKind = read(id);
    // The recheck goes through a third element, so both stale ones still hold the earlier status.
    // There are two of them so that price and kind are each tried on an element no refused call
    // has used.
    ASSERT_EQ(read(id)->SqlOp()->Recheck(true), 0);
    EXPECT_EQ(stale->AdjustPriceTo(cur("50"), QStringLiteral("再让"), true), 1);
    EXPECT_EQ(staleKind->AdjustCatalogTo(movement::kOwnUse, QString(), true), 1);
    // Read after the recheck, so its status is current. What changes behind its back is the period
    // alone, which makes the closing the cause of the next refusal.
    ComPtr<TOutStoreRoomElement> closedRead = read(id);
    ASSERT_EQ(conn->Execute("update V_OutStoreRoom set PeriodIID=" + of(closedMonth(2026, 8, Now())) + " where IID=" + of(id)),
              S_OK);
    EXPECT_EQ(closedRead->AdjustCatalogTo(movement::kOwnUse, QString(), true), 1);
    EXPECT_EQ(value("select WareAmount From V_OutStoreRoom where IID=" + of(id)).toCurrency(), cur("80"));
    EXPECT_EQ(count("select Count(1)" + rows + " and VDiscount=0.8 and CatalogIID=" + of(movement::kGiftOut)), 2);
    // Two reply rows for the two adjustments that went through; the three refused ones added none.
    EXPECT_EQ(replies(id).size(), 2);
    EXPECT_EQ(stale->Money("WareAmount"), cur("80")) << "the element keeps the amount it had";

    // A voucher without a lines' total takes the factor 1.
    ASSERT_EQ(read(free)->AdjustPriceTo(cur("5"), QStringLiteral("运费"), true), 0);
    EXPECT_EQ(count("select Count(1) From RWareOut where VDiscount=1 and VIID=" + of(free)), 2);
}

// The inbound adjustments: the amount of a posted voucher with the
// explanation appended to its remarks (no reply row, the stock rows keep
// their prices), refused at any other status; the kind of a draft with a
// reply row; the cost check.
TEST_P(CashSettlement, InboundAdjustments)
{
    const TGUID id = inbound(kVoucherPosted);
    const QString explanation = QStringLiteral("zhang因发票不符将结算价1000调整为950");
    ASSERT_EQ(read<TInStoreRoomElement>(id)->AdjustPriceTo(cur("950"), explanation, true), 0);
    const QString where = " From V_InStoreRoom where IID=" + of(id);
    EXPECT_EQ(value("select WareAmount" + where).toCurrency(), cur("950"));
    EXPECT_EQ(value("select Comments" + where).toString(), QStringLiteral("到货") + explanation);
    // PerPrice=100 picks out the priced line and leaves the free one, hence one row and not two.
    EXPECT_EQ(count("select Count(1) From RWareIn where VDiscount=1 and PerPrice=100 and VIID=" + of(id)), 1);
    EXPECT_TRUE(replies(id).isEmpty());

    ComPtr<TInStoreRoomElement> stale = read<TInStoreRoomElement>(id);
    ASSERT_EQ(read<TInStoreRoomElement>(id)->SqlOp()->Recheck(true), 0);
    EXPECT_EQ(stale->AdjustPriceTo(cur("900"), explanation, true), 1);
    EXPECT_EQ(value("select WareAmount" + where).toCurrency(), cur("950"));
    // The interactive way in refuses a rechecked voucher with a message. As this is the first box
    // counted, the refused AdjustPriceTo before it showed none.
    EXPECT_EQ(read<TInStoreRoomElement>(id)->AdjustPrice(), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("已复核配件入库单不能调整结算价"));

    // The voucher is rechecked by now: its amount is fixed, yet its kind may still change, on both
    // stock rows.
    ASSERT_EQ(read<TInStoreRoomElement>(id)->AdjustCatalogTo(movement::kGiftIn, QString(), true), 0);
    EXPECT_EQ(count("select Count(1) From RWareIn where CatalogIID=" + of(movement::kGiftIn) + " and VIID=" + of(id)), 2);
    const TGUID draft = inbound(kVoucherDraft);
    ASSERT_EQ(read<TInStoreRoomElement>(draft)->AdjustCatalogTo(movement::kCashPurchase, QString(), true), 0);
    EXPECT_EQ(ColumnGuid(value("select CatalogIID From V_InStoreRoom where IID=" + of(draft))), movement::kCashPurchase);
    // The reason is empty, which leaves two spaces in a row in the expected text.
    EXPECT_EQ(value("select InfoHtml From LVReplyLog where VIID=" + of(draft)).toString(),
              QStringLiteral("因  调整入库类型 挂账订购->现款订购"));
    EXPECT_EQ(value("select Title From LVReplyLog where VIID=" + of(draft)).toString(), QStringLiteral("调整入库类型"));

    // The lines at the ware's cost: what the voucher itself brought in.
    ComPtr<TInStoreRoomElement> costed = read<TInStoreRoomElement>(id);
    // The expected text below is built from the cost the element reports, so the cost need not be
    // exactly 1000; it is only held above 999. At 1000 the difference would be 950 - 1000 = -50
    // and the rate 950 / 1000 - 1 = -5%.
    const Currency c = costed->GetLinesCost();
    EXPECT_GT(c, cur("999"));
    EXPECT_EQ(costed->CostChangeText(),
              Format(QStringLiteral("成本%0:f 进货价高于成本价%1:f 变化率%2:s"),
                     {c.toDouble(), (cur("950") - c).toDouble(), FormatPercent(950.0 / c.toDouble() - 1.0)}));
    // Lines without cost: the rate is "*0%".
    costed->SetField(QStringLiteral("WareSetXML"), QStringLiteral("<Wareset/>"));
    // With a cost of zero the rate would divide by zero, so the fixed text *0% takes its place.
    // The difference is the whole 950.
    EXPECT_EQ(costed->CostChangeText(), QStringLiteral("成本0.00 进货价高于成本价950.00 变化率*0%"));
    // A cost of the voucher's period that is no longer the present one: the
    // two, then the change from the voucher's date to today.
    costed->SetField(QStringLiteral("VrDate"), EncodeDate(2026, 3, 31));
    // Today is read by the texts in its last millisecond.
    const FixedNow now(EncodeDateTime(2026, 12, 9, 23, 59, 59, 999));
    // The first text is for a cost that has not changed; the second and third are used together
    // when it has. The numbers in the markers choose the argument, which is how %3, the date, can
    // stand at the front.
    const TGoodsVoucher::TCostTexts texts{QStringLiteral("成本%0:f 进货价高于成本价%1:f 变化率%2:s"),
                                          QStringLiteral("%3:s成本%0:f 进货价高于成本价%1:f 变化率%2:s"),
                                          QStringLiteral("平均成本%0:f 进货价高于成本价%1:f 变化率%2:s")};
    // The period's cost and the present one are both 1000, so the short text is enough: 950 - 1000
    // = -50, and 950 / 1000 - 1 = -5%.
    EXPECT_EQ(costed->CostComparisonText(texts, cur("950"), cur("1000"), cur("1000")),
              QStringLiteral("成本1000.00 进货价高于成本价-50.00 变化率-5.00%"));
    // Against 1000 the result is -50 and -5% as before. Against 800 it is 950 - 800 = 150 at a
    // rate of 0.1875, which the expected text gives as 18.80%. The last line compares the costs:
    // 800 - 1000 = -200, or -20% of 1000.
    EXPECT_EQ(costed->CostComparisonText(texts, cur("950"), cur("1000"), cur("800")),
              QStringLiteral("2026-03-31成本1000.00 进货价高于成本价-50.00 变化率-5.00%\r\n"
                             "平均成本800.00 进货价高于成本价150.00 变化率18.80%\r\n\r\n"
                             "2026-03-31 至 2026-12-09 成本变动 -200.00 成本变动率 -20.00%"));
    // Only the first line is compared. The period's cost is zero here, so the *0% rule holds in
    // the dated text as well.
    EXPECT_EQ(costed->CostComparisonText(texts, cur("950"), Currency(), cur("800")).section(QStringLiteral("\r\n"), 0, 0),
              QStringLiteral("2026-03-31成本0.00 进货价高于成本价950.00 变化率*0%"));
}

// The page, list-row and print-page menus of the two kinds by the
// voucher's state.
TEST_P(CashSettlement, TheMenusFollowTheVouchersState)
{
    // A separator becomes a dash and a disabled item gets a trailing ×, so one list of texts
    // checks order, captions and state together. Sub-menus are not entered.
    auto captions = [](const TMenuItemDynArray& items) {
        QStringList out;
        for (const TMenuItem& i : items)
            out << (i.isSeparator() ? QStringLiteral("-") : i.Caption + (i.Enabled ? QString() : QStringLiteral("×")));
        return out;
    };
    // Compares just the last n items, so those further up may change freely. If the menu is
    // shorter than n, the whole of it is returned and the comparison shows the difference.
    auto tail = [&](TGoodsVoucher& v, const TGUID& kind, int n) {
        TMenuItemDynArray items;
        EXPECT_EQ(v.GetMenuItems(items, kind, {}), 0);
        const QStringList all = captions(items);
        return all.mid(std::max<qsizetype>(0, all.size() - n));
    };
    const TGUID posted = outbound(kVoucherPosted);
    const TGUID draft = outbound(kVoucherDraft);
    const QString parts = QStringLiteral("配件清单");
    const QString save = QStringLiteral("保存为Excel Xml电子表格(&X)");
    EXPECT_EQ(tail(*read(posted), IHtmlAble::IID, 9),
              (QStringList{"-", "现结(&S)...", "-", "调整结算价格(&A)...", "调整出库类型(&T)...", "-", parts, "-", save}));
    // A draft can be neither settled nor repriced, but its kind may be changed, in line with what
    // the adjustments accept.
    EXPECT_EQ(tail(*read(draft), IHtmlAble::IID, 9),
              (QStringList{"-", "现结(&S)...×", "-", "调整结算价格(&A)...×", "调整出库类型(&T)...", "-", parts, "-", save}));
    // Each item of the page's menu has a key of its own: a letter that two
    // share only moves between them.
    {
        TMenuItemDynArray items;
        ASSERT_EQ(read(posted)->GetMenuItems(items, IHtmlAble::IID, {}), 0);
        // Keys are grouped in upper case, so &s and &S count as the same. Captions without an
        // ampersand, or with one at the very end, have no key and are passed over.
        QMap<QChar, QStringList> byKey;
        for (const TMenuItem& i : items)
            if (const qsizetype amp = i.Caption.indexOf(u'&'); amp >= 0 && amp + 1 < i.Caption.size())
                byKey[i.Caption.at(amp + 1).toUpper()] << i.Caption;
        for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1) << it.value().join(u'|').toStdString();
    }
    // One of the 100 is enough: a part settlement already turns the settle item into the undo
    // item.
    ASSERT_EQ(read(posted)->SettleInCash(cur("1"), QStringLiteral("部分结算"), true), 0);
    // Index 1 is the item right after the leading separator, where the settle item stood before.
    EXPECT_EQ(tail(*read(posted), IHtmlAble::IID, 9)[1], QStringLiteral("弃结(&L)..."));
    EXPECT_EQ(tail(*read(posted), IPrintAble::IID, 3), (QStringList{parts, "-", "利润核算(&R)"}));
    EXPECT_EQ(tail(*read(posted), IPriorityListItem::IID, 2), (QStringList{"-", "利润核算(&R)"}));

    const TGUID in = inbound(kVoucherDraft);
    // For an inbound draft the price is closed as well, while the cost display and the kind stay
    // open.
    EXPECT_EQ(tail(*read<TInStoreRoomElement>(in), IHtmlAble::IID, 8),
              (QStringList{"-", "调整结算价格(&A)...×", "配件成本变动(&R)...", "调整入库类型(&T)...", "-", parts, "-", save}));
    EXPECT_EQ(tail(*read<TInStoreRoomElement>(in), IPrintAble::IID, 3), (QStringList{parts, "-", "配件成本变动(&R)"}));
    EXPECT_EQ(tail(*read<TInStoreRoomElement>(in), IPriorityListItem::IID, 2), (QStringList{"-", "配件成本变动(&R)"}));

    // The goods-line sub-menu begins with the column choice.
    TMenuItemDynArray items;
    ASSERT_EQ(read(posted)->GetMenuItems(items, IPrintAble::IID, {}), 0);
    // Fatal checks, because the lines below index the first item and its first sub-item.
    ASSERT_FALSE(items.isEmpty());
    ASSERT_FALSE(items[0].Items.isEmpty());
    EXPECT_EQ(items[0].Items[0].Caption, QStringLiteral("显示列"));
    EXPECT_FALSE(items[0].Items[0].Items.isEmpty()) << "the goods-line columns to choose";
}

}  // namespace CashSettlementTestFile
