// The period reports in the real main window: stock posted in March, March
// closed through the book's tools menu and the wizard, April posted; the
// closing log's row opens March's business report, whose stock line opens
// March's period stock: the stock as the stock report showed it at the end
// of March (April's movements do not count), and the line's amount the
// period stock's total.

#include <QDeadlineTimer>
#include <QHeaderView>
#include <QMenu>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "controls/AdvDrawGrid/AdvGridView.h"
#include "core/Format.h"
#include "data/DBCollection.h"
#include "periods/FmPriceLockWizard.h"
#include "product/StockJournal.h"
#include "stock/StockShared.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_GridView.h"
#include "ui/WindowClicks.h"
#include "vouchers/goods/MovementKinds.h"
#include "support/Waiting.h"

namespace PeriodReportWindowTestFile {

using namespace uitest;

namespace {

const TGUID kDefaultRoom = TGUID::literal("{E2D6A86B-9268-4283-8444-693EAF3FA825}");

class PeriodReportWindow : public MainWindowFixture {
protected:
    PeriodReportWindow() { RegisterZelvoKinds(); }

    void post(ISqlAccountBookElement* book, const TGUID& ware, int amount, double price, bool in, TDateTime date)
    {
        TWareIORec row;
        row.WareIID = ware;
        row.StoreRoomIID = kDefaultRoom;
        row.Amount = Currency::fromInt(amount);
        row.PerPrice = Currency::fromDouble(price);
        row.CatalogIID = in ? movement::kCreditPurchase : movement::kCreditSale;
        row.VrDate = date;
        row.VIID = TGUID::create();
        row.VSN = QStringLiteral("V-%1").arg(++posted);
        ComPtr<ISqlDataConn> conn = book->GetDataConn();
        ASSERT_EQ(conn->Execute(WareIORowSQL(conn.get(), QLatin1String(in ? kWareInTable : kWareOutTable), row)), S_OK);
    }

    // The page's list when its rows are in (they come in while the window idles).
    template <class Page>
    Page* pageShowing(TFmMain& w, const QString& caption)
    {
        for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired();) {
            QApplication::processEvents();
            auto* page = dynamic_cast<Page*>(w.GetCurrentViewPage());
            if (page && stock::Caption(w.GetHistory()->GetCurrent().get()) == caption) return page;
            QTest::qWait(10);
        }
        ADD_FAILURE() << "no page " << qPrintable(caption) << ", showing "
                      << qPrintable(stock::Caption(w.GetHistory()->GetCurrent().get()));
        return nullptr;
    }

    // The shown cell view's texts by its column captions, a map per row.
    static QList<QMap<QString, QString>> cells(TCellView* view)
    {
        QList<QMap<QString, QString>> out;
        ComPtr<ICellSet> set = view->GetCellSet();
        QAbstractItemModel* model = view->model();
        for (int r = 0; r < view->GetItemCount(); ++r) {
            QMap<QString, QString> row;
            for (int c = 0; c < model->columnCount(); ++c) {
                Variant v;
                set->GetCellValue(c, r, v);
                row.insert(model->headerData(c, Qt::Horizontal).toString(), VarToStr(v));
            }
            out << row;
        }
        return out;
    }

