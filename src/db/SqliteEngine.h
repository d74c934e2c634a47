#pragma once

// The SQLite engine: an account book is one file, opened in WAL mode so
// that several connections (several users on one machine) work in it at
// once: a reader sees the rows other connections have committed, and a
// writer that finds the book busy waits for it (up to the command time-out)
// instead of failing at once. The engine is reached through
// sqliteEngineKind() (Engine.h) for connection strings "LITE:<file>".

#include <functional>

namespace plat::db {

// The application id an account-book file carries in its header (SQLite's
// PRAGMA application_id): another program's database is told apart by it
// before anything of the file changes. A book made before the id was
// written is known by its table of stored values.
inline constexpr int kBookApplicationId = 0x5A4C564F;

// How the engine waits between two tries on a busy book. The default sleeps
// a few milliseconds; tests put a function here that moves a manual clock or
// lets the other connection go, so no test sleeps.
using BusyWaiter = std::function<void(int attempt)>;
void setBusyWaiter(BusyWaiter waiter);  // an empty function restores the default

}  // namespace plat::db
