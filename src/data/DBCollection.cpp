/*
 * Backs the record lists that views show: it reads and refreshes their rows, answers interface
 * requests, builds their menus and starts new records. A list hands most requests on through
 * LocalQuery() to helper operations, which are built over the list on first use. Rows come from
 * the virtual SqlListOp(), which the editable and the read-only list each back with an operation
 * of their own. Voucher lists work with light rows instead: NewListRows() has to set up the row
 * source before a row can be built, and OpenListedVoucher() gets from such a row to its voucher.
 */
#include "data/DBCollection.h"

#include "data/ColumnValues.h"
#include "data/DBVoucher.h"
#include "data/VoucherListRow.h"

#include <QTimer>

#include "framework/opclass/NoRightOp.h"
#include "interfaces/Program.h"
#include "core/Format.h"
#include "data/opclass/CollectionOP.h"
#include "data/opclass/RightsGate.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/CollectoinOp.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "interfaces/PrintInterfaces.h"
#include "interfaces/ReadFailure.h"

// Adding the element to the window's history is what brings it up. A missing book, element, window
// or history ends the call quietly, so callers need no checks of their own.
void ShowInBookWindow(ISqlAccountBookElement* book, IInterface* element)
{
    if (!book || !element) return;
    if (ComPtr<IViewWindow> window = query<IViewWindow>(book->GetBookWindow()))
        if (ComPtr<IRoute> history = window->GetHistory()) history->Add(element);
}

void StaleBookLists(ISqlAccountBookElement* book)
{
    if (!book) return;
    if (ComPtr<IViewWindow> window = query<IViewWindow>(book->GetBookWindow()))
        if (ComPtr<IRoute> history = window->GetHistory()) history->DisActivateAll();
}


// --- shared list element -------------------------------------------------------------------

TDBListElement::TDBListElement() : m_connectionPoint(new TUIConnectionPoint({ICellView::IID})) {}

// Acts only when the connection point is a TUIConnectionPoint, the class that offers the
// last-unadvise hook.
void TDBListElement::FreeRowsWhenNotShown()
{
    auto* point = dynamic_cast<TUIConnectionPoint*>(m_connectionPoint.get());
    if (!point) return;
    point->SetOnLastUnadvise([this] {
        // The list stays alive until the event is over.
        ComPtr<IInterface> keep(Self());
        // The zero timer puts the drop off until the event loop runs again, outside the sink's own
        // unadvise call. The sinks are counted anew then, so a view that attached in the meantime
        // keeps its rows. The captured reference keeps the list valid until the timer has fired.
        QTimer::singleShot(0, [this, keep] {
            ComPtr<IInterfaceList> sinks = m_connectionPoint ? m_connectionPoint->GetSinks() : nullptr;
            if (sinks && sinks->Count() == 0) SqlListOp()->DropItems();
        });
    });
}

// The helpers were built over this object, so they go first, while the list's other members still
// exist.
TDBListElement::~TDBListElement()
{
    m_listOp.reset();
    m_collectionOp.reset();
    m_cellsetOp.reset();
    m_listItemOp.reset();
    m_innerOp.reset();
    m_connectionPoint = nullptr;
}

// The list's own interfaces win; only what they don't answer goes to a helper. Asking may
// therefore create a helper, which then stays until the list ends. The out pointer is emptied
// first, so a refusal leaves null behind.
HRESULT TDBListElement::LocalQuery(const TGUID& iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (Implements::LocalQuery(iid, out) == S_OK) return S_OK;
    if (iid == IUIConnectionPoint::IID) return m_connectionPoint->QueryInterface(iid, out);
    if (iid == ISynchronizationAble::IID || iid == IStepwiseRead::IID || iid == ICollection::IID || iid == IDisActiveAble::IID ||
        iid == IReadFailure::IID)
        return SqlListOp()->LocalQuery(iid, out);
    if (iid == IDesignAbleCellset::IID) return ListItemOp()->LocalQuery(iid, out);
    if (iid == ICellSet::IID) return CellsetOp()->LocalQuery(iid, out);
    if (iid == IColumnsAble::IID) {
        ComPtr<IColumnsAble> columns = CellsetOp()->GetColumnsAble();
        return columns ? columns->QueryInterface(iid, out) : E_NOINTERFACE;
    }
    if (iid == IPrintAble::IID || iid == IPrintAble2::IID || iid == IDataObject::IID ||
        iid == ICopyToClipboardAAble::IID)
        return ListOp()->LocalQuery(iid, out);
    if (iid == IHtmlAble::IID || iid == IFilterAble::IID) return CollectionOp()->LocalQuery(iid, out);
    // The answer depends on the rows held at the moment: an empty list refuses, and the same list
    // may answer once it has rows. Callers should ask again rather than remember a refusal.
    if (iid == ISumAble::IID) {
        // Only a list of amounts sums; the first row speaks for the rest.
        ComPtr<IInterfaceList> items = GetItems();
        if (items->Count() == 0 || !Supports<ISumAble>(items->Get(0))) return E_NOINTERFACE;
        return CollectionOp()->LocalQuery(iid, out);
    }
    if (iid == IInnerELement::IID) {
        if (!m_innerOp) m_innerOp = std::make_unique<TInnerElementOp>(Self());
        return m_innerOp->LocalQuery(iid, out);
    }
    return E_NOINTERFACE;
}

