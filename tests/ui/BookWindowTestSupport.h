#pragma once

// The main window on a test book of either engine: a fresh program object
// whose database log-in is the test server's, so that the book's address
// given on the command line opens on SQLite and on PostgreSQL alike.

#include "data/TestBook.h"
#include "ui/ZelvoServices.h"
#include "ui/MainWindowTestSupport.h"

namespace uitest {

class BookWindowFixture : public TestBook {
protected:
    void SetUp() override
    {
        TestBook::SetUp();
        // The log-in dialog, also when this test runs alone.
        InstallZelvoServices();
        useTestServerLogin(program->GetRegistryRoot());
    }
    ComPtr<TZelvoProgam> program = NewProgram<TZelvoProgam>();
    TScopedProgram scoped{program.get()};
};

}  // namespace uitest
