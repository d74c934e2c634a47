// The database engine's costs against bare SQLite:
// - ReadRows of 100,000 rows of 10 columns into elements, against a bare
//   sqlite3_step loop making the same elements (aim: at most 2x);
// - 10,000 single-row inserts, each in its own ExecuteTrans batch with its
//   log row, against the same statements through bare sqlite3 on one
//   connection (aim: at most 1.5x);
// - the statement translator on a statement it has translated before, and
//   on texts it has not: single statements, and the 5 KB batch that saves an
//   inbound voucher (BM_TranslateVoucherBatch/0 SQLite, /1 PostgreSQL), and
//   the same batches through the cache when one of their shape was met
//   (BM_TranslateVoucherBatchOfAShapeMet).
// The ratios are printed after the runs. PgBench.cpp runs the same on a
// PostgreSQL server over loopback, beside these figures.

#include <cstring>
#include <map>

#include <malloc.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "BenchRow.h"
#include "core/InterfaceList.h"
#include "data/ConnectionBuilders.h"
#include "data/RowMemory.h"
#include "data/SQLSVRADOConn.h"
#include "db/StatementTranslator.h"
#include "platform/Heap.h"
#include "schema/BookSchema.h"

namespace {

constexpr int kReadRows = 100000;
constexpr int kInserts = 10000;

struct Book {
    QTemporaryDir dir;
    QString file;
    QString address;
    ComPtr<ISqlAdoConn> conn;

    Book()
    {
        file = dir.filePath(QStringLiteral("bench.zelvo"));
        address = QStringLiteral("LITE:") + file;
        zelvo::schema::CreateAccountBook(address);
        auto ado = std::make_shared<TADOConnection>(address);
        ado->open();
        conn = TAdoMsSqlDataConnBuilder{QString(), ado, address}.Build();
        conn->Execute(QStringLiteral(
            "create table B (IID TEXT COLLATE NOCASE PRIMARY KEY, Name TEXT, Amount REAL, Qty REAL, Stamp DATETIME, "
            "Status INTEGER, Comments TEXT, PathIID TEXT, Frequency INTEGER, Flag INTEGER)"));
        conn->Execute(QStringLiteral("create table I (IID TEXT COLLATE NOCASE PRIMARY KEY, Name TEXT, Amount REAL, Stamp DATETIME)"));
        QStringList rows;
        for (int i = 0; i < kReadRows; ++i) {
            rows << QStringLiteral("insert into B values ('%1','ware %2',%3,%4,'2011-08-01 10:00:00.000',0,'comment %2','%5',%2,1);")
                        .arg(TGUID::create().toString())
                        .arg(i)
                        .arg(i * 1.25)
                        .arg(i % 17)
                        .arg(TGUID::create().toString());
        }
        conn->ExecuteTrans(rows.join(QStringLiteral("\r\n")));
    }
};

Book& book()
{
    static Book b;
    return b;
}

const char* kReadSql = "select IID,Name,Amount,Qty,Stamp,Status,Comments,PathIID,Frequency,Flag from B";

void BM_ReadRows(benchmark::State& state)
{
    ISqlAdoConn* conn = book().conn.get();
    ReadRowsIntoElements(conn, state, kReadRows, kReadSql);
}

void BM_ReadRowsBareSqlite(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(book().file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    for (auto _ : state) {
        std::vector<ComPtr<IInterface>> list;
        list.reserve(kReadRows);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kReadSql, -1, &st, nullptr);
        auto text = [&](int c) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
        };
        while (sqlite3_step(st) == SQLITE_ROW) {
            auto* r = new BenchRow;
            r->id = text(0);
            r->name = text(1);
            r->amount = sqlite3_column_double(st, 2);
            r->qty = sqlite3_column_double(st, 3);
            r->stamp = StrToDateTime(text(4));
            r->status = sqlite3_column_int(st, 5);
            r->comments = text(6);
            r->path = text(7);
            r->frequency = sqlite3_column_int(st, 8);
            r->flag = sqlite3_column_int(st, 9);
            list.emplace_back(static_cast<IUniqueObject*>(r));
        }
        sqlite3_finalize(st);
        if (int(list.size()) != kReadRows) state.SkipWithError("bare read failed");
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kReadRows);
}

void BM_InsertBatches(benchmark::State& state)
{
    InsertBatches(book().conn.get(), state, kInserts);
}

