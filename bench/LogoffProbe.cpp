// The log-off probe (zelvo_bench --logoff-probe ENGINE LIST MOMENT [ORDER]):
// a program of its own logs in to a book of a million rows through the
// log-in dialog, shows a long list in the real main window, logs off while
// the list is still being read (MOMENT "reading"), from the window's own
// events as its last rows are read ("ending"), or once it was read to its
// end ("read"), and deletes the main window in the order the
// first-screen benchmarks' window goes (TBenchMainWindow: the book's own
// log-out, the window deleted, the program's run ended). Run many times
// (under MALLOC_CHECK_=3, valgrind or a sanitizer build) it shows whether
// a log-off with a long list leaves the heap sound and no thread behind.
//   ENGINE  lite | pg (the server of scripts/pg-test-cluster.sh)
//   LIST    inbound (所有配件入库单 of ZELVO_PROBE_ROWS vouchers, 1,000,000
//           by default) | outbound (所有出库配件清单 of as many lines)
//   ORDER   list-first (the list let go before the window, as the
//           benchmarks do; the default) | window-first (the list's last
//           reference held past the window)
// The filled book is kept between runs: a SQLite book in
// ZELVO_PROBE_BOOKS (/tmp/zelvo-probe-books), a PostgreSQL book as a
// database of the cluster for the runs of one cluster.
// It prints one line: what it did, the rows shown at the log-off, whether
// the list was still being read then, and the threads left besides the
// ones there before the window (a minute's wait at most); exit code 0 when
// nothing is left, 3 when threads are, 2 when the probe could not run.

#include <QDir>
#include <QFile>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimer>

#include "FirstScreen.h"
#include "stock/GoodsLines.h"
#include "tests/support/ThreadNames.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace {

using namespace firstscreen;

// The kept book's address, made on first use; empty with `error`.
QString keptBook(bool pg, bool outbound, int rows, QString& error)
{
    const QString name = QStringLiteral("logoff_%1_%2").arg(outbound ? QStringLiteral("out") : QStringLiteral("in")).arg(rows);
    // The journal holds three outbound rows in five.
    const int journal = rows / 3 * 5;
    if (!pg) {
        const QString folder = qEnvironmentVariable("ZELVO_PROBE_BOOKS", QStringLiteral("/tmp/zelvo-probe-books"));
        const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".zelvo");
        if (QFile::exists(file)) return QStringLiteral("LITE:") + file;
        QDir().mkpath(folder);
        qputenv("ZELVO_BENCH_BOOK_CACHE", "off");
        if (outbound) {
            BenchBookStore book(false, name);
            error = book.error.isEmpty() ? FillInquiryBook(book, journal) : book.error;
            if (error.isEmpty()) error = CopySqliteBook(book.file, file);
        } else {
            BenchInboundListBook book(rows, name);
            if (book.error.isEmpty()) error = CopySqliteBook(book.file, file);
            else error = book.error;
        }
        return error.isEmpty() ? QStringLiteral("LITE:") + file : QString();
    }
    const QString database = QStringLiteral("zelvo_") + name;
    pg_conn* bare = OpenBarePostgres(QStringLiteral("postgres"));
    const QByteArray exists = "select 1 from pg_database where datname='" + database.toUtf8() + "'";
    PGresult* r = PQexec(bare, exists.constData());
    const bool made = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
    PQclear(r);
    if (!made) {
        // Filled under the benchmarks' scratch name, then kept under the
        // probe's own (the scratch book drops its database as it goes).
        QString scratch;
        {
            std::unique_ptr<BenchBookStore> book;
            if (outbound) {
                book = std::make_unique<BenchBookStore>(true, name);
                error = book->error.isEmpty() ? FillInquiryBook(*book, journal) : book->error;
            } else {
                auto inbound = std::make_unique<BenchInboundListBook>(rows, name, true);
                error = inbound->error;
                inbound->session.reset();
                book = std::move(inbound);
            }
            book->conn = nullptr;
            scratch = book->database;
            if (error.isEmpty()) {
                const QByteArray rename = "ALTER DATABASE " + scratch.toUtf8() + " RENAME TO " + database.toUtf8();
                r = PQexec(bare, rename.constData());
                if (PQresultStatus(r) != PGRES_COMMAND_OK)
                    error = QStringLiteral("the book was not kept: ") + QString::fromUtf8(PQresultErrorMessage(r));
                else
                    book->database.clear();
                PQclear(r);
            }
        }
    }
    PQfinish(bare);
    if (!error.isEmpty()) return {};
    return QStringLiteral("SRV:%1,%2|%3")
        .arg(qEnvironmentVariable("ZELVO_TEST_PG_SERVER"), qEnvironmentVariable("ZELVO_TEST_PG_PORT"), database);
}

}  // namespace

