#pragma once

// A row of a long list kept as one block of plain values: the fixed-size
// values (numbers, money, dates, text lengths, GUIDs mostly as their place
// in the layout's table of GUIDs) at fixed places, the texts after them as
// UTF-16.
// A list of a million rows keeps a block a row instead of an element with
// its fields, strings and caches; a row's cells are worked out when a view
// asks, by one element of the kind (a cursor) loaded with the row's values.
// The voucher lists and the goods-line inquiries keep their rows this way.

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include "core/Currency.h"
#include "core/DateTime.h"
#include "core/Guid.h"
#include "core/Interfaces.h"
#include "core/Variant.h"
#include "data/ColumnValues.h"
#include "data/RowMemory.h"
#include "db/Recordset.h"

// The interfaces a list asks of every row it holds (painting, sums,
// filters, refreshing, parent links): a light row answers them itself or not
// at all, never by making the record it stands for.
bool AskedOfEveryListRow(const TGUID& iid);

// The rows of `list` (its cellset's rows, in the order they show) from
// `about` places before the row `item` to `about` places after it, each
// given to `take`, the row itself among them: what a row shown asks of the
// book is read for the rows about it, which show with it or next, in one
// statement, a step of rows at a time. The row's place is looked for from
// `hint` outwards and left there for the next look, the next row asked
// standing most often near it. False when the list does not hold the row.
bool RowsAbout(IInterface* list, IInterface* item, int& hint, int about, const std::function<void(IInterface*)>& take);

// Where the blocks of one read live: carved one after another from chunks
// that grow with the read, all let go together with the arena. The rows of
// a list come and go with their read, so a million of them cost no
// allocation each.
class TValueArena {
public:
    char* Allocate(std::size_t size);

private:
    struct Unmap {
        void operator()(char* chunk) const;
    };
    std::vector<std::unique_ptr<char[]>> m_chunks;
    // Once the chunks are as large as a row chunk, they are row chunks.
    std::vector<std::unique_ptr<char, Unmap>> m_mapped;
    char* m_at = nullptr;
    std::size_t m_left = 0;
    std::size_t m_chunkSize = 4096;
};

// The GUIDs of the rows of one layout, each once: a block keeps a GUID as
// its place here (4 bytes instead of 16). The rows of a list name the same
// few store rooms, counterparts, catalogues and periods again and again,
// and every byte a row keeps is memory first touched while it is read.
class TGuidTable {
public:
    TGuidTable() { m_guids.push_back(TGUID()); }
    // The place of the GUID (the null GUID's is 0).
    quint32 PlaceOf(const TGUID& id);
    const TGUID& At(quint32 place) const { return m_guids[place]; }
    int Count() const { return int(m_guids.size()); }
    // The most slots a look-up of a GUID in the table passes before its
    // own: how well the GUIDs are spread.
    int LongestSearch() const;

private:
    // The places by the GUID's hash, open addressing (0: an empty slot), at
    // most half full. Each row whose GUID differs from the row before's
    // looks its GUID up here, so the look-up is a mix of the GUID's own
    // bytes (they are random or counted up) rather than a general hash.
    static std::size_t slotHash(const TGUID& id);
    void grow();
    std::vector<TGUID> m_guids;
    std::vector<quint32> m_slots = std::vector<quint32>(64, 0);
};

class TValueRowLayout {
public:
    TValueRowLayout() = default;
    // Copies share the table of GUIDs: their blocks read each other's.
    // wholeGuids: the GUID columns kept whole (16 bytes) instead of by
    // place, those whose values seldom come again (a voucher's ID on each of
    // its few lines): a table of them would grow with the rows and make each
    // row look a new value up in it.
    explicit TValueRowLayout(const QList<TBaseColumnType>& types, const QList<int>& wholeGuids = {});

    int Count() const { return int(m_types.size()); }
    TBaseColumnType Type(int k) const { return m_types[k]; }

    // A block of the values; value(k) gives the k-th (a Variant or a
    // reference to one). Null reads as the type's empty value; a text longer
    // than 65,535 characters is cut there (no list shows more).
    template <class ValueOf>
    std::unique_ptr<char[]> Encode(const ValueOf& value) const;
    // The same block carved from arena, living as long as it.
    template <class ValueOf>
    const char* Encode(const ValueOf& value, TValueArena& arena) const;
    // A block read straight from the engine's row: value k from the field
    // fieldOf(k), read as its type (the typed reads of the fields, no general value
    // on the way); a field of -1 is empty. Null reads as with Encode.
    // fieldOf gives the same fields for rows of as many fields: they are
    // looked up at a read's first row.
    // The block is carved from arena and lives as long as it.
    // rowId: the row's column 0 read as a GUID into it in the same read
    // (a list row's ID).
    template <class FieldOf>
    const char* EncodeFields(const plat::db::Fields& fields, const FieldOf& fieldOf, TValueArena& arena,
                             TGUID* rowId = nullptr) const;

