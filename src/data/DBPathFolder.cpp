/*
 * Presents one folder row of a folder tree by passing the work to five operation objects, each
 * made on first use, and keeps the open views in step afterwards. QueryInterface routes a request
 * to the operation object that answers it, or to the folder's own LocalQuery. A command runs its
 * operation first, and if that succeeds the row lists are brought up to date and then the views
 * are told. New contents and refreshes go to the views on the folder's own connection point, a
 * rename or delete to those on the parent's. That order matters, since views told too early would
 * sync against the old rows.
 */
#include "data/DBPathFolder.h"

#include <QTreeWidgetItem>

#include "framework/opclass/UIConnectionPoint.h"
#include "core/Format.h"
#include "interfaces/FolderInterfaces.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/ReadFailure.h"
#include "data/opclass/PathFolderOP.h"
#include "data/opclass/SqlOp.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/FolderOp.h"
#include "platform/MsgBox.h"

namespace {

// Copies the sinks into a list of its own, so a loop over the views holds a reference to each and
// is not upset if a view joins or leaves the point meanwhile. A null point gives an empty list,
// which lets callers loop without a check.
QList<ComPtr<IInterface>> sinksOf(IUIConnectionPoint* point)
{
    QList<ComPtr<IInterface>> sinks;
    ComPtr<IInterfaceList> list = point ? point->GetSinks() : nullptr;
    for (int i = 0; list && i < list->Count(); ++i) sinks << list->Get(i);
    return sinks;
}

// May return null, for an element that is no view or a view without a point; sinksOf takes that as
// no sinks.
ComPtr<IUIConnectionPoint> connectionPointOf(IInterface* element)
{
    ComPtr<IViewElement> view = query<IViewElement>(element);
    return view ? view->GetConnectionPoint() : nullptr;
}

// A missing collection or item list counts as 0, so callers treat it like an empty one when they
// decide whether columns have to be made.
int countOf(ICollection* list)
{
    ComPtr<IInterfaceList> items = list ? list->GetItems() : nullptr;
    return items ? items->Count() : 0;
}

}  // namespace

// The point is made for the two view kinds the commands look for among its sinks: cell views
// showing the page and folder trees showing the node.
TDBPathFolder::TDBPathFolder()
    : m_point(new TUIConnectionPoint({ICellView::IID, IFolderView::IID}))
{
}

// Defined here and not in the header, because destroying the unique_ptr members needs the full
// operation types, which the header only forward-declares. The explicit resets keep the order
// independent of how the members are declared.
TDBPathFolder::~TDBPathFolder()
{
    // The list operations read through the folder's contents, the contents
    // through the child lists of the SQL operation: they go in that order.
    m_cellsetOp.reset();
    m_folderOp.reset();
    m_sqlOp.reset();
    m_pathOp.reset();
    m_innerOp.reset();
}

// Like the four accessors after it, makes its operation on first use and keeps it for the folder's
// life. The returned pointer stays owned by the folder, so callers must not delete it or keep it
// longer than the folder.
TSQLPathFolderOP* TDBPathFolder::SqlPathFolderOp()
{
    if (!m_sqlOp) m_sqlOp = std::make_unique<TSQLPathFolderOP>(Identity());
    return m_sqlOp.get();
}

TFolderOp* TDBPathFolder::FolderOp()
{
    if (!m_folderOp) m_folderOp = std::make_unique<TFolderOp>(Identity());
    return m_folderOp.get();
}

TCellsetOP* TDBPathFolder::CellsetOp()
{
    if (!m_cellsetOp) m_cellsetOp = std::make_unique<TCellsetOP>(Identity());
    return m_cellsetOp.get();
}

TPathFolderOp* TDBPathFolder::PathFolderOp()
{
    if (!m_pathOp) m_pathOp = std::make_unique<TPathFolderOp>(Identity());
    return m_pathOp.get();
}

TInnerElementOp* TDBPathFolder::InnerOp()
{
    if (!m_innerOp) m_innerOp = std::make_unique<TInnerElementOp>(Identity());
    return m_innerOp.get();
}

