#pragma once

// A user's session of the product on a benchmark book: a connection of its
// own, the product's book object, and the built-in administrator logged in
// as the log-in dialog logs in (the user checked against the book's users,
// then the log-in). Used where a benchmark stands for what a user meets.

#include <memory>

#include "BenchRow.h"
#include "core/ComObject.h"
#include "core/Currency.h"
#include "core/Errors.h"
#include "interfaces/Program.h"
#include "product/ZelvoAccountBook.h"
#include "product/ZelvoProgam.h"
#include "schema/BookSchema.h"

struct BenchSession {
    ComPtr<ISqlAdoConn> conn;
    ComPtr<TZelvoAccountBookElement> book;
    // The main window's own face (TFmMainIntf), as the log-in binds the book
    // to it; the benchmarks show no window, so it is the face of none, as
    // it is once its window has closed.
    ComPtr<IAccountBookWindow> window;
    QString error;
    // How long the book's connection took to open, apart from the log-in,
    // and the log-in's steps after it: the book attached (its stored rows
    // read), the user checked (the account read, its password hash
    // verified), the session begun (its bars made, its log-in row sent)
    // and ended (the row's commit taken).
    double connectMs = 0, attachMs = 0, checkMs = 0, beginMs = 0, endMs = 0;

    explicit BenchSession(const QString& address);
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
    // The lines' text with every quantity times `scale`.
    QString linesXml(int scale) const;
    // Makes the wares and the provider in the session's book; the error, or
    // empty.
    QString make(BenchSession& setup);
    // A new inbound voucher bound to the book, filled as the entry form
    // fills it, the month's number drawn.
    ComPtr<TInStoreRoomElement> voucher(ISqlAccountBookElement* book, int status) const;
    // The rows its post writes, by hand: the voucher, its five journal rows
    // and its made-by log; the numbers are out of the way of the numbering's.
    QByteArray bareSQL(int i) const;
    // The bare counterpart of a draft saved, then posted: step 2k saves
    // voucher k as a draft (its row at status -1, its made-by log), step
    // 2k+1 posts it (its status and modification time, its journal rows);
    // the steps run in order, each its own transaction.
    QByteArray bareDraftThenPostSQL(int i, bool pg);

private:
    QString bareVoucherSQL(const QString& id, const QString& sn, int status) const;
    QString bareJournalSQL(const QString& id, const QString& sn) const;
    QString bareLogSQL(const QString& id) const;
    QString bareDraftID;
};

// A new benchmark book of the product with the administrator's session on
// it and the goods made; `error` when any of it failed.
struct BenchGoodsBook : BenchBookStore {
    std::unique_ptr<BenchSession> session;
    BenchInboundGoods goods;
    BenchGoodsBook(bool postgres, const QString& name);
};

// The posting benchmarks' loops: per iteration `count` vouchers through
// post(), or `count` bare transactions of body(i) on the book's engine
// (BenchRow.h); skipped with the book's error.
void RunPostLoop(benchmark::State& state, const QString& error, int count, const std::function<bool()>& post);
void RunBareLoop(benchmark::State& state, const BenchBookStore& b, int count, const std::function<QByteArray(int)>& body);

// The books of a posting benchmark B, one per engine, made on first use
// (the product's program first); dropped with DropBenchBooks<B>(), before
// the program.
template <class B>
std::unique_ptr<B>& BenchBookSlot(bool pg)
{
    static std::unique_ptr<B> books[2];
    return books[pg ? 1 : 0];
}
template <class B>
B& BenchBookOf(bool pg)
{
    StartBenchProduct();
    auto& slot = BenchBookSlot<B>(pg);
    if (!slot) slot = std::make_unique<B>(pg);
    return *slot;
}
template <class B>
void DropBenchBooks()
{
    BenchBookSlot<B>(false).reset();
    BenchBookSlot<B>(true).reset();
}

// Fills a table through the book's connection in transactions of 2,000
// rows: `head` is the insert up to its values, row(i) the values of row i;
// the error, or empty.
QString FillBenchRows(ISqlAdoConn* c, int rows, const QString& head, const std::function<QString(int)>& row);

// The list benchmarks' books: a SQLite (or PostgreSQL) book of `rows` posted inbound
// vouchers of five lines, as the entry form stores them (numbers of one
// month, the built-in store room, seven clerks, amounts that differ, so
// that sorting has work to do), with the administrator's session on it;
// `error` when any of it failed.
class TGoodsVoucherList;
struct BenchInboundListBook : BenchBookStore {
    int rows = 0;
    std::unique_ptr<BenchSession> session;
    BenchInboundListBook(int rows, const QString& name, bool pg = false);
    // The all-inbound list of the session's book, not yet read.
    ComPtr<TGoodsVoucherList> allInbound() const;
};
// The inbound list's columns of the clerk (经办人) and the amount (配件金额).
inline constexpr int kInboundClerkColumn = 4, kInboundAmountColumn = 5;
// The book of 100,000 vouchers the list functions' benchmarks share, made on
// first use (the product's program first); dropped before the program.
BenchInboundListBook& SharedInboundListBook();
void DropSharedInboundListBook();
// Reads a list as the window reads it when it shows the list (the list's
// own Synchronize); the rows it then holds, -1 when the read failed.
int OpenListAsTheWindowDoes(IInterface* list);
