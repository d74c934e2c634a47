/*
 * Looks up pooled elements by GUID through a hash from ID to list position. Each lookup first
 * brings the hash up to date with the item list, then checks the ID of the item found there before
 * returning it.
 */
#include "framework/opclass/BuffPool.h"

QString TBuffPool::GetCaption() { return QStringLiteral("缓冲池"); }
QString TBuffPool::GetDescription() { return QStringLiteral("缓冲池"); }
QString TBuffPool::GetTypeCaption() { return QStringLiteral("缓冲池"); }

void TBuffPool::reindex(IInterfaceList* items)
{
    const int count = items->Count();
    // Appended only since: the index stands, the new items join it.
    const bool appended = m_indexed <= count && (m_indexed == 0 || items->Get(m_indexed - 1).get() == m_lastIndexed);
    // Also reached when the list shrank: with 5 items indexed and 3 left, 5 <= 3 fails and
    // indexing restarts at 0.
    if (!appended) {
        m_index.clear();
        m_indexed = 0;
        m_lastIndexed = nullptr;
    }
    for (; m_indexed < count; ++m_indexed) {
        ComPtr<IInterface> item = items->Get(m_indexed);
        // Items without IUniqueObject get no entry but still count in m_indexed, which is a list
        // position, not the hash's size.
        if (ComPtr<IUniqueObject> unique = query<IUniqueObject>(item); unique && !m_index.contains(unique->GetID()))
            m_index.insert(unique->GetID(), m_indexed);
        m_lastIndexed = item.get();
    }
}

ComPtr<IInterface> TBuffPool::FindByID(const TGUID& id)
{
    ComPtr<IInterfaceList> items = GetItems();
    reindex(items.get());
    const auto at = m_index.constFind(id);
    if (at == m_index.constEnd()) return nullptr;
    ComPtr<IUniqueObject> unique = query<IUniqueObject>(items->Get(*at));
    if (unique && unique->GetID() == id) return ComPtr<IInterface>(unique.get());
    // The list was changed behind the index in a way it could not see: made anew.
    m_indexed = items->Count() + 1;
    // One more than the count fails reindex's first test, which forces the full rebuild.
    reindex(items.get());
    const auto again = m_index.constFind(id);
    if (again == m_index.constEnd()) return nullptr;
    unique = query<IUniqueObject>(items->Get(*again));
    return unique ? ComPtr<IInterface>(unique.get()) : nullptr;
}
