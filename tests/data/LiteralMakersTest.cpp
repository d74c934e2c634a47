/*
 * Checks that the connection's SQL literal makers write the exact text expected, and that values
 * sent through them come back from the book unchanged. Some tests compare text alone. Others
 * insert a row, read it back and then query with the same literal, so a value must both survive
 * storage and find its own row. Values that have no exact form, such as a text with NUL or an
 * amount past the limit, must throw while the literal is being made. The tests need a new book
 * each: row counts are absolute, and two of them create a table N.
 */
#include <QLocale>

#include "TestBook.h"
#include "core/DateRanges.h"
#include "core/Errors.h"
#include "data/SqlText.h"
#include "db/Literals.h"

#include <cmath>
#include <limits>
#include <random>

namespace LiteralMakersTestFile {

namespace {

// The fixture of all the tests here. Expected texts containing a date-time go through stamp(),
// because that is where the expected text differs by engine: TIMESTAMP '2010-03-03 09:05:07.250'
// on PostgreSQL, the same without the keyword on SQLite.
class LiteralMakers : public TestBook {
protected:
    // The typed date-time of PostgreSQL, the stored text of SQLite.
    QString stamp(const char* text) { return (postgres() ? QStringLiteral("TIMESTAMP '") : QStringLiteral("'")) + QLatin1String(text) + QLatin1Char('\''); }
};
ZELVO_ON_BOTH_ENGINES(LiteralMakers);

// Pins the exact text of each scalar literal. The *Literal calls are held against their *ToSQL
// partners, so the two names for one value cannot drift apart.
TEST_P(LiteralMakers, TextsDatesBooleans)
{
    EXPECT_EQ(conn->StrToSQL(QStringLiteral("ab'c")), QStringLiteral("'ab''c'"));
    // A null QString becomes an empty SQL text, not NULL.
    EXPECT_EQ(conn->StrToSQL(QString()), QStringLiteral("''"));
    EXPECT_EQ(conn->StrLiteral(QStringLiteral("ab'c")), conn->StrToSQL(QStringLiteral("ab'c")));
    // The book's stored form of a date-time: the quoted stamp.
    const TDateTime d = EncodeDateTime(2010, 3, 3, 9, 5, 7, 250);
    // The parts are zero-padded to a fixed width, so 9:05:07 becomes 09:05:07. Where the stamp is
    // stored as text, this is what makes text order agree with time order.
    EXPECT_EQ(conn->DateTimeToSQL(d), stamp("2010-03-03 09:05:07.250"));
    EXPECT_EQ(conn->DateTimeLiteral(d), conn->DateTimeToSQL(d));
    EXPECT_EQ(conn->BoolToSQL(true), QStringLiteral("1"));
    EXPECT_EQ(conn->BoolLiteral(false), QStringLiteral("0"));
    const TGUID g = TGUID::literal("{51FE8166-FCFC-4198-A87C-BD6F10BD250C}");
    EXPECT_EQ(conn->GuidToSQL(g), QStringLiteral("'{51FE8166-FCFC-4198-A87C-BD6F10BD250C}'"));
    EXPECT_EQ(conn->GuidLiteral(g), conn->GuidToSQL(g));
}

// SQL's between matches nothing when its lower bound is the greater one, so BetweenSQL has to
// order the two dates itself. The expected text starts with a space, which is part of the
// comparison.
TEST_P(LiteralMakers, BetweenPutsTheEarlierFirst)
{
    const TDateTime feb = EncodeDate(2010, 2, 1), mar = EncodeDate(2010, 3, 1);
    const QString expected = QStringLiteral(" VrDate between %1 and %2").arg(stamp("2010-02-01 00:00:00.000"), stamp("2010-03-01 00:00:00.000"));
    // Given as March, February, and still written February first.
    EXPECT_EQ(conn->BetweenSQL(QStringLiteral("VrDate"), mar, feb), expected);
    EXPECT_EQ(conn->BetweenSQL(QStringLiteral("VrDate"), feb, mar), expected);
    EXPECT_EQ(conn->BetweenSQL(QStringLiteral("VrDate"), feb, feb),
              QStringLiteral(" VrDate between %1 and %1").arg(stamp("2010-02-01 00:00:00.000")));
}

// A day's range held against the book's stamps holds every stamp of its
// day, the last millisecond's too, and none of the days around it.
TEST_P(LiteralMakers, ADaysRangeHoldsItsStampsToTheLastMillisecond)
{
    // Two stamps lie just outside December 18: one a millisecond before its midnight, the other
    // exactly on the next midnight. Since between includes both bounds, a range ending at the next
    // midnight would wrongly hold "next", and one ending at .998 would lose "999".
    const struct {
        const char* name;
        TDateTime at;
    } stamps[] = {
        {"eve", EncodeDateTime(2026, 12, 17, 23, 59, 59, 999)},  {"midnight", EncodeDate(2026, 12, 18)},
        {"998", EncodeDateTime(2026, 12, 18, 23, 59, 59, 998)}, {"999", EncodeDateTime(2026, 12, 18, 23, 59, 59, 999)},
        {"next", EncodeDate(2026, 12, 19)},
    };
    for (const auto& s : stamps)
        ASSERT_EQ(conn->Execute(QStringLiteral("insert into LLoginLog(IID,EstablishTime,UserIID,UserName,[Action],ComputerCode,Client) "
                                               "values (%1,%2,%3,%4,'x','PC-1','12.35');")
                                    .arg(conn->GuidToSQL(TGUID::create()), conn->DateTimeToSQL(s.at), conn->GuidToSQL(TGUID::create()),
                                         conn->StrToSQL(QLatin1String(s.name)))),
                  S_OK)
            << s.name;
    // Any time within the day serves; 15:00 shows that GetDayRange goes back to midnight and on to
    // the day's end.
    const TDateRange day = GetDayRange(EncodeDateTime(2026, 12, 18, 15, 0, 0, 0));
    QStringList held;
    // Ordering by time fixes the sequence of the names, so one joined string checks both what is
    // held and what is left out.
    ASSERT_EQ(conn->QueryStrings(QStringLiteral("select UserName from LLoginLog where %1 order by EstablishTime")
                                     .arg(conn->BetweenSQL(QStringLiteral("EstablishTime"), day.Begin, day.End)),
                                 held),
              S_OK);
    EXPECT_EQ(held.join(u' '), QStringLiteral("midnight 998 999"));
}

// These are comparisons to the letter, so the doubled spaces in the CASE and UPDATE texts count. A
// change of spacing in a maker fails here even though the SQL would mean the same.
TEST_P(LiteralMakers, StatementShapes)
{
    // The empty part is dropped and adds no blank line, while each part kept ends in CR LF, the
    // last one too.
    EXPECT_EQ(conn->JoinSQL({QStringLiteral("a"), QString(), QStringLiteral("b")}), QStringLiteral("a\r\nb\r\n"));
    EXPECT_EQ(conn->JoinSQL({}), QString());
    EXPECT_EQ(conn->CaseSQL(QStringLiteral("Status"), QStringLiteral("0"), QStringLiteral("'a'"), QStringLiteral("'b'")),
              QStringLiteral("CASE Status  WHEN 0 THEN 'a' ELSE 'b'  END"));
    EXPECT_EQ(conn->InsertSQL(QStringLiteral("EStoreRoom"), {QStringLiteral("IID"), QStringLiteral("Comments")},
                              {QStringLiteral("'{A}'"), QStringLiteral("'x'")}),
              QStringLiteral("insert into EStoreRoom(IID,Comments) values ('{A}','x');"));
    EXPECT_EQ(conn->UpdateSQL(QStringLiteral("EStoreRoom"), {QStringLiteral("Comments"), QStringLiteral("Status")},
                              {QStringLiteral("'x'"), QStringLiteral("0")}, QStringLiteral("IID='{A}'")),
              QStringLiteral("update EStoreRoom set  Comments='x',Status=0 where IID='{A}';"));
    // Columns and values are paired by position. Two columns with one value leave a column without
    // a partner, and the call throws instead of writing a shorter statement.
    EXPECT_THROW(conn->UpdateSQL(QStringLiteral("T"), {QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("1")}, QStringLiteral("1=1")),
                 EAssertionFailed);
}

TEST_P(LiteralMakers, GuidListSkipsWhatIsNoGuid)
{
    const QString a = QStringLiteral("{51FE8166-FCFC-4198-A87C-BD6F10BD250C}");
    const QString b = QStringLiteral("{c172a9bc-9b4c-44ce-9423-3c9dcf3b5b5a}");
    // Starts with other content to show that the call replaces the list and does not append to it.
    QString list = QStringLiteral("old");
    // Of the three lines only the two GUIDs count, so the result is 2. The second goes in as lower
    // case and is written in upper case.
    EXPECT_EQ(conn->GuidListSQL(a + QStringLiteral("\r\nabc\n") + b, list), 2);
    EXPECT_EQ(list, QStringLiteral("'{51FE8166-FCFC-4198-A87C-BD6F10BD250C}','{C172A9BC-9B4C-44CE-9423-3C9DCF3B5B5A}'"));
    EXPECT_EQ(conn->GuidListSQL(QString(), list), 0);
    EXPECT_TRUE(list.isEmpty());
    // The list works as an IN list on the book.
    conn->ExecuteTrans(QStringLiteral("insert into LNewLog(VIID) values ('%1');").arg(b.toUpper()));
    // A lone CR also separates entries; the calls above used CR LF and LF.
    conn->GuidListSQL(a + QStringLiteral("\r") + b, list);
    // The row was stored in upper case while b is lower case, so the match depends on the list's
    // upper-case form.
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LNewLog where VIID in (%1)").arg(list)), 1);
}

// German writes a decimal comma and groups thousands with dots. A maker that followed the default
// locale would give 12,5, which SQL reads as two values.
TEST_P(LiteralMakers, NumbersIgnoreTheLocale)
{
    // A default-made QLocale takes the current default, kept here so the last line can put it back
    // for the tests that follow. The checks between are EXPECTs, which do not return early and
    // skip that.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FloatToSQL(12.5), QStringLiteral("12.5"));
    // The raw value counts ten-thousandths: -1234567 / 10000 = -123.4567.
    EXPECT_EQ(CurrToSQL(Currency::fromRaw(-1234567)), QStringLiteral("-123.4567"));
    EXPECT_EQ(IntToSQL(1000000), QStringLiteral("1000000"));
    QLocale::setDefault(before);
}

// The safety boundary: hostile texts go in through the makers and come
// back to the letter, as stored values, as keys and as LIKE prefixes.
TEST_P(LiteralMakers, HostileTextsRoundTrip)
{
    QString longText;
    // Cycles through the nine characters of the literal; i % 9 stays within 0 to 8 and so never
    // picks up its closing NUL.
    for (int i = 0; i < 10000; ++i) longText += QLatin1Char("a'\";-\\%_["[i % 9]);
    // Besides quotes, comments and wildcards, some entries look like server syntax, such as
    // getdate(), isnull and {guid '...'}. Anything that rewrote statement text inside quotes too
    // would change them. The order matters for the LIKE count below: no entry may be a prefix of
    // one listed before it. "O'" after "O'Brien" would count 2.
    const QStringList hostile{
        QStringLiteral("O'Brien"),
        QStringLiteral("'; delete from DbValue; --"),
        QStringLiteral("x'); drop table Audit; insert into LNewLog(VIID) values ('y"),
        QStringLiteral("--"),
        QStringLiteral("/* not a comment */"),
        QStringLiteral("a\\b\\"),
        QStringLiteral("\\'"),
        QStringLiteral("''''"),
        QStringLiteral("\u2019\u2018\u201C\u201D\uFF07\u02BC"),
        QStringLiteral("%_[]^"),
        QStringLiteral("\r\nCOMMIT TRAN\r\nBEGIN TRAN\r\n"),
        QStringLiteral("\tselect top 1 * from Audit"),
        QStringLiteral("{guid '{51FE8166-FCFC-4198-A87C-BD6F10BD250C}'}"),
        QStringLiteral("0xFF isnull(a,b) dbo.x getdate()"),
        QStringLiteral("Exec Pro_Cancel_Period"),
        QStringLiteral("中文 😀 ñ"),
        QStringLiteral(" "),
        longText,
    };
    for (const QString& text : hostile) {
        SCOPED_TRACE(text.left(60).toStdString());
        const TGUID id = TGUID::create();
        // The text is stored twice, in FdName and StrValue, so that it can be tried both as a key
        // in a condition and as a value read back.
        const QString insert = conn->InsertSQL(QStringLiteral("DbValue"), {QStringLiteral("IID"), QStringLiteral("FdName"), QStringLiteral("StrValue")},
                                               {conn->GuidToSQL(id), conn->StrToSQL(text), conn->StrToSQL(text)});
        ASSERT_EQ(conn->ExecuteTrans(insert), S_OK);
        const QString byId = QStringLiteral("select StrValue From DbValue where IID=%1").arg(conn->GuidToSQL(id));
        EXPECT_EQ(conn->QueryValue(byId).toString(), text);
        EXPECT_EQ(count(QStringLiteral("select Count(1) From DbValue where FdName=%1").arg(conn->StrToSQL(text))), 1);
        // LikeEscape makes the text's own %, _ and [ stand for themselves. The closing % is added
        // after escaping and so stays a wildcard, which turns the pattern into a prefix search.
        EXPECT_EQ(count(QStringLiteral("select Count(1) From DbValue where FdName like %1").arg(LikeToSQL(LikeEscape(text) + QLatin1Char('%')))), 1);
        QStringList read;
        conn->QueryStrings(QStringLiteral("select FdName From DbValue where IID=%1").arg(conn->GuidToSQL(id)), read);
        EXPECT_EQ(read, QStringList{text});
    }
    // Nothing else was touched: the book's own rows and tables are all there.
    EXPECT_EQ(count(QStringLiteral("select Count(1) From Audit")), 1);
    // One of the texts contains an insert into this table, so a row here would mean that its
    // content had run as SQL.
    EXPECT_EQ(count(QStringLiteral("select Count(1) From LNewLog")), 0);
    // A new book's stored values: its name, type, version and schema number.
    EXPECT_EQ(count(QStringLiteral("select Count(1) From DbValue")), 4 + hostile.size());
}

// Bytes with the quote, the backslash and NUL among them come back whole.
TEST_P(LiteralMakers, HostileBytesRoundTrip)
{
    // The length is passed because the data begins with NUL; without it the array would end there
    // and be empty.
    QByteArray bytes("\x00'\\\xff;--\x27\x5c", 9);
    // Adds every byte value once, which makes 265 bytes in all.
    for (int i = 0; i < 256; ++i) bytes += char(i);
    for (const QByteArray& b : {bytes, QByteArray()}) {
        const TGUID id = TGUID::create();
        const QString binary = conn->GetConnection()->literals().binary(b);
        ASSERT_EQ(conn->ExecuteTrans(QStringLiteral("insert into DbValue(IID,BinValue) values (%1,%2);").arg(conn->GuidToSQL(id), binary)), S_OK);
        const Variant read = conn->QueryValue(QStringLiteral("select BinValue From DbValue where IID=%1").arg(conn->GuidToSQL(id)));
        QByteArray back;
        // The value arrives as an array of numbers, one for each byte. Narrowing to char restores
        // the byte, also for those above 127.
        for (const Variant& v : read.toArray()) back += char(v.toInt());
        EXPECT_EQ(back, b);
    }
}

TEST_P(LiteralMakers, NulIsRefusedAndNothingIsWritten)
{
    // The NUL sits in the middle of the QString, which keeps its length past it. Cutting the text
    // to "before" would be a silent change, so the maker must throw.
    const QString withNul = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
    EXPECT_THROW(conn->StrToSQL(withNul), EConvertError);
    EXPECT_EQ(count(QStringLiteral("select Count(1) From DbValue")), 4);
}

TEST_P(LiteralMakers, DateTimesRoundTripToTheMillisecond)
{
    // The last millisecond of a day: rounding up anywhere on the way would move the value to the
    // next date.
    const TDateTime d = EncodeDateTime(2011, 8, 1, 23, 59, 59, 999);
    const TGUID id = TGUID::create();
    ASSERT_EQ(conn->ExecuteTrans(QStringLiteral("insert into Audit(IID,UserName,LastOnLineTime) values (%1,'u',%2);")
                                     .arg(conn->GuidToSQL(id), conn->DateTimeToSQL(d))),
              S_OK);
    const Variant read = conn->QueryValue(QStringLiteral("select LastOnLineTime from Audit where IID=%1").arg(conn->GuidToSQL(id)));
    // The column must come back as a date on both engines, not as text, since toDateTime() below
    // feeds the value to the maker again.
    ASSERT_EQ(read.type(), VarType::Date);
    // The optimistic probe: the value read, written back, finds its row.
    EXPECT_EQ(count(QStringLiteral("select Count(1) From Audit where IID=%1  and  LastOnLineTime=%2;")
                        .arg(conn->GuidToSQL(id), conn->DateTimeToSQL(read.toDateTime()))),
              1);
    // So does a stamp made by getdate().
    conn->Execute(QStringLiteral("update Audit set ModifiedTime=getdate() where IID=%1").arg(conn->GuidToSQL(id)));
    // DateTimeToSQL writes three decimals, so the equality below holds only if the stored stamp is
    // no finer than a millisecond. A stored .1234 would be written back as .123 and miss its row.
    const Variant stamped = conn->QueryValue(QStringLiteral("select ModifiedTime from Audit where IID=%1").arg(conn->GuidToSQL(id)));
    EXPECT_EQ(count(QStringLiteral("select Count(1) From Audit where IID=%1  and  ModifiedTime=%2;")
                        .arg(conn->GuidToSQL(id), conn->DateTimeToSQL(stamped.toDateTime()))),
              1);
}

}  // namespace

namespace {

// Values go in through the makers and come back as they went, or are
// refused before any statement is made: never stored changed.
TEST_P(LiteralMakers, ValuesComeBackAsTheyWentInOrAreRefused)
{
    ASSERT_EQ(conn->Execute(tableSQL(QStringLiteral("create table N (K INTEGER, D DOUBLE PRECISION, M ${MONEY});"))), S_OK);
    // Chosen to show lost digits: 2^53 + 2 is 9007199254740994, whose 16 digits would not survive
    // output with 15. The others try both ends of the exponent range and fractions with no exact
    // binary form. The comparison below is exact, without a tolerance.
    const double doubles[] = {std::ldexp(1.0, 53) + 2, std::numeric_limits<double>::max(), 1e-300, 0.1, -123456.789,
                              std::numeric_limits<double>::denorm_min()};
    int k = 0;
    for (double d : doubles) {
        SCOPED_TRACE(FloatToSQL(d).toStdString());
        ASSERT_EQ(conn->Execute(QStringLiteral("insert into N(K,D) values (%1,%2);").arg(++k).arg(FloatToSQL(d))), S_OK);
        EXPECT_EQ(conn->QueryValue(QStringLiteral("select D from N where K=%1").arg(k)).toDouble(), d);
    }
    // Amounts: exact up to 2^39 on every book; beyond, refused.
    for (qint64 raw : {plat::db::SqlLiterals::kExactMoneyRaw, -plat::db::SqlLiterals::kExactMoneyRaw, qint64(1234567)}) {
        SCOPED_TRACE(raw);
        // k runs on from the doubles, so these rows get the keys 7 to 9 and clash neither with
        // those above nor with 98 and 99 below.
        ASSERT_EQ(conn->Execute(QStringLiteral("insert into N(K,M) values (%1,%2);").arg(++k).arg(CurrToSQL(Currency::fromRaw(raw)))),
                  S_OK);
        EXPECT_EQ(conn->QueryValue(QStringLiteral("select M from N where K=%1").arg(k)).toCurrency().raw(), raw);
    }
    EXPECT_THROW(CurrToSQL(Currency::fromRaw(plat::db::SqlLiterals::kExactMoneyRaw + 1)), EConvertError);  // 549755813888.0001
    EXPECT_THROW(CurrToSQL(Currency::max()), EConvertError);
    // These amounts are written by hand because CurrToSQL refuses them. Reading has to be exact
    // over a wider range than writing.
    if (postgres()) {
        // The shared book holds any amount; what it holds is read exactly.
        ASSERT_EQ(conn->Execute(QStringLiteral("insert into N(K,M) values (99,922337203685477.5807),(98,549755813888.0001);")),
                  S_OK);
        EXPECT_EQ(conn->QueryValue(QStringLiteral("select M from N where K=99")).toCurrency(), Currency::max());
        EXPECT_EQ(conn->QueryValue(QStringLiteral("select M from N where K=98")).toCurrency().raw(), plat::db::SqlLiterals::kExactMoneyRaw + 1);
    }

    // Dates outside the years 1 to 9999 and half a surrogate pair: refused.
    EXPECT_THROW(conn->DateTimeToSQL(TDateTime(EncodeDateTime(9999, 12, 31, 23, 59, 59, 999).value + 1)), EConvertError);
    EXPECT_THROW(conn->DateTimeToSQL(TDateTime(EncodeDateTime(1, 1, 1, 0, 0, 0, 0).value - 1)), EConvertError);
    // The first moment of year 1 is itself allowed; only the step before it is refused.
    EXPECT_NO_THROW(conn->DateTimeToSQL(EncodeDateTime(1, 1, 1, 0, 0, 0, 0)));
    // A high surrogate followed by an ordinary letter, then a low one with nothing before it to
    // complete. The full pair in the last check is accepted.
    EXPECT_THROW(conn->StrToSQL(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")), EConvertError);
    EXPECT_THROW(conn->StrToSQL(QStringLiteral("a") + QChar(0xDC00)), EConvertError);
    EXPECT_NO_THROW(conn->StrToSQL(QString::fromUcs4(U"\U0001F600")));
}


// Every amount the makers take comes back to the last ten-thousandth, read
// as a value and as money: runs of neighbouring amounts at the top of the
// range, where a double's steps come nearest a ten-thousandth, at the
// places where a figure gains a digit, and amounts of every size.
TEST_P(LiteralMakers, EveryAmountUpToTheLimitComesBackExactly)
{
    ASSERT_EQ(conn->Execute(tableSQL(QStringLiteral("create table N (K INTEGER, M ${MONEY});"))), S_OK);
    // The limit is 2^39, or 549755813888.0000. Just below it doubles lie 2^-14, about 0.00006,
    // apart, so neighbouring ten-thousandths stay distinct. Just above it the step is 2^-13, about
    // 0.00012, and two amounts can fall on the same double.
    constexpr qint64 limit = plat::db::SqlLiterals::kExactMoneyRaw;
    QList<qint64> amounts;
    // Four runs of 600 amounts downwards, each with both signs, make 4800. Those below the limit
    // start at a power of ten, so 100000000000.0000 and 99999999999.9999 are neighbours in one
    // run.
    for (qint64 top : {limit, qint64(1000000000000000), qint64(100000000000000), qint64(10000000000000)})
        for (qint64 step = 0; step < 600; ++step) amounts << top - step << -(top - step);
    // The fixed seed gives the same amounts on each run, so a failure can be repeated.
    std::mt19937_64 random(20261216);
    for (int i = 0; i < 1000; ++i) {
        // The remainder lies between 0 and the limit. Shifting it right by 0 to 49 bits spreads
        // the sizes down to a few ten-thousandths; without the shift nearly all would be large.
        const qint64 raw = qint64(random() % quint64(limit + 1)) >> (random() % 50);
        amounts << (i % 2 ? raw : -raw);
    }
    // With steps of 2^-13 the nearest double to .0003 here ends in .000244, which rounds to .0002.
    // The amount is above the limit, so the loop below expects it to be refused.
    amounts << 6000000000000003;  // 600000000000.0003: its double reads back as .0002
    QStringList values;
    for (int k = 0; k < amounts.size(); ++k) {
        const Currency a = Currency::fromRaw(amounts[k]);
        if (amounts[k] > limit || amounts[k] < -limit) {
            EXPECT_THROW(CurrToSQL(a), EConvertError) << amounts[k];
            continue;
        }
        // K is the index in amounts, so each row read back can look up what it should hold.
        values << QStringLiteral("(%1,%2)").arg(k).arg(CurrToSQL(a));
    }
    ASSERT_EQ(conn->Execute(QStringLiteral("insert into N(K,M) values ") + values.join(u',')), S_OK);
    std::unique_ptr<TADORecordset> rows = conn->OpenRecordset(QStringLiteral("select K,M from N order by K"));
    ASSERT_TRUE(rows);
    int read = 0;
    QStringList wrong;
    for (; !rows->eof(); rows->moveNext(), ++read) {
        const qint64 want = amounts[rows->fields().value(0).toInt()];
        // Two ways of reading the same field are compared, since one could be exact while the
        // other loses a digit.
        const qint64 asMoney = rows->fields().money(1).raw(), asValue = rows->fields().value(1).toCurrency().raw();
        // Mismatches are collected as "wanted: as money, as value", so that one failure at the end
        // shows them all.
        if (asMoney != want || asValue != want) wrong << QStringLiteral("%1: %2 %3").arg(want).arg(asMoney).arg(asValue);
    }
    // Without this count, a recordset that ended early would leave the list of mismatches empty
    // and pass.
    EXPECT_EQ(read, values.size());
    EXPECT_EQ(wrong.join(u'\n').toStdString(), "");
}

}  // namespace

}  // namespace LiteralMakersTestFile
