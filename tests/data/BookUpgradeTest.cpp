// Books made by earlier builds (their schema files taken from earlier
// commits) brought up to this build's schema, on both engines: the same
// tables, columns, indexes, views, triggers and functions as a new book,
// their rows kept, numbers case-blind and counted; in one transaction, after
// a copy of an embedded book; a book of a later schema refused.

#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QRegularExpression>

#include "OldBook.h"
#include "TestBook.h"
#include "db/SqliteEngine.h"
#include "interfaces/KindCatalogue.h"
#include "schema/BookSchema.h"
#include "schema/BookUpgrade.h"

namespace BookUpgradeTestFile {

using namespace zelvo::schema;

namespace {

class BookUpgrade : public TestBook {
protected:
    void TearDown() override
    {
        for (const QString& a : m_oldBooks)
            if (a.startsWith(QLatin1String("SRV:"))) testdb::Databases::instance().drop(a);
        TestBook::TearDown();
    }

    // A new book of `snapshot` beside the test's own (current) book.
    QString oldBook(const QString& snapshot)
    {
        const QString a = postgres() ? testdb::serverAddress(testdb::freshDatabaseName())
                                     : QStringLiteral("LITE:") + dir.filePath(snapshot + QStringLiteral(".zelvo"));
        m_oldBooks << a;
        oldbook::Make(a, snapshot);
        return a;
    }

    static QStringList strings(plat::db::Connection& c, const QString& sql)
    {
        QStringList out;
        for (auto r = c.openRecordset(sql); !r->eof(); r->moveNext()) {
            QStringList row;
            for (const Variant& v : r->fields().values()) row << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << row.join(QStringLiteral(" | "));
        }
        out.sort();
        return out;
    }

    // Everything of the book's structure, in a form two books compare by.
    QStringList catalog(const QString& a)
    {
        auto c = testdb::openConnection(a);
        if (postgres()) {
            QStringList all;
            all << strings(*c, QStringLiteral("select table_name, column_name, udt_name, is_nullable, column_default from "
                                              "information_schema.columns where table_schema = current_schema()"));
            all << strings(*c, QStringLiteral("select indexname, indexdef from pg_indexes where schemaname = current_schema()"));
            all << strings(*c, QStringLiteral("select table_name, view_definition from information_schema.views where "
                                              "table_schema = current_schema()"));
            all << strings(*c, QStringLiteral("select trigger_name, event_object_table, event_manipulation, action_statement "
                                              "from information_schema.triggers where trigger_schema = current_schema()"));
            all << strings(*c, QStringLiteral("select routine_name, routine_definition from information_schema.routines "
                                              "where routine_schema = current_schema()"));
            return all;
        }
        // The statement of each object without its own name (a table made
        // again and renamed has its name quoted), blanks evened out.
        QStringList all;
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        static const QRegularExpression comment(QStringLiteral("--[^\\n]*"));
        for (const QString& row : strings(*c, QStringLiteral("select type, lower(name), lower(tbl_name), sql from sqlite_master "
                                                             "where sql is not null"))) {
            QString sql = row.section(QStringLiteral(" | "), 3);
            sql.remove(comment);
            static const QRegularExpression punctuation(QStringLiteral("\\s*([(),])\\s*"));
            sql = sql.mid(sql.indexOf(u'(')).replace(blanks, QStringLiteral(" ")).replace(punctuation, QStringLiteral("\\1"));
            sql = sql.trimmed().toLower();
            all << row.section(QStringLiteral(" | "), 0, 2) + QStringLiteral(" | ") + sql;
        }
        all.sort();
        return all;
    }

    // An old embedded book of 400,000 filler rows: its copy takes a while.
    QString bigOldBook()
    {
        const QString a = oldBook(QStringLiteral("5c4ba94"));
        run(a, QStringLiteral("create table Filler (x blob);"));
        run(a, QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<400000) "
                              "insert into Filler select randomblob(100) from n;"));
        return a;
    }

