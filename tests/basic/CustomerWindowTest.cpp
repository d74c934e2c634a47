// The customers in the real main window: the manager is among the book's
// objects, its page lists the customers, the page's new-customer command
// opens the dialog, and the saved customer is in the list and in the book.

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "ZelvoKinds.h"
#include "basic/DialogScript.h"
#include "basic/cust/CustFolder.h"
#include "basic/cust/FmCust.h"
#include "basic/company/FmMyCompany.h"
#include "basic/company/MyCompany.h"
#include "core/Format.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include <QMenu>
#include "controls/CellView/CellView.h"
#include "controls/FolderView/FolderView.h"
#include "core/Format.h"
#include "framework/opclass/SelectedRange.h"
#include "interfaces/DataInterfaces.h"
#include "product/ZelvoInterfaces.h"
#include "ui/MainWindowTestSupport.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "platform/AppTitle.h"

namespace CustomerWindowTestFile {

using namespace uitest;

namespace {

// Each test gets a fresh fixture object. A typical test opens the window, resolves the customers'
// manager from the book, shows it as a page and then compares the page with the tables through the
// book's data connection.
class CustomerWindow : public MainWindowFixture {
protected:
    // The constructor runs before the test body, so the kinds are registered by the time open()
    // builds the window and the book is asked for kCustKindIID.
    CustomerWindow() { RegisterZelvoKinds(); }

    // Resolves the kind's IID as a path in the open book, queries the result for ICustFolder and
    // casts that down to the concrete class. An object of another class gives null, so callers
    // check with ASSERT_TRUE before use.
    ComPtr<TCustManager> manager(TFmMain& w)
    {
        ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
        ComPtr<IInterface> m = book ? book->ResolvePath(kCustKindIID.toString()) : nullptr;
        return ComPtr<TCustManager>(dynamic_cast<TCustManager*>(query<ICustFolder>(m).get()));
    }
    // A saved customer filed under the manager.
    ComPtr<ICustElement> add(TCustManager* m, const QString& name)
    {
        ComPtr<ICustElement> c = query<ICustElement>(m->NewElement());
        // A bare pointer into the object that c holds. It is used only while c is alive.
        auto* e = dynamic_cast<TCustElement*>(c.get());
        if (!e) return nullptr;
        e->SetField(QStringLiteral("CustName"), name);
        e->SetID(TGUID::create());
        // The helper returns a value, and gtest's ASSERT macros work only in void functions. A
        // failed save is therefore recorded here and the element is still returned.
        EXPECT_EQ(e->Save(), 0);
        return c;
    }
};

TEST_F(CustomerWindow, TheCustomersCardShowsItsNameAsTextAndItsLinks)
{
    TFmMain& w = open();
    ComPtr<TCustManager> m = manager(w);
    ASSERT_TRUE(m);
    // The name is chosen to look like markup. Put into the page unescaped, it would be read as
    // bold text and the plain text would show "东风 & 子" without the tags; only an escaped name
    // comes back whole.
    ComPtr<ICustElement> c = add(m.get(), QStringLiteral("<b>东风</b> & 子"));
    ASSERT_TRUE(c);
    w.ShowElement(c.get());
    auto* html = dynamic_cast<TFrmViewPage_Html*>(w.GetCurrentViewPage());
    ASSERT_TRUE(html);
    const QString text = html->EmbedWB->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("<b>东风</b> & 子"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("往来对账")));
    EXPECT_TRUE(text.contains(QStringLiteral("购货清单")));
    // Plain text leaves out tags and their attributes, so this string is looked for in the HTML
    // source of the page.
    EXPECT_TRUE(html->EmbedWB->toHtml().contains(QStringLiteral(".c_a_w")));
    (void)w.grab();
}

TEST_F(CustomerWindow, TheManagersPageListsTheCustomersTheBookHolds)
{
    TFmMain& w = open();
    ComPtr<ISqlDataConn> conn = w.GetAccountBook()->GetDataConn();
    // The rows go straight into the table, without customer elements. PathIID is the kind's IID,
    // which files them under the manager, and they must be there before the page is shown below.
    for (const char* n : {"a", "b"})
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName) values (%s,%s,%s)"),
                                       {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kCustKindIID),
                                        conn->StrToSQL(QString::fromLatin1(n))})),
                  S_OK);
    ComPtr<TCustManager> m = manager(w);
    ASSERT_TRUE(m);
    // The manager has no row of its own in the folder table.
    w.ShowElement(static_cast<ISqlPathFolder*>(m.get()));
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    // The count is exact, so it also relies on the opened book having nothing else filed under the
    // manager.
    EXPECT_EQ(page->LView->GetItemCount(), 2);
}

