/*
 * Gives a database folder its two child lists, sub-folders and documents, by joining separately
 * built parts behind one object. A shared base hands reading, cell layout and searching to helpers
 * made on first use, while the subclasses turn rows into elements through the controlling folder,
 * which also supplies the SQL. Rows flow from the list operation into ItemFromRow or
 * ItemFromFields and end in the one item list that the add, remove and delete routines work on.
 * Entering a new item checks the user's right, stores the record, loads it back from the folder
 * and then attaches it, so the list shows what was stored.
 */
#include "data/opclass/FolderChildCollections.h"

#include "framework/opclass/NoRightOp.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "data/BaseListRow.h"
#include "data/SpecificDBPathFolder.h"
#include "data/opclass/CollectionOP.h"
#include "data/opclass/PathFolderOP.h"
#include "data/opclass/SqlOp.h"
#include "framework/opclass/CollectoinOp.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "interfaces/ReadFailure.h"
#include "interfaces/StepwiseRead.h"

namespace {

const QString kNewFolderName = QStringLiteral("新建文件夹");

}  // namespace

// --- shared ------------------------------------------------------------------------

TSqlPathFolderChildOP::TSqlPathFolderChildOP(IInterface* controller, TSQLPathFolderOP* owner)
    : Implements(controller), m_owner(owner)
{
    // The methods below dereference folder() without a null check in most places; this test at
    // construction is what they rely on.
    if (!Supports<ISqlPathFolder>(controller))
        throw EAssertionFailed(QStringLiteral("不支持ISQLPathFolder (Ado.PathFolderOP)"));
}

TSqlPathFolderChildOP::~TSqlPathFolderChildOP()
{
    // The cellset and the search read through the list: they go first.
    m_cellset.reset();
    m_search.reset();
    m_list.reset();
}

