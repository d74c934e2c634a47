#pragma once

// The main window on a test book of either engine: a fresh program object
// whose database log-in is the test server's, so that the book's address
// given on the command line opens on SQLite and on PostgreSQL alike.

#include "data/TestBook.h"
#include "platform/Registry.h"
#include "ui/MainWindowTestSupport.h"

namespace uitest {

class BookWindowFixture : public TestBook {
protected:
    void SetUp() override
    {
        TestBook::SetUp();
        // The log-in dialog, also when this test runs alone.
        InstallFormControls();
        if (!postgres()) return;
        // The test server's login in place of the built-in one (its password
        // is in libpq's password file).
        plat::Registry machine(plat::RegistryHive::LocalMachine);
        ASSERT_TRUE(machine.openKey(program->GetRegistryRoot() + QStringLiteral("\\Database"), true));
        machine.writeString(QStringLiteral("Login"), qEnvironmentVariable("ZELVO_TEST_PG_USER"));
        machine.writeString(QStringLiteral("Password"), QString());
    }
    ComPtr<TZelvoProgam> program = NewProgram<TZelvoProgam>();
    TScopedProgram scoped{program.get()};
};

}  // namespace uitest
