// The connection object on every engine: the same statements in the
// system's forms, the same outcomes.

#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <QVarLengthArray>

#include <gtest/gtest.h>

#include "TestServer.h"
#include "core/Clock.h"
#include "support/ThreadNames.h"
#include "support/Waiting.h"
#include "core/Errors.h"
#include "db/Connection.h"
#include "db/Routines.h"
#include "db/SqliteEngine.h"

namespace ConnectionTestFile {

using namespace plat::db;

namespace {

class EngineBook : public ::testing::TestWithParam<DbEngine> {
protected:
    void SetUp() override
    {
        if (postgres()) {
            ZELVO_REQUIRE_TEST_SERVER();
            kind = &postgresEngineKind();
            addr = testdb::Databases::instance().copyOf(QStringLiteral("engine-book"), [](const QString& a) {
                postgresEngineKind().createDatabase(*postgresEngineKind().target(a));
                Connection c(a);
                c.open();
                c.execute(QStringLiteral("create table T (IID text PRIMARY KEY, Name text, Amount float8, Stamp timestamp(3));"
                                         "create table L (VIID text, Note text)"));
            });
            created = true;
            return;
        }
        ASSERT_TRUE(dir.isValid());
        addr = QStringLiteral("LITE:") + dir.filePath(QStringLiteral("book.db"));
        kind = &sqliteEngineKind();
        kind->createDatabase(*kind->target(addr));
        Connection c(addr);
        c.open();
        c.execute(QStringLiteral("create table T (IID TEXT COLLATE NOCASE PRIMARY KEY, Name TEXT, Amount REAL, Stamp DATETIME);"
                                 "create table L (VIID TEXT, Note TEXT)"));
    }
    void TearDown() override
    {
        if (created) testdb::Databases::instance().drop(addr);
    }
    bool postgres() const { return GetParam() == DbEngine::PostgreSQL; }
    QString address() const { return addr; }
    std::unique_ptr<Connection> open() { return testdb::openConnection(address()); }
    static Variant value(Connection& c, const QString& sql) { return testdb::firstValue(c, sql); }

    QTemporaryDir dir;
    QString addr;
    const EngineKind* kind = nullptr;
    bool created = false;
};

ZELVO_ON_BOTH_ENGINES(EngineBook);

// A typed read gives what the general value converted gives (NULL, `none`,
// as the type's empty value); a conversion that fails fails alike.
template <class Typed, class General>
void expectTypedReadAgrees(const Typed& typed, const General& general, bool none)
{
    std::optional<decltype(general())> want;
    try {
        want = none ? decltype(general())() : general();
    } catch (const Exception&) {
    }
    if (want) {
        EXPECT_TRUE(typed() == *want);
    } else {
        EXPECT_THROW(typed(), Exception);
    }
}

TEST_P(EngineBook, KnowsItsEngineAndState)
{
    Connection c(address());
    EXPECT_EQ(c.engineName(), postgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
    EXPECT_EQ(c.engineKind(), kind);
    EXPECT_EQ(c.state(), StateClosed);
    c.open();
    EXPECT_EQ(c.state(), StateOpen);
    c.close();
    EXPECT_EQ(c.state(), StateClosed);
}

TEST_P(EngineBook, ClosedConnectionRefusesStatements)
{
    Connection c(address());
    EXPECT_THROW(c.execute(QStringLiteral("select 1")), DbError);
    EXPECT_THROW(c.openRecordset(QStringLiteral("select 1")), DbError);
}

// A batch claims a resource for its transaction (on SQLite the transaction
// holds the whole book anyway); a claim outside a transaction is refused
// and changes nothing.
TEST_P(EngineBook, AResourceIsClaimedOnlyForATransaction)
{
    auto c = open();
    const QString claim = QStringLiteral("Exec sp_getapplock @Resource='sn|v|202612', @LockMode='Exclusive';\r\n");
    c->execute(QStringLiteral("BEGIN TRAN\r\n") + claim + QStringLiteral("insert into L(VIID) values ('a');\r\nCOMMIT TRAN"));
    EXPECT_THROW(c->execute(claim + QStringLiteral("insert into L(VIID) values ('b');")), DbError);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L")).toInt(), 1);
    c->execute(QStringLiteral("insert into L(VIID) values ('c');"));
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L")).toInt(), 2);
}

TEST_P(EngineBook, ReadsTypedValuesAndDates)
{
    auto c = open();
    c->execute(QStringLiteral("insert into T values ('{A}', 'x', 2.5, '2010-03-03 09:05:07.250')"));
    auto rs = c->openRecordset(QStringLiteral("select IID, Name, Amount, Stamp, null, 7, getdate(), (select max(Stamp) from T) from T"));
    ASSERT_FALSE(rs->eof());
    const Fields& f = rs->fields();
    EXPECT_EQ(f.count(), 8);
    EXPECT_EQ(f[0].toString(), QStringLiteral("{A}"));
    EXPECT_EQ(f.byName(QStringLiteral("name")).toString(), QStringLiteral("x"));
    EXPECT_EQ(f.byName(QStringLiteral("NAME")).toString(), QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(f[2].toDouble(), 2.5);
    EXPECT_EQ(f[3].type(), VarType::Date);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), f[3].toDateTime()),
              QStringLiteral("2010-03-03 09:05:07.250"));
    EXPECT_TRUE(f[4].isNull());
    EXPECT_EQ(f[5].type(), VarType::Integer);
    EXPECT_EQ(f[6].type(), VarType::Date);  // getdate() stamps the stored form
    EXPECT_EQ(f[7].type(), VarType::Date);
    EXPECT_THROW(f[8], DbError);
    EXPECT_THROW(f.byName(QStringLiteral("missing")), DbError);
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
}

// A long list reads its cells typed, straight from the engine: each typed
// read gives what the general value converted gives (NULL as the empty
// value, a conversion that fails failing alike), and amounts stay exact.
TEST_P(EngineBook, TypedReadsAgreeWithTheGeneralValues)
{
    auto c = open();
    c->execute(QStringLiteral("insert into T values ('{A0000000-0000-4000-8000-00000000000B}', '配件 9', 9.5, "
                              "'2010-03-03 09:05:07.250')"));
    // A money column as the books declare one on each engine.
    c->execute(postgres() ? QStringLiteral("create table M (A numeric(19,4))") : QStringLiteral("create table M (A REAL)"));
    c->execute(QStringLiteral("insert into M values (922337203685.4775)"));
    const TGUID id = TGUID::literal("{A0000000-0000-4000-8000-00000000000B}");
    struct Case {
        const char* expression;
        const char* text = nullptr;      // expected text, when given
        std::optional<qint64> money{};   // expected amount (ten-thousandths)
        const char* stamp = nullptr;     // expected date-time
        bool guid = false;               // reads as the row's GUID
    };
    const Case cases[] = {
        {.expression = "IID", .text = "{A0000000-0000-4000-8000-00000000000B}", .guid = true},
        {.expression = "lower(IID)", .text = "{a0000000-0000-4000-8000-00000000000b}", .guid = true},
        {.expression = "' {A0000000-0000-4000-8000-00000000000B} '", .guid = true},
        {.expression = "'{a0000000-0000-4000-8000-00000000000B}'", .guid = true},
        {.expression = "'{A0000000-0000-4000-8000-00000000000B'"},
        // The stored form's length with a character that is no digit, in
        // each group, a dash out of place, or a character of two bytes.
        {.expression = "'{G0000000-0000-4000-8000-00000000000B}'"},
        {.expression = "'{A0000000-0000-4000-8000-00000000000g}'"},
        {.expression = "'{A0000000-0000-4:00-8000-00000000000B}'"},
        {.expression = "'{A0000000-0000-4000-8000-0000000 000B}'"},
        {.expression = "'{A0000000-00000-400-8000-00000000000B}'"},
        {.expression = "'{A0000000-0000-4000-8000-0000000000é}'"},
        {.expression = "'(A0000000-0000-4000-8000-00000000000B)'"},
        {.expression = "'no guid'", .text = "no guid"},
        {.expression = "null", .text = "", .money = 0, .stamp = "1899-12-30 00:00:00.000"},
        {.expression = "''", .text = ""},
        {.expression = "Name", .text = "配件 9"},
        {.expression = "Amount", .money = 95000},
        {.expression = "0.1", .money = 1000},
        {.expression = "1.00005", .money = 10001},
        {.expression = "-2.675", .money = -26750},
        {.expression = "7", .text = "7", .money = 70000},
        {.expression = "'12.5'", .text = "12.5", .money = 125000},
        {.expression = "Stamp", .stamp = "2010-03-03 09:05:07.250"},
        {.expression = "'2010-03-03 09:05:07.251'", .text = "2010-03-03 09:05:07.251", .stamp = "2010-03-03 09:05:07.251"},
        {.expression = "isnull(Name,'')", .text = "配件 9"},
        {.expression = "(select A from M)"},
        {.expression = "2147483648"},
    };
    // Each read alone, and in a block of the row's reads as a list row
    // reads its columns.
    for (const bool block : {false, true})
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expression);
        SCOPED_TRACE(block ? "in a row block" : "alone");
        auto rs = c->openRecordset(QStringLiteral("select %1 from T").arg(QString::fromUtf8(k.expression)));
        ASSERT_FALSE(rs->eof());
        const Fields& f = rs->fields();
        std::optional<Fields::RowRead> rowRead;
        if (block) rowRead.emplace(f);
        const Variant v = f[0];
        const bool none = v.isNull() || v.isEmpty();
        EXPECT_EQ(f.isNull(0), none);
        EXPECT_EQ(f.text(0), none ? QString() : v.toString());
        EXPECT_EQ(f.guid(0), readGuid(v));
        auto agree = [&](auto typed, auto general) { expectTypedReadAgrees(typed, general, none); };
        agree([&] { return f.money(0); }, [&] { return v.toCurrency(); });
        agree([&] { return f.dateTime(0); }, [&] { return v.toDateTime(); });
        agree([&] { return f.integer(0); }, [&] { return v.toInt(); });
        if (k.text) {
            EXPECT_EQ(f.text(0), QString::fromUtf8(k.text));
        }
        if (k.money) {
            EXPECT_EQ(f.money(0).raw(), *k.money);
        }
        if (k.stamp) {
            EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), f.dateTime(0)), k.stamp);
        }
        EXPECT_EQ(f.guid(0), k.guid ? id : TGUID());

        // The same reads of the row in one call, as a list row reads its
        // columns: those that convert all together, each that fails alone,
        // failing alike.
        if (block) continue;
        QString text = QStringLiteral("stale");
        TGUID guid = TGUID::create();
        Currency money = Currency::fromInt(3);
        TDateTime stamp(3);
        int integer = 3;
        int flag = 3;
        // A text into a buffer of the row's texts, after what it holds.
        TextUnits units;
        units.append(u"before");
        int length = -1;
        using K = TypedRead::Kind;
        const TypedRead reads[] = {{0, K::Text, &text},     {0, K::Guid, &guid},        {0, K::Money, &money},
                                   {0, K::DateTime, &stamp}, {0, K::Integer, &integer}, {0, K::Bool, &flag},
                                   {0, K::Units, &length, &units}};
        auto converts = [&](auto general) {
            try {
                if (!none) general();
                return true;
            } catch (const Exception&) {
                return false;
            }
        };
        const bool convert[] = {true,
                                true,
                                converts([&] { return v.toCurrency(); }),
                                converts([&] { return v.toDateTime(); }),
                                converts([&] { return v.toInt(); }),
                                converts([&] { return v.toBool(); }),
                                true};
        QVarLengthArray<TypedRead, 7> together;
        for (int r = 0; r < 7; ++r) {
            if (convert[r]) together.append(reads[r]);
            else EXPECT_THROW(f.readRow(&reads[r], 1), Exception) << r;
        }
        f.readRow(together.data(), int(together.size()));
        EXPECT_EQ(text, f.text(0));
        EXPECT_EQ(QStringView(units.data(), units.size()).toString(), QStringLiteral("before") + text);
        EXPECT_EQ(length, text.size());
        if (convert[5]) {
            EXPECT_EQ(flag, none ? 0 : int(v.toBool()));
        }
        EXPECT_EQ(guid, f.guid(0));
        if (convert[2]) {
            EXPECT_TRUE(money == f.money(0));
        }
        if (convert[3]) {
            EXPECT_TRUE(stamp == f.dateTime(0));
        }
        if (convert[4]) {
            EXPECT_EQ(integer, f.integer(0));
        }
        // A column the row has not: refused before any value is read.
        const TypedRead beyond[] = {{0, K::Text, &text}, {1, K::Text, &text}};
        text = QStringLiteral("kept");
        EXPECT_THROW(f.readRow(beyond, 2), DbError);
        EXPECT_EQ(text, QStringLiteral("kept"));
        // Reads checked against another count of columns are checked
        // again; against the row's own, the row is read.
        EXPECT_THROW(f.readRow(beyond, 2, 2), DbError);
        EXPECT_EQ(text, QStringLiteral("kept"));
        f.readRow(beyond, 1, f.count());
        EXPECT_EQ(text, f.text(0));
    }
    // An amount beyond what a double holds to the ten-thousandth stays exact
    // where the engine keeps it exact.
    if (postgres()) {
        auto rs = c->openRecordset(QStringLiteral("select A from M"));
        EXPECT_EQ(rs->fields().money(0).raw(), 9223372036854775);
    }
}

