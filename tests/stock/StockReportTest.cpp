// The stock report, a ware's distribution and its ledgers on both engines,
// over the movements of StockFigures.h: every figure as worked by hand, the
// prices a user may not see masked, and a user of one store room seeing
// every room's quantities with the other rooms' own columns masked.

#include "core/Format.h"
#include "core/MD5.h"
#include "data/DBCollection.h"
#include "product/ZelvoAccount.h"
#include "product/ZelvoRights.h"
#include "stock/StockFigures.h"
#include "stock/StockReport.h"
#include "stock/WareDistribution.h"
#include "support/FixedNow.h"

namespace StockReportTestFile {

using namespace stockfixture;

namespace {

QString textOf(IInterface* element)
{
    QString text;
    if (ComPtr<ITextAble> t = query<ITextAble>(element)) t->GetText(nullptr, text);
    return text;
}

class StockReport : public StockBook {
protected:
    // The node as the navigator reaches it.
    ComPtr<IInterface> manager()
    {
        ComPtr<IInterface> m = book->ResolvePath(stock::kStockRightsIID.toString());
        EXPECT_TRUE(m) << "the stock node is not reachable by its path";
        return m;
    }
    QList<ComPtr<IInterface>> lists()
    {
        QList<ComPtr<IInterface>> out;
        ComPtr<IInterface> m = manager();
        if (ComPtr<ISynchronizationAble> s = query<ISynchronizationAble>(m)) s->Synchronize(0, nullptr);
        ComPtr<ISimpleFolder> c = query<ISimpleFolder>(m);
        EXPECT_TRUE(c);
        ComPtr<IInterfaceList> items = c ? c->GetChildren() : nullptr;
        for (int i = 0; items && i < items->Count(); ++i) out << items->Get(i);
        return out;
    }
    QStringList captions(const QList<ComPtr<IInterface>>& ls)
    {
        QStringList out;
        for (const auto& l : ls) out << stock::Caption(l.get());
        return out;
    }
};

TEST_P(StockReport, ReportDistributionAndLedgersAgreeWithTheHandWorkedFigures)
{
    // The ware's own figures read the same stock the lists do.
    ComPtr<IWareElement> plug = zelvo->GetWare(kPlug);
    TWareElement* figures = stock::Figures(plug.get());
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->GetStockAmountByStoreRoom(kDefaultRoom), Currency::fromInt(5));
    EXPECT_EQ(figures->GetStockAmountByStoreRoom(kNorthRoom), Currency::fromInt(4));
    EXPECT_EQ(plug->GetStockAmount(), Currency::fromInt(9));

    // The fixture's user has no store-room range: every store room's list.
    QList<ComPtr<IInterface>> ls = lists();
    ASSERT_EQ(captions(ls), (QStringList{"配件库存分布", "默认库房 配件库存", "北库 配件库存", "配件盘盈盘亏", "结存期初库存"}));