    QString value(const QString& a, const QString& sql)
    {
        auto c = testdb::openConnection(a);
        const Variant v = testdb::firstValue(*c, sql);
        return v.isNull() ? QString() : v.toString();
    }
    void run(const QString& a, const QString& sql) { testdb::openConnection(a)->execute(sql); }

    QStringList m_oldBooks;
};
ZELVO_ON_BOTH_ENGINES(BookUpgrade);

TEST_P(BookUpgrade, ABookOfEveryEarlierBuildBecomesTheBookThisBuildMakes)
{
    const QStringList fresh = catalog(address);
    EXPECT_EQ(BookSchemaVersion(address), SchemaVersion());
    for (const QString& snapshot : oldbook::Snapshots()) {
        SCOPED_TRACE(snapshot.toStdString());
        const QString old = oldBook(snapshot);
        ASSERT_EQ(BookSchemaVersion(old), 0);
        const QStringList before = catalog(old);
        ASSERT_NE(before, fresh);

        const UpgradeResult r = UpgradeAccountBook(old);
        EXPECT_EQ(r.from, 0);
        EXPECT_EQ(r.to, SchemaVersion());
        EXPECT_EQ(BookSchemaVersion(old), SchemaVersion());
        const QStringList after = catalog(old);
        for (const QString& line : fresh)
            EXPECT_TRUE(after.contains(line)) << "missing after the upgrade: " << line.toStdString();
        for (const QString& line : after)
            EXPECT_TRUE(fresh.contains(line)) << "not in a new book: " << line.toStdString();
        // The built-in records every book has.
        EXPECT_EQ(value(old, QStringLiteral("select count(*) from EStoreRoom where IID=") +
                                 plat::db::findEngineKind(old)->literals().guid(
                                     TGUID::literal("{E2D6A86B-9268-4283-8444-693EAF3FA825}"))),
                  QStringLiteral("1"));
        EXPECT_EQ(value(old, QStringLiteral("select count(*) from ECapitalAccount")), QStringLiteral("1"));
        if (!postgres()) {
            // The copy is the book as it was; the book now carries the id.
            ASSERT_FALSE(r.backup.isEmpty());
            EXPECT_TRUE(QFileInfo(r.backup).isFile());
            EXPECT_EQ(BookSchemaVersion(QStringLiteral("LITE:") + r.backup), 0);
            EXPECT_EQ(catalog(QStringLiteral("LITE:") + r.backup), before);
            EXPECT_EQ(value(old, QStringLiteral("PRAGMA application_id")).toInt(), plat::db::kBookApplicationId);
        } else {
            EXPECT_TRUE(r.backup.isEmpty());
            // Analysed: no table the server has never looked at.
            EXPECT_EQ(value(old, QStringLiteral("select count(*) from pg_class c join pg_namespace n on "
                                                "n.oid=c.relnamespace where n.nspname=current_schema() and "
                                                "c.relkind='r' and c.reltuples<0")),
                      QStringLiteral("0"));
        }
        // Once is enough: a second call finds nothing to do.
        const UpgradeResult again = UpgradeAccountBook(old);
        EXPECT_EQ(again.from, SchemaVersion());
        EXPECT_TRUE(again.backup.isEmpty());
        EXPECT_EQ(catalog(old), after);
    }
}

