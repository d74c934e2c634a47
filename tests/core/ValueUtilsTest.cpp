/*
 * Checks the value helpers against fixed expectations: date ranges, unit conversion, text hashing,
 * parsing of lines and GUIDs, and column lists. The table tests run one loop over rows of input
 * and result and name the row or its input on failure, so a new case is a new row. Dates are
 * compared as text through one shared formatter, and the test of today's date fixes the clock
 * first.
 */
#include <gtest/gtest.h>

#include "core/CellColumn.h"
#include "core/DateRanges.h"
#include "core/Format.h"
#include "core/TextUtils.h"
#include "core/Units.h"
#include "support/FixedNow.h"

namespace ValueUtilsTestFile {

namespace {

// Shows milliseconds, as the tests must tell an end at .998 from one at .999. In this format nn is
// the minute.
QString text(TDateTime dt) { return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), dt); }

TEST(DateRangesTest, Ranges)
{
    const TDateTime moment = EncodeDateTime(2011, 8, 29, 15, 42, 7, 123);  // a Monday
    // Weeks run from Monday to Sunday: Sunday 2011-09-04 still belongs to the week begun on 08-29,
    // and Friday 2021-01-01 to the one begun on 2020-12-28. Before 1899-12-30 the day value is
    // negative and its time part counts away from zero: 06:00 on 1899-12-29 is -1.25, so rounding
    // down to -2 would land a day too early.
    const struct {
        const char* name;
        TDateRange range;
        const char* begin;
        const char* end;
    } cases[] = {
        {"day", GetDayRange(moment), "2011-08-29 00:00:00.000", "2011-08-29 23:59:59.998"},
        {"day at midnight", GetDayRange(EncodeDate(2011, 8, 29)), "2011-08-29 00:00:00.000", "2011-08-29 23:59:59.998"},
        {"week from Monday", GetWeekRange(moment), "2011-08-29 00:00:00.000", "2011-09-04 23:59:59.998"},
        {"week from Sunday", GetWeekRange(EncodeDate(2011, 9, 4)), "2011-08-29 00:00:00.000", "2011-09-04 23:59:59.998"},
        {"week across a year", GetWeekRange(EncodeDate(2021, 1, 1)), "2020-12-28 00:00:00.000", "2021-01-03 23:59:59.998"},
        {"month", GetMonthRange(moment), "2011-08-01 00:00:00.000", "2011-08-31 23:59:59.998"},
        {"leap February", GetMonthRange(EncodeDate(2012, 2, 10)), "2012-02-01 00:00:00.000", "2012-02-29 23:59:59.998"},
        {"year", GetYearRange(moment), "2011-01-01 00:00:00.000", "2011-12-31 23:59:59.998"},
        {"before 1899-12-30", GetDayRange(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0)), "1899-12-29 00:00:00.000",
         "1899-12-29 23:59:59.998"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.range.Begin), c.begin) << c.name;
        EXPECT_EQ(text(c.range.End), c.end) << c.name;
    }
}

