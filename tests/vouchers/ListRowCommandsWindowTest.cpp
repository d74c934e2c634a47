// A list's rows by hand, in the real main window on both engines: the
// navigator's 配件入库单 node shows its kind's page, whose link opens a list;
// 刷新 reads the list again from the book, so a voucher another session
// saved appears; a row's own menu opens it, and its delete (by menu or the
// Delete key) is refused, as a voucher's delete is to every user; a clerk without the edit right is refused by the row's
// edit key; a list left lets its rows go. A provider saved elsewhere is refreshed into its list and
// disabled from its row's menu. A receipts' list shows its rows and opens the receipt of one. Header clicks
// sort a list on two columns.

#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "basic/BasicKinds.h"
#include "basic/cust/CustElement.h"
#include "basic/provider/ProviderElement.h"
#include "controls/CellView/CellView.h"
#include "controls/FolderView/FolderView.h"
#include "core/CellValues.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "core/MD5.h"
#include "ui/LoggedInWindowTestSupport.h"
#include "ui/WindowClicks.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace ListRowCommandsWindowTestFile {

using namespace uitest;


class ListRowCommands : public LoggedInBookWindow {
protected:
    void SetUp() override
    {
        LoggedInBookWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // A clerk who may see and enter inbound vouchers, not edit them.
        const QString rights = QStringLiteral("<__AuthorityElements><%1>3</%1></__AuthorityElements>")
                                   .arg(kInStoreRoomKindIID.toString().toUpper());
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into Audit(IID,UserName,NikeName,MD5PassWrd,Status,AuthorityXML) "
                                                      "values (%s,'clerk','店员',%s,0,%s);"),
                                       {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(MD5Hex(QStringLiteral("pw"))),
                                        conn->StrToSQL(rights)})),
                  S_OK);
    }
    // A draft voucher saved by another session: this test's own connection.
    TGUID saveElsewhere(const QString& sn)
    {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into V_InStoreRoom(IID,Status,SN,VrDate,StoreRoomIID) "
                                                      "values (%s,-1,%s,%s,%s);"),
                                       {conn->GuidToSQL(id), conn->StrToSQL(sn), conn->DateTimeToSQL(Now()),
                                        conn->GuidToSQL(TGUID::create())})),
                  S_OK);
        return id;
    }
    int inBook(const QString& sn)
    {
        return conn->QueryValue(Format(QStringLiteral("select Count(1) from V_InStoreRoom where SN=%s"), {conn->StrToSQL(sn)}))
            .toInt();
    }
    TCellView* openList(const QString& node, const QString& link) { return OpenNodeLink(*window, node, link); }
    // The tool bar's button of the action.
    void clickButton(const char* action)
    {
        if (!ClickToolButton(*window, action)) ADD_FAILURE() << "no button of " << action;
    }
    void clickRefresh() { clickButton("acRefresh"); }
};

TEST_P(ListRowCommands, RefreshShowsAnotherSessionsVoucherAndARowIsOpenedAndDeletedFromItsMenuAndKeys)
{
    saveElsewhere(QStringLiteral("RK-0001"));
    TFmMain& w = open(Admin());
    TCellView* view = openList(QStringLiteral("配件入库单"), QStringLiteral("所有配件入库草稿"));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetItemCount(), 1);

    // Saved by another session while the list shows: 刷新 reads it.
    saveElsewhere(QStringLiteral("RK-0002"));
    saveElsewhere(QStringLiteral("RK-0003"));
    clickRefresh();
    ASSERT_EQ(view->GetItemCount(), 3);

    // The row's menu on its cell: open, edit, delete among the filters.
    const int second = RowWithText(view, QStringLiteral("RK-0002"));
    ASSERT_GE(second, 0);
    boxes.answer(IDYES);
    const QStringList shown = ChooseFromRowMenu(view, second, QStringLiteral("删除(&D)"));
    for (const char* item : {"打开(&O)", "编辑(&E)", "删除(&D)", "按选定内容筛选(&S)"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(item))) << item << " in " << qPrintable(shown.join(u'|'));
    // A voucher's delete maps to no right: refused to every user, the
    // administrator too, with the message naming the user; the row stays.
    EXPECT_EQ(inBook(QStringLiteral("RK-0002")), 1);
    EXPECT_EQ(view->GetItemCount(), 3);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("没有权限"))) << qPrintable(boxes.last().text);

    // The Delete key asks the same command of the focused row.
    const int third = RowWithText(view, QStringLiteral("RK-0003"));
    ASSERT_GE(third, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCell(view, third));
    boxes.answer(IDYES);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(inBook(QStringLiteral("RK-0003")), 1);
    EXPECT_EQ(view->GetItemCount(), 3);
    const int first = RowWithText(view, QStringLiteral("RK-0001"));
    ASSERT_GE(first, 0);

    // 打开(&O) shows the voucher itself.
    ChooseFromRowMenu(view, first, QStringLiteral("打开(&O)"));
    ComPtr<IVoucherElement> shownVoucher = query<IVoucherElement>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(shownVoucher);
    EXPECT_EQ(query<IElement>(shownVoucher)->GetCaption().contains(QStringLiteral("RK-0001")), true)
        << qPrintable(query<IElement>(shownVoucher)->GetCaption());
    // Its page says it is a draft.
    auto* page = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->EmbedWB->toPlainText().contains(QStringLiteral("状态: 草稿"))) << qPrintable(page->EmbedWB->toPlainText());
}

