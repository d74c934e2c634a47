// The month-end closing of a month of 100,000 stock-journal rows (50,000 in,
// 50,000 out) over 5,000 wares and 10 store rooms on SQLite, against the
// same statements - the stamps, the aggregates and the period rows they
// give - run through bare sqlite3 in one transaction (aim: at most 2x).
// Each run's closing is undone outside the timing. Then the closing with
// its business report opened (the report's lines read through the product's
// session), against the same statements and the report's statement run
// bare, both in one run: the ratio is the counter "ratio". Then a book of
// ten years of closed months closing its next month, against a book of one
// month closing its first: the same month's business, the ratio the
// counter "ratio" of BM_CloseMonthAfterTenYears (the medians of nine
// closings of each, taken in turns), on SQLite and on PostgreSQL, without
// statistics on the books, with statistics gathered while they were young,
// and with statistics gathered after the ten years.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "BenchRow.h"
#include "BenchSession.h"
#include "db/StatementTranslator.h"
#include "stock/PeriodReports.h"
#include "core/DateTime.h"
#include "core/Format.h"
#include "data/ConnectionBuilders.h"
#include "data/SQLSVRADOConn.h"
#include "ZelvoKinds.h"
#include "periods/Closing.h"
#include "schema/BookSchema.h"
#include "vouchers/goods/MovementKinds.h"

namespace {

constexpr int kJournalRows = 100000;
constexpr int kWares = 5000;
constexpr int kRooms = 10;

struct ClosingBook {
    QTemporaryDir dir;
    QString file;
    ComPtr<ISqlAdoConn> conn;
    QList<TGUID> wares, rooms;

    ClosingBook()
    {
        file = dir.filePath(QStringLiteral("closing.zelvo"));
        const QString address = QStringLiteral("LITE:") + file;
        zelvo::schema::CreateAccountBook(address);
        auto ado = std::make_shared<TADOConnection>(address);
        ado->open();
        conn = TAdoMsSqlDataConnBuilder{QString(), ado, address}.Build();
        for (int i = 0; i < kWares; ++i) wares << TGUID::create();
        for (int i = 0; i < kRooms; ++i) rooms << TGUID::create();
        QStringList rows;
        for (int i = 0; i < kJournalRows; ++i) {
            const bool in = i % 2 == 0;
            rows << Format(QStringLiteral("insert into %s(IID,WareIID,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,"
                                          "CatalogIID,VrDate,VIID,VTypeIID,VDiscount) values (%s,%s,%s,%s,%s,%s,0,%s,%s,%s,%s,0);"),
                           {in ? QStringLiteral("RWareIn") : QStringLiteral("RWareOut"), conn->GuidToSQL(TGUID::create()),
                            conn->GuidToSQL(wares[(i / 2) % kWares]), QString::number(in ? 3 + i % 5 : 1 + i % 2),
                            QString::number(2.5 + i % 7), conn->GuidToSQL(rooms[(i / (2 * kWares)) % kRooms]),
                            conn->GuidToSQL(rooms[0]), conn->GuidToSQL(rooms[1]),
                            conn->DateTimeToSQL(EncodeDate(2011, 7, 1 + i % 28)), conn->GuidToSQL(TGUID::create()),
                            conn->GuidToSQL(rooms[2])});
        }
        conn->ExecuteTrans(rows.join(QStringLiteral("\r\n")));
    }
    QString periodRow(const TGUID& period) const
    {
        return Format(QStringLiteral("insert into P_Period(IID,Title,YM,UserName) values (%s,'bench',%s,'bench');"),
                      {conn->GuidToSQL(period), conn->DateTimeToSQL(EncodeDate(2011, 7, 1))});
    }
    bool reopen() { return conn->ExecuteTrans(QStringLiteral("Exec Pro_Cancel_Period")) == S_OK; }
};

ClosingBook& closingBook()
{
    static ClosingBook b;
    return b;
}

void BM_CloseMonth(benchmark::State& state)
{
    ClosingBook& b = closingBook();
    // As the program starts: every kind, the closing procedures among them.
    RegisterZelvoKinds();
    for (auto _ : state) {
        const TGUID period = TGUID::create();
        const QString batch = b.conn->JoinSQL(
            {Format(QStringLiteral("Exec   dbo.Pro_Build_Period @PeriodIID=%0:s, @YM='2011-07-01'"), {b.conn->GuidToSQL(period)}),
             b.periodRow(period)});
        if (b.conn->ExecuteTrans(batch) != S_OK) state.SkipWithError("closing failed");
        state.PauseTiming();
        if (!b.reopen()) state.SkipWithError("reopening failed");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kJournalRows);
}

// One query's rows through a callback.
bool eachRow(sqlite3* db, const QByteArray& sql, const std::function<void(sqlite3_stmt*)>& row)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return false;
    while (sqlite3_step(st) == SQLITE_ROW) row(st);
    return sqlite3_finalize(st) == SQLITE_OK;
}

