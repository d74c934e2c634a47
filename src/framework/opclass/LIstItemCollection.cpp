/*
 * Keeps rows of elements in memory and answers for them as a list, a cell view and a print source.
 * QueryInterface routes each request to one of three helpers made on first use, to the connection
 * point or to the list itself. The helpers are built on the list's own ICollection pointer, while
 * cell and column questions are answered by asking the rows. Descendants vary the caption and view
 * style, and the factories at the end fill a list before its columns are touched, because default
 * columns come from the rows.
 */
#include "framework/opclass/LIstItemCollection.h"

#include "core/CellValues.h"
#include "core/InterfaceList.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/CollectoinOp.h"
#include "framework/opclass/DesignAbleCellsetOP.h"
#include "framework/opclass/UIConnectionPoint.h"

namespace {
constexpr TGUID kListKind = TGUID::literal("{202BF6BB-CA50-43A2-9FAB-E5A5DE8CC7CB}");

// Goes through ICollection, the same path the factories below take when they return a list.
IInterface* self(TLIstItemCollection* list) { return static_cast<ICollection*>(list); }
}  // namespace

// --- TLIstItemCollection -----------------------------------------------------------

TLIstItemCollection::TLIstItemCollection()
    : m_connectionPoint(new TUIConnectionPoint({ICellView::IID})),
      m_items(std::make_unique<TContainedinterfacedList>(self(this)))
{
    // Stored directly: the identity-changed hook is not for a list's birth.
    SetID(NewID());
}

TLIstItemCollection::~TLIstItemCollection()
{
    // The helpers go first, while the rows and the connection point still exist; the members' own
    // destruction order would drop the rows before them.
    m_cellset.reset();
    m_listOp.reset();
    m_collectionOp.reset();
    m_items.reset();
    m_connectionPoint = nullptr;
}

TGUID TLIstItemCollection::GetTypeID() { return kListKind; }

HRESULT TLIstItemCollection::QueryInterface(const TGUID& iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == ICopyToClipboardAAble::IID || iid == IDataObject::IID || iid == IPrintAble::IID ||
        iid == IPrintAble2::IID)
        return ListOp()->LocalQuery(iid, out);
    if (iid == IHtmlAble::IID || iid == IFilterAble::IID) return CollectionOp()->LocalQuery(iid, out);
    if (iid == ISumAble::IID) {
        // Only a list of amounts sums; the first row speaks for the rest.
        ComPtr<IInterfaceList> items = GetItems();
        // Count() is tested first so that Get(0) is not asked of an empty list. The answer follows
        // the current rows: a list that refuses while empty can accept once an amount is added.
        if (items->Count() == 0 || !Supports<ISumAble>(items->Get(0))) return E_NOINTERFACE;
        return CollectionOp()->LocalQuery(iid, out);
    }
    if (iid == ICellSet::IID) return CellsetOp()->LocalQuery(iid, out);
    if (iid == IColumnsAble::IID) return GetColumnsAble()->QueryInterface(iid, out);
    if (iid == IUIConnectionPoint::IID) return m_connectionPoint->QueryInterface(iid, out);
    // Has to stand before LocalQuery: the class itself implements IViewElement and
    // IDesignAbleCellset, so a list whose IsViewList() is false must turn them away here.
    if (!IsViewList() && (iid == IViewElement::IID || iid == IRefreshElement::IID || iid == IDesignAbleCellset::IID))
        return E_NOINTERFACE;
    return LocalQuery(iid, out);
}

Variant TLIstItemCollection::GetViewContent()
{
    // The list queries itself, so the IsViewList() test in QueryInterface applies here too.
    return Variant(query<IDesignAbleCellset>(static_cast<ICollection*>(this)));
}

// Hands out the row store itself, not a copy: a row added through it is a row of this list.
ComPtr<IInterfaceList> TLIstItemCollection::GetItems() { return ComPtr<IInterfaceList>(m_items.get()); }

void TLIstItemCollection::AddItems(IInterfaceList* items)
{
    if (!items) return;
    for (int i = 0; i < items->Count(); ++i) m_items->Add(items->Get(i).get());
}

