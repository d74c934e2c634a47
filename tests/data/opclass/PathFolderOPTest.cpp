/*
 * Checks the folder object itself: loading, renaming, columns, path, rights and deleting. Folders
 * come from the tree Top, Mid, Low or from rows the tests insert, and results are compared with
 * the tables as well as with the objects. A folder offers two deletes, one for its own row and one
 * for the whole tree under it, and much of the code tells their rules apart. Both work from what
 * was last read, so tests that change rows behind the objects read the documents again when the
 * change should be seen. A refusal or cancel returns 1, a failed statement E_FAIL.
 */
#include <gtest/gtest.h>

#include "data/FolderKindFixture.h"
#include "data/opclass/FolderChildCollections.h"

namespace PathFolderOPTestFile {

using namespace folderkind;

namespace {

class PathFolderOPTest : public FolderTreeTest {
protected:
    int records() { return rows(); }
    // Asks the table and not the folder object, so a test can tell a stored name from one that is
    // only shown.
    QString folderName(const TGUID& id)
    {
        return VarToStr(conn->QueryValue(
            Format(QStringLiteral("select FolderName From EDepartmentFolder where IID=%s;"), {conn->GuidToSQL(id)})));
    }
    // F and D reach two interfaces of the same folder, and both have a Delete. The one behind F
    // removes the folder's own row and refuses when there are contents; the one behind D takes
    // everything below as well. Passing true to Delete keeps it silent.
    static ComPtr<IFolder> F(IInterface* folder) { return query<IFolder>(folder); }
    static ComPtr<IDelAble> D(IInterface* folder) { return query<IDelAble>(folder); }
};

ZELVO_ON_BOTH_ENGINES(PathFolderOPTest);

// --- loading and renaming --------------------------------------------------------------

TEST_P(PathFolderOPTest, LoadsTheFolderRowAndTellsAMissingRow)
{
    // The kind's GUID serves as the parent ID here, and the folder is then found from the root.
    const TGUID id = insertFolder(QStringLiteral("配件"), kKindGUID);
    ComPtr<IInterface> f = root->FindFolder(id);
    ASSERT_TRUE(f);
    EXPECT_EQ(query<IElement>(f)->GetCaption(), QStringLiteral("配件"));
    ComPtr<ISynchronizationAble> loader = F(f.get())->GetSynchronization();
    EXPECT_EQ(loader->IsSynchronized(), 1);
    EXPECT_EQ(query<IPathFolder>(f)->IsRoot(), false);
    EXPECT_EQ(loader->Synchronize(1, nullptr), 1);

    // An ID without a row gives no object at all, not an empty folder.
    EXPECT_FALSE(root->FindFolder(TGUID::create()));
}

TEST_P(PathFolderOPTest, RenameWritesTheNameAndKeepsTheOldOneWhenTheStatementFails)
{
    buildTree();
    EXPECT_EQ(F(mid.get())->Rename(QStringLiteral("中层")), 0);
    EXPECT_EQ(folderName(midID), QStringLiteral("中层"));
    EXPECT_EQ(query<IElement>(mid)->GetCaption(), QStringLiteral("中层"));

    // A folder over a table that is not there: the statement fails and the
    // folder keeps showing the name the table holds.
    static const TBaseElementKind noTable = [] {
        // The folder is given a pointer to this kind, so the kind has to outlive it; being static
        // it does, and it is built once however often the test runs.
        TBaseElementKind k = basekind::MakeKind();
        k.FolderTable = QStringLiteral("ENoSuchFolder");
        return k;
    }();
    // There is no row to load from, so the fields are set by hand.
    ComPtr<TTestFolder> broken(new TTestFolder(&noTable));
    broken->SetAccountBook(book.get());
    broken->SetID(TGUID::create());
    broken->SetPathIID(kKindGUID);
    broken->SetFolderName(QStringLiteral("旧"));
    // E_FAIL sets a failed statement apart from the 1 of a refusal or cancel.
    EXPECT_EQ(query<IFolder>(broken->Identity())->Rename(QStringLiteral("新")), E_FAIL);
    EXPECT_EQ(broken->GetCaption(), QStringLiteral("旧"));
}

TEST_P(PathFolderOPTest, RenameWithPromptOffersTheCurrentNameAndCancelChangesNothing)
{
    buildTree();
    answers << QString();  // cancel
    EXPECT_EQ(F(low.get())->RenameWithPrompt(), 1);
    // One prompt was shown, with title, question and the current name as the offered text.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], (QStringList{QStringLiteral("文件夹名称"), QStringLiteral("请输入新的文件夹名称"), QStringLiteral("Low")}));
    EXPECT_EQ(folderName(lowID), QStringLiteral("Low"));

    answers << QStringLiteral("底层");
    EXPECT_EQ(F(low.get())->RenameWithPrompt(), 0);
    EXPECT_EQ(folderName(lowID), QStringLiteral("底层"));
}

TEST_P(PathFolderOPTest, HostileNamesAreStoredAsTyped)
{
    buildTree();
    // These names hold characters that could end or change a quoted SQL text: apostrophes, a
    // semicolon with a comment mark, backslashes, full width quotes, and a name of nothing but two
    // apostrophes.
    const QStringList names{QStringLiteral("O'Brien"), QStringLiteral("x'); delete from EDepartmentFolder; --"),
                            QStringLiteral("a\\b\\'c"), QStringLiteral("‘引号’ ＇全角＇"), QStringLiteral("''")};
    for (const QString& name : names) {
        EXPECT_EQ(F(mid.get())->Rename(name), 0) << name.toStdString();
        EXPECT_EQ(folderName(midID), name);
        // The same name also goes through the prompt for a new folder, since that writes with an
        // insert where a rename writes with an update.
        answers << name;
        ComPtr<IInterface> made;
        EXPECT_EQ(F(low.get())->GetSubFolders()->NewItem(made), 0);
        ASSERT_TRUE(made);
        EXPECT_EQ(folderName(query<IUniqueObject>(made)->GetID()), name);
    }
    // Three folders of the tree plus one for each of the five names make eight. The count also
    // shows that the delete written inside the second name was stored as text and not run.
    EXPECT_EQ(folderRows(), 3 + int(names.size()));
}

TEST_P(PathFolderOPTest, FolderCommandsAskTheRightsOfTheTree)
{
    buildTree();
    // With no rights held, each of the five commands below must be refused with one box of its
    // own.
    user->held.clear();

    EXPECT_EQ(F(mid.get())->Rename(QStringLiteral("x")), 1);
    // This answer is never used: the right is checked before the prompt opens, so no prompt is
    // recorded.
    answers << QStringLiteral("y");
    EXPECT_EQ(F(mid.get())->RenameWithPrompt(), 1);
    EXPECT_TRUE(prompts.isEmpty());
    ComPtr<IInterface> made;
    EXPECT_EQ(F(mid.get())->GetSubFolders()->NewItem(made), 1);
    EXPECT_FALSE(made);
    EXPECT_EQ(F(low.get())->Delete(false), 1);
    EXPECT_EQ(D(mid.get())->Delete(false), 1);

    EXPECT_EQ(folderName(midID), QStringLiteral("Mid"));
    EXPECT_EQ(folderRows(), 3);
    EXPECT_EQ(records(), 3);
    ASSERT_EQ(boxes.count(), 5);
    EXPECT_EQ(boxes.asked()[0].text,
              QStringLiteral("用户 zhang 没有权限进行 重命名文件夹 操作,操作取消!\r\n\r\n请联系管理员调整权限或以其他用户登陆。"));
    // The tree delete puts the missing right into its own message as the reason, while the rename
    // shows the plain text about rights.
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("无法删除 Mid :没有权限进行删除操作\r\n\r\n请检查文件夹中内容是否可删除"));
    // The rights asked: rename (1), new (0), delete (2) of the tree's group.
    EXPECT_TRUE(user->asked.contains(qMakePair(basekind::kRightGroup, 1)));
    EXPECT_TRUE(user->asked.contains(qMakePair(basekind::kRightGroup, 0)));
    EXPECT_TRUE(user->asked.contains(qMakePair(basekind::kRightGroup, 2)));
}

// --- columns and path ---------------------------------------------------------------------

TEST_P(PathFolderOPTest, ColumnsDescribeTheFolderAsItsListsStand)
{
    buildTree();
    ComPtr<IFolder> f = F(mid.get());
    EXPECT_EQ(f->GetColumnCount(), 5);
    QStringList captions;
    // The loop goes one step past both ends of the columns 0 to 4; an index outside them gives an
    // empty text and does not fail.
    for (int c = -1; c <= 5; ++c) captions << f->GetColumnCaption(c);
    EXPECT_EQ(captions, (QStringList{QString(), QStringLiteral("名称"), QStringLiteral("类型"), QStringLiteral("子文件夹"),
                                     QStringLiteral("子测试档案"), QStringLiteral("路径"), QString()}));
    // Not read yet: no documents is an empty text, not 0.
    EXPECT_EQ(f->GetColumnValue(3).toString(), QString());
    EXPECT_EQ(f->GetColumnValue(2).toInt(), 1);
    // Called for its effect: once the documents are read, column 3 changes from empty to 1, for
    // the record M1.
    documents(mid.get());
    EXPECT_EQ(f->GetColumnValue(0).toString(), QStringLiteral("Mid"));
    EXPECT_EQ(f->GetColumnValue(1).toString(), QStringLiteral("文件夹"));
    EXPECT_EQ(f->GetColumnValue(3).toInt(), 1);
    EXPECT_EQ(f->GetColumnValue(4).toString(), QStringLiteral("部门\\Top\\Mid"));
    EXPECT_EQ(f->GetColumnValue(9).toString(), QString());
    EXPECT_EQ(f->GetColumnImageIndex(3), 0);
    EXPECT_EQ(f->GetColumnImageIndex(4), -1);
}

TEST_P(PathFolderOPTest, PathRunsFromTheRootAndStopsOnACircle)
{
    buildTree();
    EXPECT_EQ(query<IInFolderElement>(low)->GetPath(), QStringLiteral("部门\\Top\\Mid\\Low"));
    EXPECT_EQ(query<IInFolderElement>(low)->GetName(), QStringLiteral("Low"));
    EXPECT_EQ(query<IInFolderElement>(root->Identity())->GetPath(), QStringLiteral("部门"));

    // Rows edited by hand into a circle: A's parent is B, B's parent is A.
    const TGUID a = TGUID::create();
    const TGUID b = insertFolder(QStringLiteral("B"), a);
    // Written as plain SQL because A must carry the ID that B already points to, while
    // insertFolder chooses an ID itself.
    ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into EDepartmentFolder (IID,PathIID,FolderName,Comments) "
                                                  "values (%s,%s,'A','');"),
                                   {conn->GuidToSQL(a), conn->GuidToSQL(b)})),
              S_OK);
    ComPtr<IInterface> fa = root->FindFolder(a);
    // The walk goes from A up to B, meets A again and stops. The root is never reached, so its
    // caption is missing from the front of the path.
    EXPECT_EQ(query<IInFolderElement>(fa)->GetPath(), QStringLiteral("B\\A"));
}

