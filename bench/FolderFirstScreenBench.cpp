// The first screen of a basic-data folder in the real main window,
// offscreen, on SQLite and on PostgreSQL: the ware catalogue (配件目录) of
// 120,003 wares (ZELVO_BENCH_WARES sets the count), the customers' and the
// providers' folders of as many records, each timed from the window told to
// show the folder to the end of the first paint of its rows, then the rest
// read while the window takes events, a 5 ms timer in the window thread
// running from before the window is told to the read's end and half a
// second on (TOutsideTimer): its longest gap in the read and after it, and
// the paints of the list's screen meanwhile (one is the first screen's; the
// records read below it ask for none), with the window thread's processor
// time they took. The bare counterparts read the folder's own
// statement of its records: its first 40 rows, and all of them (sqlite3
// stepping it; libpq from a cursor, the whole streamed 10,000 rows a fetch).
// Aims: the first screen under 100 ms at any size; the whole read within
// 1.5x the bare one.

#include <chrono>
#include <numeric>

#include "FirstScreen.h"
#include "basic/cust/CustElement.h"
#include "basic/provider/ProviderElement.h"
#include "basic/ware/WareElement.h"
#include "interfaces/FolderInterfaces.h"

namespace {

using namespace firstscreen;

int folderRecords()
{
    const int n = qEnvironmentVariableIntValue("ZELVO_BENCH_WARES");
    return n > 0 ? n : 120003;
}

// The records filed at the top of each folder, by the engine itself.
QStringList fillStatements(bool pg, int n)
{
    const QString series = pg ? QStringLiteral(" from generate_series(0,%1) i").arg(n - 1)
                              : QStringLiteral(" from (with recursive n(i) as (select 0 union all select i+1 from n where i<%1) "
                                               "select i from n)")
                                    .arg(n - 1);
    auto guid = [pg](const char* head) {
        return pg ? QStringLiteral("('%1' || lpad(to_hex(%2),12,'0'))::uuid").arg(QLatin1String(head), QStringLiteral("i"))
                  : QStringLiteral("printf('{%1%012X}', %2)").arg(QLatin1String(head), QStringLiteral("i"));
    };
    return {QStringLiteral("insert into EWare(IID,PathIID,SerialCode,BarCode,WareName,OtherDeploy,UnitName,InPrice) "
                           "select %1,'%2','W-'||i,'','配件 '||i,'规格 '||(i % 97),'只',5.5")
                    .arg(guid("C2000000-0000-4000-8000-"), kWaresIID.toString()) +
                series + QLatin1Char(';'),
            QStringLiteral("insert into ECust(IID,PathIID,CustName,Phone) select %1,'%2','客户 '||i,'0371-'||i")
                    .arg(guid("C5000000-0000-4000-8000-"), kCustKindIID.toString()) +
                series + QLatin1Char(';'),
            QStringLiteral("insert into EProvider(IID,PathIID,SerialCode,ProviderName,Phone) "
                           "select %1,'%2','P-'||i,'供货商 '||i,'0371-'||i")
                    .arg(guid("C6000000-0000-4000-8000-"), kProviderKindIID.toString()) +
                series + QLatin1Char(';')};
}

QString fill(BenchBookStore& book, int n)
{
    const QStringList statements = fillStatements(book.pg, n);
    if (!book.pg) return FillBareSqlite(book.file, book.conn.get(), statements);
    pg_conn* c = OpenBarePostgres(book.database);
    QString error;
    for (const QString& sql : statements + QStringList{QStringLiteral("ANALYZE EWare, ECust, EProvider;")}) {
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && error.isEmpty()) error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
    }
    PQfinish(c);
    return error;
}

