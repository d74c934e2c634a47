/*
 * Builds folder trees in memory whose loads answer codes set by the test and count how often they
 * ran. A folder passes itself to its TFolderOp, which can reach the row's loader and the two child
 * collections through IFolder. Two kinds of loading must be kept apart: querying a folder for
 * ISynchronizationAble gives the operation, which reads the whole folder, while GetSynchronization
 * gives the loader of its own row. Loading never changes the rows; tests add them directly through
 * AddSubFolder and AddDocument.
 */
#pragma once

// Folders for tests: a folder with its two child collections (sub-folders
// and documents), each collection a loader, a search and a list with its
// own columns, the folder's contents served by the folder operation. Header
// only, so that the selection tests of the application core can build the
// same trees.

#include <memory>

#include <QList>
#include <QString>

#include "core/InterfaceList.h"
#include "core/UniqueElement.h"
#include "framework/opclass/CollectoinOp.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "framework/opclass/FolderOp.h"
#include "interfaces/ListInterfaces.h"

namespace foldertest {

// A loader that answers what it is told to and counts its loads.
class TTestLoader : public Implements<TInterfacedObject, ISynchronizationAble> {
public:
    ZELVO_CLASS(TTestLoader)
    int Synchronize(int direction, IProgressTaskCallback*) override
    {
        // Other directions are turned down before the counter, so loads counts reads only.
        if (direction != 0) return 1;
        ++loads;
        // A failing or positive result leaves the state as it was, though the load has been
        // counted.
        if (result == 0) state = 1;
        return result;
    }
    int IsSynchronized() override { return state; }
    void SetSynchronized(int value) override { state = value; }
    bool NeedsRefresh() override { return false; }

    // The code for the next load: 0 for success, negative for failure, positive for neither.
    int result = 0;
    int state = 0;
    int loads = 0;
};

// The sub-folders or the documents of a folder.
class TTestChildCollection
    : public Implements<TAggregateParentUniqueElement, IFolderChildCollection, ISynchronizationAble> {
public:
    // The flag decides for good which of the two models exists; the other pointer stays null, and
    // QueryInterface relies on the same flag to pick the right one.
    explicit TTestChildCollection(bool folders)
        : m_items(NewInterfaceList()), m_folders(folders), m_search(static_cast<ICollection*>(this))
    {
        SetID(NewID());
        IInterface* self = static_cast<ICollection*>(this);
        if (folders)
            m_folderModel = std::make_unique<TChildFolderCollectionOP>(self);
        else
            m_listModel = std::make_unique<TLIstItemCollectionOP>(self);
        // Created after the model, because a request for IDesignAbleCellset is answered from the
        // model and would go through a null pointer before that.
        m_cellset = std::make_unique<TDesignAbleCellsetOP>(self);
    }
    // The cell set goes while the models and the list still exist. The rows are then released
    // while the search and the models are alive; left to member order, the list would be destroyed
    // last.
    ~TTestChildCollection() override
    {
        m_cellset.reset();
        m_items = nullptr;
    }
    ZELVO_CLASS(TTestChildCollection)

    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        // Interfaces served by a helper are sorted out first, the rest falls to LocalQuery.
        // Calling QueryInterface at the end instead would come back to this method without end.
        if (iid == IDesignAbleCellset::IID)
            return m_folders ? m_folderModel->LocalQuery(iid, out) : m_listModel->LocalQuery(iid, out);
        if (iid == IColumnsAble::IID) return m_cellset->GetColumnsAble()->QueryInterface(iid, out);
        if (iid == ICellSet::IID) return m_cellset->LocalQuery(iid, out);
        if (iid == IFilterAble::IID) return m_search.LocalQuery(iid, out);
        return LocalQuery(iid, out);
    }

    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return m_folders ? QStringLiteral("文件夹") : QStringLiteral("内容"); }
    QString GetDescription() override { return GetCaption(); }
    QString GetTypeCaption() override { return GetCaption(); }
    // Hands out the live list, not a copy: a test that clears it empties the collection.
    ComPtr<IInterfaceList> GetItems() override { return m_items; }

    int Synchronize(int direction, IProgressTaskCallback*) override
    {
        // Same rules as the loader's. The rows stay in place even when the load fails, so a test
        // can tell whether the operation ignored the failure.
        if (direction != 0) return 1;
        ++loads;
        if (loadResult == 0) state = 1;
        return loadResult;
    }
    int IsSynchronized() override { return state; }
    void SetSynchronized(int value) override { state = value; }
    bool NeedsRefresh() override { return false; }

    void Add(IInterface* item) { m_items->Add(item); }

    int loadResult = 0;
    // Starts as read, unlike TTestLoader, because the rows are put in by hand. Set it to 0 to act
    // as a collection not loaded yet.
    int state = 1;
    int loads = 0;