TEST_P(ListRowCommands, AProviderSavedElsewhereIsRefreshedIntoItsListAndDisabledFromItsRow)
{
    auto provider = [&](const QString& name) {
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into EProvider(IID,PathIID,Status,ProviderName) "
                                                      "values (%s,%s,0,%s);"),
                                       {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kProviderKindIID),
                                        conn->StrToSQL(name)})),
                  S_OK);
    };
    provider(QStringLiteral("东风配件"));
    open(Admin());
    ASSERT_TRUE(ClickNavigatorNode(*window, QStringLiteral("供货商")));
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(window->GetCurrentViewPage());
    ASSERT_TRUE(page);
    TCellView* view = page->LView;
    ASSERT_EQ(view->GetItemCount(), 1);

    provider(QStringLiteral("长城配件厂"));
    clickRefresh();
    ASSERT_EQ(view->GetItemCount(), 2);
    const int row = RowWithText(view, QStringLiteral("长城配件厂"));
    ASSERT_GE(row, 0);
    boxes.answer(IDYES);
    const QStringList shown = ChooseFromRowMenu(view, row, QStringLiteral("禁用(&S)"));
    for (const char* item : {"打开(&O)", "编辑(&E)", "删除(&D)", "禁用(&S)"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(item))) << item << " in " << qPrintable(shown.join(u'|'));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Status from EProvider where ProviderName='长城配件厂'")).toInt(), -1);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select Status from EProvider where ProviderName='东风配件'")).toInt(), 0);
}

TEST_P(ListRowCommands, AClerkWithoutTheEditRightIsRefusedByTheRowsKey)
{
    saveElsewhere(QStringLiteral("RK-0001"));
    open(LoginAnswers::Answer({QStringLiteral("clerk"), QStringLiteral("pw")}));
    TCellView* view = openList(QStringLiteral("配件入库单"), QStringLiteral("所有配件入库草稿"));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetItemCount(), 1);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCell(view, 0));
    // F2 is the row's edit: refused aloud, no form, the draft as it was.
    bool formShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            formShown = true;
            modal->close();
        }
    });
    watch.start(0);
    const int before = boxes.count();
    QTest::keyClick(view, Qt::Key_F2);
    watch.stop();
    EXPECT_FALSE(formShown);
    ASSERT_GT(boxes.count(), before) << "the refusal is not silent";
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("权限"))) << qPrintable(boxes.last().text);
    EXPECT_EQ(inBook(QStringLiteral("RK-0001")), 1);
    EXPECT_EQ(view->GetItemCount(), 1);
}

// A list the window shows no more lets its rows go; back in the history it
// shows them again, read anew, and a row opened from it is the voucher.
TEST_P(ListRowCommands, AListLeftFreesItsRowsAndBackShowsThemAgain)
{
    saveElsewhere(QStringLiteral("RK-0001"));
    saveElsewhere(QStringLiteral("RK-0002"));
    TFmMain& w = open(Admin());
    TCellView* view = openList(QStringLiteral("配件入库单"), QStringLiteral("所有配件入库草稿"));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetItemCount(), 2);
    ComPtr<ICollection> drafts = query<ICollection>(view->GetCellSet());
    ASSERT_TRUE(drafts);

    // Another list of the node in the same window.
    ASSERT_TRUE(openList(QStringLiteral("配件入库单"), QStringLiteral("所有配件入库单")));
    QApplication::processEvents();
    EXPECT_EQ(drafts->GetItems()->Count(), 0) << "the list left still holds its rows";

    // Back to the drafts: read again.
    clickButton("acprior");
    clickButton("acprior");
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    ASSERT_TRUE(SameObject(page->LView->GetCellSet().get(), drafts.get()));
    EXPECT_EQ(page->LView->GetItemCount(), 2);
    const int second = RowWithText(page->LView, QStringLiteral("RK-0002"));
    ASSERT_GE(second, 0);
    QTest::mouseClick(page->LView->viewport(), Qt::LeftButton, {}, RowCell(page->LView, second));
    QTest::keyClick(page->LView, Qt::Key_Return);
    ComPtr<IVoucherElement> shown = query<IVoucherElement>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetSN(), QStringLiteral("RK-0002"));
    auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    EXPECT_TRUE(html->EmbedWB->toPlainText().contains(QStringLiteral("RK-0002")));
}

