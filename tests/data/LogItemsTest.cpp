/*
 * Writes rows straight into the log tables through the connection, then asks the book for the same
 * vouchers by log kind and checks what comes back. The two sides meet in the database alone, so
 * the tests pin which table a kind reads, how its entry is worded and coloured, and what absent
 * rows and null columns give. The whole set runs on both engines.
 */
#include "AdoBookFixture.h"
#include "core/Format.h"
#include "data/LogItems.h"

namespace LogItemsTestFile {

namespace {

class LogItems : public AdoBook {
protected:
    // The assertion sits in a void helper, so a failed insert marks the test failed but returns
    // from this helper alone; the calling test runs on.
    void logRow(const char* table, const TGUID& voucher, const QString& user, const TGUID& userID,
                const QString& time)
    {
        ASSERT_EQ(conn->Execute(Format(QStringLiteral("insert into %s(VIID,UserName,UserIID,EstablishTime) values "
                                                      "(%s,%s,%s,%s);"),
                                       {QString::fromLatin1(table), conn->GuidToSQL(voucher), conn->StrToSQL(user),
                                        conn->GuidToSQL(userID), conn->StrToSQL(time)})),
                  S_OK);
    }
    ComPtr<ILogItem> item(const TGUID& voucher, const TGUID& kind)
    {
        return query<ILogItem>(book->GetElement(voucher, kind));
    }
};

ZELVO_ON_BOTH_ENGINES(LogItems);

}  // namespace

TEST_P(LogItems, EachKindReadsItsTableAndShowsItsEntry)
{
    const TGUID voucher = TGUID::create();
    const TGUID user = TGUID::create();
    logRow("LNewLog", voucher, QStringLiteral("王五"), user, QStringLiteral("2011-08-03 09:05:07.250"));
    logRow("LRecheckLog", voucher, QStringLiteral("李四"), user, QStringLiteral("2011-08-04 10:00:00.000"));
    logRow("LInValidLog", voucher, QStringLiteral("赵六"), user, QStringLiteral("2011-08-05 11:30:00.000"));
    struct Case {
        TGUID kind;
        const char* className;
        const char* html;
    };
    // Five kinds share three rows: the first two both show 王五 from LNewLog, the last two both show
    // 赵六 from LInValidLog. The red one of the first pair has a title with the date alone, the
    // others go down to the second.
    const Case cases[] = {
        {kNewLogKind, "TNewLog", "<A style=\"COLOR: Black\" title=\"2011-08-03 09:05:07\">制单:王五</A>"},
        {kRedNewLogKind, "TRedNewLog", "<A style=\"COLOR: Red\" title=\"2011-08-03\">红票:王五</A>"},
        {kRecheckLogKind, "TRecheckLog", "<A style=\"COLOR: Green\" title=\"2011-08-04 10:00:00\">复核:李四</A>"},
        {kInvalidLogKind, "TInvalidLog", "<A style=\"COLOR: red\" title=\"2011-08-05 11:30:00\">作废:赵六</A>"},
        {kRedLogKind, "TRedLog", "<A style=\"COLOR: red\" title=\"2011-08-05 11:30:00\">冲红:赵六</A>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        ComPtr<ILogItem> log = item(voucher, c.kind);
        ASSERT_TRUE(log);
        EXPECT_EQ(log->GetID(), voucher);
        EXPECT_EQ(log->GetUserIID(), user);
        EXPECT_EQ(log->GetHtml(), QString::fromUtf8(c.html));
    }
    // The title stops at 09:05:07, but the element itself must still hold the 250 milliseconds.
    EXPECT_EQ(item(voucher, kNewLogKind)->GetTime(), EncodeDateTime(2011, 8, 3, 9, 5, 7, 250));
}

TEST_P(LogItems, NoRowNoKindNoItem)
{
    const TGUID voucher = TGUID::create();
    EXPECT_FALSE(book->GetElement(voucher, kNewLogKind));
    logRow("LNewLog", voucher, QStringLiteral("王五"), TGUID::create(), QStringLiteral("2011-08-03 09:05:07.250"));
    // The voucher has its LNewLog row by now, so a null answer here comes from the unknown kind,
    // and on the next line from the missing LRecheckLog row.
    EXPECT_FALSE(book->GetElement(voucher, TGUID::create()));
    EXPECT_FALSE(book->GetElement(voucher, kRecheckLogKind));
}

TEST_P(LogItems, NullColumnsAndMarkupInNames)
{
    const TGUID voucher = TGUID::create();
    // Naming VIID alone leaves the user name and user id null; they must read as an empty string
    // and a null id, not fail.
    ASSERT_EQ(conn->Execute("insert into LRecheckLog(VIID) values (" + conn->GuidToSQL(voucher) + ");"), S_OK);
    ComPtr<ILogItem> log = item(voucher, kRecheckLogKind);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->GetUserName(), QString());
    EXPECT_TRUE(log->GetUserIID().isNull());

    const TGUID other = TGUID::create();
    // A user name is data inside the HTML, so its angle brackets must come out as entities.
    logRow("LNewLog", other, QStringLiteral("<b>x</b>"), TGUID::create(), QStringLiteral("2011-08-03 09:05:07.250"));
    EXPECT_EQ(item(other, kNewLogKind)->GetHtml(),
              QStringLiteral("<A style=\"COLOR: Black\" title=\"2011-08-03 09:05:07\">制单:&lt;b&gt;x&lt;/b&gt;</A>"));
}

}  // namespace LogItemsTestFile
