// A stock transfer in the real main window: five filters came into the
// built-in room; the make-voucher bar opens the transfer form, whose checks
// refuse in their order (number, one room as both ends, the receiving
// room's right, the lines, the giving room's stock, the posting question);
// three are moved to the second room, and the stock report and the ware's
// distribution show three there and two left.

#include <QDeadlineTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/storeroom/StoreRoom.h"
#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/AdvDrawGrid/AdvInplaceEdit.h"
#include "ui/GridKeys.h"
#include "controls/CellView/CellView.h"
#include "controls/ElementEdit/ElementEdit.h"
#include "core/Format.h"
#include "data/ColumnValues.h"
#include "data/opclass/SQLVoucherOP.h"
#include "product/GoodsInterfaces.h"
#include "product/ZelvoAccount.h"
#include "product/ZelvoInterfaces.h"
#include "product/ZelvoRights.h"
#include "stock/StockShared.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"
#include "vouchers/goods/transfer/FmMoveWare.h"
#include "support/Waiting.h"

namespace MoveWareWindowTestFile {

using namespace uitest;

namespace {

class MoveWareWindow : public MainWindowFixture {
protected:
    // Done in the constructor, which googletest runs before SetUp and the test body, so the kinds
    // are registered before open() brings up the window.
    MoveWareWindow() { RegisterZelvoKinds(); }
};

// Every right of every group but the outbound rules.
QString rightsWithoutOutboundRules()
{
    // One element per rights group, named by the group's kind; the first arg fills %1 in both the
    // opening and the closing tag. 0x7FFFFFFF sets all 31 bits that stay positive in a signed int,
    // and 0 leaves the outbound rules without a right. That gap is what makes the test's quantity
    // of 7 against a stock of 5 a refusal.
    QString xml = QStringLiteral("<__AuthorityElements>");
    for (const TRightGroupSpec& g : ZelvoRightGroups())
        xml += QStringLiteral("<%1>%2</%1>").arg(g.Kind.toString()).arg(g.Kind == kOutWareRulesIID ? 0 : 0x7FFFFFFF);
    return xml + QStringLiteral("</__AuthorityElements>");
}

// The box's entry of the text, chosen with the keys.
void choose(QComboBox* box, const QString& text)
{
    const int target = box->findText(text);
    // findText gives -1 for a text that is not listed. The ASSERT leaves this helper only, so the
    // calling script goes on with the box unchanged.
    ASSERT_GE(target, 0) << qPrintable(text);
    box->setFocus();
    // Home puts the box on entry 0, so the number of Down presses equals the index wanted: for
    // entry 2, Home and then two Downs, whatever was chosen before.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < target; ++i) QTest::keyClick(box, Qt::Key_Down);
    ASSERT_EQ(box->currentIndex(), target);
}

// The rows of the cell view on the main window's page, cells joined by '|'.
QStringList pageRows(TFmMain& w)
{
    QStringList rows;
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    // On a page of another type the cast gives null and so does the set. The loop tests the set
    // before it touches the page, so the result is then an empty list, which the caller's row
    // count catches.
    ComPtr<ICellSet> set = page ? page->LView->GetCellSet() : nullptr;
    for (int r = 0; set && r < page->LView->GetItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < page->LView->model()->columnCount(); ++c) {
            Variant v;
            // The column comes first and the row second. The value is taken from the cell set
            // itself, not from the text the view displays.
            set->GetCellValue(c, r, v);
            cells << v.toString();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

TEST_F(MoveWareWindow, PartOfTheStockMovesToTheSecondRoomFromTheMakeVoucherBar)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    auto* account = dynamic_cast<TZelvoAccountElement*>(book->GetCurrentUser().get());
    ASSERT_TRUE(account);
    // The rights text goes into field 11 first, and only then is ReadAuthorityXml called to take
    // it up.
    account->SetFieldValue(11, rightsWithoutOutboundRules());
    ASSERT_TRUE(account->ReadAuthorityXml());

    const TGUID ware = TGUID::create(), second = TGUID::create();
    // The sale price of 12 differs on purpose from the purchase price of 2 below, so the price
    // found on the transfer line shows which of the two it was taken from.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EWare(IID,PathIID,SerialCode,BarCode,WareName,OutPrice) "
                                                  "values (%s,%s,'A-1','',%s,12);"),
                                   {conn->GuidToSQL(ware), conn->GuidToSQL(TGUID()), conn->StrToSQL(QStringLiteral("滤清器"))})),
              S_OK);
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,Status,StoreRoomName) values (%s,%s,0,'二库');"),
                                   {conn->GuidToSQL(second), conn->GuidToSQL(TGUID())})),
              S_OK);
    // Five came in at 2 each.
    ComPtr<TInStoreRoomElement> in(new TInStoreRoomElement);
    // The book is set before Reset and before any field. It is taken off again after the save,
    // because the element itself lives on to the end of the test.
    in->SetAccountBook(book.get());
    in->Reset();
    in->SetField(QStringLiteral("SN"), QStringLiteral("IN-1"));
    in->SetField(QStringLiteral("Status"), kVoucherPosted);
    in->SetField(QStringLiteral("StoreRoomIID"), kBuiltInStoreRoomIID.toString());
    in->SetField(QStringLiteral("CatalogIID"), movement::kCashPurchase.toString());
    in->SetField(QStringLiteral("WareSetXML"),
                 QStringLiteral("<Wareset><WareRow WareIID=\"%1\" Number=\"5\" PerPrice=\"2\"/></Wareset>").arg(ware.toString()));
    ASSERT_EQ(in->SqlOp()->Save(true), 0);
    in->SetAccountBook(nullptr);
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    // Read from the book instead of written out, since this caption has to match both the entries
    // of the form's room boxes and a cell of the distribution.
    const QString builtIn = query<IElement>(zelvo->GetStoreRoomElement(kBuiltInStoreRoomIID))->GetCaption();

    QPushButton* button = nullptr;
    for (int bar = 0; bar < 4 && !button; ++bar) {
        w.ShowTaskBar(bar);
        // findChildren also returns hidden buttons, so each bar is shown in turn and only a
        // visible button of that name counts.
        for (QPushButton* b : w.findChildren<QPushButton*>(QStringLiteral("acMoveWare")))
            if (b->isVisible()) button = b;
    }
    ASSERT_TRUE(button) << "the make-voucher bar's transfer button";

    QStringList refusals;
    QList<QWidget*> controls;
    // Both answers are queued before the form opens, in the order the questions will come.
    boxes.answer(IDCANCEL);  // the first question is declined: the form stays
    boxes.answer(IDOK);
    Currency linePrice;
    // The script must stand before the button is clicked: the form is worked while that click is
    // still being handled, and the count of forms shown is checked as soon as it returns.
    DialogScriptOf<TFmMoveWare> script({[&](TFmMoveWare* f) {
        auto ok = [&] {
            // The last balloon is cleared before each press, so a press that raises none is
            // recorded as a bare "|" and not as the previous refusal. Of a longer text only the
            // part before the first carriage return is kept.
            f->LastBalloonTitle.clear();
            f->LastBalloonText.clear();
            f->LastBalloonControl = nullptr;
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
            refusals << f->LastBalloonTitle + QLatin1Char('|') + f->LastBalloonText.section(QLatin1Char('\r'), 0, 0);
            controls << f->LastBalloonControl;
        };
        EXPECT_FALSE(f->ESN->text().isEmpty()) << "a new transfer draws its number";
        EXPECT_FALSE(f->OrganEdit->isVisible()) << "no counterpart";
        EXPECT_FALSE(f->ECatalog->isVisible()) << "no movement kind";
        f->ESN->setFocus();
        f->ESN->selectAll();
        QTest::keyClick(f->ESN, Qt::Key_Delete);
        ok();
        // After this click the number is no longer refused, and the next OK gets as far as the two
        // rooms.
        QTest::mouseClick(f->Lsn, Qt::LeftButton);
        choose(f->EFromstoreRoom, builtIn);
        choose(f->ETostoreRoom, builtIn);
        ok();
        choose(f->ETostoreRoom, QStringLiteral("二库"));
        // Limited to the built-in room, the user may not move goods into the second.
        const int rangeSet = 12, rangeXml = 13;
        account->SetFieldValue(rangeSet, 4);
        account->SetFieldValue(rangeXml, QStringLiteral("<ARangeXML><StoreRoomList><Row IID=\"%1\"/></StoreRoomList>"
                                                        "</ARangeXML>").arg(kBuiltInStoreRoomIID.toString()));
        ok();
        // Field 12 alone lifts the limit; the room list stays in field 13. The next OK therefore
        // passes the room check and stops at the empty lines.
        account->SetFieldValue(rangeSet, 1);
        ok();
        // The ware typed by its number into the ware cell, then Enter.
        TypeWareNumber(f->DrawGrid1, 1, QStringLiteral("A-1"));
        // Row 0 of the row set is row 1 of the grid, the row the ware number was typed into.
        ComPtr<IWareRow> line = query<IWareRow>(f->DrawGrid1->RowSet()->GetRow(0));
        ASSERT_TRUE(line);
        EXPECT_EQ(line->GetWareIID(), ware);
        linePrice = line->GetPrice();
        EXPECT_EQ(f->DrawGrid1->Col(), 4) << "on to the quantity";
        auto quantity = [&](const char* text) { TypeIntoCell(f->DrawGrid1, 4, 1, QString::fromLatin1(text)); };
        // 7 is more than the 5 in stock, and the right to go below stock was withheld; 3 stays
        // within it and leads on to the posting question.
        quantity("7");
        ok();
        quantity("3");
        ok();  // the question declined: still open
        EXPECT_TRUE(f->isVisible());
        ok();  // asked again, confirmed
    }});
    button->click();
    ASSERT_EQ(script.shown, 1);

    // One entry for each of the seven OK presses, in order. The last two are bare because the
    // posting question is a message box, not a balloon.
    const QStringList expected = {
        QStringLiteral("必录项|[单据编号]不能为空。"),
        QStringLiteral("数据无效|源库房和目标库房不能相同,请重新选择库房"),
        QStringLiteral("权限不足|无权录入 '二库' 的相关单据。"),
        QStringLiteral("数据无效|配件清单无条目或配件数量为0"),
        QStringLiteral("数据无效|无权限负库存出库"),
        QStringLiteral("|"),
        QStringLiteral("|"),
    };
    EXPECT_EQ(refusals, expected);
    ASSERT_EQ(controls.size(), expected.size());
    EXPECT_EQ(linePrice, Currency::fromInt(2)) << "the ware's cost price";
    ASSERT_GE(boxes.count(), 2);
    EXPECT_EQ(boxes.last().caption, QStringLiteral("调拨单"));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("确认过账调拨单。")));

    // The book: one posted transfer from the built-in room to the second.
    QStringList transfers;
    ASSERT_EQ(conn->QueryStrings(QStringLiteral("select Status From V_MoveWare"), transfers), S_OK);
    // Comparing with a list of one checks the row count along with the status: the declined press
    // must have saved nothing.
    ASSERT_EQ(transfers, QStringList{QStringLiteral("0")});
    EXPECT_EQ(ColumnGuid(conn->QueryValue(QStringLiteral("select FromStoreRoomIID From V_MoveWare"))), kBuiltInStoreRoomIID);
    EXPECT_EQ(ColumnGuid(conn->QueryValue(QStringLiteral("select ToStoreRoomIID From V_MoveWare"))), second);

    // The stock report: five in all; the ware's distribution: three in the
    // second room, two left in the built-in one.
    ComPtr<IInterface> manager = book->ResolvePath(stock::kStockRightsIID.toString());
    ASSERT_TRUE(manager);
    w.ShowElement(manager.get());
    ComPtr<IInterface> all = book->ResolvePath(
        Format(QStringLiteral("%s.folders[%s]"), {stock::kStockRightsIID.toString(), stock::kAllStoreWareID.toString()}));
    ASSERT_TRUE(all);
    w.ShowElement(all.get());
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->LView->GetItemCount(), 1);
    QAbstractItemModel* model = page->LView->model();
    // The column is looked up by its caption, so the report's columns may be reordered without
    // breaking the test; -1 means it is not there.
    int total = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("库存总量")) total = c;
    ASSERT_GE(total, 0);
    Variant v;
    // Kept for the wait below, which knows the distribution by its different cell set. Holding the
    // reference also keeps the old set alive, so a new one cannot turn up at the same address.
    ComPtr<ICellSet> set = page->LView->GetCellSet();
    set->GetCellValue(total, 0, v);
    EXPECT_EQ(v.toString(), QStringLiteral("5"));
    // The total's link opens the distribution.
    emit page->LView->linkCellClicked(total, 0);
    TFrmViewPage_CellView* now = nullptr;
    // If the time runs out the test goes on, and the row count below fails, since the stock report
    // has one row and the distribution must have two.
    for (QDeadlineTimer limit(testsupport::kWaitLimitMs); !limit.hasExpired();) {
        QApplication::processEvents();
        now = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
        if (now && now->LView->GetCellSet() && now->LView->GetCellSet() != set) break;
        QTest::qWait(10);
    }
    const QStringList rows = pageRows(w);
    ASSERT_EQ(rows.size(), 2) << qPrintable(rows.join('\n'));
    for (const QString& row : rows) {
        const QStringList cells = row.split(QLatin1Char('|'));
        // The rows may come in either order, so each is known by its room: 3 in the second, 5 - 3
        // = 2 in the built-in one. A whole cell must match, so "13" would not pass for "3".
        if (cells.contains(QStringLiteral("二库"))) {
            EXPECT_TRUE(cells.contains(QStringLiteral("3"))) << qPrintable(row);
        }
        else EXPECT_TRUE(cells.contains(builtIn) && cells.contains(QStringLiteral("2"))) << qPrintable(row);
    }
    (void)w.grab();
}

}  // namespace

}  // namespace MoveWareWindowTestFile