// The name takes the room the other columns leave, not the widest text
// (here the telephone), and stays readable in a narrow window; the list is
// reached as a clerk reaches it, by the navigator's node.
TEST_F(CustomerWindow, TheNameColumnTakesTheSpareWidthOfTheList)
{
    TFmMain& w = open();
    ComPtr<ISqlDataConn> conn = w.GetAccountBook()->GetDataConn();
    // The telephone text is far longer than the two-character names. Columns sized by content
    // would make the telephone the wider one, so the later width comparison can tell the two ways
    // of sizing apart.
    for (const char* n : {"张三", "李四"})
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into ECust(IID,PathIID,CustName,Phone) values (%s,%s,%s,%s)"),
                                       {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kCustKindIID),
                                        conn->StrToSQL(QString::fromUtf8(n)),
                                        conn->StrToSQL(QStringLiteral("010-66668888 转 1234, 13800000000"))})),
                  S_OK);
    w.ShowTaskBar(0);
    auto* tree = w.findChild<TFolderView*>();
    ASSERT_TRUE(tree);
    // An item under a collapsed parent has no visible rectangle to click, so the tree is opened
    // out first and the node is then scrolled into view.
    tree->expandAll();
    const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("客户"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty());
    tree->scrollToItem(found.first());
    // visualItemRect answers in viewport coordinates, so the click is sent to the viewport and not
    // to the tree widget itself.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    TCellView* view = page->LView;
    ASSERT_EQ(view->GetItemCount(), 2);
    // The columns are found by caption, not by fixed position. The value -1 means not found, and
    // the two assertions below stop the test before it could be used as a column number.
    int name = -1, phone = -1;
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        const QString caption = view->model()->headerData(c, Qt::Horizontal).toString();
        if (caption == QStringLiteral("客户名称")) name = c;
        if (caption == QStringLiteral("电话")) phone = c;
    }
    ASSERT_GE(name, 0);
    ASSERT_GE(phone, 0);
    EXPECT_EQ(view->StretchColumn(), name);
    w.resize(1280, 760);
    // Lets pending resize and layout events run, so that the widths read next belong to the new
    // window size.
    QApplication::processEvents();
    EXPECT_GT(view->columnWidth(name), view->columnWidth(phone));
    // Narrow: the name gives up room, but stays readable.
    w.resize(800, 600);
    QApplication::processEvents();
    // The lower bound is the drawn width of a whole two-character name in the view's own font, so
    // it follows the font of the machine.
    EXPECT_GE(view->columnWidth(name), view->fontMetrics().horizontalAdvance(QStringLiteral("张三")));
}