// The rows stay; numbers written in another case are found, and the kept
// counts count every live number and follow new ones.
TEST_P(BookUpgrade, RowsStayNumbersAreCaseBlindAndCounted)
{
    const QString quotations = oldBook(QStringLiteral("b4c7774"));
    run(quotations, QStringLiteral("insert into V_Quotation(IID,Status,SN) values ('{00000001-0000-0000-0000-000000000000}',0,"
                                   "'Q2011-08-01-abc');"));
    ASSERT_EQ(value(quotations, QStringLiteral("select count(*) from V_Quotation where SN='q2011-08-01-ABC'")), QStringLiteral("0"));
    UpgradeAccountBook(quotations);
    EXPECT_EQ(value(quotations, QStringLiteral("select count(*) from V_Quotation where SN='q2011-08-01-ABC'")), QStringLiteral("1"));

    const QString vouchers = oldBook(QStringLiteral("25fb072"));
    const struct {
        int status;
        const char* sn;
    } rows[] = {{0, "2011-08-01-001"}, {1, "2011-08-01-002"}, {-1, "2011-08-01-003"}, {-4, "2011-08-01-001"},
                {-5, "2011-08-02-001"}, {0, "RK201108-007"},  {0, "rk201108-008"}};
    int n = 0;
    for (const auto& row : rows)
        run(vouchers, QStringLiteral("insert into V_InStoreRoom(IID,Status,SN) values ('%1',%2,'%3');")
                          .arg(idText(++n))
                          .arg(row.status)
                          .arg(QString::fromLatin1(row.sn)));
    UpgradeAccountBook(vouchers);
    EXPECT_EQ(value(vouchers, QStringLiteral("select count(*) from V_InStoreRoom")), QString::number(n));
    const auto live = [&](const char* kind, const char* prefix) {
        return value(vouchers, QStringLiteral("select Live from SNCount where TableName='V_InStoreRoom' and KeyKind='%1' and "
                                              "Prefix='%2'")
                                   .arg(QString::fromLatin1(kind), QString::fromLatin1(prefix)));
    };
    EXPECT_EQ(live("D", "2011-08-01"), QStringLiteral("3"));  // the red copy (-4) is not live
    EXPECT_EQ(live("D", "2011-08-02"), QStringLiteral("1"));
    EXPECT_EQ(live("M", "rk201108"), QStringLiteral("2"));
    // The triggers are there: a new number counts at once.
    run(vouchers, QStringLiteral("insert into V_InStoreRoom(IID,Status,SN) values ('%1',0,'2011-08-02-002');").arg(idText(99)));
    EXPECT_EQ(live("D", "2011-08-02"), QStringLiteral("2"));
    // Day numbers are counted by their day, never by their year.
    EXPECT_EQ(live("M", "2011"), QString());
    // The salted hash has its column.
    EXPECT_EQ(value(vouchers, QStringLiteral("select count(PassWrdHash) from Audit")), QStringLiteral("0"));

    // A book whose triggers still counted day numbers by their year: its
    // year counts go, every other count stays as it was.
    run(vouchers, QStringLiteral("insert into SNCount(TableName,KeyKind,Prefix,Live) values ('v_instoreroom','M','2011',5);"));
    run(vouchers, QStringLiteral("update DbValue set StrValue='14' where FdName='SchemaVersion';"));
    UpgradeAccountBook(vouchers);
    EXPECT_EQ(value(vouchers, QStringLiteral("select count(*) from SNCount where KeyKind='M' and Prefix='2011'")),
              QStringLiteral("0"));
    EXPECT_EQ(live("D", "2011-08-01"), QStringLiteral("3"));
    EXPECT_EQ(live("D", "2011-08-02"), QStringLiteral("2"));
    EXPECT_EQ(live("M", "rk201108"), QStringLiteral("2"));
}

// Host models kept before models had folders stand at the top of their tree
// afterwards, where the tree and the pickers find them; a filed model stays.
TEST_P(BookUpgrade, HostModelsWithoutAFolderStandAtTheTopOfTheirTree)
{
    const QString book = oldBook(QStringLiteral("25fb072"));
    run(book, QStringLiteral("insert into EModel(IID,ModelName) values ('%1','M-1');").arg(idText(1)));
    run(book, QStringLiteral("insert into EModel(IID,PathIID,ModelName) values ('%1','%2','M-2');").arg(idText(2), idText(3)));
    UpgradeAccountBook(book);
    EXPECT_EQ(value(book, QStringLiteral("select count(*) from EModel where PathIID is null")), QStringLiteral("0"));
    EXPECT_EQ(value(book, QStringLiteral("select count(*) from EModel where PathIID='%1'").arg(idText(3))), QStringLiteral("1"));
    EXPECT_EQ(value(book, QStringLiteral("select count(*) from EModel")), QStringLiteral("2"));
}

