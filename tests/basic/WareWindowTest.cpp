// The wares in the real main window: the ware manager is among the book's
// objects, its page lists the wares, the page's new-entry command opens the
// ware form, and the saved ware is in the list and found by the book's
// number look-up the goods lines use.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "basic/BasicKinds.h"
#include "basic/DialogScript.h"
#include "basic/ware/FmWare.h"
#include "basic/ware/WareFolder.h"
#include "controls/CellView/CellView.h"
#include "interfaces/DataInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"

using namespace uitest;

namespace {

class WareWindow : public MainWindowFixture {
protected:
    WareWindow() { RegisterBasicKinds(); }
};

TEST_F(WareWindow, NewWareFromTheListPageShowsInTheListAndTheBook)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<IInterface> manager = book->ResolvePath(kWaresIID.toString());
    ASSERT_TRUE(query<IWareFolder>(manager));
    EXPECT_EQ(query<IElement>(manager)->GetCaption(), QStringLiteral("配件目录"));
    w.ShowElement(manager.get());
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->LView->GetItemCount(), 0);

    TMenuItemDynArray items;
    ASSERT_EQ(query<IContextMenuAble>(manager)->GetMenuItems(items, ICellView::IID, nullptr), 0);
    auto it = std::find_if(items.begin(), items.end(),
                           [](const TMenuItem& m) { return m.Caption.startsWith(QStringLiteral("新建 配件")); });
    ASSERT_NE(it, items.end());
    DialogScriptOf<TFmWare> script({[](TFmWare* f) {
        f->EWareName->insert(QStringLiteral("火花塞"));
        QTest::keyClicks(f->ESerialCode, QStringLiteral("HS-01"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    it->OnClick(*it);
    EXPECT_EQ(script.shown, 1);
    ASSERT_EQ(page->LView->GetItemCount(), 1);
    ComPtr<ICellSet> set = page->LView->GetCellSet();
    Variant code;
    set->GetCellValue(0, 0, code);
    EXPECT_EQ(code.toString(), QStringLiteral("HS-01"));

    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    ASSERT_TRUE(zelvo);
    ComPtr<IWareElement> found = zelvo->FindWareBySerialCode(QStringLiteral("HS-01"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetWareName(), QStringLiteral("火花塞"));
    EXPECT_EQ(found->GetUnitName(), QStringLiteral("件"));
    (void)w.grab();
}

}  // namespace