    // All stock: by the wares' order, a column per store room.
    const auto all = rowsOf(ls[0].get());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0]->GetColumnCount(), 25);
    EXPECT_EQ(all[0]->GetColumnCaption(23), QStringLiteral("默认库房"));
    EXPECT_EQ(all[0]->GetColumnCaption(24), QStringLiteral("北库"));
    EXPECT_EQ(column(all, 0), (QStringList{"HS-01", "JL-02"}));
    EXPECT_EQ(column(all, 9), (QStringList{"9", "7"}));
    EXPECT_EQ(column(all, 23), (QStringList{"5", "0"}));
    EXPECT_EQ(column(all, 24), (QStringList{"4", "7"}));
    // At cost: the spark plug's moving average (10 x 5 + 4 x 6) / 14 = 5.29.
    EXPECT_EQ(column(all, 11), (QStringList{"5.29", "20"}));
    EXPECT_EQ(column(all, 12), (QStringList{"47.61", "140"}));
    EXPECT_EQ(all[0]->GetColumnFlags(9), 0x40100000u);
    EXPECT_EQ(query<ISumAble>(all[0])->GetSum(), *Currency::fromString(QStringLiteral("47.61")));

    // The stock total opens the distribution.
    ComPtr<IRichListItem> rich = query<IRichListItem>(all[0]);
    ComPtr<IInterface> distribution = rich->GetColumnTitle(9).toInterface();
    ASSERT_TRUE(distribution);
    EXPECT_EQ(stock::Caption(distribution.get()), QStringLiteral("火花塞库存分布"));
    EXPECT_EQ(textOf(distribution.get()), QStringLiteral("默认库房= 5\r\n北库= 4"));
    const auto spread = rowsOf(distribution.get());
    ASSERT_EQ(spread.size(), 2);
    EXPECT_EQ(column(spread, 7), (QStringList{"默认库房", "北库"}));
    EXPECT_EQ(column(spread, 9), (QStringList{"5", "4"}));
    EXPECT_EQ(column(spread, 12), (QStringList{"26.45", "21.16"}));
    // The ware held nowhere.
    ComPtr<IWareElement> filter = zelvo->GetWare(kFilter);
    EXPECT_EQ(textOf(zelvo->GetWareDistribution(filter.get()).get()), QStringLiteral("北库= 7"));

    // One store room each; the filter is gone from the default room.
    const auto home = rowsOf(ls[1].get());
    EXPECT_EQ(column(home, 0), QStringList{"HS-01"});
    EXPECT_EQ(column(home, 9), QStringList{"5"});
    const auto north = rowsOf(ls[2].get());
    EXPECT_EQ(column(north, 0), (QStringList{"HS-01", "JL-02"}));
    EXPECT_EQ(column(north, 9), (QStringList{"4", "7"}));
    EXPECT_EQ(column(north, 18), (QStringList{"北库", "北库"}));

    // Gains and losses, opening stock.
    const auto counts = rowsOf(ls[3].get());
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(cell(counts[0].get(), 0), QStringLiteral("盘亏"));
    EXPECT_EQ(cell(counts[0].get(), 1), QStringLiteral("默认库房"));
    EXPECT_EQ(cell(counts[0].get(), 8), QStringLiteral("-2"));
    EXPECT_EQ(cell(counts[0].get(), 13), QStringLiteral("张会计"));
    const auto opening = rowsOf(ls[4].get());
    ASSERT_EQ(opening.size(), 1);
    EXPECT_EQ(cell(opening[0].get(), 0), QStringLiteral("期初库存"));
    EXPECT_EQ(cell(opening[0].get(), 4), QStringLiteral("机油滤"));
    EXPECT_EQ(cell(opening[0].get(), 10), QStringLiteral("140"));

    // The ledger in the default room: in 10, out 3, counted -2.
    ComPtr<IInterface> ledger = zelvo->GetWareLedgerByStoreRoom(plug.get(), zelvo->GetStoreRoomElement(kDefaultRoom).get());
    ASSERT_TRUE(ledger);
    for (int pass = 0; pass < 2; ++pass) {  // a refreshed ledger shows the same balances
        const auto moves = rowsOf(ledger.get());
        EXPECT_EQ(column(moves, 0), (QStringList{"挂账订购", "现款销售", "盘点调整"}));
        EXPECT_EQ(column(moves, 10), (QStringList{"10", "-3", "-2"}));
        EXPECT_EQ(column(moves, 11), (QStringList{"10", "7", "5"}));
        Currency foot;
        for (const auto& m : moves) foot += query<ISumAble>(m)->GetSum();
        EXPECT_EQ(foot, Currency::fromInt(5));
    }
    // Every store room (a user without a range), and the outbound movements alone.
    ComPtr<IInterface> full = zelvo->GetWareLedger(plug.get());
    ASSERT_TRUE(full);
    const auto everything = rowsOf(full.get());
    EXPECT_EQ(column(everything, 2), (QStringList{"默认库房", "北库", "默认库房", "默认库房"}));
    EXPECT_EQ(column(everything, 11), (QStringList{"10", "14", "11", "9"}));
    ComPtr<TC_AOutWareCollection> outs(new TC_AOutWareCollection(plug.get()));
    outs->SetAccountBook(book.get());
    const auto sold = rowsOf(outs->Identity());
    EXPECT_EQ(column(sold, 9), QStringList{"3"});
    EXPECT_EQ(column(sold, 11), QStringList{"0"});
    outs->SetAccountBook(nullptr);
}