// A book of a build before the kept stock: the upgrade sums its journal into
// the kept tables (REAL values that cancel out read 0, a closed row counts
// in the stock but not in the open cost), and the triggers keep them from
// then on.
TEST_P(BookUpgrade, TheKeptStockIsSummedFromTheJournalOfAnOlderBook)
{
    const QString book = oldBook(QStringLiteral("25fb072"));
    const QString a = idText(1), b = idText(2), north = idText(3), south = idText(4), closed = idText(5);
    int n = 10;
    auto row = [&](const char* table, const QString& ware, const QString& room, const char* amount, const char* price,
                   const QString& period = QString()) {
        run(book, QStringLiteral("insert into %1(IID,WareIID,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,CatalogIID,"
                                 "VrDate,VIID,VTypeIID,VDiscount,PeriodIID) values ('%2','%3',%4,%5,'%6','%7',2,'%7',"
                                 "'2011-08-01 00:00:00.000','%7','%7',1,%8);")
                          .arg(QLatin1String(table), idText(++n), ware, QLatin1String(amount), QLatin1String(price), room,
                               idText(99), period.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + period + QLatin1Char('\'')));
    };
    row("RWareIn", a, north, "0.1", "10");
    row("RWareIn", a, north, "0.2", "10");
    row("RWareOut", a, north, "0.3", "12");
    row("RWareIn", a, south, "5", "2", closed);
    row("RWareIn", b, north, "3", "4");
    row("RWareOut", b, north, "1", "6");
    UpgradeAccountBook(book);
    auto figure = [&](const QString& sql) { return value(book, sql).toDouble(); };
    auto stock = [&](const QString& ware, const QString& room) {
        return figure(QStringLiteral("select sum(Amount) from RWareStock where WareIID='%1' and StoreRoomIID='%2'").arg(ware, room));
    };
    EXPECT_EQ(stock(a, north), 0.0);
    EXPECT_EQ(stock(a, south), 5.0);
    EXPECT_EQ(stock(b, north), 2.0);
    EXPECT_EQ(value(book, QStringLiteral("select count(*) from R_WareStorageByStoreRoom")), QStringLiteral("2"));
    EXPECT_EQ(value(book, QStringLiteral("select sum(Lines) from RWareOpenIn where WareIID='%1'").arg(a)), QStringLiteral("2"));
    EXPECT_NEAR(figure(QStringLiteral("select sum(Amount) from RWareOpenIn where WareIID='%1'").arg(a)), 0.3, 1e-12);
    EXPECT_NEAR(figure(QStringLiteral("select MoveAvgPrice from R_WareMoveAvgPrice where WareIID='%1'").arg(a)), 10.0, 1e-9);
    EXPECT_NEAR(figure(QStringLiteral("select MoveAvgPrice from R_WareMoveAvgPrice where WareIID='%1'").arg(b)), 4.0, 1e-9);
    // From now on the triggers keep them.
    row("RWareOut", b, north, "2", "6");
    row("RWareIn", b, north, "1", "10");
    EXPECT_EQ(stock(b, north), 1.0);
    EXPECT_NEAR(figure(QStringLiteral("select MoveAvgPrice from R_WareMoveAvgPrice where WareIID='%1'").arg(b)), 5.5, 1e-9);
    // Run again, the step sums the same.
    run(book, QStringLiteral("update DbValue set StrValue='19' where FdName='SchemaVersion';"));
    UpgradeAccountBook(book);
    EXPECT_EQ(stock(b, north), 1.0);
    EXPECT_EQ(value(book, QStringLiteral("select sum(Lines) from RWareOpenIn where WareIID='%1'").arg(b)), QStringLiteral("2"));
}

