// The first screen of the inquiries over a stock journal of 5,000,000 rows
// (ZELVO_BENCH_JOURNAL_ROWS sets the count; three in five outbound, four
// years of a busy dealer, five lines a voucher posted at one time, one ware
// in every tenth line, one line in 500 of each of three small store rooms) in the real
// main window, offscreen, on SQLite and on PostgreSQL: the all-outbound-lines
// list (所有出库配件清单), the ledger of the busiest ware, last year's
// outbound lines and the stock report, each timed from the window told to
// show it to the end of the first paint of its rows, against the bare reads
// of its own statement (the first 40 rows, and all of them). The other
// inquiries' statements are read bare for their first 40 rows alone, among
// them the lines of a user kept to one small store room and of one kept to
// all three (a list of rooms, which PostgreSQL before 17 tests on each row
// of the table, not in the index it reads in order). Aim: the first
// screen under 100 ms. A filled SQLite book is kept in
// ZELVO_BENCH_BOOK_CACHE (/tmp/zelvo-bench-books; "off" keeps none), keyed
// by its fill and schema, so that a second run skips the fill;
// ZELVO_BENCH_UPGRADE_FROM names a kept book of the same fill made with an
// older schema, which the program's upgrade then brings up (timed) in place
// of a fill.

#include <chrono>

#include <QFile>

#include "FirstScreen.h"
#include "RawSort.h"
#include "db/Connection.h"
#include "schema/BookUpgrade.h"
#include "basic/storeroom/StoreRoom.h"
#include "interfaces/KindCatalogue.h"
#include "product/ZelvoInterfaces.h"
#include "stock/GoodsLines.h"
#include "stock/StockReport.h"
#include "vouchers/goods/MovementKinds.h"

