/*
 * Makes a set of selected elements act as one object. QueryInterface decides by the current items
 * who answers: a lone element may answer for itself, while several are served by the range's list
 * operation or its collection operation. The menu commands come back through the same queries when
 * clicked. The two functions at the end build ranges, from a view's selection or from a given
 * list, and give them columns.
 */
#include "framework/opclass/SelectedRange.h"

#include "core/ExportText.h"
#include "core/InterfaceList.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/CollectoinOp.h"

namespace {
// Goes through the same base each time, so every place in this file hands out the same interface
// pointer for a range.
IInterface* self(TSelectedRange* range) { return static_cast<ICollection*>(range); }
}  // namespace

TSelectedRange::TSelectedRange() = default;

// Runs before the other members and the bases are destroyed: the list operation was given this
// range as its controller and must go while the range is still whole.
TSelectedRange::~TSelectedRange() { m_rangeListOp.reset(); }

TCellsetOP* TSelectedRange::RangeListOp()
{
    // Made on first need; the range owns it, so the returned pointer is valid only as long as the
    // range.
    if (!m_rangeListOp) m_rangeListOp = std::make_unique<TCellsetOP>(self(this));
    return m_rangeListOp.get();
}

ComPtr<IInterface> TSelectedRange::single()
{
    ComPtr<IInterfaceList> items = GetItems();
    // Null for an empty range as well as for several items, so callers treat both alike.
    return items && items->Count() == 1 ? items->Get(0) : nullptr;
}

HRESULT TSelectedRange::handOut(IInterface* source, const TGUID& iid, void** out)
{
    return source ? source->QueryInterface(iid, out) : E_NOINTERFACE;
}

// The answer depends on the items at the time of the call: an interface refused for two elements
// may be granted once only one is left.
HRESULT TSelectedRange::QueryInterface(const TGUID& iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IDropSource::IID || iid == IDataObject::IID) return RangeListOp()->LocalQuery(iid, out);
    if (iid == ICopyToClipboardAAble::IID) {
        // One element that copies itself (a list copies its own rows) is
        // copied its own way; anything else as the table of the rows.
        ComPtr<IInterface> one = single();
        // The caller receives the element's own interface, so further queries on it reach the
        // element and no longer the range.
        if (one && Supports<ICopyToClipboardAAble>(one)) return handOut(one.get(), iid, out);
        return RangeListOp()->LocalQuery(iid, out);
    }
    if (iid == IEditable::IID || iid == IFolder::IID) {
        ComPtr<IInterface> one = single();
        // Editing and opening as a folder make sense for exactly one element, so there is no
        // fallback to the range.
        return one ? handOut(one.get(), iid, out) : E_NOINTERFACE;
    }
    if (iid == IDelAble::IID) {
        // One element: its own delete with its own checks. Several: one
        // confirmation for all, as soon as any of them can be deleted.
        ComPtr<IInterface> one = single();
        if (one && Supports<IDelAble>(one)) return handOut(one.get(), iid, out);
        // A single element that cannot be deleted also gets here; the loop then finds nothing and
        // the query fails.
        ComPtr<IInterfaceList> items = GetItems();
        for (int i = 0; items && i < items->Count(); ++i)
            if (Supports<IDelAble>(items->Get(i))) return CollectionOp()->LocalQuery(iid, out);
        return E_NOINTERFACE;
    }
    // Answered by the range itself, before the base class can choose otherwise.
    if (iid == ILifeELement::IID) return LocalQuery(iid, out);
    return TFilterCollection::QueryInterface(iid, out);
}

int TSelectedRange::GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange)
{
    if (kind == IPrintAble::IID) return TFilterCollection::GetMenuItems(items, kind, onChange);
    // Stored only for the range's own menu; the print kind has already gone to the base with its
    // handler.
    m_menuClick = onChange;
    // The commands keep the range alive for as long as the menu exists.
    const ComPtr<IInterface> range(self(this));
    auto item = [](const QString& caption, std::function<void()> action, bool enabled) {
        TMenuItem m;
        m.Caption = caption;
        m.Enabled = enabled;
        m.OnClick = [action](TMenuItem&) { action(); };
        return m;
    };
    // Whether copy and delete are enabled is settled now, but the interface is queried again on
    // the click, when the items may have changed. The spreadsheet commands use the bare this
    // pointer, which stays valid because they also hold range.
    items << item(
                 QStringLiteral("复制 "),
                 [range] {
                     if (auto copy = query<ICopyToClipboardAAble>(range)) copy->CopyToClipboard();
                 },
                 Supports<ICopyToClipboardAAble>(range))
          << TMenuItem::separator()
          << item(
                 QStringLiteral("删除"),
                 [range] {
                     if (auto del = query<IDelAble>(range)) del->Delete(false);
                 },
                 Supports<IDelAble>(range))
          << TMenuItem::separator()
          << item(kAnalyseInSpreadsheetCaption, [this, range] { RangeListOp()->AnalyseInExcel(); }, true)
          << item(QStringLiteral("保存为Excel Xml电子表格(&S)"), [this, range] { RangeListOp()->SaveAsExcelXml(); }, true);
    return 0;
}

int TSelectedRange::EndLife()
{
    // Empties the range only; the elements are not deleted by this.
    GetItems()->Clear();
    return 0;
}

void SelectedRangeOfView(ICellView* view, ComPtr<IInterface>& range)
{
    range = nullptr;
    if (!view) return;
    ComPtr<IInterfaceList> items = view->GetSelectedElements();
    // A view without a selection still yields a range, an empty one.
    if (!items) items = NewInterfaceList();
    ComPtr<TSelectedRange> made = TLIstItemCollection::CreateWithItems<TSelectedRange>(items.get());
    range = ComPtr<IInterface>(self(made.get()));
    ComPtr<ICellSet> shown = view->GetCellSet();
    ComPtr<IColumnsAble> columns = shown ? shown->GetColumnsAble() : nullptr;
    // Takes over the columns the view shows; when it offers none, the range is left as it was
    // created.
    if (columns) made->GetColumnsAble()->SetColumns(columns->GetColumns());
}

ComPtr<IInterface> NewSelectedRange(IInterfaceList* items, IColumnsAble* columns)
{
    ComPtr<IInterfaceList> none;
    if (!items) {
        // The local pointer keeps the substitute list alive, since items is only a bare pointer to
        // it.
        none = NewInterfaceList();
        items = none.get();
    }
    ComPtr<TSelectedRange> range;
    if (columns) {
        range = TLIstItemCollection::CreateWithColumns<TSelectedRange>(items, columns);
    } else {
        range = TLIstItemCollection::CreateWithItems<TSelectedRange>(items);
        // No columns were given to build from, so the range is told to provide its own before it
        // is handed out.
        range->GetColumnsAble()->EnsureColumns();
    }
    return ComPtr<IInterface>(self(range.get()));
}
