#pragma once

// Shared words of the database layer: the states a connection can be in,
// the status an event reports, and the one exception every engine raises.

#include "core/Errors.h"

namespace plat::db {

// How often an open account book shows its session is alive. SQLite has
// no session list, so a log-in row touched within two of these stands for
// a live session there.
constexpr int kKeepAliveSeconds = 60;

// A connection's state, as bits: it can be open and executing at once.
// The values are ADO's, which the polling loops of the data connection test.
enum ObjectState : int {
    StateClosed = 0,
    StateOpen = 1,
    StateConnecting = 2,
    StateExecuting = 4,
    StateFetching = 8,
};

// The status a connection event reports (0 ok, 1 errors occurred, 2 cannot
// deny, 3 cancelled, 4 unwanted event).
enum EventStatus : int {
    StatusOK = 0,
    StatusErrorsOccurred = 1,
    StatusCantDeny = 2,
    StatusCancel = 3,
    StatusUnwantedEvent = 4,
};

// Why a database call failed, for callers that react differently to a book
// that is missing, locked or stopped than to a bad statement.
enum class DbErrorKind {
    Statement,     // the engine refused the statement (syntax, constraint, ...)
    Closed,        // no open connection
    NotFound,      // the book's file or database does not exist
    NotADatabase,  // the file is not a database of this engine
    Locked,        // another user kept the book locked longer than the time-out
    Cancelled,     // stopped by the user
    Timeout,       // the command ran longer than its time-out
    NoEngine,      // the connection string names no engine this program has
    Lost,          // the server ended the session (the connection must be opened again)
};

class DbError : public Exception {
public:
    explicit DbError(const QString& message, DbErrorKind kind = DbErrorKind::Statement)
        : Exception(message), m_kind(kind) {}
    DbErrorKind kind() const { return m_kind; }

private:
    DbErrorKind m_kind;
};

}  // namespace plat::db
