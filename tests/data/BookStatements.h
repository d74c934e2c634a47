#pragma once

// How many statements a book's own connection runs while some work runs:
// what the tests of look-ups and list functions count to see that a
// record asked once is not asked again. Work already running in the
// background when it starts is not counted.

#include <functional>

#include <gtest/gtest.h>

#include "data/SQLSVRADOConn.h"
#include "db/Connection.h"
#include "interfaces/AppInterfaces.h"

namespace testsupport {

inline int BookStatements(ISqlAccountBookElement* book, const std::function<void()>& work)
{
    ComPtr<ISqlAdoConn> ado = query<ISqlAdoConn>(book->GetDataConn());
    if (!ado) {
        ADD_FAILURE() << "the book has no connection";
        return -1;
    }
    // Background work started before (a log-in's fold) is not the work's:
    // its end, told at the next command, is taken before counting starts.
    if (!ado->GetConnection()->waitForWork(60000)) ADD_FAILURE() << "the book's background work did not end within a minute";
    ado->GetConnection()->state();
    int run = 0;
    int owner = 0;
    ado->GetConnection()->setExecuteCompleteHandler(&owner, [&](plat::db::EventStatus) { ++run; });
    work();
    ado->GetConnection()->releaseHandlers(&owner);
    if (auto* own = dynamic_cast<TAdoConn*>(ado.get())) own->HookConnectionEvents();
    return run;
}

}  // namespace testsupport