// Bought at 18.00 and 19.00 with a reference price of 18.00: the stock is
// worth its purchases, not the reference price.
// 最后入库日 and the stock's age in days, months and years count from the
// ware's last inbound day to the clock's now; a ware sold before any was
// taken in has no last inbound day and no age, never 1899-12-30 and its
// 46,000 days.
TEST_P(StockReport, TheStocksAgeCountsFromTheLastInboundDay)
{
    const TGUID belt = TGUID::create();
    exec(Format(QStringLiteral("insert into EWare(IID,PathIID,Frequency,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                               "values (%s,%s,3,'PD-03','皮带','条',8,12);"),
                {g(belt), g(TGUID())}));
    out(belt, kDefaultRoom, 2, 12, movement::kCashSale, EncodeDate(2026, 11, 7));
    const struct {
        const char* name;
        TDateTime now;
        QStringList filter;  // 最后入库日, 库存日, 库存月, 库存年 of JL-02
    } clocks[] = {
        {"the 44th day's first millisecond", EncodeDate(2026, 12, 18), {"2026-11-04", "44", "1", "0"}},
        {"its last", EncodeDateTime(2026, 12, 18, 23, 59, 59, 999), {"2026-11-04", "44", "1", "0"}},
        {"a year and a day on", EncodeDate(2027, 11, 5), {"2026-11-04", "366", "12", "1"}},
    };
    for (const auto& c : clocks) {
        SCOPED_TRACE(c.name);
        FixedNow now(c.now);
        const auto all = rowsOf(lists()[0].get());
        const QStringList codes = column(all, 0);
        ASSERT_EQ(codes, (QStringList{"HS-01", "JL-02", "PD-03"}));
        auto ages = [&](int row) {
            return QStringList{cell(all[row].get(), 19), cell(all[row].get(), 20), cell(all[row].get(), 21),
                               cell(all[row].get(), 22)}
                .join(u' ')
                .toStdString();
        };
        EXPECT_EQ(ages(1), c.filter.join(u' ').toStdString());
        EXPECT_EQ(cell(all[2].get(), 9), QStringLiteral("-2"));
        EXPECT_EQ(ages(2), "   ");
    }
}

TEST_P(StockReport, StockIsValuedAtTheMovingAverageOfItsPurchases)
{
    const TGUID pump = TGUID::create();
    exec(Format(QStringLiteral("insert into EWare(IID,PathIID,Frequency,SerialCode,WareName,UnitName,InPrice,OutPrice) "
                               "values (%s,%s,3,'BP-03','水泵','个',18,30);"),
                {g(pump), g(TGUID())}));
    in(pump, kDefaultRoom, 2, 18, movement::kCreditPurchase, EncodeDate(2026, 11, 7));
    in(pump, kDefaultRoom, 2, 19, movement::kCashPurchase, EncodeDate(2026, 11, 8));
    QList<ComPtr<IInterface>> ls = lists();
    ASSERT_GE(ls.size(), 2);
    struct View {
        int list, price, total;
    };
    for (const View v : {View{0, 11, 12}, View{1, 10, 11}}) {
        const auto rows = rowsOf(ls[v.list].get());
        const int at = column(rows, 0).indexOf(QStringLiteral("BP-03"));
        ASSERT_GE(at, 0) << v.list;
        EXPECT_EQ(cell(rows[at].get(), v.price), QStringLiteral("18.5")) << v.list;
        EXPECT_EQ(cell(rows[at].get(), v.total), QStringLiteral("74")) << v.list;
        EXPECT_EQ(query<ISumAble>(rows[at])->GetSum(), Currency::fromInt(74)) << v.list;
    }
    EXPECT_EQ(zelvo->GetWare(pump)->GetCostPrice(), *Currency::fromString(QStringLiteral("18.5")));
}

TEST_P(StockReport, PricesTheUserMayNotSeeAreMasked)
{
    user->allRights = false;
    user->rights = {{stock::kStockRightsIID, 0}, {kInPriceRightsIID, 2}};
    const QList<ComPtr<IInterface>> ls = lists();
    ASSERT_EQ(ls.size(), 5);
    const auto all = rowsOf(ls[0].get());
    ASSERT_FALSE(all.isEmpty());
    // Cost shown (right 2), reference and retail prices masked.
    EXPECT_EQ(all[0]->GetColumnFlags(11), ListCell::Money);
    for (int c : {13, 15, 17, 18}) {
        SCOPED_TRACE(c);
        EXPECT_EQ(all[0]->GetColumnFlags(c), ListCell::Masked);
        EXPECT_EQ(cell(all[0].get(), c), QString());
    }
    // In the ledger the sale's price needs the sale-price right, the
    // purchase's the purchase-price right.
    ComPtr<IWareElement> plug = zelvo->GetWare(kPlug);
    // The ledger asks no right of its own: this user holds no voucher right.
    const auto moves = rowsOf(zelvo->GetWareLedger(plug.get()).get());
    // The count's row is valued at the moving average: 10 at 5.00 and 4 at 6.00.
    EXPECT_EQ(column(moves, 13), (QStringList{"5", "6", "***", "5.29"}));

    // Without the cost right: cost masked everywhere, the order amount not.
    user->rights = {{stock::kStockRightsIID, 0}};
    ComPtr<TStoreRoomStoreWare> homeList(new TStoreRoomStoreWare(zelvo->GetStoreRoomElement(kDefaultRoom).get()));
    homeList->SetAccountBook(book.get());
    const auto home = rowsOf(homeList->Identity());
    ASSERT_FALSE(home.isEmpty());
    EXPECT_EQ(home[0]->GetColumnFlags(10), ListCell::Masked);
    EXPECT_EQ(home[0]->GetColumnFlags(22), ListCell::Money | ListCell::Summed);
    const auto spread = rowsOf(zelvo->GetWareDistribution(plug.get()).get());
    EXPECT_EQ(spread[0]->GetColumnFlags(11), ListCell::Masked);
    EXPECT_EQ(cell(spread[0].get(), 12), QString());
}

// A real account that holds every right and may use the north room only:
// its rights are its right groups, read from its stored rights text, as at
// log-in (the navigator publishes the nodes of the groups it holds).
TEST_P(StockReport, AUserOfOneStoreRoomHasThatRoomsColumnListAndLedgerOnly)
{
    ComPtr<TZelvoAccountElement> north(new TZelvoAccountElement);
    north->SetAccountBook(book.get());
    QString rights = QStringLiteral("<__AuthorityElements>");
    for (const TRightGroupSpec& g : ZelvoRightGroups())
        rights += QStringLiteral("<%1>%2</%1>").arg(g.Kind.toString()).arg(0x7FFFFFFF);
    north->SetAuthorityXML(rights + QStringLiteral("</__AuthorityElements>"));
    ASSERT_TRUE(north->ReadAuthorityXml());
    north->SetStoreRoomRange(true, {kNorthRoom});
    ASSERT_EQ(book->Logout(), 0);
    ASSERT_EQ(book->Login(north.get(), window.get()), 0);

    const QList<ComPtr<IInterface>> ls = lists();
    EXPECT_EQ(captions(ls), (QStringList{"配件库存分布", "北库 配件库存", "配件盘盈盘亏", "结存期初库存"}));
    const auto all = rowsOf(ls[0].get());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0]->GetColumnFlags(23), ListCell::Masked);
    EXPECT_EQ(column(all, 23), (QStringList{"0", "0"}));
    EXPECT_EQ(column(all, 24), (QStringList{"4", "7"}));
    ComPtr<IWareElement> plug = zelvo->GetWare(kPlug);
    EXPECT_EQ(column(rowsOf(zelvo->GetWareLedger(plug.get()).get()), 2), QStringList{"北库"});
    EXPECT_FALSE(zelvo->GetStoreRoomStock(zelvo->GetStoreRoomElement(kDefaultRoom).get()));
    // One room's ledger shows that room's stock: only a room of the range.
    EXPECT_FALSE(zelvo->GetWareLedgerByStoreRoom(plug.get(), zelvo->GetStoreRoomElement(kDefaultRoom).get()));
    EXPECT_TRUE(zelvo->GetWareLedgerByStoreRoom(plug.get(), zelvo->GetStoreRoomElement(kNorthRoom).get()));
    north->SetAccountBook(nullptr);
}