namespace {

using namespace firstscreen;

constexpr int kWares = 200, kCustomers = 1000;
const TGUID kSmallRooms[] = {TGUID::literal("{C7000000-0000-4000-8000-000000000001}"),
                             TGUID::literal("{C7000000-0000-4000-8000-000000000002}"),
                             TGUID::literal("{C7000000-0000-4000-8000-000000000003}")};

int journalRows()
{
    const int n = qEnvironmentVariableIntValue("ZELVO_BENCH_JOURNAL_ROWS");
    return n > 0 ? n : 5000000;
}

// The journal under the lines that are sorted and scrolled: a million
// outbound lines (three in five of its rows outbound, one in twenty of
// those a transfer the list leaves out), unless ZELVO_BENCH_JOURNAL_ROWS
// sets its rows.
int linesJournalRows()
{
    const int n = qEnvironmentVariableIntValue("ZELVO_BENCH_JOURNAL_ROWS");
    return n > 0 ? n : 1754386;
}

QString quoted(const TGUID& id) { return QLatin1Char('\'') + id.toString() + QLatin1Char('\''); }

// The journal of `rows` rows, filled by the engine itself in one statement a
// table (not measured): the wares, the customers, the outbound and inbound
// rows newest last, the newest 2% not yet taken in by a closing.
QStringList fillStatements(bool pg, int rows)
{
    // The series 0..n-1 as `i`, a GUID of it, and a voucher's posting time.
    auto series = [pg](int n) {
        return pg ? QStringLiteral(" from generate_series(0,%1) i").arg(n - 1)
                  : QStringLiteral(" from (with recursive n(i) as (select 0 union all select i+1 from n where i<%1) "
                                   "select i from n)")
                        .arg(n - 1);
    };
    auto guid = [pg](const char* head, const QString& n) {
        return pg ? QStringLiteral("('%1' || lpad(to_hex(%2),12,'0'))::uuid").arg(QLatin1String(head), n)
                  : QStringLiteral("printf('{%1%012X}', %2)").arg(QLatin1String(head), n);
    };
    auto posted = [pg](int n) {
        // Four years back from 2026-12-01; a voucher's lines share it.
        return pg ? QStringLiteral("timestamp '2022-12-01' + ((i/5)::float8 * 1461 / %1) * interval '1 day'").arg(n / 5)
                  : QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', julianday('2022-12-01') + (i/5) * 1461.0 / %1)").arg(n / 5);
    };
    const QString nullGuid = quoted(TGUID());
    const QString period = quoted(TGUID::literal("{B9000000-0000-4000-8000-000000000001}")) +
                           (pg ? QStringLiteral("::uuid") : QString());
    QStringList s;
    s << QStringLiteral("insert into EWare(IID,PathIID,SerialCode,BarCode,WareName,OtherDeploy) select %1,%2,'W-'||i,'',"
                        "'ware '||i,'spec '||(i % 37)")
                 .arg(guid("C2000000-0000-4000-8000-", QStringLiteral("i")), nullGuid) +
             series(kWares) + QLatin1Char(';');
    s << QStringLiteral("insert into ECust(IID,PathIID,CustName) select %1,%2,'customer '||i")
                 .arg(guid("C5000000-0000-4000-8000-", QStringLiteral("i")), nullGuid) +
             series(kCustomers) + QLatin1Char(';');
    const int outRows = rows / 5 * 3, inRows = rows - outRows;
    using namespace movement;
    const struct {
        const char* table;
        int count;
        const char* head;
        QString organ, kinds, voucherKind;
    } parts[] = {
        {"RWareOut", outRows, "B0000000-0000-4000-8000-", guid("C5000000-0000-4000-8000-", QStringLiteral("i % 1000")),
         QStringLiteral("case when i % 20 = 0 then %1 when i % 3 = 0 then %2 else %3 end")
             .arg(quoted(kTransferOut), quoted(kCashSale), quoted(kCreditSale)),
         quoted(KindID(TKind::Outbound))},
        {"RWareIn", inRows, "B1000000-0000-4000-8000-", quoted(TGUID::literal("{C3000000-0000-4000-8000-000000000001}")),
         QStringLiteral("case when i % 20 = 0 then %1 else %2 end").arg(quoted(kTransferIn), quoted(kCreditPurchase)),
         quoted(KindID(TKind::Inbound))},
    };
    for (const auto& p : parts) {
        const QString ware = QStringLiteral("case when i % 10 = 0 then %1 else %2 end")
                                 .arg(guid("C2000000-0000-4000-8000-", QStringLiteral("0")),
                                      guid("C2000000-0000-4000-8000-", QStringLiteral("1 + i % 199")));
        // PostgreSQL takes the kinds' text as uuid only when told.
        const QString kinds = pg ? QStringLiteral("(%1)::uuid").arg(p.kinds) : p.kinds;
        // Put together by hand: the GUIDs' printf formats would read as
        // placeholders of a later arg().
        // One line in 500 is of each small store room (none a transfer,
        // which the outbound lines leave out).
        const QString room = QStringLiteral("case when i % 500 = 1 then %1 when i % 500 = 2 then %2 when i % 500 = 3 then %3 else %4 end")
                                 .arg(quoted(kSmallRooms[0]), quoted(kSmallRooms[1]), quoted(kSmallRooms[2]),
                                      quoted(kBuiltInStoreRoomIID));
        const QString values = QStringList{guid(p.head, QStringLiteral("i")), ware, pg ? QStringLiteral("(%1)::uuid").arg(room) : room, p.organ,
                                           QStringLiteral("0"), kinds, posted(p.count), posted(p.count),
                                           QStringLiteral("'备注'"), guid("B2000000-0000-4000-8000-", QStringLiteral("i/5")),
                                           p.voucherKind, QStringLiteral("1"), QStringLiteral("'V-'||(i/5)"),
                                           QStringLiteral("1 + i % 5"), QStringLiteral("9.5"),
                                           QStringLiteral("case when i < ") + QString::number(p.count / 50 * 49) +
                                               QStringLiteral(" then ") + period + QStringLiteral(" end")}
                                   .join(QLatin1Char(','));
        s << QStringLiteral("insert into ") + QLatin1String(p.table) +
                 QStringLiteral("(IID,WareIID,StoreRoomIID,OrganIID,OrganType,CatalogIID,VrDate,EstablishTime,Comments,VIID,"
                                "VTypeIID,VDiscount,VSN,Amount,PerPrice,PeriodIID) select ") +
                 values +
                 series(p.count) + QLatin1Char(';');
    }
    return s;
}

}  // namespace

