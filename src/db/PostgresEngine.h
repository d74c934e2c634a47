#pragma once

// The PostgreSQL engine: an account book shared by several machines is one
// database on a PostgreSQL server, reached through libpq (postgresEngineKind()
// in Engine.h). It serves two forms of connection string:
//   "SRV:server[,port][|database]"   an account-book address; the login is
//                                    the one set with setServerDefaults
//   "Provider=SQLOLEDB.1;..."        what the connection builder makes from
//                                    the program's database login
// Every part goes to libpq as a parameter of its own; none is ever pasted
// into a connection text, and neither login nor password appears in a
// message.
//
// Connecting and each command run with libpq's asynchronous calls, waiting
// on the socket, so a stop request ends them at once (a running statement
// is cancelled on the server). Each session has standard_conforming_strings
// on: a backslash inside a quoted literal is an ordinary character, as the
// literal makers assume.
//
// A transaction of the system's batches ("BEGIN TRAN") first takes the
// book's writer lock, so write transactions of several users run one after
// the other, as on SQLite: a "count + 1" number checked inside a saving
// transaction cannot be taken twice. The stored procedures registered in
// C++ (Routines.h) run on the client over the same session, inside the
// batch's transaction; a procedure not registered so is called on the
// server ("CALL"). Functions of the statements (getdate(), DateDiff,
// DateAdd) are SQL functions that createDatabase puts into every new
// database; scalar functions registered in C++ do not reach PostgreSQL.

#include <QString>

namespace plat::db {

// What "SRV:" addresses connect with: the program's database login (from its
// setting) and the database of an address without "|". An empty user or
// password leaves it to libpq (PGUSER, the password file PGPASSFILE or
// ~/.pgpass).
struct ServerDefaults {
    QString user;
    QString password;
    QString database;
};
void setServerDefaults(const ServerDefaults& defaults);
ServerDefaults serverDefaults();

// The share of the server's connections a session apart (the one a list is
// read on while the book's own session serves the rest) leaves free for the
// log-ins of other users: one in twenty (five of a default server's 97).
// Tests change it.
inline constexpr double kApartReserveShare = 0.05;
void setApartConnectionReserve(double share);
// How long a session apart nobody reads on is kept for the next list before
// it is closed: ten seconds. Tests change it.
void setApartLinger(int milliseconds);
// The server's clock as the book stamps rows with it: the statement's time
// in the session's zone (the machine's, set when the session opens), read
// once per statement as on SQL Server, cut to the millisecond the columns
// keep. The columns' default and getdate() are this expression.
QString PostgresClockExpression();
// The statement that makes (or makes again, in an older book) getdate().
QString PostgresClockFunction();

// How many connect limits a log-in waits for a server that has taken its
// connection and not yet let it in: a busy server answers a log-in late, a
// server that is down never takes the connection (the limit alone then).
inline constexpr int kSlowServerPatience = 4;

}  // namespace plat::db
