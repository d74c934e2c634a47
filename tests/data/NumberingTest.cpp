#include "TestAdoBook.h"
#include "TestBook.h"
#include "core/Errors.h"
#include "core/Format.h"

namespace NumberingTestFile {

namespace {

// A voucher table of the shape numbering reads: IID, Status, SN.
class Numbering : public TestBook {
protected:
    void SetUp() override
    {
        TestBook::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const QString guid = postgres() ? QStringLiteral("uuid") : QStringLiteral("TEXT COLLATE NOCASE");
        // The number as every voucher table has it: compared without case
        // and indexed, so the numbering reads a day's rows, not the table.
        const QString sn = postgres() ? QStringLiteral("citext") : QStringLiteral("TEXT COLLATE NOCASE");
        ASSERT_EQ(conn->Execute("create table V_Test (IID " + guid + " NOT NULL PRIMARY KEY, Status INTEGER DEFAULT 0, "
                                "SN " + sn + ");\r\ncreate index IX_V_Test_SN on V_Test (SN, Status);"),
                  S_OK);
        if (postgres()) {
            ASSERT_EQ(conn->Execute(QStringLiteral("create index IX_V_Test_SN_Pattern on V_Test "
                                                   "(lower(SN::text) text_pattern_ops, Status);")),
                      S_OK);
        }
        book = newBook(conn.get());
    }
    static ComPtr<TTestAdoBook> newBook(ISqlDataConn* c)
    {
        ComPtr<TTestAdoBook> b(new TTestAdoBook);
        b->AttachDataConn(c);
        b->SetBusinessDate(EncodeDate(2011, 8, 1));
        return b;
    }
    QString insertSQL(const QString& sn, int status = 0, TGUID id = TGUID::create())
    {
        return Format(QStringLiteral("insert into V_Test(IID,Status,SN) values (%s,%d,%s);"),
                      {conn->GuidToSQL(id), status, conn->StrToSQL(sn)});
    }
    void voucher(const QString& sn, int status = 0) { ASSERT_EQ(conn->Execute(insertSQL(sn, status)), S_OK); }

    ComPtr<TTestAdoBook> book;
};

ZELVO_ON_BOTH_ENGINES(Numbering);

}  // namespace

TEST_P(Numbering, DailyNumbersCountTheirOwnDay)
{
    EXPECT_EQ(book->NewDailySN(QStringLiteral("RK"), QStringLiteral("V_Test")), QStringLiteral("RK2011-8-1-1"));
    book->SetBusinessDate(EncodeDate(2011, 8, 3));
    EXPECT_EQ(book->NewDailySN(QStringLiteral("RK"), QStringLiteral("V_Test")), QStringLiteral("RK2011-8-3-1"));

    book->SetBusinessDate(EncodeDate(2011, 8, 1));
    voucher(QStringLiteral("RK2011-8-1-1"));
    voucher(QStringLiteral("RK2011-8-12-1"));  // the 12th is not the 1st
    EXPECT_EQ(book->NewDailySN(QStringLiteral("RK"), QStringLiteral("V_Test")), QStringLiteral("RK2011-8-1-2"));
}

TEST_P(Numbering, DailyNumbersCountTheLiveStatusesOnly)
{
    // Every status but the red copy's (-4) raises the next number.
    const int counted[] = {-1, 0, 1, -3, -2, -5, -6};
    int n = 0;
    for (int status : counted) voucher(Format(QStringLiteral("RK2011-8-1-%d"), {++n}), status);
    voucher(QStringLiteral("RK2011-8-1-99"), -4);
    EXPECT_EQ(book->NewDailySN(QStringLiteral("RK"), QStringLiteral("V_Test")), QStringLiteral("RK2011-8-1-8"));
}

TEST_P(Numbering, ARedCopyKeepsItsSourcesNumberWithoutTakingANewOne)
{
    voucher(QStringLiteral("RK2011-8-1-1"), -3);  // reversed source
    voucher(QStringLiteral("RK2011-8-1-1"), -4);  // its red copy, same number
    EXPECT_EQ(book->NewDailySN(QStringLiteral("RK"), QStringLiteral("V_Test")), QStringLiteral("RK2011-8-1-2"));
}

TEST_P(Numbering, PatternCharactersInAPrefixMatchThemselves)
{
    voucher(QStringLiteral("RX2011-8-1-1"));
    voucher(QStringLiteral("R%2011-8-1-1"));
    // "R_" must not count RX..., "R%" only its own numbers.
    EXPECT_EQ(book->NewDailySN(QStringLiteral("R_"), QStringLiteral("V_Test")), QStringLiteral("R_2011-8-1-1"));
    EXPECT_EQ(book->NewDailySN(QStringLiteral("R%"), QStringLiteral("V_Test")), QStringLiteral("R%2011-8-1-2"));
}

TEST_P(Numbering, TableNumbersAreTheRowCountPlusOne)
{
    struct Case {
        int rows;
        const char* expected;
    };
    const Case cases[] = {{0, "PO00001"}, {41, "PO00042"}, {99999, "PO100000"}};
    for (const Case& c : cases) {
        ASSERT_EQ(conn->Execute("delete From V_Test;"), S_OK);
        if (c.rows > 0) {
            // Rows without numbers: only the count matters.
            const QString id = postgres() ? QStringLiteral("gen_random_uuid()") : QStringLiteral("'row'||i");
            ASSERT_EQ(fill(Format(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                                                 "WHERE i<%d) INSERT INTO V_Test(IID) SELECT %s FROM n;"),
                                  {c.rows, id})),
                      S_OK);
        }
        EXPECT_EQ(book->NewSN(QStringLiteral("PO"), QStringLiteral("V_Test")), QString::fromLatin1(c.expected))
            << c.rows;
    }
}