HRESULT TSqlPathFolderChildOP::QueryInterface(const TGUID& iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    // Read state, stepwise reading and the failure text come from the same list operation that
    // holds the items, so a caller asking for any of them sees one read and one state.
    if (iid == ISynchronizationAble::IID || iid == IStepwiseRead::IID || iid == IReadFailure::IID)
        return SqlList()->LocalQuery(iid, out);
    // The row model is the subclass's choice, so the two kinds of list answer this interface with
    // different objects.
    if (iid == IDesignAbleCellset::IID) return RowModel()->LocalQuery(iid, out);
    if (iid == ICellSet::IID) return CellSet()->LocalQuery(iid, out);
    if (iid == IColumnsAble::IID) {
        // The columns belong to the cellset. Without them the answer is E_NOINTERFACE and out
        // stays null, as set above.
        ComPtr<IColumnsAble> columns = CellSet()->GetColumnsAble();
        return columns ? columns->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    // The folder's search over its contents asks each child list for it.
    if (iid == IFilterAble::IID) return Search()->LocalQuery(iid, out);
    return LocalQuery(iid, out);
}

ComPtr<ISqlPathFolder> TSqlPathFolderChildOP::folder() { return query<ISqlPathFolder>(Controller()); }

QString TSqlPathFolderChildOP::GetCaption()
{
    ComPtr<IElement> e = query<IElement>(Controller());
    return e ? e->GetCaption() : QString();
}

TSqlCollectionOP* TSqlPathFolderChildOP::SqlList()
{
    // The list operation demands ISqlCollection and IUniqueObject of the object it is given, here
    // this one. It must therefore not be made from the base constructor, when the subclass part
    // does not exist yet.
    if (!m_list) m_list = std::make_unique<TSqlCollectionOP>(Self());
    return m_list.get();
}

TCollectoinOp* TSqlPathFolderChildOP::Search()
{
    if (!m_search) m_search = std::make_unique<TCollectoinOp>(Self());
    return m_search.get();
}

TDesignAbleCellsetOP* TSqlPathFolderChildOP::CellSet()
{
    if (!m_cellset) {
        // Stored before the columns are ensured: a call that comes back to CellSet() meanwhile
        // gets this cellset and does not build a second one.
        m_cellset = std::make_unique<TDesignAbleCellsetOP>(Self());
        if (EnsuresColumns())
            if (ComPtr<IColumnsAble> columns = m_cellset->GetColumnsAble()) columns->EnsureColumns();
    }
    return m_cellset.get();
}

ComPtr<IInterfaceList> TSqlPathFolderChildOP::GetItems() { return SqlList()->GetItems(); }

ComPtr<ISynchronizationAble> TSqlPathFolderChildOP::GetSynchronization()
{
    // The list operation is owned by this object alone and is destroyed with it, whatever
    // references are still out, so a caller must not keep this pointer longer than the folder's
    // child list lives.
    return ComPtr<ISynchronizationAble>(static_cast<ISynchronizationAble*>(SqlList()));
}

ComPtr<IFilterAble> TSqlPathFolderChildOP::GetFilterItems()
{
    return ComPtr<IFilterAble>(static_cast<IFilterAble*>(Search()));
}

ComPtr<IAccountBookSyntax> TSqlPathFolderChildOP::GetAccountBookSyntax()
{
    ComPtr<ISqlPathFolder> f = folder();
    return f ? f->GetAccountBookSyntax() : nullptr;
}

// Works on the items the list holds now; nothing here reads the folder first. The reason stays
// empty unless a deletion is refused.
int TSqlPathFolderChildOP::DeleteAll(QString& reason)
{
    reason.clear();
    int code = 0;
    // A deleted child leaves the list on its own: walk a copy.
    QList<ComPtr<IInterface>> items;
    ComPtr<IInterfaceList> list = GetItems();
    for (int i = 0; i < list->Count(); ++i) items << list->Get(i);
    for (int i = int(items.size()) - 1; i >= 0; --i) {
        ComPtr<IDelAble> del = query<IDelAble>(items[i]);
        // An item that cannot be deleted at all is passed over and does not count as a refusal.
        if (!del) continue;
        code = std::max(code, del->Delete(true));
        if (code != 0) {
            // The deletion gives only a code, so the text for the user is asked for separately.
            // Items deleted before this one are not brought back here.
            del->CanDelete(reason);
            break;
        }
    }
    return code;
}

// Takes items out of the list without deleting their records. Each element given removes at most
// one entry, the last that matches; one not found is ignored, and a null list does nothing.
int TSqlPathFolderChildOP::RemoveItems(IInterfaceList* items)
{
    ComPtr<IInterfaceList> list = GetItems();
    // A light row stands for its record once opened.
    auto standsFor = [](IInterface* item, IInterface* element) {
        if (SameIdentity(item, element)) return true;
        auto* row = dynamic_cast<TBaseListRow*>(item);
        // If the list holds row R, which was opened as element E, a request to remove E takes out
        // R. A row not yet opened matches only itself.
        return row && row->Opened() && SameIdentity(row->Opened(), element);
    };
    for (int n = 0; items && n < items->Count(); ++n) {
        ComPtr<IInterface> element = items->Get(n);
        for (int i = list->Count() - 1; i >= 0; --i) {
            if (standsFor(list->Get(i).get(), element.get())) {
                list->Delete(i);
                break;
            }
        }
    }
    return 0;
}

int TSqlPathFolderChildOP::AttachItems(IInterfaceList* items)
{
    // The list records itself among each item's containers (IInnerELement),
    // and takes itself out again when it lets the item go.
    ComPtr<IInterfaceList> list = GetItems();
    for (int n = 0; items && n < items->Count(); ++n) list->Add(items->Get(n).get());
    return 0;
}

// --- sub-folders -------------------------------------------------------------------

TSqlPathFolderChildFolderOP::TSqlPathFolderChildFolderOP(IInterface* controller, TSQLPathFolderOP* owner)
    : TSqlPathFolderChildOP(controller, owner)
{
}

TSqlPathFolderChildFolderOP::~TSqlPathFolderChildFolderOP() = default;

TAggregatedUniqueElement* TSqlPathFolderChildFolderOP::RowModel()
{
    if (!m_model) m_model = std::make_unique<TChildFolderCollectionOP>(Self());
    return m_model.get();
}

ComPtr<IInterface> TSqlPathFolderChildFolderOP::ItemFromRow(const QList<Variant>& row)
{
    return folder()->SubFolderFromRow(row);
}

ComPtr<IInterface> TSqlPathFolderChildFolderOP::FindItem(const TGUID& id) { return folder()->FindFolder(id); }

QString TSqlPathFolderChildFolderOP::GetListSQL() { return folder()->GetSubFoldersSQL(); }

QString TSqlPathFolderChildFolderOP::FreeFolderName()
{
    // The list as it stands: proposing a name does not read the folder.
    ComPtr<IInterfaceList> list = GetItems();
    auto taken = [&](const QString& name) {
        for (int i = 0; i < list->Count(); ++i) {
            ComPtr<IFolder> f = query<IFolder>(list->Get(i));
            if (f && f->GetCaption() == name) return true;
        }
        return false;
    };
    QString name = kNewFolderName;
    // With the plain name and "(2)" both taken, the first pass tries "(2)", the second "(3)",
    // which is free and is returned. Numbering starts at 2 because the plain name counts as the
    // first.
    for (int n = 2; taken(name); ++n) name = Format(QStringLiteral("%s(%d)"), {kNewFolderName, n});
    return name;
}

// Returns 0 with the new folder, 1 when the right is missing, the name prompt is not confirmed or
// the folder could not be stored or found, and E_FAIL on an exception. The result is null in every
// case but 0.
int TSqlPathFolderChildFolderOP::NewItem(ComPtr<IInterface>& result)
{
    result = nullptr;
    try {
        if (Owner()->CheckRight(kFolderNewCode, QStringLiteral("新建文件夹"), false) != 0) return 1;
        QString name = FreeFolderName();
        if (!AskFolderName(name)) return 1;
        ComPtr<ISqlPathFolder> f = folder();
        ComPtr<ISqlDataConn> conn = sqlop::DataConnOf(Controller());
        if (!conn) return 1;
        // The id is chosen before the insert, so the same value finds the stored folder afterwards
        // without reading a key back.
        const TGUID id = TGUID::create();
        if (conn->ExecuteTrans(f->GetNewSubFolderSQL(id, name)) != S_OK) return 1;
        ComPtr<IInterface> made = f->FindFolder(id);
        if (Supports<IUniqueObject>(made)) {
            ComPtr<IInterfaceList> one = NewInterfaceList();
            one->Add(made.get());
            AttachItems(one.get());
        }
        result = query<IFolder>(made);
        return result ? 0 : 1;
    } catch (const Exception&) {
        result = nullptr;
        return E_FAIL;
    }
}

// --- documents ---------------------------------------------------------------------

TSqlPathFolderChildDocumentOP::TSqlPathFolderChildDocumentOP(IInterface* controller, TSQLPathFolderOP* owner)
    : TSqlPathFolderChildOP(controller, owner)
{
}

TSqlPathFolderChildDocumentOP::~TSqlPathFolderChildDocumentOP()
{
    // Rows kept by others after the list goes open nothing more.
    if (m_rows) m_rows->Detach();
}

// Makes a light row when the folder's kind names list columns, else a full element through
// ItemFromRow. The choice is made anew while the list is empty, and rows that follow share the
// source then set up.
ComPtr<IInterface> TSqlPathFolderChildDocumentOP::ItemFromFields(const TFields& fields)
{
    // A read starts on an empty list: its rows share a source of their own.
    // The list's count asked of the list operation itself: through
    // GetItems() each row took a counted reference to the list and let it go.
    if (!m_rows || SqlList()->GetCount() == 0) {
        auto* f = dynamic_cast<TSpecificDBPathFolder*>(Controller());
        // Rows of an earlier read may still be held elsewhere with the old source; it is cut from
        // this list before a new one takes its place.
        if (m_rows) m_rows->List = nullptr;
        m_rows = nullptr;
        if (f && !f->Kind()->ListColumns.isEmpty()) {
            // Not counted: the folder holds the rows (and this list); the
            // source is detached before the folder goes.
            m_rows = new TBaseRowSource(
                f->Kind(), [f](const QList<Variant>& row) { return f->ElementFromRow(row); });
            m_rows->List = Self();
        }
    }
    if (!m_rows) return ItemFromRow(fields.values());
    if (fields.count() == 0) return nullptr;
    TGUID id;
    // Encode also fills in the id, so it has to run before the row is built from both.
    const char* values = m_rows->Encode(fields, id);
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(new TBaseListRow(m_rows, id, values)));
}

