/*
 * Makes account books on SQLite and PostgreSQL and checks that they hold what the program relies
 * on: identity rows, a log-in account, voucher tables with one header, clocks cut to the
 * millisecond and the functions the sources call. TEST_P cases run on each engine through the
 * fixture's connection, TEST_F cases need a book file, and plain TEST cases only expand schema
 * text. Ordinary statements are sent in one spelling (getdate(), top 1, dbo.) to either engine,
 * while catalogue queries branch on postgres() because the engines describe their tables
 * differently.
 */
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QRegularExpression>

#include "TestBook.h"
#include "core/Product.h"
#include "db/DbTypes.h"

namespace BookSchemaTestFile {

using namespace zelvo::schema;

namespace {

// Adds nothing to the fixture; a class of its own gives the two-engine cases a suite name apart
// from the file-only cases below, which use TEST_F.
class BookSchema : public TestBook {};
ZELVO_ON_BOTH_ENGINES(BookSchema);
// A book file on disk.
class SqliteBookSchema : public TestBook {};

// DbValue is keyed by IID and holds a GUID in IIDValue, a text in StrValue, or both. GUIDs are
// parsed before they are compared, so the way an engine spells them does not matter.
TEST_P(BookSchema, NewBookCarriesItsIdentityRows)
{
    Variant v = conn->QueryValue(QStringLiteral("select IIDValue From DbValue where IID=%1").arg(conn->GuidToSQL(kBookTypeRow)));
    EXPECT_EQ(StringToGUID(v.toString()), kAccountBookType);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select StrValue From  DbValue where IID=%1").arg(conn->GuidToSQL(kBookNameRow))).toString(),
              QStringLiteral("Test book"));
    // The book's own GUID is not known beforehand, so only its presence is checked; that two books
    // get different ones is checked where a file book is made beside the fixture's.
    EXPECT_FALSE(StringToGUID(conn->QueryValue(QStringLiteral("select IIDValue From  DbValue where IID=%1")
                                                   .arg(conn->GuidToSQL(kBookNameRow))).toString()).isNull());
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select StrValue From DbValue where IID=%1").arg(conn->GuidToSQL(kVersionRow))).toString(),
              QString::fromLatin1(zelvo::kProductVersion));
    EXPECT_EQ(StringToGUID(conn->QueryValue(QStringLiteral("select IIDValue From DbValue where IID=%1")
                                                .arg(conn->GuidToSQL(kVersionRow))).toString()),
              kDatabaseKind);
}

// The name is asked for in lower case while the row reads "Administrator", so the log-in also
// depends on UserName comparing without case.
TEST_P(BookSchema, AdministratorLogsInWithTheEmptyPassword)
{
    // The log-in query of the account book, with the digest of "".
    const QString sql = QStringLiteral("Select IID From Audit Where  UserName=%1 and  (MD5PassWrd=%2) and ((status in (0,-1)) or (Status is Null))")
                            .arg(conn->StrToSQL(QStringLiteral("administrator")), conn->StrToSQL(QStringLiteral("d41d8cd98f00b204e9800998ecf8427e")));
    EXPECT_EQ(StringToGUID(conn->QueryValue(sql).toString()), kAdministratorID);
    // An exact list, not a search: a second live account in a new book would fail here.
    QStringList users;
    EXPECT_EQ(conn->QueryStrings(QStringLiteral("Select UserName From Audit Where (status=0) or (Status is Null) Order by UserName asc"), users), S_OK);
    EXPECT_EQ(users, QStringList{QStringLiteral("Administrator")});
    // Only the two ends of the rights text are compared. That fixes the wrapping element, the
    // first right with its value 63 and the last with 1, and leaves the rights between them
    // unchecked.
    const QString rights = conn->QueryValue(QStringLiteral("select AuthorityXML from Audit")).toString();
    EXPECT_TRUE(rights.startsWith(QStringLiteral("<__AuthorityElements><{D4D86409-889D-4272-AB7D-59ADDC6DF5D9}>63</")));
    EXPECT_TRUE(rights.endsWith(QStringLiteral("<{F1514A57-A4A9-4F90-949F-5D050C4092D8}>1</{F1514A57-A4A9-4F90-949F-5D050C4092D8}></__AuthorityElements>")));
}

