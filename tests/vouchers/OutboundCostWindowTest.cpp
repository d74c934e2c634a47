// An outbound voucher typed into its form and posted, in the real main
// window on both engines: the outbound list's cost columns (配件成本, 毛利,
// 毛利率) read what the row's own "利润核算(&R)" box says, from the cost of
// the goods that left at the ware's moving average; scrolled through a long
// list, they show each voucher's cost while the book is asked for the lines
// of a step of rows at once, not a statement a cell.

#include <iostream>

#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/cust/CustElement.h"
#include "basic/storeroom/StoreRoom.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/CellValues.h"
#include "core/Format.h"
#include "data/BookStatements.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/GridKeys.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/TypeKeys.h"
#include "ui/WindowClicks.h"
#include "vouchers/GoodsBook.h"
#include "vouchers/GoodsLines.h"
#include "vouchers/goods/outbound/FmOutStoreRoom.h"

namespace OutboundCostWindowTestFile {

using namespace uitest;

class OutboundCost : public LoggedInBookWindow {
protected:
    // The text the list row shows in its column of that caption, hidden or not.
    static QString cellText(TCellView* view, int row, const QString& caption)
    {
        ComPtr<IPriorityListItem> item = query<IPriorityListItem>(view->GetCellSet()->GetItems()->Get(row));
        EXPECT_TRUE(item);
        if (!item) return {};
        for (int c = 0; c < item->GetColumnCount(); ++c)
            if (item->GetColumnCaption(c) == caption) return FormatCellValue(item->GetColumnFlags(c), item->GetColumnValue(c));
        ADD_FAILURE() << "no column " << qPrintable(caption);
        return {};
    }
};

TEST_P(OutboundCost, TheListsCostColumnsAgreeWithTheVouchersProfitBox)
{
    const TGUID ware = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName,OutPrice) "
                                                  "values (%s,'A-1','',%s,50);"),
                                   {conn->GuidToSQL(ware), conn->StrToSQL(QStringLiteral("刹车片"))})),
              S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,Status,CustName,PriceStyle,PriceRate) "
                                                  "values (%s,%s,0,%s,0,100);"),
                                   {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kCustKindIID),
                                    conn->StrToSQL(QStringLiteral("东方机械"))})),
              S_OK);
    TFmMain& w = open(Admin());
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    // Five came in at 30.20: the cost is not in whole units.
    goodsbook::receive(book.get(), kBuiltInStoreRoomIID, {{ware, "5", "30.2"}}, QStringLiteral("IN-1"));

    // Two go out at 50.00, typed into the form and posted.
    w.ShowTaskBar(2);
    auto* button = w.findChild<QPushButton*>(QStringLiteral("acOutStoreRoom"));
    ASSERT_TRUE(button);
    boxes.answer(IDOK);  // the posting question
    QString sn;
    DialogScriptOf<TFmOutStoreRoom> form({[&](TFmOutStoreRoom* f) {
        sn = f->ESN->text();
        SelectLastRow customers;
        PickByName(f->ECustElement, QStringLiteral("东方"));
        EXPECT_EQ(f->ECustElement->text(), QStringLiteral("东方机械"));
        TypeWareNumber(f->DrawGrid1, 1, QStringLiteral("A-1"));
        TypeIntoCell(f->DrawGrid1, 5, 1, QStringLiteral("2"));
        TypeIntoCell(f->DrawGrid1, 6, 1, QStringLiteral("50"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
        EXPECT_FALSE(f->isVisible()) << qPrintable(f->LastBalloonText);
    }});
    button->click();
    ASSERT_EQ(form.shown, 1);
    ASSERT_EQ(conn->QueryValue(Format(QStringLiteral("select WareAmount from V_OutStoreRoom where SN=%s and Status=0"),
                                      {conn->StrToSQL(sn)}))
                  .toDouble(),
              100.0);

    TCellView* view = OpenNodeLink(*window, QStringLiteral("配件出库单"), QStringLiteral("所有配件出库单"));
    ASSERT_TRUE(view);
    const int row = RowWithText(view, sn);
    ASSERT_GE(row, 0);
    // 毛利率 is the amount over the cost, less one: 100 / 60.40 - 1.
    EXPECT_EQ(cellText(view, row, QStringLiteral("配件成本 ")), QStringLiteral("60.40"));
    EXPECT_EQ(cellText(view, row, QStringLiteral("毛利")), QStringLiteral("39.60"));
    EXPECT_EQ(cellText(view, row, QStringLiteral("毛利率")), QStringLiteral("65.60%"));
    ChooseFromRowMenu(view, row, QStringLiteral("利润核算(&R)"));
    ASSERT_GE(boxes.count(), 2);
    EXPECT_EQ(boxes.last().caption, sn + QStringLiteral("利润核算"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("成本60.40 毛利39.60 毛利率65.60%"));
}

// A clerk who shows every column of a long outbound list and pages through
// it to its end sees each voucher's cost and margin, its lines' wares at
// their moving averages (one never bought at its reference price, one the
// book no longer has at nothing); the lines of the rows about a row asked
// come in one statement, and each ware's price is asked once.
TEST_P(OutboundCost, PagingThroughTheCostColumnsReadsTheLinesOfAStepOfRowsAtOnce)
{
    constexpr int kRows = 600;
    TFmMain& w = open(Admin());
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    const TGUID bought = goodsbook::insertWare(conn.get(), QStringLiteral("A-1"));
    const TGUID cheap = goodsbook::insertWare(conn.get(), QStringLiteral("B-2"));
    const TGUID neverBought = goodsbook::insertWare(conn.get(), QStringLiteral("C-3"));
    const TGUID gone = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("update EWare set InPrice=8 where IID=%s;"), {conn->GuidToSQL(neverBought)})), S_OK);
    goodsbook::receive(book.get(), kBuiltInStoreRoomIID, {{bought, "5", "30.2"}, {cheap, "10", "12.5"}}, QStringLiteral("IN-1"));

    // Voucher i: (i % 3 + 1) of A, two of B on odd i, one of C on every
    // fifth, one of a ware gone on every seventh; sold for 200 + i.
    QHash<QString, std::pair<QString, QString>> expected;
    const char* quantities[] = {"1", "2", "3"};
    for (int first = 0; first < kRows; first += 200) {
        QStringList rows;
        for (int i = first; i < first + 200; ++i) {
            QList<Line> lines{{bought, quantities[i % 3], "50"}};
            double cost = (i % 3 + 1) * 30.2;
            if (i % 2) {
                lines << Line{cheap, "2", "20"};
                cost += 25;
            }
            if (i % 5 == 0) {
                lines << Line{neverBought, "1", "20"};
                cost += 8;
            }
            if (i % 7 == 0) lines << Line{gone, "4", "20"};
            const QString sn = QStringLiteral("CK-%1").arg(i, 4, 10, QLatin1Char('0'));
            expected[sn] = {QString::number(cost, 'f', 2), QString::number(200 + i - cost, 'f', 2)};
            rows << Format(QStringLiteral("(%s,0,%s,%s,%s,%s,%d)"),
                           {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(sn), conn->DateTimeToSQL(Now()),
                            conn->GuidToSQL(kBuiltInStoreRoomIID), conn->StrToSQL(linesXml(lines)), 200 + i});
        }
        ASSERT_EQ(conn->Execute(QStringLiteral("insert into V_OutStoreRoom(IID,Status,SN,VrDate,StoreRoomIID,WareSetXML,WareAmount) "
                                               "values ") +
                                rows.join(u',')),
                  S_OK);
    }

    TCellView* view = OpenNodeLink(w, QStringLiteral("配件出库单"), QStringLiteral("所有配件出库单"));
    ASSERT_TRUE(view);
    for (int round = 0; round < 100000 && view->GetItemCount() < kRows; ++round) QApplication::processEvents();
    ASSERT_EQ(view->GetItemCount(), kRows);
    ChooseFromHeaderMenu(view, QStringLiteral("显示所有列(&A)"));
    QApplication::processEvents();
    const int sn = ColumnWithCaption(view, QStringLiteral("单据编号"));
    const int cost = ColumnWithCaption(view, QStringLiteral("配件成本"));
    const int margin = ColumnWithCaption(view, QStringLiteral("毛利"));
    // The rows on screen, the cost cells in sight.
    int screens = 0, checked = 0;
    auto shownRowsAgree = [&] {
        view->scrollTo(view->model()->index(view->rowAt(0), cost));
        view->viewport()->repaint();
        QApplication::processEvents();
        ++screens;
        const int top = view->rowAt(0), bottom = view->rowAt(view->viewport()->height() - 1);
        ASSERT_GE(top, 0);
        for (int row = top; row <= (bottom < 0 ? view->GetItemCount() - 1 : bottom); ++row) {
            const QString number = view->model()->data(view->model()->index(row, sn)).toString();
            ASSERT_TRUE(expected.contains(number)) << qPrintable(number);
            EXPECT_EQ(view->model()->data(view->model()->index(row, cost)).toString(), expected[number].first) << qPrintable(number);
            EXPECT_EQ(view->model()->data(view->model()->index(row, margin)).toString(), expected[number].second)
                << qPrintable(number);
            ++checked;
        }
    };
    view->setFocus();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCell(view, 0));
    const int statements = testsupport::BookStatements(book.get(), [&] {
        shownRowsAgree();
        while (!HasFatalFailure() && view->rowAt(view->viewport()->height() - 1) >= 0 &&
               view->rowAt(view->viewport()->height() - 1) < kRows - 1 && screens < kRows) {
            QTest::keyClick(view, Qt::Key_PageDown);
            shownRowsAgree();
        }
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GE(checked, kRows) << "rows checked";
    std::cout << "[ statements ] " << (postgres() ? "PostgreSQL" : "SQLite") << ": " << statements << " for " << screens
              << " screens of cost columns" << std::endl;
    // A statement a row (its lines) and one a line (its ware's price)
    // before; now the lines of the rows about a row asked, 64 either way,
    // in one statement, with the made-by and recheck columns' two, and the
    // prices of the wares those lines name in two.
    EXPECT_LE(statements, 3 * (kRows / 64 + 2));
    EXPECT_GT(statements, 0) << "the lines were not read at all";
}

ZELVO_ON_BOTH_ENGINES(OutboundCost);

}  // namespace OutboundCostWindowTestFile
