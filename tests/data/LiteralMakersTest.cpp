#include <QLocale>

#include "TestBook.h"
#include "core/Errors.h"
#include "data/SqlText.h"

namespace {

class LiteralMakers : public TestBook {
protected:
    // The typed date-time of PostgreSQL, the stored text of SQLite.
    QString stamp(const char* text) { return (postgres() ? QStringLiteral("TIMESTAMP '") : QStringLiteral("'")) + QLatin1String(text) + QLatin1Char('\''); }
};
ZELVO_ON_BOTH_ENGINES(LiteralMakers);

TEST_P(LiteralMakers, TextsDatesBooleans)
{
    EXPECT_EQ(conn->StrToSQL(QStringLiteral("ab'c")), QStringLiteral("'ab''c'"));
    EXPECT_EQ(conn->StrToSQL(QString()), QStringLiteral("''"));
    EXPECT_EQ(conn->StrLiteral(QStringLiteral("ab'c")), conn->StrToSQL(QStringLiteral("ab'c")));
    // The book's stored form of a date-time: the quoted stamp.
    const TDateTime d = EncodeDateTime(2010, 3, 3, 9, 5, 7, 250);
    EXPECT_EQ(conn->DateTimeToSQL(d), stamp("2010-03-03 09:05:07.250"));
    EXPECT_EQ(conn->DateTimeLiteral(d), conn->DateTimeToSQL(d));
    EXPECT_EQ(conn->BoolToSQL(true), QStringLiteral("1"));
    EXPECT_EQ(conn->BoolLiteral(false), QStringLiteral("0"));
    const TGUID g = TGUID::literal("{51FE8166-FCFC-4198-A87C-BD6F10BD250C}");
    EXPECT_EQ(conn->GuidToSQL(g), QStringLiteral("'{51FE8166-FCFC-4198-A87C-BD6F10BD250C}'"));
    EXPECT_EQ(conn->GuidLiteral(g), conn->GuidToSQL(g));
}

TEST_P(LiteralMakers, BetweenPutsTheEarlierFirst)
{
    const TDateTime feb = EncodeDate(2010, 2, 1), mar = EncodeDate(2010, 3, 1);
    const QString expected = QStringLiteral(" VrDate between %1 and %2").arg(stamp("2010-02-01 00:00:00.000"), stamp("2010-03-01 00:00:00.000"));
    EXPECT_EQ(conn->BetweenSQL(QStringLiteral("VrDate"), mar, feb), expected);
    EXPECT_EQ(conn->BetweenSQL(QStringLiteral("VrDate"), feb, mar), expected);
    EXPECT_EQ(conn->BetweenSQL(QStringLiteral("VrDate"), feb, feb),
              QStringLiteral(" VrDate between %1 and %1").arg(stamp("2010-02-01 00:00:00.000")));
}

TEST_P(LiteralMakers, StatementShapes)
{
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
    EXPECT_THROW(conn->UpdateSQL(QStringLiteral("T"), {QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("1")}, QStringLiteral("1=1")),
                 EAssertionFailed);
}

TEST_P(LiteralMakers, GuidListSkipsWhatIsNoGuid)
{
    const QString a = QStringLiteral("{51FE8166-FCFC-4198-A87C-BD6F10BD250C}");
    const QString b = QStringLiteral("{c172a9bc-9b4c-44ce-9423-3c9dcf3b5b5a}");
    QString list = QStringLiteral("old");
    EXPECT_EQ(conn->GuidListSQL(a + QStringLiteral("\r\nabc\n") + b, list), 2);
    EXPECT_EQ(list, QStringLiteral("'{51FE8166-FCFC-4198-A87C-BD6F10BD250C}','{C172A9BC-9B4C-44CE-9423-3C9DCF3B5B5A}'"));
    EXPECT_EQ(conn->GuidListSQL(QString(), list), 0);
    EXPECT_TRUE(list.isEmpty());
    // The list works as an IN list on the book.
    conn->ExecuteTrans(QStringLiteral("insert into LNewLog(VIID) values ('%1');").arg(b.toUpper()));
    conn->GuidListSQL(a + QStringLiteral("\r") + b, list);
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LNewLog where VIID in (%1)").arg(list)), 1);
}

TEST_P(LiteralMakers, NumbersIgnoreTheLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FloatToSQL(12.5), QStringLiteral("12.5"));
    EXPECT_EQ(CurrToSQL(Currency::fromRaw(-1234567)), QStringLiteral("-123.4567"));
    EXPECT_EQ(IntToSQL(1000000), QStringLiteral("1000000"));
    QLocale::setDefault(before);
}