// --- deleting --------------------------------------------------------------------------

TEST_P(PathFolderOPTest, OwnRowDeleteRefusesTheRootAndAFolderWithContents)
{
    buildTree();
    // Low still holds the record L1, which is enough to refuse; the question about deleting is not
    // asked.
    EXPECT_EQ(F(low.get())->Delete(false), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("文件夹Low不为空"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("删除文件夹提示"));
    EXPECT_EQ(boxes.last().flags, 64);

    EXPECT_EQ(F(root->Identity())->Delete(false), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("根目录不能删除"));
    // The silent delete refuses the root as well but shows nothing, so the box count stays at the
    // two from before.
    EXPECT_EQ(D(root->Identity())->Delete(true), 1);
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(folderRows(), 3);
}

TEST_P(PathFolderOPTest, EmptyFolderIsDeletedAfterOneQuestionAndLeavesItsParentsLists)
{
    buildTree();
    const TGUID emptyID = insertFolder(QStringLiteral("Empty"), midID);
    ComPtr<IFolderChildCollection> siblings = subFolders(mid.get());
    ComPtr<IInterface> empty = child(siblings.get(), QStringLiteral("Empty"));
    ASSERT_TRUE(empty);
    ComPtr<ICellSet> page = query<ICellSet>(mid);
    // Fills Mid's page, which shows sub folders and records in one list. Siblings and page are
    // both held from before the delete, so the checks at the end show that each of them drops the
    // folder without being read again.
    ASSERT_EQ(query<ISynchronizationAble>(mid)->Synchronize(0, nullptr), 0);
    EXPECT_EQ(captions(page->GetItems().get()),
              (QStringList{QStringLiteral("Empty"), QStringLiteral("Low"), QStringLiteral("档案M1")}));

    // The folder's own row: the long question.
    boxes.answer(IDNO);
    EXPECT_EQ(F(empty.get())->Delete(false), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("确认删除文件夹Empty\r\n警告:该删除操作将不可恢复!"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("确认文件夹删除"));
    EXPECT_EQ(boxes.last().flags, 52);
    // Forgets the first question, so that the count below covers the second delete alone.
    boxes.clear();

    // The delete command: one short question.
    boxes.answer(IDYES);
    // The tree delete also removes the folder's own row, yet it must not bring up the long
    // question on top of its own.
    EXPECT_EQ(D(empty.get())->Delete(false), 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("确认删除Empty"));
    EXPECT_EQ(count(Format(QStringLiteral("select Count(1) From EDepartmentFolder where IID=%s;"), {conn->GuidToSQL(emptyID)})), 0);
    EXPECT_EQ(captions(siblings->GetItems().get()), QStringList{QStringLiteral("Low")});
    EXPECT_EQ(captions(page->GetItems().get()), (QStringList{QStringLiteral("Low"), QStringLiteral("档案M1")}));
}

TEST_P(PathFolderOPTest, TreeDeleteTakesEverythingInOneGo)
{
    buildTree();
    // The list and the record are taken before the delete and held through it, because afterwards
    // they can no longer be read from the tables.
    ComPtr<IFolderChildCollection> topLevel = root->SqlPathFolderOp()->GetSubFolders();
    ComPtr<IInterface> m1 = documents(mid.get())->GetItems()->Get(0);

    boxes.answer(IDYES);
    // One answer covers all three levels: three folders and three records go after a single
    // question that names only Top.
    EXPECT_EQ(D(top.get())->Delete(false), 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("确认删除Top"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("确认文件夹删除"));
    EXPECT_EQ(boxes.last().flags, 36);
    EXPECT_EQ(folderRows(), 0);
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(topLevel->GetItems()->Count(), 0);
    // The held object outlives its row and shows by its status that it was deleted.
    EXPECT_EQ(query<ISqlBaseElement>(m1)->GetStatus(), -2);
}

// Whatever stops the delete, nothing of the tree is deleted. The cases run
// one after the other on one tree, each arranging what stops it.
TEST_P(PathFolderOPTest, TreeDeleteStoppedDeepInsideDeletesNothing)
{
    // With true, the record in Low is built in and may not be deleted.
    buildTree(true);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString reason;  // empty: the database refused, nothing is shown
        int result;
    };
    // The order matters. The first case needs the built-in record as buildTree left it. The second
    // lifts that mark, so that the delete gets past the check, and then renames the folder table
    // away, so that the statement for the folders fails.
    const QList<Case> cases{
        {"built-in record three levels down", [] {}, QStringLiteral("Top->Mid->Low->系统内置数据"), 1},
        {"the database refuses the folders' rows",
         [this] {
             ASSERT_EQ(conn->Execute(QStringLiteral("update ETestKind set Inherited=0;")), S_OK);
             ASSERT_EQ(conn->Execute(QStringLiteral("alter table EDepartmentFolder rename to EKeptFolder;")), S_OK);
         },
         QString(), E_FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // The mark is kept in the objects that were read, so the records are read again after each
        // change to the table.
        for (const ComPtr<IInterface>& f : {top, mid, low}) documents(f.get());
        boxes.clear();
        boxes.answer(IDYES);
        EXPECT_EQ(D(top.get())->Delete(false), c.result);
        // The reason names the folders on the way down, joined by arrows, and ends with the
        // record's own refusal. The single box shows that the check comes before the question: the
        // queued yes is not asked for.
        if (!c.reason.isEmpty()) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().text,
                      QStringLiteral("无法删除 Top :") + c.reason + QStringLiteral("\r\n\r\n请检查文件夹中内容是否可删除"));
            EXPECT_EQ(boxes.last().caption, QStringLiteral("删除文件夹提示"));
            EXPECT_EQ(boxes.last().flags, 16);
        }
        // In the second case it is the folder statement that fails, and the records must still all
        // be there. The lists must keep their entries too.
        EXPECT_EQ(records(), 3);
        EXPECT_EQ(root->SqlPathFolderOp()->GetSubFolders()->GetItems()->Count(), 1);
        EXPECT_EQ(documents(low.get())->GetItems()->Count(), 1);
    }
    // The table gets its name back before its rows can be counted, which is why the folder count
    // stands outside the loop.
    ASSERT_EQ(conn->Execute(QStringLiteral("alter table EKeptFolder rename to EDepartmentFolder;")), S_OK);
    EXPECT_EQ(folderRows(), 3);
}

// Another user files a record in a folder of the tree after it was read: the
// delete does not leave that record without its folder.
TEST_P(PathFolderOPTest, ARecordFiledMeanwhileStopsTheTreeDelete)
{
    buildTree();
    // Fixes what the delete believes to be there: one record in each folder. L2 is added after
    // that and makes four in the table.
    for (const ComPtr<IInterface>& f : {top, mid, low}) documents(f.get());
    insertRecord(QStringLiteral("L2"), lowID);
    boxes.answer(IDYES);
    EXPECT_EQ(D(top.get())->Delete(false), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("该单据已被其它操作员更改\r\n操作已被中止!"));
    EXPECT_EQ(records(), 4);
    EXPECT_EQ(folderRows(), 3);
    EXPECT_EQ(root->SqlPathFolderOp()->GetSubFolders()->GetItems()->Count(), 1);

    // The folder's own row alone: Late read empty, a record filed since.
    const TGUID lateID = insertFolder(QStringLiteral("Late"), lowID);
    ComPtr<IInterface> late = child(subFolders(low.get()).get(), QStringLiteral("Late"));
    ASSERT_TRUE(late);
    documents(late.get());
    insertRecord(QStringLiteral("X9"), lateID);
    boxes.answer(IDYES);
    // As far as the folder knows it is empty, so it is not refused for its contents. The change is
    // only found against the table, after the question.
    EXPECT_EQ(F(late.get())->Delete(false), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("该单据已被其它操作员更改\r\n操作已被中止!"));
    EXPECT_EQ(folderRows(), 4);

    // Read again, the tree goes with the new records.
    for (const ComPtr<IInterface>& f : {top, mid, low, late}) documents(f.get());
    boxes.answer(IDYES);
    EXPECT_EQ(D(top.get())->Delete(false), 0);
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(folderRows(), 0);
}

TEST_P(PathFolderOPTest, SilentTreeDeleteAsksNothingAndRefusesQuietly)
{
    buildTree(true);
    QString reason;
    // CanDelete gives the same path of names that the box would show, but only through its
    // argument.
    EXPECT_FALSE(D(top.get())->CanDelete(reason));
    EXPECT_EQ(reason, QStringLiteral("Top->Mid->Low->系统内置数据"));
    EXPECT_EQ(D(top.get())->Delete(true), 1);
    EXPECT_EQ(boxes.count(), 0);

    ASSERT_EQ(conn->Execute(QStringLiteral("update ETestKind set Inherited=0;")), S_OK);
    // The records were read as built in: read again, they may go.
    for (const ComPtr<IInterface>& f : {top, mid, low}) documents(f.get());
    EXPECT_TRUE(D(top.get())->CanDelete(reason));
    // The variable still held the earlier refusal, so this shows that CanDelete empties it on
    // success.
    EXPECT_EQ(reason, QString());
    EXPECT_EQ(D(top.get())->Delete(true), 0);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(folderRows(), 0);
}

TEST_P(PathFolderOPTest, AControllerWithoutTheFolderContractIsRefused)
{
    // A record's controller stands in for one that is not a folder. Holding the reference keeps it
    // alive while the constructors get the bare pointer.
    ComPtr<IElement> record = query<IElement>(static_cast<IViewElement*>(element().get()));
    EXPECT_THROW(TSQLPathFolderOP{record.get()}, EAssertionFailed);
    // The outer parentheses are needed: without them the macro would take the comma between the
    // two arguments as its own separator.
    EXPECT_THROW((TSqlPathFolderChildFolderOP{record.get(), nullptr}), EAssertionFailed);
}

}  // namespace

}  // namespace PathFolderOPTestFile