QString FillInquiryBook(BenchBookStore& book, int rows)
{
    const QStringList statements = fillStatements(book.pg, rows);
    if (!book.pg) {
        const QString kept = KeptSqliteBookFile(book, QStringLiteral("inquiry"), statements);
        if (!kept.isEmpty() && QFile::exists(kept)) return TakeKeptSqliteBook(book, kept);
        // A book of the same fill kept by a build of an older schema is
        // brought up by the program's own upgrade instead of filled anew.
        const QString older = qEnvironmentVariable("ZELVO_BENCH_UPGRADE_FROM");
        if (!kept.isEmpty() && !older.isEmpty() && QFile::exists(older)) {
            const QString scratch = kept + QStringLiteral(".upgrading");
            QString error = CopySqliteBook(older, scratch);
            if (error.isEmpty()) {
                const auto upgrading = std::chrono::steady_clock::now();
                try {
                    const zelvo::schema::UpgradeResult r = zelvo::schema::UpgradeAccountBook(QStringLiteral("LITE:") + scratch);
                    if (!r.backup.isEmpty()) QFile::remove(r.backup);
                    std::fprintf(stderr, "upgraded %s from schema %d to %d in %.0f ms\n", qPrintable(older), r.from, r.to,
                                 MsSince(upgrading));
                } catch (const Exception& e) {
                    error = e.message();
                }
            }
            if (error.isEmpty() && !QFile::rename(scratch, kept)) error = QStringLiteral("the upgraded book could not be kept");
            QFile::remove(scratch);
            if (!error.isEmpty()) return error;
            return FillInquiryBook(book, rows);
        }
        const QString error = FillBareSqlite(book.file, book.conn.get(), statements);
        return error.isEmpty() && !kept.isEmpty() ? CopySqliteBook(book.file, kept) : error;
    }
    pg_conn* c = OpenBarePostgres(book.database);
    QString error;
    // The journal's triggers keep the stock row by row: for millions of
    // rows it is summed once afterwards instead. Analysed as the program
    // analyses a shared book after a bulk import.
    const QStringList triggersOff{QStringLiteral("ALTER TABLE RWareIn DISABLE TRIGGER USER;"),
                                  QStringLiteral("ALTER TABLE RWareOut DISABLE TRIGGER USER;")};
    const QStringList triggersOn{QStringLiteral("ALTER TABLE RWareIn ENABLE TRIGGER USER;"),
                                 QStringLiteral("ALTER TABLE RWareOut ENABLE TRIGGER USER;")};
    for (const QString& sql : triggersOff + statements + zelvo::schema::KeptStockFill() + triggersOn +
                                  QStringList{QStringLiteral("ANALYZE RWareIn, RWareOut, EWare, ECust, RWareStock, RWareOpenIn;")}) {
        PGresult* r = PQexec(c, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK && error.isEmpty()) error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
    }
    PQfinish(c);
    return error;
}

