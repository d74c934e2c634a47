#pragma once

// The rows a user selected in a list, treated as one element: the commands
// on a selection (copy, delete, drag, spreadsheet) go through it. A range of
// one element hands out that element's own capabilities; a range of several
// offers the collection-wide forms.

#include <memory>

#include "framework/opclass/LIstItemCollection.h"

class TSelectedRange : public Implements<TFilterCollection, ILifeELement> {
public:
    TSelectedRange();
    ~TSelectedRange() override;
    ZELVO_CLASS(TSelectedRange)

    // Decided anew at every request (see the class comment).
    HRESULT QueryInterface(const TGUID& iid, void** out) override;

    // The print preview's menu is the list's; every other kind gets copy,
    // delete, spreadsheet analysis and spreadsheet file.
    int GetMenuItems(TMenuItemDynArray& items, const TGUID& kind, const TNotifyEvent& onChange) override;

    // ILifeELement: registered with a life manager, the range lets go of its
    // elements when the manager ends it; its item list stays, empty.
    IInterface* AsInterface() override { return TFilterCollection::AsInterface(); }
    void RegisterLife(ILifeManager* manager) override { TAggregateParentUniqueElement::RegisterLife(manager); }
    int EndLife() override;

    // The range's own list operation, for copy, drag and spreadsheet output
    // of the selected rows (printing and the cellset stay the list's).
    TCellsetOP* RangeListOp();

private:
    // The one element of a one-element range; null otherwise.
    ComPtr<IInterface> single();
    HRESULT handOut(IInterface* source, const TGUID& iid, void** out);

    TNotifyEvent m_menuClick;
    std::unique_ptr<TCellsetOP> m_rangeListOp;
};

// A range over the view's selected rows, in the columns the view shows
// (their order, visibility and captions); not registered with a life
// manager, with an empty caption text.
void SelectedRangeOfView(ICellView* view, ComPtr<IInterface>& range);

// A range as the program object makes one: with a column set its records
// and sort are copied, without one the range loads its own columns. The
// caller registers it with the program's life manager.
ComPtr<IInterface> NewSelectedRange(IInterfaceList* items, IColumnsAble* columns);
