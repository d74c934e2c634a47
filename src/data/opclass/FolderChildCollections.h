#pragma once

// The two child lists of a basic-data folder: its sub-folders and its
// documents (the records filed in it). Each reads its rows with a
// TSqlCollectionOP for which it is the SQL list, takes its statements and
// row makers from the folder's ISqlPathFolder, and adds the list machinery
// (columns, cellset, search) so that views can show it. Contained in the
// folder: counted and identified as the folder; made and freed by the
// folder's TSQLPathFolderOP.

#include <memory>

#include "core/UniqueElement.h"
#include "data/opclass/CollectionOP.h"
#include "interfaces/FolderInterfaces.h"
#include "interfaces/ListInterfaces.h"

class TSQLPathFolderOP;
class TSqlCollectionOP;
class TCollectoinOp;
class TDesignAbleCellsetOP;
class TBaseRowSource;

// What both lists share; the kinds differ in their statements, row makers
// and the new-child command.
class TSqlPathFolderChildOP : public Implements<TContainedUniqueElement, IFolderChildCollection, ISqlCollection> {
public:
    // controller: the folder, which must answer ISqlPathFolder
    // (EAssertionFailed "不支持ISQLPathFolder"); owner: its folder operation.
    TSqlPathFolderChildOP(IInterface* controller, TSQLPathFolderOP* owner);
    ~TSqlPathFolderChildOP() override;

    // The companions' interfaces: columns, loader, row model, cellset, search.
    HRESULT QueryInterface(const TGUID& iid, void** out) override;

    TGUID GetID() override { return TContainedUniqueElement::GetID(); }
    QString GetCaption() override;

    // ICollection: the SQL list's items.
    ComPtr<IInterfaceList> GetItems() override;

    // IFolderChildCollection
    bool IsModifiable() override { return true; }
    ComPtr<ISynchronizationAble> GetSynchronization() override;
    ComPtr<IFilterAble> GetFilterItems() override;
    // From the last child to the first, each deleted silently; the first
    // positive result stops the loop (reason: that child's CanDelete
    // reason); E_FAIL does not stop it. The list is not changed here.
    int DeleteAll(QString& reason) override;
    // For each given element, the last item with its identity leaves the list.
    int RemoveItems(IInterfaceList* items) override;
    // Appended; the list joins each item's containers. 0.
    int AttachItems(IInterfaceList* items) override;

    // ISqlCollection
    void SetID(const TGUID&) override {}
    ComPtr<IAccountBookSyntax> GetAccountBookSyntax() override;

protected:
    ComPtr<ISqlPathFolder> folder();
    TSQLPathFolderOP* Owner() const { return m_owner; }
    // The row model of the kind (IDesignAbleCellset, made on first use).
    virtual TAggregatedUniqueElement* RowModel() = 0;
    virtual bool EnsuresColumns() const = 0;
    TSqlCollectionOP* SqlList();
    TCollectoinOp* Search();
    TDesignAbleCellsetOP* CellSet();
    IInterface* Self() { return static_cast<IFolderChildCollection*>(this); }

private:
    TSQLPathFolderOP* m_owner;
    std::unique_ptr<TSqlCollectionOP> m_list;
    std::unique_ptr<TCollectoinOp> m_search;
    std::unique_ptr<TDesignAbleCellsetOP> m_cellset;
};

class TSqlPathFolderChildFolderOP : public TSqlPathFolderChildOP {
public:
    TSqlPathFolderChildFolderOP(IInterface* controller, TSQLPathFolderOP* owner);
    ~TSqlPathFolderChildFolderOP() override;
    ZELVO_CLASS(TSqlPathFolderChildFolderOP)

    QString GetDescription() override { return QStringLiteral("文件夹"); }
    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }
    QString GetKindCaption() override { return QStringLiteral("文件夹"); }

    // A new sub-folder under a free name the user may change; 0 and the
    // folder, or 1 and null (no right, cancelled, or the insert failed).
    int NewItem(ComPtr<IInterface>& result) override;
    // The name proposed for a new sub-folder: "新建文件夹", or "新建文件夹(n)"
    // with the first n from 2 on that no listed sub-folder carries.
    QString FreeFolderName();

    // ISqlCollection
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;
    ComPtr<IInterface> FindItem(const TGUID& id) override;
    ComPtr<IInterface> NewItem() override { return nullptr; }
    QString GetListSQL() override;
    QString GetListCountSQL() override { return {}; }
    QString GetItemKindCaption() override { return QStringLiteral("文件夹"); }

protected:
    TAggregatedUniqueElement* RowModel() override;
    bool EnsuresColumns() const override { return false; }

private:
    std::unique_ptr<TAggregatedUniqueElement> m_model;
};

// The records are read as light rows (data/BaseListRow.h) of the kind's
// columns when the kind lists its records in columns, each read's rows
// sharing a new source; a record is made when its row is opened.
class TSqlPathFolderChildDocumentOP : public TSqlPathFolderChildOP, public TFieldsItemSource {
public:
    TSqlPathFolderChildDocumentOP(IInterface* controller, TSQLPathFolderOP* owner);
    ~TSqlPathFolderChildDocumentOP() override;
    ZELVO_CLASS(TSqlPathFolderChildDocumentOP)

    QString GetDescription() override { return QStringLiteral("内容"); }
    QString GetTypeCaption() override { return QStringLiteral("内容"); }
    QString GetKindCaption() override;

    // New records entered one after the other in the kind's entry form,
    // each read again and attached; 0 and the list of them, or 1 and null
    // (no right, nothing entered).
    int NewItem(ComPtr<IInterface>& result) override;

    // ISqlCollection
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override;
    ComPtr<IInterface> FindItem(const TGUID& id) override;
    ComPtr<IInterface> NewItem() override;
    QString GetListSQL() override;
    QString GetListCountSQL() override;
    QString GetItemKindCaption() override;

    // TFieldsItemSource: a light row of the record's fields (IID first),
    // or the record itself for a kind whose records are no list rows.
    ComPtr<IInterface> ItemFromFields(const TFields& fields) override;
    // The rows' source is there when the rows are light rows.
    bool LastItemIsLightRow() const override { return m_rows != nullptr; }

protected:
    TAggregatedUniqueElement* RowModel() override;
    bool EnsuresColumns() const override { return true; }

private:
    std::unique_ptr<TAggregatedUniqueElement> m_model;
    // The rows of the read going on or last made; the source no longer
    // names this list once another read starts or the list goes.
    ComPtr<TBaseRowSource> m_rows;
};