// A right added to the kind catalogue reaches the built-in administrator of
// an existing book, which holds every right as a new book's does; another
// account keeps the rights it was given.
TEST_P(BookUpgrade, TheAdministratorOfAnOlderBookHoldsEveryRightOfTheCatalogue)
{
    const QString admin = QStringLiteral("select AuthorityXML from Audit where IID='%1'").arg(kAdministratorID.toString());
    const QString everyRight = value(address, admin);
    ASSERT_FALSE(everyRight.isEmpty());
    const QString book = oldBook(QStringLiteral("25fb072"));
    // The administrator as a build with fewer rights left him.
    const QString fewer = QStringLiteral("<__AuthorityElements><%1>1</%1></__AuthorityElements>")
                              .arg(KindID(TKind::Stock).toString());
    run(book, QStringLiteral("update Audit set AuthorityXML='%1' where IID='%2';").arg(fewer, kAdministratorID.toString()));
    run(book, QStringLiteral("insert into Audit(IID,UserName,NikeName,AuthorityXML,Status) values ('%1','clerk','Li Ming','%2',0);")
                  .arg(idText(7), fewer));
    UpgradeAccountBook(book);
    EXPECT_EQ(value(book, admin), everyRight);
    EXPECT_EQ(value(book, QStringLiteral("select AuthorityXML from Audit where IID='%1'").arg(idText(7))), fewer);
}

// A shared book made before the server's clock was cut to the millisecond
// gets the cut clock: its stamped columns' defaults and getdate() rounded a
// stamp of a day's last half millisecond to the next day. The book of the
// step before, its clock as that build made it, becomes the book this build
// makes; a book file's clock needs nothing (SQLite's 'now' and the
// program's clock are whole milliseconds).
TEST_P(BookUpgrade, AnOlderSharedBooksClockIsCutToTheMillisecond)
{
    const QStringList fresh = catalog(address);
    const QString rounded = QStringLiteral("(statement_timestamp()::timestamp(3))");
    if (postgres()) {
        auto c = testdb::openConnection(address);
        const QStringList stamped = strings(*c, QStringLiteral("select c.relname, a.attname from pg_attrdef d join pg_class c on "
                                                               "c.oid=d.adrelid join pg_attribute a on a.attrelid=d.adrelid and "
                                                               "a.attnum=d.adnum join pg_namespace n on n.oid=c.relnamespace where "
                                                               "n.nspname=current_schema() and c.relkind='r' and "
                                                               "pg_get_expr(d.adbin, d.adrelid) like '%statement_timestamp()%'"));
        ASSERT_GT(stamped.size(), 20);
        for (const QString& row : stamped)
            c->execute(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET DEFAULT %3;")
                           .arg(row.section(QStringLiteral(" | "), 0, 0), row.section(QStringLiteral(" | "), 1, 1), rounded));
        c->execute(QStringLiteral("CREATE OR REPLACE FUNCTION getdate() RETURNS timestamp LANGUAGE sql STABLE AS $$SELECT %1$$;")
                       .arg(rounded));
        ASSERT_NE(catalog(address), fresh);
    }
    run(address, QStringLiteral("update DbValue set StrValue='22' where IID='%1';").arg(kSchemaVersionRow.toString()));
    ASSERT_EQ(BookSchemaVersion(address), 22);

    const UpgradeResult r = UpgradeAccountBook(address);
    EXPECT_EQ(r.from, 22);
    EXPECT_EQ(r.to, SchemaVersion());
    EXPECT_EQ(catalog(address), fresh);
    if (postgres()) {
        EXPECT_EQ(value(address, QStringLiteral("select to_char(%1, 'YYYY-MM-DD HH24:MI:SS.MS')")
                                     .arg(value(address, QStringLiteral("select prosrc from pg_proc where proname='getdate'"))
                                              .replace(QStringLiteral("SELECT"), QString(), Qt::CaseInsensitive)
                                              .replace(QStringLiteral("statement_timestamp()"),
                                                       QStringLiteral("timestamptz '2026-12-31 23:59:59.9997'"))))
                      .toStdString(),
                  "2026-12-31 23:59:59.999");
    }
}