QString text(sqlite3_stmt* st, int c)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
}

// The closing's statements run bare on `db` in one transaction; false on
// an error (its text in `error`).
bool closeBare(ClosingBook& b, sqlite3* db, const TGUID& period, QString& error)
{
    bool ok = true;
    auto exec = [&](const QString& sql) {
        if (ok && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(db));
            ok = false;
        }
    };
    const QString before = b.conn->DateTimeToSQL(EncodeDate(2011, 8, 1));
    const QString p = b.conn->GuidToSQL(period);
    exec(QStringLiteral("BEGIN IMMEDIATE"));
    for (const char* t : {"RWareIn", "RWareOut"})
        exec(Format(QStringLiteral("update %s set PeriodIID=%s where PeriodIID is NULL and VrDate<%s;"),
                    {QString::fromLatin1(t), p, before}));
    std::map<QString, double> price;
    QStringList rows;
    eachRow(db,
            Format(QStringLiteral("select WareIID, sum(Amount), sum(Amount*PerPrice) From RWareIn where PeriodIID=%s "
                                  "group by WareIID;"), {p}).toUtf8(),
            [&](sqlite3_stmt* st) {
                const double n = sqlite3_column_double(st, 1), sum = sqlite3_column_double(st, 2);
                const double cost = std::round(sum / n * 10000.0) / 10000.0;
                price[text(st, 0).toUpper()] = cost;
                rows << Format(QStringLiteral("insert into P_WarePrice(IID,PeriodIID,WareIID,PeriodPrice,InSum,InNum,"
                                              "PriorPeriodStorageNum,PriorPeriodStorageSum) values (%s,%s,%s,%s,%s,%s,0,0);"),
                               {b.conn->GuidToSQL(TGUID::create()), p, b.conn->GuidToSQL(StringToGUID(text(st, 0))),
                                QString::number(cost), QString::number(sum), QString::number(n)});
            });
    for (const QString& r : rows) exec(r);
    rows.clear();
    int frequency = 0;
    eachRow(db,
            Format(QStringLiteral("select StoreRoomIID, WareIID, sum(Q) From (select StoreRoomIID, WareIID, Amount as Q "
                                  "From RWareIn where PeriodIID=%0:s union all select StoreRoomIID, WareIID, -Amount "
                                  "From RWareOut where PeriodIID=%0:s) t group by StoreRoomIID, WareIID "
                                  "order by StoreRoomIID, WareIID;"), {p}).toUtf8(),
            [&](sqlite3_stmt* st) {
                const QString room = b.conn->GuidToSQL(StringToGUID(text(st, 0)));
                const QString ware = b.conn->GuidToSQL(StringToGUID(text(st, 1)));
                rows << Format(QStringLiteral("insert into P_WareStorage(PeriodIID,StoreRoomIID,WareIID,Amount,PeriodPrice,"
                                              "Frequency) values (%s,%s,%s,%s,%s,%d);"),
                               {p, room, ware, QString::number(sqlite3_column_double(st, 2)),
                                QString::number(price[text(st, 1).toUpper()]), ++frequency})
                     << Format(QStringLiteral("insert into LStoreRoomStockDetailLog(PeriodIID,StoreRoomIID,WareIID) "
                                              "values (%s,%s,%s);"), {p, room, ware});
            });
    for (const QString& r : rows) exec(r);
    exec(b.periodRow(period));
    exec(QStringLiteral("COMMIT"));
    return ok;
}

