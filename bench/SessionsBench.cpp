// Twenty users posting inbound vouchers of five lines into one PostgreSQL
// book at once, each in a session of their own (connection, the product's
// book object, the built-in administrator logged in as the log-in dialog
// logs in), against one user posting alone into the same book just before:
// saves per second in total, the wall time of a save (p50, p99) and the
// saves that failed. Afterwards the book is checked: every number is held
// by one voucher, every voucher has its five journal rows, and each ware's
// stock is what its movements add up to.
// Aims: no failed save, the twenty at least as fast in total as the one
// alone, p99 under 200 ms. ZELVO_BENCH_SESSION_SECONDS sets the run's
// length (60 s each by default); ZELVO_BENCH_SESSION_TRACE names a file
// that receives every save of the twenty (session, its save's number, start
// in seconds from the run's start, milliseconds), to see when the slow
// saves happen: all sessions at once (the server) or one alone.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <chrono>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "BenchRow.h"
#include "BenchSession.h"
#include "data/opclass/SQLVoucherOP.h"
#include "db/Connection.h"
#include "interfaces/Operations.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace {

constexpr int kSessions = 20;

int sessionSeconds()
{
    const int s = qEnvironmentVariableIntValue("ZELVO_BENCH_SESSION_SECONDS");
    return s > 0 ? s : 60;
}

using Session = BenchSession;

struct Result {
    std::vector<double> ms;  // wall time of each save
    std::vector<double> at;  // its start, in seconds of the steady clock
    int failed = 0;
    QString firstFailure;
};

class SessionsBook {
public:
    BenchBookStore store{true, QStringLiteral("sessions")};
    BenchInboundGoods goods;

    SessionsBook()
    {
        if (!store.conn) return;
        Session setup(store.address);
        store.error = setup.error.isEmpty() ? goods.make(setup) : setup.error;
    }

    // One user's posts until the deadline, as the entry form posts: the
    // month's number drawn when the voucher is made, one save at status 0.
    void post(Session& s, std::chrono::steady_clock::time_point until, Result& r)
    {
        using Clock = std::chrono::steady_clock;
        while (Clock::now() < until) {
            ComPtr<TInStoreRoomElement> v = goods.voucher(s.book.get(), kVoucherPosted);
            const auto start = Clock::now();
            const int saved = v->SqlOp()->Save(true);
            r.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            r.at.push_back(std::chrono::duration<double>(start.time_since_epoch()).count());
            if (saved != S_OK) {
                ++r.failed;
                if (r.firstFailure.isEmpty()) {
                    const QStringList said = s.conn->GetConnection()->errors();
                    r.firstFailure = said.isEmpty() ? QStringLiteral("(no text)") : said.join(QLatin1Char(' '));
                }
            }
            v->SetAccountBook(nullptr);
        }
    }

    // The book after the runs: empty when it holds up; the figures read go
    // to the counters.
    QString check(int saved, benchmark::State& state)
    {
        ISqlAdoConn* c = store.conn.get();
        auto value = [&](const QString& sql) { return c->QueryValue(sql).toInt64(); };
        const qint64 vouchers = value(QStringLiteral("select Count(1) From V_InStoreRoom;"));
        const qint64 numbers = value(QStringLiteral("select Count(distinct SN) From V_InStoreRoom;"));
        const qint64 rows = value(QStringLiteral("select Count(1) From RWareIn;"));
        state.counters["vouchers"] = double(vouchers);
        state.counters["unique_numbers"] = double(numbers);
        state.counters["journal_rows_per_voucher"] = vouchers > 0 ? double(rows) / double(vouchers) : 0;
        if (vouchers != saved) return QStringLiteral("%1 vouchers stored for %2 saves").arg(vouchers).arg(saved);
        if (numbers != vouchers) return QStringLiteral("a number is held by two vouchers");
        if (value(QStringLiteral("select Count(1) From (select v.IID From V_InStoreRoom v left join RWareIn r on r.VIID=v.IID "
                                 "group by v.IID having Count(r.IID)<>%1) odd;")
                      .arg(kBenchLines)) != 0)
            return QStringLiteral("a voucher without its five journal rows");
        for (int i = 0; i < kBenchLines; ++i) {
            const QString ware = c->GuidToSQL(goods.wares[i]);
            const qint64 moved =
                value(QStringLiteral("select coalesce(Sum(Amount),0) From RWareIn where WareIID=%1;").arg(ware));
            const qint64 stock =
                value(QStringLiteral("select coalesce(Sum(Amount),0) From R_WareStorageByStoreRoom where WareIID=%1;").arg(ware));
            if (stock != moved || moved != qint64(i + 1) * vouchers)
                return QStringLiteral("ware %1: stock %2, movements %3").arg(i + 1).arg(stock).arg(moved);
        }
        state.counters["stock_equals_movements"] = 1;
        return {};
    }
};

