// Wares on a SQLite book.
//
// The ware list of 50,000 wares opened into its cellset: the ware manager
// reads its wares (the kind's statement, each row a ware with its list row)
// and the first screen of cells is read through the cellset, against a bare
// sqlite3_step loop that reads the same columns into plain rows ("x_bare").
// Aim: at most 2x.
//
// A ware's stock over a journal of 1,000,000 rows (100,000 of them the
// ware's): the ware's own figure, through the book's connection, against the
// bare aggregate statement stepped through sqlite3 ("x_bare"). Aim: at most
// 2x.

#include <chrono>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "BenchRow.h"
#include "BenchSession.h"
#include "basic/ware/WareFigures.h"
#include "basic/ware/WareFolder.h"
#include "framework/opclass/CollectionRoutines.h"

namespace {

// Builds one large SQLite book by writing rows straight through sqlite3, then times two readings
// of it through the program's own classes and through bare statements. Both benchmarks first check
// the book's error, time the bare statement on a handle of its own, and then run the program's
// path over the session's book. The ratio of the two times goes out as a counter. Results are
// checked as well as timed, so a reading that comes back with the wrong ware count or stock is
// reported as an error.
constexpr int kWares = 50000;
constexpr int kJournalRows = 1000000;
// Follows from the way fill() deals out the journal: ten wares share it evenly, so 1,000,000 / 10.
// A change to the number of rows or of wares there must be carried over here.
constexpr int kWareRows = 100000;  // the measured ware's share of the journal
constexpr int kScreenRows = 40;

QString literal(const TGUID& id) { return id.toString().toUpper(); }

// A SQLite book of the wares and the journal, with the administrator's
// session on it.
struct WareBook : BenchBookStore {
    std::unique_ptr<BenchSession> session;
    // Set before the constructor's body runs, so fill() can give this GUID to the first ware.
    TGUID measured = TGUID::create();

    // The flag is ignored. The rows are committed and fill()'s handle is closed before the session
    // opens, and a session error becomes the book's own, where failed() finds it.
    explicit WareBook(bool) : BenchBookStore(false, QStringLiteral("wares"))
    {
        if (!error.isEmpty()) return;
        fill();
        session = std::make_unique<BenchSession>(address);
        error = session->error;
    }
    // Needs a session, which is not there when the base reported an error; the benchmarks call
    // failed() first.
    ISqlAccountBookElement* book() const { return session->book.get(); }

