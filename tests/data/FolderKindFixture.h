#pragma once

// A small folder kind for the tests of the folder trees: folders in the
// book's EDepartmentFolder table, records of the basic-data test kind
// (ETestKind) filed in them, a root folder standing for the kind (its ID is
// the kind's GUID, top-level folders name it as PathIID), scripted message
// boxes and folder-name prompts, and views that record what they are told.

#include <QTreeWidget>

#include "data/BaseKindFixture.h"
#include "data/SpecificDBPathFolder.h"
#include "data/opclass/PathFolderOP.h"

namespace folderkind {

using basekind::TTestKindElement;

using basekind::kKindGUID;

// The kind's folder with the hooks of the tests: its right group can be
// switched off, FindFolder is counted, and the records made in it get the
// test's entry form. Its folders are of this class too.
class TTestFolder : public TSpecificDBPathFolder {
public:
    explicit TTestFolder(const TBaseElementKind* kind = &basekind::kKind) : TSpecificDBPathFolder(kind) {}
    ZELVO_CLASS(TTestFolder)

    TGUID GetAuthorityIID() override { return guarded ? TSpecificDBPathFolder::GetAuthorityIID() : TGUID(); }
    ComPtr<IInterface> FindFolder(const TGUID& id) override
    {
        ++findFolderCalls;
        return TSpecificDBPathFolder::FindFolder(id);
    }
    ComPtr<IInterface> NewElement() override
    {
        ComPtr<IInterface> made = TSpecificDBPathFolder::NewElement();
        if (auto* e = dynamic_cast<TTestKindElement*>(static_cast<IViewElement*>(query<IViewElement>(made).get())))
            e->form = form;
        return made;
    }

    bool guarded = true;
    int findFolderCalls = 0;
    // The entry form of the records made in this folder.
    ComPtr<IInterface> form;

protected:
    ComPtr<TSpecificDBPathFolder> NewFolder() override
    {
        ComPtr<TTestFolder> f(new TTestFolder(Kind()));
        f->guarded = guarded;
        f->form = form;
        return ComPtr<TSpecificDBPathFolder>(f.get());
    }
};

// A list view that records what it was told.
class TRecordingCellView : public Implements<TInterfacedObject, ICellView> {
public:
    ZELVO_CLASS(TRecordingCellView)
    ComPtr<IInterfaceList> GetSelectedElements() override { return NewInterfaceList(); }
    ComPtr<ICellSet> GetCellSet() override { return nullptr; }
    void SyncItemCount() override { calls << QStringLiteral("SyncItemCount"); }
    void RebuildColumns() override { calls << QStringLiteral("RebuildColumns"); }
    QStringList calls;
};

// A folder tree over a real tree widget; a node's element is kept in the
// node's data as the element's ID text.
class TTestFolderView : public Implements<TInterfacedObject, IFolderView> {
public:
    ZELVO_CLASS(TTestFolderView)
    QTreeWidgetItem* FindNode(IInterface* element) override
    {
        ComPtr<IUniqueObject> u = query<IUniqueObject>(element);
        if (!u) return nullptr;
        const QString id = u->GetID().toString();
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == id) return *it;
        return nullptr;
    }
    ComPtr<IImageListManager> GetImageListManager() override { return nullptr; }
    QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& caption, IInterface* element, int) override
    {
        auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
        node->setText(0, caption);
        ComPtr<IUniqueObject> u = query<IUniqueObject>(element);
        node->setData(0, Qt::UserRole, u ? u->GetID().toString() : QString());
        return node;
    }
    QTreeWidget tree;
};

// A fresh book with the record table, a user holding the record right
// (right 1) and the folder rights 0 (new), 1 (rename) and 2 (delete), the
// kind's root folder, scripted boxes and prompts.
class FolderTreeTest : public basekind::BaseKindTest {
protected:
    void SetUp() override
    {
        basekind::BaseKindTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        user->held << qMakePair(basekind::kRightGroup, 0) << qMakePair(basekind::kRightGroup, 2);
        m_previousPrompt = SetFolderNamePrompt([this](const QString& caption, const QString& text, QString& value) {
            prompts << QStringList{caption, text, value};
            if (answers.isEmpty()) return false;
            const QString answer = answers.takeFirst();
            if (answer.isNull()) return false;
            value = answer;
            return true;
        });
        root = ComPtr<TTestFolder>(new TTestFolder);
        root->SetAccountBook(book.get());
        root->SetID(basekind::kKind.ManagerIID);
        root->SetFolderName(QStringLiteral("部门"));
    }
    void TearDown() override
    {
        SetFolderNamePrompt(m_previousPrompt);
        // The folders let go of their cached parents before the book goes.
        if (book) {
            ComPtr<IInterfaceList> attached = book->GetAttachedObjects();
            QList<ComPtr<IInterface>> objects;
            for (int i = 0; i < attached->Count(); ++i) objects << attached->Get(i);
            for (const ComPtr<IInterface>& o : objects)
                if (ComPtr<IAccountBookSyntax> s = query<IAccountBookSyntax>(o)) s->SetAccountBook(nullptr);
        }
        root = nullptr;
        basekind::BaseKindTest::TearDown();
    }

