#pragma once

// The database connection object of the system: an ADO-like connection over
// whichever engine the connection string names. It opens and executes
// synchronously or in the background (a state that the caller polls, as
// ADO's asynchronous connect and execute are polled), hands out record sets,
// keeps the errors of the last call and raises ADO's two events that the
// data connection listens to: informational message and command completed.
//
// Calls come from the main thread. Background work runs on a worker thread
// of the connection; any call except state(), waitForWork() and cancel()
// first waits for that work to end, as the engine serves one call at a time.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include <QString>
#include <QStringList>

#include "db/DbTypes.h"
#include "db/Engine.h"
#include "db/Literals.h"
#include "db/Recordset.h"

namespace plat::db {

class Connection {
public:
    // ADO's default command time-out, in seconds.
    static constexpr int kDefaultCommandTimeout = 30;
    // The time-out a new connection starts with: kDefaultCommandTimeout,
    // unless ZELVO_COMMAND_TIMEOUT says otherwise (the test run).
    static int defaultCommandTimeout();
    // How long opening waits for a book that another user keeps locked.
    static constexpr int kConnectionTimeout = 15;

    explicit Connection(const QString& connectionString = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    QString connectionString() const { return m_connectionString; }
    // Raises DbError unless the connection is closed.
    void setConnectionString(const QString& text);
    int commandTimeout() const { return m_commandTimeout; }
    void setCommandTimeout(int seconds) { m_commandTimeout = seconds; }

    // The engine the connection string names; null when none does.
    const EngineKind* engineKind() const { return m_kind; }
    QString engineName() const { return m_kind ? m_kind->name() : QString(); }
    // The literal forms of that engine (SQLite's when none is named).
    const SqlLiterals& literals() const { return m_kind ? m_kind->literals() : sqliteLiterals(); }

    // Opens and waits for the result; raises DbError.
    void open();
    // Starts opening in the background: state() includes StateConnecting
    // until it has ended; then it is open, or closed with errors(). Does
    // nothing while connecting already; raises DbError when open or when
    // the connection string names no engine.
    void beginOpen();
    // Stops background work and closes; does nothing when closed.
    void close();
    // ObjectState bits. Polling it finishes background work that has ended
    // and raises its event.
    int state();
    // Waits up to `ms` milliseconds (without limit when negative) for
    // background work to end; true when none runs (any more). Used between
    // the passes of a polling loop; state() then finishes the work.
    bool waitForWork(int ms);
    // Stops the background work (open or execute) that runs now.
    void cancel();

    // The errors of the last call that failed (empty after success).
    QStringList errors() const { return m_errors; }
    void clearErrors() { m_errors.clear(); }
    void setErrors(const QStringList& errors) { m_errors = errors; }

    // Runs a batch; returns the rows changed. Raises DbError.
    int execute(const QString& sql);
    // Runs a statement that gives rows. Raises DbError.
    std::unique_ptr<Recordset> openRecordset(const QString& sql);
    // Runs a statement that gives rows, read a few at a time while this
    // connection serves other commands (Engine::queryApart). Where no
    // session apart may be had, the rows come from this connection's own
    // session, whole, as openRecordset gives them. Raises DbError.
    std::unique_ptr<Recordset> openRecordsetApart(const QString& sql);
    // Gets the session apart ready ahead of the first reader, without
    // waiting (Engine::prepareApart); does nothing when closed.
    void prepareApart();
    // Closes the session apart kept ready (Engine::closeApart).
    void closeApart();
    // Opens the transaction of the next batch now, the book's write lock
    // first (Engine::beginWrite): what is read until that batch runs stays
    // as read, and the batch's commit ends the transaction. Raises DbError.
    void beginWrite();
    // Undoes a transaction beginWrite opened when no batch followed.
    void rollback();
    // Starts a batch in the background (no records): state() includes
    // StateExecuting until it has ended. Raises DbError when closed.
    // Returns the batch's number for executeOutcome().
    uint64_t beginExecute(const QString& sql);
    // How the background batch `work` ended. A command another caller runs
    // on this connection meanwhile (a timer while the caller pumps events)
    // finishes the batch and clears errors(), so a caller that waits for
    // its own batch asks for it by number. Polls as state() does.
    struct ExecuteOutcome {
        bool ended = false;
        bool failed = false;
        QString error;
    };
    ExecuteOutcome executeOutcome(uint64_t work);

    // The two events. A connection has one handler per event; setting one
    // replaces the earlier handler. `owner` lets a handler's owner remove it
    // without removing a later owner's.
    using EventHandler = std::function<void(EventStatus status)>;
    void setInfoMessageHandler(const void* owner, EventHandler handler);
    void setExecuteCompleteHandler(const void* owner, EventHandler handler);
    void releaseHandlers(const void* owner);
    // Raises the informational-message event (engines with server notices).
    void raiseInfoMessage(EventStatus status);

    // Every statement text a connection is given (to run, to read, to read
    // apart, to run in the background) is told to the observer before it
    // runs, on the caller's thread: a test counts what a piece of work asks
    // of the book. One observer for all connections; an empty one removes it.
    using StatementObserver = std::function<void(const QString& sql)>;
    static void setStatementObserver(StatementObserver observer);

private:
    enum class Work { None, Connecting, Executing };

    void requireOpen() const;
    // Whether the engine's own session runs no background work now, so the
    // caller may use it without waiting.
    bool ownSessionFree();
    void waitIdle();
    void finishWork();
    void startWork(Work kind, std::function<void()> job);
    void commandFailed(const DbError& e);
    void raiseExecuteComplete(EventStatus status);

    QString m_connectionString;
    const EngineKind* m_kind = nullptr;
    std::unique_ptr<Engine> m_engine;
    bool m_open = false;
    int m_commandTimeout = defaultCommandTimeout();
    QStringList m_errors;

    struct Handler {
        const void* owner = nullptr;
        EventHandler fn;
    };
    Handler m_infoHandler;
    Handler m_completeHandler;

    // Background work.
    Work m_work = Work::None;
    std::thread m_worker;
    std::mutex m_lock;
    std::condition_variable m_doneSignal;
    bool m_workDone = false;
    bool m_workFailed = false;
    DbErrorKind m_workErrorKind = DbErrorKind::Statement;
    QString m_workError;
    uint64_t m_workSerial = 0;
    // The last batches' ends, newest last: a few suffice, as a caller asks
    // for its batch before it starts another.
    struct Ended {
        uint64_t serial;
        bool failed;
        QString error;
    };
    std::deque<Ended> m_ended;
};

}  // namespace plat::db
