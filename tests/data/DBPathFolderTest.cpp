/*
 * Checks a folder of the folder tree on both engines: the SQL it builds, how it finds records,
 * folders and its parent, which menu each view gets, and how its commands reach the views. Most
 * tests start with buildTree, which stores the folders Top, Mid and Low. For the command tests,
 * views are advised on a folder's connection point first, then the command runs with its input
 * taken from the prepared answers, and the recording page shows which calls arrived and in what
 * order.
 */
#include <gtest/gtest.h>

#include "core/Clock.h"
#include "data/FolderKindFixture.h"
#include "data/opclass/FolderChildCollections.h"
#include "framework/opclass/FolderOp.h"

namespace DBPathFolderTestFile {

using namespace folderkind;

namespace {

class DBPathFolderTest : public FolderTreeTest {
protected:
    // Gets the concrete folder back from any of its interfaces: the query finds the object's
    // IViewElement, and the casts go down from there. It holds only for TTestFolder objects. The
    // pointer owns nothing, so the caller must keep its own reference.
    static TTestFolder* T(IInterface* folder)
    {
        return static_cast<TTestFolder*>(static_cast<TFolderPageAnswer*>(query<IViewElement>(folder).get()));
    }
    static QStringList menuCaptions(const TMenuItemDynArray& items)
    {
        QStringList out;
        for (const TMenuItem& m : items) out << m.Caption;
        return out;
    }
};

// Each TEST_P below runs once per engine, so the expected texts and results have to hold for both.
ZELVO_ON_BOTH_ENGINES(DBPathFolderTest);

// --- the folder table's statements and the path parts ---------------------------------

TEST_P(DBPathFolderTest, StatementsTakeEveryValueAsALiteralOfTheBook)
{
    ComPtr<TTestFolder> f(new TTestFolder);
    f->SetAccountBook(book.get());
    const TGUID id = TGUID::create();
    const TGUID parent = TGUID::create();
    const TGUID child = TGUID::create();
    // The values go in the order of the insert's columns: IID, PathIID, FolderName, Comments. Name
    // and remarks each hold a quote, which must come out doubled, as in 'O''Brien'.
    f->SetFieldValues({Variant(id.toString()), Variant(parent.toString()), Variant(QStringLiteral("O'Brien")),
                       Variant(QStringLiteral("注'释"))});
    const QString i = conn->GuidToSQL(id);
    EXPECT_EQ(f->GetInsertSQL(), Format(QStringLiteral("insert into EDepartmentFolder (IID,PathIID,FolderName,Comments) "
                                                       "values (%s,%s,'O''Brien','注''释');"),
                                        {i, conn->GuidToSQL(parent)}));
    EXPECT_EQ(f->GetSelectSQL(),
              Format(QStringLiteral("select top 1 IID,PathIID,FolderName,Comments,EstablishTime From EDepartmentFolder "
                                    "Where IID=%s "),
                     {i}));
    EXPECT_EQ(f->GetDeleteSQL(), Format(QStringLiteral("delete From EDepartmentFolder   Where IID=%s;"), {i}));
    EXPECT_EQ(f->GetRenameSQL(QStringLiteral("a'b")),
              Format(QStringLiteral("update EDepartmentFolder set  FolderName='a''b'  Where IID=%s ;"), {i}));
    // A new child names this folder as its parent and has empty remarks.
    EXPECT_EQ(f->GetNewSubFolderSQL(child, QStringLiteral("子")),
              Format(QStringLiteral("insert into EDepartmentFolder (IID,PathIID,FolderName,Comments) values (%s,%s,'子','');"),
                     {conn->GuidToSQL(child), i}));

    // The insert stores what the select reads back.
    ASSERT_EQ(conn->ExecuteTrans(f->GetInsertSQL()), S_OK);
    // The lookup goes by the folder's ID alone: its parent is a random ID for which no folder was
    // stored.
    ComPtr<IInterface> read = root->FindFolder(id);
    ASSERT_TRUE(read);
    EXPECT_EQ(T(read.get())->GetFolderName(), QStringLiteral("O'Brien"));
    EXPECT_EQ(T(read.get())->GetComments(), QStringLiteral("注'释"));
    EXPECT_EQ(T(read.get())->GetPathIID(), parent);
    // The insert does not name EstablishTime, so a value above 0 was filled in by the table
    // itself.
    EXPECT_GT(T(read.get())->GetEstablishTime().value, 0);
}

TEST_P(DBPathFolderTest, RightNumbersAndTheRightGroup)
{
    // Four codes have a right: 1, 2, 9 and 15 give 0 to 3. The rest, among them 3 between two
    // known codes and the ends 0 and 255, give -1.
    const QList<QPair<int, int>> cases{{1, 0}, {2, 1}, {9, 2}, {15, 3}, {0, -1}, {3, -1}, {16, -1}, {255, -1}};
    for (const auto& [code, right] : cases) EXPECT_EQ(root->GetRightIndex(uint8_t(code)), right) << code;
    EXPECT_TRUE(query<IAuthorityAble>(root->Identity()));
    // The folder answers the authority interface only while it is guarded, and the answer follows
    // the flag at once.
    root->guarded = false;
    EXPECT_FALSE(query<IAuthorityAble>(root->Identity()));
}

TEST_P(DBPathFolderTest, PathPartsFindRecordsAndFolders)
{
    buildTree();
    // The record lies in Low while the root is asked for it, so an items part is not limited to
    // the folder's own records.
    const TGUID record = insertRecord(QStringLiteral("X1"), lowID);
    plat::ManualClock clock(5000);
    struct Case {
        QString part;
        QString caption;  // empty: nothing found
    };
    const QString r = record.toString();
    // The keyword and the ID are read without regard to case. A malformed ID, an unknown ID, an
    // empty pair of brackets and an unknown keyword find nothing, without an error.
    const QList<Case> cases{
        {QStringLiteral("ITEMS[") + r + QStringLiteral("]"), QStringLiteral("档案X1")},
        {QStringLiteral("items[") + r.toLower() + QStringLiteral("]"), QStringLiteral("档案X1")},
        {QStringLiteral("FOLDERS[") + midID.toString() + QStringLiteral("]"), QStringLiteral("Mid")},
        {QStringLiteral("folders[not a guid]"), QString()},
        {QStringLiteral("folders[") + TGUID::create().toString() + QStringLiteral("]"), QString()},
        {QStringLiteral("items[]"), QString()},
        {QStringLiteral("wares[") + r + QStringLiteral("]"), QString()},
    };
    for (const Case& c : cases) {
        // The clock moves before each part, so the tick can only match if this very lookup
        // recorded it, including the lookups that find nothing.
        clock.advance(10);
        ComPtr<IInterface> found = root->LoadFromText(c.part);
        EXPECT_EQ(root->GetLastUseTick(), clock.now());
        ComPtr<IElement> e = query<IElement>(found);
        EXPECT_EQ(e ? e->GetCaption() : QString(), c.caption) << c.part.toStdString();
    }
}

TEST_P(DBPathFolderTest, ParentIsKeptUntilPathIIDChanges)
{
    buildTree();
    // A folder found on its own, outside its parent's list.
    ComPtr<IInterface> lone = root->FindFolder(lowID);
    TTestFolder* f = T(lone.get());
    // Calls are counted from here on, so finding the folder itself does not enter into the result.
    const int before = f->findFolderCalls;
    ComPtr<IPathFolder> p1 = f->GetParentFolder();
    ComPtr<IPathFolder> p2 = f->GetParentFolder();
    ASSERT_TRUE(p1);
    EXPECT_EQ(p1->GetCaption(), QStringLiteral("Mid"));
    EXPECT_TRUE(p1 == p2);
    // Two questions cost one lookup: the first answer is kept and given again.
    EXPECT_EQ(f->findFolderCalls, before + 1);
    // Changing the parent ID must drop the kept parent; otherwise the next question would still
    // answer Mid.
    f->SetPathIID(topID);
    EXPECT_EQ(f->GetParentFolder()->GetCaption(), QStringLiteral("Top"));
    EXPECT_EQ(f->findFolderCalls, before + 2);

    // A folder read from its parent's rows reaches that very parent.
    EXPECT_TRUE(SameObject(query<IPathFolder>(low)->GetParentFolder().get(), mid.get()));
    EXPECT_TRUE(root->IsRoot());
    EXPECT_FALSE(query<IPathFolder>(top)->IsRoot());
    EXPECT_FALSE(root->GetParentFolder());
}

// --- the element -------------------------------------------------------------------------

TEST_P(DBPathFolderTest, FolderAnswersAsANodeAndAPage)
{
    buildTree();
    TTestFolder* f = T(low.get());
    EXPECT_EQ(f->GetTypeID(), kDBPathFolderTypeID);
    EXPECT_EQ(f->GetTypeIID(), kDBPathFolderTypeIID);
    EXPECT_EQ(f->GetStatus(), 0);
    EXPECT_EQ(f->GetPageKind(), 1);
    EXPECT_EQ(f->GetTypeCaption(), QStringLiteral("文件夹"));
    // Every folder node offers to expand, sub-folders or not.
    EXPECT_TRUE(f->HasChildren());
    EXPECT_EQ(f->GetChildren()->Count(), 0);
    EXPECT_TRUE(query<ICellSet>(f->GetPageData().toInterface()));
    EXPECT_TRUE(query<IUIConnectionPoint>(low));
    EXPECT_TRUE(query<IInnerELement>(low));
    EXPECT_TRUE(query<IPrintAble>(low));

    // A Null column leaves the field as it was.
    f->SetFieldValue(2, Variant::Null());
    EXPECT_EQ(f->GetCaption(), QStringLiteral("Low"));
    f->SetFieldValue(2, Variant(QStringLiteral("L")));
    EXPECT_EQ(f->GetCaption(), QStringLiteral("L"));
}

TEST_P(DBPathFolderTest, MenusFollowTheAskingView)
{
    buildTree();
    TMenuItemDynArray items;
    // The positions matter to the tests: 0 is rename, 2 delete and 4 new folder, and
    // CommandsKeepTheViewsInStep clicks them by these numbers.
    const QStringList nodeMenu{QStringLiteral("重命名(&R)"), QStringLiteral("-"), QStringLiteral("删除(&D)"), QStringLiteral("-"),
                               QStringLiteral("新建 文件夹 (&F)")};
    for (const TGUID& kind : {IFolderView::IID, IPriorityListItem::IID}) {
        EXPECT_EQ(root->GetMenuItems(items, kind, {}), 0);
        EXPECT_EQ(menuCaptions(items), nodeMenu);
        // The root cannot be deleted. The command stays in the menu to keep the positions the
        // same, but it is disabled and has no handler.
        EXPECT_FALSE(items[2].Enabled);
        EXPECT_FALSE(items[2].OnClick);
        EXPECT_EQ(T(mid.get())->GetMenuItems(items, kind, {}), 0);
        EXPECT_TRUE(items[2].Enabled);
        EXPECT_TRUE(items[2].OnClick);
    }
    EXPECT_EQ(T(mid.get())->GetMenuItems(items, ICellView::IID, {}), 0);
    // Only the first six items are compared; for those after them it is enough that there are
    // some.
    EXPECT_EQ(menuCaptions(items).mid(0, 6),
              (QStringList{QStringLiteral("刷新(&R)"), QStringLiteral("-"), QStringLiteral("-"),
                           QStringLiteral("新建 测试档案 (&N)"), QStringLiteral("新建 文件夹 (&F)"), QStringLiteral("-")}));
    EXPECT_GT(items.size(), 6);
    EXPECT_EQ(T(mid.get())->GetMenuItems(items, IPrintAble::IID, {}), 0);
    EXPECT_EQ(items.value(0).Caption, QStringLiteral("显示列"));
    // A folder has no menu for this kind of view: the call returns 1 and also empties the array,
    // which still held the items of the print menu.
    EXPECT_EQ(T(mid.get())->GetMenuItems(items, IHtmlAble::IID, {}), 1);
    EXPECT_TRUE(items.isEmpty());
}

// The views that show a folder follow its commands without reading the tree again.
TEST_P(DBPathFolderTest, CommandsKeepTheViewsInStep)
{
    buildTree();
    ComPtr<TTestFolderView> view(new TTestFolderView);
    TTestFolderView& tree = *view;
    // The nodes are put in by hand, so any later change in the tree comes from the commands and
    // not from loading.
    QTreeWidgetItem* rootNode = tree.AddNode(nullptr, QStringLiteral("部门"), root->Identity(), -1);
    QTreeWidgetItem* midNode = tree.AddNode(rootNode, QStringLiteral("Mid"), mid.get(), -1);
    tree.AddNode(midNode, QStringLiteral("Low"), low.get(), -1);
    ComPtr<TRecordingCellView> midPage(new TRecordingCellView);
    ComPtr<TRecordingCellView> lowPage(new TRecordingCellView);
    // The tree listens to both folders, while each page listens to its own, so the recorded calls
    // tell which folder sent them.
    query<IUIConnectionPoint>(mid)->Advise(static_cast<IFolderView*>(&tree));
    query<IUIConnectionPoint>(mid)->Advise(static_cast<ICellView*>(midPage.get()));
    query<IUIConnectionPoint>(low)->Advise(static_cast<ICellView*>(lowPage.get()));
    query<IUIConnectionPoint>(low)->Advise(static_cast<IFolderView*>(&tree));
    // Both pages are loaded before any command runs, so the commands below change lists that
    // already have their rows.
    ASSERT_EQ(query<ISynchronizationAble>(mid)->Synchronize(0, nullptr), 0);
    ASSERT_EQ(query<ISynchronizationAble>(low)->Synchronize(0, nullptr), 0);
    int changes = 0;
    TMenuItemDynArray items;
    // The menu is made once and its items are clicked one after another. Each command that
    // succeeds calls back once, which makes 3 at the end.
    T(low.get())->GetMenuItems(items, IFolderView::IID, [&changes] { ++changes; });

    // Rename: the parent's views show the new name.
    answers << QStringLiteral("底层");
    items[0].OnClick(items[0]);
    EXPECT_EQ(tree.FindNode(low.get())->text(0), QStringLiteral("底层"));
    // Low is a row of Mid's page, so Mid's page is the one to be told of the new name.
    EXPECT_EQ(midPage->calls, QStringList{QStringLiteral("SyncItemCount")});
    EXPECT_EQ(changes, 1);

    // New sub-folder: a row of the page and a node under the folder's node.
    answers << QStringLiteral("更低");
    items[4].OnClick(items[4]);
    // The new folder takes its place after the records of the page.
    EXPECT_EQ(captions(query<ICellSet>(low)->GetItems().get()), (QStringList{QStringLiteral("档案L1"), QStringLiteral("更低")}));
    QTreeWidgetItem* lowNode = tree.FindNode(low.get());
    ASSERT_EQ(lowNode->childCount(), 1);
    EXPECT_EQ(lowNode->child(0)->text(0), QStringLiteral("更低"));
    // The columns come before the row count. These are also the first calls Low's page gets, so
    // the rename before did not touch it.
    EXPECT_EQ(lowPage->calls, (QStringList{QStringLiteral("RebuildColumns"), QStringLiteral("SyncItemCount")}));
    ComPtr<IInterface> lower = child(query<IFolder>(low)->GetSubFolders().get(), QStringLiteral("更低"));
    ASSERT_TRUE(lower);
    // The tree now listens to the new folder too.
    EXPECT_EQ(query<IUIConnectionPoint>(lower)->GetSinks()->Count(), 1);

    // Delete: the node goes, the parent's page drops the row.
    midPage->calls.clear();
    boxes.answer(IDYES);
    items[2].OnClick(items[2]);
    EXPECT_FALSE(tree.FindNode(low.get()));
    EXPECT_EQ(midNode->childCount(), 0);
    EXPECT_EQ(captions(query<ICellSet>(mid)->GetItems().get()), QStringList{QStringLiteral("档案M1")});
    EXPECT_EQ(midPage->calls, QStringList{QStringLiteral("SyncItemCount")});
    EXPECT_EQ(changes, 3);
    // Of the three folders built and the one added, Low and its new sub-folder are gone: 4 - 2 =
    // 2.
    EXPECT_EQ(folderRows(), 2);
}

TEST_P(DBPathFolderTest, RenamingTheRootOrAFolderNoTreeShowsTouchesNoView)
{
    buildTree();
    ComPtr<TTestFolderView> view(new TTestFolderView);
    TTestFolderView& tree = *view;
    ComPtr<TRecordingCellView> page(new TRecordingCellView);
    root->GetConnectionPoint()->Advise(static_cast<ICellView*>(page.get()));
    root->GetConnectionPoint()->Advise(static_cast<IFolderView*>(&tree));
    answers << QStringLiteral("全部部门");
    EXPECT_EQ(root->RenameCommand(), 0);
    EXPECT_EQ(root->GetCaption(), QStringLiteral("全部部门"));
    // The root is a row in no parent's page, so its rename reaches none, not even the page that
    // shows the root itself.
    EXPECT_TRUE(page->calls.isEmpty());

    // A sub-folder of a folder that no tree shows: a page row, no node.
    query<IUIConnectionPoint>(mid)->Advise(static_cast<IFolderView*>(&tree));
    answers << QStringLiteral("新");
    EXPECT_EQ(T(mid.get())->NewSubFolderCommand(), 0);
    // The tree listens to Mid but has no node for it, so there is nowhere to hang the new node and
    // the tree stays empty.
    EXPECT_EQ(tree.tree.topLevelItemCount(), 0);
    // The folder is stored all the same: three from buildTree and the new one.
    EXPECT_EQ(folderRows(), 4);
}

TEST_P(DBPathFolderTest, TheFirstRecordOfAnEmptyFolderBringsTheColumns)
{
    // The kind's ID as parent puts the folder directly under the root, where the next line looks
    // for it.
    const TGUID emptyID = insertFolder(QStringLiteral("Empty"), kKindGUID);
    ComPtr<IInterface> empty = child(subFolders(root->Identity()).get(), QStringLiteral("Empty"));
    ASSERT_TRUE(empty);
    ComPtr<basekind::TTestForm> form(new basekind::TTestForm);
    // Stands in for the user's typing: the form fills in number and name by itself.
    form->fill = [](TDBBaseElement* e) {
        e->SetField(basekind::cSN, Variant(QStringLiteral("E1")));
        e->SetField(basekind::cName, Variant(QStringLiteral("首个")));
    };
    // The folder needs the form before the new command runs, as the command takes the record's
    // values from it.
    T(empty.get())->form = form;
    ComPtr<TRecordingCellView> page(new TRecordingCellView);
    query<IUIConnectionPoint>(empty)->Advise(static_cast<ICellView*>(page.get()));
    // Loaded while it has no records, so that the one added next is the first.
    ASSERT_EQ(query<ISynchronizationAble>(empty)->Synchronize(0, nullptr), 0);
    EXPECT_EQ(T(empty.get())->NewDocumentCommand(), 0);
    // The columns have to be there before the row is counted in, so the order of the two calls is
    // part of the check.
    EXPECT_EQ(page->calls, (QStringList{QStringLiteral("RebuildColumns"), QStringLiteral("SyncItemCount")}));
    EXPECT_EQ(captions(query<ICellSet>(empty)->GetItems().get()), QStringList{QStringLiteral("首个")});
    // The record is stored with this folder as its parent, not just shown on the page.
    EXPECT_EQ(count(Format(QStringLiteral("select Count(1) From ETestKind where PathIID=%s;"), {conn->GuidToSQL(emptyID)})), 1);
}

}  // namespace

}  // namespace DBPathFolderTestFile