void BM_InsertBatchesBareSqlite(benchmark::State& state)
{
    sqlite3* db = OpenBareSqlite(book().file, book().conn.get());
    const QString admin = TGUID(zelvo::schema::kAdministratorID).toString();
    RunBareTransactions(state, db, kInserts, [&](int i) { return BareInsertBatchSQL(i, admin); });
    sqlite3_close(db);
}

void BM_TranslateCached(benchmark::State& state)
{
    const QString sql = QStringLiteral(
        "select top 1 IID,PathIID,Status,Comments,EstablishTime,ModifiedTime From EWare where IID='{5A0E2C41-7D3B-4F6A-9E21-0B8C4D7F1A36}' "
        "and isnull(Status,0)>=0 order by EstablishTime desc");
    plat::db::StatementTranslator::forSqlite(sql);
    for (auto _ : state) benchmark::DoNotOptimize(plat::db::StatementTranslator::forSqlite(sql));
}

void BM_TranslateNew(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        const QString sql = QStringLiteral("update V_InStoreRoom set ModifiedTime=getdate(),WareAmount=%1,Comments=cast(Comments as nvarchar(4000))+'x' Where IID='{A}';").arg(++i);
        benchmark::DoNotOptimize(plat::db::StatementTranslator::translateSqlite(sql));
    }
}

// A statement with nothing to rewrite, as most of a save's are.
void BM_TranslateNewPlain(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        const QString sql = QStringLiteral("insert into R_Line(IID,VIID,LineNo,WareName,Qty,Price,Amount) values "
                                           "('{A}','{B}',%1,'ware %1',2,12.5,25);").arg(++i);
        benchmark::DoNotOptimize(plat::db::StatementTranslator::translateSqlite(sql));
    }
}

// The batch that saves an inbound voucher of five lines, as the voucher
// writes it: the transaction wrapper, the voucher's row, five goods lines,
// the number guards and the log row; about 5 KB. `id` is the voucher's GUID.
QString VoucherSaveBatch(plat::db::SqlTarget target, const QString& id)
{
    const bool postgres = target == plat::db::SqlTarget::Postgres;
    auto guid = [] { return TGUID::create().toString(); };
    auto stamp = [&](const char* text) {
        return (postgres ? QStringLiteral("TIMESTAMP '") : QStringLiteral("'")) + QLatin1String(text) + QLatin1Char('\'');
    };
    QStringList statements;
    statements << QStringLiteral(
                      "insert into VInStoreRoom(IID,SN,VrDate,Status,CustIID,StoreRoomIID,EmployeeIID,DepartmentIID,Comments,"
                      "WareAmount,TaxAmount,DiscountAmount,PayAmount,EstablishTime,ModifiedTime,UserIID,PeriodIID,InvoiceNo,Summary,"
                      "Printed,Posted,CheckerIID,LinkMan,LinkPhone,Address,DeliveryDate,CurrencyIID,ExchangeRate,ProjectIID,"
                      "ContractNo,CreatorIID,Cust_LinkMan_Phone) values ('%1','RK-20260803-0001',%2,0,'%3','%4','%5','%6',"
                      "'进货单 供应商送货 第一批 按合同 验收 合格 入库 ''加急''',250.10,42.52,0,0,%7,getdate(),'%8','%9','FP-0001',"
                      "'上海 仓库 收货',0,0,NULL,'张三','021-5555-0101','上海市 浦东新区 张江路 100号',%2,'%3',1.0000,'%4',"
                      "'HT-2026-0815','%8','13800000000');")
                      .arg(id, stamp("2026-08-03 00:00:00.000"), guid(), guid(), guid(), guid(), stamp("2026-08-03 10:12:13.000"),
                           guid(), guid());
    for (int line = 1; line <= 5; ++line)
        statements << QStringLiteral(
                          "insert into RWareIn(IID,VIID,LineNo,WareIID,StoreRoomIID,Qty,Price,Amount,TaxRate,TaxAmount,BatchNo,"
                          "ProduceDate,ValidDate,Comments,UnitName,CostPrice) values ('%1','%2',%3,'%4','%5',%3,50.02,%6,0.17,"
                          "8.50,'B-2026-%3',%7,%8,'零件 说明 %3 液压泵 密封圈 规格 M12x1.5 出厂编号 SN-2026-08-0000%3 随货附合格证一份 外包装完好 已验收','个',48.75);")
                          .arg(guid(), id)
                          .arg(line)
                          .arg(guid(), guid(), QString::number(50.02 * line, 'f', 2), stamp("2026-07-01 00:00:00.000"),
                               stamp("2028-07-01 00:00:00.000"));
    for (const char* table : {"VInStoreRoom", "VOutStoreRoom"})
        statements << QStringLiteral("insert into SNGuard(Taken) select g.v From (select (select Count(1) From %1 where "
                                     "SN='RK-20260803-0001' and IID<>'%2') as v) g where g.v is null or g.v<>0;")
                          .arg(QLatin1String(table), id);
    statements << QStringLiteral("insert into LNewlog(IID,VIID,UserName,UserIID,Action,EstablishTime,Comments) values "
                                 "('%1','%2','Administrator','%3',0,getdate(),'新建 进货单 RK-20260803-0001 共 5 行 金额 250.10 供应商 上海某某机械配件有限公司');")
                      .arg(guid(), id, guid());
    return QStringLiteral("SET XACT_ABORT ON\r\nBEGIN TRAN\r\n") + statements.join(QStringLiteral("\r\n")) +
           QStringLiteral("\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF");
}

