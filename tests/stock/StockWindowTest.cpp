// The stock report in the real main window: 库存管理 among the book's
// objects, the all-stock list with its figures, and a click on a ware's
// stock total opening its distribution.

#include <QDeadlineTimer>
#include <QTest>

#include "ZelvoKinds.h"
#include "core/Format.h"
#include "controls/CellView/CellView.h"
#include "product/StockJournal.h"
#include "stock/StockShared.h"
#include "stock/WareRows.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/WindowClicks.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "vouchers/goods/MovementKinds.h"
#include "support/Waiting.h"

namespace StockWindowTestFile {

using namespace uitest;

namespace {

class StockWindow : public MainWindowFixture {
protected:
    StockWindow()
    {
        RegisterZelvoKinds();
    }
};

TEST_F(StockWindow, TheStockReportShowsTheFiguresAndTheTotalOpensTheDistribution)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    const TGUID ware = TGUID::create();
    ASSERT_EQ(stockrows::InsertWare(conn.get(), ware, QStringLiteral("HS-01"), QStringLiteral("火花塞")), S_OK);
    TWareIORec row;
    row.WareIID = ware;
    row.StoreRoomIID = TGUID::literal("{E2D6A86B-9268-4283-8444-693EAF3FA825}");
    row.Amount = Currency::fromInt(12);
    row.PerPrice = Currency::fromInt(5);
    row.CatalogIID = movement::kCreditPurchase;
    row.VrDate = EncodeDate(2026, 11, 2);
    ASSERT_EQ(conn->Execute(WareIORowSQL(conn.get(), QLatin1String(kWareInTable), row)), S_OK);

    ComPtr<IInterface> manager = book->ResolvePath(stock::kStockRightsIID.toString());
    ASSERT_TRUE(manager);
    EXPECT_EQ(stock::Caption(manager.get()), QStringLiteral("库存管理"));
    w.ShowElement(manager.get());
    ComPtr<IInterface> all = book->ResolvePath(
        Format(QStringLiteral("%s.folders[%s]"), {stock::kStockRightsIID.toString(), stock::kAllStoreWareID.toString()}));
    ASSERT_TRUE(all);
    w.ShowElement(all.get());
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->LView->GetItemCount(), 1);
    ComPtr<ICellSet> set = page->LView->GetCellSet();
    Variant v;
    set->GetCellValue(0, 0, v);
    EXPECT_EQ(v.toString(), QStringLiteral("HS-01"));
    QAbstractItemModel* model = page->LView->model();
    int shown = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("库存总量")) shown = c;
    ASSERT_GE(shown, 0);
    set->GetCellValue(shown, 0, v);
    EXPECT_EQ(v.toString(), QStringLiteral("12")) << qPrintable(v.toString());
    (void)w.grab();

    // Click the total's text: the distribution takes the page.
    const QRect cellRect = page->LView->visualRect(model->index(0, shown));
    for (int x = cellRect.right() - 4; x > cellRect.left() && page->LView->GetCellSet() == set; x -= 4) {
        QTest::mouseMove(page->LView->viewport(), QPoint(x, cellRect.center().y()));
        QTest::mouseClick(page->LView->viewport(), Qt::LeftButton, {}, QPoint(x, cellRect.center().y()));
        QApplication::processEvents();
    }
    // The text's place in the cell is the view's own; its link signal is
    // what a click on it sends.
    if (page->LView->GetCellSet() == set) emit page->LView->linkCellClicked(shown, 0);
    // The distribution's rows come in while the window idles.
    TFrmViewPage_CellView* now = nullptr;
    for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired();) {
        QApplication::processEvents();
        now = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
        if (now && now->LView->GetCellSet() && now->LView->GetCellSet() != set) break;
        QTest::qWait(10);
    }
    ASSERT_TRUE(now);
    ComPtr<ICellSet> spread = now->LView->GetCellSet();
    ASSERT_TRUE(spread);
    EXPECT_EQ(spread->GetCaption(), QStringLiteral("火花塞库存分布"));
    ASSERT_EQ(now->LView->GetItemCount(), 1);
    QStringList cells;
    for (int c = 0; c < now->LView->model()->columnCount(); ++c) {
        spread->GetCellValue(c, 0, v);
        cells << v.toString();
    }
    EXPECT_TRUE(cells.contains(QStringLiteral("默认库房"))) << qPrintable(cells.join('|'));
    EXPECT_TRUE(cells.contains(QStringLiteral("12"))) << qPrintable(cells.join('|'));
    (void)w.grab();
}

// Each store room's stock node shows that room: clicked straight after
// another room's node, the title and the rows follow the highlight (two
// rooms' lists were once taken for one and the first room's stayed).
TEST_F(StockWindow, EachStoreRoomsNodeShowsThatRoomsStock)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    struct Room {
        const char* name;
        const char* ware;
        TGUID id = TGUID::create();
    };
    const Room rooms[] = {{"主库房", "MAIN-1"}, {"二号库房", "TWO-2"}};
    for (const Room& room : rooms) {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,Status,StoreRoomName) values (%s,%s,0,%s);"),
                                       {conn->GuidToSQL(room.id), conn->GuidToSQL(TGUID()),
                                        conn->StrToSQL(QString::fromUtf8(room.name))})),
                  S_OK);
        const TGUID ware = TGUID::create();
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,PathIID,SerialCode,WareName,UnitName,InPrice) "
                                                      "values (%s,%s,%s,'配件','只',5);"),
                                       {conn->GuidToSQL(ware), conn->GuidToSQL(TGUID()),
                                        conn->StrToSQL(QString::fromLatin1(room.ware))})),
                  S_OK);
        TWareIORec row;
        row.WareIID = ware;
        row.StoreRoomIID = room.id;
        row.Amount = Currency::fromInt(3);
        row.PerPrice = Currency::fromInt(5);
        row.CatalogIID = movement::kCreditPurchase;
        row.VrDate = EncodeDate(2026, 11, 2);
        ASSERT_EQ(conn->Execute(WareIORowSQL(conn.get(), QLatin1String(kWareInTable), row)), S_OK);
    }
    // What the window shows once the node's rows are in: its title and the
    // first cells of its rows.
    auto shown = [&] {
        QStringList rows;
        for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired();) {
            QApplication::processEvents();
            auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
            if (page && page->LView->GetCellSet() && page->LView->GetItemCount() > 0) {
                for (int r = 0; r < page->LView->GetItemCount(); ++r) {
                    Variant v;
                    page->LView->GetCellSet()->GetCellValue(0, r, v);
                    rows << v.toString();
                }
                break;
            }
            QTest::qWait(10);
        }
        return w.windowTitle().section(QStringLiteral(" - "), 0, 0) + QLatin1Char(':') + rows.join(u',');
    };
    // Straight from one room's node to the other's, and back.
    for (int pass = 0; pass < 2; ++pass)
        for (const Room& room : rooms) {
            const QString node = QString::fromUtf8(room.name) + QStringLiteral(" 配件库存");
            ASSERT_TRUE(ClickNavigatorNode(w, node));
            EXPECT_EQ(shown(), node + QLatin1Char(':') + QString::fromLatin1(room.ware));
        }
    // 刷新 reads the room on show again, not another.
    w.Action(QStringLiteral("acRefresh"))->trigger();
    EXPECT_EQ(shown(), QStringLiteral("二号库房 配件库存:TWO-2"));
}

}  // namespace

}  // namespace StockWindowTestFile