void BM_CloseMonthBareSqlite(benchmark::State& state)
{
    ClosingBook& b = closingBook();
    // As the program starts: every kind, the closing procedures among them.
    RegisterZelvoKinds();
    sqlite3* db = OpenBareSqlite(b.file, b.conn.get());
    for (auto _ : state) {
        QString error;
        if (!closeBare(b, db, TGUID::create(), error)) state.SkipWithError(qPrintable(error));
        state.PauseTiming();
        if (!b.reopen()) state.SkipWithError("reopening failed");
        state.ResumeTiming();
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kJournalRows);
}

// Closing the month and opening its business report as a user does (the
// closing batch on the session's connection, the report's lines read and
// every cell of them asked), against the closing's statements and the
// report's statement run bare; wall time of each and their ratio.
void BM_CloseMonthAndOpenReport(benchmark::State& state)
{
    ClosingBook& b = closingBook();
    StartBenchProduct();
    RegisterZelvoKinds();
    auto session = std::make_unique<BenchSession>(QStringLiteral("LITE:") + b.file);
    if (!session->error.isEmpty()) {
        state.SkipWithError(qPrintable(session->error));
        return;
    }
    sqlite3* db = OpenBareSqlite(b.file, b.conn.get());
    double systemMs = 0, bareMs = 0;
    int lines = 0;
    for (auto _ : state) {
        // The system: the closing batch, then the report of the period.
        const TGUID period = TGUID::create();
        auto start = std::chrono::steady_clock::now();
        const QString batch = session->conn->JoinSQL(
            {Format(QStringLiteral("Exec   dbo.Pro_Build_Period @PeriodIID=%0:s, @YM='2011-07-01'"),
                    {session->conn->GuidToSQL(period)}),
             b.periodRow(period)});
        if (session->conn->ExecuteTrans(batch) != S_OK) {
            state.SkipWithError("closing failed");
            break;
        }
        ComPtr<IPeriodElement> element = session->book->GetPeriod(period);
        ComPtr<TPeriodRpt> report(new TPeriodRpt(element.get()));
        report->SetAccountBook(session->book.get());
        if (query<ISynchronizationAble>(report->Identity())->Synchronize(0, nullptr) != 0) {
            state.SkipWithError("the report was not read");
            break;
        }
        ComPtr<IInterfaceList> rows = report->GetItems();
        for (int i = 0; i < rows->Count(); ++i) {
            ComPtr<IPriorityListItem> row = query<IPriorityListItem>(rows->Get(i));
            for (int c = 0; c < row->GetColumnCount(); ++c) benchmark::DoNotOptimize(row->GetColumnValue(c));
        }
        lines = rows->Count();
        systemMs += MsSince(start);
        report->SetAccountBook(nullptr);
        report = nullptr;
        state.PauseTiming();
        if (!b.reopen()) state.SkipWithError("reopening failed");

        // Bare: the same statements and the report's, stepped by sqlite3.
        const TGUID barePeriod = TGUID::create();
        start = std::chrono::steady_clock::now();
        QString error;
        if (!closeBare(b, db, barePeriod, error)) state.SkipWithError(qPrintable(error));
        const QString sql = Format(QStringLiteral("select CatalogTypeIID,CatalogIID, CatalogName,Amount,Comments,Level From "
                                                  "Fn_Rpt_Period('%s') Fn_Rpt_Period order by Freqency  asc"),
                                   {barePeriod.toString()});
        if (StepBareSqlite(db, plat::db::StatementTranslator::translateSqlite(sql).commands.last().sql) != lines)
            state.SkipWithError("the bare report read other lines");
        bareMs += MsSince(start);
        if (!b.reopen()) state.SkipWithError("reopening failed");
        state.ResumeTiming();
    }
    sqlite3_close(db);
    session.reset();
    const double n = double(std::max<qint64>(state.iterations(), 1));
    state.counters["system_ms"] = systemMs / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["ratio"] = bareMs > 0 ? systemMs / bareMs : 0;
    state.counters["lines"] = lines;
}

// A month of business of a shop: sales and purchases on account, receipts
// and payments, spread over customers and providers, with its stock
// journal.
constexpr int kAgedCustomers = 2000;
constexpr int kAgedProviders = 200;
constexpr int kMonthSales = 600;
constexpr int kMonthReceipts = 300;
constexpr int kMonthPurchases = 150;
constexpr int kMonthPayments = 80;
constexpr int kMonthJournal = 1200;
constexpr int kAgedMonths = 120;
constexpr int kClosingRuns = 9;