int RunLogoffProbe(const QStringList& args)
{
    if (args.size() < 3 || !QStringList{QStringLiteral("lite"), QStringLiteral("pg")}.contains(args[0]) ||
        !QStringList{QStringLiteral("inbound"), QStringLiteral("outbound")}.contains(args[1]) ||
        !QStringList{QStringLiteral("reading"), QStringLiteral("ending"), QStringLiteral("read")}.contains(args[2])) {
        std::fprintf(stderr, "usage: zelvo_bench --logoff-probe lite|pg inbound|outbound reading|ending|read [list-first|window-first]\n");
        return 2;
    }
    const bool pg = args[0] == QLatin1String("pg"), outbound = args[1] == QLatin1String("outbound"),
               windowFirst = args.size() > 3 && args[3] == QLatin1String("window-first");
    const QString moment = args[2];
    const int rows = qEnvironmentVariableIntValue("ZELVO_PROBE_ROWS") > 0 ? qEnvironmentVariableIntValue("ZELVO_PROBE_ROWS") : 1000000;
    StartBenchProduct();
    QString error;
    const QString address = keptBook(pg, outbound, rows, error);
    if (address.isEmpty()) {
        std::fprintf(stderr, "logoff-probe: no book: %s\n", qPrintable(error));
        return 2;
    }
    const QStringList threadsBefore = testsupport::ThreadNamesButPool();
    int shown = 0;
    bool readingAtLogoff = false, totalShown = false;
    {
        ComPtr<IInterface> held;
        auto w = std::make_unique<TBenchMainWindow>(pg, address);
        if (!w->error.isEmpty()) {
            std::fprintf(stderr, "logoff-probe: %s\n", qPrintable(w->error));
            return 2;
        }
        ComPtr<IInterface> list;
        if (outbound) {
            ComPtr<TGoodsLineList> lines(new TGoodsLineList(OutWareFamily(), TGoodsLineFolder::All));
            lines->SetAccountBook(w->window->GetAccountBook().get());
            list = lines->Identity();
        } else {
            ComPtr<TGoodsVoucherList> vouchers(new TGoodsVoucherList(InStoreRoomKind(), TGoodsFolder::All));
            vouchers->SetAccountBook(w->window->GetAccountBook().get());
            list = static_cast<ISrchSqlCollection*>(vouchers.get());
        }
        TFrmViewPage_CellView* page = nullptr;
        w->ShowToFirstPaint(list.get(), page);
        if (!page) {
            std::fprintf(stderr, "logoff-probe: the list shows no cell view\n");
            return 2;
        }
        ComPtr<ICellSet> set = page->LView->GetCellSet();
        ComPtr<IStepwiseRead> reading = set ? query<IStepwiseRead>(set->GetSynchronization()) : nullptr;
        set = nullptr;
        // The log-off and the window deleted as TBenchMainWindow does, the
        // list let go before or after.
        auto logOff = [&] {
            readingAtLogoff = reading && reading->ReadingOn();
            totalShown = w->window->SumText().contains(QStringLiteral("合计"));
            shown = page->LView->GetItemCount();
            reading = nullptr;
            if (windowFirst) held = list;
            list = nullptr;
            w.reset();
        };
        if (moment == QLatin1String("read")) {
            ReadTheRest(reading.get());
            logOff();
        } else if (moment == QLatin1String("ending")) {
            // As the last rows are read: from the window's own events, the
            // first it takes once the list reads no more (the list's total
            // is added up then, the window taking its events meanwhile).
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (reading && reading->ReadingOn()) return;
                watch.stop();
                logOff();
            });
            watch.start(0);
            while (w) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            // A few of the read's steps, as a clerk who looks at the
            // first rows a moment (ZELVO_PROBE_LOOK_MS, 300 by default).
            const int lookMs = qEnvironmentVariableIsSet("ZELVO_PROBE_LOOK_MS") ? qEnvironmentVariableIntValue("ZELVO_PROBE_LOOK_MS") : 300;
            for (QDeadlineTimer look(lookMs); !look.hasExpired() && reading && reading->ReadingOn();)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            logOff();
        }
        held = nullptr;
    }
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    // The reserve of row memory keeps its one thread until the application
    // object goes; anything else the window or the book started must end.
    QStringList left;
    for (QDeadlineTimer limit(60000);;) {
        left = testsupport::ThreadNamesButPool();
        for (const QString& name : threadsBefore) left.removeOne(name);
        // Unnamed threads bear the program's name: one is the reserve's.
        left.removeOne(QStringLiteral("zelvo_bench"));
        if (left.isEmpty() || limit.hasExpired()) break;
        QThread::msleep(50);
    }
    std::printf("logoff-probe %s %s %s %s: rows %d shown at log-off, %s, %s; threads left: %lld%s%s\n", qPrintable(args[0]),
                qPrintable(args[1]), qPrintable(args[2]), windowFirst ? "window-first" : "list-first", shown,
                readingAtLogoff ? "still reading" : "read to its end",
                totalShown ? "its total shown" : "no total shown yet", qint64(left.size()), left.isEmpty() ? "" : " ",
                qPrintable(left.join(u',')));
    std::fflush(stdout);
    DropBenchProduct();
    return left.isEmpty() ? 0 : 3;
}
