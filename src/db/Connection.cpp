#include "db/Connection.h"
#include "db/BookStatistics.h"

#include <atomic>
#include <chrono>

namespace plat::db {

namespace {
// ADO's wording, so the texts read the same whichever engine answers.
QString closedText() { return QStringLiteral("Operation is not allowed when the object is closed."); }
QString openText() { return QStringLiteral("Operation is not allowed when the object is open."); }

// Seconds from the environment variable `name` when it holds a whole number
// of at least `least`, else the program's own `fallback`. The test run sets
// them: a busy machine's sanitizer build takes longer than ADO's limits, and
// no test is to fail by how long the machine took.
int secondsFromEnvironment(const char* name, int least, int fallback)
{
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue(name, &ok);
    return ok && wanted >= least ? wanted : fallback;
}

// The seconds a log-in waits for its server: ADO's 15, unless
// ZELVO_CONNECT_TIMEOUT says otherwise.
int connectionTimeout()
{
    static const int seconds = secondsFromEnvironment("ZELVO_CONNECT_TIMEOUT", 1, Connection::kConnectionTimeout);
    return seconds;
}

std::mutex g_observerLock;
std::atomic<bool> g_observed{false};
Connection::StatementObserver& statementObserver()
{
    static Connection::StatementObserver observer;
    return observer;
}
// Tells the observer of a statement about to run, if there is one.
void observeStatement(const QString& sql)
{
    if (!g_observed.load(std::memory_order_relaxed)) return;
    std::lock_guard g(g_observerLock);
    if (statementObserver()) statementObserver()(sql);
}
}  // namespace

void Connection::setStatementObserver(StatementObserver observer)
{
    std::lock_guard g(g_observerLock);
    g_observed = bool(observer);
    statementObserver() = std::move(observer);
}

int Connection::defaultCommandTimeout()
{
    // 0 is ADO's "no limit", so it is a value the variable may give.
    static const int seconds = secondsFromEnvironment("ZELVO_COMMAND_TIMEOUT", 0, kDefaultCommandTimeout);
    return seconds;
}

Connection::Connection(const QString& connectionString)
{
    setConnectionString(connectionString);
}

Connection::~Connection()
{
    close();
}

void Connection::setConnectionString(const QString& text)
{
    if (m_open || m_work != Work::None) throw DbError(openText());
    m_connectionString = text;
    m_kind = findEngineKind(text);
}

void Connection::open()
{
    beginOpen();
    waitIdle();
    if (!m_open) {
        throw DbError(m_errors.isEmpty() ? closedText() : m_errors.last(),
                      m_workErrorKind == DbErrorKind::Statement ? DbErrorKind::Closed : m_workErrorKind);
    }
}

void Connection::beginOpen()
{
    if (m_work == Work::Connecting) return;
    waitIdle();
    if (m_open) throw DbError(openText());
    m_errors.clear();
    if (!m_kind) {
        m_kind = findEngineKind(m_connectionString);
        if (!m_kind) {
            // A connection string may carry a password: only an address is
            // named in the message.
            const bool address = !m_connectionString.contains(QLatin1Char('=')) && !m_connectionString.contains(QLatin1Char(';'));
            const QString text = address ? QStringLiteral("No database engine serves the address \"%1\".").arg(m_connectionString)
                                         : QStringLiteral("No database engine serves this connection string.");
            m_errors = QStringList{text};
            throw DbError(text, DbErrorKind::NoEngine);
        }
    }
    m_engine = m_kind->createEngine();
    Engine* engine = m_engine.get();
    engine->clearInterrupt();
    const QString target = m_kind->target(m_connectionString).value_or(QString());
    startWork(Work::Connecting, [engine, target, limit = connectionTimeout()] { engine->open(target, limit); });
}

void Connection::close()
{
    cancel();
    waitIdle();
    if (m_engine) {
        m_engine->close();
        m_engine.reset();
    }
    m_open = false;
}

int Connection::state()
{
    if (m_work != Work::None) {
        bool done;
        {
            std::lock_guard g(m_lock);
            done = m_workDone;
        }
        if (done) finishWork();
    }
    int s = m_open ? StateOpen : StateClosed;
    if (m_work == Work::Connecting) s |= StateConnecting;
    if (m_work == Work::Executing) s |= StateExecuting;
    return s;
}

bool Connection::waitForWork(int ms)
{
    if (m_work == Work::None) return true;
    std::unique_lock g(m_lock);
    if (ms < 0) {
        m_doneSignal.wait(g, [this] { return m_workDone; });
        return true;
    }
    return m_doneSignal.wait_for(g, std::chrono::milliseconds(ms), [this] { return m_workDone; });
}

void Connection::cancel()
{
    if (m_work != Work::None && m_engine) m_engine->interrupt();
}

int Connection::execute(const QString& sql)
{
    observeStatement(sql);
    waitIdle();
    requireOpen();
    m_errors.clear();
    int rows = 0;
    m_engine->clearInterrupt();
    try {
        rows = m_engine->execute(sql, m_commandTimeout);
    } catch (const DbError& e) {
        commandFailed(e);
        throw;
    } catch (const std::exception& e) {
        // A routine's own failure (out of memory, say) names its cause as
        // the same command run in the background does.
        commandFailed(DbError(QString::fromLocal8Bit(e.what())));
        throw;
    }
    raiseExecuteComplete(StatusOK);
    return rows;
}

std::unique_ptr<Recordset> Connection::openRecordset(const QString& sql)
{
    observeStatement(sql);
    waitIdle();
    requireOpen();
    m_errors.clear();
    std::unique_ptr<Recordset> rs;
    m_engine->clearInterrupt();
    try {
        rs = std::make_unique<Recordset>(m_engine->query(sql, m_commandTimeout));
    } catch (const DbError& e) {
        commandFailed(e);
        throw;
    } catch (const std::exception& e) {
        // A routine's own failure (out of memory, say) names its cause as
        // the same command run in the background does.
        commandFailed(DbError(QString::fromLocal8Bit(e.what())));
        throw;
    }
    raiseExecuteComplete(StatusOK);
    return rs;
}

std::unique_ptr<Recordset> Connection::openRecordsetApart(const QString& sql)
{
    observeStatement(sql);
    // The engine's own session may be busy with background work: the rows
    // apart come from a session of their own, so nothing waits for it.
    // Its errors reach the reader alone: the connection's errors and events
    // belong to the commands of its own session (a batch running in the
    // background waits for its own completion event).
    requireOpen();
    if (ownSessionFree()) m_engine->lookAtRoomApart(m_commandTimeout, true);
    if (std::unique_ptr<Cursor> rows = m_engine->queryApart(sql, m_commandTimeout)) return std::make_unique<Recordset>(std::move(rows));
    return openRecordset(sql);
}

void Connection::prepareApart()
{
    if (!m_open || !m_engine) return;
    if (ownSessionFree()) m_engine->lookAtRoomApart(m_commandTimeout, false);
    m_engine->prepareApart(m_commandTimeout);
}

bool Connection::ownSessionFree()
{
    // Background work whose end is not taken yet has let go of the engine
    // (a keep-alive's probe, say, that ended while the caller did other
    // things).
    if (m_work == Work::None) return true;
    std::lock_guard g(m_lock);
    return m_workDone;
}

void Connection::closeApart()
{
    if (m_engine) m_engine->closeApart();
}

void Connection::beginWrite()
{
    waitIdle();
    requireOpen();
    m_errors.clear();
    m_engine->clearInterrupt();
    try {
        m_engine->beginWrite(m_commandTimeout);
    } catch (const DbError& e) {
        commandFailed(e);
        throw;
    }
}

void Connection::rollback()
{
    waitIdle();
    if (m_open && m_engine) m_engine->rollback();
}

uint64_t Connection::beginExecute(const QString& sql)
{
    observeStatement(sql);
    waitIdle();
    requireOpen();
    m_errors.clear();
    Engine* engine = m_engine.get();
    engine->clearInterrupt();
    const int timeout = m_commandTimeout;
    startWork(Work::Executing, [engine, sql, timeout] { engine->execute(sql, timeout); });
    return m_workSerial;
}

Connection::ExecuteOutcome Connection::executeOutcome(uint64_t work)
{
    state();
    for (const Ended& e : m_ended)
        if (e.serial == work) return ExecuteOutcome{true, e.failed, e.error};
    if (m_work == Work::Executing && m_workSerial == work) return ExecuteOutcome{};
    // Ended so long ago that its end was dropped: never taken for a success.
    return ExecuteOutcome{true, true, QStringLiteral("The end of this background batch is no longer known.")};
}

void Connection::setInfoMessageHandler(const void* owner, EventHandler handler)
{
    m_infoHandler = Handler{owner, std::move(handler)};
}

void Connection::setExecuteCompleteHandler(const void* owner, EventHandler handler)
{
    m_completeHandler = Handler{owner, std::move(handler)};
}

void Connection::releaseHandlers(const void* owner)
{
    if (m_infoHandler.owner == owner) m_infoHandler = Handler{};
    if (m_completeHandler.owner == owner) m_completeHandler = Handler{};
}

void Connection::raiseInfoMessage(EventStatus status)
{
    // A copy: the handler may replace itself.
    EventHandler fn = m_infoHandler.fn;
    if (fn) fn(status);
}

void Connection::raiseExecuteComplete(EventStatus status)
{
    EventHandler fn = m_completeHandler.fn;
    if (fn) fn(status);
}

void Connection::requireOpen() const
{
    if (!m_open || !m_engine) throw DbError(closedText(), DbErrorKind::Closed);
}

void Connection::commandFailed(const DbError& e)
{
    m_errors = QStringList{e.message()};
    raiseExecuteComplete(e.kind() == DbErrorKind::Cancelled ? StatusCancel : StatusErrorsOccurred);
}

void Connection::startWork(Work kind, std::function<void()> job)
{
    {
        std::lock_guard g(m_lock);
        m_workDone = false;
        m_workFailed = false;
        m_workError.clear();
        m_workErrorKind = DbErrorKind::Statement;
    }
    m_work = kind;
    ++m_workSerial;
    m_worker = std::thread([this, job = std::move(job)] {
        bool failed = false;
        QString text;
        DbErrorKind errorKind = DbErrorKind::Statement;
        try {
            job();
        } catch (const DbError& e) {
            failed = true;
            text = e.message();
            errorKind = e.kind();
        } catch (const std::exception& e) {
            failed = true;
            text = QString::fromLocal8Bit(e.what());
        } catch (...) {
            failed = true;
            text = QStringLiteral("Unknown error");
        }
        std::lock_guard g(m_lock);
        m_workFailed = failed;
        m_workError = text;
        m_workErrorKind = errorKind;
        m_workDone = true;
        m_doneSignal.notify_all();
    });
}

void Connection::waitIdle()
{
    if (m_work == Work::None) return;
    {
        std::unique_lock g(m_lock);
        m_doneSignal.wait(g, [this] { return m_workDone; });
    }
    finishWork();
}

void Connection::finishWork()
{
    if (m_worker.joinable()) m_worker.join();
    const Work work = m_work;
    m_work = Work::None;
    bool failed;
    QString text;
    DbErrorKind kind;
    {
        std::lock_guard g(m_lock);
        failed = m_workFailed;
        text = m_workError;
        kind = m_workErrorKind;
    }
    if (work == Work::Connecting) {
        if (failed) {
            m_errors = QStringList{text};
            if (m_engine) m_engine->close();
            m_engine.reset();
            m_open = false;
        } else {
            m_open = true;
        }
    } else if (work == Work::Executing) {
        m_ended.push_back(Ended{m_workSerial, failed, text});
        if (m_ended.size() > 8) m_ended.pop_front();
        if (failed) {
            m_errors = QStringList{text};
            raiseExecuteComplete(kind == DbErrorKind::Cancelled ? StatusCancel : StatusErrorsOccurred);
        } else {
            raiseExecuteComplete(StatusOK);
        }
    }
}

void analyseSharedBook(Connection& c)
{
    // The server's own statistics otherwise wait for its autovacuum: until
    // then every statement is planned for tables it takes for empty, and the
    // first users of a new or upgraded book, or of one just filled by an
    // import, queue behind slow plans.
    if (c.engineKind() == &postgresEngineKind()) c.execute(QStringLiteral("ANALYZE"));
}

}  // namespace plat::db