struct AgedBook : BenchBookStore {
    QList<TGUID> customers, providers, wares;
    int closings = 0;

    AgedBook(bool pg, const QString& name) : BenchBookStore(pg, name)
    {
        if (!conn) return;
        QStringList rows;
        for (int i = 0; i < kAgedCustomers; ++i) {
            customers << TGUID::create();
            rows << Format(QStringLiteral("insert into ECust(IID,CustName,InitReceiveAble) values (%s,'c%d',%d);"),
                           {conn->GuidToSQL(customers.last()), i, i % 7 * 100});
        }
        for (int i = 0; i < kAgedProviders; ++i) {
            providers << TGUID::create();
            rows << Format(QStringLiteral("insert into EProvider(IID,ProviderName,PayAble) values (%s,'p%d',%d);"),
                           {conn->GuidToSQL(providers.last()), i, i % 5 * 300});
        }
        for (int i = 0; i < 500; ++i) wares << TGUID::create();
        conn->ExecuteTrans(rows.join(QStringLiteral("\r\n")));
    }
    QString g(const TGUID& id) const { return conn->GuidToSQL(id); }
    // The business of one month (`month` counted from January 2001).
    bool addMonth(int month)
    {
        const int y = 2001 + month / 12, m = 1 + month % 12;
        auto date = [&](int i) { return conn->DateTimeToSQL(EncodeDate(y, m, 1 + i % 28)); };
        QStringList rows;
        const QString voucher = QStringLiteral("insert into %s(IID,Status,VrDate,%s,WareAmount,CatalogIID) values (%s,0,%s,%s,%d,%s);");
        const QString money = QStringLiteral("insert into %s(IID,Status,SN,VrDate,%s,Amount) values (%s,0,'R',%s,%s,%d);");
        for (int i = 0; i < kMonthSales; ++i)
            rows << Format(voucher, {QStringLiteral("V_OutStoreRoom"), QStringLiteral("Cust_IID"), g(TGUID::create()), date(i),
                                     g(customers[(i * 7 + month * 13) % kAgedCustomers]), 50 + i % 90,
                                     g(movement::kCreditSale)});
        for (int i = 0; i < kMonthReceipts; ++i)
            rows << Format(money, {QStringLiteral("V_WareReceiveMoney"), QStringLiteral("Cust_IID"), g(TGUID::create()),
                                   date(i), g(customers[(i * 11 + month * 13) % kAgedCustomers]), 80 + i % 50});
        for (int i = 0; i < kMonthPurchases; ++i)
            rows << Format(voucher, {QStringLiteral("V_InStoreRoom"), QStringLiteral("Provider_IID"), g(TGUID::create()), date(i),
                                     g(providers[(i * 3 + month) % kAgedProviders]), 200 + i % 300,
                                     g(movement::kCreditPurchase)});
        for (int i = 0; i < kMonthPayments; ++i)
            rows << Format(money, {QStringLiteral("V_WarePayMoney"), QStringLiteral("Provider_IID"), g(TGUID::create()),
                                   date(i), g(providers[(i * 5 + month) % kAgedProviders]), 300 + i % 200});
        for (int i = 0; i < kMonthJournal; ++i) {
            const bool in = i % 2 == 0;
            rows << Format(QStringLiteral("insert into %s(IID,WareIID,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,"
                                          "CatalogIID,VrDate,VIID,VTypeIID,VDiscount) values (%s,%s,%s,%s,%s,%s,0,%s,%s,%s,%s,0);"),
                           {in ? QStringLiteral("RWareIn") : QStringLiteral("RWareOut"), g(TGUID::create()),
                            g(wares[(i / 2) % wares.size()]), QString::number(in ? 3 : 2), QString::number(2.5 + i % 7),
                            g(wares[0]), g(wares[1]), g(wares[2]), date(i), g(TGUID::create()), g(wares[3])});
        }
        return conn->ExecuteTrans(rows.join(QStringLiteral("\r\n"))) == S_OK;
    }
    bool close(int month)
    {
        const int y = 2001 + month / 12, m = 1 + month % 12;
        const TGUID period = TGUID::create();
        ++closings;
        return conn->ExecuteTrans(conn->JoinSQL(
                   {Format(QStringLiteral("Exec   dbo.Pro_Build_Period @PeriodIID=%0:s, @YM=%1:s"),
                           {g(period), conn->StrToSQL(QStringLiteral("%1-%2-01").arg(y).arg(m, 2, 10, QLatin1Char('0')))}),
                    Format(QStringLiteral("insert into P_Period(IID,Title,YM,EstablishTime,UserName) values "
                                          "(%s,'bench',%s,%s,'bench');"),
                           {g(period), conn->DateTimeToSQL(EncodeDate(y, m, 1)),
                            conn->DateTimeToSQL(EncodeDateTime(2001, 1, 1, closings / 60, closings % 60, 0, 0))})})) == S_OK;
    }
    bool reopen() { return conn->ExecuteTrans(QStringLiteral("Exec Pro_Cancel_Period")) == S_OK; }
    // What the book said of its last failure.
    QString said() const
    {
        const QStringList errors = conn->GetConnection()->errors();
        return errors.isEmpty() ? QString() : errors.last();
    }
};

