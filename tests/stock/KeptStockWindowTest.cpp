// The stock report in the real main window, under the sanitizer build, on
// both engines, read from the kept stock: after log-in through the dialog,
// 库存管理 and then 配件库存分布 and a store room's node clicked in the
// navigator show each ware's stock as the journal sums it, the ware whose
// REAL quantities cancel out (0.1 + 0.2 - 0.3) not at all, and a voided
// voucher's rows no more, with the stock's age from its last inbound day
// (none for a ware sold before any was taken in); a clerk of one store room sees the quantities of
// every room, in the totals and in the distribution a total opens.

#include <QDeadlineTimer>
#include <QTest>

#include "core/Format.h"
#include "core/MD5.h"
#include "product/StockJournal.h"
#include "stock/StockShared.h"
#include "stock/WareRows.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/WindowClicks.h"
#include "vouchers/goods/MovementKinds.h"
#include "support/FixedNow.h"
#include "support/Waiting.h"

namespace KeptStockWindowTestFile {

using namespace uitest;

namespace {

const TGUID kDefaultRoom = TGUID::literal("{E2D6A86B-9268-4283-8444-693EAF3FA825}");

class KeptStockWindow : public LoggedInBookWindow {
protected:
    // The list the window shows under that caption once its rows are in:
    // the key column's text (the ware number) to the column's text.
    QMap<QString, QString> shown(TFmMain& w, const QString& caption, const QString& column,
                                 const QString& key = QStringLiteral("配件编号"))
    {
        for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired();) {
            QApplication::processEvents();
            auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
            ComPtr<ICellSet> set = page ? page->LView->GetCellSet() : nullptr;
            ComPtr<IStepwiseRead> reading = query<IStepwiseRead>(set);
            if (set && !(reading && reading->ReadingOn()) && stock::Caption(w.GetHistory()->GetCurrent().get()) == caption) {
                const int number = ColumnWithCaption(page->LView, key);
                const int figure = ColumnWithCaption(page->LView, column);
                QMap<QString, QString> rows;
                for (int r = 0; r < page->LView->GetItemCount(); ++r) {
                    Variant n, v;
                    set->GetCellValue(number, r, n);
                    set->GetCellValue(figure, r, v);
                    rows.insert(VarToStr(n), VarToStr(v));
                }
                return rows;
            }
            QTest::qWait(10);
        }
        ADD_FAILURE() << "no list " << qPrintable(caption);
        return {};
    }
};

}  // namespace

ZELVO_ON_BOTH_ENGINES(KeptStockWindow);

TEST_P(KeptStockWindow, TheStockReportShowsTheStockTheJournalSums)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    const TGUID north = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,StoreRoomName,SerialCode,Frequency) "
                                                  "values (%s,%s,'北库','0002',-1);"),
                                   {conn->GuidToSQL(north), conn->GuidToSQL(TGUID())})),
              S_OK);
    QMap<QString, TGUID> wares;
    int order = 0;
    for (const char* serial : {"HS-01", "JL-02", "DP-03"}) {
        wares.insert(QLatin1String(serial), TGUID::create());
        ASSERT_EQ(stockrows::InsertWare(conn.get(), wares.value(QLatin1String(serial)), QLatin1String(serial),
                                        QLatin1String(serial), ++order),
                  S_OK);
    }
    const TGUID voided = TGUID::create();
    const struct {
        const char* ware;
        TGUID room;
        const char* amount;
        bool in;
        TGUID voucher;
    } rows[] = {
        {"HS-01", kDefaultRoom, "10", true, TGUID::create()}, {"HS-01", north, "4", true, TGUID::create()},
        {"HS-01", kDefaultRoom, "3", false, TGUID::create()}, {"JL-02", kDefaultRoom, "0.1", true, TGUID::create()},
        {"JL-02", kDefaultRoom, "0.2", true, TGUID::create()}, {"JL-02", kDefaultRoom, "0.3", false, TGUID::create()},
        {"DP-03", north, "7", true, TGUID::create()},          {"DP-03", north, "5", false, voided},
    };
    for (const auto& r : rows) {
        TWareIORec row;
        row.WareIID = wares.value(QLatin1String(r.ware));
        row.StoreRoomIID = r.room;
        row.Amount = *Currency::fromString(QLatin1String(r.amount));
        row.PerPrice = Currency::fromInt(5);
        row.CatalogIID = r.in ? movement::kCreditPurchase : movement::kCreditSale;
        row.VrDate = EncodeDate(2026, 11, 2);
        row.VIID = r.voucher;
        ASSERT_EQ(conn->Execute(WareIORowSQL(conn.get(), QLatin1String(r.in ? kWareInTable : kWareOutTable), row)), S_OK);
    }
    // The voided voucher's rows go, as a void removes them.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("delete from RWareOut where VIID=%s;"), {conn->GuidToSQL(voided)})), S_OK);

    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("库存管理")));
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("配件库存分布")));
    EXPECT_EQ(shown(w, QStringLiteral("配件库存分布"), QStringLiteral("库存总量")),
              (QMap<QString, QString>{{"HS-01", "11"}, {"DP-03", "7"}}));
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("北库 配件库存")));
    EXPECT_EQ(shown(w, QStringLiteral("北库 配件库存"), QStringLiteral("存量")),
              (QMap<QString, QString>{{"HS-01", "4"}, {"DP-03", "7"}}));
    (void)w.grab();
}