namespace {

QString listSQL(IInterface* list)
{
    ComPtr<ISqlReadAbleCollection> sql = query<ISqlReadAbleCollection>(list);
    return sql ? sql->GetListSQL() : QString();
}

// The inquiry book with every ware deleted since its lines were posted
// (`deleted` 2: every 规格型号 empty), every other one (1: the busiest
// ware, on every tenth line, kept), or none (0).
QString FillLinesBook(BenchBookStore& book, int rows, int deleted)
{
    QString error = FillInquiryBook(book, rows);
    if (!error.isEmpty() || deleted <= 0) return error;
    const QString drop = deleted == 2 ? QStringLiteral("delete from EWare;")
                                      : QStringLiteral("delete from EWare where cast(substr(SerialCode,3) as integer) % 2 = 1;");
    if (!book.pg) return FillBareSqlite(book.file, book.conn.get(), {drop});
    pg_conn* c = OpenBarePostgres(book.database);
    PGresult* r = PQexec(c, drop.toUtf8().constData());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) error = QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    PQfinish(c);
    return error;
}

// The statements the book's connection runs while it is counted; with
// ZELVO_BENCH_STATEMENTS=1 every statement of the process meanwhile is
// printed, to see what they are.
class TStatementCount {
public:
    explicit TStatementCount(ISqlAccountBookElement* book) : m_ado(query<ISqlAdoConn>(book->GetDataConn()))
    {
        if (m_ado) m_ado->GetConnection()->setExecuteCompleteHandler(this, [this](plat::db::EventStatus) { ++count; });
        if (qEnvironmentVariableIntValue("ZELVO_BENCH_STATEMENTS") == 1)
            plat::db::Connection::setStatementObserver(
                [](const QString& sql) { std::fprintf(stderr, "statement: %s\n", qPrintable(sql.left(300))); });
    }
    ~TStatementCount()
    {
        if (m_ado) m_ado->GetConnection()->releaseHandlers(this);
        if (qEnvironmentVariableIntValue("ZELVO_BENCH_STATEMENTS") == 1) plat::db::Connection::setStatementObserver(nullptr);
    }
    int count = 0;

private:
    ComPtr<ISqlAdoConn> m_ado;
};

