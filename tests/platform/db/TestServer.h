#pragma once

// The engines the database tests run on. SQLite always; PostgreSQL when the
// test run has a server of its own (scripts/pg-test-cluster.sh exports its
// address and login): otherwise the PostgreSQL variants skip themselves.
//
// A test of both engines is a TEST_P of a fixture instantiated with
// ZELVO_ON_BOTH_ENGINES(Fixture); a test of one engine only has the engine
// in its suite name (SqliteBook, PostgresBook, ...).

#include <atomic>
#include <string>

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

#include "platform/db/PostgresEngine.h"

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

inline QString freshServerAddress() { return QStringLiteral("SRV:") + serverText() + QLatin1Char('|') + freshDatabaseName(); }

}  // namespace testdb

// In SetUp of a PostgreSQL variant: skips the test without a server.
#define ZELVO_REQUIRE_TEST_SERVER()                                                                                     \
    do {                                                                                                              \
        if (!testdb::serverAvailable())                                                                               \
            GTEST_SKIP() << "no PostgreSQL server for this test run (scripts/pg-test-cluster.sh starts one)";          \
        testdb::useTestLogin();                                                                                       \
    } while (0)
