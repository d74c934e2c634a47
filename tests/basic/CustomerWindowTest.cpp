// The customers in the real main window: the manager is among the book's
// objects, its page lists the customers, the page's new-customer command
// opens the dialog, and the saved customer is in the list and in the book.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "basic/BasicKinds.h"
#include "basic/DialogScript.h"
#include "basic/cust/CustFolder.h"
#include "basic/cust/FmCust.h"
#include "controls/CellView/CellView.h"
#include "interfaces/DataInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"

using namespace uitest;

namespace {

class CustomerWindow : public MainWindowFixture {
protected:
    CustomerWindow() { RegisterBasicKinds(); }
};

TEST_F(CustomerWindow, NewCustomerFromTheListPageShowsInTheListAndTheBook)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<IInterface> manager = book->ResolvePath(kCustKindIID.toString());
    ASSERT_TRUE(query<ICustFolder>(manager));
    EXPECT_EQ(query<IElement>(manager)->GetCaption(), QStringLiteral("客户"));
    w.ShowElement(manager.get());
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->LView->GetItemCount(), 0);
    EXPECT_EQ(w.SumText(), QStringLiteral("共 0 条"));

    TMenuItemDynArray items;
    ASSERT_EQ(query<IContextMenuAble>(manager)->GetMenuItems(items, ICellView::IID, nullptr), 0);
    auto it = std::find_if(items.begin(), items.end(),
                           [](const TMenuItem& m) { return m.Caption == QStringLiteral("新建 客户 (&N)"); });
    ASSERT_NE(it, items.end());
    DialogScriptOf<TFmCust> script({[](TFmCust* f) {
        f->ECust_Name1->insert(QStringLiteral("赵六"));
        QTest::keyClicks(f->ECust_Phone1, QStringLiteral("13800000000"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    it->OnClick(*it);
    EXPECT_EQ(script.shown, 1);
    ASSERT_EQ(page->LView->GetItemCount(), 1);
    // The status bar counts the saved row without a refresh.
    EXPECT_EQ(w.SumText(), QStringLiteral("共 1 条"));
    ComPtr<ICellSet> set = page->LView->GetCellSet();
    Variant name;
    set->GetCellValue(0, 0, name);
    EXPECT_EQ(name.toString(), QStringLiteral("赵六"));

    ComPtr<IZelvoAccountBookElement> zelvo = query<IZelvoAccountBookElement>(book);
    ASSERT_TRUE(zelvo);
    const QString id = book->GetDataConn()->QueryValue(QStringLiteral("select IID from ECust")).toString();
    ComPtr<ICustElement> found = zelvo->GetCust(StringToGUID(id));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetOrganName(), QStringLiteral("赵六"));
    (void)w.grab();
}

}  // namespace