// A long list's rows repeat their values from row to row, and the typed
// reads keep their last conversion of each column: every row still reads
// its own value, whether it repeats the row before, is NULL after a value,
// has other bytes of the same length, holds another storage class (SQLite
// keeps what it is given), or is read as another type than before; also
// read apart, in portions, across the server's first portion.
TEST_P(EngineBook, TypedReadsOfRowsThatRepeatTheirValuesReadEachRowsOwn)
{
    auto c = open();
    c->execute(postgres() ? QStringLiteral("create table R (N int, V text, S timestamp(3), U uuid)")
                          : QStringLiteral("create table R (N INTEGER, V, S DATETIME, U TEXT)"));
    const char* b = "'{A0000000-0000-4000-8000-00000000000B}'";
    const char* cUpper = "'{A0000000-0000-4000-8000-00000000000C}'";
    const char* cLower = "'{a0000000-0000-4000-8000-00000000000c}'";
    struct Row {
        const char* v;
        const char* s;
        const char* u;
        bool sqliteOnly = false;
    };
    const Row rows[] = {
        {"'配件 9'", "'2010-03-03 09:05:07.250'", b},
        {"'配件 9'", "'2010-03-03 09:05:07.250'", b},
        {"null", "null", "null"},
        {"'配件 9'", "'2010-03-03 09:05:07.250'", b},
        {"'配件 8'", "'2010-03-03 09:05:07.251'", cUpper},
        {"''", "'2010-03-04 00:00:00'", cLower},
        {b, "'2010-03-04 00:00:00'", cLower},
        {b, "'2010-03-04 00:00:00'", b},
        {"7", "40240.5", "'no guid'", true},
        {"'7'", "'2010-03-04'", "'no guid'", true},
        {"7.5", "'2010-03-04 00:00:00'", "7", true},
        {"'7'", "'2010-03-04 00:00:00'", b, true},
    };
    QString fill;
    int n = 0;
    for (const Row& r : rows)
        if (!r.sqliteOnly || !postgres())
            fill += QStringLiteral("insert into R values (%1, %2, %3, %4);")
                        .arg(++n)
                        .arg(QString::fromUtf8(r.v), QString::fromLatin1(r.s), QString::fromLatin1(r.u));
    // Rows whose every value differs from the row before (the reads then
    // convert straight for a while), then the same values on, past the
    // server's first portion of rows read apart.
    for (int i = 0; i < 300; ++i) {
        const QString own = QStringLiteral("'{A0000000-0000-4000-8000-%1}'").arg(i, 12, 10, QLatin1Char('0'));
        fill += QStringLiteral("insert into R values (%1, %2, %3, %4);")
                    .arg(++n)
                    .arg(i < 40 ? QStringLiteral("'配件 %1'").arg(i) : QStringLiteral("'配件 9'"),
                         i < 40 ? QStringLiteral("'2010-03-03 09:05:%1.250'").arg(i % 60, 2, 10, QLatin1Char('0'))
                                : QStringLiteral("'2010-03-03 09:05:07.250'"),
                         i == 280 ? QStringLiteral("null") : i < 40 ? own : QString::fromLatin1(b));
    }
    c->execute(fill);

    auto agree = [](auto typed, auto general, bool none) { expectTypedReadAgrees(typed, general, none); };
    const QString select = QStringLiteral("select N, V, S, U from R order by N");
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "read apart" : "read");
        auto rs = apart ? c->openRecordsetApart(select) : c->openRecordset(select);
        int read = 0;
        for (; !rs->eof(); rs->moveNext()) {
            const Fields& f = rs->fields();
            const Fields::RowRead block(f);
            ++read;
            // Each row reads its columns in another order of types, so a
            // column is read as a text right after it was read as a date.
            for (int pass = 0; pass < 2; ++pass)
                for (int col = 1; col <= 3; ++col) {
                    SCOPED_TRACE(testing::Message() << "row " << f.integer(0) << " column " << col << " pass " << pass);
                    const Variant v = f[col];
                    const bool none = v.isNull() || v.isEmpty();
                    EXPECT_EQ(f.isNull(col), none);
                    if ((read + pass) % 2 == 0) {
                        EXPECT_EQ(f.text(col), none ? QString() : v.toString());
                        EXPECT_EQ(f.guid(col), readGuid(v));
                        agree([&] { return f.dateTime(col); }, [&] { return v.toDateTime(); }, none);
                    } else {
                        agree([&] { return f.dateTime(col); }, [&] { return v.toDateTime(); }, none);
                        EXPECT_EQ(f.guid(col), readGuid(v));
                        EXPECT_EQ(f.text(col), none ? QString() : v.toString());
                    }
                    agree([&] { return f.money(col); }, [&] { return v.toCurrency(); }, none);
                    agree([&] { return f.integer(col); }, [&] { return v.toInt(); }, none);
                }
            // The row's reads that never fail, in one call, each column
            // read as two types in turn.
            // The same texts into one buffer of the row's texts too.
            QString v1, s2, u3;
            TGUID g1, g3;
            TextUnits units;
            int lengths[3] = {-1, -1, -1};
            using K = TypedRead::Kind;
            const TypedRead reads[] = {{1, K::Text, &v1},  {3, K::Guid, &g3},
                                       {2, K::Text, &s2},  {1, K::Guid, &g1},
                                       {3, K::Text, &u3},  {1, K::Units, &lengths[0], &units},
                                       {2, K::Units, &lengths[1], &units}, {3, K::Units, &lengths[2], &units}};
            f.readRow(reads, 8);
            EXPECT_EQ(QStringView(units.data(), units.size()).toString(), v1 + s2 + u3);
            EXPECT_EQ(lengths[0], v1.size());
            EXPECT_EQ(lengths[1], s2.size());
            EXPECT_EQ(lengths[2], u3.size());
            SCOPED_TRACE(testing::Message() << "row " << f.integer(0) << " in one call");
            auto textOf = [](const Variant& v) { return v.isNull() || v.isEmpty() ? QString() : v.toString(); };
            EXPECT_EQ(v1, textOf(f[1]));
            EXPECT_EQ(g3, readGuid(f[3]));
            EXPECT_EQ(s2, textOf(f[2]));
            EXPECT_EQ(g1, readGuid(f[1]));
            EXPECT_EQ(u3, textOf(f[3]));
        }
        EXPECT_EQ(read, n);
    }
    // The plain expectations the agreement rests on.
    auto rs = c->openRecordset(QStringLiteral("select V, S, U from R where N in (2, 3, 5) order by N"));
    const Fields& f = rs->fields();
    EXPECT_EQ(f.text(0), QStringLiteral("配件 9"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), f.dateTime(1)), QStringLiteral("2010-03-03 09:05:07.250"));
    EXPECT_EQ(f.guid(2), TGUID::literal("{A0000000-0000-4000-8000-00000000000B}"));
    rs->moveNext();
    EXPECT_EQ(f.text(0), QString());
    EXPECT_EQ(f.dateTime(1), TDateTime());
    EXPECT_EQ(f.guid(2), TGUID());
    rs->moveNext();
    EXPECT_EQ(f.text(0), QStringLiteral("配件 8"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), f.dateTime(1)), QStringLiteral("2010-03-03 09:05:07.251"));
    EXPECT_EQ(f.guid(2), TGUID::literal("{A0000000-0000-4000-8000-00000000000C}"));
}

// A column of amounts: each row reads its own amount, alone and in a row's
// reads, whether it repeats the row before,
// differs from it in its last bit or sign, is NULL between two of the same,
// or fails to convert (SQLite keeps an infinity) twice in a row and then
// repeats the amount before it.
TEST_P(EngineBook, AmountsThatRepeatFromRowToRowReadEachRowsOwn)
{
    auto c = open();
    c->execute(postgres() ? QStringLiteral("create table A (N int, A numeric(19,4))")
                          : QStringLiteral("create table A (N INTEGER, A REAL)"));
    struct Row {
        const char* amount;
        bool sqliteOnly = false;
    };
    const Row rows[] = {{"15"},      {"15"},         {"700.5"},  {"0.1"},          {"0.1"},     {"0"},
                        {"-0.0", true}, {"0"},       {"null"},   {"15"},           {"15.0001"}, {"15"},
                        {"-2.675"},  {"-2.675"},     {"1e999", true}, {"1e999", true}, {"-2.675"}, {"2.675"}};
    QString fill;
    int n = 0;
    for (const Row& r : rows)
        if (!r.sqliteOnly || !postgres())
            fill += QStringLiteral("insert into A values (%1, %2);").arg(++n).arg(QString::fromLatin1(r.amount));
    c->execute(fill);
    auto rs = c->openRecordset(QStringLiteral("select N, A, A from A order by N"));
    int read = 0;
    for (; !rs->eof(); rs->moveNext()) {
        ++read;
        const Fields& f = rs->fields();
        SCOPED_TRACE(testing::Message() << "row " << f.integer(0));
        const Variant v = f[1];
        const bool none = v.isNull() || v.isEmpty();
        expectTypedReadAgrees([&] { return f.money(1); }, [&] { return v.toCurrency(); }, none);
        Currency money = Currency::fromInt(3);
        const TypedRead read1[] = {{2, TypedRead::Kind::Money, &money}};
        expectTypedReadAgrees(
            [&] {
                f.readRow(read1, 1);
                return money;
            },
            [&] { return v.toCurrency(); }, none);
    }
    EXPECT_EQ(read, n);
}