TEST_P(BookSchema, SharedTablesTakeTheSystemsStatements)
{
    // A fresh GUID marks the rows of this test, so the counts by VIID below can expect exactly 1.
    const TGUID v = TGUID::create();
    // The order matters at the end of the batch: the update of LLoginLog finds its row only
    // because the insert before it, in the same transaction, used the same IID. Bracketed column
    // names and getdate() must be understood by both engines.
    const QString batch = conn->JoinSQL({
        QStringLiteral("insert into LNewlog(VIID,UserName,UserIID) values (%1,%2,%3);").arg(conn->GuidToSQL(v), conn->StrToSQL(QStringLiteral("张三")), conn->GuidToSQL(kAdministratorID)),
        QStringLiteral("insert into LRecheckLog(VIID,UserName,UserIID) values (%1,'a',%1);").arg(conn->GuidToSQL(v)),
        QStringLiteral("insert into LInvalidLog(VIID,UserName,UserIID) values (%1,'a',%1);").arg(conn->GuidToSQL(v)),
        conn->InsertSQL(QStringLiteral("LAddCommentLog"), {QStringLiteral("IID"), QStringLiteral("VIID"), QStringLiteral("Content")},
                        {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(v), conn->StrToSQL(QString())}),
        QStringLiteral("insert into ECustFolder (IID,PathIID,FolderName,Comments) values (%1,%2,'f','');").arg(conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(TGUID())),
        QStringLiteral("insert into LLoginLog(IID,UserName,[Action],[Client],[Online]) values (%1,'a','登陆成功','12.35',1);").arg(conn->GuidToSQL(v)),
        QStringLiteral("update LLoginLog Set Online=0,LastOnlineTime=getdate() Where IID=%1;").arg(conn->GuidToSQL(v)),
    });
    // Stops the test on failure, since the reads below would only repeat the same error for rows
    // that were never written.
    ASSERT_EQ(conn->ExecuteTrans(batch), S_OK);
    // The defaults stamp the insertion time; the log reader's query runs.
    Variant who;
    // The insert left EstablishTime out, so its value can come only from the column's default.
    ASSERT_EQ(conn->ReadFirstRowResult(QStringLiteral("Select top 1 UserName,UserIID,EstablishTime From LNewLog Where VIID=%1;").arg(conn->GuidToSQL(v)),
                                       [&](const TFields& f) {
                                           who = f[0];
                                           // The column must arrive as a date and not as text;
                                           // otherwise the callback answers false.
                                           return f[2].type() == VarType::Date;
                                       }),
              S_OK);
    // A name outside ASCII must come back unchanged through the batch and the read.
    EXPECT_EQ(who.toString(), QStringLiteral("张三"));
    // The insert spelled the table LNewlog and this query spells it LNewLog: table names, too,
    // must match without case.
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LNewLog where VIID=%1 ").arg(conn->GuidToSQL(v))), 1);
    // Counts over the whole table, so 1 means both that the update reached its row and that a new
    // book holds no other finished log-in.
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LLoginLog where Online=0 and LastOnlineTime is not null")), 1);
    // GUIDs compare without case.
    EXPECT_EQ(count(QStringLiteral("select Count(1) from LNewLog where VIID='%1'").arg(v.toString().toLower())), 1);
}

