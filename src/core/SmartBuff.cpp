#include "core/SmartBuff.h"

#include "core/Clock.h"

int TSmartBuff::IndexOf(const TSmartKey& key) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i].Key.isNull() && m_entries[i].Key == key) return int(i);
    return -1;
}

void TSmartBuff::computeInto(std::size_t index, const std::function<Variant()>& compute)
{
    m_entries[index].Tick = GetTickCount();
    Variant v;
    try {
        v = compute();
    } catch (...) {
        // A failed computation must not be remembered as a valid (empty)
        // result: the entry is disabled so the next request tries again.
        if (index < m_entries.size()) {
            m_entries[index].Key = TSmartKey();
            m_entries[index].Value = Variant();
        }
        throw;
    }
    // The computation may have used this cache and grown the list, so the
    // entry is addressed by index, never by a reference taken before.
    TSmartValue& e = m_entries[index];
    e.Value = v;
    e.Duration = GetTickCount() - e.Tick;
}

Variant TSmartBuff::Get(const TSmartKey& key, const std::function<Variant()>& compute)
{
    const int i = IndexOf(key);
    if (i >= 0) return m_entries[std::size_t(i)].Value;
    m_entries.push_back(TSmartValue{Variant(), 0, 0, key});
    const std::size_t index = m_entries.size() - 1;
    computeInto(index, compute);
    return m_entries[index].Value;
}

Variant TSmartBuff::GetMaxAge(uint32_t maxAge, const TSmartKey& key, const std::function<Variant()>& compute)
{
    const int i = IndexOf(key);
    if (i < 0) return Get(key, compute);
    const std::size_t index = std::size_t(i);
    if (uint32_t(GetTickCount() - m_entries[index].Tick) > maxAge) computeInto(index, compute);
    return m_entries[index].Value;
}

void TSmartBuff::Remove(const TSmartKey& key)
{
    const int i = IndexOf(key);
    if (i >= 0) m_entries[std::size_t(i)].Key = TSmartKey();
}
