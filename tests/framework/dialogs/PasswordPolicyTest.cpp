#include <gtest/gtest.h>

#include <QStringList>

#include "framework/dialogs/PasswordPolicy.h"

namespace PasswordPolicyTestFile {

namespace {

TEST(SimplePasswordList, SortedEntriesEachEndingInCrLf)
{
    const QString& list = SimplePasswordList();
    ASSERT_TRUE(list.endsWith(QStringLiteral("\r\n")));
    QStringList entries = list.split(QStringLiteral("\r\n"));
    entries.removeLast();  // after the last CR LF
    ASSERT_EQ(entries.size(), 358);
    int digitEntries = 0;
    for (const QString& e : entries) {
        EXPECT_FALSE(e.isEmpty());
        EXPECT_FALSE(e.contains(QLatin1Char('\r')) || e.contains(QLatin1Char('\n'))) << e.toStdString();
        bool allDigits = true;
        for (QChar c : e) allDigits = allDigits && c.isDigit();
        digitEntries += allDigits;
    }
    EXPECT_EQ(digitEntries, 335);
    QStringList sorted = entries;
    sorted.sort();
    EXPECT_EQ(entries, sorted);
    EXPECT_EQ(entries.removeDuplicates(), 0);
}

struct PolicyCase {
    int level;
    const char* password;
    const char* repeated;
    const char* message;  // empty: passes
};

TEST(CheckNewPassword, PolicyTable)
{
    const char* mismatch = "密码不一致,请重新输入";
    const char* short4 = "密码长度过短,至少四位,请重新输入";
    const char* short6 = "密码长度过短,至少六位,请重新输入";
    const char* simple = "密码过于简单如1111，2222,请重新输入";
    const QString last = SimplePasswordList().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).last();
    const QByteArray lastEntry = last.toUtf8();
    const PolicyCase cases[] = {
        // The repetition compares exactly, letter case included, at every level.
        {0, "Secret", "secret", mismatch},
        {1, "Tr7x!q", "tR7X!Q", mismatch},
        {2, "abc", "abd", mismatch},  // before the length test
        {0, "", "", ""},              // level 0 takes anything repeated, empty included
        {0, "1111", "1111", ""},
        {5, "1", "1", ""},  // unknown levels test nothing further
        {-1, "", "", ""},
        {1, "x7q", "x7q", short4},
        {1, "1111", "1111", simple},
        {1, "qwerty", "qwerty", simple},
        {1, lastEntry.constData(), lastEntry.constData(), simple},
        // The trailing part of an entry counts as simple (here of "123456").
        {1, "23456", "23456", simple},
        {1, "3456789", "3456789", simple},
        // The list is searched with case.
        {1, "QWERTY", "QWERTY", ""},
        {1, "x7q2", "x7q2", ""},
        // A leading part is not a trailing part.
        {1, "12340", "12340", ""},
        {2, "x7q2m", "x7q2m", short6},
        {2, "1234", "1234", short6},
        {2, "111111", "111111", simple},
        {2, "x7q2m9", "x7q2m9", ""},
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(std::string(c.password) + " / level " + std::to_string(c.level));
        EXPECT_EQ(CheckNewPassword(QString::fromUtf8(c.password), QString::fromUtf8(c.repeated), c.level),
                  QString::fromUtf8(c.message));
    }
}

TEST(IsSimplePassword, NeedsAWholeTrailingPart)
{
    EXPECT_TRUE(IsSimplePassword(QStringLiteral("0000")));
    EXPECT_TRUE(IsSimplePassword(QStringLiteral("zzzzzz")));
    EXPECT_TRUE(IsSimplePassword(QStringLiteral("zzz")));   // trailing part of "zzzzzz"
    EXPECT_FALSE(IsSimplePassword(QStringLiteral("12\r\n13")));  // never across entries
    EXPECT_FALSE(IsSimplePassword(QStringLiteral("password")));
}

}  // namespace

}  // namespace PasswordPolicyTestFile
