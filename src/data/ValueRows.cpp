#include "data/ValueRows.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "interfaces/AppInterfaces.h"
#include "interfaces/DataInterfaces.h"
#include "interfaces/ElementInterfaces.h"
#include "interfaces/ListInterfaces.h"

namespace {

int fixedSizeOf(TBaseColumnType type, bool byPlace)
{
    switch (type) {
    case TBaseColumnType::Text: return int(sizeof(quint16));
    case TBaseColumnType::Guid: return byPlace ? int(sizeof(quint32)) : int(sizeof(TGUID));
    case TBaseColumnType::Integer:
    case TBaseColumnType::Bool: return int(sizeof(qint32));
    case TBaseColumnType::Money: return int(sizeof(qint64));
    case TBaseColumnType::DateTime: return int(sizeof(double));
    }
    return 0;
}

int alignmentOf(TBaseColumnType type) { return type == TBaseColumnType::Guid ? 4 : fixedSizeOf(type, true); }

}  // namespace

char* TValueArena::Allocate(std::size_t size)
{
    // Eight-byte steps keep each block's fixed values where the layout put
    // them relative to a malloc'd block.
    size = (size + 7) / 8 * 8;
    if (size > m_left) {
        // Chunks double up to a row chunk: a short list wastes little, a
        // long one asks seldom and touches its memory in huge pages.
        const std::size_t chunk = std::max(size, m_chunkSize);
        m_chunkSize = std::min(m_chunkSize * 2, rowmemory::kChunkSize);
        if (chunk == rowmemory::kChunkSize) {
            m_mapped.emplace_back(rowmemory::MapChunk());
            m_at = m_mapped.back().get();
        } else {
            m_chunks.push_back(std::unique_ptr<char[]>(new char[chunk]));
            m_at = m_chunks.back().get();
        }
        m_left = chunk;
    }
    char* block = m_at;
    m_at += size;
    m_left -= size;
    return block;
}

std::size_t TGuidTable::slotHash(const TGUID& id)
{
    static_assert(sizeof(TGUID) == 16);
    quint64 a = 0, b = 0;
    std::memcpy(&a, &id, 8);
    std::memcpy(&b, reinterpret_cast<const char*>(&id) + 8, 8);
    // The halves joined, then every bit of them stirred into the low bits
    // the slot is taken from: GUIDs counted up in their last two bytes (a
    // bulk fill's, or another program's numbering) differ only in the
    // top bits of the second half, and a mix that left those up there put
    // a thousand customers in one slot, each look-up passing all of them.
    quint64 h = (a * 0x9E3779B97F4A7C15ull) ^ b;
    h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
    return std::size_t(h ^ (h >> 31));
}

int TGuidTable::LongestSearch() const
{
    const std::size_t mask = m_slots.size() - 1;
    int longest = 0;
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i] == 0) continue;
        const std::size_t home = slotHash(m_guids[m_slots[i]]) & mask;
        longest = std::max(longest, int((i - home) & mask));
    }
    return longest;
}

quint32 TGuidTable::PlaceOf(const TGUID& id)
{
    if (id.isNull()) return 0;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = slotHash(id) & mask;
    for (; m_slots[i] != 0; i = (i + 1) & mask)
        if (std::memcmp(&m_guids[m_slots[i]], &id, sizeof(TGUID)) == 0) return m_slots[i];
    const auto place = quint32(m_guids.size());
    m_guids.push_back(id);
    m_slots[i] = place;
    // Places 1..n are taken: at most half the slots are.
    if (2 * (m_guids.size() - 1) > m_slots.size()) grow();
    return place;
}

void TGuidTable::grow()
{
    m_slots.assign(m_slots.size() * 2, 0);
    const std::size_t mask = m_slots.size() - 1;
    for (quint32 place = 1; place < quint32(m_guids.size()); ++place) {
        std::size_t i = slotHash(m_guids[place]) & mask;
        while (m_slots[i] != 0) i = (i + 1) & mask;
        m_slots[i] = place;
    }
}

void TValueArena::Unmap::operator()(char* chunk) const { rowmemory::UnmapChunk(chunk); }

TValueRowLayout::TValueRowLayout(const QList<TBaseColumnType>& types, const QList<int>& wholeGuids)
    : m_types(types), m_lastGuids(std::size_t(types.size()))
{
    int at = 0;
    for (int k = 0; k < m_types.size(); ++k) {
        const TBaseColumnType type = m_types[k];
        (type == TBaseColumnType::Text ? m_textValues : m_fixedValues).push_back(k);
        m_byPlace.push_back(char(type == TBaseColumnType::Guid && !wholeGuids.contains(k)));
        const int align = alignmentOf(type);
        at = (at + align - 1) / align * align;
        m_offsets << at;
        m_sizes << fixedSizeOf(type, m_byPlace.back() != 0);
        at += m_sizes.last();
    }
    // The texts that follow are UTF-16.
    m_fixedSize = (at + 1) / 2 * 2;
}