TEST_F(CustomerWindow, SavingTheShownOrderFromTheMenuKeepsItForTheNextLoad)
{
    TFmMain& w = open();
    ComPtr<TCustManager> m = manager(w);
    ASSERT_TRUE(m);
    w.ShowElement(static_cast<ISqlPathFolder*>(m.get()));
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    // Three customers entered through the page's new-customer command.
    for (const char* n : {"a", "b", "c"}) {
        // The command is fetched again for each customer, after the previous dialog has closed.
        QAction* add = contextCommand(QStringLiteral("新建 客户 (&N)"));
        ASSERT_TRUE(add);
        const QString name = QString::fromLatin1(n);
        // The script has to exist before the command is triggered, because the dialog opens and is
        // answered inside trigger(). Each pass has its own script, hence the expected count of
        // one.
        DialogScriptOf<TFmCust> script({[name](TFmCust* f) {
            f->ECust_Name1->insert(name);
            QTest::mouseClick(f->BtOK, Qt::LeftButton);
        }});
        add->trigger();
        ASSERT_EQ(script.shown, 1);
    }
    ASSERT_EQ(page->LView->GetItemCount(), 3);
    ComPtr<ICellSet> set = page->LView->GetCellSet();
    // The user sorts by name, last first.
    ASSERT_TRUE(set->GetCellsetFunc());
    // Sorts on column 0. The customers were entered as a, b, c, and the view now shows c, b, a, an
    // order that differs from the order of entry.
    set->GetCellsetFunc()->SortByColumns({0}, true, nullptr);
    QAction* save = contextCommand(QStringLiteral("保存当前目录顺序(&Q)"));
    ASSERT_TRUE(save);
    save->trigger();
    ComPtr<ISqlDataConn> conn = w.GetAccountBook()->GetDataConn();
    QStringList names;
    // Reads the table directly, not the view. Frequency ranks first and EstablishTime only settles
    // ties, so c, b, a shows that saving the order reached the rows.
    ASSERT_EQ(conn->QueryStrings(QStringLiteral("select CustName from ECust order by Frequency DESC, EstablishTime Asc"),
                                 names),
              S_OK);
    EXPECT_EQ(names, (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")}));
}

TEST_F(CustomerWindow, TheOwnCompanyIsEditedFromTheMainWindow)
{
    TFmMain& w = open();
    QAction* edit = w.Action(QStringLiteral("AcAboutMyCompany"));
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->isEnabled());
    DialogScriptOf<TFmMyCompany> script({[](TFmMyCompany* f) {
        // insert() adds at the cursor, so the box is emptied first; otherwise the new name would
        // be joined to whatever the box already held.
        f->ECompanyName->clear();
        f->ECompanyName->insert(QStringLiteral("东方机械"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    edit->trigger();
    EXPECT_EQ(script.shown, 1);
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book->GetMyCompany());
    EXPECT_EQ(book->GetMyCompany()->GetCaption(), QStringLiteral("东方机械"));
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    // The new name is checked in three places: the company object in memory above, its row in
    // DbValue here, and the application title below, which must begin with the name and a hyphen.
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select StrValue from DbValue where IID=%s"),
                                      {conn->GuidToSQL(kMyCompanyRowIID)}))
                  .toString(),
              QStringLiteral("东方机械"));
    EXPECT_TRUE(plat::AppTitle().startsWith(QStringLiteral("东方机械-")));
}

// A customer row dragged from the list page onto a folder of the folder
// tree moves into that folder.
TEST_F(CustomerWindow, ACustomerDraggedOntoAFolderOfTheFolderTreeMovesThere)
{
    TFmMain& w = open();
    ComPtr<ISqlAccountBookElement> book = w.GetAccountBook();
    ASSERT_TRUE(book);
    ComPtr<ISqlDataConn> conn = book->GetDataConn();
    // This variable hides the fixture's manager() helper within the test. It is held to the end,
    // while custs below is a bare pointer.
    ComPtr<IInterface> manager = book->ResolvePath(kCustKindIID.toString());
    auto* custs = dynamic_cast<TCustFolder*>(query<ICustFolder>(manager).get());
    ASSERT_TRUE(custs);
    const TGUID fid = TGUID::create();
    // The sub-folder gets an ID chosen by the test, so the same fid later finds its tree node and
    // the moved row. It is created before the page is shown, so the page can list it.
    ASSERT_EQ(conn->Execute(custs->GetNewSubFolderSQL(fid, QStringLiteral("大客户"))), S_OK);
    w.ShowElement(manager.get());
    auto* page = dynamic_cast<TFrmViewPage_CellView*>(w.GetCurrentViewPage());
    ASSERT_TRUE(page);
    TMenuItemDynArray items;
    ASSERT_EQ(query<IContextMenuAble>(manager)->GetMenuItems(items, ICellView::IID, nullptr), 0);
    auto it = std::find_if(items.begin(), items.end(),
                           [](const TMenuItem& m) { return m.Caption == QStringLiteral("新建 客户 (&N)"); });
    // Guards the use of the iterator below, since end() must not be dereferenced.
    ASSERT_NE(it, items.end());
    DialogScriptOf<TFmCust> script({[](TFmCust* f) {
        f->ECust_Name1->insert(QStringLiteral("钱七"));
        QTest::mouseClick(f->BtOK, Qt::LeftButton);
    }});
    it->OnClick(*it);
    // The page lists the new sub-folder as well as the customer.
    int row = -1;
    // Only the customer answers to ICustElement, so the sub-folder's row is passed over wherever
    // it stands in the list. Without a customer, row stays -1.
    for (int i = 0; i < page->LView->GetItemCount(); ++i)
        if (query<ICustElement>(page->LView->GetElementAt(i))) row = i;
    ASSERT_GE(row, 0);
    page->LView->SetItemIndex(row);
    ComPtr<IInterface> range;
    SelectedRangeOfView(page->LView->CellViewIntf(), range);
    ComPtr<IDataObject> object = query<IDataObject>(range);
    ASSERT_TRUE(object);
    // The unique_ptr owns the drag data for the rest of the test. The Qt drag events below carry
    // only a bare pointer to it, so it has to outlive them.
    std::unique_ptr<QMimeData> data(object->CreateMimeData());

    // The customers' folder tree (the navigator does not list the kind yet).
    ASSERT_TRUE(query<ISimpleFolder>(manager));
    // A separate tree with a fixed size, shown so that its items are laid out and the node has a
    // real rectangle to aim at.
    TFolderView folders;
    folders.resize(300, 400);
    folders.SetRootFolder(query<ISimpleFolder>(manager).get(), nullptr);
    folders.show();
    TFolderView* tree = &folders;
    QTreeWidgetItem* node = tree->FindNode(custs->FindFolder(fid).get());
    ASSERT_TRUE(node);
    tree->scrollToItem(node);
    const QPoint at = tree->visualItemRect(node).center();
    // The drag is played by hand as Qt would deliver it: enter, move, drop, each sent to the
    // viewport at the node's centre. Both move and copy are offered, so the tree itself must
    // settle on a move.
    QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(tree->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, data.get(), Qt::LeftButton, {});
    // The drop is a new event and does not inherit the action agreed during the move event, so the
    // action is set here.
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(tree->viewport(), &drop);
    // The folder's ID was freshly created and no customer was filed there, so a count of one means
    // the dragged customer arrived.
    EXPECT_EQ(conn->QueryValue(Format(QStringLiteral("select Count(1) from ECust where PathIID=%s"),
                                      {conn->GuidToSQL(fid)}))
                  .toInt(),
              1);
}

}  // namespace

}  // namespace CustomerWindowTestFile