QString TDBListElement::GetIconURL()
{
    IProgram* program = Program();
    return Format(QStringLiteral("res://%s/FOLDER.BMP"), {program ? program->GetResourceLibName() : QString()});
}

ComPtr<ISynchronizationAble> TDBListElement::GetSynchronization()
{
    return ComPtr<ISynchronizationAble>(SqlListOp());
}

Variant TDBListElement::GetPageData() { return Variant(ComPtr<IDesignAbleCellset>(ListItemOp())); }

// Returns 1 for a sink that is no ICellsetAdviseSink, otherwise whatever the cellset operation's
// registration returns.
int TDBListElement::Bind(IInterface* sink)
{
    ComPtr<ICellsetAdviseSink> s = query<ICellsetAdviseSink>(sink);
    if (!s) return 1;
    return CellsetOp()->AddAdviseSink(s.get());
}

int TDBListElement::Unbind(IInterface* sink)
{
    ComPtr<ICellsetAdviseSink> s = query<ICellsetAdviseSink>(sink);
    if (!s) return 1;
    CellsetOp()->RemoveAdviseSink(s.get());
    return 0;
}

void TDBListElement::SetAccountBook(ISqlAccountBookElement* book)
{
    MoveToBook(m_book, book, Self());
}

ComPtr<ISqlDataConn> TDBListElement::GetConnection() { return m_book ? m_book->GetDataConn() : nullptr; }

// Unbound, this gives an empty text rather than an error, so a statement must not be put together
// before the list has its book. BetweenSQL() behaves the same way.
QString TDBListElement::GuidToSQL(const TGUID& id)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    return c ? c->GuidToSQL(id) : QString();
}

QString TDBListElement::BetweenSQL(const QString& column, TDateTime from, TDateTime to)
{
    ComPtr<ISqlDataConn> c = GetConnection();
    return c ? c->BetweenSQL(column, from, to) : QString();
}

ComPtr<IInterfaceList> TDBListElement::GetItems() { return SqlListOp()->GetItems(); }

// Rows are synchronized first and the views told afterwards, so that they count the new rows. They
// are told even when the code reports a failure, and that code goes back to the caller. The extra
// reference keeps the list alive should a view let go of it on the way.
int TDBListElement::RefreshRows()
{
    ComPtr<IInterface> keep(Self());
    const int code = SqlListOp()->Synchronize(0, nullptr);
    ComPtr<IInterfaceList> sinks = m_connectionPoint->GetSinks();
    for (int i = 0; i < sinks->Count(); ++i)
        if (ComPtr<ICellView> view = query<ICellView>(sinks->Get(i))) view->SyncItemCount();
    return code;
}

// The list owns the helper; the plain pointer is only borrowed and ends with the list. The three
// getters below work the same way.
TLIstItemCollectionOP* TDBListElement::ListItemOp()
{
    if (!m_listItemOp) m_listItemOp = std::make_unique<TLIstItemCollectionOP>(Self());
    return m_listItemOp.get();
}

TDesignAbleCellsetOP* TDBListElement::CellsetOp()
{
    if (!m_cellsetOp) m_cellsetOp = std::make_unique<TDesignAbleCellsetOP>(Self());
    return m_cellsetOp.get();
}

TCellsetOP* TDBListElement::ListOp()
{
    if (!m_listOp) m_listOp = std::make_unique<TCellsetOP>(Self());
    return m_listOp.get();
}

TCollectoinOp* TDBListElement::CollectionOp()
{
    if (!m_collectionOp) m_collectionOp = std::make_unique<TCollectoinOp>(Self());
    return m_collectionOp.get();
}