// Every voucher table opens with the one header the voucher base reads and
// writes, and indexes its number for the day's count and the save's probe.
TEST_P(BookSchema, VoucherTablesShareOneHeaderAndIndexTheirNumbers)
{
    // One text per column, in table order. PostgreSQL gives name|type|time
    // precision|nullable|default, so "sn|citext||YES|" is a nullable column with no precision and
    // no default; SQLite gives name|type|not-null flag|default, so "Status|INTEGER|1|0" is
    // required and defaults to 0.
    const QStringList header =
        postgres() ? QStringList{QStringLiteral("iid|uuid||NO|"), QStringLiteral("status|int4||NO|0"),
                                 QStringLiteral("comments|text||YES|"), QStringLiteral("sn|citext||YES|"),
                                 QStringLiteral("vrdate|timestamp|3|YES|"),
                                 QStringLiteral("establishtime|timestamp|3|NO|date_trunc('milliseconds'::text, "
                                                "(statement_timestamp())::timestamp without time zone)"),
                                 QStringLiteral("modifiedtime|timestamp|3|NO|date_trunc('milliseconds'::text, "
                                                "(statement_timestamp())::timestamp without time zone)")}
                   : QStringList{QStringLiteral("IID|TEXT|1|"), QStringLiteral("Status|INTEGER|1|0"),
                                 QStringLiteral("Comments|TEXT|0|"), QStringLiteral("SN|TEXT|0|"),
                                 QStringLiteral("VrDate|DATETIME|0|"),
                                 QStringLiteral("EstablishTime|DATETIME|1|strftime('%Y-%m-%d %H:%M:%f','now','localtime')"),
                                 QStringLiteral("ModifiedTime|DATETIME|1|strftime('%Y-%m-%d %H:%M:%f','now','localtime')")};
    // The coalesce calls are needed because joining a NULL with || makes the whole text NULL. Both
    // limits take seven columns: ordinal_position counts from 1, cid from 0. The name notnull is
    // bracketed because it is a keyword in SQLite.
    const QString columnsSQL =
        postgres() ? QStringLiteral("select column_name||'|'||udt_name||'|'||coalesce(datetime_precision::text,'')||'|'||is_nullable"
                                    "||'|'||coalesce(column_default,'') from information_schema.columns where "
                                    "table_schema=current_schema() and table_name=lower('%1') and ordinal_position<=7 "
                                    "order by ordinal_position")
                   : QStringLiteral("select name||'|'||type||'|'||[notnull]||'|'||coalesce(dflt_value,'') "
                                    "from pragma_table_info('%1') where cid<7 order by cid");
    // Names are filled in two steps: the table goes into the index name, giving for example
    // IX_V_Quotation_SN, and that name goes into indexSQL. PostgreSQL must have a second index for
    // each table.
    QStringList indexes = {QStringLiteral("IX_%1_SN")};
    if (postgres()) indexes << QStringLiteral("IX_%1_SN_Pattern");
    const QString indexSQL = postgres() ? QStringLiteral("select count(1) from pg_indexes where schemaname=current_schema() "
                                                         "and indexname=lower('%1')")
                                        : QStringLiteral("select count(1) from sqlite_master where type='index' and name='%1'");
    // Raised before each insert, so the seven tables get rows with ids made from 1 to 7.
    int n = 0;
    for (const char* name : {"V_InStoreRoom", "V_OutStoreRoom", "V_Quotation", "V_HostInCard", "V_Assignment",
                             "V_SRVAgreement", "V_WareReceiveMoney"}) {
        const QString table = QString::fromLatin1(name);
        SCOPED_TRACE(name);
        QStringList columns;
        // Stops here if the catalogue cannot be read; a missing table gives an empty list and
        // fails the comparison that follows.
        ASSERT_EQ(conn->QueryStrings(columnsSQL.arg(table), columns), S_OK);
        EXPECT_EQ(columns, header);
        for (const QString& index : indexes) EXPECT_EQ(count(indexSQL.arg(index.arg(table))), 1) << index.arg(table).toStdString();
        // A bare row takes the header's defaults; its number is found in any case.
        ASSERT_EQ(conn->ExecuteTrans(QStringLiteral("insert into %1(IID,SN) values (%2,'ab-0001');").arg(table, idSQL(++n))), S_OK);
        // The row was stored as 'ab-0001' and is sought as 'AB-0001', so this finds 1 only when SN
        // compares without case and the three columns left out took their defaults.
        EXPECT_EQ(count(QStringLiteral("select count(1) from %1 where SN='AB-0001' and Status=0 and EstablishTime is not null "
                                       "and ModifiedTime is not null").arg(table)),
                  1);
        // Without an IID the row must be refused. SQLite lets a TEXT primary key be null unless
        // NOT NULL is declared, so this depends on the flag 1 that the header shows for IID.
        EXPECT_EQ(conn->ExecuteTrans(QStringLiteral("insert into %1(SN) values ('x');").arg(table)), E_FAIL);
    }
}