    TGUID insertFolder(const QString& name, const TGUID& parent)
    {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into EDepartmentFolder (IID,PathIID,FolderName,Comments) "
                                                      "values (%s,%s,%s,'');"),
                                       {conn->GuidToSQL(id), conn->GuidToSQL(parent), conn->StrToSQL(name)})),
                  S_OK);
        return id;
    }
    TGUID insertRecord(const QString& sn, const TGUID& folder, bool builtIn = false)
    {
        const TGUID id = insertRow(sn, QStringLiteral("档案") + sn, 0, builtIn);
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("update ETestKind set PathIID=%s where IID=%s;"),
                                       {conn->GuidToSQL(folder), conn->GuidToSQL(id)})),
                  S_OK);
        return id;
    }

    // The loaded child list of a folder.
    static ComPtr<IFolderChildCollection> subFolders(IInterface* folder)
    {
        ComPtr<IFolderChildCollection> list = query<IFolder>(folder)->GetSubFolders();
        EXPECT_EQ(list->GetSynchronization()->Synchronize(0, nullptr), 0);
        return list;
    }
    static ComPtr<IFolderChildCollection> documents(IInterface* folder)
    {
        ComPtr<IFolderChildCollection> list = query<IFolder>(folder)->GetDocuments();
        EXPECT_EQ(list->GetSynchronization()->Synchronize(0, nullptr), 0);
        return list;
    }
    // The child folder of a loaded list with the caption; null when none.
    static ComPtr<IInterface> child(IFolderChildCollection* list, const QString& caption)
    {
        ComPtr<IInterfaceList> items = list->GetItems();
        for (int i = 0; i < items->Count(); ++i)
            if (ComPtr<IElement> e = query<IElement>(items->Get(i)); e && e->GetCaption() == caption) return items->Get(i);
        return nullptr;
    }
    static QStringList captions(IInterfaceList* items)
    {
        QStringList out;
        for (int i = 0; items && i < items->Count(); ++i)
            if (ComPtr<IElement> e = query<IElement>(items->Get(i))) out << e->GetCaption();
        return out;
    }
    int folderRows() { return count(QStringLiteral("select Count(1) From EDepartmentFolder;")); }

    // The tree 部门 > Top > Mid > Low, each folder with one record (T1, M1,
    // L1), read from the root down as the navigator reads it.
    void buildTree(bool lowRecordBuiltIn = false)
    {
        topID = insertFolder(QStringLiteral("Top"), kKindGUID);
        midID = insertFolder(QStringLiteral("Mid"), topID);
        lowID = insertFolder(QStringLiteral("Low"), midID);
        insertRecord(QStringLiteral("T1"), topID);
        insertRecord(QStringLiteral("M1"), midID);
        insertRecord(QStringLiteral("L1"), lowID, lowRecordBuiltIn);
        top = child(subFolders(root->Identity()).get(), QStringLiteral("Top"));
        ASSERT_TRUE(top);
        mid = child(subFolders(top.get()).get(), QStringLiteral("Mid"));
        ASSERT_TRUE(mid);
        low = child(subFolders(mid.get()).get(), QStringLiteral("Low"));
        ASSERT_TRUE(low);
    }

    ComPtr<TTestFolder> root;
    TGUID topID, midID, lowID;
    ComPtr<IInterface> top, mid, low;
    plat::ScriptedMessageBoxes boxes;
    // Answers of the folder-name prompt, in order; a null text cancels.
    QStringList answers;
    QList<QStringList> prompts;

private:
    TFolderNamePrompt m_previousPrompt;
};

}  // namespace folderkind