    // The wares and the journal, written through sqlite3 in one transaction.
    void fill()
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // Without the transaction each insert would commit by itself, over a million commits in
        // all.
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "insert into EWare(IID,PathIID,SerialCode,WareName,Manufacturer_Name,ApplyFor,InPrice,"
                           "OutPrice,UnitName,OtherDeploy) values (?,?,?,?,?,?,?,?,'件',?)",
                           -1, &st, nullptr);
        const QByteArray root = literal(kWaresIID).toUtf8();
        QList<QByteArray> wares;
        for (int i = 0; i < kWares; ++i) {
            const QByteArray id = literal(i == 0 ? measured : TGUID::create()).toUtf8();
            // The first ten wares carry the journal; the measured one is at index 0.
            if (i < 10) wares << id;
            const QByteArray code = QByteArray("W-") + QByteArray::number(i);
            // Names repeat after 977 wares, so wares 0 and 977 share one while their codes differ.
            const QByteArray name = QByteArray("配件 ") + QByteArray::number(i % 977);
            // SQLITE_TRANSIENT makes sqlite3 copy the bytes, since these arrays end with the
            // loop's turn. The string literals below outlive the statement and go in uncopied.
            sqlite3_bind_text(st, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, root.constData(), int(root.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 5, "潍柴", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 6, "解放 J6", -1, SQLITE_STATIC);
            // Prices cycle with different periods: ware 120 gets 10 + 20 = 30 in and 15 + 50 = 65
            // out.
            sqlite3_bind_double(st, 7, 10 + i % 50);
            sqlite3_bind_double(st, 8, 15 + i % 70);
            sqlite3_bind_text(st, 9, "100x20", -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // The journal: ten wares, in two store rooms, nine tenths in.
        const QByteArray rooms[] = {literal(TGUID::create()).toUtf8(), literal(TGUID::create()).toUtf8()};
        sqlite3_stmt* in = nullptr;
        sqlite3_stmt* out = nullptr;
        // Both journal tables take the same column list and the same five placeholders, so the
        // loop can bind either statement alike. The fifth, VIID, gets the row's own IID.
        const char* columns = "(IID,WareIID,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,CatalogIID,VrDate,VIID,"
                              "VTypeIID,VDiscount) values (?,?,?,5,?,'{00000000-0000-0000-0000-000000000000}',0,"
                              "'{00000000-0000-0000-0000-000000000000}','2026-01-01 00:00:00.000',?,"
                              "'{00000000-0000-0000-0000-000000000000}',1)";
        sqlite3_prepare_v2(db, (QByteArray("insert into RWareIn") + columns).constData(), -1, &in, nullptr);
        sqlite3_prepare_v2(db, (QByteArray("insert into RWareOut") + columns).constData(), -1, &out, nullptr);
        for (int i = 0; i < kJournalRows; ++i) {
            sqlite3_stmt* row = i % 10 == 9 ? out : in;
            const QByteArray id = literal(TGUID::create()).toUtf8();
            // Ten rows in a run go to one ware, nine in and one out: rows 0 to 9 to ware 0, 10 to
            // 19 to ware 1, and row 100 is ware 0 again.
            const QByteArray& ware = wares[(i / 10) % 10];
            sqlite3_bind_text(row, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(row, 2, ware.constData(), int(ware.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(row, 3, 1 + i % 3);
            sqlite3_bind_text(row, 4, rooms[i % 2].constData(), int(rooms[i % 2].size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(row, 5, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_step(row);
            sqlite3_reset(row);
        }
        sqlite3_finalize(in);
        sqlite3_finalize(out);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        // Gathers the planner's statistics once the tables are full, before any measured
        // connection opens.
        sqlite3_exec(db, "analyze", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

WareBook& wareBook() { return BenchBookOf<WareBook>(false); }

// The book's error, the benchmark skipped; false when there is none.
bool failed(benchmark::State& state, const WareBook& b)
{
    if (b.error.isEmpty()) return false;
    state.SkipWithError(qPrintable(b.error));
    return true;
}

// Runs f three times on a fresh sqlite3 handle; the mean seconds.
template <class F>
double bareSeconds(F f)
{
    // Opening and closing the handle stay outside the timed span; whatever f prepares, steps and
    // finalizes is inside it. The three runs share the handle, so later ones can find pages in its
    // cache.
    sqlite3* db = nullptr;
    sqlite3_open_v2(wareBook().file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    double total = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f(db);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    sqlite3_close(db);
    return total / 3;
}

void report(benchmark::State& state, double ours, double bare, int items)
{
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["bare_ms"] = bare * 1000;
    state.counters["x_bare"] = bare > 0 ? ours / state.iterations() / bare : 0;
}

void BM_OpenWareListIntoCellset(benchmark::State& state)
{
    WareBook& b = wareBook();
    if (failed(state, b)) return;
    // The same statement the manager runs, its columns read into plain rows.
    ComPtr<TWareManager> probe(new TWareManager);
    // This manager only supplies the statement's text and is detached before any timing starts.
    probe->SetAccountBook(b.book());
    const QByteArray sql = probe->GetElementsSQL().toUtf8();
    probe->SetAccountBook(nullptr);
    const double bare = bareSeconds([&sql](sqlite3* db) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        std::vector<QList<Variant>> rows;
        rows.reserve(kWares);
        while (sqlite3_step(st) == SQLITE_ROW) {
            QList<Variant> values;
            const int n = sqlite3_column_count(st);
            values.reserve(n);
            for (int c = 0; c < n; ++c) {
                // Floats stay numbers and the rest is read as text. A NULL comes back as a null
                // pointer with zero bytes, which makes a null string.
                if (sqlite3_column_type(st, c) == SQLITE_FLOAT) values << sqlite3_column_double(st, c);
                else
                    values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                sqlite3_column_bytes(st, c));
            }
            rows.push_back(std::move(values));
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(rows.size());
    });
    double ours = 0;
    for (auto _ : state) {
        // The span covers making the manager, attaching the book, reading the folder and the first
        // cells. Detaching comes after the clock is read.
        const auto start = std::chrono::steady_clock::now();
        ComPtr<TWareManager> manager(new TWareManager);
        manager->SetAccountBook(b.book());
        IInterface* self = static_cast<ISqlPathFolder*>(manager.get());
        if (SynchronizeIfNeeded(self, nullptr) != 0) state.SkipWithError("reading the folder failed");
        ComPtr<ICellSet> cells = query<ICellSet>(self);
        if (!cells || cells->GetItems()->Count() != kWares) {
            state.SkipWithError("the cellset lacks wares");
            break;
        }
        Variant v;
        // 40 rows of 8 columns, 320 cells; GetCellValue takes the column first.
        for (int row = 0; row < kScreenRows; ++row)
            for (int col = 0; col < 8; ++col) cells->GetCellValue(col, row, v);
        benchmark::DoNotOptimize(v);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        manager->SetAccountBook(nullptr);
    }
    report(state, ours, bare, kWares);
}

void BM_WareStockOverTheJournal(benchmark::State& state)
{
    WareBook& b = wareBook();
    if (failed(state, b)) return;
    const QByteArray sql = WareStockSQL(QLatin1Char('\'') + literal(b.measured) + QLatin1Char('\'')).toUtf8();
    // Filled by the bare runs and left at 0 if the statement yields no row.
    double expected = 0;
    const double bare = bareSeconds([&](sqlite3* db) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) expected = sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
    });
    ComPtr<TWareManager> manager(new TWareManager);
    manager->SetAccountBook(b.book());
    // Looked up once before the loop, so only GetStockAmount is timed.
    ComPtr<IWareElement> ware = query<IZelvoAccountBookElement>(b.session->book)->GetWare(b.measured);
    if (!ware) {
        state.SkipWithError("the ware is not found");
        return;
    }
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const Currency stock = ware->GetStockAmount();
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Amounts are whole numbers from 1 to 3, so their sums are exact in a double and can be
        // compared directly. A zero is refused because two empty readings would otherwise agree.
        if (stock.toDouble() != expected || expected == 0) state.SkipWithError("the stock differs from the bare sum");
    }
    manager->SetAccountBook(nullptr);
    report(state, ours, bare, kWareRows);
}

// Fixed iteration counts keep the library from choosing its own.
BENCHMARK(BM_OpenWareListIntoCellset)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WareStockOverTheJournal)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Stands outside the unnamed namespace so that other sources can call it, as they cannot name
// WareBook themselves.
void dropWareBenchBooks() { DropBenchBooks<WareBook>(); }
