// The benchmark books and the product sessions on them (BenchRow.h,
// BenchSession.h).

#include "BenchSession.h"

#include <chrono>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "schema/BookUpgrade.h"
#include "ZelvoKinds.h"
#include "basic/provider/ProviderElement.h"
#include "basic/storeroom/StoreRoom.h"
#include "data/ConnectionBuilders.h"
#include "data/SQLSVRADOConn.h"
#include "db/Engine.h"
#include "db/PostgresEngine.h"
#include "ui/FmMain.h"
#include "ui/FmMainIntf.h"
#include "vouchers/goods/GoodsVoucherLists.h"
#include "vouchers/goods/MovementKinds.h"
#include "vouchers/goods/inbound/InStoreRoom.h"

// Makes the account books the benchmarks run on, fills them, and posts inbound vouchers to them
// through the program's own elements or as plain SQL text. A store creates a book and holds one
// connection to it; a session then opens a second connection by address, logs the administrator in
// and times each step. The goods made in that session supply both the voucher elements and the
// matching bare statements, so both sides write the same quantities and prices. Most failures
// travel as text in an error member or return value, and the two run loops turn that text into a
// skipped benchmark. One product program and one shared list book live in function-local statics
// until they are dropped.
BenchBookStore::BenchBookStore(bool postgres, const QString& name) : pg(postgres)
{
    if (pg) {
        const QString host = qEnvironmentVariable("ZELVO_TEST_PG_SERVER");
        if (host.isEmpty()) {
            error = QStringLiteral("no PostgreSQL server (scripts/bench starts one)");
            return;
        }
        // The address carries only host, port and database, so the user has to be set as a default
        // before the book is created.
        plat::db::setServerDefaults({qEnvironmentVariable("ZELVO_TEST_PG_USER"), QString(), QString()});
        // The process id keeps two runs on one server apart: the name shared_lists in process 4242
        // gives zelvo_shared_lists_4242.
        database = QStringLiteral("zelvo_%1_%2").arg(name).arg(QCoreApplication::applicationPid());
        address = QStringLiteral("SRV:%1,%2|%3").arg(host, qEnvironmentVariable("ZELVO_TEST_PG_PORT"), database);
    } else {
        // The file lies in the store's temporary folder, which QTemporaryDir removes along with
        // the object.
        file = dir.filePath(name + QStringLiteral(".zelvo"));
        address = QStringLiteral("LITE:") + file;
    }
    try {
        zelvo::schema::CreateAccountBook(address);
    } catch (const Exception& e) {
        // The constructor still completes here, with conn null. On PostgreSQL the database name is
        // already set, so the destructor will try the drop even after a creation that failed
        // half-way.
        error = e.message();
        return;
    }
    conn = OpenBenchConnection(address, error);
}

// Only works out the name and makes the folder; the file itself may not exist, and the caller has
// to check. An empty result means that nothing is to be kept.
QString KeptSqliteBookFile(const BenchBookStore& book, const QString& kind, const QStringList& fill)
{
    const QString folder = qEnvironmentVariable("ZELVO_BENCH_BOOK_CACHE", QStringLiteral("/tmp/zelvo-bench-books"));
    if (folder == QLatin1String("off")) return {};
    QCryptographicHash key(QCryptographicHash::Sha256);
    key.addData(fill.join(QLatin1Char('\n')).toUtf8());
    // An upgrade step may change a book's version and nothing of its tables
    // here (one changed only PostgreSQL's clock): a book kept before it would
    // be upgraded as it opens, behind a message box no one answers.
    key.addData(QByteArray::number(zelvo::schema::SchemaVersion()));
    // The schema is read from the book just created, through a separate bare connection, so the
    // key follows the tables really made and not a description of them.
    sqlite3* db = OpenBareSqlite(book.file, book.conn.get());
    sqlite3_stmt* st = nullptr;
    // The ordering makes the key independent of the order in which tables were created. SQLite
    // stores no SQL for its automatic indexes, and coalesce turns that NULL into an empty text,
    // which can be hashed.
    sqlite3_prepare_v2(db, "select type, name, coalesce(sql,'') from sqlite_master order by type, name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int col = 0; col < 3; ++col) {
            key.addData(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(st, col))));
            // The separator keeps neighbouring fields distinct: without it "ab" followed by "c"
            // would hash like "a" followed by "bc".
            key.addData(QByteArrayView("\x1f"));
        }
    sqlite3_finalize(st);
    sqlite3_close(db);
    QDir().mkpath(folder);
    // Sixteen hex digits, 64 bits of the hash, are enough to tell the fills apart and keep the
    // file name short.
    return folder + QStringLiteral("/%1-%2.zelvo").arg(kind, QString::fromLatin1(key.result().toHex().left(16)));
}

