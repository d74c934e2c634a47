// Importing 10,000 wares from a sheet with an opening quantity in each of
// two store rooms (one of them 0 every third row) and a storage position,
// through the import engine in the administrator's session on SQLite - read
// into rows, each row checked and saved in its own transaction with its
// journal rows - against a bare sqlite3 loop of one transaction per ware
// with the same rows, in the same run (aim: at most 2x). Wall times and
// their ratio are the counters; each side's rows are removed outside its
// timing.

#include <chrono>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "BenchSession.h"
#include "basic/storeroom/StoreRoom.h"
#include "basic/ware/WareFolder.h"
#include "core/Format.h"
#include "stock/StockCount.h"
#include "stock/WareImport.h"
#include "vouchers/goods/MovementKinds.h"

namespace {

// Sets up a book with a second store room, builds a sheet in memory and times the import engine on
// it, then times hand-written SQL on the same database file. The sheet and the SQL both derive
// their values from the row index, which keeps the two sides alike. Both use the same ware codes,
// so the order is fixed: import, count the journal rows, clear, run the bare loop, count and clear
// again. The checks, the clearing and the building of the SQL texts stay out of both sums.
constexpr int kWares = 10000;
// A fixed id, since both the room's insert and the hand-written journal rows must name the same
// room.
const TGUID kNorth = TGUID::literal("{B7000000-0000-4000-8000-000000000002}");

// Accepts each progress call without doing anything and never reports a stop, so no display work
// enters the import's time.
class TQuietProgress : public Implements<TInterfacedObject, IProgressTaskCallback> {
public:
    ZELVO_CLASS(TQuietProgress)
    HRESULT BeginTask(const QString&) override { return S_OK; }
    HRESULT SetProgress(int, int, const QString&) override { return S_OK; }
    HRESULT StepText(int, const QString&) override { return S_OK; }
    HRESULT Step(const QString&) override { return S_OK; }
    bool IsStopped() override { return false; }
    bool IsEnabled() override { return true; }
    void EndTask() override {}
};

// Sets itself up in steps and keeps the first failure in `error`. The session stays null when an
// early step fails, so callers check `error` before they touch it.
struct ImportBook : BenchBookStore {
    std::unique_ptr<BenchSession> session;
    ImportBook() : BenchBookStore(false, QStringLiteral("import"))
    {
        if (!error.isEmpty()) return;
        // The room goes in through the store's own connection before the session opens, so it is
        // already there when the import's columns are asked for.
        if (conn->Execute(Format(QStringLiteral("insert into EStoreRoom(IID,PathIID,StoreRoomName,SerialCode) "
                                                "values (%s,%s,'北库','0002');"),
                                 {conn->GuidToSQL(kNorth), conn->GuidToSQL(TGUID())})) != S_OK) {
            error = QStringLiteral("no store room");
            return;
        }
        session = std::make_unique<BenchSession>(address);
        if (!session->error.isEmpty()) error = session->error;
    }
    // The sheet: captions, then one row per ware.
    QList<QList<QVariant>> sheet(const QString& home) const
    {
        // The caption order must match the value order below, as columns are matched by caption
        // alone. `home` is the built-in room's name.
        QList<QList<QVariant>> rows{{QStringLiteral("编号"), QStringLiteral("配件名称"), QStringLiteral("参考购价"),
                                     home + QStringLiteral("库存"), home + QStringLiteral("仓位"),
                                     QStringLiteral("北库库存")}};
        // Row 7, for example, is IB00007 with price 12.5, 3 pieces in the built-in room at A-7 and
        // 1 in the north room; row 9 has 5 and 0.
        for (int i = 0; i < kWares; ++i)
            rows << QList<QVariant>{QStringLiteral("IB%1").arg(i, 5, 10, QLatin1Char('0')),
                                    QStringLiteral("配件%1").arg(i), 12.5, 1 + i % 5, QStringLiteral("A-%1").arg(i % 40),
                                    i % 3};
        return rows;
    }
    // The same ware's rows by hand, as one transaction's text.
    QByteArray bareSQL(int i) const
    {
        const TGUID ware = TGUID::create();
        const QString w = conn->GuidToSQL(ware);
        // The ware takes two statements: the insert, then an update that sets its storage
        // position. The code is padded to five digits as in the sheet, and the IB prefix is what
        // clear() finds the wares by.
        QString sql = Format(QStringLiteral("insert into EWare(IID,PathIID,Comments,SerialCode,FactorySN,WareName,"
                                            "Manufacturer_Name,BarCode,ApplyFor,UnitName,UnitisDecimal,OtherDeploy,InPrice,"
                                            "OutPrice,AgentPrice,ImgURL) values (%s,%s,'','IB%s','','配件%d','','','','',0,'',"
                                            "12.5,0,0,'');update EWare set StockPostionXml=%s where IID=%s;"),
                             {w, conn->GuidToSQL(kWaresIID), QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')), i,
                              conn->StrToSQL(WithStockPosition(QString(), kBuiltInStoreRoomIID, QStringLiteral("A-%1").arg(i % 40))),
                              w});
        const QString kind = conn->GuidToSQL(movement::kOpeningStock);
        // Runs in parallel with `rooms`; the formulas repeat those of the sheet's two stock
        // columns and must change together with them.
        const int amounts[2] = {1 + i % 5, i % 3};
        const TGUID rooms[2] = {kBuiltInStoreRoomIID, kNorth};
        for (int r = 0; r < 2; ++r) {
            // An amount of 0 gets no journal row, which the expected count in the benchmark relies
            // on.
            if (amounts[r] == 0) continue;
            // The opening-stock kind fills CatalogIID, VIID and VTypeIID alike. The VSN text marks
            // the rows for both the count and clear(), so it must stay the same in all three
            // places.
            sql += Format(QStringLiteral("insert into RWareIn(IID,WareIID,Frequency,Amount,PerPrice,StoreRoomIID,OrganIID,"
                                         "OrganType,CatalogIID,VrDate,Comments,VIID,VTypeIID,VDiscount,VSN,VSummyXML) values "
                                         "(%s,%s,0,%d,12.5,%s,%s,2,%s,%s,'批量导入生成期初库存',%s,%s,1,'期初导入','');"),
                          {conn->GuidToSQL(TGUID::create()), w, amounts[r], conn->GuidToSQL(rooms[r]),
                           conn->GuidToSQL(TGUID()), kind, conn->DateTimeToSQL(EncodeDate(2026, 12, 1)), kind, kind});
        }
        return sql.toUtf8();
    }
    // Removes only what either side wrote, found by the VSN mark and the code prefix. It has to
    // run between the sides, because the bare loop inserts the same codes again.
    bool clear()
    {
        return conn->ExecuteTrans(QStringLiteral("delete from RWareIn where VSN='期初导入';\r\n"
                                                 "delete from EWare where SerialCode like 'IB%';")) == S_OK;
    }
    // The text is decoded as UTF-8 because the queries contain Chinese literals. A result that is
    // no number becomes 0, which cannot pass for the expected count.
    int count(const char* sql) { return conn->QueryValue(QString::fromUtf8(sql)).toInt(); }
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ImportWaresWithOpeningStockAgainstBareLoop(benchmark::State& state)
{
    StartBenchProduct();
    // Built on the first call, after the product has been started, and kept until the program
    // ends.
    static ImportBook b;
    if (!b.error.isEmpty()) {
        state.SkipWithError(b.error.toUtf8().constData());
        return;
    }
    ISqlAccountBookElement* book = b.session->book.get();
    const QList<TImportCell> cells = WareImportKind()->Cells(book);
    // The next step takes the built-in room's stock column by its position, which holds only for
    // this number of cells.
    if (cells.size() != 16) {
        state.SkipWithError("the store rooms are not the book's two");
        return;
    }
    // Dropping the last two characters, 库存, leaves the room's name, so the sheet follows whatever
    // the book calls that room.
    const QList<QList<QVariant>> sheet = b.sheet(cells[12].Caption.chopped(2));
    const QStringList captions = SheetCaptions(sheet);
    const QList<int> map = MatchColumns(cells, captions);
    // One row per ware for the built-in room plus one for each non-zero north amount. The division
    // rounds up: 10002 / 3 = 3334 rows have 0, so 10000 + 6666 = 16666.
    const int journal = kWares + (kWares - (kWares + 2) / 3);
    sqlite3* db = OpenBareSqlite(b.file, b.conn.get());
    double importSeconds = 0, bareSeconds = 0;
    for (auto _ : state) {
        ComPtr<TWareManager> folder(new TWareManager);
        folder->SetAccountBook(book);
        ComPtr<TQuietProgress> quiet(new TQuietProgress);
        auto start = std::chrono::steady_clock::now();
        {
            // The inner block ends before the time is taken, so letting go of the rows counts as
            // part of the import.
            ComPtr<TImportCollection> rows(new TImportCollection(WareImportKind(), static_cast<ISqlPathFolder*>(folder.get())));
            rows->LoadRows(sheet, map, -1);
            const TImportCollection::TSummary s = rows->SaveAll(quiet.get());
            if (s.Added != kWares) state.SkipWithError("not every ware was imported");
            // Each record is detached from the session's book before the rows are released, as the
            // folder is further down.
            for (TImportRow* row : rows->Rows()) row->Record()->SetAccountBook(nullptr);
        }
        importSeconds += secondsSince(start);
        folder->SetAccountBook(nullptr);

        state.PauseTiming();
        if (b.count("select Count(1) from RWareIn where VSN='期初导入'") != journal) state.SkipWithError("journal rows differ");
        if (!b.clear()) state.SkipWithError("clearing failed");
        QList<QByteArray> bare;
        // All the texts are made while the timer is paused, so the bare loop pays for little more
        // than running them.
        for (int i = 0; i < kWares; ++i) bare << b.bareSQL(i);
        state.ResumeTiming();

        start = std::chrono::steady_clock::now();
        for (const QByteArray& body : bare) {
            // Taking the write lock at the start and committing at the end makes each ware one
            // transaction, sent in a single call.
            const QByteArray sql = "BEGIN IMMEDIATE;" + body + "COMMIT";
            if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
                state.SkipWithError(sqlite3_errmsg(db));
        }
        bareSeconds += secondsSince(start);

        state.PauseTiming();
        // The same count as after the import, so the two times stand for equally many journal
        // rows.
        if (b.count("select Count(1) from RWareIn where VSN='期初导入'") != journal) state.SkipWithError("bare rows differ");
        if (!b.clear()) state.SkipWithError("clearing failed");
        state.ResumeTiming();
    }
    sqlite3_close(db);
    const double n = double(state.iterations());
    // The framework's own timer runs over both sides, so these counters are what tells them apart.
    state.counters["import_s"] = importSeconds / n;
    state.counters["bare_s"] = bareSeconds / n;
    state.counters["ratio"] = bareSeconds > 0 ? importSeconds / bareSeconds : 0;
    state.SetItemsProcessed(state.iterations() * kWares);
}

BENCHMARK(BM_ImportWaresWithOpeningStockAgainstBareLoop)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
