#include <gtest/gtest.h>

#include "core/CellValues.h"
#include "core/DateTime.h"

namespace CellValuesTestFile {

namespace {

using namespace CellFlags;

Currency money(const char* text) { return *Currency::fromString(QString::fromLatin1(text)); }

TEST(CellValuesTest, FormatCellValue)
{
    const struct {
        quint32 flags;
        Variant value;
        const char* expected;
    } cases[] = {
        {Number | 0x4, Variant(0.1234), "12.34%"},
        {Number | 0x8, Variant(0.00125), "0.13%"},  // halves away from zero
        {Number | 0x4, Variant(-0.5), "-50.00%"},
        {Number, Variant(1234567.125), "1,234,567.125"},
        {Number, Variant(12), "12"},
        {Number, Variant(0.1 + 0.2), "0.3"},  // through money: four decimals
        {Number, Variant("abc"), "abc"},
        {Number, Variant::Null(), ""},
        {Number, Variant(1e300), "1E300"},    // beyond money: its plain text
        {Money, Variant(1234.5), "1,234.50"},
        {Money, Variant(money("-0.005")), "-0.01"},
        {Money, Variant(7), "7.00"},
        {Money, Variant("n/a"), "n/a"},
        {Money | Number, Variant(2.5), "2.5"},  // the number bit wins
        {Concealed, Variant(), "***"},
        {Concealed, Variant(""), "***"},
        {Concealed, Variant("x"), "x"},
        {DateTime, Variant(EncodeDateTime(2011, 8, 29, 13, 5, 0, 0)), "2011-08-29 13:05:00"},
        {Boolean, Variant(true), "True"},
        {MultiLine, Variant("a\r\nb"), "a\r\nb"},
        {0, Variant(QList<Variant>{1, 2}), ""},  // an array has no text
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatCellValue(c.flags, c.value), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(CellValuesTest, TextToCellValue)
{
    const struct {
        const char* text;
        quint32 flags;
        Variant expected;
        VarType type;
    } cases[] = {
        {"1,234.50", Money, Variant(money("1234.5")), VarType::Currency},
        {"12", Money | Number, Variant(money("12")), VarType::Currency},  // money first
        {"12x", Money, Variant("12x"), VarType::String},
        // A filter's figure finer than a money cell keeps is compared as
        // typed: "< 0.00001" rounded to "< 0" left out the rows at 0.
        {"0.00001", Money, Variant("0.00001"), VarType::String},
        {"42", Number, Variant(42), VarType::Integer},
        {" 42 ", Number, Variant(42), VarType::Integer},
        {"4.5", Number, Variant(4.5), VarType::Double},
        {"1,234", Number, Variant("1,234"), VarType::String},
        {"99999999999", Number, Variant(99999999999.0), VarType::Double},
        {"2011-08-29", DateTime, Variant(EncodeDate(2011, 8, 29)), VarType::Date},
        {"2011-08-29 10:30", DateTime, Variant(EncodeDateTime(2011, 8, 29, 10, 30, 0, 0)), VarType::Date},
        {"yesterday", DateTime, Variant("yesterday"), VarType::String},
        {"true", Boolean, Variant(true), VarType::Boolean},
        {"FALSE", Boolean, Variant(false), VarType::Boolean},
        {"0", Boolean, Variant(false), VarType::Boolean},
        {"maybe", Boolean, Variant("maybe"), VarType::String},
        {"42", 0, Variant("42"), VarType::String},
    };
    for (const auto& c : cases) {
        const Variant v = TextToCellValue(QString::fromUtf8(c.text), c.flags);
        EXPECT_EQ(v.type(), c.type) << c.text;
        EXPECT_EQ(VarCompare(v, c.expected), 0) << c.text;
    }
}

TEST(CellValuesTest, TextToCellValueReadsBackWhatFormatCellValueShows)
{
    const struct {
        quint32 flags;
        Variant value;
    } cases[] = {
        {Money, Variant(money("1234567.89"))},
        {Money, Variant(money("-0.5"))},
        {Number, Variant(12)},
        {DateTime, Variant(EncodeDateTime(2020, 2, 29, 23, 59, 58, 0))},
        {Boolean, Variant(false)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVariants(TextToCellValue(FormatCellValue(c.flags, c.value), c.flags), c.value), kCompareEqual)
            << FormatCellValue(c.flags, c.value).toStdString();
}

TEST(CellValuesTest, TryStrToMoney)
{
    const struct {
        const char* text;
        bool ok;
        const char* value;
    } cases[] = {
        {"1,234.50", true, "1234.5"}, {"1234.5", true, "1234.5"}, {"-1,000", true, "-1000"},
        {"", false, "0"}, {"abc", false, "0"}, {"1.2.3", false, "0"},
        // A comma that groups no thousands: "1,5" was 15.
        {"1,5", false, "0"}, {"12,34", false, "0"}, {"1,2345", false, "0"}, {",123", false, "0"},
        {"1,234,567.25", true, "1234567.25"}, {"+12,345.", true, "12345"},
        // Finer than the ten-thousandth kept: not rounded to 1234.5679.
        {"1,234.5678", true, "1234.5678"}, {"1,234.56789", false, "0"}, {"12.34567", false, "0"},
        {"0.00001", false, "0"}, {"1.50000", true, "1.5"},
    };
    for (const auto& c : cases) {
        Currency v;
        EXPECT_EQ(TryStrToMoney(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, money(c.value)) << c.text;
        }
    }
}

TEST(CellValuesTest, Compare)
{
    const struct {
        Variant a, b;
        int variants;  // CompareVariants
        int cells;     // CompareCellValues
    } cases[] = {
        {Variant("10"), Variant("9"), kCompareLess, kCompareGreater},  // texts; numeric texts by value
        {Variant("9"), Variant("10"), kCompareGreater, kCompareLess},
        {Variant("1.50"), Variant("1.5"), kCompareGreater, kCompareEqual},
        {Variant("abc"), Variant("ABC"), kCompareEqual, kCompareEqual},  // without case
        {Variant("abc"), Variant("abd"), kCompareLess, kCompareLess},
        {Variant(10), Variant(9), kCompareGreater, kCompareGreater},
        {Variant(2.5), Variant(money("2.5")), kCompareEqual, kCompareEqual},
        {Variant(10), Variant("9"), kCompareGreater, kCompareGreater},  // a numeric text against a number
        {Variant(10), Variant("x"), kCompareLess, kCompareLess},        // no number: texts "10" and "x"
        {Variant(EncodeDate(2011, 8, 29)), Variant(EncodeDate(2011, 8, 30)), kCompareLess, kCompareLess},
        {Variant(EncodeDate(2011, 8, 29)), Variant("2011-08-29"), kCompareEqual, kCompareEqual},
        {Variant(true), Variant("true"), kCompareEqual, kCompareEqual},
        {Variant(), Variant(), kCompareEqual, kCompareEqual},
        {Variant::Null(), Variant::Null(), kCompareEqual, kCompareEqual},
        {Variant::Null(), Variant(), kCompareEqual, kCompareEqual},  // both read as ""
        {Variant::Null(), Variant(5), kCompareLess, kCompareLess},
        {Variant(), Variant("a"), kCompareLess, kCompareLess},
        {Variant(QList<Variant>{1}), Variant(1), kCompareNone, kCompareNone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareVariants(c.a, c.b), c.variants) << VarToStr(c.a).toStdString() << " ? " << c.b.toQVariant().toString().toStdString();
        EXPECT_EQ(CompareCellValues(c.a, c.b), c.cells) << VarToStr(c.a).toStdString();
    }
}

// The sort keys stand in for the values in the list sort: for every pair of
// a table of mixed values they must compare as the values themselves do, and
// so must their slots (which hand the rarer pairs back to the keys). Texts
// that share their first four characters, or differ only past them, or by
// length, or hold a NUL, test the slots' prefix.
TEST(CellValuesTest, SortKeysCompareAsTheValues)
{
    const QList<Variant> values{
        Variant("10"), Variant("9"), Variant("9.0"), Variant("-3"), Variant("1e3"), Variant(" 7 "), Variant("abc"),
        Variant("ABC"), Variant("abd"), Variant("Zeta"), Variant("北京"), Variant("上海"), Variant("广州轴承"),
        Variant("北京螺丝12"), Variant("類別"), Variant("é"), Variant("e"), Variant(""), Variant(" "), Variant(),
        Variant::Null(), Variant(0), Variant(9), Variant(qint64(1) << 40), Variant(9.5), Variant(-0.0),
        Variant(money("9.5")), Variant(money("-1")), Variant(EncodeDate(2011, 8, 29)), Variant(EncodeDate(1999, 1, 1)),
        Variant("2011-08-29"), Variant(true), Variant(false), Variant("true"), Variant(QList<Variant>{1, 2}),
        Variant("Straße"), Variant("STRASSE"), Variant("ΣΊΣΥΦΟΣ"), Variant("σίσυφος"), Variant("ǅ"), Variant("ǆ"),
        Variant("😀a"), Variant("😀B"), Variant("\uFF21"),
        Variant("类别42"), Variant("类别17"), Variant("类别100"), Variant("abcdef"), Variant("abcdeg"), Variant("abcd"),
        Variant("ABCDE"), Variant("ab"), Variant(QString::fromUtf16(u"ab\0", 3)), Variant(QString::fromUtf16(u"ab\0c", 4)),
        Variant("\uFFFF"), Variant("😀"), Variant("e\u0301"),
        // Around the length a value keeps inside itself (12 code units):
        // the same leading text kept inside and kept in a string of its own.
        Variant("abcdefghijkl"), Variant("abcdefghijklm"), Variant("ABCDEFGHIJKLM"), Variant("北京螺丝厂北京螺丝厂北京"),
        Variant("北京螺丝厂北京螺丝厂北京螺"), Variant("1234567890123"), Variant("123456789012"),
        Variant("abcdefghij😀"), Variant("abcdefghijk😀"),
    };
    std::vector<TCellSortKey> keys;
    for (const Variant& v : values) keys.emplace_back(v);
    for (int i = 0; i < values.size(); ++i)
        for (int j = 0; j < values.size(); ++j) {
            const int expected = CompareCellValues(values[i], values[j]);
            EXPECT_EQ(CompareCellSortKeys(keys[size_t(i)], keys[size_t(j)]), expected)
                << i << " ? " << j << " (" << VarToStr(values[i]).toStdString() << ", "
                << values[j].toQVariant().toString().toStdString() << ")";
            int bySlots = CompareCellSortSlots(keys[size_t(i)].Slot(), keys[size_t(j)].Slot());
            if (bySlots == kCompareAskKeys) bySlots = CompareCellSortKeys(keys[size_t(i)], keys[size_t(j)]);
            EXPECT_EQ(bySlots, expected) << "slots " << i << " ? " << j;
        }
}

// A value is 32 bytes, whatever it holds: the cells of a large list are most
// of its memory.
TEST(CellValuesTest, ValuesKeepTheirPayloadThroughCopiesAndMoves)
{
    static_assert(sizeof(Variant) <= 32);
    QList<Variant> values{Variant("text"), Variant(QList<Variant>{1, "a"}), Variant(7), Variant(money("1.5")),
                          Variant::Null(), Variant()};
    QList<Variant> copies = values;
    for (int i = 0; i < values.size(); ++i) EXPECT_EQ(VarCompare(copies[i], values[i]), 0) << i;
    Variant moved(std::move(copies[0]));
    EXPECT_EQ(moved.toString(), QStringLiteral("text"));
    EXPECT_TRUE(copies[0].isEmpty());
    // Assigning a value from inside itself keeps the part being assigned.
    Variant nested(QList<Variant>{Variant("inner")});
    nested = nested.toArray()[0];
    EXPECT_EQ(nested.toString(), QStringLiteral("inner"));
    Variant array = values[1];
    EXPECT_EQ(VarArrayHighBound(array), 1);
    array = values[0];
    EXPECT_EQ(array.textView(), QStringLiteral("text"));
    EXPECT_TRUE(values[2].textView().isEmpty());
}

}  // namespace

}  // namespace CellValuesTestFile
