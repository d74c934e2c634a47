// What only the SQLite engine does: a book is a file, locked by one
// writer at a time. What every engine does is in ConnectionTest.cpp.

#include <cstring>
#include <random>
#include <string>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/Clock.h"
#include "core/Errors.h"
#include "db/Connection.h"
#include "db/Routines.h"
#include "db/SqliteEngine.h"
#include "db/TestServer.h"
#include "support/ThreadNames.h"
#include "support/Waiting.h"

namespace SqliteConnectionTestFile {

using namespace plat::db;

namespace {

class SqliteBook : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("book.db"));
        sqliteEngineKind().createDatabase(path);
        Connection c(address());
        c.open();
        c.execute(QStringLiteral(
            "create table T (IID TEXT COLLATE NOCASE PRIMARY KEY, Name TEXT, Amount REAL, Stamp DATETIME);"
            "create table L (VIID TEXT, Note TEXT)"));
    }
    void TearDown() override { setBusyWaiter({}); }
    QString address() const { return QStringLiteral("LITE:") + path; }
    std::unique_ptr<Connection> open() { return testdb::openConnection(address()); }
    static Variant value(Connection& c, const QString& sql) { return testdb::firstValue(c, sql); }

    QTemporaryDir dir;
    QString path;
};

TEST_F(SqliteBook, MissingFileGivesClearErrorAndCreatesNothing)
{
    const QString missing = dir.filePath(QStringLiteral("nope.db"));
    Connection c(QStringLiteral("LITE:") + missing);
    try {
        c.open();
        FAIL() << "opened a missing book";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::NotFound);
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
    }
    EXPECT_EQ(c.state(), StateClosed);
    EXPECT_FALSE(c.errors().isEmpty());
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(SqliteBook, FileThatIsNoDatabaseIsRefused)
{
    const QString junk = dir.filePath(QStringLiteral("junk.db"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    Connection c(QStringLiteral("LITE:") + junk);
    try {
        c.open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::NotADatabase);
    }
}

namespace {
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// A database as another program keeps it: a rollback journal, no stored values.
void otherProgramsDatabase(const QString& path, const char* tables)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, tables, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}
}  // namespace

