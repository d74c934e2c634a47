// Posting 2,000 inbound vouchers of five lines each through the voucher's own
// operations in the administrator's session (the product's book, log-in,
// wares and provider), against a bare loop of one transaction per voucher
// with the same rows (1 voucher insert, 5 journal inserts, 1 log insert) and
// the same durability: bare sqlite3 with the book's journal and synchronous
// settings, bare libpq taking the book's write lock. Two ways:
// - posted from the entry form: the month's number drawn, one save at
//   status 0 (its row, its journal rows, its made-by log, the number check);
// - a draft saved, then posted: the save at status -1, then the post.
// Aim: at most 2x the bare loop on each engine, both ways.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "BenchRow.h"
#include "BenchSession.h"
#include "data/opclass/SQLVoucherOP.h"
#include "interfaces/Operations.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace {

constexpr int kVouchers = 2000;

struct InboundBook : BenchBookStore {
    std::unique_ptr<BenchSession> session;
    BenchInboundGoods goods;

    explicit InboundBook(bool postgres) : BenchBookStore(postgres, QStringLiteral("inbound"))
    {
        if (!conn) return;
        session = std::make_unique<BenchSession>(address);
        error = session->error;
        if (error.isEmpty()) error = goods.make(*session);
    }

    // A voucher posted from its entry form, or saved as a draft and then
    // posted as the list's post command does.
    bool post(bool draftFirst)
    {
        ComPtr<TInStoreRoomElement> v = goods.voucher(session->book.get(), draftFirst ? kVoucherDraft : kVoucherPosted);
        const bool ok = v->SqlOp()->Save(true) == S_OK && (!draftFirst || v->SqlOp()->Post(true) == S_OK);
        v->SetAccountBook(nullptr);
        return ok;
    }
};

std::unique_ptr<InboundBook>& inboundBook(bool pg)
{
    static std::unique_ptr<InboundBook> books[2];
    return books[pg ? 1 : 0];
}

InboundBook& bookOf(bool pg)
{
    StartBenchProduct();
    auto& slot = inboundBook(pg);
    if (!slot) slot = std::make_unique<InboundBook>(pg);
    return *slot;
}

void postInbound(benchmark::State& state, bool pg, bool draftFirst)
{
    InboundBook& b = bookOf(pg);
    if (!b.error.isEmpty()) {
        state.SkipWithError(qPrintable(b.error));
        return;
    }
    for (auto _ : state)
        for (int i = 0; i < kVouchers; ++i)
            if (!b.post(draftFirst)) {
                state.SkipWithError("posting failed");
                return;
            }
    state.SetItemsProcessed(state.iterations() * kVouchers);
}

void BM_PostInboundVouchers(benchmark::State& state) { postInbound(state, false, false); }
void BM_PostInboundVouchersPostgres(benchmark::State& state) { postInbound(state, true, false); }
void BM_DraftThenPostInboundVouchers(benchmark::State& state) { postInbound(state, false, true); }
void BM_DraftThenPostInboundVouchersPostgres(benchmark::State& state) { postInbound(state, true, true); }

void BM_PostInboundVouchersBareSqlite(benchmark::State& state)
{
    InboundBook& b = bookOf(false);
    if (!b.error.isEmpty()) {
        state.SkipWithError(qPrintable(b.error));
        return;
    }
    sqlite3* db = OpenBareSqlite(b.file, b.conn.get());
    RunBareTransactions(state, db, kVouchers, [&](int i) { return b.goods.bareSQL(i); });
    sqlite3_close(db);
}

void BM_PostInboundVouchersBarePostgres(benchmark::State& state)
{
    InboundBook& b = bookOf(true);
    if (!b.error.isEmpty()) {
        state.SkipWithError(qPrintable(b.error));
        return;
    }
    PGconn* pg = OpenBarePostgres(b.database);
    RunBareTransactions(state, pg, kBarePgWriteBegin, kVouchers, [&](int i) { return b.goods.bareSQL(i); });
    PQfinish(pg);
}

BENCHMARK(BM_PostInboundVouchers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostInboundVouchersBareSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DraftThenPostInboundVouchers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostInboundVouchersPostgres)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostInboundVouchersBarePostgres)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DraftThenPostInboundVouchersPostgres)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

void dropInboundBenchBooks()
{
    inboundBook(false).reset();
    inboundBook(true).reset();
}
