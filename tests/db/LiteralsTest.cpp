/*
 * Pins the exact SQL text that the SQLite and PostgreSQL literal makers produce, and the results
 * of DateDiff and DateAdd. Expected values are whole strings, so a change in padding, letter case
 * or quoting fails a test. The SQLite tests share one reference to the literal maker, while the
 * PostgreSQL test fetches its own from the engine kind. No test needs a database.
 */
#include <limits>

#include <gtest/gtest.h>

#include "core/Errors.h"
#include "db/DateFunctions.h"
#include "db/DbTypes.h"
#include "db/Engine.h"
#include "db/Literals.h"

namespace LiteralsTestFile {

using namespace plat::db;

namespace {

const SqlLiterals& L = sqliteLiterals();

TEST(SqliteLiterals, QuoteTextsAndRefuseNul)
{
    EXPECT_EQ(L.text(QStringLiteral("ab'c")), QStringLiteral("'ab''c'"));
    // A null QString becomes an empty SQL string, not the keyword NULL.
    EXPECT_EQ(L.text(QString()), QStringLiteral("''"));
    EXPECT_EQ(L.text(QStringLiteral("a\\b")), QStringLiteral("'a\\b'"));
    EXPECT_EQ(L.text(QStringLiteral("x\u2019y")), QStringLiteral("'x\u2019y'"));  // a look-alike quote is text
    EXPECT_THROW(L.text(QStringLiteral("a") + QChar(0) + QStringLiteral("b")), EConvertError);
}

TEST(SqliteLiterals, StoredFormsOfGuidsDatesBooleansAndBytes)
{
    EXPECT_EQ(L.guid(TGUID::literal("{51fe8166-fcfc-4198-a87c-bd6f10bd250c}")),
              QStringLiteral("'{51FE8166-FCFC-4198-A87C-BD6F10BD250C}'"));
    // Month, day and time parts are zero-padded and milliseconds take three digits, so stored
    // texts of four-digit years sort in time order.
    EXPECT_EQ(L.dateTime(EncodeDateTime(2010, 3, 3, 9, 5, 7, 250)), QStringLiteral("'2010-03-03 09:05:07.250'"));
    EXPECT_EQ(L.boolean(true), QStringLiteral("1"));
    EXPECT_EQ(L.boolean(false), QStringLiteral("0"));
    EXPECT_EQ(L.binary(QByteArray("\x0a\xff", 2)), QStringLiteral("X'0AFF'"));
    EXPECT_EQ(L.binary(QByteArray()), QStringLiteral("X''"));
}

TEST(SqliteLiterals, NumbersInTheCLocale)
{
    EXPECT_EQ(L.number(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(L.number(-0.0001), QStringLiteral("-0.0001"));
    // The raw value counts ten-thousandths: 125000 / 10000 = 12.5, written without trailing zeros.
    EXPECT_EQ(L.currency(Currency::fromRaw(125000)), QStringLiteral("12.5"));
    EXPECT_EQ(L.integer(-7), QStringLiteral("-7"));
    // NaN and infinity have no plain numeric literal, so they must throw rather than put a bare
    // word into the statement.
    EXPECT_THROW(L.number(std::numeric_limits<double>::quiet_NaN()), EConvertError);
    EXPECT_THROW(L.number(std::numeric_limits<double>::infinity()), EConvertError);
}

TEST(SqliteLiterals, LikePatternsEscapeUserText)
{
    EXPECT_EQ(SqlLiterals::likeEscape(QStringLiteral("RK_10%[a]\\")), QStringLiteral("RK\\_10\\%\\[a]\\\\"));
    // The wildcard is added after escaping, so it still matches anything while the user's
    // underscore is literal: it's_ becomes it's\_ and then it's\_%. Only like() doubles the quote
    // and names the escape character.
    EXPECT_EQ(L.like(SqlLiterals::likeEscape(QStringLiteral("it's_")) + QLatin1Char('%')),
              QStringLiteral("'it''s\\_%' ESCAPE '\\'"));
}

// PostgreSQL reads the same texts, GUIDs, numbers and LIKE patterns (with
// standard_conforming_strings on, a backslash is an ordinary character);
// date-times and bytes have typed forms of their own.
TEST(PostgresLiterals, FormsOfTheServer)
{
    const SqlLiterals& P = postgresEngineKind().literals();
    EXPECT_EQ(P.text(QStringLiteral("ab'c\\")), QStringLiteral("'ab''c\\'"));
    EXPECT_THROW(P.text(QStringLiteral("a") + QChar(0)), EConvertError);
    EXPECT_EQ(P.guid(TGUID::literal("{51fe8166-fcfc-4198-a87c-bd6f10bd250c}")),
              QStringLiteral("'{51FE8166-FCFC-4198-A87C-BD6F10BD250C}'"));
    EXPECT_EQ(P.dateTime(EncodeDateTime(2010, 3, 3, 9, 5, 7, 250)), QStringLiteral("TIMESTAMP '2010-03-03 09:05:07.250'"));
    EXPECT_EQ(P.boolean(true), QStringLiteral("1"));
    EXPECT_EQ(P.binary(QByteArray("\x0a\xff", 2)), QStringLiteral("'\\x0AFF'::bytea"));
    // Empty bytes keep the prefix and the cast, so the value stays an empty bytea and not NULL.
    EXPECT_EQ(P.binary(QByteArray()), QStringLiteral("'\\x'::bytea"));
    EXPECT_EQ(P.number(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(P.like(SqlLiterals::likeEscape(QStringLiteral("it's_")) + QLatin1Char('%')),
              QStringLiteral("'it''s\\_%' ESCAPE '\\'"));
}

struct DiffCase {
    const char* part;
    TDateTime a, b;
    qint64 expected;
};

TEST(DateFunctions, DateDiffCountsBoundaries)
{
    // The count is of unit boundaries crossed, not of elapsed time: 23:59 to 00:01 is two minutes
    // but one day, and 100 ms across a full second is 1. It is negative when b is earlier than a.
    const DiffCase cases[] = {
        {"d", EncodeDateTime(2011, 8, 1, 23, 59, 0, 0), EncodeDateTime(2011, 8, 2, 0, 1, 0, 0), 1},
        {"day", EncodeDateTime(2011, 8, 2, 0, 0, 0, 0), EncodeDateTime(2011, 8, 1, 23, 0, 0, 0), -1},
        {"dd", EncodeDateTime(2011, 2, 27, 0, 0, 0, 0), EncodeDateTime(2011, 3, 1, 0, 0, 0, 0), 2},
        {"mi", EncodeDateTime(2011, 8, 1, 10, 0, 59, 999), EncodeDateTime(2011, 8, 1, 10, 1, 0, 0), 1},
        {"minute", EncodeDateTime(2011, 8, 1, 23, 30, 0, 0), EncodeDateTime(2011, 8, 2, 0, 30, 0, 0), 60},
        {"month", EncodeDateTime(2011, 1, 31, 0, 0, 0, 0), EncodeDateTime(2011, 2, 1, 0, 0, 0, 0), 1},
        {"yy", EncodeDateTime(2010, 12, 31, 0, 0, 0, 0), EncodeDateTime(2011, 1, 1, 0, 0, 0, 0), 1},
        {"hh", EncodeDateTime(2011, 1, 1, 10, 59, 0, 0), EncodeDateTime(2011, 1, 1, 11, 0, 0, 0), 1},
        {"ss", EncodeDateTime(2011, 1, 1, 10, 59, 59, 900), EncodeDateTime(2011, 1, 1, 11, 0, 0, 0), 1},
    };
    for (const DiffCase& c : cases)
        EXPECT_EQ(DateDiff(QString::fromLatin1(c.part), c.a, c.b), c.expected) << c.part;
    // Both dates are equal here, so an unknown part must throw even when there is no difference to
    // count.
    EXPECT_THROW(DateDiff(QStringLiteral("fortnight"), TDateTime(), TDateTime()), DbError);
}

TEST(DateFunctions, DateAddMovesByParts)
{
    // In this format nn is minutes, because mm is the month.
    const auto stamp = [](TDateTime d) { return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), d); };
    EXPECT_EQ(stamp(DateAdd(QStringLiteral("day"), -1, EncodeDateTime(2011, 3, 1, 8, 0, 0, 5))), QStringLiteral("2011-02-28 08:00:00.005"));
    // 31 January plus a month is cut back to the last day of February 2011. Here m means month,
    // while mi below means minutes.
    EXPECT_EQ(stamp(DateAdd(QStringLiteral("m"), 1, EncodeDateTime(2011, 1, 31, 0, 0, 0, 0))), QStringLiteral("2011-02-28 00:00:00.000"));
    EXPECT_EQ(stamp(DateAdd(QStringLiteral("mi"), 90, EncodeDateTime(2011, 1, 1, 23, 0, 0, 0))), QStringLiteral("2011-01-02 00:30:00.000"));
}

}  // namespace

}  // namespace LiteralsTestFile