// Only a book is opened, and a file that is none is not touched: neither
// switched to the write-ahead log for good nor made a database of.
TEST_F(SqliteBook, AFileThatIsNoBookIsRefusedAndLeftAsItWas)
{
    const struct {
        const char* name;
        const char* tables;  // another program's database; null: the bytes below
        QByteArray bytes;
    } cases[] = {
        {"empty.db", nullptr, QByteArray()},
        {"notes.txt", nullptr, QByteArray("not a database\n")},
        {"other.db", "create table notes (id integer primary key, body text); insert into notes values (1,'keep');", {}},
        {"values.db", "create table DbValues (IID text);", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        if (c.tables) {
            otherProgramsDatabase(file, c.tables);
        } else {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        const QByteArray before = fileBytes(file);
        Connection book(QStringLiteral("LITE:") + file);
        try {
            book.open();
            FAIL() << "opened as a book";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbErrorKind::NotADatabase) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
        }
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
        if (c.tables) {
            EXPECT_EQ(before.at(18), 1);  // still the rollback journal's format
        }
    }
}

// A book made before books carried their application id is known by its
// stored values, and opens.
TEST_F(SqliteBook, ABookOfAnEarlierBuildStillOpens)
{
    const QString file = dir.filePath(QStringLiteral("earlier.db"));
    otherProgramsDatabase(file, "create table DbValue (IID text, StrValue text);");
    Connection c(QStringLiteral("LITE:") + file);
    ASSERT_NO_THROW(c.open());
    EXPECT_EQ(value(c, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // A new book carries the id from the start.
    auto made = open();
    EXPECT_EQ(value(*made, QStringLiteral("PRAGMA application_id")).toInt(), kBookApplicationId);
}

TEST_F(SqliteBook, CreatingRefusesAnExistingFile)
{
    EXPECT_THROW(sqliteEngineKind().createDatabase(path), DbError);
    auto c = open();
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from sqlite_master where name='T'")).toInt(), 1);
}

TEST_F(SqliteBook, UnknownAddressNamesNoEngine)
{
    Connection c(QStringLiteral("Provider=Nothing;Data Source=x;Password=secret"));
    EXPECT_EQ(c.engineKind(), nullptr);
    try {
        c.beginOpen();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::NoEngine);
        EXPECT_FALSE(e.message().contains(QStringLiteral("secret")));  // nor in errors()
    }
    EXPECT_FALSE(c.errors().value(0).contains(QStringLiteral("secret")));
    Connection other(QStringLiteral("JET4:c:\\book.mdb"));
    EXPECT_THROW(other.beginOpen(), DbError);
    EXPECT_TRUE(other.errors().value(0).contains(QStringLiteral("JET4:c:\\book.mdb")));
}

TEST_F(SqliteBook, GetdateStampsMillisecondLocalText)
{
    auto c = open();
    c->execute(QStringLiteral("insert into L(VIID, Note) values ('a', getdate())"));
    const QString stamp = value(*c, QStringLiteral("select Note from L")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$")).match(stamp).hasMatch())
        << stamp.toStdString();
    const TDateTime t = StrToDateTime(stamp);
    EXPECT_LT(std::abs((t.value - Now().value) * 86400.0), 60.0);
}

TEST_F(SqliteBook, UsesTheWriteAheadLogAndCommitsDurably)
{
    auto c = open();
    EXPECT_EQ(value(*c, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // 2 is FULL: a posted voucher is on the disk before the user is told so.
    EXPECT_EQ(value(*c, QStringLiteral("PRAGMA synchronous")).toInt(), 2);
}

// A writer that finds the book busy waits for the other writer instead of
// failing: here the other connection commits while the first waits.
TEST_F(SqliteBook, BusyBookWaitsForTheOtherWriter)
{
    auto holder = open();
    auto writer = open();
    holder->execute(QStringLiteral("BEGIN IMMEDIATE"));  // raw engine text: keeps the write lock
    holder->execute(QStringLiteral("insert into L(VIID) values ('held')"));
    int waits = 0;
    setBusyWaiter([&](int) {
        if (++waits == 3) holder->execute(QStringLiteral("COMMIT"));
    });
    EXPECT_EQ(writer->execute(QStringLiteral("SET XACT_ABORT ON\r\nBEGIN TRAN\r\ninsert into L(VIID) values ('after')\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF")), 1);
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(value(*writer, QStringLiteral("select count(*) from L")).toInt(), 2);
}

TEST_F(SqliteBook, BusyBookGivesUpAfterTheCommandTimeout)
{
    auto holder = open();
    auto writer = open();
    writer->setCommandTimeout(30);
    holder->execute(QStringLiteral("BEGIN IMMEDIATE"));
    plat::ManualClock clock;
    int waits = 0;
    setBusyWaiter([&](int) {
        ++waits;
        clock.advance(10000);
    });
    try {
        writer->execute(QStringLiteral("insert into L(VIID) values ('x')"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Locked);
        EXPECT_TRUE(e.message().contains(path));
    }
    EXPECT_EQ(waits, 4);  // looks at 0, 10, 20 and 30 s wait; the look at 40 s gives up
    holder->execute(QStringLiteral("ROLLBACK"));
}

TEST_F(SqliteBook, BookLockedByAnotherProgramGivesAClearMessage)
{
    auto holder = open();
    holder->execute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
    holder->execute(QStringLiteral("BEGIN EXCLUSIVE"));
    holder->execute(QStringLiteral("insert into L(VIID) values ('x')"));
    plat::ManualClock clock;
    setBusyWaiter([&](int) { clock.advance(5000); });
    Connection c(address());
    try {
        c.open();
        FAIL() << "opened a locked book";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Locked);
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
    }
    EXPECT_EQ(c.state(), StateClosed);
    holder->execute(QStringLiteral("ROLLBACK"));
}

TEST_F(SqliteBook, StatementsRunIntoATimeout)
{
    plat::ManualClock clock;
    int calls = 0;
    registerScalarFunction(QStringLiteral("tick_clock"), 0, [&](Session&, const QList<Variant>&) {
        if (++calls == 100) clock.advance(6000);
        return Variant(0);
    });
    auto fresh = open();  // functions reach connections opened after registering
    fresh->setCommandTimeout(5);
    try {
        fresh->execute(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n) SELECT count(tick_clock()) FROM n"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbErrorKind::Timeout);
    }
}

// A book file that goes away while its user is logged in (removed, or
// renamed by a copying tool): an opening ahead of the lists' connection
// that found it gone is the next list's error, though the file is back by
// then (the list waited for that opening rather than opening one of its
// own), and a connection kept ready for the lists is not read once its file
// has gone: the list finds the file missing, as it would without one kept.
// Neither lasts: with the file back, the list after reads its rows.
TEST_F(SqliteBook, ABookFileGoneIsTheListsErrorNotAConnectionKeptToTheFileThatWas)
{
    open()->execute(QStringLiteral("insert into L (VIID) values ('kept')"));
    const QString away = path + QStringLiteral(".away");
    const struct {
        const char* name;
        bool beforeOpening;
    } cases[] = {{"gone before the opening ahead", true}, {"gone once the connections were ready", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = open();
        const QStringList threads = testsupport::ThreadNamesButPool(true);
        auto list = [&] {
            auto rs = c->openRecordsetApart(QStringLiteral("select VIID from L"));
            return rs->eof() ? QString() : rs->fields()[0].toString();
        };
        auto openingsEnded = [&] {
            return testsupport::holdsWithin(60, [&] { return testsupport::ThreadsStartedSince(threads).isEmpty(); });
        };
        if (k.beforeOpening) {
            ASSERT_TRUE(QFile::rename(path, away));
            c->prepareApart();
            ASSERT_TRUE(openingsEnded()) << testsupport::ThreadsStartedSince(threads).join(u',').toStdString();
            ASSERT_TRUE(QFile::rename(away, path));
        } else {
            c->prepareApart();
            // The one opened ahead taken, the next opened beside it.
            EXPECT_EQ(list(), QStringLiteral("kept"));
            ASSERT_TRUE(openingsEnded()) << testsupport::ThreadsStartedSince(threads).join(u',').toStdString();
            ASSERT_TRUE(QFile::rename(path, away));
        }
        try {
            const QString read = list();
            ADD_FAILURE() << "read " << read.toStdString() << " from a book file no longer there";
        } catch (const DbError& e) {
            EXPECT_EQ(e.kind(), DbErrorKind::NotFound) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
        if (!k.beforeOpening) {
            ASSERT_TRUE(QFile::rename(away, path));
        }
        EXPECT_EQ(list(), QStringLiteral("kept"));
    }
}

// The program reads a statement's number literals with a point (money,
// quantities, rates) as SQLite reads them, to the last bit, so that binding
// them needs no conversion statement: compared with SQLite's own reading of
// the literal and of the text cast, over the values where a reading goes
// wrong first: halves and last-bit ties, more digits than a double or a
// 64-bit significand holds, trailing zeros, the largest powers of ten,
// around 2^53 and 2^63; then a hundred thousand random amounts.
TEST(SqliteLiteralReal, TheProgramReadsNumberLiteralsAsSqliteDoes)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_stmt* cast = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select cast(?1 as real)", -1, &cast, nullptr), SQLITE_OK);
    auto bits = [](double v) {
        quint64 b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    int compared = 0;
    auto check = [&](const std::string& text) {
        const std::optional<double> mine = sqliteLiteralReal(text);
        if (!mine) return;
        ++compared;
        sqlite3_bind_text(cast, 1, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(cast), SQLITE_ROW);
        const double theirs = sqlite3_column_double(cast, 0);
        sqlite3_reset(cast);
        ASSERT_EQ(bits(*mine), bits(theirs)) << text << ": " << *mine << " against " << theirs;
        sqlite3_stmt* literal = nullptr;
        const std::string sql = "select " + text;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &literal, nullptr), SQLITE_OK) << text;
        ASSERT_EQ(sqlite3_step(literal), SQLITE_ROW);
        const double parsed = sqlite3_column_double(literal, 0);
        sqlite3_finalize(literal);
        ASSERT_EQ(bits(*mine), bits(parsed)) << text << " as a literal";
    };
    const char* tricky[] = {
        "0.0", "0.5", "1.0", "0.1", "0.2", "0.3", "2.675", "1.005", "1.015", "8.345", "0.0001", "9999.9999",
        "123456789.1234", "900719925474099.3", "9007199254740992.5", "9007199254740993.0", "4503599627370495.5",
        "922337203685477.5807", "92233720368547758.07", "9223372036854775807.0", "9223372036854775808.0",
        "18446744073709551617.5", "0.30000000000000004", "0.1000000000000000055511151231257827",
        "123456789012345678901234567890.5", "1.00000000000000000000000000000001", "0.000000000000000000000001",
        "10000000000000000000000.0", "1000000000000000000000.0", "99999999999999999999999.9", "5.", ".5", "000012.3400",
        "2.2250738585072014", "1.7976931348623157", "4.9406564584124654", "0.0000001", "3.14159265358979323846"};
    for (const char* t : tricky) check(t);
    // The powers of ten a point shifts by, with digits on either side.
    for (int places = 1; places <= 40; ++places) {
        check("1." + std::string(size_t(places), '0'));
        check("0." + std::string(size_t(places - 1), '0') + "1");
        check(std::string(size_t(places), '9') + "." + std::string(size_t(places), '9'));
        check("1" + std::string(size_t(places), '0') + ".5");
    }
    // Random amounts of every size and up to eight places.
    std::mt19937_64 random(20261215);
    for (int i = 0; i < 100000; ++i) {
        const int whole = int(random() % 20), places = 1 + int(random() % 8);
        std::string text = whole == 0 ? "0" : std::to_string(random() % 9 + 1);
        for (int k = 1; k < whole; ++k) text += char('0' + random() % 10);
        text += '.';
        for (int k = 0; k < places; ++k) text += char('0' + random() % 10);
        check(text);
        if (HasFatalFailure()) break;
    }
    EXPECT_GT(compared, 100000);
    // What SQLite reads by another path is left to it.
    EXPECT_FALSE(sqliteLiteralReal("1" + std::string(330, '0') + ".5"));
    EXPECT_FALSE(sqliteLiteralReal("1.5e3"));
    EXPECT_FALSE(sqliteLiteralReal("."));
    sqlite3_finalize(cast);
    sqlite3_close(db);
}

}  // namespace

}  // namespace SqliteConnectionTestFile
