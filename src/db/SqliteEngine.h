#pragma once

// The SQLite engine: an account book is one file, opened in WAL mode so
// that several connections (several users on one machine) work in it at
// once: a reader sees the rows other connections have committed, and a
// writer that finds the book busy waits for it (up to the command time-out)
// instead of failing at once. The engine is reached through
// sqliteEngineKind() (Engine.h) for connection strings "LITE:<file>".

#include <functional>
#include <optional>
#include <string_view>

#include <QFileDevice>

namespace plat::db {

// The application id an account-book file carries in its header (SQLite's
// PRAGMA application_id): another program's database is told apart by it
// before anything of the file changes. A book made before the id was
// written is known by its table of stored values.
inline constexpr int kBookApplicationId = 0x5A4C564F;

// The mode of every account-book file the program writes (a new book, a
// copy): the book holds the users' password protection and all business
// data, so its owner alone reads it. SQLite gives a book's -wal and -shm
// files the book's own mode.
inline constexpr QFileDevice::Permissions kBookFileMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// How the engine waits between two tries on a busy book. The default sleeps
// a few milliseconds; tests put a function here that moves a manual clock or
// lets the other connection go, so no test sleeps.
using BusyWaiter = std::function<void(int attempt)>;
void setBusyWaiter(BusyWaiter waiter);  // an empty function restores the default

// The number SQLite makes of a number literal of digits with a point (no
// sign, no exponent; a statement's money and quantities), to the last bit:
// SQLite's own reading of such digits (SQLite 3.40: the digits as a 64-bit
// integer, the point as a power of ten applied in long double), done by the
// program so that binding the value needs no statement. None for a literal
// SQLite reads by another path (past 10^307, or not of that form): SQLite
// reads it itself.
std::optional<double> sqliteLiteralReal(std::string_view digits);

}  // namespace plat::db