TEST_P(Numbering, AfterADeleteTheNextNumberIsStillFree)
{
    for (const char* sn : {"PO00001", "PO00002", "PO00003"}) voucher(QString::fromLatin1(sn));
    ASSERT_EQ(conn->Execute("delete From V_Test where SN='PO00001';"), S_OK);
    // Two rows, but PO00003 is taken.
    EXPECT_EQ(book->NewSN(QStringLiteral("PO"), QStringLiteral("V_Test")), QStringLiteral("PO00004"));

    for (const char* sn : {"RK2011-8-1-1", "RK2011-8-1-2"}) voucher(QString::fromLatin1(sn));
    ASSERT_EQ(conn->Execute("delete From V_Test where SN='RK2011-8-1-1';"), S_OK);
    EXPECT_EQ(book->NewDailySN(QStringLiteral("RK"), QStringLiteral("V_Test")), QStringLiteral("RK2011-8-1-3"));
}

TEST_P(Numbering, ACountThatCannotBeReadGivesNoNumber)
{
    EXPECT_THROW(book->NewSN(QStringLiteral("PO"), QStringLiteral("V_Missing")), EVariantError);
    EXPECT_THROW(book->NewDailySN(QStringLiteral("RK"), QStringLiteral("V_Missing")), EVariantError);
}

TEST_P(Numbering, TwoSessionsSavingAtOnceGetDifferentNumbers)
{
    // A second user on the same book, with a connection of its own.
    ComPtr<ISqlAdoConn> otherConn = connect();
    ComPtr<TTestAdoBook> other = newBook(otherConn.get());
    const QString table = QStringLiteral("V_Test");
    auto next = [&](TTestAdoBook* b) { return [=] { return b->NewDailySN(QStringLiteral("RK"), table); }; };

    // Both draw the same number before either saves.
    QString mine = book->NewDailySN(QStringLiteral("RK"), table);
    QString theirs = other->NewDailySN(QStringLiteral("RK"), table);
    ASSERT_EQ(mine, theirs);

    const TGUID myID = TGUID::create();
    const TGUID theirID = TGUID::create();
    auto batch = [&](const TGUID& id) {
        return [&, id](const QString& sn) { return insertSQL(sn, 0, id); };
    };
    EXPECT_EQ(book->SaveWithFreeSN(table, myID, mine, next(book.get()), batch(myID)), S_OK);
    EXPECT_EQ(other->SaveWithFreeSN(table, theirID, theirs, next(other.get()), batch(theirID)), S_OK);
    EXPECT_EQ(mine, QStringLiteral("RK2011-8-1-1"));
    EXPECT_EQ(theirs, QStringLiteral("RK2011-8-1-2"));
    EXPECT_EQ(count("select Count(1) From V_Test where SN='RK2011-8-1-1'"), 1);
    EXPECT_EQ(count("select Count(1) From V_Test where SN='RK2011-8-1-2'"), 1);
    // The guard leaves nothing behind.
    EXPECT_EQ(count("select Count(1) From SNGuard"), 0);
}

