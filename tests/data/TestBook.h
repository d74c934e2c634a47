#pragma once

// A fresh account book per test, made by the schema routine, and the data
// connection over it.
//
// A TEST_F of TestBook (or of a fixture derived from it) runs on SQLite, in a
// private folder. A TEST_P of such a fixture, instantiated with
// ZELVO_ON_BOTH_ENGINES(Fixture), runs once on SQLite and once on the test
// run's PostgreSQL server (a new database per test, a copy of a book the
// schema routine made, dropped afterwards; the PostgreSQL variant skips
// itself when the run has no server). A fixture of PostgreSQL alone
// overrides engine().

#include <atomic>
#include <functional>
#include <thread>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/DateTime.h"
#include "core/Format.h"
#include "data/ConnectionBuilders.h"
#include "data/SQLSVRADOConn.h"
#include "platform/Registry.h"
#include "db/Engine.h"
#include "db/PostgresEngine.h"
#include "db/TestServer.h"
#include "schema/BookSchema.h"
#include "support/Waiting.h"

class TestBook : public ::testing::TestWithParam<DbEngine> {
protected:
    virtual DbEngine engine() const
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return info && info->value_param() ? GetParam() : DbEngine::SQLite;
    }
    bool postgres() const { return engine() == DbEngine::PostgreSQL; }

    void SetUp() override
    {
        if (postgres()) {
            ZELVO_REQUIRE_TEST_SERVER();
            // A copy of a book the schema routine made for this test program.
            address = testdb::Databases::instance().copyOf(QStringLiteral("account-book"), [](const QString& a) {
                zelvo::schema::CreateAccountBook(a, {QStringLiteral("Test book")});
            });
            created = true;
        } else {
            ASSERT_TRUE(dir.isValid());
            address = QStringLiteral("LITE:") + dir.filePath(QStringLiteral("book.zelvo"));
            zelvo::schema::CreateAccountBook(address, {QStringLiteral("Test book")});
        }
        conn = connect();
    }
    void TearDown() override
    {
        if (m_clockFrozen) plat::setNowSource({});
        // The server ends the sessions still open on the book.
        if (created) dropBook();
    }

    // Stops the book's clock (getdate() of every session on the book) at
    // stamp, 'yyyy-mm-dd hh:nn:ss.zzz': two stamps then fall in the same
    // millisecond, as after a fast second command or a clock stepped back.
    void freezeBookClock(const QString& stamp)
    {
        if (postgres()) {
            ASSERT_EQ(conn->Execute(QStringLiteral("CREATE OR REPLACE FUNCTION getdate() RETURNS timestamp LANGUAGE sql "
                                                   "STABLE AS $$SELECT timestamp '%1'$$;")
                                        .arg(stamp)),
                      S_OK);
        } else {
            const TDateTime frozen = StrToDateTime(stamp);
            plat::setNowSource([frozen] { return frozen; });
            m_clockFrozen = true;
        }
    }
    void dropBook() { testdb::Databases::instance().drop(address); }

    // A data connection as the program makes one: connection object opened,
    // then wrapped by the builder.
    ComPtr<ISqlAdoConn> connect()
    {
        auto ado = std::make_shared<TADOConnection>(address);
        ado->open();
        return TAdoMsSqlDataConnBuilder{QString(), ado, address}.Build();
    }

    // On PostgreSQL the program object connects with the test server's login
    // in place of the built-in one (its password is in libpq's password file).
    void useTestServerLogin(const QString& registryRoot)
    {
        if (!postgres()) return;
        plat::Registry machine(plat::RegistryHive::LocalMachine);
        ASSERT_TRUE(machine.openKey(registryRoot + QStringLiteral("\\Database"), true));
        machine.writeString(QStringLiteral("Login"), qEnvironmentVariable("ZELVO_TEST_PG_USER"));
        machine.writeString(QStringLiteral("Password"), QString());
    }
    int count(const QString& sql) { return conn->QueryValue(sql).toInt(); }
    // Filling tables is the fixture's work, not what a test measures: a busy
    // machine may take longer than a command's time-out for it.
    HRESULT fill(const QString& sql)
    {
        const auto c = conn->GetConnection();
        const int limit = c->commandTimeout();
        c->setCommandTimeout(0);
        const HRESULT result = conn->Execute(sql);
        c->setCommandTimeout(limit);
        return result;
    }

    // Whether the server process pid waits for a lock now (PostgreSQL).
    bool waitsForLock(int pid)
    {
        return count(Format(QStringLiteral("select Count(1) From pg_stat_activity where pid=%d and wait_event_type='Lock'"),
                            {pid})) > 0;
    }
    static int backendOf(const ComPtr<ISqlAdoConn>& session)
    {
        return session->QueryValue(QStringLiteral("select pg_backend_pid()")).toInt();
    }

    // On PostgreSQL: another session's transaction of a batch, held open
    // after its last statement until the test lets it end (it then waits for
    // a lock the test's own connection holds), and whether an action of a
    // third session waits for it. Waiting is seen in the server (the
    // action's process waits for a lock) and ending is seen in the test, so
    // neither is told by a clock and a slow machine decides nothing; each
    // wait has a limit, so a fault fails the test instead of hanging it.
    class THeldTransaction {
    public:
        THeldTransaction(TestBook& book, ComPtr<ISqlAdoConn> holder, const QString& batch) : m_book(book)
        {
            EXPECT_EQ(m_book.conn->Execute(QStringLiteral("select pg_advisory_lock(%1);").arg(kGate)), S_OK);
            const int pid = backendOf(holder);
            m_thread = std::thread([this, holder, batch] {
                m_result = holder->Execute(QStringLiteral("BEGIN TRAN\r\n") + batch +
                                           QStringLiteral("\r\nselect pg_advisory_xact_lock(%1);\r\nCOMMIT TRAN").arg(kGate));
            });
            m_holding = testsupport::holdsWithin(30, [&] { return m_book.waitsForLock(pid); });
            EXPECT_TRUE(m_holding) << "the held batch did not reach its end within 30 s";
        }
        ~THeldTransaction() { end(); }
        THeldTransaction(const THeldTransaction&) = delete;
        THeldTransaction& operator=(const THeldTransaction&) = delete;

        struct TActed {
            int result = -1;
            bool waited = false;
        };
        // Runs act, which works on the session whose server process is
        // actor, until it ends or waits for a lock; one that waits gets the
        // held transaction ended and then ends itself.
        TActed act(int actor, const std::function<int()>& action)
        {
            TActed acted;
            std::atomic<bool> done{false};
            std::thread run([&] {
                acted.result = action();
                done = true;
            });
            const bool settled = testsupport::holdsWithin(30, [&] {
                if (done) return true;
                acted.waited = m_book.waitsForLock(actor);
                return acted.waited;
            });
            EXPECT_TRUE(settled) << "the action neither ended nor waited for a lock within 30 s";
            if (!settled || acted.waited) openGate();
            run.join();
            return acted;
        }
        // Lets the held transaction end; its batch's result.
        int end()
        {
            openGate();
            if (m_thread.joinable()) m_thread.join();
            return m_result;
        }
        bool holding() const { return m_holding; }

    private:
        // An advisory key of its own: the program's claims use two keys.
        static constexpr qint64 kGate = 7146007215;
        void openGate()
        {
            if (m_open) return;
            m_open = true;
            EXPECT_EQ(m_book.conn->Execute(QStringLiteral("select pg_advisory_unlock(%1);").arg(kGate)), S_OK);
        }
        TestBook& m_book;
        std::thread m_thread;
        int m_result = -1;
        bool m_holding = false;
        bool m_open = false;
    };

    // The plan the engine chooses for a statement, one line per step.
    QString plan(const QString& sql)
    {
        QStringList lines;
        TSqlAdoTaskRec task;
        task.SQL = (postgres() ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql;
        task.Factory = [&](const TFields& f) {
            lines << VarToStr(f.value(postgres() ? 0 : 3));
            return ComPtr<IInterface>();
        };
        EXPECT_EQ(conn->ReadRows(task, nullptr), S_OK) << sql.toStdString();
        return lines.join(QLatin1Char('\n'));
    }

    // A test table's statement for the book's engine, with the column types
    // the schema routine uses: ${GUID} (a GUID compared without case),
    // ${DATETIME} (to the millisecond), ${NOW} (its default: the local time),
    // ${MONEY} and ${CITEXT} (text compared without case) filled in; the rest (INTEGER, TEXT) both engines take.
    QString tableSQL(QString sql) const
    {
        const bool pg = postgres();
        sql.replace(QLatin1String("${GUID}"), pg ? QLatin1String("uuid") : QLatin1String("TEXT COLLATE NOCASE"));
        sql.replace(QLatin1String("${DATETIME}"), pg ? QLatin1String("timestamp(3)") : QLatin1String("DATETIME"));
        sql.replace(QLatin1String("${NOW}"), pg ? QLatin1Char('(') + plat::db::PostgresClockExpression() + QLatin1Char(')')
                                                : QStringLiteral("(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))"));
        sql.replace(QLatin1String("${MONEY}"), pg ? QLatin1String("numeric(19,4)") : QLatin1String("REAL"));
        sql.replace(QLatin1String("${CITEXT}"), pg ? QLatin1String("citext") : QLatin1String("TEXT COLLATE NOCASE"));
        return sql;
    }

    // A P_Period row of the closed month; its EstablishTime is the order.
    TGUID closedMonth(int year, int month, TDateTime stamp)
    {
        const TGUID id = TGUID::create();
        EXPECT_EQ(conn->Execute(Format(QStringLiteral("insert into P_Period(IID,Title,YM,EstablishTime,UserName) "
                                                      "values (%s,'月结',%s,%s,'zhang');"),
                                       {conn->GuidToSQL(id), conn->DateTimeToSQL(EncodeDate(year, month, 1)),
                                        conn->DateTimeToSQL(stamp)})),
                  S_OK);
        return id;
    }

    // GUIDs that sort by n, for rows a test tells apart: the braced text and
    // the literal of the book's engine.
    static QString idText(int n) { return TGUID(uint32_t(n), 0, 0, {}).toString(); }
    QString idSQL(int n) { return conn->GuidToSQL(TGUID(uint32_t(n), 0, 0, {})); }

    QTemporaryDir dir;
    QString address;
    bool created = false;
    ComPtr<ISqlAdoConn> conn;

private:
    bool m_clockFrozen = false;
};
