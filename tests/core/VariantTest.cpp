/*
 * Pins down how Variant behaves: which kind a C++ value becomes, how it converts, compares and
 * adds, and what survives a trip through QVariant. Tables of cases feed short loops that check the
 * kind as well as the value, since values of different kinds can be equal. Two states for "no
 * value" run through the tests: Unassigned reads as zero, false or empty text, while Null raises
 * in direct conversions and yields Null in sums.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/Errors.h"
#include "core/Format.h"
#include "core/Variant.h"

namespace VariantTestFile {

namespace {

// Two different states, not two names for one: VarIsEmpty is false for Null, and Null sorts before
// Unassigned.
const Variant kNull = Variant::Null();
const Variant kEmpty;

TEST(Variant, TypesOfConstructors)
{
    struct Case {
        Variant v;
        VarType type;
    };
    // The rows are built by implicit conversion, so they also test which constructor is picked;
    // without one for character pointers, "abc" would turn into a Boolean. A long takes the
    // smallest kind that holds it: 5L is Integer, 5000000000L is past 2147483647 and becomes
    // Int64. A qint64 stays Int64 even for 5.
    const Case cases[] = {
        {Variant(), VarType::Empty},
        {kNull, VarType::Null},
        {true, VarType::Boolean},
        {5, VarType::Integer},
        {short(5), VarType::Integer},
        {5u, VarType::Integer},
        {5L, VarType::Integer},
        {5000000000L, VarType::Int64},
        {qint64(5), VarType::Int64},
        {1.5, VarType::Double},
        {1.5f, VarType::Double},
        {Currency::fromInt(1), VarType::Currency},
        {EncodeDate(2026, 1, 1), VarType::Date},
        {"abc", VarType::String},
        {QString("abc"), VarType::String},
        {VarArrayOf({1, "a"}), VarType::Array},
        {ComPtr<IInterface>(), VarType::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.type(), c.type) << VarTypeName(c.type).toStdString();
    EXPECT_TRUE(Variant(true).isNumeric());
    EXPECT_TRUE(Variant(Currency()).isNumeric());
    EXPECT_FALSE(Variant(TDateTime()).isNumeric());
    // Numeric means the kind, not the content: the text "1" converts to a number and still isn't
    // one.
    EXPECT_FALSE(Variant("1").isNumeric());
    EXPECT_TRUE(VarIsClear(Variant(ComPtr<IInterface>())));
    EXPECT_FALSE(VarIsEmpty(kNull));
    EXPECT_TRUE(VarIsNull(kNull));
}

TEST(Variant, ConversionsToText)
{
    struct Case {
        Variant v;
        const char* text;
    };
    // Doubles show at most 15 significant digits, which hides the error in 0.1 + 0.2, and their
    // exponent has no plus sign. Currency counts ten-thousandths, so raw -15000 is -1.5. A date
    // without a time part leaves the time out.
    const Case cases[] = {
        {kEmpty, ""},
        {true, "True"},
        {false, "False"},
        {-12, "-12"},
        {qint64(9000000000LL), "9000000000"},
        {1.5, "1.5"},
        {0.1 + 0.2, "0.3"},
        {1e20, "1E20"},
        {Currency::fromRaw(-15000), "-1.5"},
        {EncodeDate(2026, 1, 5), "2026-01-05"},
        {EncodeDateTime(2026, 1, 5, 7, 8, 9, 0), "2026-01-05 07:08:09"},
        {"x", "x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.v.toString(), c.text);
        EXPECT_EQ(VarToStr(c.v), c.text);
    }
    // This is where the two calls part: VarToStr turns Null into an empty text, toString raises.
    EXPECT_EQ(VarToStr(kNull), "");
    EXPECT_THROW(kNull.toString(), EVariantError);
    EXPECT_THROW(VarArrayOf({1}).toString(), EVariantError);
}

TEST(Variant, ConversionsToNumbers)
{
    struct Case {
        Variant v;
        std::optional<qint64> i64;  // nullopt: raises
        std::optional<double> d;
        std::optional<bool> b;
    };
    // True is -1 as a number, as in Delphi. Texts are trimmed and take a point, not a comma, as
    // decimal sign; "True" reads as a Boolean but not as a number. An empty text raises, unlike
    // Unassigned, which gives 0. The three columns are independent: 1e30 is too big for 64 bits
    // yet fine as a double and as true.
    const Case cases[] = {
        {kEmpty, 0, 0.0, false},
        {kNull, std::nullopt, std::nullopt, std::nullopt},
        {true, -1, -1.0, true},
        {false, 0, 0.0, false},
        {7, 7, 7.0, true},
        {2.5, 2, 2.5, true},   // Delphi's Round: halves to even
        {3.5, 4, 3.5, true},
        {-2.5, -2, -2.5, true},
        {2.6, 3, 2.6, true},
        {Currency::fromRaw(25000), 2, 2.5, true},
        {Currency::fromRaw(35000), 4, 3.5, true},
        {Currency::fromRaw(-35000), -4, -3.5, true},
        {" 12 ", 12, 12.0, true},
        {"1.5", 2, 1.5, true},
        {"0", 0, 0.0, false},
        {"True", std::nullopt, std::nullopt, true},
        {"false", std::nullopt, std::nullopt, false},
        {"1,5", std::nullopt, std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {1e30, std::nullopt, 1e30, true},
        {VarArrayOf({1}), std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // An array raises in toString, so its row gets a fixed label.
        const std::string name = c.v.isArray() ? "array" : VarToStr(c.v).toStdString();
        if (c.i64) { EXPECT_EQ(c.v.toInt64(), *c.i64) << name; }
        else { EXPECT_THROW(c.v.toInt64(), EVariantError) << name; }
        if (c.d) { EXPECT_EQ(c.v.toDouble(), *c.d) << name; }
        else { EXPECT_THROW(c.v.toDouble(), EVariantError) << name; }
        if (c.b) { EXPECT_EQ(c.v.toBool(), *c.b) << name; }
        else { EXPECT_THROW(c.v.toBool(), EVariantError) << name; }
    }
    // 2 to the 40th doesn't fit an int: the conversion raises instead of cutting off the high
    // bits.
    EXPECT_THROW(Variant(qint64(1) << 40).toInt(), EVariantError);
    // 12.34565 is 123456.5 ten-thousandths. The half goes up to 123457; the halves-to-even rule of
    // toInt64 would give 123456.
    EXPECT_EQ(Variant("12.34565").toCurrency().raw(), 123457);  // exact from the text
    EXPECT_EQ(Variant(1.00005).toCurrency().raw(), 10001);
    EXPECT_THROW(Variant(1e300).toCurrency(), EVariantError);
    EXPECT_THROW(kNull.toCurrency(), EVariantError);
    EXPECT_EQ(Variant("2026-01-05 10:00").toDateTime(), EncodeDateTime(2026, 1, 5, 10, 0, 0, 0));
    EXPECT_THROW(Variant("not a date").toDateTime(), EVariantError);
    // A number is read as a count of days.
    EXPECT_EQ(Variant(45000).toDateTime().value, 45000);
}

TEST(Variant, ComparisonRules)
{
    struct Case {
        Variant a;
        Variant b;
        int expected;
    };
    // Two Booleans order false before true, although true equals -1 against a number. The two
    // large qint64 values must be compared as integers, because as doubles both become 2 to the
    // 63rd. "10" is above 9 as a number but below "9" as a text. The day values -1.25 and -1.5 are
    // 06:00 and 12:00 of the same day, so -1.25 is the earlier one. An array that is the start of
    // a longer one comes first.
    const Case cases[] = {
        // Null equals Null and comes before everything else.
        {kNull, kNull, 0},
        {kNull, kEmpty, -1},
        {kNull, 0, -1},
        {kNull, "", -1},
        {"", kNull, 1},
        // Unassigned is 0 or "".
        {kEmpty, kEmpty, 0},
        {kEmpty, 0, 0},
        {kEmpty, "", 0},
        {kEmpty, false, 0},
        {kEmpty, -1, 1},
        {kEmpty, "a", -1},
        {Currency(), kEmpty, 0},
        // Numbers of any kind compare by value.
        {1, qint64(1), 0},
        {1, 1.0, 0},
        {2, 1.5, 1},
        {Currency::fromRaw(15000), 1.5, 0},
        {Currency::fromRaw(10000), 1, 0},
        {Currency::fromRaw(10001), 1, 1},
        {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() - 1, 1},
        {true, -1, 0},
        {false, true, -1},
        // Texts: case-sensitive, code unit order; numeric texts against numbers numerically.
        {"a", "a", 0},
        {"a", "A", 1},
        {"B", "a", -1},
        {"abc", "abd", -1},
        {"10", 9, 1},
        {"10", "9", -1},
        {" 1.50 ", 1.5, 0},
        {"1.1", Currency::fromRaw(11000), 0},
        {5, "abc", -1},  // not a number: compared as texts ("5" < "abc")
        // Dates.
        {EncodeDate(2026, 1, 1), EncodeDate(2026, 1, 2), -1},
        {EncodeDate(2026, 1, 1), "2026-01-01", 0},
        {"2026-01-02", EncodeDate(2026, 1, 1), 1},
        {TDateTime(-1.25), TDateTime(-1.5), -1},
        // Arrays element by element.
        {VarArrayOf({1, "a"}), VarArrayOf({1, "a"}), 0},
        {VarArrayOf({1, "a"}), VarArrayOf({1, "b"}), -1},
        {VarArrayOf({1}), VarArrayOf({1, 2}), -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VarCompare(c.a, c.b), c.expected) << VarTypeName(c.a.type()).toStdString() << " vs "
                                                   << VarTypeName(c.b.type()).toStdString();
        // Swapping the sides must flip the sign, or sorting by VarCompare would be unreliable; ==
        // must agree with it, so Null == Null is true.
        EXPECT_EQ(VarCompare(c.b, c.a), -c.expected);
        EXPECT_EQ(c.a == c.b, c.expected == 0);
    }
}

TEST(Variant, AdditionRules)
{
    struct Case {
        Variant a;
        Variant b;
        VarType type;
        const char* text;  // VarToStr of the sum
    };
    // Two texts are joined, but a text with a number is added: "12" and "3" give "123", "12" and 3
    // give 15. A sum too big for its kind widens, Integer to Int64 and Int64 to Double. Currency
    // stays Currency with an integer and becomes Double with a double. True counts as -1, so true
    // + 1 is 0. A number added to a date is in days, so 0.5 means twelve hours.
    const Case cases[] = {
        {"ab", "cd", VarType::String, "abcd"},
        {"12", "3", VarType::String, "123"},
        {1, 2, VarType::Integer, "3"},
        {std::numeric_limits<int>::max(), 1, VarType::Int64, "2147483648"},
        {std::numeric_limits<int>::min(), -1, VarType::Int64, "-2147483649"},
        {std::numeric_limits<qint64>::max(), qint64(1), VarType::Double, "9.22337203685478E18"},
        {qint64(1), 2, VarType::Int64, "3"},
        {1, 0.5, VarType::Double, "1.5"},
        {"12", 3, VarType::Double, "15"},
        {3, " 1.5", VarType::Double, "4.5"},
        {Currency::fromRaw(15000), 2, VarType::Currency, "3.5"},
        {Currency::fromRaw(1), Currency::fromRaw(2), VarType::Currency, "0.0003"},
        {Currency::fromRaw(15000), 0.25, VarType::Double, "1.75"},
        {EncodeDate(2026, 1, 1), 1, VarType::Date, "2026-01-02"},
        {0.5, EncodeDate(2026, 1, 1), VarType::Date, "2026-01-01 12:00:00"},
        {true, 1, VarType::Integer, "0"},
        // Null swallows, Unassigned is neutral.
        {kNull, 1, VarType::Null, ""},
        {"a", kNull, VarType::Null, ""},
        {kEmpty, 5, VarType::Integer, "5"},
        {"x", kEmpty, VarType::String, "x"},
        {kEmpty, kEmpty, VarType::Empty, ""},
    };
    for (const auto& c : cases) {
        const Variant sum = c.a + c.b;
        EXPECT_EQ(sum.type(), c.type) << c.text;
        EXPECT_EQ(VarToStr(sum), c.text);
    }
    EXPECT_THROW(Variant("abc") + Variant(1), EVariantError);
    EXPECT_THROW(VarArrayOf({1}) + Variant(1), EVariantError);
    // Currency doesn't widen as the integers do: one ten-thousandth above the maximum raises.
    EXPECT_THROW(Variant(Currency::max()) + Variant(Currency::fromRaw(1)), EVariantError);
}

TEST(Variant, ArraysAndInterfaces)
{
    const Variant row = VarArrayOf({1, "a", kNull});
    EXPECT_EQ(VarArrayHighBound(row), 2);
    EXPECT_EQ(row.toArray()[1].toString(), "a");
    EXPECT_TRUE(row.toArray()[2].isNull());
    // The high bound is the last index, so -1 marks an empty array and a loop from 0 to it runs
    // zero times.
    EXPECT_EQ(VarArrayHighBound(VarArrayOf({})), -1);
    EXPECT_THROW(VarArrayHighBound(Variant(1)), EVariantError);
    EXPECT_THROW(Variant(1).toArray(), EVariantError);
    // Unassigned gives a null interface, while Null raises.
    EXPECT_FALSE(kEmpty.toInterface());
    EXPECT_THROW(kNull.toInterface(), EVariantError);
    EXPECT_THROW(Variant(1).toInterface(), EVariantError);
}

TEST(Variant, QVariantBoundary)
{
    const Variant values[] = {
        kEmpty, kNull, true, 42, qint64(1) << 40, 2.5, "文字", EncodeDateTime(2026, 1, 5, 1, 2, 3, 4),
        VarArrayOf({1, "b", kNull}),
    };
    for (const Variant& v : values) {
        const Variant back = Variant::fromQVariant(v.toQVariant());
        // Equality alone would miss a changed kind, as Integer 42 equals Double 42.
        EXPECT_EQ(back.type(), v.type()) << VarTypeName(v.type()).toStdString();
        EXPECT_EQ(back, v);
    }
    EXPECT_EQ(Variant(Currency::fromRaw(15000)).toQVariant().toDouble(), 1.5);
    // Unassigned becomes an invalid QVariant and Null a valid one that is null. Qt calls an
    // invalid QVariant null too, so isValid is what tells them apart.
    EXPECT_FALSE(kEmpty.toQVariant().isValid());
    EXPECT_TRUE(kNull.toQVariant().isNull());
    EXPECT_EQ(Variant::fromQVariant(QVariant(QDate(2026, 1, 5))), Variant(EncodeDate(2026, 1, 5)));
    EXPECT_EQ(Variant::fromQVariant(QVariant(QMetaType::fromType<QString>())).type(), VarType::Null);
    // An unsigned int from Qt becomes Int64, although Variant(5u) gives Integer.
    EXPECT_EQ(Variant::fromQVariant(QVariant(uint(7))).type(), VarType::Int64);
}

// A text of up to twelve code units is kept inside the value, a longer one in
// a string of its own: both must read, copy, compare and convert alike, at
// the limit, with surrogate pairs across it, and after copies and moves.
TEST(Variant, ShortAndLongTextsBehaveAlike)
{
    // Lengths count UTF-16 units, so the emoji takes two. The last text is built with an explicit
    // length of 5, because its zero unit would otherwise end it after "ab".
    const QString texts[] = {
        QStringLiteral("a"),
        QStringLiteral("abcdefghijk"),       // 11
        QStringLiteral("abcdefghijkl"),      // 12: the last one kept inside
        QStringLiteral("abcdefghijklm"),     // 13
        QStringLiteral("北京螺丝厂北京螺丝厂北京"),  // 12
        QStringLiteral("abcdefghij😀"),      // 12 with a surrogate pair at the end
        QStringLiteral("abcdefghijk😀"),     // 13: the pair would straddle the limit
        QStringLiteral("123456789012"),
        QStringLiteral("-1234.5"),
        QString::fromUtf16(u"ab\0cd", 5),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const Variant v(text);
        EXPECT_EQ(v.type(), VarType::String);
        EXPECT_EQ(v.toString(), text);
        EXPECT_EQ(v.textView(), text);
        EXPECT_EQ(v.textView().size(), text.size());
        EXPECT_EQ(VarToStr(v), text);
        EXPECT_EQ(v.toQVariant().toString(), text);
        EXPECT_EQ(Variant::fromQVariant(v.toQVariant()).toString(), text);

        Variant copy(v);
        Variant assigned;
        assigned = v;
        Variant moved(std::move(copy));
        // A moved-from value is Unassigned, not merely unspecified.
        EXPECT_TRUE(copy.isEmpty());
        for (const Variant* other : {&assigned, &moved}) {
            EXPECT_EQ(other->toString(), text);
            EXPECT_EQ(VarCompare(*other, v), 0);
        }
        // Reassigned to a text of the other form, and back.
        assigned = Variant(text + text);
        // Doubling takes "-1234.5" from 7 units to 14, so the assignment must switch forms and the
        // next one switch back. Texts of up to six units stay inside the value both times.
        EXPECT_EQ(assigned.toString(), text + text);
        assigned = v;
        EXPECT_EQ(assigned.toString(), text);

        // Compared with a text one unit longer and with the text one unit
        // shorter, whichever form each of them takes.
        const Variant longer(text + QLatin1Char('a'));
        // For a text of 12 units this compares one kept inside with one that is not.
        EXPECT_EQ(VarCompare(v, longer), -1);
        EXPECT_EQ(VarCompare(longer, v), 1);
        // "-1234." sorts before "-1234.5" as a text, though as numbers the order would be the
        // reverse: two texts are not compared by value.
        if (text.size() > 1) { EXPECT_EQ(VarCompare(Variant(text.chopped(1)), v), -1); }
        EXPECT_EQ(VarCompare(v, Variant(QString(text))), 0);

        // Concatenation gives the joined text in either form.
        EXPECT_EQ((v + longer).toString(), text + text + QLatin1Char('a'));
    }
    // Numbers and dates read from a text kept inside the value.
    EXPECT_EQ(Variant(QStringLiteral("123456789012")).toInt64(), 123456789012LL);
    EXPECT_EQ(Variant(QStringLiteral("-1234.5")).toDouble(), -1234.5);
    EXPECT_TRUE(Variant(QStringLiteral(" True ")).toBool());
    EXPECT_EQ(VarCompare(Variant(QStringLiteral("10")), Variant(9)), 1);
    // A null text and an empty text stay apart.
    EXPECT_TRUE(Variant(QString()).toString().isNull());
    // QString tells null from empty, and the value keeps that difference; textView is empty for ""
    // too.
    EXPECT_FALSE(Variant(QStringLiteral("")).toString().isNull());
    EXPECT_TRUE(Variant(QStringLiteral("")).textView().isEmpty());
    // A value that isn't a text gives an empty view, not its digits and not an error.
    EXPECT_TRUE(Variant(5).textView().isEmpty());
}

}  // namespace

}  // namespace VariantTestFile