private:
    ComPtr<IInterfaceList> m_items;
    bool m_folders;
    TCollectoinOp m_search;
    std::unique_ptr<TChildFolderCollectionOP> m_folderModel;
    std::unique_ptr<TLIstItemCollectionOP> m_listModel;
    std::unique_ptr<TDesignAbleCellsetOP> m_cellset;
};

// A folder: two columns of its own ("名称", "类型"), its row's loader, its
// two child collections and its contents through the folder operation.
class TTestFolder : public Implements<TAggregateParentUniqueElement, IFolder, IUIConnectionPoint> {
public:
    // The loader and both collections are created before the operation, so IFolder can already
    // hand them out when the operation receives this folder.
    explicit TTestFolder(const QString& caption)
        : m_caption(caption), m_loader(new TTestLoader), m_subFolders(new TTestChildCollection(true)),
          m_documents(new TTestChildCollection(false)), m_op(std::make_unique<TFolderOp>(static_cast<IFolder*>(this))),
          m_sinks(NewInterfaceList())
    {
        SetID(NewID());
    }
    // The operation holds a pointer to this folder, so it goes first. By member order the sink
    // list, declared after it, would be destroyed before it.
    ~TTestFolder() override { m_op.reset(); }
    ZELVO_CLASS(TTestFolder)

    HRESULT QueryInterface(const TGUID& iid, void** out) override
    {
        // The class does not implement these four itself. They have to go to the operation, so
        // that anyone who queries the folder gets its contents rather than its row.
        if (iid == ISynchronizationAble::IID || iid == IFilterAble::IID || iid == ICellSet::IID ||
            iid == ICellsetFunc::IID)
            return m_op->LocalQuery(iid, out);
        return LocalQuery(iid, out);
    }

    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    QString GetCaption() override { return m_caption; }
    QString GetDescription() override { return m_caption; }
    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }

    // Null for nested folders too: a tree built here can be walked downwards only.
    ComPtr<IFolder> GetParentFolder() override { return nullptr; }
    ComPtr<ISynchronizationAble> GetSynchronization() override { return ComPtr<ISynchronizationAble>(m_loader.get()); }
    int Rename(const QString& name) override
    {
        // The new name shows in the caption and in column 0, but the sinks are not told.
        m_caption = name;
        return 0;
    }
    int RenameWithPrompt() override { return 1; }
    int Delete(bool) override { return 1; }
    ComPtr<IFolderChildCollection> GetSubFolders() override { return ComPtr<IFolderChildCollection>(m_subFolders.get()); }
    ComPtr<IFolderChildCollection> GetDocuments() override { return ComPtr<IFolderChildCollection>(m_documents.get()); }
    int GetColumnCount() override { return 2; }
    QString GetColumnCaption(int col) override
    {
        return col == 0 ? QStringLiteral("名称") : col == 1 ? QStringLiteral("类型") : QString();
    }
    Variant GetColumnValue(int col) override
    {
        // Columns past the second give an empty text, in line with GetColumnCaption.
        return col == 0 ? Variant(m_caption) : col == 1 ? Variant(QStringLiteral("文件夹")) : Variant(QString());
    }
    int GetColumnImageIndex(int) override { return 0; }

    // IUIConnectionPoint: the views that show the folder.
    bool SupportsSink(const TGUID& kind) override { return kind == ICellView::IID; }
    int Advise(IInterface* sink) override { return m_sinks->Add(sink); }
    int Unadvise(IInterface* sink) override
    {
        // The answer is 0 whether or not the sink was in the list.
        m_sinks->Remove(sink);
        return 0;
    }
    ComPtr<IInterfaceList> GetSinks() override { return m_sinks; }

    // The list stores the IFolder pointer, the same one that AsFolder returns for comparing.
    void AddSubFolder(TTestFolder* folder) { m_subFolders->Add(static_cast<IFolder*>(folder)); }
    void AddDocument(IInterface* document) { m_documents->Add(document); }

    // These four return plain pointers that the folder owns; they are valid only as long as the
    // folder lives.
    TFolderOp* Op() { return m_op.get(); }
    TTestLoader* Loader() { return m_loader.get(); }
    TTestChildCollection* SubFolders() { return m_subFolders.get(); }
    TTestChildCollection* Documents() { return m_documents.get(); }

private:
    QString m_caption;
    ComPtr<TTestLoader> m_loader;
    ComPtr<TTestChildCollection> m_subFolders;
    ComPtr<TTestChildCollection> m_documents;
    std::unique_ptr<TFolderOp> m_op;
    ComPtr<IInterfaceList> m_sinks;
};

inline IInterface* AsFolder(TTestFolder* folder) { return static_cast<IFolder*>(folder); }

}  // namespace foldertest
