#pragma once

// The server's statistics of a shared book's tables, made current when the
// program itself has just changed them wholesale.

namespace plat::db {

class Connection;

// A shared (PostgreSQL) book's tables analysed, as after its creation, its
// upgrade or a bulk import; nothing on a file book, whose engine plans
// without such statistics.
void analyseSharedBook(Connection& c);

}  // namespace plat::db