// Held against stored stamps, a day's end reaches the day's last
// millisecond; any other end is itself.
TEST(DateRangesTest, StoredRangeEndReachesTheDaysLastMillisecond)
{
    // The row at 23:58:59.998 stays as it is, so the whole time of day decides, not the
    // milliseconds alone.
    const struct {
        const char* name;
        TDateTime end;
        const char* reach;
    } cases[] = {
        {"a day's end", GetDayRange(EncodeDate(2026, 12, 18)).End, "2026-12-18 23:59:59.999"},
        {"a year's end", GetYearRange(EncodeDate(2026, 3, 1)).End, "2026-12-31 23:59:59.999"},
        {"before 1899-12-30", EndOfDayTime(EncodeDate(1899, 12, 29)), "1899-12-29 23:59:59.999"},
        {"the last millisecond", EncodeDateTime(2026, 12, 18, 23, 59, 59, 999), "2026-12-18 23:59:59.999"},
        {"a millisecond earlier", EncodeDateTime(2026, 12, 18, 23, 59, 59, 997), "2026-12-18 23:59:59.997"},
        {"a minute earlier", EncodeDateTime(2026, 12, 18, 23, 58, 59, 998), "2026-12-18 23:58:59.998"},
        {"midnight", EncodeDate(2026, 12, 19), "2026-12-19 00:00:00.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(StoredRangeEnd(c.end)), c.reach) << c.name;
}

// Today's date after the prefix, its month and day without a leading zero;
// the clock stands in the day's last millisecond, as a run across midnight
// may read it.
TEST(DateRangesTest, PrefixTodayDate)
{
    FixedNow now(EncodeDateTime(2026, 3, 9, 23, 59, 59, 999));
    EXPECT_EQ(PrefixTodayDate("bj"), QStringLiteral("bj2026-3-9"));
}

TEST(UnitsTest, ConvertUnits)
{
    // Inexact pairs scale by units per inch and round: 10 tenths of a millimetre are 10 × 72 / 254
    // points, so 3. Pairs with a whole ratio cut the rest off: 39 twips at 20 to the point give 1,
    // not 2. The ppi matters just where pixels are on one side.
    const struct {
        int value, ppi;
        TUnits from, to;
        int expected;
    } cases[] = {
        {1440, 96, mmTWIPS, mmPoints, 72},
        {15, 96, mmHiMetric, mmLoMetric, 1},   // exact pairs truncate
        {-15, 96, mmHiMetric, mmLoMetric, -1},
        {19, 96, mmHiEnglish, mmLoEnglish, 1},
        {39, 96, mmTWIPS, mmPoints, 1},
        {7, 96, mmLoMetric, mmHiMetric, 70},
        {7, 96, mmPoints, mmTWIPS, 140},
        {254, 96, mmLoMetric, mmLoEnglish, 100},
        {10, 96, mmLoMetric, mmPoints, 3},     // 720 / 254 = 2.83
        {127, 96, mmLoMetric, mmLoEnglish, 50},
        {1, 96, mmLoMetric, mmHiEnglish, 4},   // 1000 / 254 = 3.94
        {72, 96, mmPoints, mmHiMetric, 2540},
        {96, 96, mmPixel, mmLoEnglish, 100},
        {1, 96, mmPixel, mmLoEnglish, 1},      // 100 / 96 = 1.04
        {50, 100, mmLoEnglish, mmPixel, 50},
        {3, 2, mmLoEnglish, mmPixel, 0},       // 0.06 rounds down
        {25, 2, mmLoEnglish, mmPixel, 1},      // 0.5 rounds away from zero
        {-25, 2, mmLoEnglish, mmPixel, -1},
        {5, 96, mmTWIPS, mmTWIPS, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertUnits(c.value, c.ppi, c.from, c.to), c.expected) << c.value << " " << c.from << "->" << c.to;
    EXPECT_EQ(ConvertUnits(100, ScreenPixelsPerInch(), mmPixel, mmPixel), 100);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    // 2000000000 × 4 / 2 is 4000000000, past the int range, and gives the same -1 as a zero
    // divisor; a caller can't tell either from a true result of -1.
    EXPECT_EQ(MulDiv(2000000000, 4, 2), -1);
}

TEST(TextUtilsTest, HashText)
{
    EXPECT_EQ(HashText(QString()), 0);
    // h = 'a' = 97, then xor (97 × 13) << 20.
    EXPECT_EQ(HashText("a"), int(97u ^ (97u * 13u << 20)));
    // Unsigned on purpose: h * 25 may wrap, and bytes from 0x80 up must not turn negative.
    quint32 h = 0;
    for (unsigned char b : QByteArray("\xE4\xB8\xAD" "x")) h = (h * 25 + b) ^ ((b * 13u) << 20);
    EXPECT_EQ(HashText(QString::fromUtf8("中x")), int(h));  // over the UTF-8 bytes
    EXPECT_NE(HashText("ab"), HashText("ba"));
}

TEST(TextUtilsTest, LinesToIntegers)
{
    // A bad line stops the reading but not the sizing: "1, x, 3" gives three values, with 0 for
    // the bad line and for the 3 after it. A closing line break adds no value.
    const struct {
        const char* text;
        bool ok;
        QList<int> values;
    } cases[] = {
        {"", true, {}},
        {"1\r\n2\r\n3", true, {1, 2, 3}},
        {"1\n-2\r\n", true, {1, -2}},
        {" 7 \r\n8", true, {7, 8}},
        {"1\r\nx\r\n3", false, {1, 0, 0}},
        {"1\r\n\r\n3", false, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        // The 99 shows that old contents are replaced, also for an empty text.
        QList<int> values{99};
        EXPECT_EQ(LinesToIntegers(QString::fromLatin1(c.text), values), c.ok) << c.text;
        EXPECT_EQ(values, c.values) << c.text;
    }
}

TEST(TextUtilsTest, SmallHelpers)
{
    EXPECT_EQ(MaxOfIntegers({3, -1, 7, 2}), 7);
    EXPECT_EQ(MaxOfIntegers({-5}), -5);
    // Blank lines are dropped, but a kept line keeps its outer spaces.
    EXPECT_EQ(JoinNonEmptyLines({"a", "", "  ", " b ", "\t", "c"}), "a\r\n b \r\nc");
    EXPECT_EQ(JoinNonEmptyLines({}), "");

    TGUID id;
    EXPECT_TRUE(TryStringToGUID("{944A27A3-2CA1-496D-9ACC-17C13FA7ECD5}", id));
    EXPECT_EQ(id.toString(), "{944A27A3-2CA1-496D-9ACC-17C13FA7ECD5}");
    // The braces are required, and not even a trailing space is accepted.
    EXPECT_FALSE(TryStringToGUID("944A27A3-2CA1-496D-9ACC-17C13FA7ECD5", id));
    EXPECT_FALSE(TryStringToGUID("{944A27A3-2CA1-496D-9ACC-17C13FA7ECD5} ", id));
    EXPECT_TRUE(IsNullGUID(TGUID()));
    EXPECT_FALSE(IsNullGUID(NewGUID()));
    EXPECT_NE(NewGUID(), NewGUID());

    TCellColumns cols{{"A", "", 0, true}, {"B", "b", 1, false}};
    TCellColumns copy = CopyCellColumns(cols);
    // A column moves as a whole, so its SourceIndex goes with it.
    SwapCellColumns(copy, 0, 1);
    EXPECT_EQ(copy[0].SourceIndex, 1);
    EXPECT_EQ(cols[0].SourceIndex, 0);  // the copy is independent
    SwapCellColumns(copy, 0, 5);        // out of range: nothing happens
    EXPECT_EQ(copy[0].SourceIndex, 1);
    EXPECT_EQ(CopyIntegerArray({1, 2}), QList<int>({1, 2}));
}

}  // namespace

}  // namespace ValueUtilsTestFile
