/*
 * Checks the fixed-point currency type and the date-time type, mostly through tables of inputs and
 * exact results. Currency results are compared as raw integers that count ten-thousandths, so 1.5
 * is 15000 and no binary fraction blurs a rounding check. A date-time is a double counting days
 * from 1899-12-30, its fraction giving the time of day even when the value is negative; many are
 * compared as text formatted to the millisecond. The last three tests change state shared by the
 * process, the clock source or the TZ variable, and have to put it back because later tests read
 * the same clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <time.h>

#include <QThread>

#include "core/Currency.h"
#include "core/DateRanges.h"
#include "core/DateTime.h"
#include "core/Errors.h"
#include "core/TypedDate.h"
#include "core/Variant.h"
#include "support/MachineZone.h"

namespace DateTimeCurrencyTestFile {

namespace {

// ---------------------------------------------------------------------------
// Currency

Currency cur(const char* text)
{
    // A text that does not parse fails the test here and goes on as zero, so the caller's own
    // comparison may report a second failure.
    const auto c = Currency::fromString(text);
    EXPECT_TRUE(c.has_value()) << text;
    return c.value_or(Currency());
}

TEST(Currency, ProductsAndQuotientsRoundHalfAwayFromZero)
{
    struct Case {
        const char* a;
        char op;
        const char* b;
        qint64 raw;
    };
    // Both signs are listed because adding half a unit and rounding down would turn -0.5 units
    // into 0 instead of -1. For 2 / 3 the quotient is 6666.67 units, which becomes 6667, or -6667
    // when one operand is negative.
    const Case cases[] = {
        {"0.0001", '*', "0.5", 1},     // 0.00005 -> 0.0001
        {"-0.0001", '*', "0.5", -1},   // -0.00005 -> -0.0001
        {"0.0001", '*', "0.4999", 0},
        {"-0.0001", '*', "0.4999", 0},
        {"1.5", '*', "2", 30000},
        {"12.3456", '*', "7.89", 974068},  // 97.406784 -> 97.4068
        {"-12.3456", '*', "7.89", -974068},
        {"1", '/', "3", 3333},
        {"2", '/', "3", 6667},
        {"-2", '/', "3", -6667},
        {"2", '/', "-3", -6667},
        {"0.0001", '/', "2", 1},   // 0.00005
        {"-0.0001", '/', "2", -1},
        {"0.0001", '/', "3", 0},
        {"10", '/', "4", 25000},
    };
    for (const auto& c : cases) {
        const Currency r = c.op == '*' ? cur(c.a) * cur(c.b) : cur(c.a) / cur(c.b);
        EXPECT_EQ(r.raw(), c.raw) << c.a << c.op << c.b;
    }
}

TEST(Currency, OverflowAndDivisionByZeroRaise)
{
    const Currency big = Currency::max();
    // One unit past either end has to raise; plain 64-bit arithmetic would not report it.
    EXPECT_THROW(big + Currency::fromRaw(1), EConvertError);
    EXPECT_THROW(Currency::min() - Currency::fromRaw(1), EConvertError);
    // The range reaches one unit further below zero than above it, so the minimum has no positive
    // counterpart.
    EXPECT_THROW(-Currency::min(), EConvertError);
    // Each factor fits, but their product, 9 * 10^15, lies beyond the limit of about 9.2 * 10^14.
    EXPECT_THROW(cur("900000000000") * cur("10000"), EConvertError);
    EXPECT_THROW(big / cur("0.5"), EConvertError);
    EXPECT_THROW(cur("1") / Currency(), EConvertError);
    EXPECT_THROW(Currency::fromDouble(1e15), EConvertError);
    EXPECT_THROW(Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()), EConvertError);
    // Whole amounts are scaled by 10000. This one is about 9.2 * 10^15, which fits in 64 bits as
    // it stands but no longer once scaled.
    EXPECT_THROW(Currency::fromInt(std::numeric_limits<qint64>::max() / 1000), EConvertError);
    // The extremes themselves are fine.
    EXPECT_EQ((Currency::min() + big).raw(), -1);
    // The raw values multiply to the maximum times 10000, which needs more than 64 bits although
    // the final result fits. Arithmetic kept to 64 bits throughout would fail here and in the next
    // check.
    EXPECT_EQ((big * cur("1")).raw(), big.raw());
    EXPECT_EQ((Currency::min() * cur("1")).raw(), Currency::min().raw());
}

TEST(Currency, FromDoubleUsesTheDecimalValue)
{
    struct Case {
        double v;
        qint64 raw;
    };
    // Below 10^11 the short decimal counts, not the binary remainder: 0.1 + 0.2 is
    // 0.30000000000000004 as a double and still gives 3000, and 1.00005 is taken as exactly half a
    // unit over and gives 10001. Among the larger amounts, 137438953472.03125 is exact in binary
    // and ends in 312.5 units, which round to 313.
    const Case cases[] = {
        {1.00005, 10001},   {-1.00005, -10001}, {0.00004, 0},          {-0.00004, 0},
        {2.675, 26750},     {0.1 + 0.2, 3000},  {123456789.1234, 1234567891234},
        {-0.00005, -1},     {1e-20, 0},         {922337203685.4775, 9223372036854775},
        {9.5, 95000},       {-0.0, 0},          {0.0001, 1},           {99999999999.9999, 999999999999999},
        {-99999999999.9999, -999999999999999},   {100000000000.0001, 1000000000000001},
        {std::nextafter(0.1, 1.0), 1000},        {std::nextafter(2.675, 3.0), 26750},
        // From 10^11 on the double's exact value, rounded once at the 4th
        // decimal, halves away from zero: the double of 98765432109876.54
        // is 98765432109876.546875.
        {98765432109876.54, 987654321098765469}, {-98765432109876.54, -987654321098765469},
        {137438953472.03125, 1374389534720313},  {-137438953472.03125, -1374389534720313},
        {922337203685477.5, 9223372036854775000}, {549755813887.9999, 5497558138879999},
    };
    for (const auto& c : cases) EXPECT_EQ(Currency::fromDouble(c.v).raw(), c.raw) << c.v;
    // Every amount with four decimals survives toDouble/fromDouble.
    for (qint64 raw : {qint64(1), qint64(-1), qint64(123456789), qint64(99999999999999), qint64(-5),
                       qint64(9223372036854775), qint64(-1234567890123457)})
        EXPECT_EQ(Currency::fromDouble(Currency::fromRaw(raw).toDouble()).raw(), raw);
}

TEST(Currency, TextRoundTrips)
{
    struct Case {
        const char* text;
        std::optional<qint64> raw;
        const char* back;  // CurrToStr of the value
        // Decimals past the fourth that are not zeros: rounded by the
        // reading, refused by the exact one.
        bool rounded = false;
    };
    // The exponent counts before the decimals do: 25e-5 is 0.00025, or 2.5 units, and rounds to 3,
    // while 0.12340e1 is exactly 1.234 and loses nothing. A huge negative exponent gives 0, not an
    // error. Group separators, a sign or point without digits and an exponent without digits are
    // refused.
    const Case cases[] = {
        {"12.5", 125000, "12.5"},
        {"-3", -30000, "-3"},
        {" 1234.50 ", 12345000, "1234.5"},
        {"0", 0, "0"},
        {"-0.0000", 0, "0"},
        {"0.0001", 1, "0.0001"},
        {"-0.00005", -1, "-0.0001", true},
        {"0.00004999", 0, "0", true},
        {"1.23456", 12346, "1.2346", true},
        {"+7.", 70000, "7"},
        {"1.00000", 10000, "1"},
        {"0.12340e1", 12340, "1.234"},
        {"1e-100001", 0, "0", true},
        {".25", 2500, "0.25"},
        {"1.5E3", 15000000, "1500"},
        {"25e-5", 3, "0.0003", true},
        {"000123.4500", 1234500, "123.45"},
        {"922337203685477.5807", std::numeric_limits<qint64>::max(), "922337203685477.5807"},
        {"-922337203685477.5808", std::numeric_limits<qint64>::min(), "-922337203685477.5808"},
        {"922337203685477.5808", std::nullopt, nullptr},
        {"1,234.50", std::nullopt, nullptr},
        {"12abc", std::nullopt, nullptr},
        {"", std::nullopt, nullptr},
        {"-", std::nullopt, nullptr},
        {".", std::nullopt, nullptr},
        {"1e", std::nullopt, nullptr},
        {"1 2", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        const auto v = Currency::fromString(c.text);
        ASSERT_EQ(v.has_value(), c.raw.has_value()) << c.text;
        // The exact reading gives the same value, or none where digits would be lost. For a
        // refused text v is empty, so both readings have to refuse it.
        EXPECT_EQ(Currency::fromExactString(QString::fromLatin1(c.text)), c.rounded ? std::nullopt : v) << c.text;
        if (!v) continue;
        EXPECT_EQ(v->raw(), *c.raw) << c.text;
        EXPECT_EQ(v->toString(), c.back) << c.text;
        // The printed form drops trailing zeros and the exponent but must still read back as the
        // same amount.
        EXPECT_EQ(Currency::fromString(v->toString()), v) << c.text;
    }
}

// ---------------------------------------------------------------------------
// TDateTime

TEST(DateTime, TextRoundTripsToTheMillisecond)
{
    struct Case {
        const char* text;
        double value;  // NaN: not checked
    };
    const double any = std::numeric_limits<double>::quiet_NaN();
    // In -1.25 the whole part, -1, picks the day before day 0 and the fraction 0.25 counts forward
    // from its midnight, which gives 06:00. So -1.75 is later on that day, 18:00, although the
    // number is smaller.
    const Case cases[] = {
        {"1899-12-30 00:00:00.000", 0},
        {"1899-12-29 06:00:00.000", -1.25},
        {"1899-12-29 18:00:00.000", -1.75},
        {"1899-12-31 12:00:00.000", 1.5},
        {"1850-06-15 23:59:59.999", any},
        {"2026-12-31 12:34:56.789", any},
        {"2000-02-29 00:00:00.001", any},
        {"2024-02-29 23:59:59.999", any},
        {"1900-02-28 12:00:00.100", any},
        {"1600-02-29 00:00:00.000", any},
        {"0001-01-01 00:00:00.000", any},
        {"9999-12-31 23:59:59.999", any},
    };
    for (const auto& c : cases) {
        const TDateTime dt = StrToDateTime(c.text);
        if (!std::isnan(c.value)) { EXPECT_EQ(dt.value, c.value) << c.text; }
        EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", dt), c.text);
    }
    // Every tenth of a second of a day, both before and after day 0.
    for (const char* day : {"2026-03-15", "1850-06-15"}) {
        // The step is 99700 ms, so each day is sampled at 867 moments on whole tenths of a second,
        // running through changing hours, minutes and seconds.
        for (int ms = 0; ms < 86400000; ms += 100 * 997) {
            const QString text = QString("%1 %2:%3:%4.%5")
                                     .arg(day)
                                     .arg(ms / 3600000, 2, 10, QChar('0'))
                                     .arg(ms / 60000 % 60, 2, 10, QChar('0'))
                                     .arg(ms / 1000 % 60, 2, 10, QChar('0'))
                                     .arg(ms % 1000, 3, 10, QChar('0'));
            EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", StrToDateTime(text)), text);
        }
    }
}

TEST(DateTime, EncodeDecode)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30).value, 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1).value, 2);
    EXPECT_EQ(EncodeDate(2000, 1, 1).value, 36526);
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0).value, -1.25);
    EXPECT_EQ(EncodeTime(12, 0, 0, 0).value, 0.5);
    int y, m, d, h, n, s, ms;
    DecodeDateTime(TDateTime(-1.25), y, m, d, h, n, s, ms);
    EXPECT_EQ(QList<int>({y, m, d, h, n, s, ms}), QList<int>({1899, 12, 29, 6, 0, 0, 0}));
    // 0.1 s computed in binary still decodes as 100 ms, not 99.
    DecodeTime(TDateTime(EncodeDate(2026, 1, 1).value + 0.1 / 86400), h, n, s, ms);
    EXPECT_EQ(ms, 100);
    // Rounding up to the next millisecond carries into the next day.
    const TDateTime almost(EncodeDate(2026, 12, 31).value + 0.99999999999);
    // The value falls short of midnight by far less than half a millisecond, so the time rounds to
    // 24:00:00.000 and the day, month and year all have to move on.
    DecodeDateTime(almost, y, m, d, h, n, s, ms);
    EXPECT_EQ(QList<int>({y, m, d, h, n, s, ms}), QList<int>({2027, 1, 1, 0, 0, 0, 0}));
    const TDateTime beforeZero(-1.99999999999);  // 1899-12-29 23:59:59.99999...
    // Here the carry crosses day 0: the day goes from -1 to 0 and the time to zero.
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", beforeZero), "1899-12-30 00:00:00.000");

    // Years 0 and 10000 lie just outside the accepted range; its ends, 1 and 9999, are in the
    // round-trip table above.
    const struct {
        int y, m, d;
    } badDates[] = {{2023, 2, 29}, {2026, 13, 1}, {2026, 0, 1}, {0, 1, 1}, {10000, 1, 1}, {2026, 4, 31}};
    for (const auto& b : badDates) EXPECT_THROW(EncodeDate(b.y, b.m, b.d), EConvertError) << b.y << b.m << b.d;
    // A part out of range is refused, not carried into the next larger one, so 24:00 does not
    // become the following midnight.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST(DateTime, ParsingAcceptsTheStoredFormsOnly)
{
    struct Case {
        const char* text;
        const char* expected;  // nullptr: refused
    };
    // Digits after the third decimal of the seconds are cut, not rounded: 23:59:59.9996 stays at
    // .999 and cannot spill into the next day. The separators of the date must match, the year
    // needs four digits, and an hour needs its minutes. ASCII spaces at the ends are skipped, but
    // full-width digits and the ideographic space are refused.
    const Case cases[] = {
        {"2026-01-05", "2026-01-05 00:00:00.000"},
        {"2026/1/5", "2026-01-05 00:00:00.000"},
        {" 2026-01-05 09:07 ", "2026-01-05 09:07:00.000"},
        {"2026-01-05 9:07:03", "2026-01-05 09:07:03.000"},
        {"2026-01-05 09:07:03.5", "2026-01-05 09:07:03.500"},
        {"2026-01-05 09:07:03.123456", "2026-01-05 09:07:03.123"},
        {"2026-01-05 23:59:59.9996", "2026-01-05 23:59:59.999"},
        {"2026-12-31 23:59:59.999999", "2026-12-31 23:59:59.999"},
        {"2026-01-05T09:07", nullptr},
        {"2026-01/05", nullptr},
        {"2026-02-30", nullptr},
        {"2026-01-05 24:00", nullptr},
        {"2026-01-05 12:60", nullptr},
        {"2026-01-05 12", nullptr},
        {"2026-01-05 12:00:00.", nullptr},
        {"26-01-05", nullptr},
        {"", nullptr},
        {"abc", nullptr},
        {"2026-01-05x", nullptr},
        {"２０２６-01-05", nullptr},
        {"2026-01-05 09:07:03\u3000", nullptr},
    };
    for (const auto& c : cases) {
        // From the text and from the stored bytes alike.
        TDateTime dt, fromBytes;
        const bool ok = TryStrToDateTime(QString::fromUtf8(c.text), dt);
        EXPECT_EQ(ok, c.expected != nullptr) << c.text;
        if (ok) { EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", dt), c.expected) << c.text; }
        EXPECT_EQ(TryUtf8ToDateTime(c.text, fromBytes), ok) << c.text;
        if (ok) { EXPECT_EQ(fromBytes, dt) << c.text; }
    }
    try {
        StrToDateTime("x");
        // Reached only if nothing was thrown; without it a missing exception would pass unnoticed.
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "'x' is not a valid date and time");
    }
}

// A date as a clerk types it: the day typed, or none for a day that does
// not exist, never another day.
TEST(DateTime, ATypedDateIsTheDayTypedOrNone)
{
    // Typed text is read more loosely than stored text: dots, full-width characters, eight digits
    // in a row and a two-digit year, 26 for 2026, are all taken. Years of one or three digits are
    // not. 1899-12-30 is a real day but is refused; its value is 0, the one an invalid QDate
    // converts to.
    const struct {
        const char* text;
        const char* day;  // nullptr: no date
    } cases[] = {
        {"2026-12-18", "2026-12-18"}, {"2026/12/18", "2026-12-18"}, {"2026.12.18", "2026-12-18"},
        {"20261218", "2026-12-18"},   {" 2026-1-5 ", "2026-01-05"}, {"２０２６－１２－１８", "2026-12-18"},
        {"26-12-18", "2026-12-18"},   {"2028-02-29", "2028-02-29"}, {"2026-02-29", nullptr},
        {"2026-2-30", nullptr},       {"20260230", nullptr},        {"2026-13-01", nullptr},
        {"2026-00-10", nullptr},      {"2026-12-00", nullptr},      {"202-12-18", nullptr},
        {"2-12-18", nullptr},         {"2026-12", nullptr},         {"2026-12-18-1", nullptr},
        {"2026-12-189", nullptr},     {"1899-12-30", nullptr},      {"", nullptr},
        {"2026-12-18x", nullptr},
    };
    for (const auto& c : cases) {
        const QDate d = ReadTypedDate(QString::fromUtf8(c.text));
        EXPECT_EQ(d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("none"),
                  c.day ? QString::fromLatin1(c.day) : QStringLiteral("none"))
            << c.text;
    }
    // A box's month typed alone keeps the year and the day the box had.
    TTypedDate month(TTypedDate::Month);
    for (QChar c : QStringLiteral("2")) month.Type(c);
    EXPECT_EQ(month.Date(QDate(2028, 3, 29)), QDate(2028, 2, 29));
    // February 2026 has no 29th, so the result is no date at all, neither the 28th nor 1 March.
    EXPECT_FALSE(month.Date(QDate(2026, 3, 29)).isValid());
}

TEST(DateTime, FormatSpecifiers)
{
    const TDateTime dt = EncodeDateTime(2026, 3, 7, 14, 5, 9, 45);  // a Saturday
    struct Case {
        const char* fmt;
        const char* expected;
    };
    // In "mm/dd hh:mm" the first mm is the month, 03, and the second, after the hour, the minutes,
    // 05; quoted text between hour and mm does not break that link. An am/pm marker also governs
    // the hour written before it, so 14 becomes 2 with h and 02 with hh. Single letters print
    // without leading zeros: z gives 45 where zzz gives 045.
    const Case cases[] = {
        {"yyyy-mm-dd", "2026-03-07"},
        {"yy/m/d", "26/3/7"},
        {"hh:nn:ss.zzz", "14:05:09.045"},
        {"h:n:s.z", "14:5:9.45"},
        {"hh:mm", "14:05"},              // m after h is minutes
        {"hh\"h\"mm", "14h05"},
        {"mm/dd hh:mm", "03/07 14:05"},
        {"h:nn am/pm", "2:05 pm"},
        {"h:nn AM/PM", "2:05 PM"},
        {"hh a/p", "02 p"},
        {"hh ampm", "02 PM"},
        {"ddd dddd", "Sat Saturday"},
        {"mmm mmmm", "Mar March"},
        {"ddddd", "2026-03-07"},
        {"c", "2026-03-07 14:05:09"},
        {"t|tt", "14:05|14:05:09"},
        {"'yyyy' \"mm\"", "yyyy mm"},
        {"yyyy年m月d日", "2026年3月7日"},
        {"[yyyymmdd]", "[20260307]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.fmt), dt), QString::fromUtf8(c.expected)) << c.fmt;
    // The 12-hour form has no hour 0: half past midnight is 12 am and half past noon 12 pm.
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(0, 30, 0, 0)), "12 am");
    EXPECT_EQ(FormatDateTime("h am/pm", EncodeTime(12, 30, 0, 0)), "12 pm");
}

TEST(DateTime, ToStrOmitsMidnight)
{
    EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 1, 5)), "2026-01-05");
    // The 600 ms are dropped, not rounded, so the second stays at 10.
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(2026, 1, 5, 8, 9, 10, 600)), "2026-01-05 08:09:10");
    // The zero value prints as its date, not as an empty text.
    EXPECT_EQ(DateTimeToStr(TDateTime()), "1899-12-30");
    EXPECT_EQ(DateToStr(EncodeDateTime(2026, 1, 5, 8, 9, 10, 0)), "2026-01-05");
    EXPECT_EQ(DateTimeToStr(TDateTime(-1.25)), "1899-12-29 06:00:00");
}

TEST(DateTime, DayArithmeticAcrossTheZeroDate)
{
    const TDateTime d = TDateTime(-1.25);  // 1899-12-29 06:00
    EXPECT_EQ(DateTimeToStr(IncDay(d, 1)), "1899-12-30 06:00:00");
    // Plain addition would give -1.25 + 2 = 0.75, which is 18:00. The day has to move while the
    // time of day stays, so the value needed is 1.25, 06:00 on 31 December.
    EXPECT_EQ(DateTimeToStr(IncDay(d, 2)), "1899-12-31 06:00:00");
    // The same in the other direction: 1.25 - 3 = -1.75 would be 18:00 on the 29th, while -2.25 is
    // 06:00 on the 28th.
    EXPECT_EQ(DateTimeToStr(IncDay(EncodeDateTime(1899, 12, 31, 6, 0, 0, 0), -3)), "1899-12-28 06:00:00");
    EXPECT_EQ(DateTimeToStr(IncDay(EncodeDate(2024, 2, 28))), "2024-02-29");
    EXPECT_EQ(DateOf(d).value, -1);
    // The time part is positive before day 0 too, because it counts forward from midnight.
    EXPECT_EQ(TimeOf(d).value, 0.25);
    // Only whole days count: these are 47 hours apart, which makes 1. The next check has the later
    // moment first and still gives a positive count.
    EXPECT_EQ(DaysBetween(EncodeDateTime(2026, 1, 1, 12, 0, 0, 0), EncodeDateTime(2026, 1, 3, 11, 0, 0, 0)), 1);
    EXPECT_EQ(DaysBetween(EncodeDateTime(2026, 1, 3, 12, 0, 0, 0), EncodeDate(2026, 1, 1)), 2);
    // The moments are 30 hours apart, hence 1 day; subtracting the raw values would give 2.75 and
    // so 2.
    EXPECT_EQ(DaysBetween(TDateTime(-1.75), TDateTime(1)), 1);  // 1899-12-29 18:00 to 1899-12-31 00:00
    // Chronological order, although the raw values say otherwise before day 0.
    EXPECT_LT(TDateTime(-1.25), TDateTime(-1.5));
    EXPECT_LT(TDateTime(-1.75), TDateTime(0));
    EXPECT_LT(EncodeDate(1850, 1, 1), EncodeDate(1850, 1, 2));
    EXPECT_EQ(TDateTime(2.5), TDateTime(2.5));
}

TEST(DateTime, QtConversionAndInjectedClock)
{
    const TDateTime dt = EncodeDateTime(1850, 6, 15, 23, 59, 59, 999);
    const QDateTime q = toQDateTime(dt);
    EXPECT_EQ(q.date(), QDate(1850, 6, 15));
    EXPECT_EQ(q.time(), QTime(23, 59, 59, 999));
    EXPECT_EQ(fromQDateTime(q), dt);
    EXPECT_EQ(fromQDateTime(QDateTime()).value, 0);

    plat::setNowSource([] { return EncodeDateTime(2026, 5, 4, 3, 2, 1, 0); });
    EXPECT_EQ(DateTimeToStr(Now()), "2026-05-04 03:02:01");
    EXPECT_EQ(DateTimeToStr(Date()), "2026-05-04");
    // A null source brings the system clock back; with the injected one still in place, the
    // comparison below would be made against a fixed moment. Its limit of 1/24 day is one hour,
    // since the two clocks are read one after the other.
    plat::setNowSource(nullptr);
    EXPECT_LT(std::abs(Now().value - fromQDateTime(QDateTime::currentDateTime()).value), 1.0 / 24);
}

// A day picked in a date box or handed over by Qt as a QDate is that day at
// 00:00, in every zone: also where the zone skips that midnight for summer
// time (Havana on 2026-03-08, Santiago on 2026-09-06), where the day's first
// local moment is 01:00 and a voucher dated by it would carry a time part.
// Shanghai's midnights and the month and year ends are in the table too.
TEST(DateTime, ADayIsItsMidnightInEveryZone)
{
    const QByteArray saved = qgetenv("TZ");
    // qgetenv gives an empty array both for an unset variable and for an empty one, so this flag
    // decides at the end between restoring TZ and removing it.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const struct {
        const char* zone;
        QDate day;
    } cases[] = {
        {"America/Havana", QDate(2026, 3, 8)},    {"America/Santiago", QDate(2026, 9, 6)},
        {"Asia/Shanghai", QDate(2026, 12, 31)},   {"Asia/Shanghai", QDate(2027, 1, 1)},
        {"Asia/Shanghai", QDate(2028, 2, 29)},    {"UTC0", QDate(2026, 3, 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.zone), c.day.toString(Qt::ISODate)).toStdString());
        qputenv("TZ", c.zone);
        // The C library keeps the zone it has read, so tzset has to follow each change of TZ.
        tzset();
        // Built from calendar numbers alone, this value depends on no zone and is what the Qt
        // conversions are held to.
        const TDateTime day = EncodeDate(c.day.year(), c.day.month(), c.day.day());
        EXPECT_EQ(fromQDate(c.day), day);
        EXPECT_EQ(toQDate(day), c.day);
        EXPECT_EQ(Variant::fromQVariant(QVariant(c.day)).toDateTime(), day);
        // The last moment of the day still falls on it.
        EXPECT_EQ(toQDate(EndOfDayTime(day)), c.day);
    }
    EXPECT_EQ(fromQDate(QDate()).value, 0);
    if (hadZone) qputenv("TZ", saved);
    else qunsetenv("TZ");
    tzset();
}

// The wall clock keeps the zone's offset for the second it read it in: under
// zones whose offsets are not whole hours, on either side of UTC, and once the
// second has turned after a change of zone, it reads what Qt's local time does.
TEST(DateTime, TheWallClockFollowsTheZone)
{
    const QByteArray saved = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // In these TZ strings a positive offset lies west of UTC: NPT-5:45 is 5 h 45 min ahead of UTC,
    // and NST3:30 is 3 h 30 min behind it.
    for (const char* zone : {"UTC0", "NPT-5:45", "NST3:30", "LHST-10:30", "XYZ+11"}) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        tzset();
        (void)Now();
        // The clock may keep the earlier zone's offset until the current second is over, so the
        // loop waits for the whole second to change: begun at 12.400 s, it ends at about 13.000 s.
        const qint64 started = QDateTime::currentMSecsSinceEpoch();
        while (QDateTime::currentMSecsSinceEpoch() / 1000 == started / 1000) QThread::msleep(5);
        const double qt = fromQDateTime(QDateTime::currentDateTime()).value;
        // The difference in days times 86400 is in seconds. One second leaves room for the gap
        // between the two readings, while an offset left from the zone before it in the list would
        // be hours off.
        EXPECT_LT(std::abs(Now().value - qt) * 86400.0, 1.0);
    }
    if (hadZone) qputenv("TZ", saved);
    else qunsetenv("TZ");
    tzset();
    // The machine's zone is in force again before the next test reads the
    // clock: the program's clock still kept the last zone's offset for the
    // rest of this second (a day and an hour off in Kiritimati).
    MachineZone::awaitNextSecond();
}

}  // namespace

}  // namespace DateTimeCurrencyTestFile