TDesignAbleCellsetOP* TLIstItemCollection::CellsetOp()
{
    // The member is set before EnsureColumns() runs, so a call that comes back here meanwhile
    // finds the object instead of making a second one. Rows should be in by now, since the default
    // columns are taken from them.
    if (!m_cellset) {
        m_cellset = std::make_unique<TDesignAbleCellsetOP>(self(this));
        m_cellset->ColumnsOp()->EnsureColumns();
    }
    return m_cellset.get();
}

TCellsetOP* TLIstItemCollection::ListOp()
{
    if (!m_listOp) m_listOp = std::make_unique<TCellsetOP>(self(this));
    return m_listOp.get();
}

TCollectoinOp* TLIstItemCollection::CollectionOp()
{
    if (!m_collectionOp) m_collectionOp = std::make_unique<TCollectoinOp>(self(this));
    return m_collectionOp.get();
}

ComPtr<IColumnsAble> TLIstItemCollection::GetColumnsAble() { return CellsetOp()->GetColumnsAble(); }

void TLIstItemCollection::CopyColumnsFrom(IColumnsAble* columns)
{
    if (!columns) return;
    // CellsetOp() may first build default columns; the given records then replace them. A null
    // column set returns earlier and leaves the list to its defaults.
    TDesignAbleCellsetColumnsAbleOp* own = CellsetOp()->ColumnsOp();
    own->SetColumns(columns->GetColumns());
    own->SetSortColumn(columns->GetSortColumn());
    own->SetSortDirection(columns->GetSortDirection());
}

int TLIstItemCollection::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    if (kind == ICellView::IID) {
        m_menuClick = onChange;
        return ListOp()->GetMenuItems(items, TGUID(), onChange);
    }
    if (kind == IPrintAble::IID) {
        m_menuClick = onChange;
        TMenuItem columnsItem;
        columnsItem.Caption = QStringLiteral("显示列");
        GetColumnsAble()->BuildColumnMenu(columnsItem.Items, onChange);
        items << columnsItem << TMenuItem::separator();
        // Collected in an array of its own, then appended, so the columns submenu and the
        // separator stay in front.
        TMenuItemDynArray listItems;
        ListOp()->GetMenuItems(listItems, IPrintAble::IID, onChange);
        items << listItems;
    }
    return 0;
}

ComPtr<IPriorityListItem> TLIstItemCollection::header()
{
    // The first row that answers IPriorityListItem describes the columns for the whole list. With
    // two folders ahead of a record, row 2 is the header; with no such row the callers fall back
    // to 0 columns.
    for (int i = 0; i < m_items->Count(); ++i)
        if (auto row = query<IPriorityListItem>(m_items->Get(i))) return row;
    return nullptr;
}

int TLIstItemCollection::GetColumnCount()
{
    auto h = header();
    return h ? h->GetColumnCount() : 0;
}

QString TLIstItemCollection::GetColumnCaption(int col)
{
    auto h = header();
    return h ? h->GetColumnCaption(col) : QStringLiteral("未知");
}

int TLIstItemCollection::GetColumnOption(int col)
{
    auto h = header();
    return h ? h->GetColumnOption(col) : 0;
}

void TLIstItemCollection::cellValue(int col, int row, Variant& value, bool rich)
{
    // Outside 0 to Count() - 1 the caller's value stays as it was; with 3 rows, row 3 is already
    // out.
    if (row < 0 || row >= m_items->Count()) return;
    ComPtr<IInterface> item = m_items->Get(row);
    if (rich) {
        if (auto r = query<IRichListItem>(item)) return void(value = r->GetColumnTitle(col));
    } else if (auto r = query<IPriorityListItem>(item)) {
        return void(value = r->GetColumnValue(col));
    }
    // Reached by rows without the interface asked for; a rich request does not try the plain
    // value. A folder shows its caption in column 0 and an empty string in column 1, as does any
    // other row in every column.
    auto folder = query<IFolder>(item);
    value = folder && col == 0 ? Variant(folder->GetCaption()) : Variant(QString());
}