// Every save of the sessions to the trace file, when one is named.
void writeTrace(const std::vector<Result>& results)
{
    const QByteArray path = qgetenv("ZELVO_BENCH_SESSION_TRACE");
    if (path.isEmpty()) return;
    FILE* f = std::fopen(path.constData(), "w");
    if (!f) {
        std::fprintf(stderr, "the session trace %s cannot be written\n", path.constData());
        return;
    }
    double first = 0;
    for (const Result& r : results)
        if (!r.at.empty() && (first == 0 || r.at.front() < first)) first = r.at.front();
    for (size_t i = 0; i < results.size(); ++i)
        for (size_t j = 0; j < results[i].ms.size(); ++j)
            std::fprintf(f, "%zu %zu %.4f %.3f\n", i, j, results[i].at[j] - first, results[i].ms[j]);
    std::fclose(f);
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void BM_TwentySessionsPostOnePostgresBook(benchmark::State& state)
{
    if (qEnvironmentVariable("ZELVO_TEST_PG_SERVER").isEmpty()) {
        state.SkipWithError("no PostgreSQL server (scripts/bench starts one)");
        return;
    }
    StartBenchProduct();
    for (auto _ : state) {
        SessionsBook book;
        if (!book.store.error.isEmpty()) {
            state.SkipWithError(qPrintable(book.store.error));
            break;
        }
        const auto length = std::chrono::seconds(sessionSeconds());
        using Clock = std::chrono::steady_clock;
        // One user alone first.
        Result alone;
        {
            Session s(book.store.address);
            if (!s.error.isEmpty()) {
                state.SkipWithError(qPrintable(s.error));
                break;
            }
            book.post(s, Clock::now() + length, alone);
        }
        // The alone run leaves tens of thousands of vouchers that the
        // server has never analysed: a live server's autovacuum analyses
        // such tables within a minute, but here that minute falls inside
        // the twenty's run, and until then the twenty sessions' new
        // prepared number draws take a plan made without statistics (ten
        // times slower, every save under the book's lock waiting on it).
        // The twenty start on a book whose statistics are current, as
        // they are on a book in use.
        if (book.store.conn->Execute(QStringLiteral("analyze;")) != S_OK) {
            state.SkipWithError("the book could not be analysed");
            break;
        }
        std::vector<std::unique_ptr<Session>> sessions;
        for (int i = 0; i < kSessions; ++i) {
            sessions.push_back(std::make_unique<Session>(book.store.address));
            if (!sessions.back()->error.isEmpty()) break;
        }
        if (!sessions.back()->error.isEmpty()) {
            state.SkipWithError(qPrintable(sessions.back()->error));
            break;
        }
        std::vector<Result> results(kSessions);
        const auto until = Clock::now() + length;
        const auto start = Clock::now();
        std::vector<std::thread> users;
        for (int i = 0; i < kSessions; ++i) users.emplace_back([&, i] { book.post(*sessions[i], until, results[i]); });
        for (std::thread& t : users) t.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        sessions.clear();
        writeTrace(results);

        Result all;
        for (const Result& r : results) {
            all.ms.insert(all.ms.end(), r.ms.begin(), r.ms.end());
            all.failed += r.failed;
            if (all.firstFailure.isEmpty()) all.firstFailure = r.firstFailure;
        }
        const double aloneRate = double(alone.ms.size()) / double(sessionSeconds());
        const double rate = double(all.ms.size()) / seconds;
        state.counters["alone_saves_per_s"] = aloneRate;
        state.counters["alone_p50_ms"] = percentile(alone.ms, 0.50);
        state.counters["alone_p99_ms"] = percentile(alone.ms, 0.99);
        state.counters["saves_per_s"] = rate;
        state.counters["ratio_to_alone"] = aloneRate > 0 ? rate / aloneRate : 0;
        state.counters["p50_ms"] = percentile(all.ms, 0.50);
        state.counters["p99_ms"] = percentile(all.ms, 0.99);
        state.counters["p999_ms"] = percentile(all.ms, 0.999);
        state.counters["failed"] = all.failed + alone.failed;
        if (!all.firstFailure.isEmpty()) state.SetLabel(qPrintable(QStringLiteral("first failure: ") + all.firstFailure));
        const int saved = int(all.ms.size() + alone.ms.size()) - all.failed - alone.failed;
        const QString wrong = book.check(saved, state);
        if (!wrong.isEmpty()) {
            state.SkipWithError(qPrintable(wrong));
            break;
        }
    }
}

BENCHMARK(BM_TwentySessionsPostOnePostgresBook)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
