// The customers in the real main window: the manager is among the book's
// objects, its page lists the customers, the page's new-customer command
// opens the dialog, and the saved customer is in the list and in the book.

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "basic/BasicKinds.h"
#include "basic/DialogScript.h"
#include "basic/cust/CustFolder.h"
#include "basic/cust/FmCust.h"
#include "controls/CellView/CellView.h"
#include "controls/FolderView/FolderView.h"
#include "core/Format.h"
#include "framework/opclass/SelectedRange.h"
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

// A customer row dragged from the list page onto a folder of the folder
// tree moves into that folder.
TEST_F(CustomerWindow, ACustomerDraggedOntoAFolderOfTheFolderTreeMovesThere)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    ComPtr<IInterface> manager = book->ResolvePath(kCustKindIID.toString());
    auto* custs = dynamic_cast<TCustFolder*>(query<ICustFolder>(manager).get());
    ASSERT_TRUE(custs);
    const TGUID fid = TGUID::create();
    ASSERT_EQ(conn->Execute(custs->GetNewSubFolderSQL(fid, QStringLiteral("大客户"))), S_OK);
    w.ShowElement(manager.get());
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    TMenuItemDynArray items;
    ASSERT_EQ(query<IContextMenuAble>(manager)->GetMenuItems(items, ICellView::IID, nullptr), 0);
    auto it = std::find_if(items.begin(), items.end(),
                           [](const TMenuItem& m) { return m.Caption == QStringLiteral("新建 客户 (&N)"); });
    ASSERT_NE(it, items.end());
    DialogScriptOf<TFmCust> script({[](TFmCust* f) {
        f->ECust_Name1->insert(QStringLiteral("钱七"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    it->OnClick(*it);
    ASSERT_EQ(page->LView->GetItemCount(), 1);
    page->LView->SetItemIndex(0);
    ComPtr<IInterface> range;
    SelectedRangeOfView(page->LView->CellViewIntf(), range);
    ComPtr<IDataObject> object = query<IDataObject>(range);
    ASSERT_TRUE(object);
    std::unique_ptr<QMimeData> data(object->CreateMimeData());

    // The customers' folder tree (the navigator does not list the kind yet).
    ASSERT_TRUE(query<ISimpleFolder>(manager));
    TFolderView folders;
    folders.resize(300, 400);
    folders.SetRootFolder(query<ISimpleFolder>(manager).get(), nullptr);
    folders.show();
    TFolderView* tree = &folders;
    QTreeWidgetItem* node = tree->FindNode(custs->FindFolder(fid).get());
    ASSERT_TRUE(node);
    tree->scrollToItem(node);
    const QPoint at = tree->visualItemRect(node).center();
    QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(tree->viewport(), &drop);
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Count(1) from ECust where PathIID=%s"),
                                      {conn->GuidToSQL(fid)}))
                  .toInt(),
              1);
}

}  // namespace