// The GUIDs of G's column U (stored: each row's text, NULL for an empty
// one), read once a row in a row's typed read as a list's read takes them,
// in one read and apart, each the GUID `want` makes of the row's text.
void expectGuidsReadOnceARow(Connection& c, const QStringList& stored, const std::function<TGUID(const QString&)>& want)
{
    QString fill;
    for (int i = 0; i < stored.size(); ++i)
        fill += QStringLiteral("insert into G values (%1, %2);")
                    .arg(i)
                    .arg(stored[i].isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + stored[i] + QLatin1Char('\''));
    c.execute(fill);
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "read apart" : "read");
        const QString select = QStringLiteral("select N, U from G order by N");
        auto rs = apart ? c.openRecordsetApart(select) : c.openRecordset(select);
        int read = 0;
        for (; !rs->eof(); rs->moveNext(), ++read) {
            ASSERT_LT(read, stored.size());
            TGUID g = TGUID::create();
            const TypedRead reads[] = {{1, TypedRead::Kind::Guid, &g}};
            rs->fields().readRow(reads, 1);
            ASSERT_EQ(g, want(stored[read])) << "row " << read << " " << stored[read].toStdString();
            EXPECT_EQ(rs->fields().guid(1), g) << "row " << read << ", read alone";
        }
        EXPECT_EQ(read, stored.size());
    }
}

// A list's read takes each GUID column once a row: a column whose GUIDs
// keep changing (the rows' own IDs) and then repeat, change again, turn NULL
// or come back to an older one, long after the reads have stopped comparing
// the column with its last value for a while and started again, still reads
// each row's own GUID.
TEST_P(EngineBook, AGuidColumnReadOnceARowReadsEachRowsOwnThoughItsGuidsKeepChanging)
{
    auto c = open();
    c->execute(postgres() ? QStringLiteral("create table G (N int, U uuid)") : QStringLiteral("create table G (N INTEGER, U TEXT)"));
    auto own = [](int i) { return QStringLiteral("{A0000000-0000-4000-8000-%1}").arg(i, 12, 10, QLatin1Char('0')); };
    const QString b = QStringLiteral("{B0000000-0000-4000-8000-00000000000B}");
    // From row to row: the stretches of GUIDs, each from its first row on.
    struct Stretch {
        int from;
        const char* what;  // "own", "b", "null", "lower b", "first"
    };
    const Stretch stretches[] = {{0, "own"},    {30, "b"},     {600, "own"},  {610, "null"}, {615, "b"},
                                 {1500, "lower b"}, {1510, "first"}, {1520, "b"}, {2700, "own"}, {2720, "b"}};
    const int rows = 2800;
    QStringList expected;
    for (int i = 0, s = 0; i < rows; ++i) {
        while (s + 1 < int(std::size(stretches)) && stretches[s + 1].from <= i) ++s;
        const QByteArray what(stretches[s].what);
        expected << (what == "own" ? own(i) : what == "b" ? b : what == "lower b" ? b.toLower()
                     : what == "first" ? own(0) : QString());
    }
    // Qt's own reading of the stored text, apart from the engine's.
    expectGuidsReadOnceARow(*c, expected, [](const QString& text) {
        return text.isEmpty() ? TGUID() : TGUID::fromQUuid(QUuid::fromString(text));
    });
}

// A GUID column's rows that differ from the row before in one character
// alone, at each of the 38 places, read as their own: another digit makes
// another GUID, anything else in a dash's or a brace's place no GUID (the
// null one), and the row after, the same as two rows before, reads as that
// one again.
TEST_P(EngineBook, AGuidColumnReadOnceARowTellsTextsApartByAnyOneCharacter)
{
    auto c = open();
    c->execute(QStringLiteral("create table G (N int, U %1)").arg(postgres() ? QStringLiteral("varchar(40)") : QStringLiteral("TEXT")));
    const QString base = QStringLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    QStringList stored;
    for (int at = 0; at < base.size(); ++at) {
        QString changed = base;
        const QChar was = base[at];
        changed[at] = was == u'{' || was == u'}' || was == u'-' ? QLatin1Char('x') : was == u'F' ? QLatin1Char('0') : QLatin1Char('F');
        stored << base << changed << base << changed << changed;
    }
    // Qt's own reading of the stored text, apart from the engine's.
    expectGuidsReadOnceARow(*c, stored, [](const QString& text) {
        const bool braced = text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')) && text.count(u'-') == 4;
        return braced ? TGUID::fromQUuid(QUuid::fromString(text)) : TGUID();
    });
}

// A list's read takes each row's texts and stamps once a row and compares
// them with the column's last ones: rows that differ from the row before in
// one character alone, at each place of texts of lengths about the compare's
// words (ASCII and Chinese, up to past the longest kept), stamps in each
// stored form with each digit changed (another stamp, or none), NULL and
// empty between, read as their own in a row's typed read and alone, in one
// read and apart, as Qt reads the text and the general value converts.
TEST_P(EngineBook, TextsAndStampsReadOnceARowTellRowsApartByAnyOneCharacter)
{
    auto c = open();
    c->execute(postgres() ? QStringLiteral("create table X (N int, V text, S timestamp(3))")
                          : QStringLiteral("create table X (N INTEGER, V TEXT, S DATETIME)"));
    // Each text, then the same with one character changed, in turn at each place.
    QStringList texts;
    auto changedAtEach = [&texts](const QString& base) {
        for (int at = 0; at < base.size(); ++at) {
            QString changed = base;
            changed[at] = base[at] == u'x' ? QChar(u'y') : base[at] == u'件' ? QChar(u'牌') : QChar(u'x');
            texts << base << changed << base << changed << changed << QString() << changed;
        }
    };
    for (const int length : {1, 3, 4, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 63, 64, 65, 70})
        changedAtEach(QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-=+*%$#@").left(length));
    // Three bytes a character: 21 of them is 63 bytes, 22 past the longest kept.
    for (const int length : {1, 2, 3, 5, 6, 11, 21, 22})
        changedAtEach(QStringLiteral("配件滤清器等种类客户供货商仓库单据编号金额数量备注").left(length));
    QStringList stamps;
    for (const char* base : {"2010-03-03 09:05:07.250", "2010-03-03 09:05:07", "2010-03-03 09:05", "2010-03-03"}) {
        const QString b = QString::fromLatin1(base);
        for (int at = 0; at < b.size(); ++at) {
            if (!b[at].isDigit()) continue;
            QString changed = b;
            changed[at] = b[at] == u'1' ? QChar(u'2') : QChar(u'1');
            // A month 13 is no stamp: SQLite keeps it, the server refuses it.
            TDateTime valid;
            if (postgres() && !TryStrToDateTime(changed, valid)) continue;
            stamps << b << changed << b << changed << changed << QString() << changed;
        }
    }
    const int rows = int(qMax(texts.size(), stamps.size()));
    auto quoted = [](const QStringList& list, int i) {
        return i >= list.size() || list[i].isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + list[i] + QLatin1Char('\'');
    };
    QString fill;
    for (int i = 0; i < rows; ++i)
        fill += QStringLiteral("insert into X values (%1, %2, %3);").arg(i).arg(quoted(texts, i), quoted(stamps, i));
    c->execute(fill);
    // A text and a stamp that are no stamp, on SQLite, which keeps what it
    // is given; an empty text.
    if (!postgres())
        c->execute(QStringLiteral("insert into X values (%1, '', '2010-03-03 09:05:07+08:00');"
                                  "insert into X values (%2, '', '2010-03-03 09:05:07+08:00');"
                                  "insert into X values (%3, 'x', 'no stamp');")
                       .arg(rows)
                       .arg(rows + 1)
                       .arg(rows + 2));
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "read apart" : "read");
        const QString select = QStringLiteral("select N, V, S from X order by N");
        auto rs = apart ? c->openRecordsetApart(select) : c->openRecordset(select);
        int read = 0;
        for (; !rs->eof(); rs->moveNext(), ++read) {
            const Fields& f = rs->fields();
            SCOPED_TRACE(testing::Message() << "row " << read);
            const QString want = f[1].isNull() ? QString() : f[1].toString();
            if (read < texts.size()) {
                ASSERT_EQ(want, texts[read]);
            }
            TextUnits units;
            units.append(u"before");
            int length = -1;
            const TypedRead reads[] = {{1, TypedRead::Kind::Units, &length, &units}};
            f.readRow(reads, 1);
            ASSERT_EQ(QStringView(units.data(), units.size()).toString(), QStringLiteral("before") + want);
            EXPECT_EQ(length, want.size());
            const Variant v = f[2];
            const bool none = v.isNull() || v.isEmpty();
            TDateTime stamp(3);
            const TypedRead stampRead[] = {{2, TypedRead::Kind::DateTime, &stamp}};
            expectTypedReadAgrees(
                [&] {
                    f.readRow(stampRead, 1);
                    return stamp;
                },
                [&] { return v.toDateTime(); }, none);
            expectTypedReadAgrees([&] { return f.dateTime(2); }, [&] { return v.toDateTime(); }, none);
        }
        EXPECT_EQ(read, rows + (postgres() ? 0 : 3));
    }
}

// A text that looks like a stamp stays the text it is, to the last digit,
// when read through an expression; a date read through one stays a date.
TEST_P(EngineBook, OnlyDateExpressionsReadAsDates)
{
    auto c = open();
    c->execute(QStringLiteral("insert into T(IID,Name,Stamp) values ('{A}','2010-03-03 09:05:07.251','2010-03-03 09:05:07.250')"));
    struct Case {
        const char* expression;
        bool date;
    };
    const Case cases[] = {
        {"isnull(Name,'')", false},
        {"isnull(Name,'') as N", false},
        {"max(Name)", false},
        {"(select Name from T)", false},
        {"Name", false},
        {"Stamp", true},
        {"max(Stamp)", true},
        {"(select max(Stamp) from T) Last", true},
        {"getdate()", true},
        {"DATEADD(day,1,Stamp) as Tomorrow", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expression);
        const Variant v = value(*c, QStringLiteral("select %1 from T").arg(QString::fromLatin1(k.expression)));
        if (k.date) {
            EXPECT_EQ(v.type(), VarType::Date);
        } else {
            EXPECT_EQ(v.type(), VarType::String);
            EXPECT_EQ(v.toString(), QStringLiteral("2010-03-03 09:05:07.251"));
        }
    }
}

// getdate() is the local time to the millisecond, the precision stored: a
// stamp written and read back compares equal to the literal of what was read.
TEST_P(EngineBook, GetdateStampsLocalTimeToTheMillisecond)
{
    auto c = open();
    c->execute(QStringLiteral("insert into T(IID,Stamp) values ('{1}', getdate())"));
    const Variant stamp = value(*c, QStringLiteral("select Stamp from T"));
    ASSERT_EQ(stamp.type(), VarType::Date);
    EXPECT_LT(std::abs((stamp.toDateTime().value - Now().value) * 86400.0), 60.0);
    const QString literal = c->literals().dateTime(stamp.toDateTime());
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from T where Stamp=%1").arg(literal)).toInt(), 1);
    // One statement stamps every row alike, as SQL Server reads getdate() once.
    c->execute(QStringLiteral("insert into T(IID) values ('{2}');insert into T(IID) values ('{3}')"));
    c->execute(QStringLiteral("update T set Stamp=getdate()"));
    EXPECT_EQ(value(*c, QStringLiteral("select count(distinct Stamp) from T")).toInt(), 1);
}

TEST_P(EngineBook, TopAndDateFunctionsRunOnTheEngine)
{
    auto c = open();
    c->execute(QStringLiteral("insert into T(IID,Stamp) values ('{1}','2011-08-01 23:59:00.000');"
                              "insert into T(IID,Stamp) values ('{2}','2011-08-02 00:01:00.000')"));
    EXPECT_EQ(value(*c, QStringLiteral("select top 1 IID from T order by IID desc")).toString(), QStringLiteral("{2}"));
    EXPECT_EQ(value(*c, QStringLiteral("select DateDiff(d,(select Stamp from T where IID='{1}'),(select Stamp from T where IID='{2}'))")).toInt(), 1);
    EXPECT_EQ(value(*c, QStringLiteral("select DATEDIFF(mi,(select Stamp from T where IID='{1}'),(select Stamp from T where IID='{2}'))")).toInt(), 2);
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn"), value(*c, QStringLiteral("select DATEADD(day,-1,Stamp) from T where IID='{1}'")).toDateTime()),
              QStringLiteral("2011-07-31 23:59"));
    EXPECT_EQ(value(*c, QStringLiteral("select count(1) from T where isnull(Name,'z')='z'")).toInt(), 2);
    EXPECT_THROW(value(*c, QStringLiteral("select DateDiff(fortnight,Stamp,Stamp) from T")), DbError);
}

