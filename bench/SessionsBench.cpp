// Twenty users posting vouchers of five lines into one PostgreSQL book at
// once (inbound and outbound in turn, over the same five wares), each in a session of their own (connection, the product's
// book object, the built-in administrator logged in as the log-in dialog
// logs in), against one user posting alone into the same book just before:
// saves per second in total, the wall time of a save (p50, p99) and the
// saves that failed. Afterwards the book is checked: every number is held
// by one voucher of its kind, every voucher has its five journal rows, and
// each ware's stock is what its movements add up to.
// Aims: no failed save, the twenty at least as fast in total as the one
// alone, p99 under 200 ms. ZELVO_BENCH_SESSION_SECONDS sets the run's
// length (60 s each by default); ZELVO_BENCH_SESSION_TRACE names a file
// that receives every save of the twenty (session, its save's number, start
// in seconds from the run's start, milliseconds), to see when the slow
// saves happen: all sessions at once (the server) or one alone.
// The book is used as the program made it: no analysis of its own first.
//
// A hundred users at a busy clerk's pace on one book: each saves a voucher
// every 5 s (20 saves a second in all), their first saves spread over the
// first 5 s, for ZELVO_BENCH_PACE_SECONDS (300 by default). Aims: no failed
// save, p99 under 100 ms, the book holding up as above.
// The same hundred while other users log in and off all the time, against
// the hundred alone: aims p99 under 100 ms, one server connection a user.
// A hundred users flat out against twenty on one book (each run
// ZELVO_BENCH_SESSION_SECONDS long): the hundred at least as many saves a
// second in all as the twenty. Saves of one kind and month pass their
// number lock one at a time, so both runs save at the rate of those
// sections. A section takes longer when a hundred server processes take
// turns at it than when twenty do: twenty users saving through a hundred
// sessions in turn save at the hundred's rate, and a hundred sessions of
// which only twenty save keep the twenty's. Neither the length of the
// queue, the number of connections nor the snapshots of the waiting saves
// make the difference; most likely each process finds its caches evicted
// by the others since its last turn.
// Twenty users that post an inbound voucher, then save an outbound one as a
// draft, edit it and post it, in turn (ZELVO_BENCH_SESSION_SECONDS long):
// saves per second, p50 and p99 of every save and of the edits and posts
// alone (changes of stored vouchers of one kind and month), and the book
// holding up as above (a draft whose post failed holds no goods).
// Ninety users on a server of the default max_connections (100, three of
// them kept for superusers), as a shared book's users meet it: they log in
// half a second apart as the log-in dialog logs in, and each, as soon as it
// is in, saves a voucher at a clerk's pace (every 5 s), runs its keep-alive
// and reads the all-inbound list as the window reads it (its first screen,
// then the rest), so the later log-ins meet a server whose users read lists
// (their sessions apart) all the time; the run lasts
// ZELVO_BENCH_SESSION_SECONDS after the last log-in. Aims: no log-in refused, no failed save, no
// list short of a voucher saved before it was opened or holding one not yet
// saved when it ended, the book holding up as above; the figures: log-ins'
// and reads' wall times (and the read's ratio to a bare cursor read of the
// list's statement), the log-ins that found the server full and waited for
// a connection, the lists read on the book's own connection for want of a
// free one (and how many of those the server refused a connection), the
// server connections the users held at most, the log-in's steps apart (the
// connect, the book attached, the user checked, the session begun and
// ended), the server sessions opened on the book and their time at work,
// and what the users' server sessions were doing at each look (running, or
// waiting for what), to see where a log-in's time goes.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <chrono>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QThread>

#include <benchmark/benchmark.h>

