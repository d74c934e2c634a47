/*
 * Checks the two lists a folder hands out, its sub folders and its documents, against rows in a
 * database. Except where a test makes its own folder, buildTree lays out Top, Mid and Low inside
 * one another with one record in each. A test then takes a list from a folder, runs a command on
 * it and compares the return code, the list in memory and the rows in the table. Prompt answers
 * and user rights are arranged before the command, prompts and message boxes are inspected after
 * it. The commands return 0 when done and 1 when refused, cancelled or stopped.
 */
#include <gtest/gtest.h>

#include "data/FolderKindFixture.h"
#include "data/opclass/CollectionOP.h"
#include "data/opclass/FolderChildCollections.h"

namespace FolderChildCollectionsTestFile {

using namespace folderkind;

namespace {

class FolderChildCollectionsTest : public FolderTreeTest {
protected:
    // Reaches the concrete sub folder list behind the interfaces, for calls the list interface is
    // not used for here. Both casts are unchecked, so the folder must be a TTestFolder. The
    // pointer is borrowed: the temporary reference is gone on return, and the caller has to keep
    // the folder alive.
    TSqlPathFolderChildFolderOP* folderList(IInterface* folder)
    {
        return static_cast<TTestFolder*>(static_cast<TFolderPageAnswer*>(query<IViewElement>(folder).get()))
            ->SqlPathFolderOp()
            ->SubFolderList();
    }
};

ZELVO_ON_BOTH_ENGINES(FolderChildCollectionsTest);

TEST_P(FolderChildCollectionsTest, ListsReadTheFoldersRowsThroughTheFolderContract)
{
    // Top ends up with two sub folders and two records. Another is inserted after Mid but expected
    // before it, so the list does not stand in order of insertion.
    buildTree();
    insertRecord(QStringLiteral("T2"), topID);
    const TGUID other = insertFolder(QStringLiteral("Another"), topID);
    ComPtr<IFolderChildCollection> folders = subFolders(top.get());
    ComPtr<IFolderChildCollection> docs = documents(top.get());
    EXPECT_EQ(captions(folders->GetItems().get()), (QStringList{QStringLiteral("Another"), QStringLiteral("Mid")}));
    EXPECT_EQ(captions(docs->GetItems().get()), (QStringList{QStringLiteral("档案T1"), QStringLiteral("档案T2")}));

    // What the SQL list asks, and the texts of each list.
    ComPtr<ISqlCollection> sqlFolders = query<ISqlCollection>(folders);
    ComPtr<ISqlCollection> sqlDocs = query<ISqlCollection>(docs);
    ASSERT_TRUE(sqlFolders && sqlDocs);
    // The two lists differ here: the folder list has no count statement and its NewItem without
    // arguments gives nothing, while the document list answers with a real statement.
    EXPECT_EQ(sqlFolders->GetListCountSQL(), QString());
    EXPECT_TRUE(IsStatement(sqlDocs->GetListCountSQL()));
    EXPECT_FALSE(sqlFolders->NewItem());
    // A list answers with the caption and the ID of the folder it belongs to; only the type and
    // kind captions tell the two lists of one folder apart.
    EXPECT_EQ(folders->GetCaption(), QStringLiteral("Top"));
    EXPECT_EQ(folders->GetTypeCaption(), QStringLiteral("文件夹"));
    EXPECT_EQ(docs->GetTypeCaption(), QStringLiteral("内容"));
    EXPECT_EQ(folders->GetKindCaption(), QStringLiteral("文件夹"));
    EXPECT_EQ(docs->GetKindCaption(), QStringLiteral("测试档案"));
    EXPECT_TRUE(folders->IsModifiable());
    EXPECT_EQ(folders->GetID(), topID);
    ComPtr<IInterface> found = sqlFolders->FindItem(other);
    ASSERT_TRUE(found);
    EXPECT_EQ(query<IElement>(found)->GetCaption(), QStringLiteral("Another"));

    // The lists serve the list machinery: cellset, columns, search.
    ComPtr<ICellSet> cells = query<ICellSet>(docs);
    ASSERT_TRUE(cells);
    EXPECT_EQ(cells->GetItems()->Count(), 2);
    EXPECT_TRUE(query<IColumnsAble>(docs));
    ComPtr<IInterface> hit;
    // FindByID returns 0 for a hit and hands the object out through its second argument. The hit
    // has to be the list's own second entry.
    EXPECT_EQ(docs->GetFilterItems()->FindByID(query<IUniqueObject>(docs->GetItems()->Get(1))->GetID(), hit), 0);
    EXPECT_TRUE(SameIdentity(hit.get(), docs->GetItems()->Get(1).get()));
}

TEST_P(FolderChildCollectionsTest, ANewSubFolderIsProposedAFreeName)
{
    struct Case {
        QStringList present;
        QString proposal;
    };
    // The lowest free number wins, with the bare name counting as number one. When the bare name
    // and (3) are taken, the gap at (2) is filled; when only (2) is taken, the bare name is
    // proposed.
    const QList<Case> cases{
        {{}, QStringLiteral("新建文件夹")},
        {{QStringLiteral("新建文件夹")}, QStringLiteral("新建文件夹(2)")},
        {{QStringLiteral("新建文件夹"), QStringLiteral("新建文件夹(2)")}, QStringLiteral("新建文件夹(3)")},
        {{QStringLiteral("新建文件夹(2)")}, QStringLiteral("新建文件夹")},
        {{QStringLiteral("新建文件夹"), QStringLiteral("新建文件夹(3)")}, QStringLiteral("新建文件夹(2)")},
    };
    buildTree();
    for (const Case& c : cases) {
        // Every case gets a parent of its own, so names from one case cannot take numbers in the
        // next. The parents share the caption P, which is why they are looked up by ID.
        const TGUID parent = insertFolder(QStringLiteral("P"), topID);
        for (const QString& name : c.present) insertFolder(name, parent);
        ComPtr<IInterface> p = root->FindFolder(parent);
        // The returned list is not needed; the call is made for its effect on the folder before
        // the name is asked for.
        subFolders(p.get());
        EXPECT_EQ(folderList(p.get())->FreeFolderName(), c.proposal) << c.present.join(',').toStdString();
    }
}

TEST_P(FolderChildCollectionsTest, NewSubFolderIsWrittenUnderItsParentAndJoinsTheList)
{
    buildTree();
    ComPtr<IFolderChildCollection> list = subFolders(mid.get());
    // Queued text is what the name prompt will return, so it has to be there before NewItem runs.
    answers << QStringLiteral("新的");
    ComPtr<IInterface> made;
    EXPECT_EQ(list->NewItem(made), 0);
    ASSERT_TRUE(made);
    ASSERT_TRUE(query<IFolder>(made));
    // The third entry of a recorded prompt is the text it offered. Mid holds only Low, so the bare
    // name is free.
    EXPECT_EQ(prompts.last()[2], QStringLiteral("新建文件夹"));
    const TGUID id = query<IUniqueObject>(made)->GetID();
    // Read from the table, not from the object. The upper case makes the comparison independent of
    // how an engine spells a GUID.
    EXPECT_EQ(VarToStr(conn->QueryValue(Format(QStringLiteral("select PathIID From EDepartmentFolder where IID=%s;"),
                                               {conn->GuidToSQL(id)}))).toUpper(),
              midID.toString());
    EXPECT_EQ(VarToStr(conn->QueryValue(Format(QStringLiteral("select Comments From EDepartmentFolder where IID=%s;"),
                                               {conn->GuidToSQL(id)}))),
              QString());
    EXPECT_EQ(captions(list->GetItems().get()), (QStringList{QStringLiteral("Low"), QStringLiteral("新的")}));
    // The new folder knows its parent and its path.
    EXPECT_EQ(query<IInFolderElement>(made)->GetPath(), QStringLiteral("部门\\Top\\Mid\\新的"));

    answers << QString();  // cancelled
    // An empty answer counts as cancel. The variable still holds the folder made above, so finding
    // it empty shows that NewItem clears it. Four rows remain: the three of the tree and the one
    // just made.
    EXPECT_EQ(list->NewItem(made), 1);
    EXPECT_FALSE(made);
    EXPECT_EQ(folderRows(), 4);
}

TEST_P(FolderChildCollectionsTest, DeleteAllStopsAtTheFirstRefusalCountedFromTheEnd)
{
    const TGUID folder = insertFolder(QStringLiteral("F"), kKindGUID);
    // Only R3 is built in, and so refuses to be deleted.
    for (int i = 1; i <= 5; ++i) insertRecord(QStringLiteral("R%1").arg(i), folder, i == 3);
    ComPtr<IInterface> f = root->FindFolder(folder);
    ComPtr<IFolderChildCollection> docs = documents(f.get());
    QString reason;
    // Working from the end, R5 and R4 go, R3 refuses, and R1 and R2 are never reached: three rows
    // stay. The cause comes back in reason and no box is shown, which leaves telling the user to
    // the caller.
    EXPECT_EQ(docs->DeleteAll(reason), 1);
    EXPECT_EQ(reason, QStringLiteral("系统内置数据"));
    EXPECT_EQ(count(QStringLiteral("select Count(1) From ETestKind where Status=0;")), 3);
    EXPECT_EQ(boxes.count(), 0);
    // The deleted records left the list on their own; the rest stay.
    EXPECT_EQ(captions(docs->GetItems().get()),
              (QStringList{QStringLiteral("档案R1"), QStringLiteral("档案R2"), QStringLiteral("档案R3")}));
}

TEST_P(FolderChildCollectionsTest, RemoveAndAttachWorkByIdentity)
{
    buildTree();
    ComPtr<IFolderChildCollection> docs = documents(mid.get());
    ComPtr<IInterface> m1 = docs->GetItems()->Get(0);
    // Another object for the same record.
    ComPtr<IInterface> again = root->LoadElement(query<IUniqueObject>(m1)->GetID());
    ComPtr<IInterfaceList> items = NewInterfaceList();
    items->Add(again.get());
    // The list holds m1 but is given another object for the same record, so the entry must be
    // matched by the record's ID and not by pointer.
    EXPECT_EQ(docs->RemoveItems(items.get()), 0);
    EXPECT_EQ(docs->GetItems()->Count(), 0);
    EXPECT_EQ(docs->AttachItems(items.get()), 0);
    EXPECT_EQ(docs->GetItems()->Count(), 1);
    // The list is among the record's containers.
    ComPtr<IInterfaceList> parents = query<IInnerELement>(again)->GetParents();
    // Only one of the containers has to be a child list; how many others there are, and in which
    // order, does not matter.
    bool listed = false;
    for (int i = 0; i < parents->Count(); ++i) listed |= bool(query<IFolderChildCollection>(parents->Get(i)));
    EXPECT_TRUE(listed);
    // Removing and attaching change the list only, so the table keeps its three records.
    EXPECT_EQ(count(QStringLiteral("select Count(1) From ETestKind;")), 3);
}

TEST_P(FolderChildCollectionsTest, NewRecordsAreEnteredInTheKindsFormAndAskTheNewRight)
{
    buildTree();
    ComPtr<basekind::TTestForm> form(new basekind::TTestForm);
    int n = 0;
    // Plays the user typing into the form. The counter gives each record its own number and name.
    form->fill = [&n](TDBBaseElement* e) {
        ++n;
        e->SetField(basekind::cSN, Variant(QStringLiteral("N%1").arg(n)));
        e->SetField(basekind::cName, Variant(QStringLiteral("新档案%1").arg(n)));
    };
    // The form belongs to this one folder object, so it is set on Low before Low's document list
    // is asked for a new record.
    static_cast<TTestFolder*>(static_cast<TFolderPageAnswer*>(query<IViewElement>(low).get()))->form = form;
    ComPtr<IFolderChildCollection> docs = documents(low.get());

    // Without the new right (right 0): refused, no form opens.
    user->held.removeAll(qMakePair(basekind::kRightGroup, 0));
    ComPtr<IInterface> made;
    EXPECT_EQ(docs->NewItem(made), 1);
    EXPECT_FALSE(made);
    EXPECT_TRUE(form->calls.isEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("用户 zhang 没有权限进行 新建测试档案 操作,操作取消!\r\n\r\n"
                                                "请联系管理员调整权限或以其他用户登陆。"));
    EXPECT_EQ(boxes.last().flags, 64);

    // With it: two records entered one after the other.
    user->held << qMakePair(basekind::kRightGroup, 0);
    form->answer = kEditUISaved | kEditUIGoOn;
    int runs = 0;
    // A copy is needed because the member is replaced next; calling form->fill from inside the new
    // function would call itself without end.
    const auto fill = form->fill;
    form->fill = [&](TDBBaseElement* e) {
        fill(e);
        // Dropping the go-on flag ends the series, so two records are expected in all. They are
        // numbered 1 and 2 because the refused attempt never ran the form.
        if (++runs == 1) form->answer = kEditUISaved;
    };
    EXPECT_EQ(docs->NewItem(made), 0);
    // After a series the result is a list of the new records, not a single record.
    ComPtr<IInterfaceList> list = query<IInterfaceList>(made);
    ASSERT_TRUE(list);
    EXPECT_EQ(captions(list.get()), (QStringList{QStringLiteral("新档案1"), QStringLiteral("新档案2")}));
    EXPECT_EQ(captions(docs->GetItems().get()),
              (QStringList{QStringLiteral("档案L1"), QStringLiteral("新档案1"), QStringLiteral("新档案2")}));
    EXPECT_EQ(count(Format(QStringLiteral("select Count(1) From ETestKind where PathIID=%s;"), {conn->GuidToSQL(lowID)})), 3);
}

}  // namespace

}  // namespace FolderChildCollectionsTestFile
