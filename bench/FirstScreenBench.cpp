// The first screen of the all-inbound list in the real main window,
// offscreen, on a book of 1,000,000 inbound vouchers (ZELVO_BENCH_SCREEN_ROWS
// sets the count), on SQLite and on PostgreSQL: the administrator logs in
// through the log-in dialog, then the window is told to show the list (the
// command every link and node gives) and the time runs to the end of the
// first paint of the list's viewport with rows in it. Then the rest of the
// list is read while the window goes on taking events: the time to the whole
// list, the longest the window went without taking events, and the heap the
// list holds per row.
// The bare counterparts read the list's own statement: sqlite3 stepping its
// first 40 rows and all of its rows, reading every column; libpq fetching
// its first 40 rows from a cursor, and running it whole.
// Aims: first screen under 100 ms; the whole read within 1.5x the bare read;
// under 400 B a row.

#include <chrono>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "BenchRow.h"
#include "BenchSession.h"
#include "controls/CellView/CellView.h"
#include "controls/FmLogin/FmLogin.h"
#include "core/Option.h"
#include "db/StatementTranslator.h"
#include "interfaces/StepwiseRead.h"
#include "platform/Registry.h"
#include "product/ZelvoStartup.h"
#include "ui/FmMain.h"
#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ZelvoServices.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace {

int screenRows()
{
    const int n = qEnvironmentVariableIntValue("ZELVO_BENCH_SCREEN_ROWS");
    return n > 0 ? n : 1000000;
}

// The end of the first paint with rows in it.
class TFirstPaint : public QObject {
public:
    explicit TFirstPaint(TCellView* view) : m_view(view) { view->viewport()->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_view->GetItemCount() > 0 && !painted) {
            // The paint itself first, then the mark.
            static_cast<QWidget*>(watched)->removeEventFilter(this);
            QCoreApplication::sendEvent(watched, event);
            painted = true;
            return true;
        }
        return false;
    }

private:
    TCellView* m_view;
};

struct TBare {
    double firstMs = 0, allMs = 0;
    qint64 rows = 0;
};

TBare bareSqlite(const BenchBookStore& store, const QString& listSql)
{
    TBare b;
    const QByteArray sql = plat::db::StatementTranslator::translateSqlite(listSql).commands.last().sql;
    sqlite3* db = OpenBareSqlite(store.file, store.conn.get());
    auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    qint64 bytes = 0;
    for (int i = 0; i < 40 && sqlite3_step(st) == SQLITE_ROW; ++i)
        for (int col = 0; col < sqlite3_column_count(st); ++col) bytes += sqlite3_column_bytes(st, col);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
    b.firstMs = MsSince(start);
    start = std::chrono::steady_clock::now();
    b.rows = StepBareSqlite(db, sql);
    b.allMs = MsSince(start);
    sqlite3_close(db);
    return b;
}

TBare barePostgres(const BenchBookStore& store, const QString& listSql)
{
    TBare b;
    const QByteArray sql = plat::db::StatementTranslator::translatePostgres(listSql).commands.last().sql;
    pg_conn* c = OpenBarePostgres(store.database);
    // Its first 40 rows through a cursor on the server, as a bare program
    // that shows rows before it has them all would read them (without the
    // JIT compile the cursor's cost over every row would bring).
    auto start = std::chrono::steady_clock::now();
    qint64 bytes = 0;
    PQclear(PQexec(c, "BEGIN READ ONLY; SET LOCAL jit = off"));
    PQclear(PQexec(c, ("DECLARE bare NO SCROLL CURSOR FOR " + sql).constData()));
    PGresult* r = PQexec(c, "FETCH 40 FROM bare");
    for (int row = 0; row < PQntuples(r); ++row)
        for (int col = 0; col < PQnfields(r); ++col) bytes += PQgetlength(r, row, col);
    PQclear(r);
    PQclear(PQexec(c, "ROLLBACK"));
    b.firstMs = MsSince(start);
    start = std::chrono::steady_clock::now();
    r = PQexec(c, sql.constData());
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        b.rows = PQntuples(r);
        for (int row = 0; row < b.rows; ++row)
            for (int col = 0; col < PQnfields(r); ++col) bytes += PQgetlength(r, row, col);
    }
    benchmark::DoNotOptimize(bytes);
    b.allMs = MsSince(start);
    PQclear(r);
    PQfinish(c);
    return b;
}

