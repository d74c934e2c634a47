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
// The same posting interleaved with the bare loop, blocks of 20 vouchers
// each in turn (BM_PostInboundVouchersInterleaved, /0 SQLite, /1
// PostgreSQL): on a shared machine the disk's and the processors' load
// change within seconds, and the two loops run one after the other see
// different machines; interleaved, both see the same. The ratio is its
// counter (and the time is the product's). A second bare loop makes the
// round trips the product makes: the month's next number read first (the
// kept count and the probe of the number it gives, prepared once), then
// the save's one transaction; `ratio_trips` is the product against it.

#include <chrono>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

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

void BM_PostInboundVouchersInterleaved(benchmark::State& state)
{
    const bool pg = state.range(0) != 0;
    InboundBook& b = BenchBookOf<InboundBook>(pg);
    if (!b.error.isEmpty()) {
        state.SkipWithError(qPrintable(b.error));
        return;
    }
    PGconn* bare = pg ? OpenBarePostgres(b.database) : nullptr;
    sqlite3* bareLite = pg ? nullptr : OpenBareSqlite(b.file, b.conn.get());
    // Numbers of their own: the bare loop of the book may have run before.
    constexpr int kFirstBare = 1000000, kFirstTrips = 2000000;
    auto bareOne = [&](int i) {
        if (pg) {
            const QByteArray sql = kBarePgWriteBegin + b.goods.bareSQL(i) + "COMMIT";
            PGresult* r = PQexec(bare, sql.constData());
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            PQclear(r);
            return ok;
        }
        const QByteArray sql = "BEGIN IMMEDIATE;" + b.goods.bareSQL(i) + "COMMIT";
        return sqlite3_exec(bareLite, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    // The product's number read: the count the triggers keep for the
    // prefix plus one, negated when a row holds the number it makes.
    const char* nextNumber =
        pg ? "select case when (select Count(1) From V_InStoreRoom where SN=cast('BARE-'||cast(x as text) as citext))=0 "
             "then x else -x end From (select coalesce(Sum(Live),0)+1 as x From SNCount where TableName='V_InStoreRoom' "
             "and KeyKind='M' and Prefix=lower('BARE')) n"
           : "select case when (select Count(1) From V_InStoreRoom where SN='BARE-'||cast(x as text))=0 then x else -x end "
             "From (select coalesce(Sum(Live),0)+1 as x From SNCount where TableName='V_InStoreRoom' and KeyKind='M' "
             "and Prefix=lower('BARE')) n";
    sqlite3_stmt* liteNumber = nullptr;
    bool ok = (!pg || bare) && (pg || bareLite);
    if (ok && !pg) ok = sqlite3_prepare_v2(bareLite, nextNumber, -1, &liteNumber, nullptr) == SQLITE_OK;
    // Prepared anew as its runs double, as the product's session does: a
    // plan made while the table was empty scans it.
    int numberRuns = 0;
    auto readNumber = [&] {
        if (pg) {
            if (numberRuns == 0 || (numberRuns >= 16 && (numberRuns & (numberRuns - 1)) == 0)) {
                PQclear(PQexec(bare, "DEALLOCATE ALL"));
                PGresult* p = PQprepare(bare, "next_number", nextNumber, 0, nullptr);
                const bool prepared = PQresultStatus(p) == PGRES_COMMAND_OK;
                PQclear(p);
                if (!prepared) return false;
            }
            ++numberRuns;
            PGresult* r = PQexecPrepared(bare, "next_number", 0, nullptr, nullptr, nullptr, 0);
            const bool read = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
            PQclear(r);
            return read;
        }
        const bool read = sqlite3_step(liteNumber) == SQLITE_ROW;
        sqlite3_reset(liteNumber);
        return read;
    };
    constexpr int kBlock = 20;
    using Clock = std::chrono::steady_clock;
    Clock::duration product{}, bareTime{}, tripsTime{};
    for (auto _ : state) {
        for (int done = 0; done < kVouchers && ok; done += kBlock) {
            const auto start = Clock::now();
            for (int i = 0; i < kBlock && ok; ++i) ok = b.post(false);
            const auto middle = Clock::now();
            for (int i = 0; i < kBlock && ok; ++i) ok = bareOne(kFirstBare + done + i);
            const auto trips = Clock::now();
            for (int i = 0; i < kBlock && ok; ++i) ok = readNumber() && bareOne(kFirstTrips + done + i);
            product += middle - start;
            bareTime += trips - middle;
            tripsTime += Clock::now() - trips;
        }
        state.SetIterationTime(std::chrono::duration<double>(product).count());
    }
    if (liteNumber) sqlite3_finalize(liteNumber);
    if (bare) PQfinish(bare);
    if (bareLite) sqlite3_close(bareLite);
    if (!ok) {
        state.SkipWithError("posting failed");
        return;
    }
    const double bareSeconds = std::chrono::duration<double>(bareTime).count();
    const double tripsSeconds = std::chrono::duration<double>(tripsTime).count();
    const double productSeconds = std::chrono::duration<double>(product).count();
    state.counters["bare_ms"] = bareSeconds * 1000;
    state.counters["trips_ms"] = tripsSeconds * 1000;
    state.counters["ratio"] = bareSeconds > 0 ? productSeconds / bareSeconds : 0;
    state.counters["ratio_trips"] = tripsSeconds > 0 ? productSeconds / tripsSeconds : 0;
    state.SetItemsProcessed(state.iterations() * kVouchers);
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
BENCHMARK(BM_PostInboundVouchersInterleaved)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

void dropInboundBenchBooks()
{
    DropBenchBooks<InboundBook>();
}
