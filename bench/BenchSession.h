#pragma once

// A user's session of the product on a benchmark book: a connection of its
// own, the product's book object, and the built-in administrator logged in
// as the log-in dialog logs in (the user checked against the book's users,
// then the log-in). Used where a benchmark stands for what a user meets.

#include "BenchRow.h"
#include "core/ComObject.h"
#include "core/Currency.h"
#include "core/Errors.h"
#include "interfaces/Program.h"
#include "product/ZelvoAccountBook.h"
#include "product/ZelvoProgam.h"
#include "schema/BookSchema.h"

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

// The product's program object with everything its main registers: one for the whole run of the benchmarks that stand for
// what a user meets (StartBenchProduct before the first, DropBenchProduct
// after the last).
struct BenchProductProgram {
    ComPtr<TZelvoProgam> program = NewProgram<TZelvoProgam>();
    TScopedProgram scoped{program.get()};
    BenchProductProgram();
    ~BenchProductProgram();
};
void StartBenchProduct();

// The goods of the inbound vouchers the benchmarks post: five wares, a
// provider, the built-in store room, the lines as the entry form writes them.
inline constexpr int kBenchLines = 5;
class TInStoreRoomElement;
struct BenchInboundGoods {
    TGUID provider;
    TGUID wares[kBenchLines];
    QString xml;
    Currency total;
    // Makes the wares and the provider in the session's book; the error, or
    // empty.
    QString make(BenchSession& setup);
    // A new inbound voucher bound to the book, filled as the entry form
    // fills it, the month's number drawn.
    ComPtr<TInStoreRoomElement> voucher(ISqlAccountBookElement* book, int status) const;
    // The rows its post writes, by hand: the voucher, its five journal rows
    // and its made-by log; the numbers are out of the way of the numbering's.
    QByteArray bareSQL(int i) const;
};