// A row the server stamps in a day's last half millisecond (a log-in, a
// voucher's making time) is stamped on that day: the server's clock is cut
// to the millisecond, where a cast rounded 23:59:59.9995 and later to the
// next day's 00:00. Every clock of a shared book, the defaults of its
// stamped columns and getdate(), read at fixed moments of the server's
// clock; on both engines, a stamp finer than a millisecond (an expression
// of the server, a row another program wrote into a book file) is read on
// its own day.
TEST_P(BookSchema, AStampOfADaysLastHalfMillisecondStaysOnItsDay)
{
    // Each pair is a moment and the stamp it must give. 23:59:59.9997 rounded would be
    // 00:00:00.000 of the next day, but cut it is 23:59:59.999. For .9994 both ways agree, and
    // 00:00:00.0006 must give .000, not .001.
    const struct {
        const char* clock;
        const char* stamp;
    } moments[] = {{"2026-12-31 23:59:59.9997", "2026-12-31 23:59:59.999"},
                   {"2026-12-31 23:59:59.9994", "2026-12-31 23:59:59.999"},
                   {"2026-06-30 23:59:59.999999", "2026-06-30 23:59:59.999"},
                   {"2027-01-01 00:00:00.0006", "2027-01-01 00:00:00.000"}};
    if (postgres()) {
        QStringList clocks;
        // Collects the distinct default expressions that read the server's clock, as PostgreSQL
        // prints them back, from the tables of the current schema.
        ASSERT_EQ(conn->QueryStrings(QStringLiteral("select distinct pg_get_expr(d.adbin, d.adrelid) from pg_attrdef d join "
                                                    "pg_class c on c.oid=d.adrelid join pg_namespace n on n.oid=c.relnamespace "
                                                    "where n.nspname=current_schema() and pg_get_expr(d.adbin, d.adrelid) like "
                                                    "'%statement_timestamp()%'"),
                                     clocks),
                  S_OK);
        // Exactly one expression may remain: all these columns must share one clock, and a column
        // with a default spelled otherwise would make this 2.
        ASSERT_EQ(clocks.size(), 1) << clocks.join(u'|').toStdString();
        const QString getdate = conn->QueryValue(QStringLiteral("select prosrc from pg_proc p join pg_namespace n on "
                                                                "n.oid=p.pronamespace where n.nspname=current_schema() and "
                                                                "p.proname='getdate'"))
                                    .toString();
        ASSERT_TRUE(getdate.contains(QLatin1String("statement_timestamp()"))) << getdate.toStdString();
        // The parentheses let the function's body stand as a subquery inside to_char, so it can be
        // tried in the same way as a column default.
        clocks << QLatin1Char('(') + getdate + QLatin1Char(')');
        for (const QString& clock : clocks)
            for (const auto& m : moments) {
                // Puts a fixed moment where the clock is read, so the expression itself is run and
                // not a copy of it. The literal is read and turned back in the same session time
                // zone, so the wall-clock time is kept. replace() changes its string in place,
                // hence the copy of clock.
                const QString at = QString(clock).replace(QStringLiteral("statement_timestamp()"),
                                                          QStringLiteral("timestamptz '%1'").arg(QLatin1String(m.clock)));
                EXPECT_EQ(conn->QueryValue(QStringLiteral("select to_char(%1, 'YYYY-MM-DD HH24:MI:SS.MS')").arg(at)).toString().toStdString(),
                          m.stamp)
                    << clock.toStdString() << " at " << m.clock;
            }
    } else {
        // A bare SQLite expression has no declared type, so the moments go through a column
        // declared as a date and are read back from there.
        ASSERT_EQ(conn->Execute(tableSQL(QStringLiteral("create table TStamp (At ${DATETIME});"))), S_OK);
    }
    // The first part concerned how the server stamps; this one concerns reading. The stored values
    // keep their digits beyond the millisecond, and it is the conversion to a date value that must
    // cut them.
    for (const auto& m : moments) {
        const QString text = QLatin1String(m.clock);
        Variant read;
        if (postgres()) {
            read = conn->QueryValue(QStringLiteral("select cast('%1' as timestamp)").arg(text));
        } else {
            // Emptied on each round, so that the select below can only return the moment just
            // inserted.
            ASSERT_EQ(conn->Execute(QStringLiteral("delete from TStamp;")), S_OK);
            ASSERT_EQ(conn->Execute(QStringLiteral("insert into TStamp values ('%1');").arg(text)), S_OK);
            read = conn->QueryValue(QStringLiteral("select At from TStamp"));
        }
        ASSERT_EQ(read.type(), VarType::Date) << m.clock;
        // In this format mm is the month and nn the minutes.
        EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), read.toDateTime()).toStdString(), m.stamp)
            << m.clock;
    }
}

