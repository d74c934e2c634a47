#pragma once

// A user's session of the product on a benchmark book: a connection of its
// own, the product's book object, and the built-in administrator logged in
// as the log-in dialog logs in (the user checked against the book's users,
// then the log-in). Used where a benchmark stands for what a user meets.

#include "BenchRow.h"
#include "basic/BasicKinds.h"
#include "core/ComObject.h"
#include "core/Errors.h"
#include "interfaces/Program.h"
#include "product/ZelvoAccountBook.h"
#include "product/ZelvoProgam.h"
#include "schema/BookSchema.h"
#include "vouchers/VoucherKinds.h"

// The main window a session's log-in binds the book to: the benchmarks run
// the book without its user interface.
class TBenchWindowStandIn : public Implements<TInterfacedObject, IAccountBookWindow> {
public:
    ZELVO_CLASS(TBenchWindowStandIn)
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return nullptr; }
};

struct BenchSession {
    ComPtr<ISqlAdoConn> conn;
    ComPtr<TZelvoAccountBookElement> book;
    ComPtr<TBenchWindowStandIn> window;
    QString error;

    explicit BenchSession(const QString& address)
    {
        conn = OpenBenchConnection(address, error);
        if (!conn) return;
        book = new TZelvoAccountBookElement;
        book->AttachDataConn(conn.get());
        ComPtr<IAccountElement> user;
        if (book->CheckUser(QString::fromLatin1(zelvo::schema::kAdministratorName), QString(), user) != 0 || !user) {
            error = QStringLiteral("the administrator's log-in was refused");
            return;
        }
        window = new TBenchWindowStandIn;
        if (book->Login(user.get(), window.get()) != 0) error = QStringLiteral("log-in failed");
    }
    ~BenchSession()
    {
        if (book && error.isEmpty()) book->Logout();
    }
};

// The product's program object with the element kinds its main registers
// for goods vouchers, for the run of a benchmark that stands for what a
// user meets. The inbound benchmarks' program with its stand-in look-ups
// is ended first.
struct BenchProductProgram {
    int dropped = (dropInboundBenchBooks(), 0);
    ComPtr<TZelvoProgam> program = NewProgram<TZelvoProgam>();
    TScopedProgram scoped{program.get()};
    BenchProductProgram()
    {
        RegisterBasicKinds();
        RegisterVoucherKinds();
    }
    ~BenchProductProgram() { program->EndRun(); }
};