void BM_FirstScreenOfTheInquiries(benchmark::State& state)
{
    const bool pg = state.range(0) != 0;
    StartBenchProduct();
    for (auto _ : state) {
        const int rows = journalRows();
        const auto filling = std::chrono::steady_clock::now();
        BenchBookStore book(pg, QStringLiteral("inquiry_screen"));
        if (book.error.isEmpty()) book.error = FillInquiryBook(book, rows);
        const double fillMs = MsSince(filling);
        if (!book.error.isEmpty()) {
            state.SkipWithError(qPrintable(book.error));
            break;
        }
        QString error;
        TBenchMainWindow w(book);
        error = w.error;
        ComPtr<IZelvoAccountBookElement> zelvo =
            error.isEmpty() ? query<IZelvoAccountBookElement>(w.window->GetAccountBook()) : nullptr;
        if (error.isEmpty() && !zelvo) error = QStringLiteral("the window's book is no product book");
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        ISqlAccountBookElement* session = w.window->GetAccountBook().get();
        auto bound = [session](TDBReadAbleCollection* made) {
            ComPtr<TDBReadAbleCollection> list(made);
            list->SetAccountBook(session);
            return ComPtr<IInterface>(list->Identity());
        };
        const TGUID busiest = TGUID::literal("{C2000000-0000-4000-8000-000000000000}");
        // The two shown in the window.
        const struct {
            const char* name;
            ComPtr<IInterface> list;
        } shown[] = {
            {"out_lines", bound(new TGoodsLineList(OutWareFamily(), TGoodsLineFolder::All))},
            {"ware_ledger", zelvo->GetWareLedger(zelvo->GetWare(busiest).get())},
            {"last_year_lines", bound(new TGoodsLineList(OutWareFamily(), TGoodsLineFolder::PriorYear))},
            {"stock_report", bound(new TAllStoreWare)},
        };
        for (const auto& s : shown) {
            const QString sql = listSQL(s.list.get());
            if (sql.isEmpty()) {
                error = QStringLiteral("%1 has no statement").arg(QLatin1String(s.name));
                break;
            }
            const TBare bare = pg ? barePostgres(book, sql) : bareSqlite(book, sql);
            // A mark in the server's statement log (where one is kept), so
            // that the window's own statements can be told from the bare
            // reads' and timed from the moment the window is told.
            if (pg) {
                pg_conn* c = OpenBarePostgres(book.database);
                PQclear(PQexec(c, QStringLiteral("SELECT 'first screen of %1'").arg(QLatin1String(s.name)).toUtf8().constData()));
                PQfinish(c);
            }
            TFrmViewPage_CellView* page = nullptr;
            const double firstMs = w.ShowToFirstPaint(s.list.get(), page);
            if (!page) {
                error = QStringLiteral("%1 shows no cell view").arg(QLatin1String(s.name));
                break;
            }
            const QString n = QLatin1String(s.name);
            state.counters[(n + QStringLiteral("_first_screen_ms")).toStdString()] = firstMs;
            state.counters[(n + QStringLiteral("_loop_back_ms")).toStdString()] = w.loopBackMs;
            state.counters[(n + QStringLiteral("_bare_first40_ms")).toStdString()] = bare.firstMs;
            state.counters[(n + QStringLiteral("_bare_ms")).toStdString()] = bare.allMs;
            state.counters[(n + QStringLiteral("_rows")).toStdString()] = double(bare.rows);
        }
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        // The rest, bare, their first 40 rows: a customer's lines, the lines
        // not yet closed, last year's, the transfers, and the stock report
        // (which sums the whole journal before its first row).
        const struct {
            const char* name;
            ComPtr<IInterface> list;
        } others[] = {
            {"customer_lines", bound(new TGoodsLineList(OutWareFamily(), TGoodsLineFolder::Organ, nullptr,
                                                        query<IOrganElement>(zelvo->GetCust(TGUID::literal(
                                                            "{C5000000-0000-4000-8000-000000000007}")))))},
            {"open_lines", bound(new TGoodsLineList(OutWareFamily(), TGoodsLineFolder::NoPeriod))},
            {"transfer_lines", bound(new TGoodsLineList(MWareFamily(), TGoodsLineFolder::All))},
            {"in_lines", bound(new TGoodsLineList(InWareFamily(), TGoodsLineFolder::All))},
        };
        for (const auto& o : others) {
            const QString sql = listSQL(o.list.get());
            const TBare bare = pg ? barePostgres(book, sql, false) : bareSqlite(book, sql, false);
            state.counters[(QLatin1String(o.name) + QStringLiteral("_bare_first40_ms")).toStdString()] = bare.firstMs;
        }
        // Users kept to one small store room and to all three: the
        // all-outbound-lines statement with the store-room range such an
        // account adds.
        for (const int rooms : {1, 3}) {
            QStringList range;
            for (int i = 0; i < rooms; ++i) range << quoted(kSmallRooms[i]);
            QString sql = listSQL(bound(new TGoodsLineList(OutWareFamily(), TGoodsLineFolder::All)).get());
            sql.replace(QStringLiteral("where (1=1)"),
                        QStringLiteral("where ((1=1)) And ((StoreRoomIID in (%1)))").arg(range.join(QLatin1Char(','))));
            const TBare bare = pg ? barePostgres(book, sql, false) : bareSqlite(book, sql, false);
            state.counters[rooms == 1 ? "small_room_lines_bare_first40_ms" : "small_rooms_lines_bare_first40_ms"] = bare.firstMs;
        }
        state.counters["journal_rows"] = rows;
        state.counters["fill_s"] = fillMs / 1000.0;
        state.SetIterationTime(0.001);
    }
}