TEST_P(BookSchema, LogInNamesAreUniqueAmongLiveAccounts)
{
    // Each insert brings a new IID, so a refusal can come only from the name. "ADMINISTRATOR"
    // differs from the existing account in case alone and must still clash.
    const QString insert = QStringLiteral("insert into Audit(IID,UserName,Status) values (%1,%2,%3);");
    EXPECT_EQ(conn->ExecuteTrans(insert.arg(conn->GuidToSQL(TGUID::create()), conn->StrToSQL(QStringLiteral("ADMINISTRATOR")), QStringLiteral("0"))), E_FAIL);
    // A deleted account (status -2) does not hold its name.
    EXPECT_EQ(conn->ExecuteTrans(insert.arg(conn->GuidToSQL(TGUID::create()), conn->StrToSQL(QStringLiteral("Administrator")), QStringLiteral("-2"))), S_OK);
}

// A new shared book is analysed: its first users' statements are planned for
// the tables as they are, not for tables the server has never looked at.
TEST_P(BookSchema, ANewSharedBookIsAnalysed)
{
    if (!postgres()) GTEST_SKIP() << "a file book keeps no such statistics";
    // PostgreSQL keeps reltuples at -1 for a table that was never vacuumed or analysed, and at 0
    // or more afterwards, even when it is empty. Not one ordinary table of the schema may still be
    // negative.
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid=c.relnamespace "
                                              "where n.nspname=current_schema() and c.relkind='r' and c.reltuples<0"))
                  .toInt(),
              0);
}

TEST_P(BookSchema, RefusesToWriteOverAnExistingBook)
{
    // The book's GUID serves as its fingerprint: a book made anew gets another one, so the same
    // value after the refusal shows that the old rows are still there.
    const QString before = conn->QueryValue(QStringLiteral("select IIDValue From DbValue where IID=%1").arg(conn->GuidToSQL(kBookNameRow))).toString();
    EXPECT_THROW(CreateAccountBook(address), plat::db::DbError);
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select IIDValue From DbValue where IID=%1").arg(conn->GuidToSQL(kBookNameRow))).toString(), before);
}

TEST_F(SqliteBookSchema, RefusesToWriteOverAnExistingFile)
{
    // Besides the foreign file, the fixture's open book must also come through the failed call
    // unchanged.
    const QString before = conn->QueryValue(QStringLiteral("select IIDValue From DbValue where IID=%1").arg(conn->GuidToSQL(kBookNameRow))).toString();
    const QString other = dir.filePath(QStringLiteral("notes.txt"));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    // Closed so that the text is on disk before the call, and so that the same object can be
    // opened again for reading.
    f.close();
    EXPECT_THROW(CreateAccountBook(QStringLiteral("LITE:") + other), plat::db::DbError);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    EXPECT_EQ(conn->QueryValue(QStringLiteral("select IIDValue From DbValue where IID=%1").arg(conn->GuidToSQL(kBookNameRow))).toString(), before);
}