#include "BenchRow.h"
#include "BenchSession.h"
#include "basic/storeroom/StoreRoom.h"
#include "data/DBVoucher.h"
#include "data/opclass/SQLVoucherOP.h"
#include "FirstScreen.h"
#include "db/Connection.h"
#include "interfaces/Operations.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"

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
    int inbound = 0, outbound = 0;  // saved (outbound: posted)
    std::vector<double> changeMs;   // of the saves that change a stored voucher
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
        QString text = QStringLiteral("<Wareset>");
        for (const TGUID& ware : goods.wares)
            text += QStringLiteral("<WareRow WareIID=\"%1\" Number=\"1\" PerPrice=\"80\"/>").arg(ware.toString());
        outXml = text + QStringLiteral("</Wareset>");
    }

    // An outbound voucher of one of each ware, as the entry form fills it:
    // the month's number drawn when it is made.
    ComPtr<TOutStoreRoomElement> outbound(ISqlAccountBookElement* on, int status = kVoucherPosted) const
    {
        ComPtr<TOutStoreRoomElement> v(new TOutStoreRoomElement);
        v->SetAccountBook(on);
        v->Reset();
        QString sn;
        if (v->NewSN(sn) == S_OK) v->SetField(QStringLiteral("SN"), sn);
        v->SetField(QStringLiteral("Comments"), QStringLiteral("发货"));
        v->SetField(QStringLiteral("Cust_IID"), customer.toString());
        v->SetField(QStringLiteral("StoreRoomIID"), kBuiltInStoreRoomIID.toString());
        v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("王五"));
        v->SetField(QStringLiteral("CatalogIID"), movement::kCreditSale.toString());
        v->SetField(QStringLiteral("WareSetXML"), outXml);
        v->SetField(QStringLiteral("WareAmount"), Currency::fromInt(80 * kBenchLines));
        v->SetField(QStringLiteral("WareAmountbeforeDiscount"), Currency::fromInt(80 * kBenchLines));
        v->SetField(QStringLiteral("WareNumber"), Currency::fromInt(kBenchLines));
        v->SetField(QStringLiteral("WaresetLineCnt"), kBenchLines);
        v->SetField(QStringLiteral("Status"), status);
        return v;
    }
    QString outXml;
    TGUID customer = TGUID::create();

    // One user's posts until the deadline, as the entry form posts: the
    // month's number drawn when the voucher is made, one save at status 0;
    // inbound and outbound vouchers in turn. With a pace, a save starts
    // every pace from `first` on, as a clerk's do; without, one follows the
    // other. With `changes`, each outbound voucher is saved as a draft,
    // edited and then posted, three saves, the last two changes of the
    // stored voucher.
    void post(Session& s, std::chrono::steady_clock::time_point until, Result& r,
              std::chrono::milliseconds pace = {}, std::chrono::steady_clock::time_point first = {})
    {
        using Clock = std::chrono::steady_clock;
        auto next = first;
        ComPtr<TOutStoreRoomElement> draft;
        for (int step = 0; Clock::now() < until; ++step) {
            if (pace.count() > 0) {
                std::this_thread::sleep_until(next);
                next += pace;
                if (Clock::now() >= until) break;
            }
            const int turn = changes ? step % 4 : step % 2;
            const bool in = turn == 0;
            const bool change = turn >= 2;
            if (change && !draft) continue;  // the draft's save failed
            ComPtr<TDBVoucher> v;
            if (in) v = ComPtr<TDBVoucher>(goods.voucher(s.book.get(), kVoucherPosted).get());
            else if (change) v = ComPtr<TDBVoucher>(draft.get());
            else v = ComPtr<TDBVoucher>((draft = outbound(s.book.get(), changes ? kVoucherDraft : kVoucherPosted)).get());
            if (turn == 2) v->SetField(QStringLiteral("Comments"), QStringLiteral("发货 改"));
            if (in) ++inboundStarted;
            const auto start = Clock::now();
            const int saved = turn == 3 ? v->SqlOp()->Post(true) : v->SqlOp()->Save(true);
            if (in && saved == S_OK) ++inboundSaved;
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            r.ms.push_back(ms);
            if (change) r.changeMs.push_back(ms);
            r.at.push_back(std::chrono::duration<double>(start.time_since_epoch()).count());
            const bool last = in || turn == 3 || !changes;
            if (saved == S_OK && last) ++(in ? r.inbound : r.outbound);
            if (saved != S_OK) {
                ++r.failed;
                if (r.firstFailure.isEmpty()) {
                    const QStringList said = s.conn->GetConnection()->errors();
                    r.firstFailure = said.isEmpty() ? QStringLiteral("(no text)") : said.join(QLatin1Char(' '));
                }
            }
            // The session's keep-alive, as its idle rounds run it (once a
            // minute).
            if (keepAlive) s.book->KeepAlive();
            if (afterSave) afterSave(s);
            if (in) v->SetAccountBook(nullptr);
            if (!in && (last || saved != S_OK)) {
                draft->SetAccountBook(nullptr);
                draft = nullptr;
            }
        }
        if (draft) draft->SetAccountBook(nullptr);
    }
    bool changes = false;
    bool keepAlive = false;
    // Run by each user after each save, on the user's thread.
    std::function<void(Session&)> afterSave;
    // Inbound saves begun, and those that were saved.
    std::atomic<int> inboundStarted{0}, inboundSaved{0};

    // The book after the runs: empty when it holds up; the figures read go
    // to the counters.
    QString check(const Result& saved, benchmark::State& state)
    {
        ISqlAdoConn* c = store.conn.get();
        auto value = [&](const QString& sql) { return c->QueryValue(sql).toInt64(); };
        state.counters["inbound"] = saved.inbound;
        state.counters["outbound"] = saved.outbound;
        qint64 kept[2] = {};
        const char* tables[2][2] = {{"V_InStoreRoom", "RWareIn"}, {"V_OutStoreRoom", "RWareOut"}};
        for (int k = 0; k < 2; ++k) {
            const QString table = QString::fromLatin1(tables[k][0]), journal = QString::fromLatin1(tables[k][1]);
            // A draft whose post failed holds no goods and no journal rows.
            kept[k] = value(QStringLiteral("select Count(1) From %1 where Status>=0;").arg(table));
            const int expected = k == 0 ? saved.inbound : saved.outbound;
            if (kept[k] != expected) return QStringLiteral("%1 %2 stored for %3 saves").arg(kept[k]).arg(table).arg(expected);
            if (value(QStringLiteral("select Count(distinct SN) From %1;").arg(table)) !=
                value(QStringLiteral("select Count(1) From %1;").arg(table)))
                return QStringLiteral("a number of %1 is held by two vouchers").arg(table);
            if (value(QStringLiteral("select Count(1) From (select v.IID From %1 v left join %2 r on r.VIID=v.IID "
                                     "where v.Status>=0 group by v.IID having Count(r.IID)<>%3) odd;")
                          .arg(table, journal)
                          .arg(kBenchLines)) != 0)
                return QStringLiteral("a voucher of %1 without its five journal rows").arg(table);
        }
        state.counters["vouchers"] = double(kept[0] + kept[1]);
        for (int i = 0; i < kBenchLines; ++i) {
            const QString ware = c->GuidToSQL(goods.wares[i]);
            const qint64 in = value(QStringLiteral("select coalesce(Sum(Amount),0) From RWareIn where WareIID=%1;").arg(ware));
            const qint64 out = value(QStringLiteral("select coalesce(Sum(Amount),0) From RWareOut where WareIID=%1;").arg(ware));
            const qint64 stock =
                value(QStringLiteral("select coalesce(Sum(Amount),0) From R_WareStorageByStoreRoom where WareIID=%1;").arg(ware));
            if (stock != in - out || in != qint64(i + 1) * kept[0] || out != kept[1])
                return QStringLiteral("ware %1: stock %2, in %3, out %4").arg(i + 1).arg(stock).arg(in).arg(out);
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

// n sessions of their own posting at once until `length` is over (with a
// pace: each one save every pace, the first ones spread over the first
// pace); every save's time in `all`, the wall time in seconds returned;
// empty sessions and an error when a session could not log in.
// `during` runs on the calling thread meanwhile, given the run's end.
double runSessions(SessionsBook& book, int n, std::chrono::seconds length, std::chrono::milliseconds pace, Result& all,
                   QString& error, const std::function<void(std::chrono::steady_clock::time_point)>& during = {})
{
    using Clock = std::chrono::steady_clock;
    std::vector<std::unique_ptr<Session>> sessions;
    for (int i = 0; i < n; ++i) {
        sessions.push_back(std::make_unique<Session>(book.store.address));
        if (!sessions.back()->error.isEmpty()) {
            error = sessions.back()->error;
            return 0;
        }
    }
    std::vector<Result> results(n);
    const auto start = Clock::now();
    const auto until = start + length;
    std::vector<std::thread> users;
    for (int i = 0; i < n; ++i)
        users.emplace_back([&, i] { book.post(*sessions[i], until, results[i], pace, start + pace * i / n); });
    if (during) during(until);
    for (std::thread& t : users) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sessions.clear();
    writeTrace(results);
    for (const Result& r : results) {
        all.ms.insert(all.ms.end(), r.ms.begin(), r.ms.end());
        all.failed += r.failed;
        all.inbound += r.inbound;
        all.outbound += r.outbound;
        all.changeMs.insert(all.changeMs.end(), r.changeMs.begin(), r.changeMs.end());
        if (all.firstFailure.isEmpty()) all.firstFailure = r.firstFailure;
    }
    return seconds;
}

bool needsServer(benchmark::State& state)
{
    if (!qEnvironmentVariable("ZELVO_TEST_PG_SERVER").isEmpty()) return true;
    state.SkipWithError("no PostgreSQL server (scripts/bench starts one)");
    return false;
}

// The book checked after the saves of `all`; false (and skipped) when it does not hold up.
bool bookHoldsUp(SessionsBook& book, benchmark::State& state, const Result& all)
{
    if (!all.firstFailure.isEmpty()) state.SetLabel(qPrintable(QStringLiteral("first failure: ") + all.firstFailure));
    const QString wrong = book.check(all, state);
    if (wrong.isEmpty()) return true;
    state.SkipWithError(qPrintable(wrong));
    return false;
}

// A benchmark's run on a new book of its own (skipped without a server or
// when the book could not be made).
void onNewBook(benchmark::State& state, const std::function<void(SessionsBook&)>& run)
{
    if (!needsServer(state)) return;
    StartBenchProduct();
    for (auto _ : state) {
        SessionsBook book;
        if (!book.store.error.isEmpty()) {
            state.SkipWithError(qPrintable(book.store.error));
            break;
        }
        run(book);
    }
}

void BM_TwentySessionsPostOnePostgresBook(benchmark::State& state)
{
    onNewBook(state, [&](SessionsBook& book) {
        const auto length = std::chrono::seconds(sessionSeconds());
        using Clock = std::chrono::steady_clock;
        // One user alone first.
        Result alone;
        {
            Session s(book.store.address);
            if (!s.error.isEmpty()) {
                state.SkipWithError(qPrintable(s.error));
                return;
            }
            book.post(s, Clock::now() + length, alone);
        }
        Result all;
        QString error;
        const double seconds = runSessions(book, kSessions, length, {}, all, error);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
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
        all.inbound += alone.inbound;
        all.outbound += alone.outbound;
        if (all.firstFailure.isEmpty()) all.firstFailure = alone.firstFailure;
        if (!bookHoldsUp(book, state, all)) return;
    });
}

int paceSeconds()
{
    const int s = qEnvironmentVariableIntValue("ZELVO_BENCH_PACE_SECONDS");
    return s > 0 ? s : 300;
}

void BM_HundredSessionsAtAClerksPace(benchmark::State& state)
{
    onNewBook(state, [&](SessionsBook& book) {
        Result all;
        QString error;
        const double seconds =
            runSessions(book, 100, std::chrono::seconds(paceSeconds()), std::chrono::milliseconds(5000), all, error);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.counters["run_s"] = seconds;
        state.counters["saves_per_s"] = double(all.ms.size()) / seconds;
        state.counters["p50_ms"] = percentile(all.ms, 0.50);
        state.counters["p99_ms"] = percentile(all.ms, 0.99);
        state.counters["max_ms"] = percentile(all.ms, 1.0);
        state.counters["failed"] = all.failed;
        if (!bookHoldsUp(book, state, all)) return;
    });
}

// The hundred users at a clerk's pace, with their keep-alives, while other
// users log in and off all the time (one after another, a log-in every
// ~0.3 s: the administrator's, its hash checked, as the log-in dialog
// does), against the same run without them: the saves' p50 and p99 of
// both, their ratio, the log-ins' wall time, and the server connections
// the book's users held at most (a user reads its lists on a connection
// it opens for the read: between reads it holds one).
void BM_HundredSessionsAtAClerksPaceWhileUsersLogInAndOff(benchmark::State& state)
{
    onNewBook(state, [&](SessionsBook& book) {
        book.keepAlive = true;
        const auto length = std::chrono::seconds(paceSeconds());
        const auto pace = std::chrono::milliseconds(5000);
        auto connections = [&] {
            return book.store.conn
                ->QueryValue(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database()"))
                .toInt();
        };
        Result quiet, busy;
        QString error;
        runSessions(book, 100, length, pace, quiet, error);
        std::vector<double> loginMs;
        int mostConnections = 0, loggedIn = 0;
        if (error.isEmpty())
            runSessions(book, 100, length, pace, busy, error, [&](std::chrono::steady_clock::time_point until) {
                // The connections are counted once the spares that the
                // hundred's own log-ins opened ahead have lingered out.
                const auto counted = std::chrono::steady_clock::now() + std::chrono::seconds(12);
                while (std::chrono::steady_clock::now() < until && error.isEmpty()) {
                    const auto start = std::chrono::steady_clock::now();
                    auto s = std::make_unique<Session>(book.store.address);
                    loginMs.push_back(MsSince(start));
                    if (!s->error.isEmpty()) error = s->error;
                    if (std::chrono::steady_clock::now() >= counted) mostConnections = std::max(mostConnections, connections());
                    ++loggedIn;
                    s.reset();
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                }
            });
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.counters["quiet_p50_ms"] = percentile(quiet.ms, 0.50);
        state.counters["quiet_p99_ms"] = percentile(quiet.ms, 0.99);
        state.counters["p50_ms"] = percentile(busy.ms, 0.50);
        state.counters["p99_ms"] = percentile(busy.ms, 0.99);
        state.counters["max_ms"] = percentile(busy.ms, 1.0);
        state.counters["ratio_p99_to_quiet"] = percentile(quiet.ms, 0.99) > 0
                                                   ? percentile(busy.ms, 0.99) / percentile(quiet.ms, 0.99)
                                                   : 0;
        state.counters["log_ins"] = loggedIn;
        state.counters["log_in_p50_ms"] = percentile(loginMs, 0.50);
        state.counters["log_in_p99_ms"] = percentile(loginMs, 0.99);
        // 101 users at once (the hundred and the one logging in), the
        // benchmark's own connection besides.
        state.counters["connections_per_user"] = double(mostConnections - 1) / 101.0;
        state.counters["failed"] = quiet.failed + busy.failed;
        Result both = quiet;
        both.ms.insert(both.ms.end(), busy.ms.begin(), busy.ms.end());
        both.failed += busy.failed;
        both.inbound += busy.inbound;
        both.outbound += busy.outbound;
        if (both.firstFailure.isEmpty()) both.firstFailure = busy.firstFailure;
        if (!bookHoldsUp(book, state, both)) return;
    });
}

void BM_HundredAgainstTwentySessionsFlatOut(benchmark::State& state)
{
    onNewBook(state, [&](SessionsBook& book) {
        const auto length = std::chrono::seconds(sessionSeconds());
        Result twenty, hundred;
        QString error;
        const double twentySeconds = runSessions(book, 20, length, {}, twenty, error);
        const double hundredSeconds = error.isEmpty() ? runSessions(book, 100, length, {}, hundred, error) : 0;
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        const double twentyRate = double(twenty.ms.size()) / twentySeconds;
        const double hundredRate = double(hundred.ms.size()) / hundredSeconds;
        state.counters["twenty_saves_per_s"] = twentyRate;
        state.counters["twenty_p99_ms"] = percentile(twenty.ms, 0.99);
        state.counters["hundred_saves_per_s"] = hundredRate;
        state.counters["hundred_p99_ms"] = percentile(hundred.ms, 0.99);
        state.counters["ratio_hundred_to_twenty"] = twentyRate > 0 ? hundredRate / twentyRate : 0;
        state.counters["failed"] = twenty.failed + hundred.failed;
        Result both = twenty;
        both.ms.insert(both.ms.end(), hundred.ms.begin(), hundred.ms.end());
        both.failed += hundred.failed;
        both.inbound += hundred.inbound;
        both.outbound += hundred.outbound;
        if (both.firstFailure.isEmpty()) both.firstFailure = hundred.firstFailure;
        if (!bookHoldsUp(book, state, both)) return;
    });
}

// Twenty sessions at once, each posting an inbound voucher, then saving an
// outbound one as a draft, editing it and posting it: the edits and posts
// are changes of stored vouchers of one kind and month, which on a shared
// book claim their voucher (and the goods they issue) instead of the book.
void BM_TwentySessionsPostAndEditOnePostgresBook(benchmark::State& state)
{
    onNewBook(state, [&](SessionsBook& book) {
        book.changes = true;
        Result all;
        QString error;
        const double seconds = runSessions(book, kSessions, std::chrono::seconds(sessionSeconds()), {}, all, error);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.counters["saves_per_s"] = double(all.ms.size()) / seconds;
        state.counters["p50_ms"] = percentile(all.ms, 0.50);
        state.counters["p99_ms"] = percentile(all.ms, 0.99);
        state.counters["changes_per_s"] = double(all.changeMs.size()) / seconds;
        state.counters["change_p50_ms"] = percentile(all.changeMs, 0.50);
        state.counters["change_p99_ms"] = percentile(all.changeMs, 0.99);
        state.counters["failed"] = all.failed;
        if (!bookHoldsUp(book, state, all)) return;
    });
}

// The warnings of a list's connection refused (the list then reads on the
// book's own connection), those of them the server refused for want of a
// free connection, and the log-ins that found the server full and waited
// for a connection to end, counted while the handler is installed.
std::atomic<int> g_listConnectionRefusals{0};
std::atomic<int> g_listConnectionsServerRefused{0};
std::atomic<int> g_logInWaits{0};
QtMessageHandler g_earlierHandler = nullptr;
void countListConnectionRefusals(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QStringLiteral("列表读取连接不可用"))) {
        ++g_listConnectionRefusals;
        if (text.contains(QLatin1String("too many clients")) || text.contains(QLatin1String("connection slots are reserved")))
            ++g_listConnectionsServerRefused;
    }
    if (text.contains(QStringLiteral("登录等待空出的连接"))) ++g_logInWaits;
    if (g_earlierHandler) g_earlierHandler(type, context, text);
}

void BM_NinetyUsersReadListsAndSaveOnADefaultServer(benchmark::State& state)
{
    onNewBook(state, [&](SessionsBook& book) {
        using Clock = std::chrono::steady_clock;
        constexpr int kUsers = 90;
        ISqlAdoConn* watch = book.store.conn.get();
        const int most = watch->QueryValue(QStringLiteral("select current_setting('max_connections')::int")).toInt();
        if (most != 100) {
            state.SkipWithError(qPrintable(QStringLiteral("needs a server of the default max_connections (100), not %1: "
                                                          "ZELVO_PG_MAX_CONNECTIONS=100 scripts/bench --benchmark_filter=Ninety")
                                               .arg(most)));
            return;
        }
        const int usable =
            most - watch->QueryValue(QStringLiteral("select current_setting('superuser_reserved_connections')::int")).toInt();
        book.keepAlive = true;
        // Vouchers enough that a list comes in several portions from the start.
        Result before;
        {
            Session s(book.store.address);
            if (!s.error.isEmpty()) {
                state.SkipWithError(qPrintable(s.error));
                return;
            }
            book.post(s, Clock::now() + std::chrono::seconds(3), before);
        }
        g_listConnectionRefusals = 0;
        g_listConnectionsServerRefused = 0;
        g_logInWaits = 0;
        g_earlierHandler = qInstallMessageHandler(countListConnectionRefusals);
        struct Restore {
            ~Restore() { qInstallMessageHandler(g_earlierHandler); }
        } restore;

        // Log-ins go on until the last one is in, the users' saves and
        // lists until the run's end; each user logs in, works and logs off
        // on a thread of its own.
        std::mutex loginsLock;
        std::vector<double> loginMs, connectMs;
        // The log-in's steps after the connect (BenchSession).
        std::vector<double> stepMs[4];
        int refused = 0, loggedIn = 0;
        QString firstRefusal;
        // Each log-in that did not get in: when it was asked (seconds from
        // the run's start), how long it tried and why it gave up.
        QStringList refusals;
        std::mutex readsLock;
        std::vector<double> readMs;
        int wrongLists = 0, failedReads = 0, lastRows = 0;
        QString firstWrongRead;
        QString listSql;
        book.afterSave = [&](Session& s) {
            // Every inbound voucher saved before the list is opened, none
            // whose save had not begun when it has been read.
            const int least = book.inboundSaved.load();
            ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(InStoreRoomKind(), TGoodsFolder::All));
            list->SetAccountBook(s.book.get());
            auto* asList = static_cast<ISrchSqlCollection*>(list.get());
            ComPtr<IStepwiseRead> reading = query<IStepwiseRead>(asList);
            const auto start = Clock::now();
            int code = reading ? reading->SynchronizeFirstRows(nullptr) : -1;
            if (code == 0 && reading->ReadingOn()) code = reading->FinishReading(nullptr);
            const double ms = MsSince(start);
            const int greatest = book.inboundStarted.load();
            ComPtr<ICollection> rows = query<ICollection>(asList);
            ComPtr<IInterfaceList> items = rows ? rows->GetItems() : nullptr;
            const int count = items ? items->Count() : -1;
            std::lock_guard g(readsLock);
            if (listSql.isEmpty()) listSql = list->GetListSQL();
            list->SetAccountBook(nullptr);
            readMs.push_back(ms);
            lastRows = qMax(lastRows, count);
            QString wrong;
            if (code != 0) {
                ++failedReads;
                wrong = QStringLiteral("a list read failed (%1)").arg(code);
            } else if (count < least || count > greatest) {
                ++wrongLists;
                wrong = QStringLiteral("a list showed %1 vouchers, %2 to %3 saved").arg(count).arg(least).arg(greatest);
            }
            if (!wrong.isEmpty() && firstWrongRead.isEmpty()) firstWrongRead = wrong;
        };

        std::vector<Result> results(kUsers);
        const auto pace = std::chrono::milliseconds(5000);
        const auto apart = std::chrono::milliseconds(500);
        const auto start = Clock::now();
        const auto until = start + apart * kUsers + std::chrono::seconds(sessionSeconds());
        // The server sessions opened on the book and their time at work
        // (running statements, or in a transaction between them), by the
        // server's statistics.
        const auto sessionStats = [&] {
            std::array<double, 3> v{};
            std::unique_ptr<TADORecordset> rows = watch->OpenRecordset(
                QStringLiteral("select sessions, active_time, idle_in_transaction_time from pg_stat_database where datname = "
                               "current_database()"));
            for (int k = 0; rows && !rows->eof() && k < 3; ++k) v[size_t(k)] = rows->fields().value(k).toDouble();
            return v;
        };
        const std::array<double, 3> statsBefore = sessionStats();
        std::vector<std::unique_ptr<QThread>> threads;
        // Threads of Qt's: a list's read steps keep a timer of the thread.
        for (int i = 0; i < kUsers; ++i) {
            threads.emplace_back(QThread::create([&, i] {
                std::this_thread::sleep_until(start + apart * i);
                const auto asked = Clock::now();
                Session s(book.store.address);
                {
                    std::lock_guard g(loginsLock);
                    loginMs.push_back(MsSince(asked));
                    connectMs.push_back(s.connectMs);
                    if (s.error.isEmpty()) {
                        const double steps[4] = {s.attachMs, s.checkMs, s.beginMs, s.endMs};
                        for (int k = 0; k < 4; ++k) stepMs[k].push_back(steps[k]);
                    }
                    if (!s.error.isEmpty()) {
                        if (refused++ == 0) firstRefusal = s.error;
                        refusals << QStringLiteral("log-in %1 asked at %2 s, gave up after %3 ms: %4")
                                        .arg(i)
                                        .arg(std::chrono::duration<double>(asked - start).count(), 0, 'f', 1)
                                        .arg(loginMs.back(), 0, 'f', 0)
                                        .arg(s.error);
                        return;
                    }
                    ++loggedIn;
                }
                book.post(s, until, results[size_t(i)], pace, Clock::now());
            }));
            threads.back()->start();
        }
        int mostConnections = 0, leastFree = usable;
        // What the users' server sessions were doing at each look: running
        // (on the processor, or waiting for it), or waiting for what.
        QMap<QString, int> doing;
        int looks = 0;
        while (Clock::now() < until) {
            ++looks;
            std::unique_ptr<TADORecordset> rows = watch->OpenRecordset(QStringLiteral(
                "select coalesce(wait_event_type, ''), coalesce(wait_event, 'running'), split_part(replace(replace(ltrim(query), chr(10), ' '), chr(13), ' '), ' ', 1), "
                "count(*) "
                "from pg_stat_activity where backend_type = 'client backend' and state <> 'idle' and pid <> pg_backend_pid() "
                "group by 1, 2, 3"));
            for (; rows && !rows->eof(); rows->moveNext())
                doing[rows->fields().value(0).toString() + QLatin1Char(':') + rows->fields().value(1).toString() + QLatin1Char(' ') +
                      rows->fields().value(2).toString()] += rows->fields().value(3).toInt();
            mostConnections = std::max(
                mostConnections,
                watch->QueryValue(QStringLiteral("select count(*) from pg_stat_activity where datname = current_database()")).toInt());
            leastFree = std::min(
                leastFree, usable - watch->QueryValue(QStringLiteral("select count(*) from pg_stat_activity where "
                                                                     "backend_type = 'client backend'"))
                                        .toInt());
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        for (auto& t : threads) t->wait();
        threads.clear();
        book.afterSave = nullptr;
        // The server's statistics come some time after a session's end.
        QThread::msleep(1000);
        watch->Execute(QStringLiteral("select pg_stat_clear_snapshot()"));
        const std::array<double, 3> statsAfter = sessionStats();

        Result all = before;
        for (const Result& r : results) {
            all.ms.insert(all.ms.end(), r.ms.begin(), r.ms.end());
            all.failed += r.failed;
            all.inbound += r.inbound;
            all.outbound += r.outbound;
            if (all.firstFailure.isEmpty()) all.firstFailure = r.firstFailure;
        }
        const double bareMs = listSql.isEmpty() ? 0 : firstscreen::barePostgres(book.store, listSql).allMs;
        const double readP50 = percentile(readMs, 0.50);
        state.counters["users"] = loggedIn;
        state.counters["refused_log_ins"] = refused;
        state.counters["log_in_waits"] = g_logInWaits.load();
        state.counters["log_in_min_ms"] = percentile(loginMs, 0.0);
        state.counters["log_in_p50_ms"] = percentile(loginMs, 0.50);
        state.counters["log_in_max_ms"] = percentile(loginMs, 1.0);
        state.counters["connect_p50_ms"] = percentile(connectMs, 0.50);
        state.counters["connect_max_ms"] = percentile(connectMs, 1.0);
        state.counters["saves"] = double(all.ms.size() - before.ms.size());
        state.counters["failed"] = all.failed;
        state.counters["save_p50_ms"] = percentile(all.ms, 0.50);
        state.counters["save_p99_ms"] = percentile(all.ms, 0.99);
        state.counters["list_reads"] = double(readMs.size());
        state.counters["list_rows"] = lastRows;
        state.counters["read_p50_ms"] = readP50;
        state.counters["read_p99_ms"] = percentile(readMs, 0.99);
        state.counters["bare_read_ms"] = bareMs;
        state.counters["x_bare"] = bareMs > 0 ? readP50 / bareMs : 0;
        state.counters["wrong_lists"] = wrongLists + failedReads;
        state.counters["list_conn_refused"] = g_listConnectionRefusals.load();
        state.counters["list_conn_full"] = g_listConnectionsServerRefused.load();
        // The benchmark's own connection besides.
        state.counters["most_connections"] = mostConnections - 1;
        state.counters["least_free"] = leastFree;
        std::printf("ninety users: %d logged in, %d refused%s; %zu saves, %d failed; %zu list reads of up to %d rows, %d wrong or "
                    "failed%s; read p50 %.1f ms p99 %.1f ms (bare %.1f ms); log-in min %.1f ms p50 %.1f ms max %.1f ms, %d waited for "
                    "a free connection; save p50 %.1f ms p99 %.1f ms; list connections refused %d (%d of them by a full server); at "
                    "most %d connections of the book's users, at least %d of %d free\n",
                    loggedIn, refused, refused ? qPrintable(QStringLiteral(" (") + firstRefusal + QStringLiteral(")")) : "",
                    all.ms.size() - before.ms.size(), all.failed, readMs.size(), lastRows, wrongLists + failedReads,
                    firstWrongRead.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + firstWrongRead + QStringLiteral(")")), readP50,
                    percentile(readMs, 0.99), bareMs, percentile(loginMs, 0.0), percentile(loginMs, 0.50), percentile(loginMs, 1.0),
                    g_logInWaits.load(), percentile(all.ms, 0.50), percentile(all.ms, 0.99), g_listConnectionRefusals.load(),
                    g_listConnectionsServerRefused.load(), mostConnections - 1, leastFree, usable);
        std::printf("  connecting alone: min %.1f ms p50 %.1f ms max %.1f ms\n", percentile(connectMs, 0.0), percentile(connectMs, 0.50),
                    percentile(connectMs, 1.0));
        const char* steps[4] = {"attach", "check", "begin", "end"};
        for (int k = 0; k < 4; ++k)
            std::printf("  %s: min %.1f ms p50 %.1f ms max %.1f ms\n", steps[k], percentile(stepMs[k], 0.0), percentile(stepMs[k], 0.50),
                        percentile(stepMs[k], 1.0));
        std::printf("  server sessions opened %.0f, at work %.1f s, in a transaction between statements %.1f s\n",
                    statsAfter[0] - statsBefore[0], (statsAfter[1] - statsBefore[1]) / 1000, (statsAfter[2] - statsBefore[2]) / 1000);
        std::printf("  the users' server sessions not idle, at %d looks:", looks);
        QList<std::pair<int, QString>> busiest;
        for (auto it = doing.cbegin(); it != doing.cend(); ++it) busiest.append({it.value(), it.key()});
        std::sort(busiest.begin(), busiest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [n, what] : busiest.mid(0, 12)) std::printf(" %s %d;", qPrintable(what), n);
        std::printf("\n");
        for (const QString& r : refusals) std::printf("  %s\n", qPrintable(r));
        std::fflush(stdout);
        if (refused > 0) {
            state.SkipWithError(qPrintable(QStringLiteral("%1 log-ins refused: ").arg(refused) + firstRefusal));
            return;
        }
        if (!firstWrongRead.isEmpty()) {
            state.SkipWithError(qPrintable(firstWrongRead));
            return;
        }
        if (!bookHoldsUp(book, state, all)) return;
    });
}

BENCHMARK(BM_TwentySessionsPostOnePostgresBook)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HundredSessionsAtAClerksPace)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HundredSessionsAtAClerksPaceWhileUsersLogInAndOff)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_HundredAgainstTwentySessionsFlatOut)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TwentySessionsPostAndEditOnePostgresBook)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_NinetyUsersReadListsAndSaveOnADefaultServer)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