// The date parts the engines count alike (SQL Server counts boundaries).
TEST_P(EngineBook, DateDiffAndDateAddAgreeWithTheReference)
{
    auto c = open();
    struct Case {
        const char* part;
        const char* a;
        const char* b;
        int diff;
    };
    const Case cases[] = {
        {"yy", "2010-12-31 23:59:59.999", "2011-01-01 00:00:00.000", 1},
        {"month", "2011-01-31 00:00:00.000", "2011-02-01 00:00:00.000", 1},
        {"dd", "2011-02-27 00:00:00.000", "2011-03-01 00:00:00.000", 2},
        {"day", "2011-08-02 00:00:00.000", "2011-08-01 23:00:00.000", -1},
        {"hh", "2011-01-01 10:59:00.000", "2011-01-01 11:00:00.000", 1},
        {"minute", "2011-08-01 23:30:00.000", "2011-08-02 00:30:00.000", 60},
        {"ss", "2011-01-01 10:59:59.900", "2011-01-01 11:00:00.000", 1},
        {"ms", "2011-01-01 10:59:59.900", "2011-01-01 11:00:00.005", 105},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.part);
        const QString a = c->literals().dateTime(StrToDateTime(QString::fromLatin1(k.a)));
        const QString b = c->literals().dateTime(StrToDateTime(QString::fromLatin1(k.b)));
        EXPECT_EQ(value(*c, QStringLiteral("select DateDiff(%1,%2,%3)").arg(QString::fromLatin1(k.part), a, b)).toInt(), k.diff);
    }
    const QString jan31 = c->literals().dateTime(EncodeDateTime(2011, 1, 31, 8, 0, 0, 5));
    const auto added = [&](const char* part, int n) {
        return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"),
                              value(*c, QStringLiteral("select DateAdd(%1,%2,%3)").arg(QString::fromLatin1(part)).arg(n).arg(jan31)).toDateTime());
    };
    EXPECT_EQ(added("m", 1), QStringLiteral("2011-02-28 08:00:00.005"));
    EXPECT_EQ(added("day", -31), QStringLiteral("2010-12-31 08:00:00.005"));
    EXPECT_EQ(added("mi", 90), QStringLiteral("2011-01-31 09:30:00.005"));
    EXPECT_EQ(added("ms", 995), QStringLiteral("2011-01-31 08:00:01.000"));
}

// A batch with ";" inside a quoted XML text whose third statement fails
// leaves no row of the batch behind.
TEST_P(EngineBook, FailingBatchRollsBackEntirely)
{
    auto c = open();
    const QString batch = QStringLiteral(
        "SET XACT_ABORT ON\r\nBEGIN TRAN\r\n"
        "insert into T(IID,Name) values ('{1}','<a x=\"1;2\">;</a>');\r\n"
        "insert into L(VIID,Note) values ('{1}','made')\r\n"
        "insert into T(IID,Name) values ('{1}','duplicate');\r\n"
        "\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF");
    EXPECT_THROW(c->execute(batch), DbError);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from T")).toInt(), 0);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L")).toInt(), 0);
    // The connection is usable afterwards: no transaction was left open.
    EXPECT_EQ(c->execute(QStringLiteral("insert into L(VIID) values ('x')")), 1);
    EXPECT_EQ(value(*open(), QStringLiteral("select count(*) from L")).toInt(), 1);
}

TEST_P(EngineBook, BatchLeavingItsTransactionOpenSavesNothing)
{
    auto c = open();
    EXPECT_THROW(c->execute(QStringLiteral("BEGIN TRAN\r\ninsert into L(VIID) values ('x')")), DbError);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L")).toInt(), 0);
    // A COMMIT without its BEGIN is an error, as on SQL Server, after the
    // statements before it have run on their own.
    EXPECT_THROW(c->execute(QStringLiteral("insert into L(VIID) values ('y')\r\nCOMMIT TRAN")), DbError);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L")).toInt(), 1);
}

TEST_P(EngineBook, NestedTransactionsCommitWithTheOutermost)
{
    auto c = open();
    EXPECT_EQ(c->execute(QStringLiteral("BEGIN TRAN\r\ninsert into L(VIID) values ('a')\r\nBEGIN TRAN\r\n"
                                        "insert into L(VIID) values ('b')\r\nCOMMIT TRAN\r\nCOMMIT TRAN")),
              2);
    EXPECT_THROW(c->execute(QStringLiteral("BEGIN TRAN\r\ninsert into L(VIID) values ('c')\r\nBEGIN TRAN\r\n"
                                           "insert into L(VIID) values ('d')\r\nCOMMIT TRAN\r\ninsert into Nowhere values (1)\r\nCOMMIT TRAN")),
                 DbError);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L")).toInt(), 2);
}

// A write begun early holds the book's write lock from the first read on:
// another connection's write waits until the batch that follows commits (or
// until the write is undone), and the batch commits what it wrote with the
// early transaction, whatever ends it.
TEST_P(EngineBook, AWriteBegunEarlyIsEndedByTheNextBatch)
{
    struct Case {
        const char* name;
        const char* between;  // run between the read and the end, in the transaction
        const char* batch;    // the batch that follows; none: the write is undone
        int rowsLeft;         // of L, by the first connection
    };
    const Case cases[] = {
        {"committed by the batch", "", "BEGIN TRAN\r\ninsert into L(VIID) values ('a')\r\nCOMMIT TRAN", 1},
        {"a statement between commits with it", "insert into L(VIID) values ('x')",
         "BEGIN TRAN\r\ninsert into L(VIID) values ('a')\r\nCOMMIT TRAN", 2},
        {"undone without a batch", "insert into L(VIID) values ('x')", nullptr, 0},
        {"undone by the failing batch", "insert into L(VIID) values ('x')",
         "BEGIN TRAN\r\ninsert into L(VIID) values ('a')\r\ninsert into Nowhere values (1)\r\nCOMMIT TRAN", 0},
    };
    auto a = open();
    auto b = open();
    // Asks the server whether b waits.
    auto watcher = open();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        a->execute(QStringLiteral("delete from L"));
        a->beginWrite();
        EXPECT_EQ(value(*a, QStringLiteral("select count(*) from L")).toInt(), 0);
        // A second write cannot begin inside the first.
        EXPECT_THROW(a->beginWrite(), DbError);
        if (*k.between) a->execute(QString::fromLatin1(k.between));
        std::atomic<bool> written{false};
        testdb::LockWaitWatch watch;
        std::thread other([&] {
            b->execute(QStringLiteral("BEGIN TRAN\r\ninsert into L(VIID) values ('b')\r\nCOMMIT TRAN"));
            written = true;
        });
        EXPECT_TRUE(testsupport::holdsWithin(60, [&] {
            return written ||
                   (postgres() ? value(*watcher, QString::fromLatin1(testdb::LockWaitWatch::kOthersWaitForLock)).toInt() > 0
                               : watch.busy());
        })) << "the other write neither ended nor waited for a lock within 60 s";
        EXPECT_FALSE(written) << "the other write waits for the lock";
        if (k.batch) {
            try {
                a->execute(QString::fromLatin1(k.batch));
            } catch (const DbError&) {
            }
        } else {
            a->rollback();
        }
        watch.released();
        other.join();
        EXPECT_TRUE(written);
        EXPECT_EQ(value(*b, QStringLiteral("select count(*) from L where VIID<>'b'")).toInt(), k.rowsLeft);
        EXPECT_EQ(value(*b, QStringLiteral("select count(*) from L where VIID='b'")).toInt(), 1);
        // Nothing is left open: a later batch commits on its own.
        a->execute(QStringLiteral("BEGIN TRAN\r\ninsert into L(VIID) values ('c')\r\nCOMMIT TRAN"));
        EXPECT_EQ(value(*b, QStringLiteral("select count(*) from L where VIID='c'")).toInt(), 1);
    }
}

TEST_P(EngineBook, ExecuteCountsChangedRows)
{
    auto c = open();
    EXPECT_EQ(c->execute(QStringLiteral("insert into L(VIID) values ('a');insert into L(VIID) values ('b')")), 2);
    EXPECT_EQ(c->execute(QStringLiteral("update L set Note='n'")), 2);
    EXPECT_EQ(c->execute(QStringLiteral("update L set Note='n' where VIID='none'")), 0);
    EXPECT_EQ(c->execute(QStringLiteral("select count(*) from L")), 0);
    EXPECT_EQ(c->execute(QStringLiteral("SET XACT_ABORT ON\r\nBEGIN TRAN\r\ndelete from L where VIID='a';\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF")), 1);
}

// @@ROWCOUNT: the rows the latest insert, update or delete of the session
// changed, whatever came between (a select counts nothing).
TEST_P(EngineBook, RowCountReadsTheLatestChange)
{
    auto c = open();
    c->execute(QStringLiteral("insert into L(VIID) values ('a');insert into L(VIID) values ('b')"));
    const struct {
        const char* batch;
        int rows;
    } cases[] = {
        {"update L set Note='n';select @@ROWCOUNT", 2},
        {"update L set Note='n' where VIID='none';select @@ROWCOUNT", 0},
        {"delete from L where VIID='a';select count(*) from L;select @@ROWCOUNT", 1},
        {"insert into L(VIID) values ('c');select @@ROWCOUNT+@@ROWCOUNT", 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.batch);
        EXPECT_EQ(value(*c, QString::fromLatin1(k.batch)).toInt(), k.rows);
    }
    EXPECT_EQ(value(*c, QStringLiteral("select '@@ROWCOUNT'")).toString(), QStringLiteral("@@ROWCOUNT"));
}

// A "--" comment ended by a carriage return alone: each engine reads it its
// own way (SQLite to the next line feed, PostgreSQL to the carriage
// return), and the statement it runs is the one the translator saw.
TEST_P(EngineBook, ACommentEndedByACarriageReturnReadsAsTheEngineReadsIt)
{
    auto c = open();
    c->execute(QStringLiteral("insert into L(VIID) values ('a');insert into L(VIID) values ('b');"
                              "insert into L(VIID) values ('c')"));
    const Variant n = value(*c, QStringLiteral("select count(*) from L -- all\rwhere VIID='a'"));
    EXPECT_EQ(n.toInt(), postgres() ? 1 : 3);
}

TEST_P(EngineBook, EventsReportEachCommand)
{
    auto c = open();
    QList<int> seen;
    int owner = 0;
    c->setExecuteCompleteHandler(&owner, [&](EventStatus s) { seen << s; });
    c->execute(QStringLiteral("insert into L(VIID) values ('a')"));
    EXPECT_THROW(c->execute(QStringLiteral("insert into Nowhere values (1)")), DbError);
    EXPECT_TRUE(c->errors().value(0).contains(QStringLiteral("Nowhere"), Qt::CaseInsensitive)) << c->errors().value(0).toStdString();
    c->openRecordset(QStringLiteral("select 1"));
    EXPECT_EQ(seen, (QList<int>{StatusOK, StatusErrorsOccurred, StatusOK}));
    EXPECT_TRUE(c->errors().isEmpty());
    int other = 0;
    c->releaseHandlers(&other);  // not the owner: stays
    c->execute(QStringLiteral("select 1"));
    EXPECT_EQ(seen.size(), 4);
    c->releaseHandlers(&owner);
    c->execute(QStringLiteral("select 1"));
    EXPECT_EQ(seen.size(), 4);
}

