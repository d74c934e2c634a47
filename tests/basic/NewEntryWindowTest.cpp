// A new record of each kind entered in the real main window: the kind's
// manager is among the book's objects, its page lists nothing yet, the
// page's new-entry command opens the kind's form, and the saved record is in
// the list, counted in the status bar, found by the book's look-up and shown
// on its card.

#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include "app/CtrBalloon.h"
#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/cust/CustFolder.h"
#include "basic/cust/FmCust.h"
#include "basic/provider/FmProvider.h"
#include "basic/ware/FmWare.h"
#include "basic/ware/WareFolder.h"
#include "controls/CellView/CellView.h"
#include "controls/MoneyEdit/MoneyEdit.h"
#include "interfaces/DataInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"

namespace NewEntryWindowTestFile {

using namespace uitest;

namespace {

class NewEntryWindow : public MainWindowFixture {
protected:
    NewEntryWindow() { RegisterZelvoKinds(); }
};

struct NewEntry {
    const char* kind;
    TGUID manager;
    QString managerCaption;
    QString command;  // the start of the menu item's caption
    // Types the record into the kind's form while run opens it; the number
    // of times the form was shown.
    std::function<int(const std::function<void()>& run)> enter;
    QString firstCell;  // the new row's first cell
    // The book finds the saved record, with what was typed.
    std::function<void(ISqlAccountBookElement* book, IZelvoAccountBookElement* zelvo)> found;
    QString card;  // a text its card shows
};

TEST_F(NewEntryWindow, EachKindsNewRecordShowsInTheListTheStatusBarAndTheBook)
{
    const NewEntry kinds[] = {
        {"customer", kCustKindIID, QStringLiteral("客户"), QStringLiteral("新建 客户 (&N)"),
         [](const std::function<void()>& run) {
             DialogScriptOf<TFmCust> script({[](TFmCust* f) {
                 // The number, both tab pages' boxes and the receivable
                 // start in one column.
                 QApplication::processEvents();
                 const auto left = [f](QWidget* box) { return box->mapTo(f, QPoint(0, 0)).x(); };
                 for (QWidget* box : std::initializer_list<QWidget*>{f->ECust_Name1, f->EInitReceiveAble})
                     EXPECT_EQ(left(box), left(f->ESerialCode)) << qPrintable(box->objectName());
                 QTest::mouseClick(f->ECust_Type->tabBar(), Qt::LeftButton, {},
                                   f->ECust_Type->tabBar()->tabRect(1).center());
                 QApplication::processEvents();
                 EXPECT_EQ(left(f->ECust_Name2), left(f->ESerialCode));
                 QTest::mouseClick(f->ECust_Type->tabBar(), Qt::LeftButton, {},
                                   f->ECust_Type->tabBar()->tabRect(0).center());
                 f->ECust_Name1->insert(QStringLiteral("赵六"));
                 QTest::keyClicks(f->ECust_Phone1, QStringLiteral("13800000000"));
                 QTest::mouseClick(f->BtOK, Qt::LeftButton);
             }});
             run();
             return script.shown;
         },
         QStringLiteral("赵六"),
         [](ISqlAccountBookElement* book, IZelvoAccountBookElement* zelvo) {
             const QString id = book->GetDataConn()->QueryValue(QStringLiteral("select IID from ECust")).toString();
             ComPtr<ICustElement> c = zelvo->GetCust(StringToGUID(id));
             ASSERT_TRUE(c);
             EXPECT_EQ(c->GetOrganName(), QStringLiteral("赵六"));
         },
         QStringLiteral("赵六")},
        {"ware", kWaresIID, QStringLiteral("配件目录"), QStringLiteral("新建 配件"),
         [](const std::function<void()>& run) {
             DialogScriptOf<TFmWare> script({[](TFmWare* f) {
                 f->EWareName->insert(QStringLiteral("火花塞"));
                 QTest::keyClicks(f->ESerialCode, QStringLiteral("HS-01"));
                 QTest::mouseClick(f->BtOK, Qt::LeftButton);
             }});
             run();
             return script.shown;
         },
         QStringLiteral("HS-01"),
         [](ISqlAccountBookElement*, IZelvoAccountBookElement* zelvo) {
             ComPtr<IWareElement> found = zelvo->FindWareBySerialCode(QStringLiteral("HS-01"));
             ASSERT_TRUE(found);
             EXPECT_EQ(found->GetWareName(), QStringLiteral("火花塞"));
             EXPECT_EQ(found->GetUnitName(), QStringLiteral("件"));
         },
         QStringLiteral("火花塞")},
        {"provider", kProviderKindIID, QStringLiteral("供货商"), QStringLiteral("新建 供货商"),
         [](const std::function<void()>& run) {
             DialogScriptOf<TFmProvider> script({[](TFmProvider* f) {
                 // No name: refused at the name box, the form stays.
                 QTest::mouseClick(f->BtOK, Qt::LeftButton);
                 TCtrBalloon* b = TCtrBalloon::GlobalBalloon();
                 ASSERT_TRUE(b && b->Visible());
                 EXPECT_EQ(b->Title(), QStringLiteral("供货商名称 不能为空。"));
                 EXPECT_TRUE(f->isVisible());
                 f->EProviderName->insert(QStringLiteral("长城配件厂"));
                 f->ESpokesman_Name->insert(QStringLiteral("周八"));
                 QTest::mouseClick(f->BtOK, Qt::LeftButton);
             }});
             run();
             return script.shown;
         },
         QStringLiteral("长城配件厂"),
         [](ISqlAccountBookElement* book, IZelvoAccountBookElement* zelvo) {
             const QString id =
                 book->GetDataConn()->QueryValue(QStringLiteral("select IID from EProvider")).toString();
             ComPtr<IProviderElement> p = zelvo->GetProvider(StringToGUID(id));
             ASSERT_TRUE(p);
             EXPECT_EQ(p->GetOrganName(), QStringLiteral("长城配件厂"));
         },
         QStringLiteral("周八")},
    };
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    ASSERT_TRUE(zelvo);
    for (const NewEntry& k : kinds) {
        SCOPED_TRACE(k.kind);
        ComPtr<IInterface> manager = book->ResolvePath(k.manager.toString());
        ASSERT_TRUE(query<ISqlPathFolder>(manager));
        EXPECT_EQ(query<IElement>(manager)->GetCaption(), k.managerCaption);
        w.ShowElement(manager.get());
        auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->LView->GetItemCount(), 0);
        EXPECT_EQ(w.SumText(), QStringLiteral("共 0 条"));

        TMenuItemDynArray items;
        ASSERT_EQ(query<IContextMenuAble>(manager)->GetMenuItems(items, ICellView::IID, nullptr), 0);
        auto it = std::find_if(items.begin(), items.end(),
                               [&k](const TMenuItem& m) { return m.Caption.startsWith(k.command); });
        ASSERT_NE(it, items.end());
        EXPECT_EQ(k.enter([&it] { it->OnClick(*it); }), 1);
        ASSERT_EQ(page->LView->GetItemCount(), 1);
        // The status bar counts the saved row without a refresh.
        EXPECT_EQ(w.SumText(), QStringLiteral("共 1 条"));
        Variant first;
        page->LView->GetCellSet()->GetCellValue(0, 0, first);
        EXPECT_EQ(first.toString(), k.firstCell);
        k.found(book.get(), zelvo.get());
        (void)w.grab();
        w.ShowElement(page->LView->GetCellSet()->GetItems()->Get(0).get());
        auto* card = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
        ASSERT_TRUE(card);
        EXPECT_TRUE(card->EmbedWB->toPlainText().contains(k.card)) << qPrintable(card->EmbedWB->toPlainText());
    }
}

}  // namespace

}  // namespace NewEntryWindowTestFile
