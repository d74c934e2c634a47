/*
 * Answers repeated column reads from the last converted value and decides when a column is not
 * worth caching. A read calls find first; on a miss it converts, then stores the value in the slot
 * find offered and calls remember.
 */
#include "db/ColumnCache.h"

namespace plat::db {

void ColumnCache::reset(int columns)
{
    // Cleared first, so that resize builds fresh slots instead of keeping old values and counters.
    m_slots.clear();
    m_slots.resize(std::size_t(columns > 0 ? columns : 0));
}

ColumnCache::Slot* ColumnCache::find(int column, Kind kind, std::string_view bytes, Slot*& fill)
{
    fill = nullptr;
    if (column < 0 || std::size_t(column) >= m_slots.size()) return nullptr;
    Slot& slot = m_slots[std::size_t(column)];
    if (slot.resting > 0) {
        --slot.resting;
        return nullptr;
    }
    if (slot.kind == kind && std::string_view(slot.bytes) == bytes) {
        slot.misses = 0;
        return &slot;
    }
    // Whatever the slot held, it is not these bytes' value.
    slot.kind = Kind::None;
    if (bytes.size() > kLongestKept) return nullptr;
    // The eighth miss in a row is not stored; the next 1024 reads skip the comparison, then
    // caching resumes.
    if (++slot.misses >= kMissesBeforeRest) {
        slot.misses = 0;
        slot.resting = kRestReads;
        return nullptr;
    }
    fill = &slot;
    return nullptr;
}

void ColumnCache::remember(Slot& slot, Kind kind, std::string_view bytes)
{
    slot.bytes.assign(bytes.data(), bytes.size());
    slot.kind = kind;
}

QString ColumnCache::text(int column, std::string_view utf8)
{
    Slot* fill = nullptr;
    if (const Slot* slot = find(column, Kind::Text, utf8, fill)) return slot->text;
    QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    if (fill) {
        fill->text = text;
        remember(*fill, Kind::Text, utf8);
    }
    return text;
}

}  // namespace plat::db