QString CopySqliteBook(const QString& from, const QString& to)
{
    // The scratch file sits beside its target, so the rename at the end stays within one folder.
    const QString scratch = to + QStringLiteral(".part");
    // A scratch file left by a stopped run would otherwise be opened as an existing database.
    QFile::remove(scratch);
    sqlite3 *source = nullptr, *target = nullptr;
    sqlite3_open_v2(from.toUtf8().constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(scratch.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_backup* copy = sqlite3_backup_init(target, "main", source, "main");
    // The -1 asks for all remaining pages in one step, and finish releases the backup object. When
    // init returned none, SQLite has left the reason in the target connection, so the code is
    // taken from there.
    const int code = copy ? (sqlite3_backup_step(copy, -1), sqlite3_backup_finish(copy)) : sqlite3_errcode(target);
    // The message belongs to the target connection and has to be copied before that is closed.
    QString error = code == SQLITE_OK ? QString() : QString::fromUtf8(sqlite3_errmsg(target));
    sqlite3_close(target);
    sqlite3_close(source);
    // QFile::rename does not overwrite. For a new kept book the first rename succeeds; when a
    // benchmark's own book is replaced it fails because the file exists, so the old file is
    // removed and the rename tried again.
    if (error.isEmpty() && !QFile::rename(scratch, to) && !(QFile::remove(to) && QFile::rename(scratch, to)))
        error = QStringLiteral("the book could not be kept as %1").arg(to);
    if (!error.isEmpty()) QFile::remove(scratch);
    return error;
}

// Replaces the file under an existing store. If the copy or the reopening fails, book.conn stays
// null, so callers must look at the returned error before using the connection.
QString TakeKeptSqliteBook(BenchBookStore& book, const QString& kept)
{
    // The book's own connection lets go of the file while it is replaced.
    book.conn = nullptr;
    // A write-ahead log left from the replaced file does not belong to the new one, and SQLite
    // looks for it by name when it opens the book.
    for (const char* tail : {"-wal", "-shm"}) QFile::remove(book.file + QLatin1String(tail));
    QString error = CopySqliteBook(kept, book.file);
    if (error.isEmpty()) book.conn = OpenBenchConnection(book.address, error);
    return error;
}

// Turns the program's exceptions into a text. On success `error` is not touched, so whatever the
// caller had in it remains.
ComPtr<ISqlAdoConn> OpenBenchConnection(const QString& address, QString& error)
{
    try {
        auto ado = std::make_shared<TADOConnection>(address);
        ado->open();
        return TAdoMsSqlDataConnBuilder{QString(), ado, address}.Build();
    } catch (const Exception& e) {
        error = e.message();
        return nullptr;
    }
}

BenchBookStore::~BenchBookStore()
{
    // PostgreSQL refuses to drop a database that still has sessions on it, so the store's own
    // connection goes first.
    conn = nullptr;
    // The name is empty when no server was configured, and then there is nothing to drop.
    if (pg && !database.isEmpty()) {
        // An exception leaving a destructor would end the process, so a failed drop is passed over
        // and the remaining benchmarks go on.
        try {
            const plat::db::EngineKind& kind = plat::db::postgresEngineKind();
            kind.dropDatabase(*kind.target(address));
        } catch (const Exception&) {
        }
    }
}

// Each stage needs the one before it, so the constructor returns at the first failure with `error`
// set, and the timings of later stages are not taken.
BenchSession::BenchSession(const QString& address)
{
    auto start = std::chrono::steady_clock::now();
    // Stores the time since the last mark and starts the next one, so that the stages do not
    // overlap and add up to the whole log-in.
    const auto step = [&start](double& ms) {
        ms = MsSince(start);
        start = std::chrono::steady_clock::now();
    };
    conn = OpenBenchConnection(address, error);
    step(connectMs);
    if (!conn) return;
    book = new TZelvoAccountBookElement;
    book->AttachDataConn(conn.get());
    step(attachMs);
    ComPtr<IAccountElement> user;
    // The log-in uses the empty password. A result of 0 is not enough by itself: the user element
    // must have been handed back too, as BeginLogin needs it.
    const int checked = book->CheckUser(QString::fromLatin1(zelvo::schema::kAdministratorName), QString(), user);
    step(checkMs);
    if (checked != 0 || !user) {
        error = QStringLiteral("the administrator's log-in was refused");
        return;
    }
    // The window is made after the check's time was taken, so its construction counts towards
    // beginMs.
    window = ComPtr<IAccountBookWindow>(new TFmMainIntf(nullptr));
    // Login's two steps, timed apart.
    const int begun = book->BeginLogin(user.get(), window.get());
    step(beginMs);
    QString why;
    // EndLogin runs only if BeginLogin returned 0; after a failed BeginLogin `why` is therefore
    // empty and the message carries no reason.
    if (begun != 0 || book->EndLogin(why) != 0) error = QStringLiteral("log-in failed %1").arg(why);
    step(endMs);
}

namespace {

// The holder is created empty on first use and handed out by reference, so that start and drop
// work on the same pointer.
std::unique_ptr<BenchProductProgram>& productProgram()
{
    static std::unique_ptr<BenchProductProgram> program;
    return program;
}

}  // namespace

// Everything registered as the program's main registers it.
BenchProductProgram::BenchProductProgram() { RegisterZelvoKinds(); }

BenchProductProgram::~BenchProductProgram() { program->EndRun(); }

// May be called by each benchmark that needs the product: while a program exists, further calls do
// nothing.
void StartBenchProduct()
{
    if (!productProgram()) productProgram() = std::make_unique<BenchProductProgram>();
}

// Resetting the pointer runs the destructor and with it EndRun. A later StartBenchProduct would
// make a new program.
void DropBenchProduct() { productProgram().reset(); }

// Needs a logged-in session. The wares go in by SQL and the provider through its element; the XML
// is built last because it quotes the ware ids. Returns the first error, or an empty text.
QString BenchInboundGoods::make(BenchSession& setup)
{
    ISqlAdoConn* c = setup.conn.get();
    for (int i = 0; i < kBenchLines; ++i) {
        wares[i] = TGUID::create();
        if (c->Execute(QStringLiteral("insert into EWare(IID,SerialCode,BarCode,WareName) values (%1,'S-%2','','filter %2');")
                           .arg(c->GuidToSQL(wares[i]))
                           .arg(i + 1)) != S_OK)
            return QStringLiteral("the wares were not made");
    }
    ComPtr<TProviderManager> providers(new TProviderManager);
    providers->SetAccountBook(setup.book.get());
    ComPtr<IInterface> made = providers->NewElement();
    auto* p = dynamic_cast<TProviderElement*>(made.get());
    if (!p) return QStringLiteral("no provider element");
    p->SetField(QStringLiteral("ProviderName"), QStringLiteral("东风配件"));
    p->SetID(TGUID::create());
    const bool saved = p->Save() == 0;
    provider = p->GetID();
    // The book is detached before the result of the save is examined, so a refused save leaves the
    // manager in the same state as a good one.
    providers->SetAccountBook(nullptr);
    if (!saved) return QStringLiteral("the provider was not saved");
    xml = linesXml(1);
    // The total holds for linesXml(1) only. bareVoucherSQL repeats it as literals (750.3, quantity
    // 15, 5 lines), so the line count, the price and those literals have to change together.
    total = *Currency::fromString(QStringLiteral("750.3"));  // (1+2+3+4+5) x 50.02
    return {};
}

// The scale multiplies the quantities and leaves the price alone: scale 2 gives 2, 4, 6, 8 and 10
// pieces, worth 1500.6 in place of 750.3.
QString BenchInboundGoods::linesXml(int scale) const
{
    QString text = QStringLiteral("<Wareset>");
    for (int i = 0; i < kBenchLines; ++i)
        text += QStringLiteral("<WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"50.02\"/>")
                    .arg(wares[i].toString())
                    .arg((i + 1) * scale);
    return text + QStringLiteral("</Wareset>");
}

// Builds a filled voucher but does not save it; that is left to the caller. It relies on make
// having set the provider, the XML and the total. In the bare statements status 0 is a posted
// voucher and -1 a draft.
ComPtr<TInStoreRoomElement> BenchInboundGoods::voucher(ISqlAccountBookElement* book, int status) const
{
    ComPtr<TInStoreRoomElement> v(new TInStoreRoomElement);
    v->SetAccountBook(book);
    v->Reset();
    QString sn;
    // Without a new number the voucher is still returned, with its SN field not set here.
    if (v->NewSN(sn) == S_OK) v->SetField(QStringLiteral("SN"), sn);
    v->SetField(QStringLiteral("Comments"), QStringLiteral("到货"));
    v->SetField(QStringLiteral("Provider_IID"), provider.toString());
    v->SetField(QStringLiteral("StoreRoomIID"), kBuiltInStoreRoomIID.toString());
    v->SetField(QStringLiteral("EmployeeName"), QStringLiteral("李四"));
    v->SetField(QStringLiteral("CatalogIID"), movement::kCashPurchase.toString());
    v->SetField(QStringLiteral("WareSetXML"), xml);
    v->SetField(QStringLiteral("WareAmount"), total);
    v->SetField(QStringLiteral("WareAmountbeforeDiscount"), total);
    v->SetField(QStringLiteral("WaresetLineCnt"), kBenchLines);
    v->SetField(QStringLiteral("Status"), status);
    return v;
}

// One posted voucher as a single text: the voucher row, a journal row per line and the log row. It
// has no BEGIN or COMMIT, which RunBareTransactions puts around it.
QByteArray BenchInboundGoods::bareSQL(int i) const
{
    const QString id = TGUID::create().toString();
    const QString sn = QStringLiteral("BARE-%1").arg(i + 1);
    return (bareVoucherSQL(id, sn, 0) + bareJournalSQL(id, sn) + bareLogSQL(id)).toUtf8();
}

// Steps must come in order, because the id made in an even step is kept in bareDraftID for the odd
// step after it. Steps 0 and 1 save and post BARED-1, steps 2 and 3 BARED-2.
QByteArray BenchInboundGoods::bareDraftThenPostSQL(int i, bool pg)
{
    // Even steps save voucher i/2 as a draft, odd steps post it.
    const int n = i / 2;
    const QString sn = QStringLiteral("BARED-%1").arg(n + 1);
    if (i % 2 == 0) {
        bareDraftID = TGUID::create().toString();
        // A draft gets its voucher and log rows but no journal rows; those follow when it is
        // posted.
        return (bareVoucherSQL(bareDraftID, sn, -1) + bareLogSQL(bareDraftID)).toUtf8();
    }
    const QString now = pg ? QStringLiteral("now()") : QStringLiteral("strftime('%Y-%m-%d %H:%M:%f','now')");
    return (QStringLiteral("update V_InStoreRoom set Status=0,ModifiedTime=%1 where IID='%2';").arg(now, bareDraftID) +
            bareJournalSQL(bareDraftID, sn))
        .toUtf8();
}

QString BenchInboundGoods::bareVoucherSQL(const QString& id, const QString& sn, int status) const
{
    // The six texts fill %1 to %6 in one call; the status is a number and follows in a call of its
    // own, which is why it has the last marker although it stands second in the row.
    return QStringLiteral("insert into V_InStoreRoom(IID,Status,Comments,SN,VrDate,Provider_IID,StoreRoomIID,EmployeeName,"
                          "WareSetXML,WareSetSummary,WareAmount,WareAmountbeforeDiscount,WareNumber,WaresetLineCnt,"
                          "FirstPayed,CatalogIID) values ('%1',%7,'到货','%2','2026-08-03 00:00:00.000','%3','%4','李四',"
                          "'%5','',750.3,750.3,15,5,0,'%6');")
        .arg(id, sn, provider.toString(), kBuiltInStoreRoomIID.toString(), xml, movement::kCashPurchase.toString())
        .arg(status);
}

QString BenchInboundGoods::bareJournalSQL(const QString& id, const QString& sn) const
{
    const QString kind = InStoreRoomKind()->KindIID.toString();
    const QString catalog = movement::kCashPurchase.toString();
    const QString room = kBuiltInStoreRoomIID.toString();
    QString sql;
    // The quantities 1 to 5 and the price repeat what linesXml(1) says for the same wares, so the
    // journal agrees with the voucher's XML. VIID ties each row to its voucher.
    for (int line = 0; line < kBenchLines; ++line)
        sql += QStringLiteral("insert into RWareIn(IID,WareIID,Frequency,Amount,PerPrice,StoreRoomIID,OrganIID,OrganType,CatalogIID,"
                              "VrDate,Comments,VIID,VTypeIID,VDiscount,VSN,VSummyXML) values ('%1','%2',0,%3,50.02,'%4','%5',2,"
                              "'%6','2026-08-03 00:00:00.000','到货','%7','%8',1,'%9','<InStoreRoom/>');")
                   .arg(TGUID::create().toString(), wares[line].toString())
                   .arg(line + 1)
                   .arg(room, provider.toString(), catalog, id, kind, sn);
    return sql;
}

QString BenchInboundGoods::bareLogSQL(const QString& id) const
{
    return QStringLiteral("insert into LNewlog(VIID,UserName,UserIID) values ('%1','Administrator','%2');")
        .arg(id, TGUID(zelvo::schema::kAdministratorID).toString());
}

// Each stage runs only if the one before left no error. The session opens its own connection by
// address, beside the one the store holds.
BenchGoodsBook::BenchGoodsBook(bool postgres, const QString& name) : BenchBookStore(postgres, name)
{
    if (!conn) return;
    session = std::make_unique<BenchSession>(address);
    error = session->error;
    if (error.isEmpty()) error = goods.make(*session);
}

void RunPostLoop(benchmark::State& state, const QString& error, int count, const std::function<bool()>& post)
{
    if (!error.isEmpty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    // One iteration is `count` posts, so the items are iterations times count: 10 iterations of
    // 100 posts report 1000. After SkipWithError the loop has to be left explicitly, hence the
    // return.
    for (auto _ : state)
        for (int i = 0; i < count; ++i)
            if (!post()) {
                state.SkipWithError("posting failed");
                return;
            }
    state.SetItemsProcessed(state.iterations() * count);
}

// The bare connection is opened before and closed after the timed transactions, so connecting is
// not part of the figures. A store with an error is skipped before anything is opened.
void RunBareLoop(benchmark::State& state, const BenchBookStore& b, int count, const std::function<QByteArray(int)>& body)
{
    if (!b.error.isEmpty()) {
        state.SkipWithError(qPrintable(b.error));
        return;
    }
    if (b.pg) {
        PGconn* pg = OpenBarePostgres(b.database);
        RunBareTransactions(state, pg, kBarePgWriteBegin, count, body);
        PQfinish(pg);
    } else {
        sqlite3* db = OpenBareSqlite(b.file, b.conn.get());
        RunBareTransactions(state, db, count, body);
        sqlite3_close(db);
    }
}

namespace {

// Both fills pick a clerk by the row number modulo 7, so the list must keep seven names, or the
// sevens in both have to change with it.
const QString kBenchClerks[] = {QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("张三"), QStringLiteral("赵六"),
                                QStringLiteral("钱七"), QStringLiteral("孙八"), QStringLiteral("周九")};

// The same rows made by the server itself, a chunk per transaction: sent
// from the client, a million rows of five-line XML took longer than the
// benchmark may run. The number counts' triggers would update one count row
// per voucher; they are off for the fill, and the counts are made once after
// it, as the upgrade counts them.
QString fillInboundOnTheServer(const QString& database, int rows, const QString& lines, const QString& provider,
                               const QString& room, const QString& catalog)
{
    QStringList clerks;
    for (const QString& clerk : kBenchClerks) clerks << QLatin1Char('\'') + clerk + QLatin1Char('\'');
    pg_conn* pg = OpenBarePostgres(database);
    if (!pg) return QStringLiteral("no bare connection to fill the book");
    QString error;
    PQclear(PQexec(pg, "ALTER TABLE V_InStoreRoom DISABLE TRIGGER USER"));
    constexpr int kChunk = 20000;
    for (int done = 0; done < rows && error.isEmpty(); done += kChunk) {
        // PostgreSQL arrays start at 1, hence mod(i,7)+1. The number is padded to seven digits, so
        // row 0 becomes 202608-0000001; lpad cuts longer numbers, which limits the fill to
        // 9,999,999 distinct ones.
        const QString sql =
            QStringLiteral("insert into V_InStoreRoom(IID,Status,Comments,SN,VrDate,Provider_IID,StoreRoomIID,EmployeeName,"
                           "WareSetXML,WareSetSummary,WareAmount,WareAmountbeforeDiscount,WareNumber,WaresetLineCnt,FirstPayed,"
                           "CatalogIID) select gen_random_uuid(),0,'到货','202608-'||lpad((i+1)::text,7,'0'),"
                           "'2026-08-03 00:00:00.000','%1','%2',(ARRAY[%3])[mod(i,7)+1],'%4','滤清器等5种',mod(i*37,1000)+0.5,"
                           "mod(i*37,1000)+0.5,15,5,0,'%5' from generate_series(%6,%7) i")
                .arg(provider, room, clerks.join(QLatin1Char(',')), lines, catalog)
                .arg(done)
                .arg(qMin(rows, done + kChunk) - 1);
        // generate_series includes both ends, hence the -1 on the upper bound: 50000 rows go in as
        // 0-19999, 20000-39999 and 40000-49999.
        PGresult* r = PQexec(pg, sql.toUtf8().constData());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) error = QStringLiteral("filling the book failed: ") + QString::fromUtf8(PQerrorMessage(pg));
        PQclear(r);
    }
    // Reached after a failed chunk as well, since an error only ends the loop, so the triggers do
    // not stay off.
    PQclear(PQexec(pg, "ALTER TABLE V_InStoreRoom ENABLE TRIGGER USER"));
    // The D prefix is the first ten characters, so 202608-0000001 counts under 202608-000 together
    // with all numbers up to 0009999; the M prefix is the part before the dash, 202608. GROUP BY 3
    // means that third selected column.
    for (const char* count :
         {"INSERT INTO SNCount(TableName,KeyKind,Prefix,Live) SELECT 'v_instoreroom','D',lower(substr(SN::text,1,10)),count(*) "
          "FROM V_InStoreRoom GROUP BY 3",
          "INSERT INTO SNCount(TableName,KeyKind,Prefix,Live) SELECT 'v_instoreroom','M',lower(split_part(SN::text,'-',1)),"
          "count(*) FROM V_InStoreRoom GROUP BY 3",
          "ANALYZE V_InStoreRoom"}) {
        PGresult* r = PQexec(pg, count);
        // Only the first error is kept, but each result is cleared whether or not it is reported.
        if (error.isEmpty() && PQresultStatus(r) != PGRES_COMMAND_OK)
            error = QStringLiteral("counting the filled numbers failed: ") + QString::fromUtf8(PQerrorMessage(pg));
        PQclear(r);
    }
    PQfinish(pg);
    return error;
}

// Fills only the voucher table: the ware and provider ids are made up here, and no journal rows
// are written. All vouchers share one XML.
QString fillInbound(BenchBookStore& store, int rows)
{
    ISqlAdoConn* c = store.conn.get();
    QString lines = QStringLiteral("<Wareset>");
    for (int i = 0; i < kBenchLines; ++i)
        lines += QStringLiteral("<WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"50.02\"/>").arg(TGUID::create().toString()).arg(i + 1);
    lines += QStringLiteral("</Wareset>");
    const QString room = kBuiltInStoreRoomIID.toString(), provider = TGUID::create().toString(),
                  catalog = movement::kCashPurchase.toString();
    if (store.pg) return fillInboundOnTheServer(store.database, rows, lines, provider, room, catalog);
    // A million vouchers take minutes to post through the connection: a
    // book of as many is filled once and kept.
    const QString kept = KeptSqliteBookFile(store, QStringLiteral("inbound"),
                                            {QStringLiteral("inbound vouchers of five lines, seven clerks"), QString::number(rows)});
    // The key knows the fill only by its description and row count. Whoever changes the rows
    // written below must change that description too, or an old kept book will be taken.
    if (!kept.isEmpty() && QFile::exists(kept)) return TakeKeptSqliteBook(store, kept);
    const QString error = FillBenchRows(c, rows,
                         QStringLiteral("insert into V_InStoreRoom(IID,Status,Comments,SN,VrDate,Provider_IID,StoreRoomIID,"
                                        "EmployeeName,WareSetXML,WareSetSummary,WareAmount,WareAmountbeforeDiscount,"
                                        "WareNumber,WaresetLineCnt,FirstPayed,CatalogIID) values "),
                         [&](int i) {
                             // Amounts run from 0.5 to 999.5 in a scattered but repeatable order:
                             // i = 30 gives 1110 modulo 1000, so 110.5. The server-side fill uses
                             // the same formula.
                             return QStringLiteral("('%1',0,'到货','202608-%2','2026-08-03 00:00:00.000','%3','%4','%5','%6',"
                                                   "'滤清器等5种',%7,%7,15,5,0,'%8')")
                                 .arg(TGUID::create().toString())
                                 .arg(i + 1, 7, 10, QLatin1Char('0'))
                                 .arg(provider, room, kBenchClerks[i % 7], lines)
                                 .arg((i * 37) % 1000 + 0.5)
                                 .arg(catalog);
                         });
    // The book is kept only after a complete fill, and a failure to keep it is returned like a
    // failed fill.
    return error.isEmpty() && !kept.isEmpty() ? CopySqliteBook(store.file, kept) : error;
}

std::unique_ptr<BenchInboundListBook>& sharedInboundListBook()
{
    static std::unique_ptr<BenchInboundListBook> book;
    return book;
}

}  // namespace

// `head` must end just before the first row's bracket, and `row` gets numbers from 0. Each chunk
// is one insert in its own transaction: 5000 rows go as 2000, 2000 and 1000, and chunks before a
// failed one stay in the book. Zero rows count as success.
QString FillBenchRows(ISqlAdoConn* c, int rows, const QString& head, const std::function<QString(int)>& row)
{
    constexpr int kChunk = 2000;
    for (int done = 0; done < rows; done += kChunk) {
        QStringList values;
        for (int i = done; i < qMin(rows, done + kChunk); ++i) values << row(i);
        if (c->ExecuteTrans(head + values.join(QLatin1Char(',')) + QLatin1Char(';')) != S_OK)
            return QStringLiteral("filling the book failed");
    }
    return {};
}

BenchInboundListBook::BenchInboundListBook(int count, const QString& name, bool pg)
    : BenchBookStore(pg, name), rows(count)
{
    if (!conn) return;
    // The fill comes before the session because taking a kept book replaces the file, which a
    // session already open on it would not follow.
    error = fillInbound(*this, rows);
    if (!error.isEmpty()) return;
    session = std::make_unique<BenchSession>(address);
    error = session->error;
}

// Each call gives a new list that has not been synchronised yet; OpenListAsTheWindowDoes does
// that. Without a session the list gets a null book.
ComPtr<TGoodsVoucherList> BenchInboundListBook::allInbound() const
{
    ComPtr<TGoodsVoucherList> list(new TGoodsVoucherList(InStoreRoomKind(), TGoodsFolder::All));
    list->SetAccountBook(session ? session->book.get() : nullptr);
    return list;
}

// Made with 100000 vouchers at the first call and shared afterwards. A book that failed is kept
// with its error and not tried again, so callers must check `error`.
BenchInboundListBook& SharedInboundListBook()
{
    // The product has to be started first, because making the book also logs a session in, which
    // uses the registered kinds.
    StartBenchProduct();
    auto& book = sharedInboundListBook();
    if (!book) book = std::make_unique<BenchInboundListBook>(100000, QStringLiteral("shared_lists"));
    return *book;
}

void DropSharedInboundListBook() { sharedInboundListBook().reset(); }

// Returns the number of items after synchronising, or -1 if an interface is absent or a step
// fails, so that an empty list (0) can be told from a failure.
int OpenListAsTheWindowDoes(IInterface* list)
{
    ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(list);
    if (!sync || sync->Synchronize(0, nullptr) != 0) return -1;
    ComPtr<ICollection> rows = query<ICollection>(list);
    ComPtr<IInterfaceList> items = rows ? rows->GetItems() : nullptr;
    return items ? items->Count() : -1;
}
