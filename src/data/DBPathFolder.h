#pragma once

// One folder of a basic-data folder tree: its row's fields, its page (a cell
// view of its sub-folders and documents), its node in the navigator's folder
// trees and its commands (rename, delete, new sub-folder, new document,
// refresh). The work is done by its operation objects; the folder keeps
// every view that shows it, or its parent, in step after a command.

#include <memory>

#include "interfaces/AppInterfaces.h"
#include "app/Syntax.h"
#include "core/DateTime.h"
#include "core/UniqueElement.h"
#include "interfaces/ListInterfaces.h"
#include "framework/opclass/ListColumns.h"

class TSQLPathFolderOP;
class TPathFolderOp;
class TFolderOp;
class TCellsetOP;
class TInnerElementOp;
class TUIConnectionPoint;

// The element kind of every database folder.
inline constexpr TGUID kDBPathFolderTypeID = TGUID::literal("{202BF6BB-CA50-43A2-9FAB-E5A5DE8CC7CB}");
// The picture of a folder (ITypedElement).
inline constexpr TGUID kDBPathFolderTypeIID = TGUID::literal("{97B353D6-EB72-4B9D-9D7C-7A9D54D16FEC}");

// IViewElement and ISimpleFolder each have a GetSynchronization with another
// answer (the folder's contents for its page, the sub-folders for its tree
// node); these give each its own name in the class.
struct TFolderPageAnswer : IViewElement {
    ComPtr<ISynchronizationAble> GetSynchronization() final { return GetContentsSynchronization(); }
    virtual ComPtr<ISynchronizationAble> GetContentsSynchronization() = 0;
};
struct TFolderNodeAnswer : ISimpleFolder {
    ComPtr<ISynchronizationAble> GetSynchronization() final { return GetSubFolderSynchronization(); }
    virtual ComPtr<ISynchronizationAble> GetSubFolderSynchronization() = 0;
};

class TDBPathFolder : public Implements<TAggregateParentUniqueElement, TFolderPageAnswer, TFolderNodeAnswer, IDelAble,
                                        IContextMenuAble, ITypedElement, IAccountBookSyntax> {
public:
    TDBPathFolder();
    ~TDBPathFolder() override;

    // The operation objects' interfaces, handed out per request.
    HRESULT QueryInterface(const TGUID& iid, void** out) override;

    TGUID GetID() override { return TAggregateParentUniqueElement::GetID(); }
    TGUID GetTypeID() override { return kDBPathFolderTypeID; }

    // IElement: the folder's name; the type caption "文件夹".
    QString GetCaption() override { return m_folderName; }
    QString GetDescription() override { return m_folderName; }
    QString GetTypeCaption() override { return QStringLiteral("文件夹"); }

    // IViewElement: a cell view of the contents.
    int GetPageKind() override { return 1; }
    Variant GetPageData() override;
    ComPtr<IUIConnectionPoint> GetConnectionPoint() override;
    ComPtr<ISynchronizationAble> GetContentsSynchronization() override;

    // ISimpleFolder: the sub-folders.
    ComPtr<ISynchronizationAble> GetSubFolderSynchronization() override;
    ComPtr<IInterfaceList> GetChildren() override;
    bool HasChildren() override;

    // IDelAble: the folder with everything in it; on 0 the parent's page
    // and folder trees drop the folder.
    bool CanDelete(QString& reason) override;
    int Delete(bool silent) override;

    // IContextMenuAble: by the asking view (IFolderView or IPriorityListItem:
    // the folder's own commands; ICellView: its page's; IPrintAble: the
    // print preview's); 1 for any other kind.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // ITypedElement
    TGUID GetTypeIID() override { return kDBPathFolderTypeIID; }
    int GetStatus() override { return 0; }

    // IAccountBookSyntax: binding puts the folder among the book's attached
    // objects (they hold each other until the folder is unbound).
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return m_book; }
    void SetAccountBook(ISqlAccountBookElement* book) override;
    ComPtr<IAccountBookSyntax> GetAccountBookSyntax() { return ComPtr<IAccountBookSyntax>(this); }
    // The book's data connection; null when unbound.
    ComPtr<ISqlDataConn> GetConnection();

    // The fields of the folder's row.
    TGUID GetPathIID() const { return m_pathIID; }
    // False for a folder that stands for a kind's whole tree without a row
    // in the folder table (a manager): its own record is not read.
    virtual bool HasOwnRow() { return true; }
    void SetPathIID(const TGUID& id) { m_pathIID = id; }
    QString GetFolderName() const { return m_folderName; }
    void SetFolderName(const QString& name) { m_folderName = name; }
    QString GetComments() const { return m_comments; }
    void SetComments(const QString& text) { m_comments = text; }
    TDateTime GetEstablishTime() const { return m_establishTime; }
    // The value at a place of RowFields()' select list; Null is skipped.
    virtual void SetFieldValue(int column, const Variant& value);
    // The fields of a folder's row by name.
    static const TRowFieldTable<TDBPathFolder>& RowFields();
    // Each value at its position; 0.
    int SetFieldValues(const QList<Variant>& row);

    virtual int GetFolderTag() { return 0; }
    virtual ComPtr<IInterface> GetFolderObject() { return nullptr; }
    // "确实要删除文件夹%s吗!" under "确认删除" (OK and Cancel); true on OK.
    virtual bool ConfirmDelete();

    // The folder's row loader (the SQL path-folder operation).
    ComPtr<ISynchronizationAble> GetFolderSynchronization();
    ComPtr<IFolder> GetFolder();
    ComPtr<ICellSet> GetCellSet();

    // The commands of the menus; each result as the operation's.
    int RenameCommand();
    int NewSubFolderCommand();
    int NewDocumentCommand();
    int RefreshCommand();
    // Records saved by other means than the folder's own command (an
    // import, a move) join its document list and its rows, and the views
    // that show it follow at once (their columns made when it listed none).
    void AttachDocuments(IInterfaceList* made);

    TSQLPathFolderOP* SqlPathFolderOp();
    TFolderOp* FolderOp();
    TCellsetOP* CellsetOp();
    TPathFolderOp* PathFolderOp();
    TInnerElementOp* InnerOp();

private:
    void afterCommand();
    // The rows and the views of the documents just made or attached; before
    // is how many the folder listed until then.
    void showNewDocuments(IInterfaceList* made, int before);

    TGUID m_pathIID;
    QString m_folderName;
    QString m_comments;
    TDateTime m_establishTime;
    ComPtr<IUIConnectionPoint> m_point;
    TNotifyEvent m_afterOperation;
    ComPtr<ISqlAccountBookElement> m_book;
    std::unique_ptr<TSQLPathFolderOP> m_sqlOp;
    std::unique_ptr<TFolderOp> m_folderOp;
    std::unique_ptr<TCellsetOP> m_cellsetOp;
    std::unique_ptr<TPathFolderOp> m_pathOp;
    std::unique_ptr<TInnerElementOp> m_innerOp;
};