void BM_FirstScreenOfTheBasicDataFolders(benchmark::State& state)
{
    const bool pg = state.range(0) != 0;
    StartBenchProduct();
    for (auto _ : state) {
        const int n = folderRecords();
        BenchBookStore book(pg, QStringLiteral("folder_screen"));
        if (book.error.isEmpty()) book.error = fill(book, n);
        if (!book.error.isEmpty()) {
            state.SkipWithError(qPrintable(book.error));
            break;
        }
        QString error;
        TBenchMainWindow w(book);
        error = w.error;
        const struct {
            const char* name;
            TGUID folder;
        } folders[] = {{"wares", kWaresIID}, {"customers", kCustKindIID}, {"providers", kProviderKindIID}};
        for (const auto& f : folders) {
            if (!error.isEmpty()) break;
            ComPtr<IInterface> folder = w.window->GetAccountBook()->ResolvePath(f.folder.toString());
            ComPtr<IFolder> asFolder = query<IFolder>(folder);
            ComPtr<ISqlCollection> documents = asFolder ? query<ISqlCollection>(asFolder->GetDocuments()) : nullptr;
            if (!documents) {
                error = QStringLiteral("the %1 folder has no record list").arg(QLatin1String(f.name));
                break;
            }
            const QString sql = documents->GetListSQL();
            const double reserveWaitMs = WaitForRowReserve();
            const TBare bare = pg ? barePostgres(book, sql) : bareSqlite(book, sql);
            TFrmViewPage_CellView* page = nullptr;
            const std::size_t chunkBytes = RowChunkBytes();
            const auto start = std::chrono::steady_clock::now();
            const TProcessUse used = TProcessUse::now();
            // The outside timer from before the window is told to the
            // read's end and half a second on; the first paint with rows
            // marked meanwhile.
            TOutsideTimer timer;
            std::unique_ptr<TFirstPaint> paint;
            std::unique_ptr<TPaintClock> paints;
            TProcessUse readEnd;
            const double wholeMs = ShowAndReadOutside(
                w.window.get(), folder.get(), timer, page,
                [&](TFrmViewPage_CellView* shown) {
                    paint = std::make_unique<TFirstPaint>(shown->LView);
                    paints = std::make_unique<TPaintClock>(shown->LView);
                },
                &readEnd);
            timer.stop();
            const TProcessUse after = TProcessUse::now();
            if (!page || !paint || !paint->painted) {
                error = QStringLiteral("the %1 folder shows no cell view with rows").arg(QLatin1String(f.name));
                break;
            }
            const double firstMs = std::chrono::duration<double, std::milli>(paint->at - start).count();
            const int firstRows = paint->rows;
            const int shown = page->LView->GetItemCount();
            if (shown != n || bare.rows != n) {
                error = QStringLiteral("the %1 folder showed %2 of %3 records, the bare read %4")
                            .arg(QLatin1String(f.name))
                            .arg(shown)
                            .arg(n)
                            .arg(bare.rows);
                break;
            }
            const QString p = QLatin1String(f.name) + QLatin1Char('_');
            state.counters[(p + QStringLiteral("first_screen_ms")).toStdString()] = firstMs;
            state.counters[(p + QStringLiteral("reserve_wait_ms")).toStdString()] = reserveWaitMs;
            // The row chunks the read filled (those the reserve had touched
            // ahead among them).
            state.counters[(p + QStringLiteral("row_chunks")).toStdString()] =
                double(RowChunkBytes() - chunkBytes) / double(rowmemory::kChunkSize);
            state.counters[(p + QStringLiteral("bare_first40_ms")).toStdString()] = bare.firstMs;
            state.counters[(p + QStringLiteral("first_x_bare")).toStdString()] = bare.firstMs > 0 ? firstMs / bare.firstMs : 0;
            state.counters[(p + QStringLiteral("first_rows")).toStdString()] = firstRows;
            state.counters[(p + QStringLiteral("whole_ms")).toStdString()] = wholeMs;
            state.counters[(p + QStringLiteral("bare_ms")).toStdString()] = bare.allMs;
            state.counters[(p + QStringLiteral("x_bare")).toStdString()] = bare.allMs > 0 ? wholeMs / bare.allMs : 0;
            timer.report(state, p.toStdString());
            state.counters[(p + QStringLiteral("paints")).toStdString()] = double(paints->cpuMs.size());
            state.counters[(p + QStringLiteral("paints_cpu_ms")).toStdString()] =
                std::accumulate(paints->cpuMs.begin(), paints->cpuMs.end(), 0.0);
            // The whole read's processor time over the span the read is timed
            // (every thread's), as the bare read's is; what the program did
            // in the half second after it (the end's paint, the gap timer's
            // ticks) apart.
            state.counters[(p + QStringLiteral("whole_cpu_ms")).toStdString()] = readEnd.cpuMs - used.cpuMs;
            state.counters[(p + QStringLiteral("read_end_cpu_ms")).toStdString()] = after.cpuMs - readEnd.cpuMs;
            state.counters[(p + QStringLiteral("bare_cpu_ms")).toStdString()] = bare.allCpuMs;
            state.counters[(p + QStringLiteral("whole_minor_faults_per_1k_rows")).toStdString()] =
                double(after.minorFaults - used.minorFaults) * 1000.0 / qMax(shown, 1);
        }
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.counters["records"] = n;
        state.SetIterationTime(0.001);
    }
}

BENCHMARK(BM_FirstScreenOfTheBasicDataFolders)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