// A real account with some rights (the stock report and the cost price),
// limited to the north room, whose log-in and display names differ: the
// totals, the distribution, the gains and losses and the opening stock are
// the book's, over every store room; only the default room's own column
// and list stay out of its reach.
TEST_P(StockReport, AUserOfOneStoreRoomSeesEveryRoomsQuantities)
{
    const QString rights = Format(QStringLiteral("<__AuthorityElements><%0:s>1</%0:s><%1:s>4</%1:s></__AuthorityElements>"),
                                  {stock::kStockRightsIID.toString(), kInPriceRightsIID.toString()});
    const QString range = Format(QStringLiteral("<ARangeXML><StoreRoomList><Row IID=\"%s\"/></StoreRoomList></ARangeXML>"),
                                 {kNorthRoom.toString()});
    exec(Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,AuthorityXML,ARangeSet,ARangeXML,Status) "
                               "values (%s,'north.li','李北',%s,%s,4,%s,0);"),
                {g(TGUID::create()), conn->StrToSQL(MD5Hex(QStringLiteral("pw"))), conn->StrToSQL(rights),
                 conn->StrToSQL(range)}));
    ComPtr<IAccountElement> north;
    ASSERT_EQ(book->CheckUser(QStringLiteral("north.li"), QStringLiteral("pw"), north), 0);
    ASSERT_TRUE(north);
    ASSERT_EQ(book->Logout(), 0);
    ASSERT_EQ(book->Login(north.get(), window.get()), 0);

    const QList<ComPtr<IInterface>> ls = lists();
    ASSERT_EQ(captions(ls), (QStringList{"配件库存分布", "北库 配件库存", "配件盘盈盘亏", "结存期初库存"}));
    // The totals: the 9 plugs of both rooms, valued at the moving average
    // cost (5.29).
    const auto all = rowsOf(ls[0].get());
    EXPECT_EQ(column(all, 0), (QStringList{"HS-01", "JL-02"}));
    EXPECT_EQ(column(all, 9), (QStringList{"9", "7"}));
    EXPECT_EQ(column(all, 12), (QStringList{"47.61", "140"}));
    EXPECT_EQ(column(all, 10), (QStringList{"默认库房= 5\r\n北库= 4", "北库= 7"}));
    // The distribution: a row for each room, its cost shown to a holder of
    // the cost right.
    ComPtr<IInterface> distribution = query<IRichListItem>(all[0])->GetColumnTitle(9).toInterface();
    const auto spread = rowsOf(distribution.get());
    EXPECT_EQ(column(spread, 7), (QStringList{"默认库房", "北库"}));
    EXPECT_EQ(column(spread, 9), (QStringList{"5", "4"}));
    EXPECT_EQ(column(spread, 12), (QStringList{"26.45", "21.16"}));
    EXPECT_EQ(textOf(distribution.get()), QStringLiteral("默认库房= 5\r\n北库= 4"));
    // The default room's loss and the north room's opening stock.
    const auto counts = rowsOf(ls[2].get());
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(cell(counts[0].get(), 1), QStringLiteral("默认库房"));
    EXPECT_EQ(cell(counts[0].get(), 8), QStringLiteral("-2"));
    const auto opening = rowsOf(ls[3].get());
    ASSERT_EQ(opening.size(), 1);
    EXPECT_EQ(cell(opening[0].get(), 4), QStringLiteral("机油滤"));
}

