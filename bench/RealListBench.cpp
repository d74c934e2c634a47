// The product's all-inbound list on a SQLite book of 100,000 inbound
// vouchers of five lines (ZELVO_BENCH_LIST_ROWS sets the count), opened by
// the administrator's session as the window opens it (the list's own
// Synchronize), against a bare sqlite3 loop stepping the same statement
// and reading every column ("x_bare"). Then the memory the open list holds
// per row (by RSS and by the heap in use), sorting the open list on two
// columns (经办人, 配件金额) against a std::sort of keys made from the same
// values read beforehand ("sort_x_raw"), how much of it closing the list
// gives back, and the log-out after the list was opened again.
// Aims: at most 2x the bare read; under 500 B a row; sorting at most 2x
// the yardstick; a closed list frees its rows; log-out under 1 s.

#include <chrono>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "BenchRow.h"
#include "BenchSession.h"
#include "RawSort.h"
#include "basic/storeroom/StoreRoom.h"
#include "core/Interfaces.h"
#include "db/StatementTranslator.h"
#include "framework/opclass/CellsetOP.h"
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
// of one month, the built-in store room, seven clerks and amounts that
// differ (so that the sort has work to do).
const QString kClerks[] = {QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("张三"), QStringLiteral("赵六"),
                           QStringLiteral("钱七"), QStringLiteral("孙八"), QStringLiteral("周九")};
// The inbound list's columns of the clerk and the amount.
constexpr int kClerkColumn = 4, kAmountColumn = 5;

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
            values << QStringLiteral("('%1',0,'到货','202608-%2','2026-08-03 00:00:00.000','%3','%4','%5','%6',"
                                     "'滤清器等5种',%7,%7,15,5,0,'%8')")
                          .arg(TGUID::create().toString())
                          .arg(i + 1, 6, 10, QLatin1Char('0'))
                          .arg(provider, room, kClerks[i % 7], lines)
                          .arg((i * 37) % 1000 + 0.5)
                          .arg(catalog);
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

        std::vector<Variant> clerks(size_t(qMax(opened, 0))), amounts(clerks.size());
        ComPtr<IInterfaceList> items = list->GetItems();
        for (int i = 0; i < opened; ++i) {
            ComPtr<IPriorityListItem> row = query<IPriorityListItem>(items->Get(i));
            clerks[size_t(i)] = row->GetColumnValue(kClerkColumn);
            amounts[size_t(i)] = row->GetColumnValue(kAmountColumn);
        }
        items = nullptr;
        start = std::chrono::steady_clock::now();
        ComPtr<ICellsetFunc>(list->ListOp())->SortByColumns({kClerkColumn, kAmountColumn}, false, nullptr);
        const double sortMs = MsSince(start);
        const TRawSortTimes raw = RawTwoColumnSort(clerks, amounts);
        std::vector<Variant>().swap(clerks);
        std::vector<Variant>().swap(amounts);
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
        state.counters["sort_ms"] = sortMs;
        state.counters["sort_raw_ms"] = raw.total * 1000;
        state.counters["sort_x_raw"] = raw.total > 0 ? sortMs / (raw.total * 1000) : 0;
        state.SetIterationTime(openMs / 1000.0);
    }
}

BENCHMARK(BM_OpenTheAllInboundList)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace
