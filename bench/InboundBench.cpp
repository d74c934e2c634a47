// Posting 2,000 inbound vouchers of five lines each through the voucher's own
// operations in the administrator's session (the product's book, log-in,
// wares and provider), against a bare loop of one transaction per voucher
// with the same rows (1 voucher insert, 5 journal inserts, 1 log insert) and
// the same durability: bare sqlite3 with the book's journal and synchronous
// settings, bare libpq taking the book's write lock. Two ways:
// - posted from the entry form: the month's number drawn, one save at
//   status 0 (its row, its journal rows, its made-by log, the number check);
// - a draft saved, then posted: the save at status -1, then the post;
//   against a bare loop of two transactions per voucher: the row at
//   status -1 with its made-by log, then its status and modification time
//   with its five journal rows.
// Aim: at most 2x the bare loop on each engine, both ways.

#include <benchmark/benchmark.h>

#include "BenchSession.h"
#include "data/opclass/SQLVoucherOP.h"
#include "interfaces/Operations.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace {

constexpr int kVouchers = 2000;

struct InboundBook : BenchGoodsBook {
    explicit InboundBook(bool postgres) : BenchGoodsBook(postgres, QStringLiteral("inbound")) {}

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

void postInbound(benchmark::State& state, bool pg, bool draftFirst)
{
    InboundBook& b = BenchBookOf<InboundBook>(pg);
    RunPostLoop(state, b.error, kVouchers, [&] { return b.post(draftFirst); });
}

void bareInbound(benchmark::State& state, bool pg)
{
    InboundBook& b = BenchBookOf<InboundBook>(pg);
    RunBareLoop(state, b, kVouchers, [&](int i) { return b.goods.bareSQL(i); });
}

void bareDraftThenPost(benchmark::State& state, bool pg)
{
    InboundBook& b = BenchBookOf<InboundBook>(pg);
    RunBareLoop(state, b, 2 * kVouchers, [&](int i) { return b.goods.bareDraftThenPostSQL(i, pg); });
}

void BM_PostInboundVouchers(benchmark::State& state) { postInbound(state, false, false); }
void BM_PostInboundVouchersPostgres(benchmark::State& state) { postInbound(state, true, false); }
void BM_DraftThenPostInboundVouchers(benchmark::State& state) { postInbound(state, false, true); }
void BM_DraftThenPostInboundVouchersPostgres(benchmark::State& state) { postInbound(state, true, true); }
void BM_PostInboundVouchersBareSqlite(benchmark::State& state) { bareInbound(state, false); }
void BM_PostInboundVouchersBarePostgres(benchmark::State& state) { bareInbound(state, true); }
void BM_DraftThenPostInboundVouchersBareSqlite(benchmark::State& state) { bareDraftThenPost(state, false); }
void BM_DraftThenPostInboundVouchersBarePostgres(benchmark::State& state) { bareDraftThenPost(state, true); }

BENCHMARK(BM_PostInboundVouchers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostInboundVouchersBareSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DraftThenPostInboundVouchers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DraftThenPostInboundVouchersBareSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostInboundVouchersPostgres)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostInboundVouchersBarePostgres)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DraftThenPostInboundVouchersPostgres)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DraftThenPostInboundVouchersBarePostgres)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

void dropInboundBenchBooks()
{
    DropBenchBooks<InboundBook>();
}
