// The product's all-inbound list on a SQLite book of 100,000 inbound
// vouchers of five lines (ZELVO_BENCH_LIST_ROWS sets the count), opened by
// the administrator's session as the window opens it (the list's own
// Synchronize), against a bare sqlite3 loop stepping the same statement
// and reading every column ("x_bare"). Then the memory the open list holds
// per row (by RSS and by the heap in use), how much of it closing the list
// gives back, and the log-out after the list was opened again.
// Aims: at most 2x the bare read; under 500 B a row; a closed list frees
// its rows; log-out under 1 s.

#include <chrono>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "BenchRow.h"
#include "BenchSession.h"
#include "basic/storeroom/StoreRoom.h"
#include "core/Interfaces.h"
#include "db/StatementTranslator.h"
#include "interfaces/ElementInterfaces.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

namespace {

int listRows()
{
    const int n = qEnvironmentVariableIntValue("ZELVO_BENCH_LIST_ROWS");
    return n > 0 ? n : 100000;
}

// The rows as the entry form stores them: five goods lines each, numbers
// of one month, the built-in store room.
QString fill(ISqlAdoConn* c, int rows)
{
    QString lines = QStringLiteral("<Wareset>");
    for (int i = 0; i < 5; ++i)
        lines += QStringLiteral("<WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"50.02\"/>").arg(TGUID::create().toString()).arg(i + 1);
    lines += QStringLiteral("</Wareset>");
    const QString room = kBuiltInStoreRoomIID.toString(), provider = TGUID::create().toString(),
                  catalog = movement::kCashPurchase.toString();
    constexpr int kChunk = 2000;
    for (int done = 0; done < rows; done += kChunk) {
        QStringList values;
        for (int i = done; i < qMin(rows, done + kChunk); ++i)
            values << QStringLiteral("('%1',0,'到货','202608-%2','2026-08-03 00:00:00.000','%3','%4','李四','%5',"
                                     "'滤清器等5种',750.3,750.3,15,5,0,'%6')")
                          .arg(TGUID::create().toString())
                          .arg(i + 1, 6, 10, QLatin1Char('0'))
                          .arg(provider, room, lines, catalog);
        if (c->ExecuteTrans(QStringLiteral("insert into V_InStoreRoom(IID,Status,Comments,SN,VrDate,Provider_IID,StoreRoomIID,"
                                           "EmployeeName,WareSetXML,WareSetSummary,WareAmount,WareAmountbeforeDiscount,"
                                           "WareNumber,WaresetLineCnt,FirstPayed,CatalogIID) values ") +
                            values.join(QLatin1Char(',')) + QLatin1Char(';')) != S_OK)
            return QStringLiteral("filling the book failed");
    }
    return {};
}

ComPtr<TGoodsVoucherList> allInbound(ISqlAccountBookElement* book)
{
    ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(InStoreRoomKind(), TGoodsFolder::All));
    list->SetAccountBook(book);
    return list;
}

int openList(TGoodsVoucherList* list)
{
    if (ComPtr<ISynchronizationAble> sync = list->GetSynchronization()) sync->Synchronize(0, nullptr);
    ComPtr<IInterfaceList> items = list->GetItems();
    return items ? items->Count() : -1;
}

void BM_OpenTheAllInboundList(benchmark::State& state)
{
    StartBenchProduct();
    for (auto _ : state) {
        BenchBookStore store(false, QStringLiteral("lists"));
        const int rows = listRows();
        QString error = store.error.isEmpty() ? fill(store.conn.get(), rows) : store.error;
        auto session = std::make_unique<BenchSession>(store.address);
        if (error.isEmpty()) error = session->error;
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        // The bare read first, so both read a file the system has cached.
        ComPtr<TGoodsVoucherList> list = allInbound(session->book.get());
        const QByteArray sql = plat::db::StatementTranslator::translateSqlite(list->GetListSQL()).commands.last().sql;
        sqlite3* db = OpenBareSqlite(store.file, store.conn.get());
        auto start = std::chrono::steady_clock::now();
        const qint64 bareRows = StepBareSqlite(db, sql);
        const double bareMs = MsSince(start);
        sqlite3_close(db);

        const double rssBefore = ResidentBytes(), heapBefore = HeapInUse();
        start = std::chrono::steady_clock::now();
        const int opened = openList(list.get());
        const double openMs = MsSince(start);
        const double rssOpen = ResidentBytes(), heapOpen = HeapInUse();
        list->SetAccountBook(nullptr);
        list = nullptr;
        const double heapClosed = HeapInUse();
        if (opened != rows || bareRows != rows) {
            state.SkipWithError("the list did not show every voucher");
            break;
        }
        list = allInbound(session->book.get());
        openList(list.get());
        list = nullptr;
        start = std::chrono::steady_clock::now();
        session->book->Logout();
        const double logoutMs = MsSince(start);

        state.counters["rows"] = rows;
        state.counters["open_ms"] = openMs;
        state.counters["bare_ms"] = bareMs;
        state.counters["x_bare"] = bareMs > 0 ? openMs / bareMs : 0;
        state.counters["rss_B_per_row"] = (rssOpen - rssBefore) / rows;
        state.counters["heap_B_per_row"] = (heapOpen - heapBefore) / rows;
        state.counters["freed_on_close_pct"] = heapOpen > heapBefore ? 100.0 * (heapOpen - heapClosed) / (heapOpen - heapBefore) : 0;
        state.counters["logout_ms"] = logoutMs;
        state.SetIterationTime(openMs / 1000.0);
    }
}

BENCHMARK(BM_OpenTheAllInboundList)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
