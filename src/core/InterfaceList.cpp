/*
 * Keeps an ordered list of raw interface pointers and does the reference counting by hand, then
 * adds searches by element ID on top. Pointers are normalized, counted and stored on the way in;
 * on the way out they leave the array before their reference is released. Changing calls also
 * raise the revision that long loops compare. No method here takes the list's lock, so callers
 * sharing a list between threads bracket their calls with Lock and Unlock.
 */
#include "core/InterfaceList.h"

#include "core/Errors.h"

TInterfaceList::~TInterfaceList() { Clear(); }

IInterface* TInterfaceList::norm(IInterface* item) const
{
    if (!m_counted || !item) return item;
    return item->Identity();
}

void TInterfaceList::checkIndex(int index) const
{
    if (index < 0 || index >= m_items.size())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
}

ComPtr<IInterface> TInterfaceList::Get(int index)
{
    checkIndex(index);
    return ComPtr<IInterface>(m_items[index]);
}

void TInterfaceList::Put(int index, IInterface* item)
{
    ++m_revision;
    checkIndex(index);
    item = norm(item);
    // The new item is held before the old one is dropped, so putting the same object back cannot
    // destroy it in between.
    hold(item);
    IInterface* old = std::exchange(m_items[index], item);
    drop(old);
}

void TInterfaceList::Clear()
{
    ++m_revision;
    // Releasing may run destructors that look at this list again: detach first.
    QList<IInterface*> items;
    items.swap(m_items);
    for (IInterface* i : items) drop(i);
}

void TInterfaceList::Delete(int index)
{
    ++m_revision;
    checkIndex(index);
    // Taken out before the release, as a destructor run by it may look at this list.
    IInterface* old = m_items.takeAt(index);
    drop(old);
}

void TInterfaceList::Exchange(int index1, int index2)
{
    ++m_revision;
    checkIndex(index1);
    checkIndex(index2);
    m_items.swapItemsAt(index1, index2);
}

// Normalized like the stored items, so a counted list finds an object through any of its
// interfaces, an uncounted one only by the very pointer added.
int TInterfaceList::IndexOf(IInterface* item) { return int(m_items.indexOf(norm(item))); }

int TInterfaceList::Add(IInterface* item)
{
    ++m_revision;
    item = norm(item);
    hold(item);
    m_items.append(item);
    return int(m_items.size()) - 1;
}

int TInterfaceList::AddHeld(ComPtr<IInterface>&& item)
{
    // An uncounted list holds no references: it takes none over.
    if (!m_counted) return Add(item.get());
    ++m_revision;
    // The caller's reference becomes the list's without AddRef; drop gives it back later.
    IInterface* held = item.detach();
    // The count is the object's, whichever of its interfaces holds it.
    m_items.append(held ? held->Identity() : nullptr);
    return int(m_items.size()) - 1;
}

void TInterfaceList::AppendFrom(const TInterfaceList& source, int from)
{
    // Fixed before the loop, so a list appended to itself still ends.
    const qsizetype count = source.m_items.size();
    if (from < 0 || from >= count) return;
    ++m_revision;
    // Grown as append grows, not to the exact size: a long read appends in
    // many steps.
    const qsizetype needed = m_items.size() + (count - from);
    // With size and capacity 100 and 10 new items, this reserves 200, not 110.
    if (needed > m_items.capacity()) m_items.reserve(qMax(needed, 2 * m_items.capacity()));
    for (qsizetype i = from; i < count; ++i) {
        // A counted list keeps its items by identity already.
        IInterface* item = source.m_counted ? source.m_items[i] : norm(source.m_items[i]);
        hold(item);
        m_items.append(item);
    }
}

void TInterfaceList::Insert(int index, IInterface* item)
{
    ++m_revision;
    // An index equal to the size is valid here and appends.
    if (index < 0 || index > m_items.size())
        throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
    item = norm(item);
    hold(item);
    m_items.insert(index, item);
}

int TInterfaceList::Remove(IInterface* item)
{
    // Only the first occurrence goes; -1 means nothing was found and the revision stays.
    const int i = IndexOf(item);
    if (i >= 0) Delete(i);
    return i;
}

ComPtr<IInterfaceList> NewInterfaceList() { return ComPtr<IInterfaceList>(new TInterfaceList); }

bool SameIdentity(IInterface* a, IInterface* b)
{
    if (a == b) return true;
    auto ua = query<IUniqueObject>(a);
    auto ub = query<IUniqueObject>(b);
    return ua && ub && ua->GetID() == ub->GetID();
}

int IndexOfID(const TGUID& id, IInterfaceList* list)
{
    if (!list) return -1;
    for (int i = 0; i < list->Count(); ++i) {
        auto u = query<IUniqueObject>(list->Get(i));
        if (u && u->GetID() == id) return i;
    }
    return -1;
}

void FindByID(const TGUID& id, IInterfaceList* list, ComPtr<IUniqueObject>& item)
{
    // Cleared first, so a miss or a null list leaves null rather than the caller's earlier
    // element.
    item = nullptr;
    const int i = IndexOfID(id, list);
    if (i >= 0) item = query<IUniqueObject>(list->Get(i));
}
