#pragma once

// The engines the database tests run on. SQLite always; PostgreSQL when the
// test run has a server of its own (scripts/pg-test-cluster.sh exports its
// address and login): otherwise the PostgreSQL variants skip themselves.
//
// A test of both engines is a TEST_P of a fixture instantiated with
// ZELVO_ON_BOTH_ENGINES(Fixture); a test of one engine only has the engine
// in its suite name (SqliteBook, PostgresBook, ...).

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

#include "db/Connection.h"
#include "db/PostgresEngine.h"
#include "db/SqliteEngine.h"
#include "support/Waiting.h"

enum class DbEngine { SQLite, PostgreSQL };

inline std::string engineLabel(DbEngine e) { return e == DbEngine::SQLite ? "SQLite" : "PostgreSQL"; }

#define ZELVO_ON_BOTH_ENGINES(Fixture)                                                                                  \
    INSTANTIATE_TEST_SUITE_P(Engines, Fixture, ::testing::Values(DbEngine::SQLite, DbEngine::PostgreSQL),               \
                             [](const ::testing::TestParamInfo<DbEngine>& info) { return engineLabel(info.param); })

namespace testdb {

// "host,port" of the test server; empty without one.
inline QString serverText()
{
    const QString host = qEnvironmentVariable("ZELVO_TEST_PG_SERVER");
    const QString port = qEnvironmentVariable("ZELVO_TEST_PG_PORT");
    if (host.isEmpty()) return {};
    return port.isEmpty() ? host : host + QLatin1Char(',') + port;
}

inline bool serverAvailable() { return !serverText().isEmpty(); }

// The test login for "SRV:" addresses; its password is in libpq's password
// file (PGPASSFILE), so no test ever holds it.
inline void useTestLogin()
{
    plat::db::setServerDefaults({qEnvironmentVariable("ZELVO_TEST_PG_USER"), QString(), QString()});
}

// A database name no other test (of this or another test program running
// at the same time) uses.
inline QString freshDatabaseName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("zt_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::global()->bounded(1000000));
}


// An opened connection to the address.
inline std::unique_ptr<plat::db::Connection> openConnection(const QString& address)
{
    auto c = std::make_unique<plat::db::Connection>(address);
    c->open();
    return c;
}

// The first column of the statement's first row; Null when it gives no row.
inline Variant firstValue(plat::db::Connection& c, const QString& sql)
{
    auto rs = c.openRecordset(sql);
    return rs->eof() ? Variant::Null() : rs->fields()[0];
}

inline QString serverAddress(const QString& database) { return QStringLiteral("SRV:") + serverText() + QLatin1Char('|') + database; }

// The ends of a log-in's sessions apart: the log-off (closed apart), the
// book's connection closed, and the program's end (the connection
// destroyed), each with the sessions of the connection it leaves open.
struct ApartEnd {
    const char* name;
    std::function<void(std::unique_ptr<plat::db::Connection>&)> end;
    int left;
};
inline const ApartEnd kApartEnds[] = {
    {"log-off", [](std::unique_ptr<plat::db::Connection>& c) { c->closeApart(); }, 1},
    {"book closed", [](std::unique_ptr<plat::db::Connection>& c) { c->close(); }, 0},
    {"program ends", [](std::unique_ptr<plat::db::Connection>& c) { c.reset(); }, 0},
};

// Whether a session waits for a lock another one holds, seen where the wait
// happens rather than by a clock. On PostgreSQL the server shows it: a
// session of the book's database, other than the one asking
// (kOthersWaitForLock, a count), waits for a lock. On SQLite the engine's
// busy handler is the wait: while a watch lives, a session that finds the
// book busy marks it and then waits until the test says the holder has let
// go (at most a minute), so the holder cannot end before the test has
// seen the wait.
class LockWaitWatch {
public:
    static constexpr const char* kOthersWaitForLock =
        "select count(*) from pg_stat_activity where datname = current_database() and pid <> pg_backend_pid() and "
        "wait_event_type = 'Lock'";

    LockWaitWatch()
    {
        plat::db::setBusyWaiter([this](int) {
            m_busy = true;
            if (!m_released) testsupport::holdsWithin(60, [this] { return m_released.load(); });
            // After that the engine's own pace between tries.
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    ~LockWaitWatch() { plat::db::setBusyWaiter({}); }
    LockWaitWatch(const LockWaitWatch&) = delete;
    LockWaitWatch& operator=(const LockWaitWatch&) = delete;

    // A SQLite session found the book busy since the watch began.
    bool busy() const { return m_busy; }
    // The holder has let go (or is about to): a waiting session goes on.
    void released() { m_released = true; }

private:
    std::atomic<bool> m_busy{false}, m_released{false};
};

// A fresh database per test is a copy of a template made once per test
// program: copying is much quicker than making the objects one by one, and
// one session to the server's own database makes and drops them all.
class Databases {
public:
    static Databases& instance()
    {
        // Emptied by the end of the test run (while everything it uses is
        // still there), not by the destructors at exit.
        static Databases* d = [] {
            auto* made = new Databases;
            ::testing::AddGlobalTestEnvironment(new Cleanup(made));
            return made;
        }();
        return *d;
    }
    // The address of a new copy of the template `key`, which `make` fills
    // (given the template's address) the first time it is asked for.
    QString copyOf(const QString& key, const std::function<void(const QString& address)>& make)
    {
        auto it = m_templates.find(key);
        if (it == m_templates.end()) {
            const QString name = freshDatabaseName();
            make(serverAddress(name));
            it = m_templates.emplace(key, name).first;
        }
        const QString copy = freshDatabaseName();
        admin().execute(QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE \"%2\"").arg(copy, it->second));
        return serverAddress(copy);
    }
    void drop(const QString& address)
    {
        admin().execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(address.section(QLatin1Char('|'), -1)));
    }
private:
    class Cleanup : public ::testing::Environment {
    public:
        explicit Cleanup(Databases* d) : m_d(d) {}
        void TearDown() override
        {
            try {
                for (const auto& [key, name] : m_d->m_templates) m_d->drop(serverAddress(name));
            } catch (const std::exception&) {
            }
            m_d->m_templates.clear();
            m_d->m_admin.reset();
        }

    private:
        Databases* m_d;
    };

    plat::db::Connection& admin()
    {
        if (!m_admin) {
            m_admin = std::make_unique<plat::db::Connection>(serverAddress(QStringLiteral("postgres")));
            m_admin->open();
        }
        return *m_admin;
    }
    std::map<QString, QString> m_templates;
    std::unique_ptr<plat::db::Connection> m_admin;
};

}  // namespace testdb

// In SetUp of a PostgreSQL variant: skips the test without a server, and
// fails it under CI=true, where a run on SQLite alone must not pass.
#define ZELVO_REQUIRE_TEST_SERVER()                                                                                     \
    do {                                                                                                              \
        if (!testdb::serverAvailable()) {                                                                             \
            if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                  \
                FAIL() << "no PostgreSQL server for this CI run (scripts/pg-test-cluster.sh starts one)";             \
            GTEST_SKIP() << "no PostgreSQL server for this test run (scripts/pg-test-cluster.sh starts one)";          \
        }                                                                                                             \
        testdb::useTestLogin();                                                                                       \
    } while (0)