// Clears the result before routing, so a failed request leaves null and not an old pointer. The
// interfaces tested here are decided before LocalQuery; a derived folder that wants to answer one
// of them itself has to override this method, as its LocalQuery is not reached for them.
HRESULT TDBPathFolder::QueryInterface(const TGUID& iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IFolder::IID) return SqlPathFolderOp()->LocalQuery(iid, out);
    if (iid == ISynchronizationAble::IID || iid == IStepwiseRead::IID || iid == ICellSet::IID || iid == IFilterAble::IID ||
        iid == IReadFailure::IID)
        return FolderOp()->LocalQuery(iid, out);
    // The columns belong to an object the folder operation hands out, which may be null; the
    // folder then answers as if it had no columns.
    if (iid == IColumnsAble::IID) {
        ComPtr<IColumnsAble> columns = FolderOp()->GetColumnsAble();
        return columns ? columns->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    if (iid == IPrintAble::IID || iid == IDataObject::IID || iid == ICopyToClipboardAAble::IID)
        return CellsetOp()->LocalQuery(iid, out);
    if (iid == IInFolderElement::IID) return PathFolderOp()->LocalQuery(iid, out);
    if (iid == IInnerELement::IID) return InnerOp()->LocalQuery(iid, out);
    if (iid == IUIConnectionPoint::IID) return m_point->QueryInterface(iid, out);
    return LocalQuery(iid, out);
}

// --- fields ---------------------------------------------------------------------------

const TRowFieldTable<TDBPathFolder>& TDBPathFolder::RowFields()
{
    using F = TDBPathFolder;
    using V = const Variant&;
    // The position in this table is the column number SetFieldValue takes: column 2 is FolderName,
    // column 4 EstablishTime. Reordering entries therefore changes what a numeric column means.
    // Text that is no GUID becomes the null GUID, and a null PathIID also disables the delete
    // command in the folder's menu.
    static const TRowFieldTable<F> fields(
        {{QStringLiteral("IID"), [](F& f, V v) { f.SetID(TGUID::fromString(v.toString()).value_or(TGUID())); }},
         {QStringLiteral("PathIID"), [](F& f, V v) { f.m_pathIID = TGUID::fromString(v.toString()).value_or(TGUID()); }},
         {QStringLiteral("FolderName"), [](F& f, V v) { f.m_folderName = v.toString(); }},
         {QStringLiteral("Comments"), [](F& f, V v) { f.m_comments = v.toString(); }},
         {QStringLiteral("EstablishTime"), [](F& f, V v) { f.m_establishTime = v.toDateTime(); }}},
        // An emptied name or comment is read as empty.
        true);
    return fields;
}

void TDBPathFolder::SetFieldValue(int column, const Variant& value) { RowFields().Set(*this, column, value); }

// Goes through the virtual SetFieldValue, so a derived folder that overrides it receives each
// value too. A row of three values sets IID, PathIID and FolderName and leaves the other fields as
// they were.
int TDBPathFolder::SetFieldValues(const QList<Variant>& row)
{
    for (int i = 0; i < row.size(); ++i) SetFieldValue(i, row[i]);
    return 0;
}