// The columns 最后入库日, 库存日, 库存月 and 库存年, shown from the header's
// column menu in 配件库存分布: the last inbound day and the whole days,
// months and years from it to the clock's now (the day's last millisecond);
// a ware sold before any was taken in shows none of them, where it showed
// 1899-12-30 and 46,000 days.
TEST_P(KeptStockWindow, TheStocksAgeCountsFromTheLastInboundDay)
{
    TFmMain& w = open();
    ComPtr<ISqlDataConn> conn = w.GetAccountBook()->GetDataConn();
    const struct {
        const char* ware;
        bool in;
        TDateTime day;
    } rows[] = {
        {"HS-01", true, EncodeDate(2025, 11, 2)},
        {"HS-01", true, EncodeDate(2026, 11, 2)},
        {"HS-01", false, EncodeDate(2026, 11, 20)},
        {"SO-04", false, EncodeDate(2026, 11, 20)},
    };
    QMap<QString, TGUID> wares;
    for (const auto& r : rows) {
        const QString serial = QLatin1String(r.ware);
        if (!wares.contains(serial)) {
            wares.insert(serial, TGUID::create());
            ASSERT_EQ(stockrows::InsertWare(conn.get(), wares.value(serial), serial, serial, int(wares.size())), S_OK);
        }
        TWareIORec row;
        row.WareIID = wares.value(serial);
        row.StoreRoomIID = kDefaultRoom;
        row.Amount = Currency::fromInt(2);
        row.PerPrice = Currency::fromInt(5);
        row.CatalogIID = r.in ? movement::kCreditPurchase : movement::kCreditSale;
        row.VrDate = r.day;
        row.VIID = TGUID::create();
        ASSERT_EQ(conn->Execute(WareIORowSQL(conn.get(), QLatin1String(r.in ? kWareInTable : kWareOutTable), row)), S_OK);
    }
    FixedNow now(EncodeDateTime(2026, 12, 18, 23, 59, 59, 999));
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("库存管理")));
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("配件库存分布")));
    ASSERT_EQ(shown(w, QStringLiteral("配件库存分布"), QStringLiteral("库存总量")),
              (QMap<QString, QString>{{"HS-01", "2"}, {"SO-04", "-2"}}));
    TCellView* view = ShownList(w);
    ASSERT_TRUE(view);
    const QStringList ages{"最后入库日", "库存日", "库存月", "库存年"};
    for (const QString& caption : ages) ChooseFromHeaderMenu(view, caption);
    const int number = ColumnWithCaption(view, QStringLiteral("配件编号"));
    QMap<QString, std::string> texts;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        QStringList cells;
        for (const QString& caption : ages) cells << view->model()->index(r, ColumnWithCaption(view, caption)).data().toString();
        texts.insert(view->model()->index(r, number).data().toString(), cells.join(u'|').toStdString());
    }
    EXPECT_EQ(texts.value(QStringLiteral("HS-01")), "2026-11-02|46|1|0");
    EXPECT_EQ(texts.value(QStringLiteral("SO-04")), "|||");
}