// Closing the next month of a book with `closed` closed months: wall time
// of a closing, the month reopened after it.
double timeNextClosing(AgedBook& b, int closed, QString& error)
{
    const auto start = std::chrono::steady_clock::now();
    if (!b.close(closed)) error = QStringLiteral("closing failed");
    const double ms = MsSince(start);
    if (!b.reopen()) error = QStringLiteral("reopening failed");
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// On SQLite, and on PostgreSQL (first argument 1) over loopback; the second
// argument says when the books' statistics are gathered (ANALYZE): 0 never
// (an SQLite book as the program makes it), 1 once while the book was young,
// its first month written and none closed (an ANALYZE run once, by hand or by
// a tool, whose figures say every row has the same PeriodIID), 2 after the
// ten years, as a server's autovacuum gathers them for a book that grew.
void BM_CloseMonthAfterTenYears(benchmark::State& state)
{
    RegisterZelvoKinds();
    const bool pg = state.range(0) == 1;
    const int statistics = int(state.range(1));
    AgedBook first(pg, QStringLiteral("first")), aged(pg, QStringLiteral("aged"));
    auto gather = [&] {
        return first.conn->Execute(QStringLiteral("analyze")) == S_OK && aged.conn->Execute(QStringLiteral("analyze")) == S_OK;
    };
    if (!first.conn || !aged.conn) {
        state.SkipWithError(qPrintable(first.error.isEmpty() ? aged.error : first.error));
        return;
    }
    if (!first.addMonth(0)) {
        state.SkipWithError(qPrintable(QStringLiteral("the first month was not written: ") + first.said()));
        return;
    }
    for (int month = 0; month <= kAgedMonths; ++month) {
        if (!aged.addMonth(month)) {
            state.SkipWithError(qPrintable(QStringLiteral("the ten years were not written: ") + aged.said()));
            return;
        }
        if (month == 0 && statistics == 1 && !gather()) {
            state.SkipWithError("the statistics were not gathered");
            return;
        }
        if (month < kAgedMonths && !aged.close(month)) {
            state.SkipWithError(qPrintable(QStringLiteral("the ten years were not closed: ") + aged.said()));
            return;
        }
    }
    if (statistics == 2 && !gather()) {
        state.SkipWithError("the statistics were not gathered");
        return;
    }
    // The two closings taken in turns, so a load on the machine falls on
    // both alike; the median of each.
    std::vector<double> agedMs, firstMs;
    QString error;
    for (auto _ : state)
        for (int i = 0; i < kClosingRuns; ++i) {
            firstMs.push_back(timeNextClosing(first, 0, error));
            agedMs.push_back(timeNextClosing(aged, kAgedMonths, error));
        }
    if (!error.isEmpty()) state.SkipWithError(qPrintable(error));
    state.counters["month_121_ms"] = median(agedMs);
    state.counters["month_1_ms"] = median(firstMs);
    state.counters["ratio"] = median(firstMs) > 0 ? median(agedMs) / median(firstMs) : 0;
}

BENCHMARK(BM_CloseMonth)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CloseMonthBareSqlite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CloseMonthAndOpenReport)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CloseMonthAfterTenYears)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->ArgNames({"pg", "statistics"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}});

}  // namespace