// A statement that fails undoes the whole upgrade: the book stays as the
// earlier build left it.
TEST_P(BookUpgrade, AFailedUpgradeLeavesTheBookAsItWas)
{
    const QString old = oldBook(QStringLiteral("5c4ba94"));
    // A table where this build makes a view.
    run(old, QStringLiteral("create table R_WareAllStorage (WareIID integer);"));
    const QStringList before = catalog(old);
    EXPECT_THROW(UpgradeAccountBook(old), plat::db::DbError);
    EXPECT_EQ(catalog(old), before);
    EXPECT_EQ(BookSchemaVersion(old), 0);
}

// The copy before an upgrade holds the whole book: it is the user's alone
// (0600) even where the book file is open to others, and a try again in the
// same second (after a failed one) makes a copy of its own name instead of
// failing on the first one's. No unfinished copy is left.
TEST_P(BookUpgrade, TheCopyIsTheUsersAloneAndATryAgainGetsItsOwnName)
{
    if (postgres()) GTEST_SKIP() << "a shared book is copied by its server's administrator";
    const QString old = oldBook(QStringLiteral("5c4ba94"));
    const QString file = old.mid(5);
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                                QFileDevice::ReadOther));
    run(old, QStringLiteral("create table R_WareAllStorage (WareIID integer);"));
    const QStringList before = QDir(QFileInfo(file).path()).entryList({QStringLiteral("*.bak")});
    EXPECT_THROW(UpgradeAccountBook(old), plat::db::DbError);
    run(old, QStringLiteral("drop table R_WareAllStorage;"));
    const UpgradeResult r = UpgradeAccountBook(old);
    EXPECT_EQ(r.to, SchemaVersion());
    const QStringList copies = QDir(QFileInfo(file).path()).entryList({QStringLiteral("*.bak")});
    EXPECT_EQ(copies.size(), before.size() + 2) << copies.join(u',').toStdString();
    EXPECT_TRUE(QDir(QFileInfo(file).path()).entryList({QStringLiteral("*.part*")}).isEmpty());
    ASSERT_TRUE(QFileInfo(r.backup).isFile());
    EXPECT_EQ(BookSchemaVersion(QStringLiteral("LITE:") + r.backup), 0);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString& copy : copies) {
        const QFileDevice::Permissions mode = QFile::permissions(QFileInfo(file).path() + u'/' + copy);
        EXPECT_EQ(mode & others, QFileDevice::Permissions()) << copy.toStdString();
        EXPECT_EQ(mode & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            << copy.toStdString();
    }
}

// A run killed while it copies the book before the upgrade leaves no
// ".bak" that is not a whole copy; the next upgrade takes the unfinished
// copy away (the user's alone while it is there), then copies and upgrades.
// Another book's unfinished copy in the folder stays.
TEST_P(BookUpgrade, AKillDuringTheCopyLeavesNoCopyThatIsNone)
{
    if (postgres()) GTEST_SKIP() << "a shared book is copied by its server's administrator";
    const QString old = bigOldBook();
    const QString folder = QFileInfo(old.mid(5)).path();
    const auto copies = [&](const QString& pattern) { return QDir(folder).entryList({pattern}, QDir::Files); };
    int killedWhileCopying = 0;
    int leftUnfinished = 0;
    for (int attempt = 0; attempt < 5 && BookSchemaVersion(old) != SchemaVersion(); ++attempt) {
        const QStringList before = copies(QStringLiteral("*.bak*"));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                UpgradeAccountBook(old);
            } catch (...) {
            }
            _exit(0);
        }
        // Killed as soon as a copy shows.
        QElapsedTimer waited;
        waited.start();
        bool seen = false;
        int status = 0;
        bool ended = false;
        while (!seen && !ended && waited.elapsed() < 30000) {
            seen = copies(QStringLiteral("*.bak*")).size() > before.size();
            ended = waitpid(child, &status, WNOHANG) == child;
        }
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            if (seen) ++killedWhileCopying;
            if (!copies(QStringLiteral("*.bak.part")).isEmpty()) ++leftUnfinished;
        }
        for (const QString& copy : copies(QStringLiteral("*.bak"))) {
            SCOPED_TRACE(copy.toStdString());
            EXPECT_TRUE(IsAccountBook(QStringLiteral("LITE:") + folder + u'/' + copy));
        }
    }
    EXPECT_GT(killedWhileCopying, 0) << "the copy was never seen being made";
    EXPECT_GT(leftUnfinished, 0) << "no killed run left its unfinished copy";
    for (const QString& part : copies(QStringLiteral("*.bak.part"))) {
        const QFileDevice::Permissions mode = QFile::permissions(folder + u'/' + part);
        EXPECT_EQ(mode & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::Permissions())
            << part.toStdString();
    }
    const QString otherBooks = QStringLiteral("other.zelvo.schema3-20260101000000.bak.part");
    QFile other(folder + u'/' + otherBooks);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    const UpgradeResult r = UpgradeAccountBook(old);
    EXPECT_EQ(BookSchemaVersion(old), SchemaVersion());
    if (!r.backup.isEmpty()) {
        EXPECT_EQ(BookSchemaVersion(QStringLiteral("LITE:") + r.backup), 0);
    }
    EXPECT_EQ(copies(QStringLiteral("*.part*")).join(u',').toStdString(), otherBooks.toStdString());
}