// The safety boundary: hostile texts go in through the makers and come
// back to the letter, as stored values, as keys and as LIKE prefixes.
TEST_P(LiteralMakers, HostileTextsRoundTrip)
{
    QString longText;
    for (int i = 0; i < 10000; ++i) longText += QLatin1Char("a'\";-\\%_["[i % 9]);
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
        const QString insert = conn->InsertSQL(QStringLiteral("DbValue"), {QStringLiteral("IID"), QStringLiteral("FdName"), QStringLiteral("StrValue")},
                                               {conn->GuidToSQL(id), conn->StrToSQL(text), conn->StrToSQL(text)});
        ASSERT_EQ(conn->ExecuteTrans(insert), S_OK);
        const QString byId = QStringLiteral("select StrValue From DbValue where IID=%1").arg(conn->GuidToSQL(id));
        EXPECT_EQ(conn->QueryValue(byId).toString(), text);
        EXPECT_EQ(count(QStringLiteral("select Count(1) From DbValue where FdName=%1").arg(conn->StrToSQL(text))), 1);
        EXPECT_EQ(count(QStringLiteral("select Count(1) From DbValue where FdName like %1").arg(LikeToSQL(LikeEscape(text) + QLatin1Char('%')))), 1);
        QStringList read;
        conn->QueryStrings(QStringLiteral("select FdName From DbValue where IID=%1").arg(conn->GuidToSQL(id)), read);
        EXPECT_EQ(read, QStringList{text});
    }
    // Nothing else was touched: the book's own rows and tables are all there.
    EXPECT_EQ(count(QStringLiteral("select Count(1) From Audit")), 1);
    EXPECT_EQ(count(QStringLiteral("select Count(1) From LNewLog")), 0);
    EXPECT_EQ(count(QStringLiteral("select Count(1) From DbValue")), 3 + hostile.size());
}

// Bytes with the quote, the backslash and NUL among them come back whole.
TEST_P(LiteralMakers, HostileBytesRoundTrip)
{
    QByteArray bytes("\x00'\\\xff;--\x27\x5c", 9);
    for (int i = 0; i < 256; ++i) bytes += char(i);
    for (const QByteArray& b : {bytes, QByteArray()}) {
        const TGUID id = TGUID::create();
        const QString binary = conn->GetConnection()->literals().binary(b);
        ASSERT_EQ(conn->ExecuteTrans(QStringLiteral("insert into DbValue(IID,BinValue) values (%1,%2);").arg(conn->GuidToSQL(id), binary)), S_OK);
        const Variant read = conn->QueryValue(QStringLiteral("select BinValue From DbValue where IID=%1").arg(conn->GuidToSQL(id)));
        QByteArray back;
        for (const Variant& v : read.toArray()) back += char(v.toInt());
        EXPECT_EQ(back, b);
    }
}

TEST_P(LiteralMakers, NulIsRefusedAndNothingIsWritten)
{
    const QString withNul = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
    EXPECT_THROW(conn->StrToSQL(withNul), EConvertError);
    EXPECT_EQ(count(QStringLiteral("select Count(1) From DbValue")), 3);
}

TEST_P(LiteralMakers, DateTimesRoundTripToTheMillisecond)
{
    const TDateTime d = EncodeDateTime(2011, 8, 1, 23, 59, 59, 999);
    const TGUID id = TGUID::create();
    ASSERT_EQ(conn->ExecuteTrans(QStringLiteral("insert into Audit(IID,UserName,LastOnLineTime) values (%1,'u',%2);")
                                     .arg(conn->GuidToSQL(id), conn->DateTimeToSQL(d))),
              S_OK);
    const Variant read = conn->QueryValue(QStringLiteral("select LastOnLineTime from Audit where IID=%1").arg(conn->GuidToSQL(id)));
    ASSERT_EQ(read.type(), VarType::Date);
    // The optimistic probe: the value read, written back, finds its row.
    EXPECT_EQ(count(QStringLiteral("select Count(1) From Audit where IID=%1  and  LastOnLineTime=%2;")
                        .arg(conn->GuidToSQL(id), conn->DateTimeToSQL(read.toDateTime()))),
              1);
    // So does a stamp made by getdate().
    conn->Execute(QStringLiteral("update Audit set ModifiedTime=getdate() where IID=%1").arg(conn->GuidToSQL(id)));
    const Variant stamped = conn->QueryValue(QStringLiteral("select ModifiedTime from Audit where IID=%1").arg(conn->GuidToSQL(id)));
    EXPECT_EQ(count(QStringLiteral("select Count(1) From Audit where IID=%1  and  ModifiedTime=%2;")
                        .arg(conn->GuidToSQL(id), conn->DateTimeToSQL(stamped.toDateTime()))),
              1);
}

}  // namespace