// Saving a voucher: a text never seen before, so the cache never helps;
// translate() is exactly the work of a miss. The batches are made before the
// timing, one per voucher GUID, 64 in turn; the time is per batch.
void BM_TranslateVoucherBatch(benchmark::State& state)
{
    const auto target = plat::db::SqlTarget(state.range(0));
    QList<QString> batches;
    for (int i = 0; i < 64; ++i) batches << VoucherSaveBatch(target, TGUID::create().toString());
    state.SetLabel(QStringLiteral("%1, %2 characters, %3 bytes")
                       .arg(target == plat::db::SqlTarget::Postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"))
                       .arg(batches.first().size())
                       .arg(batches.first().toUtf8().size())
                       .toStdString());
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(plat::db::StatementTranslator::translate(target, batches[i++ & 63]));
}

// The same batches through the cache, as the engines ask for them: each a
// text never met (the cache of texts misses, as on every save), of a shape
// met before (one voucher saved before them). Each time one of the 64
// batches with four digits of its voucher's GUID made new (a copy of the
// text: a save writes a new text too); the time is per batch.
void BM_TranslateVoucherBatchOfAShapeMet(benchmark::State& state)
{
    const auto target = plat::db::SqlTarget(state.range(0));
    QList<QString> batches;
    for (int i = 0; i < 64; ++i) batches << VoucherSaveBatch(target, TGUID::create().toString());
    plat::db::StatementTranslator::cached(target, VoucherSaveBatch(target, TGUID::create().toString()));
    const qsizetype at = batches.first().indexOf(QLatin1String("values ('{")) + 10;
    const char16_t hex[] = u"0123456789ABCDEF";
    unsigned i = 0;
    for (auto _ : state) {
        QString text = batches[i & 63];
        for (int d = 0; d < 4; ++d) text[at + d] = QChar(hex[(i >> (6 + 4 * d)) & 15]);
        ++i;
        benchmark::DoNotOptimize(plat::db::StatementTranslator::cached(target, text));
    }
}

BENCHMARK(BM_ReadRows)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadRowsBareSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InsertBatches)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_InsertBatchesBareSqlite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TranslateCached);
BENCHMARK(BM_TranslateNew);
BENCHMARK(BM_TranslateNewPlain);
BENCHMARK(BM_TranslateVoucherBatch)->Arg(int(plat::db::SqlTarget::Sqlite))->Arg(int(plat::db::SqlTarget::Postgres));
BENCHMARK(BM_TranslateVoucherBatchOfAShapeMet)->Arg(int(plat::db::SqlTarget::Sqlite))->Arg(int(plat::db::SqlTarget::Postgres));

