// The outbound list's cost column (配件成本) of every row of a SQLite book
// of 100,000 outbound vouchers of three lines over 5,000 wares (one ware in
// fifty no longer in the book, some bought, most at their reference
// price): the product's list of all outbound vouchers, read as the window
// reads it, then each row's cost cell asked in the list's order (what a
// sort by the column or paging through it to the end asks), against a bare
// sqlite3 read of every voucher's lines and every ware's price worked out
// the same way. Counters: the statements the cells ran, the rows, the
// ratio to the bare read.

#include <chrono>
#include <cmath>

#include <QHash>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "BenchRow.h"
#include "BenchSession.h"
#include "basic/storeroom/StoreRoom.h"
#include "core/CellValues.h"
#include "core/Format.h"
#include "data/SQLSVRADOConn.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"
#include "vouchers/goods/outbound/OutStoreRoom.h"

namespace {

constexpr int kCostVouchers = 100000;
constexpr int kCostWares = 5000;

struct OutboundCostBook : BenchBookStore {
    std::unique_ptr<BenchSession> session;
    QList<TGUID> wares;

    OutboundCostBook() : BenchBookStore(false, QStringLiteral("outbound_costs"))
    {
        if (!conn) return;
        for (int i = 0; i < kCostWares; ++i) wares << TGUID::create();
        const TGUID room = kBuiltInStoreRoomIID;
        // Every fiftieth ware is not in the book.
        error = FillBenchRows(conn.get(), kCostWares, QStringLiteral("insert into EWare(IID,SerialCode,WareName,InPrice) values "),
                              [&](int i) {
                                  if (i % 50 == 49) return QStringLiteral("(%1,'X-%2','X',1)").arg(conn->GuidToSQL(TGUID::create())).arg(i);
                                  return QStringLiteral("(%1,'W-%2','W',%3)").arg(conn->GuidToSQL(wares[i])).arg(i).arg(1 + i % 97);
                              });
        if (!error.isEmpty()) return;
        // One ware in five bought twice: a moving average of its own.
        error = FillBenchRows(conn.get(), 2 * kCostWares / 5,
                              QStringLiteral("insert into RWareIn(IID,WareIID,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,"
                                             "CatalogIID,VrDate,VIID,VTypeIID,VDiscount) values "),
                              [&](int i) {
                                  return Format(QStringLiteral("(%s,%s,%d,%s,%s,%s,2,%s,%s,%s,%s,0)"),
                                                {conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(wares[(i / 2) * 5]), 3 + i % 4,
                                                 QString::number(2.5 + i % 11, 'f', 2), conn->GuidToSQL(room),
                                                 conn->GuidToSQL(room), conn->GuidToSQL(movement::kCashPurchase),
                                                 conn->DateTimeToSQL(EncodeDate(2026, 1, 1 + i % 28)),
                                                 conn->GuidToSQL(TGUID::create()), conn->GuidToSQL(kInStoreRoomKindIID)});
                              });
        if (!error.isEmpty()) return;
        error = FillBenchRows(conn.get(), kCostVouchers,
                              QStringLiteral("insert into V_OutStoreRoom(IID,Status,SN,VrDate,StoreRoomIID,CatalogIID,"
                                             "WareSetXML,WareAmount) values "),
                              [&](int i) {
                                  QString xml = QStringLiteral("<Wareset>");
                                  for (int l = 0; l < 3; ++l)
                                      xml += QStringLiteral("<WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"20\"/>")
                                                 .arg(wares[(i * 7 + l * 1013) % kCostWares].toString())
                                                 .arg(1 + (i + l) % 3);
                                  xml += QStringLiteral("</Wareset>");
                                  return Format(QStringLiteral("(%s,0,%s,%s,%s,%s,%s,%d)"),
                                                {conn->GuidToSQL(TGUID::create()),
                                                 conn->StrToSQL(QStringLiteral("2026001-%1").arg(i, 6, 10, QLatin1Char('0'))),
                                                 conn->DateTimeToSQL(EncodeDate(2026, 1, 1 + i % 28)), conn->GuidToSQL(room),
                                                 conn->GuidToSQL(movement::kCashSale), conn->StrToSQL(xml), 100 + i % 500});
                              });
        if (!error.isEmpty()) return;
        session = std::make_unique<BenchSession>(address);
        error = session->error;
    }
};

// Each voucher's cost read bare: the lines of every voucher and the price
// of every ware (the moving average to the cent where there is one, else
// the reference price), the lines parsed and costed; the vouchers costed.
qint64 bareCosts(sqlite3* db)
{
    QHash<QByteArray, double> price;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "select W.IID, W.InPrice, M.MoveAvgPrice from EWare W left join "
                       "(select WareIID, MoveAvgPrice from R_WareMoveAvgPrice) M on M.WareIID=W.IID",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray id(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0));
        price.insert(id.toUpper(), sqlite3_column_type(st, 2) == SQLITE_NULL ? sqlite3_column_double(st, 1)
                                                                              : std::round(sqlite3_column_double(st, 2) * 100) / 100);
    }
    sqlite3_finalize(st);
    qint64 costed = 0;
    double total = 0;
    sqlite3_prepare_v2(db, "select IID, WareSetXML from V_OutStoreRoom", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QXmlStreamReader xml(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_bytes(st, 1)));
        double cost = 0;
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("WareRow"))
                cost += price.value(xml.attributes().value(QLatin1String("WareIID")).toString().toUpper().toLatin1()) *
                        xml.attributes().value(QLatin1String("Number")).toDouble();
        total += cost;
        ++costed;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(total);
    return costed;
}