// A view's menu runs: refresh, separator, the entries of afterRefresh, then the list's own
// commands. The print menu has the column choice and the print commands, without afterRefresh. For
// other kinds items stays as it was and the result is still 0.
int TDBListElement::BuildMenu(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange,
                              const std::function<void(TMenuItemDynArray&)>& afterRefresh)
{
    m_afterOperation = onChange;
    if (kind == ICellView::IID) {
        TMenuItem refresh;
        refresh.Caption = QStringLiteral("刷新(&R)");
        refresh.Name = QStringLiteral("miRefresh");
        refresh.Enabled = GetSynchronization() != nullptr;
        // The items hold the list: a menu may outlive the view that asked.
        ComPtr<IInterface> keep(Self());
        refresh.OnClick = [this, keep](TMenuItem&) { RefreshRows(); };
        items << refresh << TMenuItem::separator();
        if (afterRefresh) afterRefresh(items);
        TMenuItemDynArray listItems;
        ListOp()->GetMenuItems(listItems, TGUID(), onChange);
        items << listItems;
    } else if (kind == IPrintAble::IID) {
        TMenuItem columnsItem;
        columnsItem.Caption = QStringLiteral("显示列");
        if (ComPtr<IColumnsAble> columns = CellsetOp()->GetColumnsAble()) columns->BuildColumnMenu(columnsItem.Items, onChange);
        items << columnsItem << TMenuItem::separator();
        TMenuItemDynArray printItems;
        ListOp()->GetMenuItems(printItems, IPrintAble::IID, onChange);
        items << printItems;
    }
    return 0;
}

// --- editable lists ------------------------------------------------------------------------

TDBCollection::TDBCollection() = default;

TDBCollection::~TDBCollection()
{
    m_noRightOp.reset();
    m_sqlOp.reset();
}

HRESULT TDBCollection::LocalQuery(const TGUID& iid, void** out)
{
    if (iid == INewable::IID) {
        if (!out) return E_POINTER;
        *out = nullptr;
        ComPtr<INewable> newable = GetNewable();
        // detach() passes the reference on to the caller, who has to release it.
        if (!newable) return E_NOINTERFACE;
        *out = static_cast<INewable*>(newable.detach());
        return S_OK;
    }
    return Implements::LocalQuery(iid, out);
}

TSqlListOPBase* TDBCollection::SqlListOp() { return SqlOp(); }

TSqlCollectionOP* TDBCollection::SqlOp()
{
    if (!m_sqlOp) m_sqlOp = std::make_unique<TSqlCollectionOP>(Self());
    return m_sqlOp.get();
}

// Looks only among the rows of GetItems(); a null ID or one that isn't there gives null.
ComPtr<IInterface> TDBCollection::FindItem(const TGUID& id)
{
    if (id.isNull()) return nullptr;
    ComPtr<IInterfaceList> items = GetItems();
    const int index = IndexOfID(id, items.get());
    return index < 0 ? nullptr : items->Get(index);
}

// Tests by really making an element, so NewItem() runs on each call and must have no lasting
// effects. Building the view menu gets here twice, directly and through GetNewable().
bool TDBCollection::CanNew() { return NewItem() != nullptr; }

namespace {
// A list's one guarded command: entering a new element.
constexpr TCapability kListCapabilities[] = {{INewable::IID, 0, 1}};
}  // namespace

ComPtr<INewable> TDBCollection::GetNewable()
{
    if (!CanNew()) return nullptr;
    TCapabilityRequest r;
    r.Element = Self();
    // The request takes a plain pointer, so this local reference has to last until CapabilityOf()
    // returns.
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    r.Book = book.get();
    // Unbound, nobody holds the right: the command stays and refuses.
    r.NeedsBook = false;
    r.Working = [this](const TGUID& iid, void** out) { return SqlOp()->LocalQuery(iid, out); };
    r.NoRight = [this](const TGUID& iid, void** out) {
        if (!m_noRightOp) m_noRightOp = std::make_unique<TNoPowerVoucherOP>(Self());
        return m_noRightOp->LocalQuery(iid, out);
    };
    return CapabilityOf<INewable>(kListCapabilities, r);
}

// Asks for the capability afresh, since the book or the user's right may have changed after the
// menu was built. When New() yields no element, the list isn't deactivated and the window stays as
// it is.
void TDBCollection::NewCommand()
{
    ComPtr<IInterface> keep(Self());
    ComPtr<INewable> newable = GetNewable();
    if (!newable) return;
    ComPtr<IInterface> element;
    newable->New(element);
    if (!element) return;
    SqlOp()->Deactivate();
    ShowInBookWindow(GetAccountBook().get(), element.get());
}

int TDBCollection::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    ComPtr<IInterface> keep(Self());
    return BuildMenu(items, kind, onChange, [this, keep](TMenuItemDynArray& menu) {
        // An element of the kind cannot be made: the command is left out.
        if (!CanNew()) {
            menu << TMenuItem::separator();
            return;
        }
        TMenuItem item;
        // "%0:s" takes the first argument, so a kind caption "X" gives "新建 X (&N)".
        item.Caption = Format(QStringLiteral("新建 %0:s (&N)"), {GetItemKindCaption()});
        item.Name = QStringLiteral("miNew");
        item.Enabled = GetNewable() != nullptr;
        item.OnClick = [this, keep](TMenuItem&) { NewCommand(); };
        menu << item << TMenuItem::separator();
    });
}