TEST_F(SqliteBookSchema, FailureLeavesNothingBehind)
{
    // The parent folders do not exist either, and the failed call must not create them: the last
    // check looks for the topmost one, "no".
    EXPECT_THROW(CreateAccountBook(QStringLiteral("LITE:") + dir.filePath(QStringLiteral("no/such/folder/book.zelvo"))), plat::db::DbError);
    // A server that is not there (nothing listens on port 1) makes nothing.
    EXPECT_THROW(CreateAccountBook(QStringLiteral("SRV:127.0.0.1,1|db")), plat::db::DbError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("no"))));
}

// A new file book starts as a copy of the empty book the build made: it
// must hold every table, view, index and trigger the schema files make now,
// as they make them, and the file's own settings (its kind mark, its
// journal), so a schema file changed since would be caught here.
TEST_F(SqliteBookSchema, ANewFileBookHoldsTheSchemaAsTheFilesMakeIt)
{
    // Two books are made in two ways, one by running the schema script on an empty file and one by
    // CreateAccountBook, and then described by the same function and compared.
    const QString applied = dir.filePath(QStringLiteral("applied.zelvo"));
    plat::db::sqliteEngineKind().createDatabase(applied);
    {
        // Lives in a block of its own, so the connection is gone before the file is opened again
        // to be described.
        auto c = testdb::openConnection(QStringLiteral("LITE:") + applied);
        c->execute(QStringLiteral("BEGIN TRAN\r\n") + SchemaScript(QStringLiteral("SQLite")) + QStringLiteral("\r\nCOMMIT TRAN"));
    }
    const QString made = dir.filePath(QStringLiteral("made.zelvo"));
    CreateAccountBook(QStringLiteral("LITE:") + made, {QStringLiteral("Made")});

    // Describes a file as a list of texts: one per schema object, ordered by type and name so that
    // the order of creation does not matter, then one per setting. Indexes SQLite makes by itself
    // have no sql text, hence the coalesce.
    const auto objects = [](const QString& file) {
        auto c = testdb::openConnection(QStringLiteral("LITE:") + file);
        QStringList found;
        for (auto rows = c->openRecordset(QStringLiteral("select type, name, tbl_name, coalesce(sql, '') from sqlite_master order by type, name"));
             !rows->eof(); rows->moveNext()) {
            QStringList row;
            for (int i = 0; i < 4; ++i) row << rows->fields()[i].toString();
            found << row.join(QLatin1Char('|'));
        }
        for (const char* setting : {"PRAGMA application_id", "PRAGMA journal_mode", "PRAGMA user_version"})
            found << QString::fromLatin1(setting) + QLatin1Char('=') + testdb::firstValue(*c, QString::fromLatin1(setting)).toString();
        return found;
    };
    const QStringList expected = objects(applied);
    // Guards the comparison below, which two empty lists would also pass.
    EXPECT_GT(expected.size(), 200);
    EXPECT_EQ(objects(made), expected);
    // The copy is the new book's alone: its own rows, a name of its own.
    EXPECT_TRUE(IsAccountBook(QStringLiteral("LITE:") + made));
    auto c = testdb::openConnection(QStringLiteral("LITE:") + made);
    EXPECT_EQ(testdb::firstValue(*c, QStringLiteral("select StrValue from DbValue where IID=%1").arg(c->literals().guid(kBookNameRow)))
                  .toString(),
              QStringLiteral("Made"));
    // Were the GUID carried over with the copied file, books made from it would share one; the new
    // book's must differ from the fixture's.
    EXPECT_NE(testdb::firstValue(*c, QStringLiteral("select IIDValue from DbValue where IID=%1").arg(c->literals().guid(kBookNameRow)))
                  .toString(),
              conn->QueryValue(QStringLiteral("select IIDValue From DbValue where IID=%1").arg(conn->GuidToSQL(kBookNameRow))).toString());
}