bool TDBPathFolder::ConfirmDelete()
{
    return sqlop::ShowMessage(Format(QStringLiteral("确实要删除文件夹%s吗!"), {m_folderName}), QStringLiteral("确认删除"),
                              MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

// --- interfaces -------------------------------------------------------------------------

ComPtr<IFolder> TDBPathFolder::GetFolder() { return query<IFolder>(Identity()); }
ComPtr<ICellSet> TDBPathFolder::GetCellSet() { return ComPtr<ICellSet>(static_cast<ICellSet*>(FolderOp())); }

// Loads the folder's own row, through the SQL operation. GetContentsSynchronization uses the
// folder operation for the page's contents, and GetSubFolderSynchronization the sub-folder
// collection's own loader for the tree node; mixing them up would load the wrong thing.
ComPtr<ISynchronizationAble> TDBPathFolder::GetFolderSynchronization()
{
    return ComPtr<ISynchronizationAble>(static_cast<ISynchronizationAble*>(SqlPathFolderOp()));
}

Variant TDBPathFolder::GetPageData() { return Variant(GetCellSet()); }
ComPtr<IUIConnectionPoint> TDBPathFolder::GetConnectionPoint() { return m_point; }

ComPtr<ISynchronizationAble> TDBPathFolder::GetContentsSynchronization()
{
    return ComPtr<ISynchronizationAble>(static_cast<ISynchronizationAble*>(FolderOp()));
}

ComPtr<ISynchronizationAble> TDBPathFolder::GetSubFolderSynchronization()
{
    ComPtr<IFolder> f = GetFolder();
    ComPtr<IFolderChildCollection> subFolders = f ? f->GetSubFolders() : nullptr;
    return subFolders ? subFolders->GetSynchronization() : nullptr;
}

ComPtr<IInterfaceList> TDBPathFolder::GetChildren()
{
    ComPtr<IFolder> f = GetFolder();
    ComPtr<IFolderChildCollection> subFolders = f ? f->GetSubFolders() : nullptr;
    return subFolders ? subFolders->GetItems() : nullptr;
}

// Asks the collection's IsModifiable rather than counting, so the answer does not depend on how
// many sub-folders are listed at the moment.
bool TDBPathFolder::HasChildren()
{
    ComPtr<IFolder> f = GetFolder();
    ComPtr<IFolderChildCollection> subFolders = f ? f->GetSubFolders() : nullptr;
    return subFolders && subFolders->IsModifiable();
}

void TDBPathFolder::SetAccountBook(ISqlAccountBookElement* book)
{
    MoveToBook(m_book, book, Identity());
}

ComPtr<ISqlDataConn> TDBPathFolder::GetConnection() { return m_book ? m_book->GetDataConn() : nullptr; }

// --- delete -----------------------------------------------------------------------------

bool TDBPathFolder::CanDelete(QString& reason)
{
    return SqlPathFolderOp()->CanDelete(reason);
}

int TDBPathFolder::Delete(bool silent)
{
    // Dropping the row and the node below may release the last outside references; this one keeps
    // the folder alive until the method ends.
    ComPtr<IInterface> keep(Identity());
    TSQLPathFolderOP* op = SqlPathFolderOp();
    // Fetched before the delete, while the folder's place in the tree is still intact; the steps
    // after it need the parent to find the rows and views.
    ComPtr<IFolder> parent = op->GetParentFolder();
    const int r = static_cast<IDelAble*>(static_cast<TFolderDelAbleAnswer*>(op))->Delete(silent);
    // A result other than 0 leaves the parent's rows and views as they were.
    if (r != 0) return r;
    const TGUID id = GetID();
    if (ComPtr<ICellSet> rows = query<ICellSet>(parent)) {
        ComPtr<IInterfaceList> items = rows->GetItems();
        // Matches by ID, from the end, and stops at the first hit. With three rows it tries 2, 1,
        // 0; without a list it starts at -1 and does nothing.
        for (int i = items ? items->Count() - 1 : -1; i >= 0; --i) {
            ComPtr<IUniqueObject> row = query<IUniqueObject>(items->Get(i));
            if (row && row->GetID() == id) {
                items->Delete(i);
                break;
            }
        }
    }
    // Comes after the row is removed, so the cell views sync to the shortened list. Deleting a
    // QTreeWidgetItem also takes it and its child nodes out of the tree, and deleting a null
    // result from FindNode does nothing.
    if (ComPtr<IUIConnectionPoint> point = query<IUIConnectionPoint>(parent)) {
        for (const ComPtr<IInterface>& sink : sinksOf(point.get())) {
            if (ComPtr<ICellView> view = query<ICellView>(sink)) view->SyncItemCount();
            if (ComPtr<IFolderView> tree = query<IFolderView>(sink)) delete tree->FindNode(Identity());
        }
    }
    return 0;
}

// --- commands ---------------------------------------------------------------------------

void TDBPathFolder::afterCommand()
{
    // Holds the callback of the latest GetMenuItems call and may be empty. The menu handlers call
    // this after a result of 0; a command called directly does not trigger it.
    if (m_afterOperation) m_afterOperation();
}

// Reloads the contents before the cell views sync their count; on a failed load the views are left
// alone and the operation's result is passed on.
int TDBPathFolder::RefreshCommand()
{
    const int r = FolderOp()->Synchronize(0, nullptr);
    if (r != 0) return r;
    for (const ComPtr<IInterface>& sink : sinksOf(m_point.get()))
        if (ComPtr<ICellView> view = query<ICellView>(sink)) view->SyncItemCount();
    return 0;
}

int TDBPathFolder::RenameCommand()
{
    ComPtr<IInterface> keep(Identity());
    const int r = SqlPathFolderOp()->RenameWithPrompt();
    if (r != 0) return r;
    // The views that show the folder are those of its parent: its page's
    // row and its node in the folder trees.
    ComPtr<IFolder> parent = SqlPathFolderOp()->GetParentFolder();
    // The node text is taken from m_folderName, so the rename operation must have stored the new
    // name by now. A tree that does not show the folder gives no node and is skipped.
    for (const ComPtr<IInterface>& sink : sinksOf(connectionPointOf(parent.get()).get())) {
        if (ComPtr<ICellView> view = query<ICellView>(sink)) view->SyncItemCount();
        if (ComPtr<IFolderView> tree = query<IFolderView>(sink))
            if (QTreeWidgetItem* node = tree->FindNode(Identity())) node->setText(0, m_folderName);
    }
    return 0;
}

int TDBPathFolder::NewSubFolderCommand()
{
    ComPtr<IInterface> keep(Identity());
    ComPtr<IFolderChildCollection> subFolders = SqlPathFolderOp()->GetSubFolders();
    // Counted before NewItem, which may add to this same collection; counted later, the first
    // sub-folder would no longer be seen as the first.
    const int before = countOf(subFolders.get());
    ComPtr<IInterface> made;
    subFolders->NewItem(made);
    ComPtr<IFolder> folder = query<IFolder>(made);
    // Nothing usable was made, so neither rows nor views change, and the 1 keeps the menu handler
    // from calling afterCommand.
    if (!folder) return 1;
    GetCellSet()->GetItems()->Add(made.get());
    // With no sub-folder until now the column set may not exist yet. It must be ready before the
    // loop below has the cell views rebuild their columns from it.
    if (before == 0)
        if (ComPtr<IColumnsAble> columns = query<IColumnsAble>(Identity())) columns->EnsureColumns();
    for (const ComPtr<IInterface>& sink : sinksOf(m_point.get())) {
        if (ComPtr<ICellView> view = query<ICellView>(sink)) {
            if (before == 0) view->RebuildColumns();
            view->SyncItemCount();
        }
        ComPtr<IFolderView> tree = query<IFolderView>(sink);
        if (!tree) continue;
        QTreeWidgetItem* node = tree->FindNode(Identity());
        // Skips a tree that does not show this folder and one that already has the new node, which
        // would otherwise appear twice.
        if (!node || !node->treeWidget() || tree->FindNode(made.get())) continue;
        ComPtr<IImageListManager> images = tree->GetImageListManager();
        tree->AddNode(node, folder->GetCaption(), made.get(), images ? images->GetImageIndex(made.get()) : -1);
        // Joins the tree to the new folder's own point, because that folder's later commands look
        // there for views; without it, a sub-folder made inside it would not show up in this tree.
        if (ComPtr<IUIConnectionPoint> point = query<IUIConnectionPoint>(made)) point->Advise(sink.get());
    }
    return 0;
}

int TDBPathFolder::NewDocumentCommand()
{
    ComPtr<IInterface> keep(Identity());
    ComPtr<IFolderChildCollection> documents = SqlPathFolderOp()->GetDocuments();
    const int before = countOf(documents.get());
    ComPtr<IInterface> made;
    documents->NewItem(made);
    // Unlike a sub-folder, new documents come back as a list, since one command may make several;
    // any other answer counts as nothing made and gives 1.
    ComPtr<IInterfaceList> list = query<IInterfaceList>(made);
    if (!list) return 1;
    showNewDocuments(list.get(), before);
    return 0;
}

void TDBPathFolder::AttachDocuments(IInterfaceList* made)
{
    if (!made || made->Count() == 0) return;
    ComPtr<IInterface> keep(Identity());
    ComPtr<IFolderChildCollection> documents = SqlPathFolderOp()->GetDocuments();
    // Taken before AttachItems for the same reason as in NewDocumentCommand: showNewDocuments
    // needs the number from before the change.
    const int before = countOf(documents.get());
    documents->AttachItems(made);
    showNewDocuments(made, before);
}

// Shared end of NewDocumentCommand and AttachDocuments. With before at 0 and three documents made,
// three rows are added, the columns are ensured and each cell view rebuilds them before syncing
// its count; with before at 5 the views sync their count alone. Folder trees are passed over, as
// documents get no node here.
void TDBPathFolder::showNewDocuments(IInterfaceList* made, int before)
{
    ComPtr<IInterfaceList> rows = GetCellSet()->GetItems();
    for (int i = 0; i < made->Count(); ++i) rows->Add(made->Get(i).get());
    if (before == 0)
        if (ComPtr<IColumnsAble> columns = query<IColumnsAble>(Identity())) columns->EnsureColumns();
    for (const ComPtr<IInterface>& sink : sinksOf(m_point.get())) {
        if (ComPtr<ICellView> view = query<ICellView>(sink)) {
            if (before == 0) view->RebuildColumns();
            view->SyncItemCount();
        }
    }
}

// --- menus ------------------------------------------------------------------------------

int TDBPathFolder::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    // Stored because the handlers run after this call has returned. A later menu request replaces
    // it, also for handlers of an earlier menu.
    m_afterOperation = onChange;
    items.clear();
    // The handlers keep the folder alive while the menu lives.
    ComPtr<IInterface> self(Identity());
    TDBPathFolder* me = this;
    // Wraps a command so that afterCommand follows on a result of 0. The self capture holds the
    // reference, while me gives access to the class's own methods.
    auto on = [self, me](int (TDBPathFolder::*command)()) {
        return [self, me, command](TMenuItem&) {
            if ((me->*command)() == 0) me->afterCommand();
        };
    };
    auto item = [](const QString& caption) {
        TMenuItem m;
        m.Caption = caption;
        return m;
    };
    TMenuItem newFolder = item(QStringLiteral("新建 文件夹 (&F)"));
    newFolder.OnClick = on(&TDBPathFolder::NewSubFolderCommand);

    if (kind == IFolderView::IID || kind == IPriorityListItem::IID) {
        TMenuItem rename = item(QStringLiteral("重命名(&R)"));
        rename.OnClick = on(&TDBPathFolder::RenameCommand);
        TMenuItem del = item(QStringLiteral("删除(&D)"));
        // A folder without a path ID gets a greyed delete item with no handler.
        if (m_pathIID.isNull()) {
            del.Enabled = false;
        } else {
            // Written out because Delete takes an argument and does not fit the command signature
            // that on expects; false is passed for silent.
            del.OnClick = [self, me](TMenuItem&) {
                if (me->Delete(false) == 0) me->afterCommand();
            };
        }
        items << rename << TMenuItem::separator() << del << TMenuItem::separator() << newFolder;
        return 0;
    }
    if (kind == ICellView::IID) {
        TMenuItem refresh = item(QStringLiteral("刷新(&R)"));
        refresh.Enabled = bool(GetContentsSynchronization());
        refresh.OnClick = on(&TDBPathFolder::RefreshCommand);
        ComPtr<ISqlPathFolder> sqlFolder = query<ISqlPathFolder>(Identity());
        TMenuItem newDocument = item(Format(QStringLiteral("新建 %0:s (&N)"),
                                            {sqlFolder ? sqlFolder->GetElementKindCaption() : QString()}));
        newDocument.OnClick = on(&TDBPathFolder::NewDocumentCommand);
        items << refresh << TMenuItem::separator() << TMenuItem::separator() << newDocument << newFolder
              << TMenuItem::separator();
        // A separate list, because a GetMenuItems may clear the list it is given, as this one
        // does; passing items directly could lose the entries already added.
        TMenuItemDynArray more;
        CellsetOp()->GetMenuItems(more, TGUID(), onChange);
        items << more;
        return 0;
    }
    if (kind == IPrintAble::IID) {
        TMenuItem columns = item(QStringLiteral("显示列"));
        // The columns go into the item's sub-menu. Without a column set the item is still shown,
        // with nothing under it.
        if (ComPtr<IColumnsAble> set = query<IColumnsAble>(Identity())) set->BuildColumnMenu(columns.Items, onChange);
        items << columns << TMenuItem::separator();
        TMenuItemDynArray more;
        CellsetOp()->GetMenuItems(more, IPrintAble::IID, onChange);
        items << more;
        return 0;
    }
    // An unknown kind leaves items empty, though the callback has already been replaced.
    return 1;
}