    int posted = 0;
};

TEST_F(PeriodReportWindow, MarchsPeriodStockIsTheStockOfTheEndOfMarchAndTheReportsLineItsTotal)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    const TGUID plug = TGUID::create(), filter = TGUID::create();
    for (const auto& [id, serial, name] : {std::tuple{plug, "HS-01", "火花塞"}, std::tuple{filter, "JL-02", "机油滤"}})
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,PathIID,SerialCode,WareName,UnitName) "
                                                      "values (%s,%s,%s,%s,'只');"),
                                       {conn->GuidToSQL(id), conn->GuidToSQL(TGUID()), conn->StrToSQL(QLatin1String(serial)),
                                        conn->StrToSQL(QString::fromUtf8(name))})),
                  S_OK);

    // March: 10 plugs at 5 and 6 at 6, 4 sold; 7 filters at 20.
    post(book.get(), plug, 10, 5, true, EncodeDate(2011, 3, 2));
    post(book.get(), plug, 6, 6, true, EncodeDate(2011, 3, 9));
    post(book.get(), plug, 4, 9, false, EncodeDate(2011, 3, 20));
    post(book.get(), filter, 7, 20, true, EncodeDate(2011, 3, 28));

    // The stock report as it stands at the end of March.
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("库存管理")));
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("配件库存分布")));
    auto* live = pageShowing<TFrmViewPage_CellView>(w, QStringLiteral("配件库存分布"));
    ASSERT_TRUE(live);
    QMap<QString, QString> endOfMarch;
    for (const auto& row : cells(live->LView)) endOfMarch.insert(row.value(QStringLiteral("配件编号")), row.value(QStringLiteral("库存总量")));
    EXPECT_EQ(endOfMarch, (QMap<QString, QString>{{"HS-01", "12"}, {"JL-02", "7"}}));

    // The closing log open, empty yet.
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("期末结帐日志")));
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("所有   结帐记录 ")));
    auto* openLog = pageShowing<TFrmViewPage_CellView>(w, QStringLiteral("所有   结帐记录 "));
    ASSERT_TRUE(openLog);
    EXPECT_LT(RowWithText(openLog->LView, QStringLiteral("2011年 3月")), 0);

    // March closed in the middle of April: the book's tools menu, the
    // wizard's proposal taken by three clicks on its button.
    QAction* closing = nullptr;
    for (QAction* a : w.findChild<QMenu*>(QStringLiteral("mAccountBookTool"))->actions())
        if (a->text() == QStringLiteral("期末结帐(&P)...")) closing = a;
    ASSERT_TRUE(closing);
    DialogScriptOf<TFmPriceLockWizard> script({[&](TFmPriceLockWizard* f) {
        f->Clock = [] { return EncodeDateTime(2011, 4, 15, 10, 0, 0, 0); };
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
        EXPECT_EQ(f->ETitle->text(), QStringLiteral("2011 年 3 月 结帐"));
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
        QTest::mouseClick(f->BtNext, Qt::LeftButton);
    }});
    closing->trigger();
    EXPECT_EQ(script.shown, 1);
    ASSERT_GT(boxes.count(), 0);
    EXPECT_EQ(boxes.last().text, QStringLiteral("结帐成功"));
    // The log on show lists the new closing without 刷新.
    openLog = pageShowing<TFrmViewPage_CellView>(w, QStringLiteral("所有   结帐记录 "));
    ASSERT_TRUE(openLog);
    int listed = -1;
    for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired() && listed < 0;) {
        QApplication::processEvents();
        listed = RowWithText(openLog->LView, QStringLiteral("2011年 3月"));
        if (listed < 0) QTest::qWait(10);
    }
    EXPECT_GE(listed, 0);

    // April: 5 plugs more, 3 filters sold.
    post(book.get(), plug, 5, 7, true, EncodeDate(2011, 4, 16));
    post(book.get(), filter, 3, 30, false, EncodeDate(2011, 4, 17));

    // The closing log's row, opened by Enter: March's business report.
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("期末结帐日志")));
    ASSERT_TRUE(ClickNavigatorNode(w, QStringLiteral("所有   结帐记录 ")));
    auto* log = pageShowing<TFrmViewPage_CellView>(w, QStringLiteral("所有   结帐记录 "));
    ASSERT_TRUE(log);
    const int row = RowWithText(log->LView, QStringLiteral("2011年 3月"));
    ASSERT_GE(row, 0);
    QTest::mouseClick(log->LView->viewport(), Qt::LeftButton, {}, RowCell(log->LView, row));
    QTest::keyClick(log->LView, Qt::Key_Return);
    auto* report = pageShowing<TFrmViewPage_GridView>(w, QStringLiteral("2011年 3月 经营报表"));
    ASSERT_TRUE(report);
    (void)w.grab();

    // Its lines, and the period-end stock's amount clicked.
    ComPtr<IInterface> reportList = w.GetHistory()->GetCurrent();
    TAdvGridView* grid = report->GView;
    int stockRow = -1;
    Currency stockLine;
    {
        ComPtr<IInterfaceList> lines = dynamic_cast<TDBListElement*>(reportList.get())->GetItems();
        for (int i = 0; i < lines->Count(); ++i) {
            ComPtr<IPriorityListItem> line = query<IPriorityListItem>(lines->Get(i));
            if (line->GetColumnValue(0).toString() == QStringLiteral("期末库存")) {
                stockRow = i + 1;
                stockLine = line->GetColumnValue(1).toCurrency();
            }
        }
    }
    ASSERT_GT(stockRow, 0);
    grid->scrollTo(grid->model()->index(stockRow - 1, 1));
    QWidget* vp = grid->viewport();
    // The amount stands at the cell's right.
    const QRect amountCell = grid->CellRect(2, stockRow);
    const QPoint onAmount = vp->mapFrom(grid, QPoint(amountCell.right() - 8, amountCell.center().y()));
    QTest::mouseMove(vp, onAmount);
    QTest::mouseClick(vp, Qt::LeftButton, {}, onAmount);
    auto* periodStock = pageShowing<TFrmViewPage_CellView>(w, QStringLiteral("2011年 3月 配件库存分布"));
    ASSERT_TRUE(periodStock);
    (void)w.grab();

    // March's stock, not April's: what the stock report showed then.
    QMap<QString, QString> period;
    Currency total;
    for (const auto& r : cells(periodStock->LView)) {
        period.insert(r.value(QStringLiteral("配件编号")), r.value(QStringLiteral("库存总量")));
        total += *Currency::fromString(r.value(QStringLiteral("成本合计")).remove(u','));
    }
    EXPECT_EQ(period, endOfMarch);
    // 16 plugs for 86: 5.375 each; 12 left (64.50) and 7 filters (140).
    EXPECT_EQ(total, *Currency::fromString(QStringLiteral("204.5")));
    EXPECT_EQ(stockLine, total);
    // The book holds the same: the period's rows against the live journal.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select sum(Amount) from P_WareStorage")).toInt(), 19);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select sum(Amount) from R_WareAllStorage")).toInt(), 19 + 5 - 3);
}

}  // namespace

}  // namespace PeriodReportWindowTestFile