// Notes each run's time per iteration, to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv)
{
    // As the program starts.
    plat::TuneHeap();
    QApplication app(argc, argv);
    // The log-off probe (LogoffProbe.cpp) runs alone, before any book is filled.
    if (argc > 1 && std::strcmp(argv[1], "--logoff-probe") == 0) return RunLogoffProbe(app.arguments().mid(2));
    benchmark::Initialize(&argc, argv);
    book();  // the books are filled before any timing starts
    preparePostgresBench();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* other, const char* what, double aim) {
        const auto a = reporter.times.find(ours), b = reporter.times.find(other);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) return;
        if (aim > 0) std::printf("%-40s %.2fx of %s (aim: at most %.1fx)\n", ours, a->second / b->second, what, aim);
        else std::printf("%-40s %.2fx of %s\n", ours, a->second / b->second, what);
    };
    std::printf("\n");
    ratio("BM_ReadRows/iterations:5", "BM_ReadRowsBareSqlite/iterations:5", "bare SQLite", 2.0);
    ratio("BM_InsertBatches/iterations:2", "BM_InsertBatchesBareSqlite/iterations:2", "bare SQLite", 1.5);
    ratio("BM_ReadRowsPostgres/iterations:5", "BM_ReadRowsBarePostgres/iterations:5", "bare libpq", 2.0);
    ratio("BM_InsertBatchesPostgres/iterations:2", "BM_InsertBatchesBarePostgres/iterations:2", "bare libpq", 1.5);
    ratio("BM_ReadRowsPostgres/iterations:5", "BM_ReadRows/iterations:5", "the same on SQLite", 0);
    ratio("BM_InsertBatchesPostgres/iterations:2", "BM_InsertBatches/iterations:2", "the same on SQLite", 0);
    ratio("BM_CloseMonth/iterations:2", "BM_CloseMonthBareSqlite/iterations:2", "bare SQLite", 2.0);
    ratio("BM_PostInboundVouchers/iterations:1", "BM_PostInboundVouchersBareSqlite/iterations:1", "bare SQLite", 2.0);
    ratio("BM_PostInboundVouchersPostgres/iterations:1", "BM_PostInboundVouchersBarePostgres/iterations:1", "bare libpq", 1.5);
    ratio("BM_DraftThenPostInboundVouchers/iterations:1", "BM_DraftThenPostInboundVouchersBareSqlite/iterations:1",
          "bare SQLite, draft then post", 2.0);
    ratio("BM_DraftThenPostInboundVouchersPostgres/iterations:1", "BM_DraftThenPostInboundVouchersBarePostgres/iterations:1",
          "bare libpq, draft then post", 1.5);
    ratio("BM_PostTransfers/iterations:1", "BM_PostTransfersBareSqlite/iterations:1", "bare SQLite", 2.0);
    ratio("BM_PostTransfersPostgres/iterations:1", "BM_PostTransfersBarePostgres/iterations:1", "bare libpq", 2.0);
    dropInboundBenchBooks();
    dropTransferBenchBooks();
    dropWareBenchBooks();
    DropSharedInboundListBook();
    DropBenchProduct();
    dropPostgresBench();
    benchmark::Shutdown();
    return 0;
}

void InsertBatches(ISqlAdoConn* conn, benchmark::State& state, int inserts)
{
    for (auto _ : state) {
        for (int i = 0; i < inserts; ++i) {
            const TGUID id = TGUID::create();
            const QString batch = conn->JoinSQL({
                conn->InsertSQL(QStringLiteral("I"), {QStringLiteral("IID"), QStringLiteral("Name"), QStringLiteral("Amount")},
                                {conn->GuidToSQL(id), conn->StrToSQL(QStringLiteral("row %1").arg(i)), QString::number(i)}),
                QStringLiteral("insert into LNewlog(VIID,UserName,UserIID) values (%1,%2,%3);")
                    .arg(conn->GuidToSQL(id), conn->StrToSQL(QStringLiteral("Administrator")), conn->GuidToSQL(zelvo::schema::kAdministratorID)),
            });
            if (conn->ExecuteTrans(batch) != S_OK) state.SkipWithError("ExecuteTrans failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * inserts);
}

sqlite3* OpenBareSqlite(const QString& file, ISqlAdoConn* book, bool alone)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | (alone ? SQLITE_OPEN_NOMUTEX : 0), nullptr);
    sqlite3_busy_timeout(db, 5000);
    const QString synchronous = VarToStr(book->QueryValue(QStringLiteral("PRAGMA synchronous")));
    const QByteArray pragmas = QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=%1").arg(synchronous).toUtf8();
    sqlite3_exec(db, pragmas.constData(), nullptr, nullptr, nullptr);
    return db;
}

QString FillBareSqlite(const QString& file, ISqlAdoConn* book, const QStringList& statements)
{
    sqlite3* db = OpenBareSqlite(file, book);
    QString error;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const QString& sql : statements) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK && error.isEmpty())
            error = QString::fromUtf8(message ? message : "fill failed");
        sqlite3_free(message);
    }
    sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return error;
}

