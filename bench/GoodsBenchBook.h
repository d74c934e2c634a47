#pragma once

// What the goods-voucher posting benchmarks share (InboundBench.cpp,
// TransferBench.cpp): the administrator as a stand-in user who holds every
// right, the product's book without its log, five goods lines per voucher,
// the product's program with the goods look-ups' stand-ins (one for every
// book, ended after the last), and a book of the product logged in.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "BenchRow.h"
#include "app/BrightloomProgam.h"
#include "product/ZelvoAccountBook.h"
#include "product/ZelvoProgam.h"
#include "schema/BookSchema.h"
#include "tests/app/StandInUser.h"
#include "tests/product/GoodsStandIns.h"

namespace goodsbench {

constexpr int kVouchers = 2000;
constexpr int kLines = 5;

class TBenchUser : public Implements<TStandInUser, IUniqueObject> {
public:
    ZELVO_CLASS(TBenchUser)
    TGUID GetID() override { return zelvo::schema::kAdministratorID; }
    QString GetAccountName() override { return QStringLiteral("Administrator"); }
    bool HasRight(const TGUID&, int right) override { return right >= 0; }
    bool HasAnyRight(const TGUID&) override { return true; }
};

class TBenchBook : public TZelvoAccountBookElement {
public:
    ZELVO_CLASS(TBenchBook)
    bool IsLogSuppressed() override { return true; }
};

class TBenchWindow : public Implements<TInterfacedObject, IAccountBookWindow> {
public:
    ZELVO_CLASS(TBenchWindow)
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return nullptr; }
};

// The five lines every voucher carries, as the entry form writes them.
struct Lines {
    TGUID wares[kLines]{TGUID::create(), TGUID::create(), TGUID::create(), TGUID::create(), TGUID::create()};
    QString xml() const
    {
        QString text = QStringLiteral("<Wareset>");
        for (int i = 0; i < kLines; ++i)
            text += QStringLiteral("<WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"50.02\"/>").arg(wares[i].toString()).arg(i + 1);
        return text + QStringLiteral("</Wareset>");
    }
    static QString total() { return QStringLiteral("750.3"); }  // (1+2+3+4+5) x 50.02
};

// The product's program object and the goods look-ups, one for both books:
// made before the first book, ended after the last.
struct Program {
    ComPtr<TZelvoProgam> program = NewProgram<TZelvoProgam>();
    TScopedProgram scoped{program.get()};
    Registrations registrations;
    ~Program() { program->EndRun(); }
};

inline std::unique_ptr<Program>& program()
{
    static std::unique_ptr<Program> program;
    return program;
}

// The program is there before the first book is made.
struct ProgramFirst {
    ProgramFirst()
    {
        if (!program()) program() = std::make_unique<Program>();
    }
};

// A new book of the product, logged in as the administrator.
struct Book : ProgramFirst, BenchBookStore {
    ComPtr<TBenchUser> user;
    ComPtr<TBenchBook> book;
    ComPtr<TBenchWindow> window;
    TGUID provider = TGUID::create(), room = TGUID::create();
    Lines lines;

    Book(bool postgres, const QString& name) : BenchBookStore(postgres, name)
    {
        // The look-up's stand-in loads only the wares it knows.
        for (const TGUID& ware : lines.wares) testWares().insert(ware, WareFacts{ware.toString(), ware.toString()});
        if (!conn) return;
        user = new TBenchUser;
        book = new TBenchBook;
        book->AttachDataConn(conn.get());
        window = new TBenchWindow;
        if (book->Login(user.get(), window.get()) != 0) error = QStringLiteral("log-in failed");
    }
    ~Book()
    {
        if (book) book->Logout();
    }
};

// The loops over a book B of one kind, made on first use by `of`: its
// post() for each voucher through the kind's operations, its bareSQL(i) for
// the bare loops' transactions.
template <class B>
void PostLoop(benchmark::State& state, B& b)
{
    if (!b.error.isEmpty()) {
        state.SkipWithError(qPrintable(b.error));
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < kVouchers; ++i)
            if (!b.post()) {
                state.SkipWithError("posting failed");
                return;
            }
    state.SetItemsProcessed(state.iterations() * kVouchers);
}

template <class B>
void BareLoop(benchmark::State& state, B& b)
{
    if (!b.error.isEmpty()) {
        state.SkipWithError(qPrintable(b.error));
        return;
    }
    const auto body = [&](int i) { return b.bareSQL(i); };
    if (b.pg) {
        PGconn* pg = OpenBarePostgres(b.database);
        RunBareTransactions(state, pg, kBarePgWriteBegin, kVouchers, body);
        PQfinish(pg);
    } else {
        sqlite3* db = OpenBareSqlite(b.file, b.conn.get());
        RunBareTransactions(state, db, kVouchers, body);
        sqlite3_close(db);
    }
}

// The books of kind B, one per engine, made on first use; dropped with
// DropBooks (before the program).
template <class B>
std::unique_ptr<B>& BookSlot(bool pg)
{
    static std::unique_ptr<B> books[2];
    return books[pg ? 1 : 0];
}
template <class B>
B& BookOf(bool pg)
{
    auto& slot = BookSlot<B>(pg);
    if (!slot) slot = std::make_unique<B>(pg);
    return *slot;
}
template <class B>
void DropBooks()
{
    BookSlot<B>(false).reset();
    BookSlot<B>(true).reset();
}

// The four benchmarks of kind B under the name: through the operations and
// bare, on SQLite and on PostgreSQL, once each.
template <class B>
bool RegisterPostBenchmarks(const std::string& name)
{
    const struct {
        const char* suffix;
        bool pg, bare;
    } runs[] = {{"", false, false}, {"BareSqlite", false, true}, {"Postgres", true, false}, {"BarePostgres", true, true}};
    for (const auto& r : runs)
        benchmark::RegisterBenchmark((name + r.suffix).c_str(),
                                     [pg = r.pg, bare = r.bare](benchmark::State& state) {
                                         if (bare) BareLoop(state, BookOf<B>(pg));
                                         else PostLoop(state, BookOf<B>(pg));
                                     })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return true;
}

}  // namespace goodsbench