// The all-outbound-lines list on a journal of a million of them, every
// ware, every other one or none deleted since its lines were posted (the
// lines name wares the ware table no longer holds: all their 规格型号
// empty, half, none), used as a clerk uses it while one 5 ms timer in the
// window thread runs from before the list is shown to the end
// (TOutsideTimer, as an outside review measures): shown and read to its end,
// its header clicked with the pointer on an amount (合计), a whole number
// (数量) and 规格型号, each sort and total waited for on the status bar,
// then the scroll bar dragged by its handle to the end and the list paged
// with the keys. Figures: the longest gap between the timer's ticks in each
// step and in all (aim: under 100 ms, on a loaded machine too) and the
// longest piece of the window thread's processor time in each; the whole
// read against the mean of the bare reads of its statement before and after
// it (streamed on PostgreSQL); the sort of 规格型号 against its texts, read
// beforehand, sorted bare (RawSort.h, each row's collator key and
// std::sort), the heap it kept per row against the list's own, and the
// statements the book ran for it.
void BM_SortTheOutboundLinesBySpec(benchmark::State& state)
{
    const bool pg = state.range(0) != 0;
    StartBenchProduct();
    for (auto _ : state) {
        BenchBookStore book(pg, QStringLiteral("inquiry_sort"));
        if (book.error.isEmpty()) book.error = FillLinesBook(book, linesJournalRows(), int(state.range(1)));
        if (!book.error.isEmpty()) {
            state.SkipWithError(qPrintable(book.error));
            break;
        }
        QString error;
        TBare bare;
        double readMs = 0, listHeapPerRow = 0;
        TOutsideTimer timer;
        int shown = 0, statements = 0;
        QString listSql;
        {
            TBenchMainWindow w(book);
            error = w.error;
            if (error.isEmpty()) {
                ComPtr<TDBReadAbleCollection> list(new TGoodsLineList(OutWareFamily(), TGoodsLineFolder::All));
                list->SetAccountBook(w.window->GetAccountBook().get());
                listSql = listSQL(list->Identity());
                bare = pg ? barePostgres(book, listSql) : bareSqlite(book, listSql);
                const double heapBefore = HeapInUse();
                TFrmViewPage_CellView* page = nullptr;
                readMs = ShowAndReadOutside(w.window.get(), list->Identity(), timer, page);
                if (!page) {
                    error = QStringLiteral("the lines show no cell view");
                } else {
                    shown = page->LView->GetItemCount();
                    timer.offClock([&] { listHeapPerRow = (HeapInUse() - heapBefore) / qMax(shown, 1); });
                    const struct {
                        const char* caption;
                        std::string name;
                    } sorted[] = {{"合计", "money"}, {"数量", "number"}, {"规格型号", "spec"}};
                    for (const auto& c : sorted) {
                        const QString caption = QString::fromUtf8(c.caption);
                        int column = -1;
                        for (int k = 0; k < page->LView->model()->columnCount(); ++k)
                            if (page->LView->model()->headerData(k, Qt::Horizontal).toString().trimmed() == caption) column = k;
                        if (column < 0) {
                            error = QStringLiteral("the lines have no %1 column").arg(caption);
                            break;
                        }
                        const bool spec = c.name == "spec";
                        std::vector<Variant> texts;
                        double heapBeforeSort = 0;
                        timer.offClock([&] {
                            if (spec) {
                                ComPtr<ICellSet> set = page->LView->GetCellSet();
                                texts.resize(static_cast<size_t>(shown));
                                for (int r = 0; r < shown; ++r) set->GetCellValue(column, r, texts[size_t(r)]);
                            }
                            heapBeforeSort = HeapInUse();
                        });
                        double ms = 0;
                        {
                            TStatementCount counted(w.window->GetAccountBook().get());
                            ms = ClickHeaderOutside(w.window.get(), page->LView, column, caption, timer, "sort_" + c.name);
                            if (spec) statements = counted.count;
                        }
                        if (ms < 0) {
                            error = QStringLiteral("after the click on %1 the status bar reads %2").arg(caption, w.window->SumText());
                            break;
                        }
                        state.counters["sort_" + c.name + "_ms"] = ms;
                        if (spec)
                            timer.offClock([&] {
                                state.counters["sort_spec_kept_heap_B_per_row"] = (HeapInUse() - heapBeforeSort) / qMax(shown, 1);
                                const std::vector<Variant> none(texts.size(), Variant{Currency{}});
                                const double bareMs = RawTwoColumnSort(texts, none).total * 1000.0;
                                state.counters["sort_spec_x_bare"] = bareMs > 0 ? ms / bareMs : 0;
                            });
                    }
                    if (error.isEmpty()) DragAndPageOutside(page->LView, timer);
                }
            }
            timer.stop();
        }
        // The bare read once more after the window's (the machine's pace
        // drifts within a run), the window's held against their mean.
        const TBare after = error.isEmpty() ? (pg ? barePostgres(book, listSql) : bareSqlite(book, listSql)) : TBare{};
        const double bareMs = (bare.allMs + after.allMs) / 2;
        if (error.isEmpty() && (shown != bare.rows || shown == 0))
            error = QStringLiteral("the list showed %1 lines, the bare read %2").arg(shown).arg(bare.rows);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.counters["rows"] = shown;
        state.counters["whole_read_ms"] = readMs;
        state.counters["bare_read_ms"] = bareMs;
        state.counters["read_x_bare"] = bareMs > 0 ? readMs / bareMs : 0;
        state.counters["list_heap_B_per_row"] = listHeapPerRow;
        state.counters["sort_statements"] = statements;
        timer.report(state);
        state.SetIterationTime(readMs / 1000.0);
    }
}

