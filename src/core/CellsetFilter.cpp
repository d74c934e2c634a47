#include "core/CellsetFilter.h"

#include "core/CellValues.h"
#include "core/DateRanges.h"
#include "core/Errors.h"
#include "core/Pinyin.h"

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

bool match(const Variant& value, quint32 flags, const TCellsetFilterData& f)
{
    auto operand = [&] { return f.ByText ? TextToCellValue(f.Text, flags) : f.Value; };
    switch (f.Kind) {
    case fkEqual:
        return CompareVariants(value, operand()) == kCompareEqual;
    case fkGreater:
        return CompareVariants(value, operand()) == kCompareGreater;
    case fkLess:
        return CompareVariants(value, operand()) == kCompareLess;
    case fkGreaterEqual: {
        const int c = CompareVariants(value, operand());
        return c == kCompareEqual || c == kCompareGreater;
    }
    case fkLessEqual: {
        const int c = CompareVariants(value, operand());
        return c == kCompareEqual || c == kCompareLess;
    }
    case fkNotEqual:
        return CompareVariants(value, operand()) != kCompareEqual;
    case fkLike:
        return TextSearch(value).contains(f.Text);
    case fkNotLike:
        return !TextSearch(value).containsPlain(f.Text);
    case fkIn:
    case fkNotIn: {
        bool found = false;
        for (const QString& item : f.Items) {
            if (CompareVariants(value, Variant(item)) == kCompareEqual) {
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
        const Variant low = f.ByText ? TextToCellValue(f.LowText, flags) : f.Low;
        Variant high = f.ByText ? TextToCellValue(f.HighText, flags) : f.High;
        // A date column's bound that is no day (2026-02-30) holds no row:
        // compared as text it let days of another month through.
        if ((flags & CellFlags::DateTime) && (low.type() != VarType::Date || high.type() != VarType::Date)) return false;
        // A month's or day's end holds the stamps of its last millisecond,
        // as the books' own ranges do.
        if (high.type() == VarType::Date) high = Variant(StoredRangeEnd(high.toDateTime()));
        const int lo = CompareVariants(value, low);
        const int hi = CompareVariants(value, high);
        const bool between = (lo == kCompareEqual || lo == kCompareGreater) && (hi == kCompareEqual || hi == kCompareLess);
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
