// A customer's statement of account and the receivables list in the real
// main window. The customer opened at 200, bought for 300 on Nov 3, paid
// 250 on Nov 4 and bought for 150 on Nov 5 (a draft and a voided sale do
// not count): 200 + 300 - 250 + 150 = 400 owed. The card's link opens the
// statement with the opening row, three rows and the running balance;
// Enter on a row opens its voucher; the receivables list, reached from its
// node's page, shows the same 400.

#include <QTest>

#include "ZelvoKinds.h"
#include "controls/AdvDrawGrid/AdvGridView.h"
#include "controls/CellView/CellView.h"
#include "core/Format.h"
#include "stock/StockShared.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_GridView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "vouchers/goods/MovementKinds.h"

namespace StatementWindowTestFile {

using namespace uitest;

namespace {

const TGUID kRoom = TGUID::literal("{E2D6A86B-9268-4283-8444-693EAF3FA825}");

class StatementWindow : public MainWindowFixture {
protected:
    StatementWindow() { RegisterZelvoKinds(); }

    void exec(const QString& sql) { ASSERT_EQ(conn->Execute(sql), S_OK) << qPrintable(sql); }
    TGUID sale(const char* sn, int status, double amount, TDateTime date)
    {
        const TGUID id = TGUID::create();
        exec(Format(QStringLiteral("insert into V_OutStoreRoom(IID,Status,SN,VrDate,EstablishTime,Cust_IID,StoreRoomIID,"
                                   "EmployeeName,WareSetSummary,WareAmount,CatalogIID) values "
                                   "(%s,%d,'%s',%s,%s,%s,%s,'李四','火花塞',%s,%s);"),
                    {conn->GuidToSQL(id), status, QString::fromLatin1(sn), conn->DateTimeToSQL(date),
                     conn->DateTimeToSQL(date), conn->GuidToSQL(cust), conn->GuidToSQL(kRoom), QString::number(amount),
                     conn->GuidToSQL(movement::kCreditSale)}));
        return id;
    }
    void receipt(const char* sn, double amount, TDateTime date)
    {
        exec(Format(QStringLiteral("insert into V_WareReceiveMoney(IID,Status,SN,VrDate,EstablishTime,Cust_IID,CustName,"
                                   "Amount,PayStyle) values (%s,0,'%s',%s,%s,%s,'甲公司',%s,'现金');"),
                    {conn->GuidToSQL(TGUID::create()), QString::fromLatin1(sn), conn->DateTimeToSQL(date),
                     conn->DateTimeToSQL(date), conn->GuidToSQL(cust), QString::number(amount)}));
    }
    // The cell as the list draws it.
    static QString shown(IInterface* element, int column)
    {
        ComPtr<IPriorityListItem> row = query<IPriorityListItem>(element);
        return row ? TCellView::FormatCellValue(row->GetColumnFlags(column), row->GetColumnValue(column)) : QString();
    }

    ComPtr<ISqlDataConn> conn;
    TGUID cust = TGUID::create();
};

TEST_F(StatementWindow, TheStatementRunsTheBalanceAndTheReceivablesListAgrees)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    conn = book->GetDataConn();
    exec(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName,Phone,InitReceiveAble) values "
                               "(%s,%s,'甲公司','0531-1',200);"),
                {conn->GuidToSQL(cust), conn->GuidToSQL(TGUID())}));
    const TGUID first = sale("S-1", 0, 300, EncodeDate(2026, 11, 3));
    receipt("R-1", 250, EncodeDate(2026, 11, 4));
    sale("S-2", 1, 150, EncodeDate(2026, 11, 5));
    sale("S-3", -1, 999, EncodeDate(2026, 11, 5));
    sale("S-4", -5, 777, EncodeDate(2026, 11, 6));
    const double owed = 200 + 300 - 250 + 150;

    // The customer's card, and its statement link clicked.
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    w.ShowElement(zelvo->GetCust(cust).get());
    auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    ClickLink(html->EmbedWB, QStringLiteral("往来对账"));
    EXPECT_EQ(stock::Caption(w.GetHistory()->GetCurrent().get()), QStringLiteral("甲公司往来对帐单"));
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    TCellView* view = page->LView;
    ASSERT_EQ(view->GetItemCount(), 4);
    ComPtr<IPriorityListItem> head = query<IPriorityListItem>(view->GetElementAt(0));
    ASSERT_TRUE(head);
    EXPECT_EQ(head->GetColumnCaption(6), QStringLiteral("应收余额"));
    const QStringList numbers{"期初应收", "S-1", "R-1", "S-2"};
    const QStringList balances{"200.00", "500.00", "250.00", "400.00"};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(shown(view->GetElementAt(r).get(), 0), numbers[r]);
        EXPECT_EQ(shown(view->GetElementAt(r).get(), 6), balances[r]);
    }
    EXPECT_EQ(shown(view->GetElementAt(3).get(), 6), QString::number(owed, 'f', 2) + QString());

    // Enter on the first sale opens it.
    view->SetItemIndex(1);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(stock::IdOf(w.GetHistory()->GetCurrent().get()), first);

    // The receivables node's page links its lists; the customers' list in
    // the grid shows the same total.
    ComPtr<IInterface> node = book->ResolvePath(KindID(TKind::Receivables).toString());
    ASSERT_TRUE(node);
    w.ShowElement(node.get());
    html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    ClickLink(html->EmbedWB, QStringLiteral("客户应收账款分析"));
    auto* grid = dynamic_cast<TFrmViewPage_GridView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(grid);
    ComPtr<IInterfaceList> rows = grid->GetRows();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->Count(), 1);
    EXPECT_EQ(shown(rows->Get(0).get(), 0), QStringLiteral("甲公司"));
    EXPECT_EQ(shown(rows->Get(0).get(), 12), QStringLiteral("400.00"));
    // The totals line under the column, as drawn (its columns count from 1).
    QAbstractItemModel* model = grid->GView->model();
    int total = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("合计应收")) total = c;
    ASSERT_GE(total, 0);
    EXPECT_EQ(grid->GView->FootText(total + 1), QStringLiteral("400.00"));
}

}  // namespace

}  // namespace StatementWindowTestFile