void BM_OutboundCostColumnOfEveryRow(benchmark::State& state)
{
    StartBenchProduct();
    // Made here and let go here, while the program it needs still stands.
    const auto book = std::make_unique<OutboundCostBook>();
    if (!book->error.isEmpty() || !book->session) {
        state.SkipWithError(qPrintable(book->error));
        return;
    }
    double productMs = 0, bareMs = 0;
    int statements = 0, rows = 0;
    for (auto _ : state) {
        ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(OutStoreRoomKind(), TGoodsFolder::All));
        list->SetAccountBook(book->session->book.get());
        if (OpenListAsTheWindowDoes(static_cast<ISqlCollection*>(static_cast<TDBVoucherCollection*>(list.get()))) != kCostVouchers) {
            state.SkipWithError("the list was not read");
            return;
        }
        ComPtr<IInterfaceList> items = list->GetItems();
        ComPtr<IPriorityListItem> first = query<IPriorityListItem>(items->Get(0));
        int column = -1;
        for (int c = 0; first && c < first->GetColumnCount() && column < 0; ++c)
            if (first->GetColumnCaption(c) == QStringLiteral("配件成本 ")) column = c;
        if (column < 0) {
            state.SkipWithError("no cost column");
            return;
        }
        // The book's statements while the cells are asked.
        int owner = 0;
        int run = 0;
        const auto connection = book->session->conn->GetConnection();
        connection->setExecuteCompleteHandler(&owner, [&](plat::db::EventStatus) { ++run; });
        const auto start = std::chrono::steady_clock::now();
        double total = 0;
        for (int i = 0; i < items->Count(); ++i)
            total += query<IPriorityListItem>(items->Get(i))->GetColumnValue(column).toDouble();
        productMs += MsSince(start);
        connection->releaseHandlers(&owner);
        if (auto* own = dynamic_cast<TAdoConn*>(book->session->conn.get())) own->HookConnectionEvents();
        benchmark::DoNotOptimize(total);
        statements = run;
        rows = items->Count();
        list->SetAccountBook(nullptr);

        sqlite3* db = OpenBareSqlite(book->file, book->conn.get());
        const auto bareStart = std::chrono::steady_clock::now();
        const qint64 costed = bareCosts(db);
        bareMs += MsSince(bareStart);
        sqlite3_close(db);
        if (costed != kCostVouchers) state.SkipWithError("the bare read missed vouchers");
    }
    const double n = double(state.iterations());
    state.counters["rows"] = rows;
    state.counters["statements"] = statements;
    state.counters["product_ms"] = productMs / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["ratio"] = bareMs > 0 ? productMs / bareMs : 0;
}

BENCHMARK(BM_OutboundCostColumnOfEveryRow)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