void TValueRowLayout::putFixed(char* at, TBaseColumnType type, const Variant& v) const
{
    const bool none = v.isNull() || v.isEmpty();
    switch (type) {
    case TBaseColumnType::Text: break;
    case TBaseColumnType::Guid: break;  // putGuid
    case TBaseColumnType::Integer: put(at, qint32(none ? 0 : v.toInt())); break;
    case TBaseColumnType::Bool: put(at, qint32(none ? 0 : v.toBool())); break;
    case TBaseColumnType::Money: put(at, (none ? Currency() : v.toCurrency()).raw()); break;
    case TBaseColumnType::DateTime: put(at, (none ? TDateTime() : v.toDateTime()).value); break;
    }
}

void TValueRowLayout::planRead(std::vector<int> fields, int fieldCount, bool withId) const
{
    using Read = plat::db::TypedRead;
    // Each value read straight to its place among the fixed values, as the
    // block lays it: money and stamps on eight bytes, the rest on four.
    static_assert(alignof(TGUID) <= 4 && sizeof(int) == sizeof(qint32) && sizeof(Currency) == 8 &&
                  sizeof(TDateTime) == 8);
    TRowRead& r = m_read;
    r.fields = std::move(fields);
    r.fieldCount = fieldCount;
    r.withId = withId;
    r.reads.clear();
    r.stores.clear();
    // Zero: the empty value of every fixed type, which a missing field keeps.
    r.fixed.assign((std::size_t(m_fixedSize) + 7) / 8, 0);
    r.guids.assign(std::size_t(m_types.size()), TGUID());
    r.textLengths.assign(m_textValues.size(), 0);
    unsigned char* fixed = reinterpret_cast<unsigned char*>(r.fixed.data());
    if (withId) r.reads.push_back({0, Read::Kind::Guid, &r.id});
    // The texts in the block's order, so that the buffer is the block's
    // texts as they are laid.
    for (std::size_t t = 0; t < m_textValues.size(); ++t)
        if (const int field = r.fields[std::size_t(m_textValues[t])]; field >= 0)
            r.reads.push_back({field, Read::Kind::Units, &r.textLengths[t], &r.units});
    for (const int k : m_fixedValues) {
        const int field = r.fields[std::size_t(k)];
        if (field < 0) continue;
        void* out = fixed + m_offsets[k];
        switch (m_types[k]) {
        case TBaseColumnType::Text: break;
        case TBaseColumnType::Bool: r.reads.push_back({field, Read::Kind::Bool, out}); break;
        case TBaseColumnType::Integer: r.reads.push_back({field, Read::Kind::Integer, out}); break;
        case TBaseColumnType::Money: r.reads.push_back({field, Read::Kind::Money, out}); break;
        case TBaseColumnType::DateTime: r.reads.push_back({field, Read::Kind::DateTime, out}); break;
        case TBaseColumnType::Guid: {
            TLastGuid* last = m_byPlace[std::size_t(k)] ? &m_lastGuids[std::size_t(k)] : nullptr;
            // The row's ID is read once: a value of the same field takes it.
            if (withId && field == 0) {
                r.stores.push_back({m_offsets[k], &r.id, last});
            } else if (last) {
                r.reads.push_back({field, Read::Kind::Guid, &r.guids[std::size_t(k)]});
                r.stores.push_back({m_offsets[k], &r.guids[std::size_t(k)], last});
            } else {
                r.reads.push_back({field, Read::Kind::Guid, out});
            }
            break;
        }
        }
    }
    r.textOffsets.clear();
    for (const int k : m_textValues) r.textOffsets.push_back(m_offsets[k]);
    r.inRange = std::all_of(r.reads.begin(), r.reads.end(),
                            [fieldCount](const Read& read) { return read.column >= 0 && read.column < fieldCount; });
    r.planned = true;
}

const char* TValueRowLayout::encodeRead(const plat::db::Fields& fields, TValueArena& arena, TGUID* rowId) const
{
    TRowRead& r = m_read;
    r.units.clear();
    // A plan that reads a field the rows have not raises as the fields do.
    if (r.inRange) fields.readRow(r.reads.data(), int(r.reads.size()), r.fieldCount);
    else fields.readRow(r.reads.data(), int(r.reads.size()));
    if (rowId) *rowId = r.id;
    // A text too long for a block makes the row's texts longer than one:
    // each text's length is looked at only then.
    const bool cut = r.units.size() > 0xFFFF && std::any_of(r.textLengths.begin(), r.textLengths.end(),
                                                            [](int length) { return length > 0xFFFF; });
    const qsizetype textUnits = cut ? cutTexts() : r.units.size();
    char* block = arena.Allocate(std::size_t(m_fixedSize) + std::size_t(textUnits) * 2);
    std::memcpy(block, r.fixed.data(), std::size_t(m_fixedSize));
    for (const TRowRead::TStore& store : r.stores) {
        char* at = block + store.offset;
        if (!store.last) {
            put(at, *store.from);
            continue;
        }
        // As putGuid: the column's GUID last put is asked first.
        TLastGuid& last = *store.last;
        if (last.Id != *store.from) {
            last.Id = *store.from;
            last.Place = m_guids->PlaceOf(last.Id);
        }
        put(at, last.Place);
    }
    // Through pointers of its own: the block's bytes, written through a
    // char pointer, may alias the vectors' bounds, which were read again
    // after each length put.
    const int* length = r.textLengths.data();
    for (const int* offset = r.textOffsets.data(), *end = offset + r.textOffsets.size(); offset != end; ++offset)
        put(block + *offset, quint16(*length++));
    if (textUnits > 0) std::memcpy(block + m_fixedSize, r.units.data(), std::size_t(textUnits) * 2);
    return block;
}