TDBVoucherCollection::TDBVoucherCollection() { FreeRowsWhenNotShown(); }

TDBVoucherCollection::~TDBVoucherCollection() { retireRows(); }

// Rows are handed the source and may outlast the list, so its way back to the list is cut before
// the list ends or takes another source.
void TDBVoucherCollection::retireRows()
{
    if (m_rows) m_rows->List = nullptr;
}

// Binding the same book again keeps the source. For another book, or null, the source is detached
// before the base call, because the comparison needs GetAccountBook() to still give the old one.
// NewListRows() must then run again before rows can be built.
void TDBVoucherCollection::SetAccountBook(ISqlAccountBookElement* book)
{
    if (m_rows && !SameObject(book, GetAccountBook().get())) {
        m_rows->Detach();
        m_rows = nullptr;
    }
    TDBCollection::SetAccountBook(book);
}

// The new source takes the book bound at this moment, so bind first. The returned select list
// fixes the column order of the rows read later: ListRowFromRead() takes column 0 as the ID.
QString TDBVoucherCollection::NewListRows(const TVoucherKind* kind, std::function<ComPtr<TDBVoucher>()> make)
{
    retireRows();
    m_rows = new TVoucherRowSource(kind, std::move(make), GetAccountBook());
    m_rows->List = Self();
    return m_rows->SelectList();
}

ComPtr<IInterface> TDBVoucherCollection::ListRowFromRead(const QList<Variant>& row)
{
    if (!m_rows || row.isEmpty()) return nullptr;
    return ComPtr<IInterface>(
        static_cast<IPriorityListItem*>(new TVoucherListRow(m_rows, ColumnGuid(row[0]), m_rows->Encode(row))));
}

// Encode() also fills in id, so it has to run in a statement of its own before the row is
// constructed; as an argument beside id its order would not be certain.
ComPtr<IInterface> TDBVoucherCollection::ListRowFromFields(const TFields& fields)
{
    if (!m_rows || fields.count() == 0) return nullptr;
    TGUID id;
    const char* values = m_rows->Encode(fields, id);
    return ComPtr<IInterface>(static_cast<IPriorityListItem*>(new TVoucherListRow(m_rows, id, values)));
}

void TDBVoucherCollection::ListRowsRead(IInterfaceList* items, int from)
{
    if (m_rows) m_rows->LookUpAhead(items, from);
}

// The qualified call searches with the base's FindItem(), past any override in a derived list. The
// result is null when the ID isn't listed, the item is no TVoucherListRow, or the row can't open
// its voucher.
ComPtr<IInterface> TDBVoucherCollection::OpenListedVoucher(const TGUID& id)
{
    if (ComPtr<IInterface> found = TDBCollection::FindItem(id))
        if (auto* row = dynamic_cast<TVoucherListRow*>(found.get()))
            if (ComPtr<TDBVoucher> v = row->Open()) return ComPtr<IInterface>(static_cast<IVoucherElement*>(v.get()));
    return nullptr;
}

// View style 1 shows the list as HTML; other styles get the base's cell grid.
Variant TDBVoucherCollection::GetPageData()
{
    if (m_viewStyle == 1) return Variant(ComPtr<IHtmlAble>(static_cast<IHtmlAble*>(CollectionOp())));
    return TDBCollection::GetPageData();
}

// --- read-only lists -----------------------------------------------------------------------

TDBReadAbleCollection::TDBReadAbleCollection() = default;

TDBReadAbleCollection::~TDBReadAbleCollection() { m_sqlOp.reset(); }

HRESULT TDBReadAbleCollection::LocalQuery(const TGUID& iid, void** out)
{
    if (iid == IChartSeriesElement::IID) return SqlOp()->LocalQuery(iid, out);
    return Implements::LocalQuery(iid, out);
}

TSqlListOPBase* TDBReadAbleCollection::SqlListOp() { return SqlOp(); }

TSqlReadAbleCollectionOP* TDBReadAbleCollection::SqlOp()
{
    if (!m_sqlOp) m_sqlOp = std::make_unique<TSqlReadAbleCollectionOP>(Self());
    return m_sqlOp.get();
}

// Passing no callback leaves out the entry for a new element; the rest of the menu is the shared
// one.
int TDBReadAbleCollection::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    return BuildMenu(items, kind, onChange, nullptr);
}