// A clerk limited to the north room, with the stock report's right alone
// and log-in and display names that differ: the total is the book's 40
// where the north room holds 30, the cost it may not see is masked, the
// other room's list is not offered, and the total opens the distribution
// with a row for each room.
TEST_P(KeptStockWindow, AClerkOfOneRoomSeesEveryRoomsQuantities)
{
    const TGUID north = TGUID::create(), ware = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,StoreRoomName,SerialCode,Frequency) "
                                                  "values (%s,%s,'北库','0002',-1);"),
                                   {conn->GuidToSQL(north), conn->GuidToSQL(TGUID())})),
              S_OK);
    ASSERT_EQ(stockrows::InsertWare(conn.get(), ware, QStringLiteral("HS-01"), QStringLiteral("火花塞")), S_OK);
    for (const auto& [room, amount] : {std::pair{kDefaultRoom, 10}, std::pair{north, 30}}) {
        TWareIORec row;
        row.WareIID = ware;
        row.StoreRoomIID = room;
        row.Amount = Currency::fromInt(amount);
        row.PerPrice = Currency::fromInt(5);
        row.CatalogIID = movement::kCreditPurchase;
        row.VrDate = EncodeDate(2026, 11, 2);
        row.VIID = TGUID::create();
        ASSERT_EQ(conn->Execute(WareIORowSQL(conn.get(), QLatin1String(kWareInTable), row)), S_OK);
    }
    const QString rights = Format(QStringLiteral("<__AuthorityElements><%0:s>1</%0:s></__AuthorityElements>"),
                                  {stock::kStockRightsIID.toString()});
    const QString range = Format(QStringLiteral("<ARangeXML><StoreRoomList><Row IID=\"%s\"/></StoreRoomList></ARangeXML>"),
                                 {north.toString()});
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,AuthorityXML,"
                                                  "ARangeSet,ARangeXML,Status) values (%s,'north.li','李北',%s,%s,4,%s,0);"),
                                   {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(MD5Hex(QStringLiteral("pw"))),
                                    conn->StrToSQL(rights), conn->StrToSQL(range)})),
              S_OK);

    TFmMain& w = open(LoginAnswers::Answer({QStringLiteral("north.li"), QStringLiteral("pw")}));
    ASSERT_TRUE(w.GetAccountBook());
    ASSERT_EQ(w.GetAccountBook()->GetCurrentUser()->GetDisplayName(), QStringLiteral("李北"));
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("库存管理")));
    EXPECT_TRUE(ClickNavigatorNodeIfShown(w, QStringLiteral("北库 配件库存")));
    EXPECT_FALSE(ClickNavigatorNodeIfShown(w, QStringLiteral("默认库房 配件库存")));
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("配件库存分布")));
    EXPECT_EQ(shown(w, QStringLiteral("配件库存分布"), QStringLiteral("库存总量")), (QMap<QString, QString>{{"HS-01", "40"}}));
    TCellView* list = ShownList(w);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetItemCount(), 1);
    // The cost masked: "***" in its cell.
    EXPECT_EQ(list->GetCellSet()->GetCellFlags(ColumnWithCaption(list, QStringLiteral("成本价")), 0) & CellFlags::Concealed,
              CellFlags::Concealed);

    ClickCellText(list, ColumnWithCaption(list, QStringLiteral("库存总量")), 0);
    EXPECT_EQ(shown(w, QStringLiteral("火花塞库存分布"), QStringLiteral("库存数量"), QStringLiteral("库房名称")),
              (QMap<QString, QString>{{"默认库房", "10"}, {"北库", "30"}}));
    (void)w.grab();
}

}  // namespace KeptStockWindowTestFile
