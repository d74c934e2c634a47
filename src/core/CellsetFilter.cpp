#include "core/CellsetFilter.h"

#include <optional>

#include "core/CellValues.h"
#include "core/DateRanges.h"
#include "core/Errors.h"
#include "core/Pinyin.h"
#include "core/TypedDate.h"

namespace {

// The cell's text contains the word; a word of pinyin initials also matches
// the initials of the text, so "bj" finds 北京.
class TextSearch {
public:
    explicit TextSearch(const Variant& value) : m_text(VarToStr(value)) {}

    bool containsPlain(const QString& word) const { return m_text.contains(word, Qt::CaseSensitive); }

    bool contains(const QString& word)
    {
        if (containsPlain(word)) return true;
        if (!IsPinyinInitials(word)) return false;
        if (!m_initialsMade) {
            m_initials = GetPinyinInitials(m_text);
            m_initialsMade = true;
        }
        return m_initials.contains(word, Qt::CaseSensitive);
    }

private:
    QString m_text;
    QString m_initials;
    bool m_initialsMade = false;
};

// A typed operand as the filter holds it: the value it reads as, or, for a
// bare day typed against a date ("2026-12-18", no time), the whole day from
// its 00:00 to its last millisecond. A clerk who types a day means its rows
// of any time: "<= 2026-12-18" and "..2026-12-18" hold the day's own rows
// (its midnight dropped all but those stamped 00:00), "= 2026-12-18" holds
// them all, "> 2026-12-18" starts with the next day, as the month items
// hold the stamps of their whole month.
struct TTypedOperand {
    Variant first;
    Variant last;  // first itself, unless the operand spans a day
    bool day = false;
};

// The whole day of a bare day typed against a date; nothing for any other
// text or cell.
std::optional<TTypedOperand> typedDay(const QString& text, const Variant& value, quint32 flags)
{
    // A column of texts may hold stamps (the log-in log's times): a day
    // typed against one is read as a day too.
    if (!(flags & CellFlags::DateTime) && value.type() != VarType::Date) return std::nullopt;
    const QDate day = ReadTypedDate(text);
    if (!day.isValid()) return std::nullopt;
    const TDateTime begin = fromQDate(day);
    return TTypedOperand{Variant(begin), Variant(StoredRangeEnd(EndOfDayTime(begin))), true};
}

TTypedOperand typedOperand(const QString& text, const Variant& value, quint32 flags)
{
    if (auto day = typedDay(text, value, flags)) return *day;
    Variant read = TextToCellValue(text, flags);
    return {read, read, false};
}

bool atLeast(const Variant& value, const Variant& bound)
{
    const int c = CompareVariants(value, bound);
    return c == kCompareEqual || c == kCompareGreater;
}

bool atMost(const Variant& value, const Variant& bound)
{
    const int c = CompareVariants(value, bound);
    return c == kCompareEqual || c == kCompareLess;
}

bool within(const Variant& value, const TTypedOperand& op)
{
    if (!op.day) return CompareVariants(value, op.first) == kCompareEqual;
    return atLeast(value, op.first) && atMost(value, op.last);
}

bool match(const Variant& value, quint32 flags, const TCellsetFilterData& f)
{
    auto operand = [&] {
        if (f.ByText) return typedOperand(f.Text, value, flags);
        return TTypedOperand{f.Value, f.Value, false};
    };
    switch (f.Kind) {
    case fkEqual:
        return within(value, operand());
    case fkGreater:
        return CompareVariants(value, operand().last) == kCompareGreater;
    case fkLess:
        return CompareVariants(value, operand().first) == kCompareLess;
    case fkGreaterEqual:
        return atLeast(value, operand().first);
    case fkLessEqual:
        return atMost(value, operand().last);
    case fkNotEqual:
        return !within(value, operand());
    case fkLike:
        return TextSearch(value).contains(f.Text);
    case fkNotLike:
        return !TextSearch(value).containsPlain(f.Text);
    case fkIn:
    case fkNotIn: {
        bool found = false;
        for (const QString& item : f.Items) {
            // Each entry a text, or a typed day's whole day.
            const auto day = typedDay(item, value, flags);
            if (day ? within(value, *day) : CompareVariants(value, Variant(item)) == kCompareEqual) {
                found = true;
                break;
            }
        }
        return f.Kind == fkIn ? found : (!f.Items.isEmpty() && !found);
    }
    case fkInLike:
    case fkNotInLike: {
        TextSearch search(value);
        bool found = false;
        for (const QString& item : f.Items) {
            if (search.contains(item)) {
                found = true;
                break;
            }
        }
        return f.Kind == fkInLike ? found : (!f.Items.isEmpty() && !found);
    }
    case fkBetween:
    case fkNotBetween: {
        const Variant low = f.ByText ? typedOperand(f.LowText, value, flags).first : f.Low;
        Variant high = f.ByText ? typedOperand(f.HighText, value, flags).last : f.High;
        // A date column's bound that is no day (2026-02-30) holds no row:
        // compared as text it let days of another month through.
        if ((flags & CellFlags::DateTime) && (low.type() != VarType::Date || high.type() != VarType::Date)) return false;
        // A month's or day's end holds the stamps of its last millisecond,
        // as the books' own ranges do.
        if (high.type() == VarType::Date) high = Variant(StoredRangeEnd(high.toDateTime()));
        const bool between = atLeast(value, low) && atMost(value, high);
        return f.Kind == fkBetween ? between : !between;
    }
    }
    return false;
}

}  // namespace

bool MatchCellFilter(const Variant& value, quint32 flags, const TCellsetFilterData& filter)
{
    try {
        return match(value, flags, filter);
    } catch (const Exception&) {
        return false;
    }
}