void BM_FirstScreenOfTheAllInboundList(benchmark::State& state)
{
    const bool pg = state.range(0) != 0;
    StartBenchProduct();
    for (auto _ : state) {
        const int rows = screenRows();
        BenchInboundListBook book(rows, QStringLiteral("first_screen"), pg);
        if (!book.error.isEmpty()) {
            state.SkipWithError(qPrintable(book.error));
            break;
        }
        const QString listSql = book.allInbound()->GetListSQL();
        const TBare bare = pg ? barePostgres(book, listSql) : bareSqlite(book, listSql);

        // A program of its own on a scratch home, as a user's start.
        QTemporaryDir home;
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        qputenv("ZELVO_MACHINE_CONFIG", (home.path() + QStringLiteral("/machine")).toUtf8());
        InstallZelvoServices();
        ComPtr<TZelvoProgam> program = NewProgram<TZelvoProgam>();
        TScopedProgram scoped(program.get());
        SetOption(std::make_unique<TOption>(program->GetRegistryRoot()));
        // A server book opens with the machine's database login (its
        // password from the cluster's password file).
        if (pg) {
            plat::Registry machine(plat::RegistryHive::LocalMachine);
            if (!machine.openKey(program->GetRegistryRoot() + QStringLiteral("\\Database"), true) ||
                !machine.writeString(QStringLiteral("Login"), qEnvironmentVariable("ZELVO_TEST_PG_USER"))) {
                state.SkipWithError("the database login cannot be set");
                break;
            }
        }
        QString error;
        double firstMs = 0, wholeMs = 0, longestMs = 0, heapPerRow = 0;
        int shown = 0;
        {
            TFmMain window;
            window.resize(1280, 800);
            window.show();
            window.SetStartUp(nullptr, {book.address});
            QTimer login;
            QObject::connect(&login, &QTimer::timeout, [&] {
                auto* form = qobject_cast<TFmLogin*>(QApplication::activeModalWidget());
                if (!form || !form->isVisible()) return;
                form->EUserName->setCurrentText(QStringLiteral("Administrator"));
                form->EPassWrd->setText(QString());
                form->BtOk->click();
            });
            login.start(0);
            QCoreApplication::postEvent(&window, new QEvent(kZelvoStartEvent));
            QCoreApplication::sendPostedEvents(&window);
            login.stop();
            for (int i = 0; i < 10; ++i) QApplication::processEvents();
            if (!window.GetAccountBook()) error = QStringLiteral("the window did not log in");

            if (error.isEmpty()) {
                ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(InStoreRoomKind(), TGoodsFolder::All));
                list->SetAccountBook(window.GetAccountBook().get());
                const double heapBefore = HeapInUse();
                const auto start = std::chrono::steady_clock::now();
                window.ShowElement(static_cast<ISrchSqlCollection*>(list.get()));
                auto* page = dynamic_cast<TFrmViewPage_CellView*>(window.GetCurrentViewPage());
                if (!page) {
                    error = QStringLiteral("the list shows no cell view");
                } else {
                    TFirstPaint paint(page->LView);
                    while (!paint.painted && MsSince(start) < 600000) QApplication::processEvents();
                    firstMs = MsSince(start);
                    ComPtr<IStepwiseRead> reading = query<IStepwiseRead>(list->GetSynchronization());
                    auto last = std::chrono::steady_clock::now();
                    while (reading && reading->ReadingOn()) {
                        QApplication::processEvents();
                        longestMs = qMax(longestMs, MsSince(last));
                        last = std::chrono::steady_clock::now();
                    }
                    wholeMs = MsSince(start);
                    shown = page->LView->GetItemCount();
                    heapPerRow = (HeapInUse() - heapBefore) / qMax(shown, 1);
                    if (window.SumText() != QStringLiteral("共 %1 条").arg(rows))
                        error = QStringLiteral("the status bar reads %1").arg(window.SumText());
                }
            }
            if (ComPtr<ISqlAccountBookElement> b = window.GetAccountBook()) b->Logout();
        }
        program->EndRun();
        SetOption(nullptr);
        if (error.isEmpty() && (shown != rows || bare.rows != rows))
            error = QStringLiteral("the list showed %1 of %2 vouchers, the bare read %3").arg(shown).arg(rows).arg(bare.rows);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.counters["rows"] = rows;
        state.counters["first_screen_ms"] = firstMs;
        state.counters["bare_first40_ms"] = bare.firstMs;
        state.counters["whole_ms"] = wholeMs;
        state.counters["bare_ms"] = bare.allMs;
        state.counters["x_bare"] = bare.allMs > 0 ? wholeMs / bare.allMs : 0;
        state.counters["longest_event_gap_ms"] = longestMs;
        state.counters["heap_B_per_row"] = heapPerRow;
        state.SetIterationTime(firstMs / 1000.0);
    }
}

BENCHMARK(BM_FirstScreenOfTheAllInboundList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