TEST(BookSchemaScript, EveryPlaceholderIsFilled)
{
    for (const char* engine : {"SQLite", "PostgreSQL"}) {
        SCOPED_TRACE(engine);
        const QString script = SchemaScript(QString::fromLatin1(engine));
        EXPECT_FALSE(script.contains(QStringLiteral("${")));
        EXPECT_FALSE(script.contains(QStringLiteral("@folder_table")));
        // Counts the folder tables through a column of their common shape. Case is ignored because
        // the type is spelled differently for each engine.
        EXPECT_EQ(script.count(QStringLiteral("FolderName TEXT"), Qt::CaseInsensitive), 9);
    }
    EXPECT_TRUE(SchemaScript(QStringLiteral("PostgreSQL")).contains(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext")));
    EXPECT_FALSE(SchemaScript(QStringLiteral("SQLite")).contains(QStringLiteral("citext")));
    EXPECT_THROW(SchemaScript(QStringLiteral("NoSuchEngine")), plat::db::DbError);
}

TEST(BookSchemaScript, VoucherTablesAreListedForTheirIndexBlocks)
{
    // Three small files show the whole expansion: two tables that take the header, then a block
    // that is repeated for each of them with ${TABLE} replaced by its name.
    const QList<SchemaFile> files = {
        {QStringLiteral("1.sql"), QStringLiteral("CREATE TABLE V_A (\n    @voucher_columns\n    Extra ${INT}\n);\n")},
        {QStringLiteral("2.sql"), QStringLiteral("CREATE TABLE V_B (\n@voucher_columns\n    Other ${MONEY}\n);\n")},
        {QStringLiteral("3.sql"), QStringLiteral("@voucher_tables\nCREATE INDEX IX_${TABLE}_SN ON ${TABLE} (SN);\n@end\n")},
    };
    // The second file writes its directive without indentation, yet the header comes out indented
    // by four spaces as in the first. The index block gives one line for V_A and one for V_B, in
    // the order in which the tables appeared.
    EXPECT_EQ(ExpandSchemaFiles(QStringLiteral("PostgreSQL"), files),
              QStringLiteral("CREATE TABLE V_A (\n"
                             "    IID uuid NOT NULL PRIMARY KEY,\n"
                             "    Status integer NOT NULL DEFAULT 0,\n"
                             "    Comments text,\n"
                             "    SN citext,\n"
                             "    VrDate timestamp(3),\n"
                             "    EstablishTime timestamp(3) NOT NULL DEFAULT (date_trunc('milliseconds', statement_timestamp()::timestamp)),\n"
                             "    ModifiedTime timestamp(3) NOT NULL DEFAULT (date_trunc('milliseconds', statement_timestamp()::timestamp)),\n"
                             "    Extra integer\n);\n\n"
                             "CREATE TABLE V_B (\n"
                             "    IID uuid NOT NULL PRIMARY KEY,\n"
                             "    Status integer NOT NULL DEFAULT 0,\n"
                             "    Comments text,\n"
                             "    SN citext,\n"
                             "    VrDate timestamp(3),\n"
                             "    EstablishTime timestamp(3) NOT NULL DEFAULT (date_trunc('milliseconds', statement_timestamp()::timestamp)),\n"
                             "    ModifiedTime timestamp(3) NOT NULL DEFAULT (date_trunc('milliseconds', statement_timestamp()::timestamp)),\n"
                             "    Other numeric(19,4)\n);\n\n"
                             "CREATE INDEX IX_V_A_SN ON V_A (SN);\nCREATE INDEX IX_V_B_SN ON V_B (SN);\n\n"));

    // Out of place, a directive would make a table without its header or
    // leave a voucher table without its number indexes.
    const struct {
        // Names the misplacement, so that a failure tells which of the cases was accepted.
        const char* what;
        QList<SchemaFile> files;
    } refused[] = {
        {"header outside a column list", {{QStringLiteral("1.sql"), QStringLiteral("@voucher_columns\n")}}},
        {"header below other columns",
         {{QStringLiteral("1.sql"), QStringLiteral("CREATE TABLE V_A (\n    Extra ${INT},\n    @voucher_columns\n);\n")}}},
        {"index block before any voucher table", {{QStringLiteral("1.sql"), QStringLiteral("@voucher_tables\nx\n@end\n")}}},
        {"voucher table after the index block",
         {files[0], files[2], {QStringLiteral("4.sql"), QStringLiteral("CREATE TABLE V_C (\n    @voucher_columns\n    X ${INT}\n);\n")}}},
    };
    // The last case shows why order counts: the block has already been repeated for V_A alone when
    // V_C appears, so V_C would get no index.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(ExpandSchemaFiles(QStringLiteral("SQLite"), c.files), plat::db::DbError);
    }
    // With the multiline option ^ matches at the start of each line, so a directive left over
    // anywhere in the full script is found, indented or not.
    for (const char* engine : {"SQLite", "PostgreSQL"})
        EXPECT_FALSE(SchemaScript(QString::fromLatin1(engine))
                         .contains(QRegularExpression(QStringLiteral("^\\s*@"), QRegularExpression::MultilineOption)))
            << engine;
}

// Every database function the program's statements call ("Fn_...") is in a
// new book on this engine: a view for a table function, else a function the
// book answers; calling one with an unknown IID gives NULL (a table function
// of a period no rows), not an error.
TEST_P(BookSchema, EveryFunctionTheProgramCallsIsInTheBook)
{
    // A set, since the same function may be called from many places and needs only one check.
    QSet<QString> called;
    // Captures the name without its owner: "dbo.Fn_QueryWare_MoveAvgPrice(" gives
    // Fn_QueryWare_MoveAvgPrice. The opening parenthesis is required, so a name that is merely
    // mentioned is not taken for a call.
    const QRegularExpression call(QStringLiteral("\\b(?:dbo\\.)?(Fn_\\w+)\\s*\\("));
    // Reads the sources when the test runs, so the source tree must still be at the path compiled
    // in.
    QDirIterator it(QStringLiteral(ZELVO_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(f.fileName());
        // Comments name no call.
        for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
            if (!line.trimmed().startsWith(QLatin1String("//")))
                for (const auto& m : call.globalMatch(line)) called << m.captured(1);
    }
    // The scan finds what it should.
    ASSERT_TRUE(called.contains(QStringLiteral("Fn_QueryWare_MoveAvgPrice"))) << called.size();
    const QStringList functions = BookFunctionNames();
    for (const QString& name : called) {
        SCOPED_TRACE(name.toStdString());
        // PostgreSQL folds unquoted names to lower case in its catalogue, hence lower(); SQLite
        // keeps the spelling of the schema, so there the name must match exactly.
        const bool view = postgres() ? count(QStringLiteral("select count(*) from pg_views where viewname=lower('%1')").arg(name)) == 1
                                     : count(QStringLiteral("select count(*) from sqlite_master where type='view' and name='%1'").arg(name)) == 1;
        if (view) continue;
        // SQLite keeps no functions in the file, so the names come from BookFunctionNames(). On
        // PostgreSQL exactly one entry is required; a second function of the same name would fail
        // as well.
        const bool function = postgres() ? count(QStringLiteral("select count(*) from pg_proc where proname=lower('%1')").arg(name)) == 1
                                         : functions.contains(name);
        EXPECT_TRUE(function) << "missing from the book";
        // Goes on to the next name, so that one run reports all the missing functions.
        if (!function) continue;
        // A table function of one period (PostgreSQL; a view on SQLite)
        // has no rows for an unknown period.
        if (postgres() && count(QStringLiteral("select count(*) from pg_proc where proname=lower('%1') and proretset").arg(name)) == 1) {
            // The function stands in the from clause because it returns rows. The new GUID belongs
            // to no period, so the count must be 0.
            EXPECT_EQ(count(QStringLiteral("select count(*) from %1('%2') f").arg(name, TGUID::create().toString())), 0);
            continue;
        }
        Variant v;
        // A single value is asked for with a GUID no row has. Success and NULL are both required:
        // an error would mean that the function cannot be called with one argument in this form.
        EXPECT_EQ(conn->TryQueryValue(QStringLiteral("Select dbo.%1(%2);").arg(name, conn->GuidToSQL(TGUID::create())), v), S_OK);
        EXPECT_TRUE(v.isNull());
    }
}

}  // namespace

}  // namespace BookSchemaTestFile