// A list whose read fails (its table gone from under the book) says so
// where the count of its rows stands, rather than showing an empty list as
// if the book held no voucher.
TEST_P(ListRowCommands, AListWhoseReadFailsSaysSoBesideItsCount)
{
    saveElsewhere(QStringLiteral("RK-0001"));
    TFmMain& w = open(Admin());
    ASSERT_TRUE(openList(QStringLiteral("配件入库单"), QStringLiteral("所有配件入库草稿")));
    EXPECT_EQ(w.SumText(), QStringLiteral("共 1 条"));
    ASSERT_EQ(conn->Execute(QStringLiteral("alter table V_InStoreRoom rename to V_InStoreRoomGone")), S_OK);
    TCellView* view = openList(QStringLiteral("配件入库单"), QStringLiteral("所有配件入库单"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetItemCount(), 0);
    EXPECT_EQ(w.SumText(), QStringLiteral("读取失败|共 0 条"));
    // Why it failed stands in the status bar, in the engine's own words
    // (both engines name the missing table; PostgreSQL in lower case).
    EXPECT_TRUE(w.StatusText().startsWith(QStringLiteral("读取失败："))) << w.StatusText().toStdString();
    EXPECT_TRUE(w.StatusText().contains(QStringLiteral("v_instoreroom"), Qt::CaseInsensitive)) << w.StatusText().toStdString();
    ASSERT_EQ(conn->Execute(QStringLiteral("alter table V_InStoreRoomGone rename to V_InStoreRoom")), S_OK);
    // Read again once the table is back: the whole list, and no failure.
    view = openList(QStringLiteral("配件入库单"), QStringLiteral("所有配件入库草稿"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->GetItemCount(), 1);
    EXPECT_EQ(w.SumText(), QStringLiteral("共 1 条"));
    EXPECT_EQ(w.StatusText(), QString());
}

// A money list by hand: the 配件收款单 node's link shows every receipt in
// force, each row with its number, customer and amount as the book keeps
// them; a row clicked and opened with Return is the receipt itself.
TEST_P(ListRowCommands, AReceiptListOpenedByMouseShowsItsRowsAndOpensTheReceipt)
{
    const TGUID cust = TGUID::create();
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName) values (%s,%s,%s);"),
                                   {conn->GuidToSQL(cust), conn->GuidToSQL(kCustKindIID),
                                    conn->StrToSQL(QStringLiteral("东风机械"))})),
              S_OK);
    auto receipt = [&](const QString& sn, int status, const char* amount) {
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into V_WareReceiveMoney(IID,Status,SN,VrDate,EstablishTime,"
                                                      "Cust_IID,CustName,Amount,PayStyle,EmployeeName) "
                                                      "values (%s,%s,%s,%s,%s,%s,%s,%s,'现金','李四');"),
                                       {conn->GuidToSQL(TGUID::create()), QString::number(status), conn->StrToSQL(sn),
                                        conn->DateTimeToSQL(Now()), conn->DateTimeToSQL(Now()), conn->GuidToSQL(cust),
                                        conn->StrToSQL(QStringLiteral("东风机械")), QString::fromLatin1(amount)})),
                  S_OK);
    };
    receipt(QStringLiteral("SK-0001"), 0, "100.5");
    receipt(QStringLiteral("SK-0002"), 0, "2000");
    // A draft is found by its number only.
    receipt(QStringLiteral("SK-0003"), -1, "7");
    TFmMain& w = open(Admin());
    TCellView* view = openList(QStringLiteral("配件收款单"), QStringLiteral("所有配件收款单"));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetItemCount(), 2);
    const int row = RowWithText(view, QStringLiteral("SK-0002"));
    ASSERT_GE(row, 0);
    QAbstractItemModel* model = view->model();
    auto cellOf = [&](int r, const QString& caption) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString().trimmed() == caption)
                return model->index(r, c).data().toString();
        ADD_FAILURE() << "no column " << qPrintable(caption);
        return QString();
    };
    EXPECT_EQ(cellOf(row, QStringLiteral("付款单位")), QStringLiteral("东风机械"));
    EXPECT_TRUE(cellOf(row, QStringLiteral("金额")).remove(u',').contains(QStringLiteral("2000")))
        << qPrintable(cellOf(row, QStringLiteral("金额")));
    EXPECT_EQ(cellOf(row, QStringLiteral("经办人")), QStringLiteral("李四"));

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, RowCell(view, row));
    QTest::keyClick(view, Qt::Key_Return);
    ComPtr<IVoucherElement> shown = query<IVoucherElement>(w.GetHistory()->GetCurrent());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->GetSN(), QStringLiteral("SK-0002"));
    EXPECT_EQ(query<ISumAble>(shown)->GetSum(), Currency::fromDouble(2000));
    auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    EXPECT_TRUE(html->EmbedWB->toPlainText().contains(QStringLiteral("东风机械"))) << qPrintable(html->EmbedWB->toPlainText());
}