// Two connections to one book: the second sees the first's committed rows,
// not its uncommitted ones.
TEST_P(EngineBook, SecondConnectionSeesCommittedRows)
{
    auto a = open();
    auto b = open();
    a->execute(QStringLiteral("insert into L(VIID) values ('one')"));
    EXPECT_EQ(value(*b, QStringLiteral("select count(*) from L")).toInt(), 1);
    a->execute(QStringLiteral("BEGIN TRAN\r\ninsert into L(VIID) values ('two')\r\nCOMMIT TRAN"));
    EXPECT_EQ(value(*b, QStringLiteral("select count(*) from L")).toInt(), 2);
}

TEST_P(EngineBook, BackgroundExecuteIsPolledAndCancelled)
{
    auto c = open();
    int owner = 0;
    QList<int> seen;
    c->setExecuteCompleteHandler(&owner, [&](EventStatus s) { seen << s; });
    c->beginExecute(QStringLiteral("SET XACT_ABORT ON\r\nBEGIN TRAN\r\ninsert into L(VIID) values ('gone');\r\n"
                                   "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n) SELECT count(*) FROM n;\r\n"
                                   "COMMIT TRAN\r\nSET XACT_ABORT OFF"));
    EXPECT_TRUE(c->state() & StateExecuting);
    c->cancel();
    c->waitForWork(-1);
    EXPECT_EQ(c->state(), StateOpen);
    EXPECT_EQ(seen, QList<int>{StatusCancel});
    EXPECT_EQ(c->errors().value(0), QStringLiteral("Operation cancelled."));
    // Statements run again afterwards, and the stopped batch left nothing.
    EXPECT_EQ(value(*c, QStringLiteral("select 5")).toInt(), 5);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L")).toInt(), 0);
}

// A list's rows are read in blocks of a row's columns on a thread of its
// own while the connection runs a batch in the background on its worker
// thread: every row reads whole and right, the batch completes, and neither
// waits on the other for good.
TEST_P(EngineBook, RowsAreReadInBlocksWhileABatchRunsInTheBackground)
{
    constexpr int kRows = 3000;
    auto c = open();
    c->execute(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x+1 FROM n WHERE x<%1) "
                              "insert into T(IID,Name,Amount) select '{A0000000-0000-4000-8000-' || "
                              "(100000000000 + x) || '}', 'n' || x, x + 0.25 from n")
                   .arg(kRows - 1));
    auto rs = c->openRecordset(QStringLiteral("select IID, Name, Amount from T order by Amount"));
    c->beginExecute(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x+1 FROM n WHERE x<49999) "
                                   "insert into L(VIID, Note) select 'v' || x, 'note' from n"));
    int read = 0, wrong = 0;
    std::thread reader([&] {
        for (; !rs->eof(); rs->moveNext(), ++read) {
            const Fields& f = rs->fields();
            const Fields::RowRead block(f);
            const QString id = QStringLiteral("{A0000000-0000-4000-8000-%1}").arg(100000000000LL + read);
            const bool right = f.guid(0) == TGUID::fromString(id) && f.text(1) == QStringLiteral("n%1").arg(read) &&
                               f.money(2) == Currency::fromDouble(read + 0.25);
            wrong += right ? 0 : 1;
        }
    });
    reader.join();
    c->waitForWork(-1);
    EXPECT_EQ(c->state(), StateOpen);
    EXPECT_EQ(c->errors(), QStringList());
    EXPECT_EQ(read, kRows);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L")).toInt(), 50000);
}

TEST_P(EngineBook, BackgroundOpenIsPolled)
{
    Connection c(address());
    c.beginOpen();
    c.waitForWork(-1);
    EXPECT_EQ(c.state(), StateOpen);
}

TEST_P(EngineBook, ProceduresRunInsideTheCallersTransaction)
{
    registerProcedure(QStringLiteral("Pro_Test_Stamp"), [](Session& s, const ProcedureArgs& args) {
        const QString id = procedureArg(args, QStringLiteral("@PeriodIID")).toString();
        s.execute(QStringLiteral("update L set Note=%1").arg(s.literals().text(id)));
        if (s.queryValue(QStringLiteral("select count(*) from L")).toInt() == 0) throw DbError(QStringLiteral("nothing to stamp"));
    });
    auto c = open();
    c->execute(QStringLiteral("insert into L(VIID) values ('a')"));
    EXPECT_EQ(c->execute(QStringLiteral("Exec   dbo.Pro_Test_Stamp @PeriodIID='{P1}'")), 1);
    EXPECT_EQ(value(*c, QStringLiteral("select Note from L")).toString(), QStringLiteral("{P1}"));
    // A failing statement after the call undoes the procedure's work too.
    EXPECT_THROW(c->execute(QStringLiteral("SET XACT_ABORT ON\r\nBEGIN TRAN\r\nExec dbo.Pro_Test_Stamp @PeriodIID='{P2}'\r\n"
                                           "insert into Nowhere values (1);\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF")),
                 DbError);
    EXPECT_EQ(value(*c, QStringLiteral("select Note from L")).toString(), QStringLiteral("{P1}"));
    // A procedure that fails fails the batch.
    c->execute(QStringLiteral("delete from L"));
    EXPECT_THROW(c->execute(QStringLiteral("Exec Pro_Test_Stamp @PeriodIID='{P3}'")), DbError);
    EXPECT_THROW(c->execute(QStringLiteral("Exec Pro_Unknown")), DbError);
    unregisterProcedure(QStringLiteral("Pro_Test_Stamp"));
}

// A routine's statements run in the session's own server process, never
// shared among parallel workers (each a process started for the statement),
// called alone or in a transaction, ending or failing; afterwards the
// session plans as before: at once when called alone, at the transaction's
// end otherwise.
TEST_P(EngineBook, ARoutineRunsNoParallelWorkersAndLeavesTheSessionAsItWas)
{
    if (!postgres()) GTEST_SKIP() << "SQLite plans no parallel workers";
    QString inside;
    bool fail = false;
    registerProcedure(QStringLiteral("Pro_Test_Workers"), [&](Session& s, const ProcedureArgs&) {
        inside = s.queryValue(QStringLiteral("select current_setting('max_parallel_workers_per_gather')")).toString();
        if (fail) throw DbError(QStringLiteral("the routine fails"));
    });
    auto c = open();
    const QString setting = QStringLiteral("select current_setting('max_parallel_workers_per_gather')");
    const QString before = value(*c, setting).toString();
    ASSERT_NE(before, QStringLiteral("0"));
    const struct {
        const char* name;
        QString batch;
        bool fails;
    } cases[] = {
        {"called alone", QStringLiteral("Exec Pro_Test_Workers"), false},
        {"called alone, failing", QStringLiteral("Exec Pro_Test_Workers"), true},
        {"in a transaction", QStringLiteral("BEGIN TRAN\r\nExec Pro_Test_Workers\r\nCOMMIT TRAN"), false},
        {"in a transaction, failing", QStringLiteral("BEGIN TRAN\r\nExec Pro_Test_Workers\r\nCOMMIT TRAN"), true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        inside.clear();
        fail = k.fails;
        if (k.fails) {
            EXPECT_THROW(c->execute(k.batch), DbError);
        } else {
            EXPECT_NO_THROW(c->execute(k.batch));
        }
        EXPECT_EQ(inside, QStringLiteral("0"));
        EXPECT_EQ(value(*c, setting).toString(), before);
    }
    unregisterProcedure(QStringLiteral("Pro_Test_Workers"));
}

// A routine that runs longer than the command's time-out is stopped, and
// names why, unless it lifted the time-out (a month-end closing does: it
// takes as long as the book is big); one that fails with any exception of
// its own names its cause too, run at once or in the background.
TEST_P(EngineBook, ARoutineOutlivesTheTimeOutItLiftsAndEveryFailureNamesItsCause)
{
    // SQLite's clock is the program's tick count, moved on as the statement
    // runs; the server's is its own: a statement sleeps past the second.
    // The function stays registered after the test: it moves only a clock
    // the running test has put in place.
    static plat::ManualClock* clock = nullptr;
    static int ticks = 0;
    plat::ManualClock testClock;
    clock = &testClock;
    registerScalarFunction(QStringLiteral("tick_routine_clock"), 0, [](Session&, const QList<Variant>&) {
        if (++ticks == 100 && clock) clock->advance(6000);
        return Variant(0);
    });
    const QString longStatement =
        postgres() ? QStringLiteral("select pg_sleep(1.5)")
                   : QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<200000) "
                                    "SELECT count(tick_routine_clock()) FROM n");
    bool lift = false;
    registerProcedure(QStringLiteral("Pro_Test_Long"), [&](Session& s, const ProcedureArgs&) {
        if (lift) s.liftTimeout();
        s.execute(QStringLiteral("insert into L(VIID) values ('long')"));
        s.query(longStatement);
    });
    registerProcedure(QStringLiteral("Pro_Test_Throws"), [](Session&, const ProcedureArgs&) {
        throw std::runtime_error("the routine ran out of room");
    });
    const QString wrapped = QStringLiteral("SET XACT_ABORT ON\r\nBEGIN TRAN\r\nExec dbo.%1\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF");
    const struct {
        const char* name;
        const char* procedure;
        bool lift, background;
        const char* error;  // empty: it succeeds
    } cases[] = {
        {"past the time-out", "Pro_Test_Long", false, false, "Query timeout expired."},
        {"past the time-out it lifted", "Pro_Test_Long", true, false, ""},
        {"past the time-out it lifted, in the background", "Pro_Test_Long", true, true, ""},
        {"an exception of its own", "Pro_Test_Throws", false, false, "the routine ran out of room"},
        {"an exception of its own, in the background", "Pro_Test_Throws", false, true, "the routine ran out of room"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto conn = open();  // functions reach connections opened after registering
        conn->setCommandTimeout(1);
        conn->execute(QStringLiteral("delete from L"));
        lift = c.lift;
        ticks = 0;
        bool failed = false;
        const QString batch = wrapped.arg(QString::fromLatin1(c.procedure));
        if (c.background) {
            const uint64_t work = conn->beginExecute(batch);
            conn->waitForWork(-1);
            failed = conn->executeOutcome(work).failed;
        } else {
            try {
                conn->execute(batch);
            } catch (const std::exception&) {
                failed = true;
            }
        }
        EXPECT_EQ(failed, *c.error != 0);
        EXPECT_EQ(conn->errors().join(u'|'), QString::fromUtf8(c.error));
        EXPECT_EQ(value(*conn, QStringLiteral("select count(*) from L")).toInt(), *c.error ? 0 : 1);
        // The connection's own time-out holds for the next command.
        if (postgres()) {
            EXPECT_EQ(value(*conn, QStringLiteral("show statement_timeout")).toString(), QStringLiteral("1s"));
        }
    }
    unregisterProcedure(QStringLiteral("Pro_Test_Long"));
    unregisterProcedure(QStringLiteral("Pro_Test_Throws"));
    clock = nullptr;
}

TEST_P(EngineBook, RecordsetOutlivesItsConnection)
{
    auto c = open();
    c->execute(QStringLiteral("insert into L(VIID) values ('a');insert into L(VIID) values ('b')"));
    auto rs = c->openRecordset(QStringLiteral("select VIID from L order by VIID"));
    c->close();
    c.reset();
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->fields()[0].toString(), QStringLiteral("a"));
    rs->moveNext();
    EXPECT_EQ(rs->fields()[0].toString(), QStringLiteral("b"));
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
}

