#include <gtest/gtest.h>

#include <QSet>

#include "core/AnsiCodePage.h"
#include "core/Pinyin.h"

namespace PinyinTestFile {

namespace {

struct InitialCase {
    quint16 code;
    char letter;
};

// First and last code of every first-level range, and the codes around the
// ends of both levels.
const InitialCase kInitialCases[] = {
    {0xB0A1, 'a'}, {0xB0C4, 'a'}, {0xB0C5, 'b'}, {0xB2C0, 'b'}, {0xB2C1, 'c'}, {0xB4ED, 'c'},
    {0xB4EE, 'd'}, {0xB6E9, 'd'}, {0xB6EA, 'e'}, {0xB7A1, 'e'}, {0xB7A2, 'f'}, {0xB8C0, 'f'},
    {0xB8C1, 'g'}, {0xB9FD, 'g'}, {0xB9FE, 'h'}, {0xBBF6, 'h'}, {0xBBF7, 'j'}, {0xBFA5, 'j'},
    {0xBFA6, 'k'}, {0xC0AB, 'k'}, {0xC0AC, 'l'}, {0xC2E7, 'l'}, {0xC2E8, 'm'}, {0xC4C2, 'm'},
    {0xC4C3, 'n'}, {0xC5B5, 'n'}, {0xC5B6, 'o'}, {0xC5BD, 'o'}, {0xC5BE, 'p'}, {0xC6D9, 'p'},
    {0xC6DA, 'q'}, {0xC8BA, 'q'}, {0xC8BB, 'r'}, {0xC8F5, 'r'}, {0xC8F6, 's'}, {0xCBF9, 's'},
    {0xCBFA, 't'}, {0xCDD9, 't'}, {0xCDDA, 'w'}, {0xCEF3, 'w'}, {0xCEF4, 'x'}, {0xD1B8, 'x'},
    {0xD1B9, 'y'}, {0xD4D0, 'y'}, {0xD4D1, 'z'}, {0xD7F9, 'z'},
    // Between the levels, before the first level, beyond the second.
    {0xD7FA, ' '}, {0xD7FE, ' '}, {0xB0A0, ' '}, {0xA1A1, ' '}, {0x4142, ' '}, {0xF8A1, ' '}, {0xF7FF, ' '},
    // The first second-level characters: 亍 丌 兀 丐; and the last, 齄 (zha).
    {0xD8A1, 'c'}, {0xD8A2, 'j'}, {0xD8A3, 'w'}, {0xD8A4, 'g'}, {0xF7FE, 'z'},
};

TEST(PinyinTest, InitialOfCode)
{
    for (const auto& c : kInitialCases)
        EXPECT_EQ(PinyinInitialOf(c.code), QLatin1Char(c.letter)) << std::hex << c.code;
}

TEST(PinyinTest, EverySecondLevelCharacterHasAnInitial)
{
    const QSet<QChar> initials = [] {
        QSet<QChar> s;
        for (char c : QByteArray("abcdefghjklmnopqrstwxyz")) s.insert(QLatin1Char(c));
        return s;
    }();
    int count = 0;
    for (int lead = 0xD8; lead <= 0xF7; ++lead)
        for (int trail = 0xA1; trail <= 0xFE; ++trail, ++count)
            EXPECT_TRUE(initials.contains(PinyinInitialOf(quint16(lead << 8 | trail)))) << std::hex << lead << trail;
    EXPECT_EQ(count, 3008);
}

TEST(PinyinTest, InitialsOfText)
{
    const struct {
        const char* text;
        const char* initials;
    } cases[] = {
        {"北京", "bj"},
        {"北京Abc12-x", "bjAbc12-x"},   // ASCII letters keep their case, digits stay
        {"亍丌兀丐", "cjwg"},           // second level, by the table
        {"鑫淼昊琪蓥", "xmhqy"},
        {"上海市第1分店", "shsd1fd"},
        {"", ""},
        {"彧", " "},                    // GBK only, not GB2312
        {"“中”", " z "},                // full-width punctuation
        {"a😀b", "a?b"},               // no GBK form: one '?'
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPinyinInitials(QString::fromUtf8(c.text)), QString::fromUtf8(c.initials)) << c.text;
}

TEST(PinyinTest, InitialsOfAnsiBytes)
{
    EXPECT_EQ(GetPinyinInitials(QByteArray("\xB1\xB1\xBE\xA9 Q7")), "bj Q7");
    EXPECT_EQ(GetPinyinInitials(QByteArray("ab\xB1")), "ab ");  // a lead byte without its trail
}

TEST(PinyinTest, IsPinyinInitials)
{
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"bj", true}, {"", true}, {"zhsh", true}, {"abi", false}, {"ABC", false},
        {"bu", false}, {"lv", false}, {"b1", false}, {"b j", false}, {"北", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPinyinInitials(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(AnsiCodePageTest, RoundTripsChineseAndReplacesWhatGbkLacks)
{
    EXPECT_EQ(ToAnsiCodePage(QString::fromUtf8("北京a")), QByteArray("\xB1\xB1\xBE\xA9" "a"));
    EXPECT_EQ(FromAnsiCodePage(QByteArray("\xB1\xB1\xBE\xA9" "a")), QString::fromUtf8("北京a"));
    EXPECT_EQ(ToAnsiCodePage(QString::fromUtf8("x😀y")), QByteArray("x?y"));
    EXPECT_EQ(FromAnsiCodePage(QByteArray("a\xB1")), QString::fromUtf8("a\uFFFD"));
    EXPECT_TRUE(ToAnsiCodePage(QString()).isEmpty());
}

}  // namespace

}  // namespace PinyinTestFile