    // The k-th value of a block, as a Variant (a GUID as its braced text) or
    // as its type.
    Variant Value(const char* block, int k) const;
    TGUID Guid(const char* block, int k) const
    {
        return m_byPlace[std::size_t(k)] ? m_guids->At(get<quint32>(block + m_offsets[k])) : get<TGUID>(block + m_offsets[k]);
    }
    qint32 Integer(const char* block, int k) const { return get<qint32>(block + m_offsets[k]); }
    Currency Money(const char* block, int k) const { return Currency::fromRaw(get<qint64>(block + m_offsets[k])); }
    TDateTime DateTime(const char* block, int k) const { return TDateTime(get<double>(block + m_offsets[k])); }
    QString Text(const char* block, int k) const;
    // The text in the block itself, valid while the block is.
    QStringView TextView(const char* block, int k) const;
    // The bytes a block takes: its fixed values and its texts.
    std::size_t Size(const char* block) const;
    // Whether the k-th value is the same in both blocks.
    bool Same(const char* a, const char* b, int k) const;
    // The same for a value of a fixed size (not a text), in line: a GUID
    // kept by its place or an integer compared as four bytes.
    bool SameFixed(const char* a, const char* b, int k) const
    {
        const int at = m_offsets[k];
        if (m_sizes[k] == int(sizeof(quint32))) return get<quint32>(a + at) == get<quint32>(b + at);
        return std::memcmp(a + at, b + at, std::size_t(m_sizes[k])) == 0;
    }

private:
    template <class T>
    static void put(char* at, const T& value)
    {
        std::memcpy(at, &value, sizeof(T));
    }
    template <class T>
    static T get(const char* at)
    {
        T value;
        std::memcpy(&value, at, sizeof(T));
        return value;
    }
    void putFixed(char* at, TBaseColumnType type, const Variant& value) const;
    // The GUID's place in the table; the value of each GUID column last put
    // is asked first, as the rows of a list mostly repeat it.
    // In line: a list's read puts some eight GUIDs a row.
    void putGuid(char* at, int k, const TGUID& id) const
    {
        if (!m_byPlace[std::size_t(k)]) {
            put(at, id);
            return;
        }
        TLastGuid& last = m_lastGuids[std::size_t(k)];
        if (last.Id != id) {
            last.Id = id;
            last.Place = m_guids->PlaceOf(id);
        }
        put(at, last.Place);
    }
    // The block, from allocate(size), of the texts textOf(k) (k of the text
    // values, in order) and the fixed values that putOf(at, k) writes.
    template <class TextOf, class PutOf, class Allocate>
    char* build(const TextOf& textOf, const PutOf& putOf, const Allocate& allocate) const;

    QList<TBaseColumnType> m_types;
    // The places of the text values and of the fixed-size ones, in order:
    // a block's build goes through each kind once, without asking every
    // value's type twice.
    std::vector<int> m_textValues;
    std::vector<int> m_fixedValues;
    QList<int> m_offsets;
    QList<int> m_sizes;
    // Per column: a GUID kept by its place in m_guids.
    std::vector<char> m_byPlace;
    int m_fixedSize = 0;
    // Written while blocks are made (the reading thread's, as the blocks).
    std::shared_ptr<TGuidTable> m_guids = std::make_shared<TGuidTable>();
    struct TLastGuid {
        TGUID Id;
        quint32 Place = 0;
    };
    mutable std::vector<TLastGuid> m_lastGuids;