// The rows of a select as texts, a row a text: at most `most` of them
// (all when negative), the record set left on the next.
QStringList rowTexts(Recordset& rs, int most = -1)
{
    QStringList rows;
    for (; !rs.eof() && most != 0; rs.moveNext(), --most) {
        QStringList row;
        for (const Variant& v : rs.fields().values()) row << v.toString();
        rows << row.join(u'|');
    }
    return rows;
}

// The sessions apart the lists read on, opened ahead (prepareApart) and
// taken ready or waited for, give what the book's own session gives: the
// rows as they are when a list is read (those written after the opening
// too), a second list read while the first reads on its own rows and the
// first the rows of its start, and a list after a log-off (the sessions
// kept closed) as well.
TEST_P(EngineBook, ListsReadOnSessionsOpenedAheadGiveTheRowsTheBookHasThen)
{
    auto c = open();
    QString fill;
    // Past the first portion a session apart sends: the first list reads on.
    for (int i = 0; i < 600; ++i)
        fill += QStringLiteral("insert into L (VIID, Note) values ('v%1', 'n%2');").arg(i, 4, 10, QLatin1Char('0')).arg(i % 7);
    c->execute(fill);
    const QString select = QStringLiteral("select VIID, Note from L order by VIID");
    auto own = [&] { return rowTexts(*c->openRecordset(select)); };
    c->prepareApart();
    EXPECT_EQ(rowTexts(*c->openRecordsetApart(select)), own());
    c->prepareApart();
    c->execute(QStringLiteral("insert into L (VIID, Note) values ('w1', 'after the opening')"));
    const QStringList withW1 = own();
    ASSERT_EQ(withW1.size(), 601);
    EXPECT_EQ(rowTexts(*c->openRecordsetApart(select)), withW1);
    auto first = c->openRecordsetApart(select);
    QStringList firstRows = rowTexts(*first, 10);
    c->execute(QStringLiteral("insert into L (VIID, Note) values ('w2', 'while the first list reads')"));
    const QStringList withW2 = own();
    ASSERT_EQ(withW2.size(), 602);
    for (int list = 0; list < 2; ++list) {
        SCOPED_TRACE(testing::Message() << "list " << list + 2 << " while the first reads on");
        EXPECT_EQ(rowTexts(*c->openRecordsetApart(select)), withW2);
    }
    firstRows += rowTexts(*first);
    EXPECT_EQ(firstRows, withW1);
    first.reset();
    c->closeApart();
    EXPECT_EQ(rowTexts(*c->openRecordsetApart(select)), withW2);
    c->prepareApart();
    EXPECT_EQ(rowTexts(*c->openRecordsetApart(select)), withW2);
}

// A log-off, the book's connection closed or the program's end, while the
// sessions apart are being opened ahead (the first at the log-in, the next
// one beside a list that reads on) stops their opening: no thread of it
// runs on and no session is left open. A list that reads on at the end
// reads to its last row and closes its session then.
TEST_P(EngineBook, AnEndWhileSessionsApartAreOpenedAheadLeavesNoSessionNorThreadBehind)
{
    auto c = open();
    QString fill;
    for (int i = 0; i < 600; ++i) fill += QStringLiteral("insert into L (VIID) values ('v%1');").arg(i, 4, 10, QLatin1Char('0'));
    c->execute(fill);
    c.reset();
    std::unique_ptr<Connection> admin = postgres() ? open() : nullptr;
    // The book's sessions but the admin's: the server's count; SQLite's last
    // connection to close takes the book's write-ahead log with it.
    const QString wal = *kind->target(address()) + QStringLiteral("-wal");
    auto sessionsLeft = [&](int left) {
        if (!postgres()) return left > 0 || !QFile::exists(wal);
        return testsupport::holdsWithin(60, [&] {
            return value(*admin, QStringLiteral("select count(*) from pg_stat_activity where datname = current_database() "
                                                "and pid <> pg_backend_pid()"))
                       .toInt() == left;
        });
    };
    const QString select = QStringLiteral("select VIID from L order by VIID");
    // Each several times: the end falls at another point of the opening.
    for (int round = 0; round < (postgres() ? 3 : 10); ++round)
        for (const auto& e : testdb::kApartEnds)
            for (const bool reading : {false, true}) {
                SCOPED_TRACE(testing::Message() << e.name << (reading ? ", a list reading on" : ", at the log-in") << ", round " << round);
                auto c = open();
                const QStringList threads = testsupport::ThreadNamesButPool(true);
                c->prepareApart();
                std::unique_ptr<Recordset> list;
                if (reading) {
                    list = c->openRecordsetApart(select);
                    ASSERT_EQ(rowTexts(*list, 10).size(), 10);
                }
                e.end(c);
                if (list) {
                    EXPECT_EQ(rowTexts(*list).size(), 590);
                    list.reset();
                }
                EXPECT_EQ(testsupport::ThreadsStartedSince(threads), QStringList());
                EXPECT_TRUE(sessionsLeft(e.left));
                c.reset();
                EXPECT_TRUE(sessionsLeft(0));
            }
}

TEST_P(EngineBook, StatementWithoutRowsGivesAnEmptyRecordset)
{
    auto c = open();
    auto rs = c->openRecordset(QStringLiteral("insert into L(VIID) values ('a')"));
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->fieldCount(), 0);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L")).toInt(), 1);
}

// The rows of the last statement of a batch are the record set's.
TEST_P(EngineBook, RecordsetOfABatchHasTheLastStatementsRows)
{
    auto c = open();
    auto rs = c->openRecordset(QStringLiteral("insert into L(VIID) values ('a');\r\nselect VIID, Note from L"));
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->fieldCount(), 2);
    EXPECT_EQ(rs->fields()[0].toString(), QStringLiteral("a"));
}

// A write batch with the read of what it wrote after its commit, in one
// text: the read sees the committed rows; a batch that fails reads
// nothing, keeps nothing and leaves no transaction open.
TEST_P(EngineBook, RecordsetAfterACommittedBatchReadsItsRows)
{
    auto c = open();
    auto rs = c->openRecordset(QStringLiteral("SET XACT_ABORT ON\r\nBEGIN TRAN\r\ninsert into T(IID,Name) values ('{1}','one');\r\n"
                                              "COMMIT TRAN\r\nSET XACT_ABORT OFF\r\nselect IID, Name from T where IID='{1}'"));
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->fields()[1].toString(), QStringLiteral("one"));
    rs.reset();

    EXPECT_THROW(c->openRecordset(QStringLiteral("SET XACT_ABORT ON\r\nBEGIN TRAN\r\ninsert into L(VIID) values ('kept?');\r\n"
                                                 "insert into T(IID,Name) values ('{1}','duplicate');\r\n"
                                                 "COMMIT TRAN\r\nSET XACT_ABORT OFF\r\nselect Name from T")),
                 DbError);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L")).toInt(), 0);
    // Another connection writes at once: nothing of the failed batch holds
    // the book.
    EXPECT_EQ(open()->execute(QStringLiteral("insert into L(VIID) values ('x')")), 1);
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L")).toInt(), 1);
}

// A query run again and again answers as it did the first time, also when
// the engine plans it once and keeps the plan: after its table changed
// shape, and with an error when the table is gone.
TEST_P(EngineBook, ARepeatedQueryFollowsItsTable)
{
    auto c = open();
    c->execute(QStringLiteral("insert into T(IID,Name,Amount) values ('{1}','one',1.5)"));
    const QString query = QStringLiteral("select * from T where IID='{1}'");
    for (int i = 0; i < 3; ++i) {
        auto rs = c->openRecordset(query);
        ASSERT_FALSE(rs->eof());
        EXPECT_EQ(rs->fieldCount(), 4);
        EXPECT_EQ(rs->fields()[1].toString(), QStringLiteral("one"));
    }
    if (postgres()) {  // the plan is kept by the server's session
        EXPECT_GE(value(*c, QStringLiteral("select count(*) from pg_prepared_statements")).toInt(), 1);
    }

    c->execute(QStringLiteral("drop table T"));
    EXPECT_THROW(c->openRecordset(query), DbError);
    c->execute(postgres() ? QStringLiteral("create table T (IID text PRIMARY KEY, Name text)")
                          : QStringLiteral("create table T (IID TEXT COLLATE NOCASE PRIMARY KEY, Name TEXT)"));
    c->execute(QStringLiteral("insert into T(IID,Name) values ('{1}','again')"));
    for (int i = 0; i < 2; ++i) {
        auto rs = c->openRecordset(query);
        ASSERT_FALSE(rs->eof());
        EXPECT_EQ(rs->fieldCount(), 2);
        EXPECT_EQ(rs->fields()[1].toString(), QStringLiteral("again"));
    }
}

// Record sets of one query open at once, with other values, read each its
// own rows as they are read in turn, also where the engine keeps the query
// compiled for the next of its form; and the next round reads alike.
TEST_P(EngineBook, RecordsetsOfOneQueryOpenAtOnceReadTheirOwnRows)
{
    auto c = open();
    c->execute(QStringLiteral("insert into L(VIID,Note) values ('a','1');insert into L(VIID,Note) values ('a','2');"
                              "insert into L(VIID,Note) values ('b','3')"));
    const QString query = QStringLiteral("select Note from L where VIID='%1' order by Note");
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        auto a = c->openRecordset(query.arg(QLatin1Char('a')));
        auto b = c->openRecordset(query.arg(QLatin1Char('b')));
        ASSERT_FALSE(a->eof());
        ASSERT_FALSE(b->eof());
        EXPECT_EQ(a->fields()[0].toString(), QStringLiteral("1"));
        EXPECT_EQ(b->fields()[0].toString(), QStringLiteral("3"));
        b->moveNext();
        EXPECT_TRUE(b->eof());
        a->moveNext();
        ASSERT_FALSE(a->eof());
        EXPECT_EQ(a->fields()[0].toString(), QStringLiteral("2"));
        // A write between the reads of an open record set.
        EXPECT_EQ(c->execute(QStringLiteral("insert into L(VIID,Note) values ('c%1','x')").arg(round)), 1);
        a->moveNext();
        EXPECT_TRUE(a->eof());
    }
    if (!postgres()) {  // compiled once, kept by the connection
        EXPECT_EQ(value(*c, QStringLiteral("select count(*) from sqlite_stmt where sql like 'select Note from L where VIID=?1 %'")).toInt(), 1);
    }
}

