// Opening a voucher list of 100,000 rows from a SQLite book into a cellset:
// the list's SQL operation reads the rows (count statement first, then the
// rows through the connection's row reader, each row made an element by the
// list), and the cell view's first screen of cells is read through the
// cellset. Against a bare sqlite3_step loop that makes the same elements
// from the same columns ("x_bare"), and against the bare query alone, rows
// stepped through and columns read ("x_step"). Aim: at most 2x.

#include <chrono>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "app/AccountBookInfo.h"
#include "data/AdoAccountBook.h"
#include "data/ConnectionBuilders.h"
#include "data/DBCollection.h"
#include "data/SQLSVRADOConn.h"
#include "framework/opclass/CollectionRoutines.h"
#include "schema/BookSchema.h"
#include "tests/data/TestAdoBook.h"

namespace {

constexpr int kRows = 100000;
constexpr int kScreenRows = 40;
const char* kListSql =
    "select IID,SN,VrDate,Status,Comments,Amount,Qty,CustName,StoreRoom,ModifiedTime from V_BenchVoucher order by SN";

const QStringList kCaptions{"IID", "单据号", "日期", "状态", "备注", "金额", "数量", "客户", "库房", "修改时间"};

// One list row: the values of the row, as the list's factory gets them.
class TBenchVoucherRow : public Implements<TInterfacedObject, IPriorityListItem> {
public:
    explicit TBenchVoucherRow(QList<Variant> values) : m_values(std::move(values)) {}
    ZELVO_CLASS(TBenchVoucherRow)
    TGUID GetID() override { return {}; }
    int GetColumnCount() override { return int(m_values.size()); }
    QString GetColumnCaption(int column) override { return kCaptions.value(column); }
    Variant GetColumnValue(int column) override { return m_values.value(column); }
    int GetColumnOption(int) override { return 0; }
    quint32 GetColumnFlags(int) override { return 0; }

private:
    QList<Variant> m_values;
};

class TBenchVoucherList : public TDBVoucherCollection {
public:
    ZELVO_CLASS(TBenchVoucherList)
    QString GetCaption() override { return QStringLiteral("单据列表"); }
    ComPtr<IInterface> ItemFromRow(const QList<Variant>& row) override
    {
        return ComPtr<IInterface>(static_cast<IPriorityListItem*>(new TBenchVoucherRow(row)));
    }
    QString GetListSQL() override { return QString::fromLatin1(kListSql); }
    QString GetListCountSQL() override { return QStringLiteral("select Count(1) from V_BenchVoucher"); }
};

struct VoucherBook {
    QTemporaryDir dir;
    QString file;
    ComPtr<ISqlAdoConn> conn;
    ComPtr<TTestAdoBook> book;

    VoucherBook()
    {
        file = dir.filePath(QStringLiteral("vouchers.zelvo"));
        const QString address = QStringLiteral("LITE:") + file;
        zelvo::schema::CreateAccountBook(address);
        auto ado = std::make_shared<TADOConnection>(address);
        ado->open();
        conn = TAdoMsSqlDataConnBuilder{QString(), ado, address}.Build();
        conn->Execute(QStringLiteral(
            "create table V_BenchVoucher (IID TEXT COLLATE NOCASE PRIMARY KEY, SN TEXT, VrDate DATETIME, Status INTEGER, "
            "Comments TEXT, Amount REAL, Qty REAL, CustName TEXT, StoreRoom TEXT, ModifiedTime DATETIME)"));
        QStringList rows;
        for (int i = 0; i < kRows; ++i)
            rows << QStringLiteral("insert into V_BenchVoucher values ('%1','2011-08-01-%2','2011-08-01 00:00:00.000',%3,"
                                   "'comment %2',%4,%5,'customer %6','store %7','2011-08-01 10:00:00.000');")
                        .arg(TGUID::create().toString())
                        .arg(i, 6, 10, QLatin1Char('0'))
                        .arg(i % 3 - 1)
                        .arg(i * 1.25)
                        .arg(i % 17)
                        .arg(i % 500)
                        .arg(i % 7);
        conn->ExecuteTrans(rows.join(QStringLiteral("\r\n")));
        book = new TTestAdoBook;
        book->AttachDataConn(conn.get());
    }
};

VoucherBook& voucherBook()
{
    static VoucherBook b;
    return b;
}

// The bare query alone: the rows stepped through and their columns read,
// nothing kept.
double bareStepSeconds()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(voucherBook().file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kListSql, -1, &st, nullptr);
    qint64 bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < 10; ++c) {
            sqlite3_column_text(st, c);
            bytes += sqlite3_column_bytes(st, c);
        }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sqlite3_close(db);
    return seconds;
}

// The bare query making the same elements from the same columns.
double bareReadSeconds()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(voucherBook().file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const auto start = std::chrono::steady_clock::now();
    std::vector<ComPtr<IInterface>> list;
    list.reserve(kRows);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kListSql, -1, &st, nullptr);
    auto text = [&](int c) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        QList<Variant> values;
        values.reserve(10);
        values << text(0) << text(1) << StrToDateTime(text(2)) << sqlite3_column_int(st, 3) << text(4)
               << sqlite3_column_double(st, 5) << sqlite3_column_double(st, 6) << text(7) << text(8)
               << StrToDateTime(text(9));
        list.emplace_back(static_cast<IPriorityListItem*>(new TBenchVoucherRow(std::move(values))));
    }
    sqlite3_finalize(st);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sqlite3_close(db);
    return seconds;
}

void BM_OpenVoucherListIntoCellset(benchmark::State& state)
{
    VoucherBook& b = voucherBook();
    double bare = 0, step = 0;
    for (int i = 0; i < 3; ++i) {
        bare += bareReadSeconds();
        step += bareStepSeconds();
    }
    bare /= 3;
    step /= 3;
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ComPtr<TBenchVoucherList> list(new TBenchVoucherList);
        list->SetID(TGUID::create());
        list->SetAccountBook(b.book.get());
        IInterface* self = static_cast<ISqlCollection*>(list.get());
        // What the cell view does when it shows the list: load it when
        // needed, then read its first screen through the cellset.
        if (SynchronizeIfNeeded(self, nullptr) != 0) state.SkipWithError("reading the list failed");
        ComPtr<ICellSet> cells = query<ICellSet>(self);
        if (!cells || cells->GetItems()->Count() != kRows) state.SkipWithError("the cellset lacks rows");
        Variant v;
        for (int row = 0; row < kScreenRows; ++row)
            for (int col = 0; col < 9; ++col) cells->GetCellValue(col, row, v);
        benchmark::DoNotOptimize(v);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        list->SetAccountBook(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["bare_ms"] = bare * 1000;
    state.counters["x_bare"] = bare > 0 ? ours / state.iterations() / bare : 0;
    state.counters["step_ms"] = step * 1000;
    state.counters["x_step"] = step > 0 ? ours / state.iterations() / step : 0;
}

BENCHMARK(BM_OpenVoucherListIntoCellset)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