// What a run killed while SQLite wrote the copy leaves: the unfinished copy
// and its journal, or the journal alone (killed between the two removals of
// a later run). The next upgrade takes them all away, as a journal left
// would be rolled back into a later copy of its name; another book's stay.
TEST_P(BookUpgrade, TheNextUpgradeTakesAwayAKilledCopysJournal)
{
    if (postgres()) GTEST_SKIP() << "a shared book is copied by its server's administrator";
    const QString old = oldBook(QStringLiteral("5c4ba94"));
    const QString file = old.mid(5);
    const QString folder = QFileInfo(file).path();
    const QString book = QFileInfo(file).fileName();
    const QStringList ours{book + QStringLiteral(".schema0-20260101000000.bak.part"),
                           book + QStringLiteral(".schema0-20260101000000.bak.part-journal"),
                           book + QStringLiteral(".schema0-20260101000000-2.bak.part-journal"),
                           book + QStringLiteral(".schema0-20260101000001.bak.part-wal")};
    const QStringList others{QStringLiteral("other.zelvo.schema0-20260101000000.bak.part-journal"),
                             book + QStringLiteral(".notes.bak.part-journal")};
    for (const QString& name : ours + others) {
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write("left by a killed run");
    }
    const UpgradeResult r = UpgradeAccountBook(old);
    EXPECT_EQ(r.to, SchemaVersion());
    QStringList left = QDir(folder).entryList({QStringLiteral("*.part*")}, QDir::Files);
    QStringList expected = others;
    left.sort();
    expected.sort();
    EXPECT_EQ(left.join(u',').toStdString(), expected.join(u',').toStdString());
}

