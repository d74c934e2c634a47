#pragma once

// The last conversion of each column of a cursor, kept with the bytes it was
// made from. The rows of a list repeat most of their values from one row to
// the next (the day, the store room, the clerk, the provider, the remark), so
// a typed read whose column holds the same bytes as the row before gives the
// value made then (a text shares it, no new string) instead of converting
// again. A slot is keyed by the column, the kind of read and the exact bytes,
// so a NULL, a value of another storage class or another kind of read on the
// same column never meets a stale value: each engine asks the cache only on
// its path for one storage form (SQLite's TEXT, a server's text field).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "core/DateTime.h"
#include "core/Guid.h"

namespace plat::db {

class ColumnCache {
public:
    // Forgets every slot and makes one for each of `columns` columns.
    void reset(int columns);

    // The UTF-8 bytes as a text.
    QString text(int column, std::string_view utf8);
    // The bytes as a GUID as parse(bytes) reads them (by default the braced
    // form, TGUID::parseAscii); none when they hold no GUID.
    template <class Parse>
    std::optional<TGUID> guid(int column, std::string_view bytes, const Parse& parse)
    {
        Slot* fill = nullptr;
        if (const Slot* slot = find(column, Kind::Guid, bytes, fill)) return slot->guid;
        const std::optional<TGUID> g = parse(bytes);
        // Only a GUID is kept: other text goes the general way each time.
        if (g && fill) {
            fill->guid = *g;
            remember(*fill, Kind::Guid, bytes);
        }
        return g;
    }
    std::optional<TGUID> guid(int column, std::string_view ascii)
    {
        return guid(column, ascii, [](std::string_view b) { return TGUID::parseAscii(b.data(), b.size()); });
    }
    // The bytes as a date-time as parse(bytes, out) reads them (by default
    // TryUtf8ToDateTime); false when they hold none.
    template <class Parse>
    bool dateTime(int column, std::string_view bytes, TDateTime& out, const Parse& parse)
    {
        Slot* fill = nullptr;
        if (const Slot* slot = find(column, Kind::DateTime, bytes, fill)) {
            out = slot->stamp;
            return true;
        }
        if (!parse(bytes, out)) return false;
        if (fill) {
            fill->stamp = out;
            remember(*fill, Kind::DateTime, bytes);
        }
        return true;
    }
    bool dateTime(int column, std::string_view utf8, TDateTime& out)
    {
        return dateTime(column, utf8, out, [](std::string_view b, TDateTime& dt) { return TryUtf8ToDateTime(b, dt); });
    }

private:
    enum class Kind : unsigned char { None, Text, Guid, DateTime };
    struct Slot {
        Kind kind = Kind::None;
        std::string bytes;
        QString text;
        TGUID guid;
        TDateTime stamp;
        // Reads in a row that missed; reads left to go without the cache.
        int misses = 0;
        int resting = 0;
    };
    // A long text is seldom repeated and costly to keep a second copy of.
    static constexpr std::size_t kLongestKept = 512;
    // A column whose values keep changing (an ID, a number, a stamp to the
    // millisecond) is converted straight for a while, and then tried again.
    static constexpr int kMissesBeforeRest = 8;
    static constexpr int kRestReads = 1024;

    // The slot when it holds this kind of read of these bytes. Otherwise
    // null, and fill is the slot to keep the value made in (emptied), or null
    // when it is not to be kept (a column without a slot, a long text, a
    // column resting).
    Slot* find(int column, Kind kind, std::string_view bytes, Slot*& fill);
    // The slot, filled with the value of these bytes, holds them.
    static void remember(Slot& slot, Kind kind, std::string_view bytes);

    std::vector<Slot> m_slots;
};

}  // namespace plat::db