TEST_P(Numbering, ASaveThatFailsForAnotherReasonIsNotRetried)
{
    QString sn = QStringLiteral("PO00001");
    int drawn = 0;
    const HRESULT r = book->SaveWithFreeSN(
        QStringLiteral("V_Test"), TGUID::create(), sn, [&] { ++drawn; return QStringLiteral("PO00002"); },
        [&](const QString& s) { return insertSQL(s) + "\r\ninsert into V_Missing(IID) values ('x');"; });
    EXPECT_EQ(r, E_FAIL);
    EXPECT_EQ(drawn, 0);
    EXPECT_EQ(count("select Count(1) From V_Test"), 0);
}

TEST_P(Numbering, StatementDialectByTheConnection)
{
    struct Case {
        int dialect;
        const char* expected;
    };
    const Case cases[] = {{-1, "getdate()"}, {2, "getdate()"}, {1, "now()"}, {0, ""}, {3, ""}};
    for (const Case& c : cases) {
        book->dialect = c.dialect;
        EXPECT_EQ(book->ChooseByConnKind(QStringLiteral("now()"), QStringLiteral("getdate()")), QString::fromLatin1(c.expected))
            << c.dialect;
    }
}

// Another user's number in other letter case is taken all the same, and the
// counts and probes of numbering find their rows through the number's index
// (a scan would make every save slower as the book fills).
TEST_P(Numbering, NumbersCompareWithoutCaseThroughTheIndex)
{
    voucher(QStringLiteral("rk2011-8-1-1"));
    EXPECT_EQ(book->NewDailySN(QStringLiteral("RK"), QStringLiteral("V_Test")), QStringLiteral("RK2011-8-1-2"));
    EXPECT_TRUE(book->IsSNTaken(QStringLiteral("V_Test"), QStringLiteral("RK2011-8-1-1")));

    const QString probe = QStringLiteral("select Count(1) From V_Test where SN='RK2011-8-1-1' and IID<>") +
                          conn->GuidToSQL(TGUID::create()) + QLatin1Char(';');
    // The day count as the numbering makes it: SQLite's pattern test is
    // case-blind and uses the case-blind index; PostgreSQL matches the
    // lowered number, through the pattern index.
    const QString dayCount = LiveSNCountSQL(conn.get(), QStringLiteral("V_Test"), QStringLiteral("RK2011-8-1-%"));
    if (postgres()) { ASSERT_EQ(conn->Execute(QStringLiteral("SET enable_seqscan = off;")), S_OK); }
    const struct {
        QString sql;
        const char* index;
    } statements[] = {
        {probe, "ix_v_test_sn"},
        {dayCount, postgres() ? "ix_v_test_sn_pattern" : "ix_v_test_sn"},
    };
    for (const auto& s : statements)
        EXPECT_TRUE(plan(s.sql).contains(QLatin1String(s.index), Qt::CaseInsensitive)) << plan(s.sql).toStdString();
    // Through the lowered form the count still finds the number written in
    // other letter case, and only the day's numbers.
    voucher(QStringLiteral("RK2011-8-11-1"));
    EXPECT_EQ(VarToStr(conn->QueryValue(dayCount)), QStringLiteral("1"));
}

}  // namespace NumberingTestFile