    // A block read from the engine's row in one call (a call a value cost a
    // list's read more than some of its values): the reads of the values'
    // fields, made once a read, into the texts and a scratch laid out as the
    // block's fixed values, copied into the block whole once its size is
    // known. The reading thread's, as the blocks; a copy of the layout plans
    // its own (the reads point into this one).
    struct TRowRead {
        TRowRead() = default;
        TRowRead(const TRowRead&) {}
        TRowRead& operator=(const TRowRead&)
        {
            planned = false;
            return *this;
        }
        bool planned = false;
        bool withId = false;
        int fieldCount = 0;
        // Every read's field is one of the fieldCount: the rows' reads are
        // not checked a value a row.
        bool inRange = false;
        std::vector<int> fields;
        std::vector<plat::db::TypedRead> reads;
        // The block's fixed values as the reads leave them (eight-byte
        // words, so that money and stamps lie aligned); a missing field's,
        // and a GUID kept by place, stay zero here.
        std::vector<quint64> fixed;
        // The GUIDs kept by place, as read, by the value's place.
        std::vector<TGUID> guids;
        // The row's texts one after another, as the block keeps them, and
        // each one's length (a missing field's stays 0).
        plat::db::TextUnits units;
        std::vector<int> textLengths;
        TGUID id;
        // What the copy of the fixed values leaves to do, planned with the
        // reads: a GUID's place in the table put, or the row's ID (read
        // once) copied where a value is the ID too.
        struct TStore {
            int offset;
            const TGUID* from;
            TLastGuid* last;  // null: the GUID copied whole
        };
        std::vector<TStore> stores;
        // The block offsets of the texts' lengths, in the texts' order.
        std::vector<int> textOffsets;
    };
    void planRead(std::vector<int> fields, int fieldCount, bool withId) const;
    const char* encodeRead(const plat::db::Fields& fields, TValueArena& arena, TGUID* rowId) const;
    // The read's texts cut to what a block keeps; their units in all.
    qsizetype cutTexts() const;
    mutable TRowRead m_read;
};

template <class TextOf, class PutOf, class Allocate>
char* TValueRowLayout::build(const TextOf& textOf, const PutOf& putOf, const Allocate& allocate) const
{
    // The texts first, to know the block's size.
    QVarLengthArray<QString, 8> texts;
    qsizetype textUnits = 0;
    for (const int k : m_textValues) {
        QString text = textOf(k);
        if (text.size() > 0xFFFF) text.truncate(0xFFFF);
        textUnits += text.size();
        texts.append(std::move(text));
    }
    char* block = allocate(std::size_t(m_fixedSize) + std::size_t(textUnits) * 2);
    for (const int k : m_fixedValues) putOf(block + m_offsets[k], k);
    char* textAt = block + m_fixedSize;
    for (qsizetype t = 0; t < texts.size(); ++t) {
        const QString& text = texts[t];
        put(block + m_offsets[m_textValues[std::size_t(t)]], quint16(text.size()));
        std::memcpy(textAt, text.constData(), std::size_t(text.size()) * 2);
        textAt += text.size() * 2;
    }
    return block;
}

template <class ValueOf>
std::unique_ptr<char[]> TValueRowLayout::Encode(const ValueOf& value) const
{
    // Owned from the start: a value that does not convert leaves nothing.
    std::unique_ptr<char[]> block;
    build(
        [&value](int k) {
            const Variant& v = value(k);
            return v.isNull() || v.isEmpty() ? QString() : v.toString();
        },
        [&value, this](char* at, int k) {
            if (m_types[k] == TBaseColumnType::Guid) putGuid(at, k, ColumnGuid(value(k)));
            else putFixed(at, m_types[k], value(k));
        },
        [&block](std::size_t size) {
            block.reset(new char[size]);
            return block.get();
        });
    return block;
}

template <class ValueOf>
const char* TValueRowLayout::Encode(const ValueOf& value, TValueArena& arena) const
{
    return build(
        [&value](int k) {
            const Variant& v = value(k);
            return v.isNull() || v.isEmpty() ? QString() : v.toString();
        },
        [&value, this](char* at, int k) {
            if (m_types[k] == TBaseColumnType::Guid) putGuid(at, k, ColumnGuid(value(k)));
            else putFixed(at, m_types[k], value(k));
        },
        [&arena](std::size_t size) { return arena.Allocate(size); });
}

template <class FieldOf>
const char* TValueRowLayout::EncodeFields(const plat::db::Fields& fields, const FieldOf& fieldOf, TValueArena& arena,
                                          TGUID* rowId) const
{
    // The plan of the row's reads is made at the first row of a read and
    // kept while the rows have as many fields.
    const int count = fields.count();
    if (!m_read.planned || m_read.fieldCount != count || m_read.withId != (rowId != nullptr)) {
        std::vector<int> fieldsOf(std::size_t(m_types.size()));
        for (int k = 0; k < int(m_types.size()); ++k) fieldsOf[std::size_t(k)] = fieldOf(k);
        planRead(std::move(fieldsOf), count, rowId != nullptr);
    }
    return encodeRead(fields, arena, rowId);
}
