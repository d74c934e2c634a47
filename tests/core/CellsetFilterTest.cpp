/*
 * Pins down how a single cell is matched against a column filter. Small builders fill a filter
 * with a text, a value, a list or a range, and tables pair such filters with a cell, the column's
 * flags and the result expected from MatchCellFilter. The first table goes through the operators
 * and their edge cases; the second holds days typed without a time against stamps around midnight,
 * under two different column flags. The tests share no state, since each case carries its own
 * filter.
 */
#include <gtest/gtest.h>

#include "core/CellValues.h"
#include "core/CellsetFilter.h"
#include "core/DateRanges.h"

namespace CellsetFilterTestFile {

namespace {

using namespace CellFlags;

// With ByText set, a comparing kind reads Text by the column's flags. Under Number the operand "9"
// is a figure, so a cell of 10 is greater than it, although as texts "10" would sort before "9".
TCellsetFilterData byText(TCellsetFilterKind kind, const char* text)
{
    TCellsetFilterData f;
    f.Kind = kind;
    f.ByText = true;
    f.Text = QString::fromUtf8(text);
    return f;
}

// ByText is not set here, so the operand is Value with the type it already has: an integer cell of
// 5 equals the double 5.0.
TCellsetFilterData byValue(TCellsetFilterKind kind, const Variant& v)
{
    TCellsetFilterData f;
    f.Kind = kind;
    f.Value = v;
    return f;
}

// Entries are handed over as strings even for a number column, where the cell 10 still finds "10".
// An empty list lets no cell through, under the negated kinds too: fkNotIn with no items fails for
// "c".
TCellsetFilterData list(TCellsetFilterKind kind, QStringList items)
{
    TCellsetFilterData f;
    f.Kind = kind;
    f.Items = items;
    return f;
}

// Both ends are texts read by the column's flags, and both belong to the range. Under Number a
// cell of 9 lies between "1" and "10", which a comparison as texts would deny. An end that is no
// existing day, such as "2026-02-30", makes fkBetween fail instead of sliding to a neighbouring
// day.
TCellsetFilterData range(TCellsetFilterKind kind, const char* low, const char* high)
{
    TCellsetFilterData f;
    f.Kind = kind;
    f.ByText = true;
    f.LowText = QString::fromUtf8(low);
    f.HighText = QString::fromUtf8(high);
    return f;
}

// The ends already have their types, so no text is read. A date bound given this way is a moment
// and not a whole day, which is why the month cases pass an end with its time.
TCellsetFilterData rangeOf(TCellsetFilterKind kind, const Variant& low, const Variant& high)
{
    TCellsetFilterData f;
    f.Kind = kind;
    f.Low = low;
    f.High = high;
    return f;
}

// One row of the operator table. The flags matter as much as the cell, because they decide how a
// text operand is read; the name serves only to identify the row when it fails.
struct FilterCase {
    const char* name;
    Variant cell;
    quint32 flags;
    TCellsetFilterData filter;
    bool passes;
};

TEST(CellsetFilterTest, EveryOperator)
{
    // A money cell, to be compared by amount with the typed "100.00".
    const Currency c100 = Currency::fromInt(100);
    // The range of the whole month, taken from a day inside it. Its End, used as a typed bound,
    // must still take in a stamp at 23:59:59.999, while an end at 23:59:59.997 gets no such
    // allowance and leaves that stamp out.
    const TDateRange december = GetMonthRange(EncodeDate(2026, 12, 5));
    // The negated kinds are not plain opposites of the positive ones, so neither can be derived
    // from the other by a "not". An empty list fails under both fkIn and fkNotIn. Initials count
    // for fkLike, fkInLike and fkNotInLike but not for fkNotLike: "bj" leaves "北京" in under
    // fkNotLike, yet as a word of fkNotInLike it shuts "北京分公司" out.
    const FilterCase cases[] = {
        // 0 to 5: compare with the operand read by the column's flags.
        {"equal money text", Variant(c100), Money, byText(fkEqual, "100.00"), true},
        {"equal separators", Variant(Currency::fromInt(1234)), Money, byText(fkEqual, "1,234"), true},
        {"equal value", Variant(5), Number, byValue(fkEqual, Variant(5.0)), true},
        {"equal differs", Variant(5), Number, byText(fkEqual, "6"), false},
        {"greater numeric", Variant(10), Number, byText(fkGreater, "9"), true},
        {"greater equal", Variant(9), Number, byText(fkGreater, "9"), false},
        {"less", Variant(8), Number, byText(fkLess, "9"), true},
        {"less not", Variant(10), Number, byText(fkLess, "9"), false},
        {"greater or equal on equal", Variant(9), Number, byText(fkGreaterEqual, "9"), true},
        {"greater or equal on less", Variant(8), Number, byText(fkGreaterEqual, "9"), false},
        {"less or equal on equal", Variant(9), Number, byText(fkLessEqual, "9"), true},
        {"less or equal on greater", Variant(10), Number, byText(fkLessEqual, "9"), false},
        {"not equal", Variant("abc"), 0, byText(fkNotEqual, "abd"), true},
        {"not equal without case", Variant("abc"), 0, byText(fkNotEqual, "ABC"), false},
        {"not equal not comparable", Variant(QList<Variant>{1}), 0, byValue(fkNotEqual, Variant(1)), true},
        {"date text", Variant(EncodeDate(2011, 8, 29)), DateTime, byText(fkLess, "2011-08-30"), true},
        // 6 and 7: case-sensitive substring, pinyin initials for 6 only.
        {"like", Variant("北京分公司"), 0, byText(fkLike, "分公"), true},
        {"like case", Variant("Beijing"), 0, byText(fkLike, "bei"), false},
        {"like initials", Variant("北京分公司"), 0, byText(fkLike, "bj"), true},
        {"like initials second level", Variant("鑫淼科技"), 0, byText(fkLike, "xm"), true},
        {"like initials not found", Variant("北京分公司"), 0, byText(fkLike, "sh"), false},
        {"like upper is no initials", Variant("北京"), 0, byText(fkLike, "BJ"), false},
        {"like with i is no initials", Variant("北京"), 0, byText(fkLike, "bji"), false},
        {"like a number cell", Variant(12345), Number, byText(fkLike, "234"), true},
        {"not like", Variant("北京"), 0, byText(fkNotLike, "上海"), true},
        {"not like found", Variant("北京"), 0, byText(fkNotLike, "京"), false},
        {"not like ignores initials", Variant("北京"), 0, byText(fkNotLike, "bj"), true},
        // 8 and 9: equal to a list entry, each read as a string.
        {"in", Variant(10), Number, list(fkIn, {"9", "10"}), true},
        {"in none", Variant(11), Number, list(fkIn, {"9", "10"}), false},
        {"in empty", Variant("a"), 0, list(fkIn, {}), false},
        {"not in", Variant("c"), 0, list(fkNotIn, {"a", "b"}), true},
        {"not in found", Variant("B"), 0, list(fkNotIn, {"a", "b"}), false},
        {"not in empty list fails", Variant("c"), 0, list(fkNotIn, {}), false},
        // 10 and 11: contains one of the words, initials per word.
        {"in like", Variant("北京分公司"), 0, list(fkInLike, {"上海", "分公"}), true},
        {"in like initials", Variant("北京分公司"), 0, list(fkInLike, {"sh", "fgs"}), true},
        {"in like none", Variant("北京分公司"), 0, list(fkInLike, {"sh", "广州"}), false},
        {"in like empty", Variant("北京"), 0, list(fkInLike, {}), false},
        {"not in like", Variant("北京分公司"), 0, list(fkNotInLike, {"上海", "gz"}), true},
        {"not in like initials found", Variant("北京分公司"), 0, list(fkNotInLike, {"上海", "bj"}), false},
        {"not in like empty list fails", Variant("北京"), 0, list(fkNotInLike, {}), false},
        // 12 and 13: inclusive range.
        {"between low bound", Variant(10), Number, range(fkBetween, "10", "20"), true},
        {"between high bound", Variant(20), Number, range(fkBetween, "10", "20"), true},
        {"between below", Variant(9), Number, range(fkBetween, "10", "20"), false},
        {"between numeric not text", Variant(9), Number, range(fkBetween, "1", "10"), true},
        {"between values", Variant(Currency::fromInt(15)), Money, rangeOf(fkBetween, Variant(10), Variant(20)), true},
        {"between dates", Variant(EncodeDateTime(2011, 8, 29, 12, 0, 0, 0)), DateTime,
         range(fkBetween, "2011-08-29", "2011-08-29 23:59:59"), true},
        // A month's range as its filter holds it ends at 23:59:59.998; a
        // stamp of the month's last millisecond is the month's.
        {"between a month's last millisecond", Variant(EncodeDateTime(2026, 12, 31, 23, 59, 59, 999)), DateTime,
         rangeOf(fkBetween, Variant(december.Begin), Variant(december.End)),
         true},
        {"between not the next month's first", Variant(EncodeDate(2027, 1, 1)), DateTime,
         rangeOf(fkBetween, Variant(december.Begin), Variant(december.End)),
         false},
        {"not between a month's last millisecond", Variant(EncodeDateTime(2026, 12, 31, 23, 59, 59, 999)), DateTime,
         rangeOf(fkNotBetween, Variant(december.Begin), Variant(december.End)),
         false},
        {"between an end of another time", Variant(EncodeDateTime(2026, 12, 31, 23, 59, 59, 999)), DateTime,
         rangeOf(fkBetween, Variant(EncodeDate(2026, 12, 1)), Variant(EncodeDateTime(2026, 12, 31, 23, 59, 59, 997))), false},
        {"not between inside", Variant(15), Number, range(fkNotBetween, "10", "20"), false},
        {"not between bound", Variant(20), Number, range(fkNotBetween, "10", "20"), false},
        {"not between outside", Variant(21), Number, range(fkNotBetween, "10", "20"), true},
        // Days typed as a clerk types a date into a date box, each the day
        // typed (the low bound from its 00:00, the high one to its end).
        {"between days with dots", Variant(EncodeDate(2026, 12, 18)), DateTime,
         range(fkBetween, "2026.12.1", "2026.12.18"), true},
        {"between days without marks", Variant(EncodeDateTime(2026, 12, 1, 0, 0, 0, 0)), DateTime,
         range(fkBetween, "20261201", "20261218"), true},
        {"between days without marks, a day after", Variant(EncodeDate(2026, 12, 19)), DateTime,
         range(fkBetween, "20261201", "20261218"), false},
        {"between days in full-width digits", Variant(EncodeDate(2026, 12, 1)), DateTime,
         range(fkBetween, "２０２６／１２／０１", "２０２６／１２／１８"), true},
        {"between days of a two-digit year", Variant(EncodeDate(2026, 12, 19)), DateTime,
         range(fkBetween, "26-12-01", "26-12-18"), false},
        {"between a leap day", Variant(EncodeDate(2028, 2, 29)), DateTime, range(fkBetween, "2028-02-29", "2028-02-29"), true},
        {"after a typed day", Variant(EncodeDate(2026, 12, 18)), DateTime, byText(fkGreaterEqual, "2026.12.18"), true},
        {"before a typed day", Variant(EncodeDate(2026, 12, 19)), DateTime, byText(fkLess, "2026/12/19"), false},
        // A day that does not exist is no bound: no row is held against
        // another day.
        {"between a day that does not exist", Variant(EncodeDate(2026, 3, 1)), DateTime,
         range(fkBetween, "2026-02-01", "2026-02-30"), false},
        {"between a month that does not exist", Variant(EncodeDate(2026, 1, 1)), DateTime,
         range(fkBetween, "2025-12-01", "2026-13-01"), false},
        // Unknown kinds fail; a test that raises fails.
        {"unknown kind", Variant(1), Number, byValue(TCellsetFilterKind(14), Variant(1)), false},
        {"like on an array", Variant(QList<Variant>{1}), 0, byText(fkLike, ""), false},
    };
    // A failed comparison prints just two booleans, so the name is needed to find the row.
    for (const auto& c : cases) EXPECT_EQ(MatchCellFilter(c.cell, c.flags, c.filter), c.passes) << c.name;
}

// A bare day typed as an operand is the whole day: its first and last
// millisecond are on it, the eve's last and the next day's first are not.
// The same in a date column and in a column of texts holding stamps (the
// log-in log's times); a time typed with the day is that moment.
TEST(CellsetFilterTest, ATypedDayIsTheWholeDay)
{
    // EncodeDate gives 00:00 of the day, so this value also serves as the stamp of its first
    // millisecond.
    const TDateTime day = EncodeDate(2026, 12, 18);
    // Two stamps on each side of the two midnights, in ascending order. The entries of names and
    // of each passes array follow this order, so a change here has to be made in those as well.
    const Variant stamps[] = {Variant(EncodeDateTime(2026, 12, 17, 23, 59, 59, 999)), Variant(day),
                              Variant(EncodeDateTime(2026, 12, 18, 23, 59, 59, 999)), Variant(EncodeDate(2026, 12, 19))};
    const char* const names[] = {"the eve's last millisecond", "the day's first", "the day's last", "the next day's first"};
    // Each operator picks the edge of the day that suits it. For a typed 2026-12-18, fkLess stops
    // before the day's start and lets only the eve through, while fkLessEqual runs to the day's
    // end and lets three stamps through. fkEqual means anywhere within the day, so it takes both
    // its first and its last millisecond. With "00:00" typed as well, fkLessEqual loses the day's
    // last millisecond.
    const struct {
        TCellsetFilterData filter;
        bool passes[4];  // for the four stamps in order
    } cases[] = {
        {byText(fkLessEqual, "2026-12-18"), {true, true, true, false}},
        {byText(fkLess, "2026-12-18"), {true, false, false, false}},
        {byText(fkGreaterEqual, "2026-12-18"), {false, true, true, true}},
        {byText(fkGreater, "2026-12-18"), {false, false, false, true}},
        {byText(fkEqual, "2026.12.18"), {false, true, true, false}},
        {byText(fkNotEqual, "20261218"), {true, false, false, true}},
        {range(fkBetween, "2026-12-01", "2026-12-18"), {true, true, true, false}},
        {range(fkBetween, "2026-12-18", "２０２６／１２／１８"), {false, true, true, false}},
        {range(fkNotBetween, "2026-12-18", "2026-12-18"), {true, false, false, true}},
        {range(fkBetween, "2026-12-19", "2027-01-01"), {false, false, false, true}},
        {list(fkIn, {"2026-12-17", " 2026.12.18"}), {true, true, true, false}},
        {list(fkNotIn, {"2026-12-18"}), {true, false, false, true}},
        // A time typed is that moment.
        {byText(fkLessEqual, "2026-12-18 00:00"), {true, true, false, false}},
        {byText(fkEqual, "2026-12-18 00:00:00"), {false, true, false, false}},
        {range(fkBetween, "2026-12-01", "2026-12-18 23:59:59"), {true, true, false, false}},
    };
    // The stamps are date values in both rounds and only the flags change, so the whole-day
    // reading must hold without the column being marked as one of dates.
    for (const quint32 flags : {DateTime, MultiLine}) {
        for (const auto& c : cases) {
            // Rebuilds the operand for the failure message: the list entries joined by commas,
            // else the single text, else both ends, as in "2026-12-01..2026-12-18". An empty Text
            // is what marks a range here.
            const QString typed = !c.filter.Items.isEmpty() ? c.filter.Items.join(u',')
                                  : c.filter.Text.isEmpty() ? c.filter.LowText + QStringLiteral("..") + c.filter.HighText
                                                            : c.filter.Text;
            // The bound 4 has to stay equal to the length of stamps, names and passes, which are
            // indexed together.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(MatchCellFilter(stamps[i], flags, c.filter), c.passes[i])
                    << "kind " << int(c.filter.Kind) << " " << qPrintable(typed) << ", " << names[i]
                    << (flags == DateTime ? " in a date column" : " in a column of texts");
        }
    }
}

}  // namespace

}  // namespace CellsetFilterTestFile
