/*
 * Checks how amounts become Chinese capitals or figures in ten thousands, how they are rounded,
 * and how percentages and padded numbers are written. Rows of amounts pass through money() before
 * they reach the function under test, and a failing row prints its amount. The tests share no
 * state and need no order.
 */
#include <gtest/gtest.h>

#include "core/Errors.h"
#include "core/MoneyText.h"

namespace MoneyTextTestFile {

namespace {

// The text must be a readable amount, since the result is dereferenced without a check.
Currency money(const char* text) { return *Currency::fromString(QString::fromLatin1(text)); }

// Rounding to two decimals comes before the spelling: 0.9999 becomes 1.00 and reads 壹元整. A run of
// zeros inside the figure gives a single 零, as in 1005.
TEST(MoneyTextTest, ChineseCapitals)
{
    const struct {
        const char* amount;
        const char* text;
    } cases[] = {
        {"0", "零元整"},
        {"0.05", "伍分"},
        {"0.50", "伍角"},
        {"1", "壹元整"},
        {"1.05", "壹元零伍分"},
        {"10.50", "壹拾元伍角"},
        {"12.34", "壹拾贰元叁角肆分"},
        {"101.01", "壹佰零壹元零壹分"},
        {"1005", "壹仟零伍元整"},
        {"1050", "壹仟零伍拾元整"},
        {"10005", "壹万零伍元整"},
        {"100050000", "壹亿零伍万元整"},
        {"100000005", "壹亿零伍元整"},
        {"1000000000000", "壹万亿元整"},
        {"123456789.12", "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分"},
        {"-3.50", "负叁元伍角"},
        {"0.9999", "壹元整"},
        {"0.004", "零元整"},
        {"0.005", "壹分"},          // halves up
        {"-0.004", "零元整"},       // rounds to nothing: no sign
        {"20000", "贰万元整"},
        {"1010101", "壹佰零壹万零壹佰零壹元整"},
        {"1000000", "壹佰万元整"},
        {"100000000", "壹亿元整"},
        {"200000000.3", "贰亿元叁角"},
        // The largest and the smallest amounts the money type holds.
        {"922337203685477.5807", "玖佰贰拾贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分"},
        {"-922337203685477.5808", "负玖佰贰拾贰万叁仟叁佰柒拾贰亿零叁佰陆拾捌万伍仟肆佰柒拾柒元伍角捌分"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoneyToChineseUpper(money(c.amount)), QString::fromUtf8(c.text)) << c.amount;
    EXPECT_EQ(MoneyToChineseUpperAbs(money("-3.5")), QString::fromUtf8("叁元伍角"));
}

TEST(MoneyTextTest, TenThousands)
{
    const struct {
        const char* amount;
        const char* text;
    } cases[] = {
        {"50000", "5万"}, {"12345", "1.2345万"}, {"12345.5", "12,345.5"}, {"9999", "9,999"},
        {"10000", "1万"}, {"-20000", "-2万"}, {"123456789", "12,345.6789万"}, {"0.125", "0.13"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMoneyTenThousands(money(c.amount)), QString::fromUtf8(c.text)) << c.amount;
}

TEST(MoneyTextTest, RoundMoney)
{
    const struct {
        int decimals;
        const char* amount;
        const char* rounded;
    } cases[] = {
        {2, "1.005", "1.01"}, {2, "-1.005", "-1.01"}, {2, "1.0049", "1"}, {0, "2.5", "3"},
        {0, "-2.5", "-3"}, {4, "1.2345", "1.2345"}, {6, "1.2345", "1.2345"}, {1, "0.05", "0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundMoney(c.decimals, money(c.amount)), money(c.rounded)) << c.decimals << " " << c.amount;
    // Rounding the maximum, 922337203685477.5807, to a whole number would give a figure ending in
    // 478, which the type cannot hold.
    EXPECT_THROW(RoundMoney(0, Currency::max()), EConvertError);
}

TEST(MoneyTextTest, PercentAndZeroPadding)
{
    // The percentage is rounded to one decimal but printed with two: 12.34 becomes 12.3, then
    // 12.30.
    EXPECT_EQ(FormatPercent(0.1234), "12.30%");
    EXPECT_EQ(FormatPercent(0.00125), "0.10%");  // 0.125 ties to the even 0.1
    EXPECT_EQ(FormatPercent(0.00375), "0.40%");
    EXPECT_EQ(FormatPercent(-0.25), "-25.00%");
    EXPECT_EQ(FormatZeroPadded(7, 3), "007");
    EXPECT_EQ(FormatZeroPadded(1234, 2), "1234");
    // The minus sign does not count towards the width.
    EXPECT_EQ(FormatZeroPadded(-5, 2), "-05");
}

}  // namespace

}  // namespace MoneyTextTestFile