void TLIstItemCollection::GetCellValue(int col, int row, Variant& value) { cellValue(col, row, value, false); }

void TLIstItemCollection::GetRichCellValue(int col, int row, Variant& value) { cellValue(col, row, value, true); }

quint32 TLIstItemCollection::GetCellFlags(int col, int row)
{
    if (row < 0 || row >= m_items->Count()) return CellFlags::MultiLine;
    auto r = query<IPriorityListItem>(m_items->Get(row));
    return r ? r->GetColumnFlags(col) : CellFlags::MultiLine;
}

// --- descendants ----------------------------------------------------------------------

QString TFilterCollection::GetCaption()
{
    return m_captionText.isEmpty() ? QStringLiteral("搜索过滤结果") : m_captionText;
}

QString TFilterViewByGridViewCollection::GetCaption()
{
    // GetDescription() returns the same text without this fallback, so an unnamed list has a
    // caption but an empty description.
    return m_captionText.isEmpty() ? QStringLiteral("搜索过滤结果") : m_captionText;
}

HRESULT TDocumentStyleList::QueryInterface(const TGUID& iid, void** out)
{
    if (iid == IViewStyles::IID) return LocalQuery(iid, out);
    return TLIstItemCollection::QueryInterface(iid, out);
}

Variant TDocumentStyleList::GetViewContent()
{
    // Tests the view style, not the stored index, as descendants number their styles differently.
    // Index 1 gives view style 1, the list, in TRecentElementList, but 0, the HTML documents, in
    // TFilterVoucherElementList.
    if (GetViewStyle() == 0) {
        QString html;
        CollectionOp()->GetHtml(nullptr, html);
        return Variant(html);
    }
    return TLIstItemCollection::GetViewContent();
}

int TDocumentStyleList::SetStyle(int index)
{
    // No range check: after SetStyle(5), GetStyle() returns 5 while both descendants'
    // GetViewStyle() gives 1.
    SetViewStyle(index);
    return 0;
}

TRecentElementList::TRecentElementList() { SetID(NewID()); }

ComPtr<TRecentElementList> TRecentElementList::Create()
{
    ComPtr<IInterfaceList> none = NewInterfaceList();
    return CreateWithItems<TRecentElementList>(none.get());
}

// --- factories --------------------------------------------------------------------------

ComPtr<IInterface> CreateFilterResult(IInterface* owner, IInterfaceList* rows, IColumnsAble* columns)
{
    auto view = query<IViewElement>(owner);
    // 2 is what TFilterViewByGridViewCollection itself reports, so filtering a grid result gives a
    // grid result again. An owner without IViewElement gets the plain collection.
    if (view && view->GetPageKind() == 2)
        return ComPtr<IInterface>(static_cast<ICollection*>(
            TLIstItemCollection::CreateWithColumns<TFilterViewByGridViewCollection>(rows, columns).get()));
    return ComPtr<IInterface>(
        static_cast<ICollection*>(TLIstItemCollection::CreateWithColumns<TFilterCollection>(rows, columns).get()));
}

ComPtr<IInterface> NewFilterCollection(const QString& caption, IInterfaceList* items, IColumnsAble* columns,
                                       bool gridView)
{
    // Holds the substitute list alive while items points to it as a raw pointer.
    ComPtr<IInterfaceList> none;
    if (!items) {
        none = NewInterfaceList();
        items = none.get();
    }
    // The tag is a null pointer that only carries the type to make; it is never dereferenced.
    auto make = [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        ComPtr<T> list = columns ? TLIstItemCollection::CreateWithColumns<T>(items, columns)
                                 : TLIstItemCollection::CreateWithItems<T>(items);
        // Builds the default columns now, with the items already in, rather than at the first
        // request.
        if (!columns) list->GetColumnsAble()->EnsureColumns();
        list->SetCaptionText(caption);
        return ComPtr<IInterface>(static_cast<ICollection*>(list.get()));
    };
    if (gridView) return make(static_cast<TFilterViewByGridViewCollection*>(nullptr));
    return make(static_cast<TFilterCollection*>(nullptr));
}