TEST_P(StockReport, AStockCountWritesOnlyDifferencesAndAllOrNothing)
{
    ComPtr<IWareElement> filter = zelvo->GetWare(kFilter);
    TWareElement* f = stock::Figures(filter.get());
    const auto rows = [&] { return conn->QueryValue(QStringLiteral("select Count(1) from RWareIn")).toInt(); };
    const int before = rows();
    // Counted as held: nothing to write.
    EXPECT_EQ(conn->ExecuteTrans(AdjustStockSQL(filter.get(), book.get(), kNorthRoom, Currency::fromInt(7))), S_OK);
    EXPECT_EQ(rows(), before);
    // Where it never was (no stock row) counted 4: a gain of 4; and a failing
    // second statement takes the first correction back with it.
    const QString gain = AdjustStockSQL(filter.get(), book.get(), kDefaultRoom, Currency::fromInt(4));
    EXPECT_NE(conn->ExecuteTrans(conn->JoinSQL({gain, QStringLiteral("insert into NoSuchTable(IID) values (1);")})), S_OK);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(conn->ExecuteTrans(gain), S_OK);
    EXPECT_EQ(rows(), before + 1);
    EXPECT_EQ(f->GetStockAmountByStoreRoom(kDefaultRoom), Currency::fromInt(4));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Count(1) from RWareIn_ByInventory")).toInt(), 2);
}

ZELVO_ON_BOTH_ENGINES(StockReport);

}  // namespace

}  // namespace StockReportTestFile
