// An outbound voucher typed into its form and posted, in the real main
// window on both engines: the outbound list's cost columns (配件成本, 毛利,
// 毛利率) read what the row's own "利润核算(&R)" box says, from the cost of
// the goods that left at the ware's moving average.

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
#include "product/GoodsInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/GridKeys.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/TypeKeys.h"
#include "ui/WindowClicks.h"
#include "vouchers/GoodsBook.h"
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

ZELVO_ON_BOTH_ENGINES(OutboundCost);

}  // namespace OutboundCostWindowTestFile