qsizetype TValueRowLayout::cutTexts() const
{
    // Each text longer than a block keeps cut at its limit, the texts after
    // it moved up; seldom, so done apart from the row's loop.
    TRowRead& r = m_read;
    plat::db::TextUnits cut;
    qsizetype from = 0;
    for (int& length : r.textLengths) {
        const qsizetype kept = std::min<qsizetype>(length, 0xFFFF);
        cut.append(QStringView(r.units.data() + from, kept));
        from += length;
        length = int(kept);
    }
    r.units = std::move(cut);
    return r.units.size();
}

QStringView TValueRowLayout::TextView(const char* block, int k) const
{
    const char* text = block + m_fixedSize;
    for (int j = 0; j < k; ++j)
        if (m_types[j] == TBaseColumnType::Text) text += get<quint16>(block + m_offsets[j]) * 2;
    return QStringView(reinterpret_cast<const QChar*>(text), get<quint16>(block + m_offsets[k]));
}

QString TValueRowLayout::Text(const char* block, int k) const { return TextView(block, k).toString(); }

std::size_t TValueRowLayout::Size(const char* block) const
{
    std::size_t size = std::size_t(m_fixedSize);
    for (int k = 0; k < m_types.size(); ++k)
        if (m_types[k] == TBaseColumnType::Text) size += std::size_t(get<quint16>(block + m_offsets[k])) * 2;
    return size;
}

bool TValueRowLayout::Same(const char* a, const char* b, int k) const
{
    if (m_types[k] == TBaseColumnType::Text) return TextView(a, k) == TextView(b, k);
    return std::memcmp(a + m_offsets[k], b + m_offsets[k], std::size_t(m_sizes[k])) == 0;
}

Variant TValueRowLayout::Value(const char* block, int k) const
{
    switch (m_types[k]) {
    case TBaseColumnType::Text: return Variant(Text(block, k));
    case TBaseColumnType::Guid: return Variant(Guid(block, k).toString());
    case TBaseColumnType::Integer: return Variant(int(Integer(block, k)));
    case TBaseColumnType::Bool: return Variant(Integer(block, k) != 0);
    case TBaseColumnType::Money: return Variant(Money(block, k));
    case TBaseColumnType::DateTime: return Variant(DateTime(block, k));
    }
    return Variant();
}

bool RowsAbout(IInterface* list, IInterface* item, int& hint, int about, const std::function<void(IInterface*)>& take)
{
    ComPtr<ICellSet> set = query<ICellSet>(list);
    ComPtr<IInterfaceList> items = set ? set->GetItems() : nullptr;
    if (!items || !item) return false;
    const int count = items->Count();
    int at = -1;
    const int from = qBound(0, hint, qMax(0, count - 1));
    // Near the hint one by one, as a screen's next row or a sort's next
    // key stands; else the list's own search, which compares the pointers
    // it holds: a jump to the end of a million rows looked at each of them
    // through its interface, 20-30 ms.
    constexpr int kNear = 256;
    for (int d = 0; at < 0 && d <= kNear && (from + d < count || from - d >= 0); ++d) {
        if (from + d < count && items->Get(from + d).get() == item) at = from + d;
        else if (d > 0 && from - d >= 0 && items->Get(from - d).get() == item) at = from - d;
    }
    if (at < 0) at = items->IndexOf(item);
    if (at < 0) return false;
    hint = at;
    for (int i = qMax(0, at - about); i < qMin(count, at + about + 1); ++i) take(items->Get(i).get());
    return true;
}

bool AskedOfEveryListRow(const TGUID& iid)
{
    static const TGUID kinds[] = {IViewElement::IID,   IRefreshElement::IID,  ISynchronizationAble::IID,
                                  IInnerELement::IID,  ISumAble::IID,         IRichListItem::IID,
                                  IFilterObject::IID,  IUIConnectionPoint::IID, IFolder::IID,
                                  ICellSet::IID,       ICollection::IID,      IColumnsAble::IID,
                                  IRow::IID,           ILifeELement::IID,     IChartValueItem::IID,
                                  IChartSeriesValueItem::IID, IDisActiveAble::IID, ISimpleFolder::IID,
                                  IParentUniqueElement::IID,  IBinderElement::IID};
    for (const TGUID& k : kinds)
        if (k == iid) return true;
    return false;
}