// Two header clicks sort the all-inbound list by amount, the clerk breaking
// ties (a column of repeated texts and one of amounts): the rows stand in the
// order the book's own numbers, clerks and amounts give by the cell
// comparison.
TEST_P(ListRowCommands, HeaderClicksSortTheInboundListByAmountThenClerk)
{
    const char* const clerks[] = {"王五", "李四", "李四", "王五", "张三", "张三", "abc", "ABD"};
    const int cents[] = {500, 300, 500, 300, 700, 500, 300, 300};
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into V_InStoreRoom(IID,Status,SN,VrDate,StoreRoomIID,EmployeeName,"
                                                      "WareAmount) values (%s,0,%s,%s,%s,%s,%s);"),
                                       {conn->GuidToSQL(TGUID::create()), conn->StrToSQL(QStringLiteral("RK-%1").arg(i + 1)),
                                        conn->DateTimeToSQL(Now()), conn->GuidToSQL(TGUID::create()),
                                        conn->StrToSQL(QString::fromUtf8(clerks[i])), QString::number(cents[i] / 100.0)})),
                  S_OK);
    open(Admin());
    TCellView* view = openList(QStringLiteral("配件入库单"), QStringLiteral("所有配件入库单"));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->GetItemCount(), 8);
    QAbstractItemModel* model = view->model();
    auto columnOf = [&](const QString& caption) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString().trimmed() == caption) return c;
        ADD_FAILURE() << "no column " << qPrintable(caption);
        return 0;
    };
    QHeaderView* header = view->horizontalHeader();
    auto clickHeader = [&](const QString& caption) {
        const int c = columnOf(caption);
        view->scrollTo(model->index(0, c));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
    };
    auto shownNumbers = [&] {
        QStringList shown;
        const int numbers = columnOf(QStringLiteral("单据编号"));
        for (int r = 0; r < view->GetItemCount(); ++r) shown << model->index(r, numbers).data().toString();
        return shown;
    };

    struct Row {
        QString sn;
        Variant clerk;
        Currency amount;
    };
    QList<Row> book;
    for (int i = 0; i < 8; ++i) {
        const QString sn = QStringLiteral("RK-%1").arg(i + 1);
        const QString where = QStringLiteral(" from V_InStoreRoom where SN=") + conn->StrToSQL(sn);
        book.append({sn, conn->QueryValue(QStringLiteral("select EmployeeName") + where),
                     *Currency::fromString(VarToStr(conn->QueryValue(QStringLiteral("select WareAmount") + where)))});
    }
    auto expected = [&](bool descending) {
        std::sort(book.begin(), book.end(), [descending](const Row& a, const Row& b) {
            if (a.amount != b.amount) return (a.amount < b.amount) != descending;
            return (CompareCellValues(a.clerk, b.clerk) == kCompareLess) != descending;
        });
        QStringList numbers;
        for (const Row& r : book) numbers << r.sn;
        return numbers;
    };

    clickHeader(QStringLiteral("经办人"));
    clickHeader(QStringLiteral("配件金额"));
    EXPECT_EQ(shownNumbers(), expected(false));
    // Again: the largest amounts first, their clerks last to first.
    clickHeader(QStringLiteral("配件金额"));
    EXPECT_EQ(shownNumbers(), expected(true));
}

ZELVO_ON_BOTH_ENGINES(ListRowCommands);

}  // namespace ListRowCommandsWindowTestFile