// Writes a session meets again with other values (the next voucher, its
// journal rows, its guards) store what their text says, also where the
// engine keeps them prepared and sends the values apart: quotes,
// backslashes and other scripts arrive as written, a whole number computes
// as a whole number, a text compares as the column's type, a time stamp
// is stored and compared as one, a count of a guard counts, and a write
// whose values the server cannot type runs all the same; a number with a
// point is stored to the last bit as the literal reads, NULL stays NULL
// (equal to nothing), bytes stay bytes, and a position in ORDER BY and a
// row count stay what they are. Each case runs three times, its rows and
// value checked each.
TEST_P(EngineBook, WritesMetAgainStoreWhatTheirTextSays)
{
    struct Case {
        const char* name;
        const char* write;  // %1: the round
        int rows;
        const char* read;
        const char* expected;
    };
    const Case cases[] = {
        {"quotes, backslash, other script", "insert into L(VIID,Note) values ('q%1','it''s \\ 到货; %1')", 1,
         "select Note from L where VIID='q%1'", "it's \\ 到货; %1"},
        {"whole numbers divide as whole numbers", "insert into T(IID,Amount) values ('{d%1}',(7/2))", 1,
         "select Amount from T where IID='{d%1}'", "3"},
        {"a large whole number", "insert into T(IID,Name) values ('{b%1}',cast(1234567890123 as varchar(20)))", 1,
         "select Name from T where IID='{b%1}'", "1234567890123"},
        {"a date-time written and compared as text", "insert into T(IID,Stamp) values ('{s%1}','2026-12-1%1 10:11:12.345')", 1,
         "select count(*) from T where Stamp='2026-12-1%1 10:11:12.345'", "1"},
        {"arithmetic and a comparison", "update T set Amount=Amount+1.5 where IID='{d%1}' and Amount>=3", 1,
         "select Amount from T where IID='{d%1}'", "4.5"},
        {"a time stamp written as one", "update T set Stamp=CONVERT(DATETIME,'2026-11-0%1 08:00:00.500',120) where IID='{d%1}'", 1,
         "select count(*) from T where IID='{d%1}' and Stamp='2026-11-0%1 08:00:00.500'", "1"},
        {"a guard on a row's time stamp", "insert into L(VIID,Note) select 'st%1', cast((select Count(1) From T where IID='{s%1}' "
                                          "and Stamp=CONVERT(DATETIME,'2026-12-1%1 10:11:12.345',120)) as varchar(10))",
         1, "select Note from L where VIID='st%1'", "1"},
        {"a guard's count", "insert into L(VIID,Note) select 'g'||VIID, cast((select Count(1) From L where VIID='q%1') as varchar(10)) "
                            "From L where VIID='q%1'",
         1, "select Note from L where VIID='gq%1'", "1"},
        {"a value of no type the server can tell", "insert into L(VIID,Note) values ('r%1',(select 'n' where ('c%1') is null))", 1,
         "select count(*) from L where VIID='r%1' and Note is null", "1"},
        {"nothing to change", "delete from L where VIID='none%1'", 0, "select count(*) from L where VIID='none%1'", "0"},
        {"values after text beyond ASCII", "insert into L(VIID,Note) values ('ü%1','到货 %1')", 1,
         "select Note from L where VIID='ü%1'", "到货 %1"},
        {"a number with a point, to the last bit", "insert into T(IID,Amount) values ('{f%1}',0.3000000000000000%1)", 1,
         "select count(*) from T where IID='{f%1}' and Amount=0.3000000000000000%1 and Amount-0.3000000000000000%1=0", "1"},
        {"NULL stored, and equal to nothing", "insert into L(VIID,Note) values ('n%1',NULL)", 1,
         "select count(*) from L where VIID='n%1' and Note is null", "1"},
        {"NULL compared", "insert into L(VIID,Note) select 'nc%1', cast(count(*) as varchar(10)) from L where Note=NULL or VIID=NULL", 1,
         "select Note from L where VIID='nc%1'", "0"},
        {"bytes stay bytes", "insert into L(VIID,Note) values ('x%1',cast(length(0x0A1B0%1FF00) as varchar(10)))", 1,
         "select Note from L where VIID='x%1'", "5"},
        {"a position in ORDER BY and a row count", "insert into L(VIID,Note) select top 1 'o%1', VIID from L where VIID like 'q_' "
                                                   "order by length(VIID), 2 desc",
         1, "select Note from L where VIID='o%1'", "q%1"},
    };
    auto c = open();
    for (int round = 1; round <= 3; ++round) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << k.name << ", round " << round);
            const QString r = QString::number(round);
            EXPECT_EQ(c->execute(QStringLiteral("BEGIN TRAN\r\n%1\r\nCOMMIT TRAN").arg(QString::fromUtf8(k.write).arg(r))), k.rows);
            QString expected = QString::fromUtf8(k.expected);
            if (expected.contains(QLatin1String("%1"))) expected = expected.arg(r);
            EXPECT_EQ(value(*c, QString::fromUtf8(k.read).arg(r)).toString(), expected);
        }
    }
    if (postgres()) {  // the writes are kept by the server's session
        EXPECT_GE(value(*c, QStringLiteral("select count(*) from pg_prepared_statements where statement like 'insert into L%'")).toInt(), 1);
        // A stamp that differs by round is a value of the one statement.
        EXPECT_GE(value(*c, QStringLiteral("select count(*) from pg_prepared_statements where statement like 'update T set Stamp=$1 %'")).toInt(), 1);
    } else {  // compiled once, kept by the connection
        EXPECT_EQ(value(*c, QStringLiteral("select count(*) from sqlite_stmt where sql like 'insert into L(VIID,Note) values (?1,?2)'")).toInt(), 1);
        EXPECT_EQ(value(*c, QStringLiteral("select count(*) from sqlite_stmt where sql like 'update T set Stamp=?1 %'")).toInt(), 1);
    }
}

// Batches of one shape (the same text but for their literals) come one
// after the other as saves do, each with other values: every one stores its
// own, also where a value changes its type (a whole number past 32 bits, a
// point, an exponent) or its quoting; NULL in place of a value is a batch
// of another shape and stores NULL.
TEST_P(EngineBook, BatchesOfOneShapeStoreEachTheirOwnValues)
{
    struct Case {
        const char* amount;  // as written, and as compared
        const char* note;    // as written
        const char* stored;  // the note read back; nullptr: NULL
        const char* stamp;
    };
    const Case cases[] = {
        {"5", "'plain'", "plain", "2026-01-02 03:04:05.006"},
        {"5000000000", "'it''s ''quoted'''", "it's 'quoted'", "2026-12-31 23:59:59.999"},
        {"1234567890.1234", "''", "", "1999-02-28 00:00:00.000"},
        {"0.0001", "'到货 ''x'''", "到货 'x'", "2026-02-01 00:00:00.000"},
        {"1e3", "'e'", "e", "2026-03-01 12:00:00.000"},
        {"7", "'x'', 9)--'", "x', 9)--", "2026-03-02 12:00:00.000"},
        {"NULL", "NULL", nullptr, "2026-03-03 12:00:00.000"},
        {"-2.5", "'neg'", "neg", "2026-03-04 12:00:00.000"},
        {"922337203685.4775", "'money'", "money", "2026-03-05 12:00:00.000"},
    };
    auto c = open();
    c->execute(postgres() ? QStringLiteral("create table M (K text, A numeric(19,4))") : QStringLiteral("create table M (K TEXT, A REAL)"));
    for (int round = 1; round <= 2; ++round) {
        int n = 0;
        for (const Case& k : cases) {
            const QString key = QStringLiteral("s%1_%2").arg(round).arg(++n);
            SCOPED_TRACE(testing::Message() << key.toStdString() << ": " << k.amount << ", " << k.note);
            c->execute(QStringLiteral("BEGIN TRAN\r\ninsert into M(K,A) values ('%1',%2)\r\ninsert into L(VIID,Note) values ('%1',%3)\r\n"
                                      "insert into T(IID,Name,Stamp) values ('%1',%3,'%4')\r\nCOMMIT TRAN")
                           .arg(key, QString::fromUtf8(k.amount), QString::fromUtf8(k.note), QString::fromUtf8(k.stamp)));
        }
        n = 0;
        for (const Case& k : cases) {
            const QString key = QStringLiteral("s%1_%2").arg(round).arg(++n);
            SCOPED_TRACE(testing::Message() << key.toStdString() << ": " << k.amount << ", " << k.note);
            const QString amount = QString::fromUtf8(k.amount);
            const QString test = amount == QLatin1String("NULL") ? QStringLiteral("A is null") : QStringLiteral("A=") + amount;
            EXPECT_EQ(value(*c, QStringLiteral("select count(*) from M where K='%1' and %2").arg(key, test)).toInt(), 1);
            for (const QString& read : {QStringLiteral("select Note from L where VIID='%1'"), QStringLiteral("select Name from T where IID='%1'")}) {
                const Variant stored = value(*c, read.arg(key));
                if (k.stored) {
                    EXPECT_EQ(stored.toString(), QString::fromUtf8(k.stored)) << read.toStdString();
                } else {
                    EXPECT_TRUE(stored.isNull()) << read.toStdString();
                }
            }
            EXPECT_EQ(value(*c, QStringLiteral("select count(*) from T where IID='%1' and Stamp='%2'").arg(key, QString::fromUtf8(k.stamp))).toInt(), 1);
        }
    }
}

// A save whose statements the rules rewrite (isnull, CONVERT, a text cast
// joined with +, TOP of the read back after the commit), met again and
// again with other values, stores and reads back each its own: quotes,
// other script, empty text, money to four places, whole numbers past 32
// bits, time stamps, NULL in place of a value, a negative amount; a TOP of
// another count reads as many rows.
TEST_P(EngineBook, RewrittenSavesMetAgainStoreAndReadBackTheirOwnValues)
{
    struct Case {
        const char* name;    // as written
        const char* amount;  // as written, and as compared
        const char* stamp;
        const char* stored;  // the name read back
        int top;
    };
    const Case cases[] = {
        {"'plain'", "5", "2026-01-02 03:04:05.006", "plain|x", 1},
        {"'it''s ''quoted'''", "5000000000", "2026-12-31 23:59:59.997", "it's 'quoted'|x", 1},
        {"''", "1234567890.1234", "1999-02-28 00:00:00.000", "|x", 1},
        {"'到货 ''x'''", "0.0001", "2026-02-01 00:00:00.000", "到货 'x'|x", 1},
        {"'x'', 9)--'", "922337203685.4775", "2026-03-02 12:00:00.000", "x', 9)--|x", 1},
        {"NULL", "7", "2026-03-03 12:00:00.000", "|x", 1},
        {"'two'", "8", "2026-03-04 12:00:00.000", "two|x", 2},
        {"'again'", "9", "2026-03-05 12:00:00.000", "again|x", 1},
        {"'neg'", "-2.5", "2026-03-06 12:00:00.000", "neg|x", 1},
        {"'neg again'", "-3.5", "2026-03-07 12:00:00.000", "neg again|x", 1},
    };
    auto c = open();
    c->execute(postgres() ? QStringLiteral("create table M (K text, N text, A numeric(19,4), S timestamp(3), Q int)")
                          : QStringLiteral("create table M (K TEXT, N TEXT, A REAL, S DATETIME, Q INTEGER)"));
    for (int round = 1; round <= 2; ++round) {
        int n = 0;
        for (const Case& k : cases) {
            const QString key = QStringLiteral("r%1_%2").arg(round).arg(++n);
            SCOPED_TRACE(testing::Message() << key.toStdString() << ": " << k.name << ", " << k.amount);
            auto rs = c->openRecordset(
                QStringLiteral("BEGIN TRAN\r\ninsert into M(K,N,A,S,Q) values ('%1',cast(isnull(%2,'') as nvarchar(50))+'|x',%3,"
                               "CONVERT(DATETIME,'%4',120),isnull(NULL,%5))\r\nCOMMIT TRAN\r\n"
                               "select top %5 N,A,Q From M where K<='%1' and isnull(Q,0)>=0 order by K desc")
                    .arg(key, QString::fromUtf8(k.name), QString::fromUtf8(k.amount), QString::fromUtf8(k.stamp))
                    .arg(k.top));
            ASSERT_FALSE(rs->eof());
            EXPECT_EQ(rs->fields()[0].toString(), QString::fromUtf8(k.stored));
            EXPECT_EQ(rs->fields()[2].toInt(), k.top);
            int rows = 0;
            for (; !rs->eof(); rs->moveNext()) ++rows;
            EXPECT_EQ(rows, k.top);
            EXPECT_EQ(value(*c, QStringLiteral("select count(*) from M where K='%1' and A=%2 and S='%3'")
                                    .arg(key, QString::fromUtf8(k.amount), QString::fromUtf8(k.stamp)))
                          .toInt(),
                      1);
        }
    }
    EXPECT_EQ(value(*c, QStringLiteral("select count(*) from M")).toInt(), 2 * int(std::size(cases)));
    if (postgres()) {  // the rewritten insert and read are kept by the server's session
        EXPECT_GE(value(*c, QStringLiteral("select count(*) from pg_prepared_statements where statement like "
                                           "'insert into M(K,N,A,S,Q) values ($1,coalesce(cast(coalesce($2,$3) as TEXT),$4)||''|x'',$5,$6,coalesce(NULL,$7))'"))
                      .toInt(),
                  1);
        EXPECT_GE(value(*c, QStringLiteral("select count(*) from pg_prepared_statements where statement like "
                                           "'select N,A,Q From M where K<=$1 and coalesce(Q,$2)>=$3 order by K desc LIMIT 1'"))
                      .toInt(),
                  1);
    }
}

