#pragma once

// How many requests the PostgreSQL sessions of the calling thread have sent
// their server and waited for the answer of, since the thread began: what a
// test counts to see how often a piece of work waits for the network. A
// statement, a batch sent as one text, and a pipeline are one request each;
// a session's opening is not counted. SQLite asks no server and counts
// nothing. Work a connection runs in the background counts on its worker
// thread.

#include <cstdint>

namespace plat::db {

uint64_t serverRoundTrips();

}  // namespace plat::db