// The same list on the same journals scrolled as soon as it is read, before
// a sort has asked for any line's ware, the outside timer running from
// before it is shown: its scroll bar dragged by its handle from the top to
// the end, each move showing lines not shown before, then paged with the
// keys (DragAndPageOutside). Figures: the longest gap between the timer's
// ticks and the longest piece of the window thread's processor time in the
// read, its end, the drag and the paging, and the statements the book ran
// for the drag and the paging.
void BM_ScrollTheOutboundLines(benchmark::State& state)
{
    const bool pg = state.range(0) != 0;
    StartBenchProduct();
    for (auto _ : state) {
        BenchBookStore book(pg, QStringLiteral("inquiry_scroll"));
        if (book.error.isEmpty()) book.error = FillLinesBook(book, linesJournalRows(), int(state.range(1)));
        if (!book.error.isEmpty()) {
            state.SkipWithError(qPrintable(book.error));
            break;
        }
        QString error;
        TOutsideTimer timer;
        double readMs = 0;
        int shown = 0, scrollStatements = 0;
        {
            TBenchMainWindow w(book);
            error = w.error;
            if (error.isEmpty()) {
                ComPtr<TDBReadAbleCollection> list(new TGoodsLineList(OutWareFamily(), TGoodsLineFolder::All));
                list->SetAccountBook(w.window->GetAccountBook().get());
                TFrmViewPage_CellView* page = nullptr;
                readMs = ShowAndReadOutside(w.window.get(), list->Identity(), timer, page);
                if (!page) {
                    error = QStringLiteral("the lines show no cell view");
                } else {
                    shown = page->LView->GetItemCount();
                    TStatementCount counted(w.window->GetAccountBook().get());
                    DragAndPageOutside(page->LView, timer);
                    scrollStatements = counted.count;
                }
            }
            timer.stop();
        }
        if (error.isEmpty() && shown == 0) error = QStringLiteral("the list showed no lines");
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.counters["rows"] = shown;
        state.counters["whole_read_ms"] = readMs;
        state.counters["scroll_statements"] = scrollStatements;
        timer.report(state);
        state.SetIterationTime(readMs / 1000.0);
    }
}

BENCHMARK(BM_ScrollTheOutboundLines)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"pg", "wares_deleted"})
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

BENCHMARK(BM_SortTheOutboundLinesBySpec)
    ->ArgsProduct({{0, 1}, {2, 1, 0}})
    ->ArgNames({"pg", "wares_deleted"})
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

BENCHMARK(BM_FirstScreenOfTheInquiries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