// Batches that differ only in a name, a keyword or a position left in the
// text are batches of other shapes: none runs as the one before it.
TEST_P(EngineBook, BatchesDifferingInANameOrKeywordAreNotTakenForOneAnother)
{
    auto c = open();
    c->execute(QStringLiteral("insert into L(VIID,Note) values ('k1','b');insert into L(VIID,Note) values ('k2','a')"));
    struct Case {
        const char* write;  // %1: the round
        const char* read;
        const char* expected;
    };
    const Case cases[] = {
        {"insert into L(VIID,Note) values ('c%1','w%1')", "select Note from L where VIID='c%1'", "w%1"},
        {"insert into L(Note,VIID) values ('d%1','w%1')", "select Note from L where VIID='w%1'", "d%1"},
        {"insert into L(VIID,Note) select 'm%1', min(Note) from L where VIID like 'k_'", "select Note from L where VIID='m%1'", "a"},
        {"insert into L(VIID,Note) select 'x%1', max(Note) from L where VIID like 'k_'", "select Note from L where VIID='x%1'", "b"},
        {"insert into L(VIID,Note) select 'a%1', Note from L where VIID like 'k_' and VIID='k1' and VIID='k2'",
         "select count(*) from L where VIID='a%1'", "0"},
        {"insert into L(VIID,Note) select 'o%1', Note from L where VIID like 'k_' and VIID='k1' or VIID='k2'",
         "select count(*) from L where VIID='o%1'", "2"},
        {"insert into L(VIID,Note) select 'p%1', Note from (select VIID, Note from L where VIID like 'k_' order by 1 desc limit 1) s",
         "select Note from L where VIID='p%1'", "a"},
        {"insert into L(VIID,Note) select 'q%1', Note from (select VIID, Note from L where VIID like 'k_' order by 2 desc limit 1) s",
         "select Note from L where VIID='q%1'", "b"},
    };
    for (int round = 1; round <= 3; ++round) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << k.write << ", round " << round);
            const QString r = QString::number(round);
            c->execute(QStringLiteral("BEGIN TRAN\r\n%1\r\nCOMMIT TRAN").arg(QString::fromUtf8(k.write).arg(r)));
            QString expected = QString::fromUtf8(k.expected);
            if (expected.contains(QLatin1String("%1"))) expected = expected.arg(r);
            EXPECT_EQ(value(*c, QString::fromUtf8(k.read).arg(r)).toString(), expected);
        }
    }
}

// A batch of writes that reads its row back after its commit (as a save
// does), met again, reads what each round wrote, also where the engine
// keeps the read and the book's write lock prepared beside the writes.
TEST_P(EngineBook, ABatchOfWritesMetAgainReadsBackWhatItWrote)
{
    auto c = open();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        auto rs = c->openRecordset(QStringLiteral("BEGIN TRAN\r\ninsert into T(IID,Name,Amount) values ('{r%1}','n%1',%1.5)\r\n"
                                                  "COMMIT TRAN\r\nselect Name, Amount from T where IID='{r%1}'")
                                       .arg(round));
        ASSERT_FALSE(rs->eof());
        EXPECT_EQ(rs->fields()[0].toString(), QStringLiteral("n%1").arg(round));
        EXPECT_DOUBLE_EQ(rs->fields()[1].toDouble(), round + 0.5);
    }
    if (postgres()) {  // kept by the server's session
        EXPECT_EQ(value(*c, QStringLiteral("select count(*) from pg_prepared_statements where statement like "
                                           "'select Name, Amount from T where IID=$1' or statement like 'SELECT pg_advisory_xact_lock(%'"))
                      .toInt(),
                  2);
    }
}

// A save's guard (a count in a write, other values each time) and a read
// of the next number (one text, met again and again), both first met while
// their table held a few rows and met on while the session makes the
// table a thousand times larger, count right throughout and in the end
// read the table through its index, as statements met first on the grown
// table would: a plan made for the few rows is not kept for the many.
TEST_P(EngineBook, StatementsMetAgainReadThroughTheIndexOnceTheirTableHasGrown)
{
    auto c = open();
    c->execute(QStringLiteral("create table G (IID varchar(40) PRIMARY KEY, SN varchar(20));"
                              "create index IX_G_SN on G (SN);"
                              "insert into G(IID,SN) values ('a','s1');insert into G(IID,SN) values ('b','s2');"
                              "insert into G(IID,SN) values ('c','s3')"));
    // The book analysed while small, as a new one is.
    c->execute(QStringLiteral("ANALYZE"));
    const QString guard = QStringLiteral("BEGIN TRAN\r\ninsert into L(VIID,Note) values ('g%1', "
                                         "cast((select Count(1) From G where SN='s%2') as varchar(10)))\r\nCOMMIT TRAN");
    const QString read = QStringLiteral("select Count(1) From G where SN='s2'");
    auto round = [&](int i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c->execute(guard.arg(i).arg(i % 4)), 1);
        EXPECT_EQ(value(*c, QStringLiteral("select Note from L where VIID='g%1'").arg(i)).toString(), i % 4 == 0 ? u"0" : u"1");
        EXPECT_EQ(value(*c, read).toInt(), 1);
    };
    for (int i = 1; i <= 12; ++i) round(i);
    c->execute(QStringLiteral("insert into G(IID,SN) with recursive s(n) as (select 1 union all select n+1 from s where n<5000) "
                              "select 'r'||n, 'x'||n from s"));
    for (int i = 13; i <= 100; ++i) round(i);

    // The plan each would run with now.
    auto plan = [&](const QString& sql) {
        QStringList lines;
        for (auto rs = c->openRecordset(sql); !rs->eof(); rs->moveNext()) lines << rs->fields()[rs->fieldCount() - 1].toString();
        return lines.join(QLatin1Char('\n'));
    };
    QStringList plans;
    if (postgres()) {
        const QString guardName = value(*c, QStringLiteral("select name from pg_prepared_statements where statement like "
                                                           "'insert into L(VIID,Note) values ($1%'"))
                                      .toString();
        const QString readName =
            value(*c, QStringLiteral("select name from pg_prepared_statements where statement like 'select Count(1) From G%'")).toString();
        ASSERT_FALSE(guardName.isEmpty());
        ASSERT_FALSE(readName.isEmpty());
        plans << plan(QStringLiteral("explain execute %1('g0',1,'s1')").arg(guardName)) << plan(QStringLiteral("explain execute %1").arg(readName));
        for (const QString& p : plans) {
            EXPECT_FALSE(p.contains(QLatin1String("Seq Scan on g"))) << p.toStdString();
            EXPECT_TRUE(p.contains(QLatin1String("ix_g_sn"))) << p.toStdString();
        }
    } else {
        plans << plan(QStringLiteral("explain query plan select Count(1) From G where SN='s1'"));
        EXPECT_TRUE(plans.first().contains(QLatin1String("IX_G_SN"))) << plans.first().toStdString();
    }
}

// A batch whose later write fails after earlier ones ran leaves nothing,
// releases the book for the others, and the session writes on.
TEST_P(EngineBook, AFailingBatchOfWritesMetAgainLeavesNothing)
{
    auto c = open();
    auto other = open();
    const QString batch = QStringLiteral(
        "BEGIN TRAN\r\ninsert into L(VIID,Note) values ('b%1','x')\r\ninsert into T(IID,Name) values ('%2','n')\r\nCOMMIT TRAN");
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        const QString r = QString::number(round);
        // The third round's row of T is the first's again.
        const QString id = round == 3 ? QStringLiteral("{b1}") : QStringLiteral("{b%1}").arg(r);
        if (round == 3) {
            EXPECT_THROW(c->execute(batch.arg(r, id)), DbError);
        } else {
            EXPECT_EQ(c->execute(batch.arg(r, id)), 2);
        }
        EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L where VIID='b%1'").arg(r)).toInt(), round == 3 ? 0 : 1);
        EXPECT_EQ(other->execute(QStringLiteral("BEGIN TRAN\r\ninsert into L(VIID) values ('o%1')\r\nCOMMIT TRAN").arg(r)), 1);
    }
    EXPECT_EQ(value(*other, QStringLiteral("select count(*) from L")).toInt(), 3 + 4);
}

// A write met again runs on after the session's queries came and went in
// numbers, and after its table was made anew with other column types it
// stores as its text would into the new table.
TEST_P(EngineBook, AWriteMetAgainOutlivesOtherStatementsAndFollowsItsTable)
{
    auto c = open();
    const QString write = QStringLiteral("insert into L(VIID,Note) values ('a%1','%2')");
    for (int round = 1; round <= 2; ++round) EXPECT_EQ(c->execute(write.arg(round).arg(5)), 1);
    for (int i = 0; i < 100; ++i)
        for (int twice = 0; twice < 2; ++twice)
            EXPECT_EQ(value(*c, QStringLiteral("select count(*) from L where VIID<>'q%1'").arg(i)).toInt(), 2);
    EXPECT_EQ(c->execute(write.arg(3).arg(5)), 1);
    c->execute(QStringLiteral("drop table L"));
    c->execute(postgres() ? QStringLiteral("create table L (VIID text, Note integer)")
                          : QStringLiteral("create table L (VIID TEXT, Note INTEGER)"));
    for (int round = 4; round <= 5; ++round) EXPECT_EQ(c->execute(write.arg(round).arg(6)), 1);
    EXPECT_EQ(value(*c, QStringLiteral("select sum(Note) from L")).toInt(), 12);
}

// The session mark of the log-in: the live-session query finds exactly
// the sessions marked with a log-in's GUID (none on SQLite, which keeps no
// session list and answers from the log-in rows instead).
TEST_P(EngineBook, ContextInfoMarksTheSessionWhereTheEngineHasASessionList)
{
    auto c = open();
    EXPECT_NO_THROW(c->execute(QStringLiteral("SET CONTEXT_INFO 0x33221100554477668899AABBCCDDEEFF")));
    if (!postgres()) return;
    auto other = open();
    const QString live = QStringLiteral(
        "SELECT Count(1)  FROM master.dbo.sysprocesses WHERE cast(context_info as uniqueidentifier)='{00112233-4455-6677-8899-AABBCCDDEEFF}'");
    EXPECT_EQ(value(*other, live).toInt(), 1);
    EXPECT_EQ(value(*other, QStringLiteral("SELECT last_batch  FROM master.dbo.sysprocesses WHERE cast(context_info as uniqueidentifier)="
                                           "'{00112233-4455-6677-8899-AABBCCDDEEFF}'"))
                  .type(),
              VarType::Date);
    c->close();
    // The server lets the session go a moment after the client has: ask
    // until it is gone.
    int left = 1;
    EXPECT_TRUE(testsupport::holdsWithin(60, [&] { return (left = value(*other, live).toInt()) == 0; }))
        << left << " session(s) still on the server after 60 s";
}

}  // namespace

}  // namespace ConnectionTestFile