qint64 StepBareSqlite(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    qint64 rows = 0, bytes = 0;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        // Each column taken once as a value, its storage class and its
        // contents read off it: on a connection with a mutex each
        // sqlite3_column_* call enters it, and two of them a column (its
        // type, then its value) cost the bare read a fifth of its
        // instructions that the program's read, which takes each column
        // once, does not pay.
        for (int col = 0; col < columns; ++col) {
            sqlite3_value* v = sqlite3_column_value(st, col);
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER: bytes += sqlite3_value_int64(v) != 0; break;
            case SQLITE_FLOAT: bytes += sqlite3_value_double(v) != 0; break;
            case SQLITE_NULL: break;
            default: bytes += qint64(std::strlen(reinterpret_cast<const char*>(sqlite3_value_text(v)))); break;
            }
        }
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(bytes);
    return rows;
}

double ResidentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 : 0;
}

// The rows of long lists live in chunks of their own, outside malloc.
double HeapInUse()
{
    // One look: each walks the whole heap.
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd) + double(RowChunkBytes());
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

QByteArray BareInsertBatchSQL(int i, const QString& admin)
{
    return QStringLiteral("insert into I(IID,Name,Amount) values ('%1','row %2',%2);"
                          "insert into LNewlog(VIID,UserName,UserIID) values ('%1','Administrator','%3');")
        .arg(TGUID::create().toString())
        .arg(i)
        .arg(admin)
        .toUtf8();
}

pg_conn* OpenBarePostgres(const QString& database)
{
    const QByteArray host = qEnvironmentVariable("ZELVO_TEST_PG_SERVER").toUtf8();
    const QByteArray port = qEnvironmentVariable("ZELVO_TEST_PG_PORT").toUtf8();
    const QByteArray user = qEnvironmentVariable("ZELVO_TEST_PG_USER").toUtf8();
    const QByteArray db = database.toUtf8();
    const char* keys[] = {"host", "port", "user", "dbname", nullptr};
    const char* values[] = {host.constData(), port.constData(), user.constData(), db.constData(), nullptr};
    return PQconnectdbParams(keys, values, 0);
}

void RunBareTransactions(benchmark::State& state, sqlite3* db, int count, const std::function<QByteArray(int)>& body)
{
    for (auto _ : state)
        for (int i = 0; i < count; ++i) {
            const QByteArray sql = "BEGIN IMMEDIATE;" + body(i) + "COMMIT";
            if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("bare insert failed");
        }
    state.SetItemsProcessed(state.iterations() * count);
}

void RunBareTransactions(benchmark::State& state, pg_conn* pg, const char* begin, int count,
                         const std::function<QByteArray(int)>& body)
{
    for (auto _ : state)
        for (int i = 0; i < count; ++i) {
            const QByteArray sql = begin + body(i) + "COMMIT";
            PGresult* r = PQexec(pg, sql.constData());
            if (PQresultStatus(r) != PGRES_COMMAND_OK) state.SkipWithError("bare insert failed");
            PQclear(r);
        }
    state.SetItemsProcessed(state.iterations() * count);
}

void ReadRowsIntoElements(ISqlAdoConn* conn, benchmark::State& state, int rows, const char* sql)
{
    for (auto _ : state) {
        ComPtr<IInterfaceList> list = NewInterfaceList();
        list->SetCapacity(rows);
        TSqlAdoTaskRec task;
        task.SQL = QString::fromLatin1(sql);
        task.List = list.get();
        task.Factory = [](const TFields& f) {
            auto* r = new BenchRow;
            r->id = f[0].toString();
            r->name = f[1].toString();
            r->amount = f[2].toDouble();
            r->qty = f[3].toDouble();
            r->stamp = f[4].toDateTime();
            r->status = f[5].toInt();
            r->comments = f[6].toString();
            r->path = f[7].toString();
            r->frequency = f[8].toInt();
            r->flag = f[9].toInt();
            return ComPtr<IInterface>(static_cast<IUniqueObject*>(r));
        };
        if (conn->ReadRows(task, nullptr) != S_OK || list->Count() != rows) state.SkipWithError("ReadRows failed");
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
