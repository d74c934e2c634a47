/*
 * Keeps a list of elements and a current position, and moves that position back and forth. Changes
 * made by Clear, Add and the moves are wrapped in the changing and changed events, so a changing
 * handler still sees the old state. Menu items refer to entries by step count and call back into
 * GoBack or GoForward.
 */
#include "app/History.h"

THistory::THistory() : m_entries(NewInterfaceList()) {}

// The entries release their elements with the list.
THistory::~THistory() { m_entries->Clear(); }

// Answers null for an index outside the list, which also covers the current entry of an empty
// history.
ComPtr<IInterface> THistory::entryAt(int index)
{
    if (index < 0 || index >= m_entries->Count()) return nullptr;
    return m_entries->Get(index);
}

void THistory::changing()
{
    if (m_onChanging) m_onChanging(this);
}

void THistory::changed()
{
    if (m_onChange) m_onChange(this);
}

void THistory::moveTo(int index)
{
    changing();
    m_position = index;
    changed();
}

void THistory::Clear()
{
    changing();
    m_entries->Clear();
    m_position = 0;
    changed();
}

// With move false this only peeks. At position 2, three steps back give null and two steps give
// entry 0.
ComPtr<IInterface> THistory::GoBack(int steps, bool move)
{
    if (m_position < steps) return nullptr;
    ComPtr<IInterface> element = entryAt(m_position - steps);
    // A negative step count that runs past the end finds nothing to go to.
    if (element && move) moveTo(m_position - steps);
    return element;
}

ComPtr<IInterface> THistory::GoForward(int steps, bool move)
{
    // With 5 entries at position 3, one step reaches index 4; two steps would be index 5 and give
    // null.
    if (m_position + steps >= m_entries->Count()) return nullptr;
    ComPtr<IInterface> element = entryAt(m_position + steps);
    if (element && move) moveTo(m_position + steps);
    return element;
}

ComPtr<IInterface> THistory::GoLast()
{
    if (m_entries->Count() == 0) return nullptr;
    ComPtr<IInterface> element = m_entries->Last();
    moveTo(m_entries->Count() - 1);
    return element;
}

void THistory::Add(IInterface* element)
{
    changing();
    // Entries ahead are kept, not cut off: adding X to A, B, C at position 0 gives A, X, B, C with
    // position 1.
    if (m_position + 1 < m_entries->Count()) {
        ++m_position;
        m_entries->Insert(m_position, element);
    } else {
        m_position = m_entries->Add(element);
    }
    changed();
}

void THistory::disActivate(const std::function<bool(IInterface*)>& match)
{
    for (int i = 0; i < m_entries->Count(); ++i) {
        ComPtr<IInterface> entry = m_entries->Get(i);
        // Entries without IDisActiveAble are skipped before match is asked.
        ComPtr<IDisActiveAble> able;
        if (Supports(entry, able) && match(entry.get())) able->Deactivate();
    }
}

void THistory::DisActivateAll()
{
    disActivate([](IInterface*) { return true; });
}

void THistory::DisActivateByHref(const QString& href)
{
    disActivate([&](IInterface* entry) {
        ComPtr<IHrefElement> link = query<IHrefElement>(entry);
        return link && link->GetHref() == href;
    });
}

void THistory::DisActivateByKind(const TGUID& id)
{
    disActivate([&](IInterface* entry) {
        ComPtr<IUniqueObject> unique = query<IUniqueObject>(entry);
        return unique && unique->GetID() == id;
    });
}

TMenuItem THistory::menuItem(int index, int tag, bool back)
{
    TMenuItem item;
    if (ComPtr<IElement> element = query<IElement>(entryAt(index))) {
        item.Caption = element->GetCaption();
        item.Hint = element->GetDescription();
    } else {
        item.Caption = QStringLiteral("未知");
    }
    // The tag is the number of steps from the current position, which OnClick passes on.
    item.Tag = tag;
    // The item keeps the history alive as long as the caller keeps the item.
    ComPtr<IRoute> route(this);
    item.OnClick = [route, back](TMenuItem& sender) {
        if (back) route->GoBack(sender.Tag, true);
        else route->GoForward(sender.Tag, true);
    };
    return item;
}

// Answers true when there is nothing to list.
bool THistory::GetBackMenuItems(TMenuItemDynArray& items)
{
    items.clear();
    if (m_position < 1) return true;
    // At most ten, nearest first: position 12 lists entries 11 down to 2 with tags 1 to 10.
    const int n = std::min(m_position, 10);
    for (int i = 0; i < n; ++i) items.append(menuItem(m_position - i - 1, i + 1, true));
    return false;
}

bool THistory::GetForwardMenuItems(TMenuItemDynArray& items)
{
    items.clear();
    if (m_position >= m_entries->Count() - 1) return true;
    const int n = std::min(m_entries->Count() - m_position - 1, 10);
    for (int i = 0; i < n; ++i) items.append(menuItem(m_position + 1 + i, i + 1, false));
    return false;
}