TAggregatedUniqueElement* TSqlPathFolderChildDocumentOP::RowModel()
{
    if (!m_model) m_model = std::make_unique<TLIstItemCollectionOP>(Self());
    return m_model.get();
}

QString TSqlPathFolderChildDocumentOP::GetKindCaption() { return folder()->GetElementKindCaption(); }
QString TSqlPathFolderChildDocumentOP::GetItemKindCaption() { return folder()->GetElementKindCaption(); }

ComPtr<IInterface> TSqlPathFolderChildDocumentOP::ItemFromRow(const QList<Variant>& row)
{
    return folder()->ElementFromRow(row);
}

ComPtr<IInterface> TSqlPathFolderChildDocumentOP::FindItem(const TGUID& id) { return folder()->LoadElement(id); }
ComPtr<IInterface> TSqlPathFolderChildDocumentOP::NewItem() { return folder()->NewElement(); }
QString TSqlPathFolderChildDocumentOP::GetListSQL() { return folder()->GetElementsSQL(); }
QString TSqlPathFolderChildDocumentOP::GetListCountSQL() { return folder()->GetElementCountSQL(); }

// Lets the user enter documents one after another in a single form. The result is a list even when
// only one was entered; 1 means none was, and E_FAIL an exception.
int TSqlPathFolderChildDocumentOP::NewItem(ComPtr<IInterface>& result)
{
    result = nullptr;
    try {
        ComPtr<ISqlPathFolder> f = folder();
        if (Owner()->CheckRight(kFolderNewCode, QStringLiteral("新建") + f->GetElementKindCaption(), false) != 0)
            return 1;
        ComPtr<IInterface> element = f->NewElement();
        ComPtr<IADvEdit> edit = query<IADvEdit>(element);
        ComPtr<IInterfaceList> made = NewInterfaceList();
        if (edit) {
            edit->Clear();
            ComPtr<IInterface> form = edit->CreateEditForm();
            bool again = false;
            do {
                again = false;
                // The same element serves each round and carries the id of the record just saved.
                // Clearing it keeps the next round from starting under that id.
                edit->SetID(TGUID());
                // In a do-while loop, continue goes to the test of again, so after a save that did
                // not succeed the form comes back only if Save asked for another round.
                if (edit->Save(again, form.get()) != 0) continue;
                ComPtr<IUniqueObject> saved = query<IUniqueObject>(element);
                // The edited element is reused for the next entry, so the list receives a
                // separately loaded one that later input cannot change.
                ComPtr<IInterface> loaded = saved ? f->LoadElement(saved->GetID()) : nullptr;
                if (!loaded) continue;
                ComPtr<IInterfaceList> one = NewInterfaceList();
                one->Add(loaded.get());
                AttachItems(one.get());
                made->Add(loaded.get());
            } while (again);
        }
        if (made->Count() == 0) return 1;
        result = made;
        return 0;
    } catch (const Exception&) {
        result = nullptr;
        return E_FAIL;
    }
}