// Two programs upgrading one embedded book at once: the second waits while
// the first copies and upgrades, leaves the first's unfinished copy alone
// and finds the book upgraded; the first's copy is whole.
TEST_P(BookUpgrade, ASecondUpgradeWaitsAndLeavesTheFirstsCopyAlone)
{
    if (postgres()) GTEST_SKIP() << "a shared book is copied by its server's administrator";
    const QString old = bigOldBook();
    const QString folder = QFileInfo(old.mid(5)).path();
    const auto copies = [&](const QString& pattern) { return QDir(folder).entryList({pattern}, QDir::Files); };
    const QStringList before = copies(QStringLiteral("*.bak"));
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        int code = 1;
        try {
            const UpgradeResult r = UpgradeAccountBook(old);
            code = r.to == SchemaVersion() && !r.backup.isEmpty() ? 0 : 2;
        } catch (...) {
        }
        _exit(code);
    }
    QElapsedTimer waited;
    waited.start();
    while (copies(QStringLiteral("*.bak.part")).isEmpty() && waited.elapsed() < 30000) QThread::usleep(200);
    const bool seen = !copies(QStringLiteral("*.bak.part")).isEmpty();
    UpgradeResult second;
    EXPECT_NO_THROW(second = UpgradeAccountBook(old));
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    ASSERT_TRUE(seen) << "the first's copy was never seen being made";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first upgrade failed: " << status;
    EXPECT_EQ(second.from, SchemaVersion()) << "the second found the book upgraded";
    EXPECT_TRUE(second.backup.isEmpty());
    const QStringList after = copies(QStringLiteral("*.bak"));
    ASSERT_EQ(after.size(), before.size() + 1) << after.join(u',').toStdString();
    for (const QString& copy : after)
        if (!before.contains(copy)) {
            EXPECT_EQ(BookSchemaVersion(QStringLiteral("LITE:") + folder + u'/' + copy), 0);
            EXPECT_EQ(value(QStringLiteral("LITE:") + folder + u'/' + copy, QStringLiteral("select count(*) from Filler")),
                      QStringLiteral("400000"));
        }
    EXPECT_EQ(copies(QStringLiteral("*.part*")).join(u',').toStdString(), "");
    EXPECT_EQ(BookSchemaVersion(old), SchemaVersion());
}

// A book of a later build's schema is refused and left alone.
TEST_P(BookUpgrade, ABookOfALaterSchemaIsRefused)
{
    ASSERT_EQ(conn->Execute(QStringLiteral("update DbValue set StrValue=%1 where IID=%2;")
                                .arg(conn->StrToSQL(QString::number(SchemaVersion() + 1)), conn->GuidToSQL(kSchemaVersionRow))),
              S_OK);
    conn = nullptr;
    const QStringList before = catalog(address);
    EXPECT_THROW(UpgradeAccountBook(address), plat::db::DbError);
    EXPECT_EQ(catalog(address), before);
    EXPECT_EQ(BookSchemaVersion(address), SchemaVersion() + 1);
}

// Two administrators logging in to an old book at once: one upgrade runs,
// the other finds it done or fails without harm; the book ends upgraded.
// The second's try ran into the first's made and dropped tables while the
// first analysed its book, so both were refused now and then.
TEST_P(BookUpgrade, TwoUpgradesAtOnceLeaveOneUpgradedBook)
{
    const QString old = oldBook(QStringLiteral("25fb072"));
    std::exception_ptr failed;
    std::thread other([&] {
        try {
            UpgradeAccountBook(old);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    int mine = 0;
    QString mineSaid, otherSaid;
    try {
        UpgradeAccountBook(old);
        mine = 1;
    } catch (const plat::db::DbError& e) {
        mineSaid = QString::fromUtf8(e.what());
    }
    other.join();
    if (failed) {
        try {
            std::rethrow_exception(failed);
        } catch (const std::exception& e) {
            otherSaid = QString::fromUtf8(e.what());
        }
    }
    // The second waits for the first and finds the book upgraded: neither
    // administrator is refused.
    EXPECT_TRUE(mine == 1 && !failed) << mineSaid.toStdString() << " | " << otherSaid.toStdString();
    EXPECT_EQ(BookSchemaVersion(old), SchemaVersion());
    const QStringList fresh = catalog(address);
    EXPECT_EQ(catalog(old), fresh);
}

// The newest step names the schema files as they are: a change to them
// without a step of its own would leave every book of the current number
// without it.
TEST(BookUpgradeSteps, TheNewestStepDescribesTheSchemaFiles)
{
    EXPECT_EQ(QString::fromLatin1(UpgradeSteps().back().schemaDigest), SchemaDigest())
        << "The schema files changed: add an upgrade step (schema/BookUpgrade.cpp) with the digest "
        << SchemaDigest().toStdString();
    int previous = 0;
    for (const UpgradeStep& step : UpgradeSteps()) {
        EXPECT_EQ(step.version, previous + 1);
        previous = step.version;
    }
}

}  // namespace

}  // namespace BookUpgradeTestFile
