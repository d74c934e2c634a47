// Opening a voucher list of 100,000 rows from a SQLite book into a cellset:
// the list's SQL operation reads the rows (count statement first, then the
// rows through the connection's row reader, each row made an element by the
// list), and the cell view's first screen of cells is read through the
// cellset. Against a bare sqlite3_step loop that makes the same elements
// from the same columns ("x_bare"), and against the bare query alone, rows
// stepped through and columns read ("x_step"). Aim: at most 2x.
//
// Showing the same list in the cell view: read, cellset, and the first
// paint of the view offscreen, against the bare read ("x_bare"). Aim: at
// most 2x.

#include <chrono>

#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "app/AccountBookInfo.h"
#include "core/CellValues.h"
#include "data/AdoAccountBook.h"
#include "data/ConnectionBuilders.h"
#include "data/DBCollection.h"
#include "data/SQLSVRADOConn.h"
#include "controls/CellView/CellView.h"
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
    quint32 GetColumnFlags(int column) override
    {
        // As a voucher list shows them: date, status and quantity as
        // numbers, the amount as money, the rest as text.
        switch (column) {
        case 2:
        case 9: return CellFlags::DateTime;
        case 3:
        case 6: return CellFlags::Number;
        case 5: return CellFlags::Money | CellFlags::Summed;
        default: return CellFlags::MultiLine;
        }
    }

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

// The time of the bare read and of the bare step alone, three runs each.
struct BareTimes {
    double read = 0, step = 0;
};

BareTimes bareTimes()
{
    BareTimes t;
    for (int i = 0; i < 3; ++i) {
        t.read += bareReadSeconds();
        t.step += bareStepSeconds();
    }
    t.read /= 3;
    t.step /= 3;
    return t;
}

// The list read from the book into a cellset, as a page loads it when it
// shows the list.
ComPtr<ICellSet> openList(benchmark::State& state, ComPtr<TBenchVoucherList>& list)
{
    list = new TBenchVoucherList;
    list->SetID(TGUID::create());
    list->SetAccountBook(voucherBook().book.get());
    IInterface* self = static_cast<ISqlCollection*>(list.get());
    if (SynchronizeIfNeeded(self, nullptr) != 0) state.SkipWithError("reading the list failed");
    ComPtr<ICellSet> cells = query<ICellSet>(self);
    if (!cells || cells->GetItems()->Count() != kRows) state.SkipWithError("the cellset lacks rows");
    return cells;
}

void report(benchmark::State& state, double ours, const BareTimes& bare)
{
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["bare_ms"] = bare.read * 1000;
    state.counters["x_bare"] = bare.read > 0 ? ours / state.iterations() / bare.read : 0;
    state.counters["step_ms"] = bare.step * 1000;
    state.counters["x_step"] = bare.step > 0 ? ours / state.iterations() / bare.step : 0;
}

// Times opening the list and then showing it as the benchmark says, against
// the bare read.
template <class Show>
void timeShowing(benchmark::State& state, Show show)
{
    const BareTimes bare = bareTimes();
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        ComPtr<TBenchVoucherList> list;
        ComPtr<ICellSet> cells = openList(state, list);
        show(cells.get());
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        list->SetAccountBook(nullptr);
    }
    report(state, ours, bare);
}

void BM_OpenVoucherListIntoCellset(benchmark::State& state)
{
    timeShowing(state, [](ICellSet* cells) {
        // What the cell view does when it shows the list: its first screen
        // read through the cellset.
        Variant v;
        for (int row = 0; row < kScreenRows; ++row)
            for (int col = 0; col < 9; ++col) cells->GetCellValue(col, row, v);
        benchmark::DoNotOptimize(v);
    });
}

void BM_ShowVoucherListInCellView(benchmark::State& state)
{
    timeShowing(state, [](ICellSet* cells) {
        TCellView view;
        view.resize(1000, 800);
        view.SetCellSet(cells);
        const QPixmap firstPaint = view.grab();
        benchmark::DoNotOptimize(firstPaint.cacheKey());
        view.SetCellSet(nullptr);
    });
}

BENCHMARK(BM_OpenVoucherListIntoCellset)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShowVoucherListInCellView)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
