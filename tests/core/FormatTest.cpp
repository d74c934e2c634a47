/*
 * Pins down the exact text that the formatting and parsing functions of core/Format.h produce,
 * mostly with tables of inputs and expected results, walked by one loop per table. Format is
 * tested on percent specifiers, FormatFloat and FormatCurr on digit patterns, and the StrTo
 * functions on the way back from text to numbers. The tests share no state, so their order does
 * not matter. The last one looks beneath the text at FloatToDecimal, whose digits and exponent
 * show the rounding that results such as 1.01 for 1.005 depend on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/Errors.h"
#include "core/Format.h"

namespace FormatTestFile {

namespace {

// A QList of Variant lets one row mix types or pass no arguments at all, so all specifiers fit in
// one table.
struct FormatCase {
    const char* fmt;
    QList<Variant> args;
    const char* expected;
};

// An explicit index is zero-based and moves the position for what follows: with x, y, z the format
// "%1:s %s %0:s" takes y, goes on to z, then jumps back to x. A star takes its number from the
// arguments before the value does, so "%.*d" with 3 and 7 gives 007.
TEST(Format, DelphiSpecifiers)
{
    // Several rows fix rules that are easy to break. %u and %x view -1 as 32 bits, giving
    // 4294967295 and FFFFFFFF. For %e the precision counts significant digits, not decimals, so
    // -1234.5 with .3 becomes -1.23E+003. Currency raw values are ten-thousandths: -19999 is
    // -1.9999, which %d cuts toward zero to -1. A float that rounds to zero loses its sign.
    const FormatCase cases[] = {
        // Indexes, and unindexed ones continuing after them.
        {"%0:s-%1:d-%0:s", {"a", 7}, "a-7-a"},
        {"%1:s %s %0:s", {"x", "y", "z"}, "y z x"},
        {"%s%%", {50}, "50%"},
        {"%%d", {}, "%d"},
        // Integers: precision is a minimum digit count, the sign comes first.
        {"%d", {-12}, "-12"},
        {"%.2d", {5}, "05"},
        {"%.2d", {-5}, "-05"},
        {"%.2d", {123}, "123"},
        {"%.*d", {3, 7}, "007"},
        {"%5.3d", {7}, "  007"},
        {"%-3d|", {7}, "7  |"},
        {"%3d|", {7}, "  7|"},
        {"%-*d|", {4, 7}, "7   |"},
        {"%d", {qint64(9000000000LL)}, "9000000000"},
        {"%d", {std::numeric_limits<qint64>::min()}, "-9223372036854775808"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "FF"},
        {"%X", {-1}, "FFFFFFFF"},
        {"%.4x", {255}, "00FF"},
        // Texts: width right-justifies, precision truncates.
        {"%2s|", {"a"}, " a|"},
        {"%-4s|", {"ab"}, "ab  |"},
        {"%.3s", {"abcdef"}, "abc"},
        {"%s", {QString::fromUtf8("中文")}, "中文"},
        {"[%s]", {Variant::Null()}, "[]"},
        {"[%s]", {Variant()}, "[]"},
        {"%s", {true}, "True"},
        {"%s", {1.5}, "1.5"},
        // Floats.
        {"%f", {1.0}, "1.00"},
        {"%f", {2.675}, "2.68"},
        {"%f", {-0.125}, "-0.13"},
        {"%f", {-0.001}, "0.00"},
        {"%.0f", {2.5}, "3"},
        {"%.3f", {1}, "1.000"},
        {"%2.0f%%", {7.4}, " 7%"},
        {"%d(%2.0f%%)", {3, 37.5}, "3(38%)"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {-1234.5}, "-1,235"},
        {"%m", {1234.5}, "¥1,234.50"},
        {"%m", {Currency::fromRaw(-123456789)}, "-¥12,345.68"},
        {"%f", {Currency::fromRaw(5)}, "0.00"},
        {"%.4f", {Currency::fromRaw(-5)}, "-0.0005"},
        {"%e", {1000.0}, "1.00000000000000E+003"},
        {"%.3e", {-1234.5}, "-1.23E+003"},
        {"%e", {0.0}, "0.00000000000000E+000"},
        {"%g", {0.5}, "0.5"},
        {"%g", {1e20}, "1E20"},
        // Lenient conversions where Delphi would raise.
        {"%d", {2.9}, "2"},
        {"%d", {-2.9}, "-2"},
        {"%d", {" 42 "}, "42"},
        {"%d", {"3.7"}, "3"},
        {"%d", {Currency::fromRaw(-19999)}, "-1"},
        {"%f", {"1.005"}, "1.01"},
        {"%f", {3}, "3.00"},
        // CR LF and other text pass through.
        {"a\r\n%s", {"b"}, "a\r\nb"},
    };
    // The format is streamed into the failure message because all rows share this one assertion.
    for (const auto& c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.fmt), c.args), QString::fromUtf8(c.expected)) << c.fmt;
}

TEST(Format, InitializerListOverload)
{
    // The braces stand directly in the call, so this also checks that such a call compiles without
    // a named QList.
    EXPECT_EQ(Format("%s=%d", {"n", 3}), "n=3");
}

// The message quotes the whole format string, not just the specifier that failed, as the '%s %s'
// row shows.
TEST(Format, ErrorsNameTheFormat)
{
    struct ErrorCase {
        const char* fmt;
        QList<Variant> args;
        const char* message;
    };
    // Two failures are kept apart: running out of arguments, and an argument or specifier that
    // does not fit. "%2:s" with two arguments is of the first kind, since the valid indexes are 0
    // and 1. Booleans and Null are refused by %d although %s accepts both. "100%" and "%5" end
    // before a type letter.
    const ErrorCase cases[] = {
        {"%s %s", {"a"}, "No argument for format '%s %s'"},
        {"%2:s", {"a", "b"}, "No argument for format '%2:s'"},
        {"%d", {"abc"}, "Format '%d' invalid or incompatible with argument"},
        {"%d", {true}, "Format '%d' invalid or incompatible with argument"},
        {"%d", {Variant::Null()}, "Format '%d' invalid or incompatible with argument"},
        {"%f", {"x"}, "Format '%f' invalid or incompatible with argument"},
        {"%s", {VarArrayOf({1})}, "Format '%s' invalid or incompatible with argument"},
        {"%k", {1}, "Format '%k' invalid or incompatible with argument"},
        {"100%", {}, "Format '100%' invalid or incompatible with argument"},
        {"%5", {1}, "Format '%5' invalid or incompatible with argument"},
    };
    for (const auto& c : cases) {
        try {
            Format(c.fmt, c.args);
            // Reached only when Format returns normally; without it a missing exception would let
            // the row pass unnoticed.
            ADD_FAILURE() << "no error for " << c.fmt;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

// The section is chosen by the rounded value, not the raw one: 0.001 at two decimals becomes zero
// and so takes the third section. With no zero section, -0.001 falls back to the first and prints
// 0.00 without parentheses.
TEST(FormatFloat, Patterns)
{
    struct Case {
        const char* fmt;
        double v;
        const char* expected;
    };
    // Surplus integer digits go in at the first placeholder while literals keep their place, so
    // 123456 in "00-00" gives 1234-56. Two integer placeholders before an exponent shift the
    // scale: 1234.5 is 12.345 times 10 to the 2, printed as 12.3E+2. E- writes a sign just for
    // negative exponents, E+ for both.
    const Case cases[] = {
        {",0.00", 1234567.891, "1,234,567.89"},
        {",0.00", 0.125, "0.13"},
        {",0.00", -0.125, "-0.13"},
        {",0.00", 2.675, "2.68"},
        {",0.00", 1.005, "1.01"},
        {",0.00", -1.005, "-1.01"},
        {",0.00", 0.1 + 0.2, "0.30"},
        {",0.00", -0.004, "0.00"},  // never "-0.00"
        {",0.00", -0.0, "0.00"},
        {",0.00", 999.995, "1,000.00"},
        {",0.00", -1234.5, "-1,234.50"},
        {",0.########", 1234.5, "1,234.5"},
        {",0.########", 3, "3"},
        {",0.########", 0.000000005, "0.00000001"},
        {",0.########", -0.25, "-0.25"},
        {",0.########", 1234567, "1,234,567"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.4, "0"},
        {"0", -0.4, "0"},
        {"#", 0, ""},
        {"#,##0", 0, "0"},
        {"000", 7, "007"},
        {"00-00", 123456, "1234-56"},
        {"0.", 3.7, "4"},
        {"0.##", 3.5, "3.5"},
        {"0.#", 0.04, "0"},
        {",0.00##", 1.5, "1.50"},
        {",0.00##", 1.23456, "1.2346"},
        {".00", 12.5, "12.50"},
        {".00", 0.5, ".50"},
        // Sections.
        {"#,##0.00;-#,##0.00;零", 1234.5, "1,234.50"},
        {"#,##0.00;-#,##0.00;零", -1234.5, "-1,234.50"},
        {"#,##0.00;-#,##0.00;零", 0, "零"},
        {"#,##0.00;-#,##0.00;零", 0.001, "零"},   // rounds to zero
        {"#,##0.00;-#,##0.00;零", -0.001, "零"},
        {"#,##0.00;(#,##0.00)", -5, "(5.00)"},
        {"#,##0.00;(#,##0.00)", -0.001, "0.00"},
        {"0.00;;零", -2, "-2.00"},  // empty negative section: the positive one with a sign
        // Literals.
        {"0.00\" 元\"", 5, "5.00 元"},
        {"'#'0", 5, "#5"},
        {"¥,0.00", 1234, "¥1,234.00"},
        // Exponents.
        {"0.00E+00", 1234.5, "1.23E+03"},
        {"0.00E+00", 0.000123, "1.23E-04"},
        {"0.00E-00", 1234.5, "1.23E03"},
        {"00.0E+0", 1234.5, "12.3E+2"},
        {"0.0e+000", 0, "0.0e+000"},
        // Empty format: FloatToStr.
        {"", 1.5, "1.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.fmt), c.v), QString::fromUtf8(c.expected))
            << c.fmt << " " << c.v;
}

// Most of these decimal halves have no exact binary form, so rounding the stored double directly
// could go either way; the sweep guards against a fix that suits a few values only.
TEST(FormatFloat, HalvesRoundAwayFromZeroAtEveryPlace)
{
    // n + 0.5 at 0 decimals and n/100 + 0.005 at 2 decimals, both signs.
    for (int n = 0; n < 200; ++n) {
        EXPECT_EQ(FormatFloat("0", n + 0.5), QString::number(n + 1));
        EXPECT_EQ(FormatFloat("0", -(n + 0.5)), "-" + QString::number(n + 1));
        // For n = 99 this is 0.995, which must carry into the integer part and print as 1.00.
        const double v = n / 100.0 + 0.005;
        // The expected text is built from integers, so no floating point rounding can leak into
        // it: n = 4 gives 0 and 05, hence 0.05. As n + 1 is at least 1, the negative check below
        // never has to expect a signed zero.
        const QString up = Format("%d.%.2d", {(n + 1) / 100, (n + 1) % 100});
        EXPECT_EQ(FormatFloat("0.00", v), up) << v;
        EXPECT_EQ(FormatFloat("0.00", -v), "-" + up) << v;
    }
}

TEST(FormatCurr, ExactDigits)
{
    struct Case {
        const char* fmt;
        qint64 raw;
        const char* expected;
    };
    // Raw 12345 is 1.2345 and rounds down to 1.23, while 12350 is exactly 1.235 and rounds away
    // from zero to 1.24. The two limits need all their digits, more than a double can hold, and
    // the magnitude of the minimum does not fit in a qint64, so simply negating it would overflow.
    const Case cases[] = {
        {",0.00", 12345, "1.23"},
        {",0.00", 12350, "1.24"},
        {",0.00", -12350, "-1.24"},
        {",0.00", -49, "0.00"},
        {",0.00", std::numeric_limits<qint64>::max(), "922,337,203,685,477.58"},
        {",0.00", std::numeric_limits<qint64>::min(), "-922,337,203,685,477.58"},
        {",0.########", 12345678, "1,234.5678"},
        {"0.", 25000, "3"},
        {"0.#", 25000, "2.5"},
        {"#,##0.00;-#,##0.00;零", 0, "零"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCurr(c.fmt, Currency::fromRaw(c.raw)), QString::fromUtf8(c.expected)) << c.fmt << " " << c.raw;
}

TEST(FloatToStr, DelphiGeneralForm)
{
    struct Case {
        double v;
        const char* expected;
    };
    // Fifteen significant digits are kept, which turns 0.1 + 0.2 into 0.3. Fixed notation ends
    // where the integer part would need a sixteenth digit, so 1e15 prints as 1E15, and below
    // 0.0001, so 0.00001 prints as 1E-5.
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1.5, "1.5"},
        {-1.5, "-1.5"},
        {0.1 + 0.2, "0.3"},
        {100, "100"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.25e100, "-1.25E100"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::nan(""), "NAN"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.v), c.expected) << c.v;
}

TEST(Parsers, IntegersFloatsAndMoney)
{
    struct IntCase {
        const char* text;
        bool ok;
        qint64 value;
    };
    // Surrounding white space, tabs and line breaks included, is accepted, but blanks inside are
    // not. The last row is one above the qint64 maximum and must be refused rather than wrapped.
    const IntCase ints[] = {
        {"12", true, 12},       {"  -7  ", true, -7},   {"+3", true, 3},       {"\t5\r\n", true, 5},
        {"", false, 0},         {" ", false, 0},        {"-", false, 0},       {"1.0", false, 0},
        {"1,000", false, 0},    {"$FF", false, 0},      {"12a", false, 0},     {"1 2", false, 0},
        {"2147483648", true, 2147483648LL},             {"-9223372036854775808", true, std::numeric_limits<qint64>::min()},
        {"9223372036854775808", false, 0},
    };
    for (const auto& c : ints) {
        qint64 v = -1;
        EXPECT_EQ(TryStrToInt64(c.text, v), c.ok) << c.text;
        // Failing rows carry a 0 that is not compared, so the table promises nothing about the
        // output after a failure.
        if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
    }
    int i = 0;
    // One above the int maximum fails, although the same text is valid for TryStrToInt64 above;
    // the int minimum on the next line still fits.
    EXPECT_FALSE(TryStrToInt("2147483648", i));
    EXPECT_TRUE(TryStrToInt("-2147483648", i));
    EXPECT_EQ(StrToIntDef("x", 9), 9);
    try {
        StrToInt("12x");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "'12x' is not a valid integer value");
    }

    struct FloatCase {
        const char* text;
        bool ok;
        double value;
    };
    // Too small and too large are treated differently: 1e-400 succeeds as 0, but 1e400 is an
    // error. The words inf and nan are refused even though FloatToStr writes INF and NAN, so those
    // values do not survive a round trip.
    const FloatCase floats[] = {
        {"1.5", true, 1.5},   {" -2.25 ", true, -2.25}, {".5", true, 0.5},    {"5.", true, 5},
        {"1e3", true, 1000},  {"1.5E-2", true, 0.015},  {"1e-400", true, 0},  {"1e400", false, 0},
        {"1,5", false, 0},    {"abc", false, 0},        {"1e", false, 0},     {"inf", false, 0},
        {"nan", false, 0},    {"", false, 0},           {".", false, 0},      {"--1", false, 0},
    };
    for (const auto& c : floats) {
        double v = -1;
        EXPECT_EQ(TryStrToFloat(c.text, v), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
    }
    try {
        StrToFloat("1,5");
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "'1,5' is not a valid floating point value");
    }
    // 12.34565 is 123456.5 ten-thousandths, and the half goes up to 123457.
    EXPECT_EQ(StrToCurr(" 12.34565 ").raw(), 123457);
    EXPECT_THROW(StrToCurr("12,5"), EConvertError);
    EXPECT_EQ(StrToCurrDef("x", Currency::fromInt(2)), Currency::fromInt(2));
}

TEST(FloatToDecimal, FifteenDigitTextThenHalfAwayFromZero)
{
    // The rule the number formats rest on.
    const TFloatRec a = FloatToDecimal(1.005, 15, 2);
    // The digits read as a fraction scaled by the exponent: 0.101 times 10 to the 1 is 1.01. The
    // double nearest 1.005 lies slightly below it, so the carry comes from rounding the 15-digit
    // text.
    EXPECT_EQ(a.Digits, "101");
    EXPECT_EQ(a.Exponent, 1);
    const TFloatRec b = FloatToDecimal(-999.995, 15, 2);
    // Rounding gives 1000.00 and the trailing zeros are dropped, leaving the digit 1 with exponent
    // 4, that is 0.1 times 10000.
    EXPECT_EQ(b.Digits, "1");
    EXPECT_EQ(b.Exponent, 4);
    EXPECT_TRUE(b.Negative);
    const TFloatRec c = FloatToDecimal(0.004, 15, 2);
    // Zero is represented by an empty digit string, so code reading the digits must not assume a
    // first one.
    EXPECT_TRUE(c.Digits.empty());
    EXPECT_FALSE(c.Negative);
    const TFloatRec d = FloatToDecimal(0.5, 15, 0);
    // The carry creates a digit where the rounded number had none, and the exponent rises to 1.
    EXPECT_EQ(d.Digits, "1");
    EXPECT_EQ(d.Exponent, 1);
}

}  // namespace

}  // namespace FormatTestFile
