// Saving and posting vouchers of five lines as the voucher operation does it
// (a day number drawn, Save, then Post), 2,000 of them:
// - on an empty book against a bare loop of one transaction per voucher
//   (1 header insert, 5 line inserts, 1 log insert) on the same tables with
//   the same durability (aim: at most 2x);
// - on a book that holds 100,000 earlier vouchers, against the same on the
//   empty book (aim: at most 2x);
// on SQLite (bare sqlite3, the book's own journal and synchronous settings)
// and on PostgreSQL (bare libpq taking the book's write lock).

#include <chrono>
#include <map>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include "BenchRow.h"
#include "core/Format.h"
#include "data/ConnectionBuilders.h"
#include "data/DBVoucher.h"
#include "data/SQLSVRADOConn.h"
#include "data/opclass/SQLVoucherOP.h"
#include "db/Engine.h"
#include "db/PostgresEngine.h"
#include "schema/BookSchema.h"
#include "tests/app/StandInUser.h"
#include "tests/data/TestAdoBook.h"

namespace {

// Sends vouchers of a small test kind through the product's Save and Post, and hand-written SQL
// for the same tables through the bare clients. Books are made on first use and cached by engine
// and by whether they are filled with earlier vouchers; each holds its connection, account book
// and user, and saveAndPost ties every voucher to them. The store class that creates, opens and
// finally drops a book is defined here too, and other benchmarks build on it. A book that could
// not be made keeps an error text, to be looked at before the book is used. dropPostBenchBooks
// ends the lives of the cached books.
constexpr int kVouchers = 2000;
constexpr int kLines = 5;
constexpr int kEarlier = 100000;
// The create statement and the voucher's own SQL spell this table name out again, so a change here
// has to be made there too: the number indexes are built for this name and NewDaySN draws with it.
const QString kHeader = QStringLiteral("V_BenchPost");

// Turns one table text into either engine's dialect by replacing its placeholders; ${MONEY}, for
// instance, becomes numeric(19,4) on PostgreSQL and REAL on SQLite. The text is taken by value
// because replace edits it in place.
QString tableSQL(bool pg, QString sql)
{
    sql.replace(QLatin1String("${GUID}"), pg ? QLatin1String("uuid") : QLatin1String("TEXT COLLATE NOCASE"));
    // Voucher numbers compare without regard to case on both engines: citext does it on
    // PostgreSQL, the NOCASE collation on SQLite.
    sql.replace(QLatin1String("${CITEXT}"), pg ? QLatin1String("citext") : QLatin1String("TEXT COLLATE NOCASE"));
    sql.replace(QLatin1String("${DATETIME}"), pg ? QLatin1String("timestamp(3)") : QLatin1String("DATETIME"));
    // Both defaults stop at milliseconds: timestamp(3) keeps three decimals and strftime's %f
    // prints seconds with three. That matters because GetModifiedCheckSQL compares ModifiedTime
    // for equality.
    sql.replace(QLatin1String("${NOW}"), pg ? QLatin1String("(statement_timestamp()::timestamp(3))")
                                            : QLatin1String("(strftime('%Y-%m-%d %H:%M:%f','now','localtime'))"));
    sql.replace(QLatin1String("${MONEY}"), pg ? QLatin1String("numeric(19,4)") : QLatin1String("REAL"));
    return sql;
}

// The voucher tables: the shared voucher columns with the number indexed,
// and the lines.
QStringList tablesSQL(bool pg)
{
    // The order of the list counts, as it is run from first to last: the line index and the
    // statements from VoucherTableSQL refer to tables that the entries before them create.
    QStringList tables{tableSQL(pg, QStringLiteral("create table V_BenchPost (IID ${GUID} NOT NULL PRIMARY KEY, Status INTEGER NOT NULL DEFAULT 0, "
                                        "Comments TEXT, SN ${CITEXT}, VrDate ${DATETIME}, EstablishTime ${DATETIME} NOT NULL DEFAULT ${NOW}, "
                                        "ModifiedTime ${DATETIME} NOT NULL DEFAULT ${NOW}, CustName TEXT, Amount ${MONEY});")),
            tableSQL(pg, QStringLiteral("create table R_BenchPostLine (IID ${GUID} NOT NULL PRIMARY KEY, VIID ${GUID} NOT NULL, "
                                        "LineNo INTEGER, WareName TEXT, Qty ${MONEY}, Price ${MONEY}, Amount ${MONEY});")),
            QStringLiteral("create index IX_R_BenchPostLine_VIID on R_BenchPostLine (VIID);")};
    // The number indexes and count triggers, as every voucher table has them.
    tables << zelvo::schema::VoucherTableSQL(pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"), kHeader);
    return tables;
}

// Answers with the administrator's ID, the same one that the filled log rows and the bare SQL
// write as UserIID.
class TBenchUser : public Implements<TStandInUser, IUniqueObject> {
public:
    ZELVO_CLASS(TBenchUser)
    TGUID GetID() override { return zelvo::schema::kAdministratorID; }
};

// SetUser puts the user straight into the login data, so a benchmark has a current user without
// going through a login.
class TBenchBook : public TTestAdoBook {
public:
    ZELVO_CLASS(TBenchBook)
    void SetUser(IAccountElement* user) { m_loginData.CurrentUser = user; }
};

// A voucher kind of five lines, its statements shaped as the kinds write them.
class TBenchVoucher : public TDBVoucher {
public:
    ZELVO_CLASS(TBenchVoucher)
    QString GetTypeCaption() override { return QStringLiteral("测试单"); }
    Variant GetPageData() override { return QString(); }
    ComPtr<IInterface> CreateEditForm() override { return nullptr; }
    void SetFieldValue(int column, const Variant& value) override
    {
        // The column numbers are positions in GetReadSQL's select list: 0 is IID, 1 Status, up to
        // 6 ModifiedTime. CustName and Amount, at 7 and 8, match no case and are dropped. A null
        // leaves the field at the value it had, so reordering that select means renumbering these
        // cases.
        if (value.isNull()) return;
        switch (column) {
        case 1: m_prem.Status = value.toInt(); break;
        case 2: m_prem.Comments = value.toString(); break;
        case 3: m_prem.SN = value.toString(); break;
        case 4: m_prem.VrDate = value.toDateTime(); break;
        case 5: m_prem.EstablishTime = value.toDateTime(); break;
        case 6: m_prem.ModifiedTime = value.toDateTime(); break;
        }
    }
    QString GetReadSQL() override
    {
        return Format(QStringLiteral("select IID,Status,Comments,SN,VrDate,EstablishTime,ModifiedTime,CustName,Amount "
                                     "From V_BenchPost where IID=%s;"),
                      {GuidToSQL(GetID())});
    }
    // Gives one header insert and five line inserts as a single text. EstablishTime and
    // ModifiedTime are left out, so the column defaults stamp them with the database's clock. The
    // header amount is a fixed figure, not the sum of the lines.
    QString GetInsertSQL() override
    {
        ComPtr<ISqlDataConn> c = GetConnection();
        QStringList sql;
        sql << Format(QStringLiteral("insert into V_BenchPost(IID,Status,Comments,SN,VrDate,CustName,Amount) values "
                                     "(%s,%d,%s,%s,%s,%s,%s);"),
                      {GuidToSQL(GetID()), m_prem.Status, c->StrToSQL(m_prem.Comments), c->StrToSQL(m_prem.SN),
                       DateTimeToSQL(m_prem.VrDate), c->StrToSQL(QStringLiteral("北京螺丝厂")), QStringLiteral("1250.5")});
        for (int line = 0; line < kLines; ++line)
            sql << Format(QStringLiteral("insert into R_BenchPostLine(IID,VIID,LineNo,WareName,Qty,Price,Amount) values "
                                         "(%s,%s,%d,%s,%d,%s,%s);"),
                          {c->GuidToSQL(TGUID::create()), GuidToSQL(GetID()), line, c->StrToSQL(QStringLiteral("轴承 6204")),
                           line + 1, QStringLiteral("50.02"), QString::number((line + 1) * 50.02)});
        return JoinSQL(sql);
    }
    // Only the header is rewritten; the lines stay as inserted. ModifiedTime is stamped in the
    // database, so the value in m_prem is behind after the update until the row is read again.
    QString GetUpdateSQL() override
    {
        ComPtr<ISqlDataConn> c = GetConnection();
        return Format(QStringLiteral("update V_BenchPost set Status=%d,Comments=%s,SN=%s,ModifiedTime=getdate() where IID=%s;"),
                      {m_prem.Status, c->StrToSQL(m_prem.Comments), c->StrToSQL(m_prem.SN), GuidToSQL(GetID())});
    }
    // Counts 1 while the row still carries the ModifiedTime this object holds, and 0 once another
    // save has restamped it or the row is gone.
    QString GetModifiedCheckSQL() override
    {
        return Format(QStringLiteral("select Count(1) From V_BenchPost where IID=%0:s  and  ModifiedTime=%1:s;"),
                      {GuidToSQL(GetID()), DateTimeToSQL(m_prem.ModifiedTime)});
    }
    QString GetExistsSQL() override
    {
        return Format(QStringLiteral("select Count(1) from V_BenchPost where IID=%s "), {GuidToSQL(GetID())});
    }
    // saveAndPost asks the voucher operation for Save and Post alone, so the kind has no
    // statements for the other operations. A benchmark of one of those would need them written
    // first.
    QString GetRedSQL() override { return {}; }
    QString GetDeleteSQL() override { return {}; }
    QString GetInvalidateSQL() override { return {}; }
    QString GetRecheckSQL() override { return {}; }
    QString GetUnCheckSQL() override { return {}; }
    int GetOwnColumnCount() override { return 1; }
    QString GetOwnColumnCaption(int) override { return QStringLiteral("单据号"); }
    Variant GetOwnColumnValue(int) override { return m_prem.SN; }
    int GetOwnColumnOption(int) override { return 0; }
};

}  // namespace

// Prepares the address, creates the account book there and opens a connection to it. When any of
// these steps fails, error holds the reason and conn stays null, which is why derived constructors
// test conn before they go on. Without a server, database stays empty as well, and that tells the
// destructor there is nothing to drop.
BenchBookStore::BenchBookStore(bool postgres, const QString& name) : pg(postgres)
{
    if (pg) {
        const QString host = qEnvironmentVariable("ZELVO_TEST_PG_SERVER");
        if (host.isEmpty()) {
            error = QStringLiteral("no PostgreSQL server (scripts/bench starts one)");
            return;
        }
        // The address carries only host, port and database, so the user name has to be set before
        // CreateAccountBook connects.
        plat::db::setServerDefaults({qEnvironmentVariable("ZELVO_TEST_PG_USER"), QString(), QString()});
        // The process ID keeps two runs on one server apart: the name post_full in process 4242
        // gives zelvo_post_full_4242.
        database = QStringLiteral("zelvo_%1_%2").arg(name).arg(QCoreApplication::applicationPid());
        address = QStringLiteral("SRV:%1,%2|%3").arg(host, qEnvironmentVariable("ZELVO_TEST_PG_PORT"), database);
    } else {
        file = dir.filePath(name + QStringLiteral(".zelvo"));
        address = QStringLiteral("LITE:") + file;
    }
    try {
        zelvo::schema::CreateAccountBook(address);
    } catch (const Exception& e) {
        error = e.message();
        return;
    }
    conn = OpenBenchConnection(address, error);
}

// Turns an exception from opening or building into a null result and a text in error. On success
// error is left as it was, so a caller should pass in an empty one.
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
    // PostgreSQL will not drop a database while a session is connected to it, so the connection is
    // let go first. The members of a derived class, such as PostBook's account book, are destroyed
    // before this body runs.
    conn = nullptr;
    if (pg && !database.isEmpty()) {
        // An exception must not leave a destructor, so a drop that fails is passed over and the
        // database stays on the server.
        try {
            const plat::db::EngineKind& kind = plat::db::postgresEngineKind();
            kind.dropDatabase(*kind.target(address));
        } catch (const Exception&) {
        }
    }
}

namespace {

// One book of either engine with the voucher tables; the earlier vouchers
// are spread over the days before the business date, 50 a day.
struct PostBook : BenchBookStore {
    ComPtr<TBenchBook> book;
    ComPtr<TBenchUser> user;

    // The voucher tables have to exist before fillEarlier writes to them, and the fill comes
    // before the account book is attached. If the connection could not be opened, book and user
    // stay null, and error tells saveAndPost not to touch them.
    PostBook(bool postgres, const QString& name, int earlier) : BenchBookStore(postgres, QStringLiteral("post_") + name)
    {
        if (!conn) return;
        if (conn->ExecuteTrans(tablesSQL(pg).join(QStringLiteral("\r\n"))) != S_OK) error = QStringLiteral("tables failed");
        if (earlier > 0) fillEarlier(earlier);
        user = new TBenchUser;
        book = new TBenchBook;
        book->AttachDataConn(conn.get());
        // The earlier vouchers end on 2011-07-31, the day before this date, so a filled book too
        // starts its business day without any vouchers.
        book->SetBusinessDate(EncodeDate(2011, 8, 1));
        book->SetUser(user.get());
    }
    void fillEarlier(int earlier)
    {
        QStringList statements, heads, lines, logs;
        const QString admin = TGUID(zelvo::schema::kAdministratorID).toString();
        // Turns the collected rows into three multi-row inserts: up to 1,000 headers, their 5,000
        // lines and 1,000 log rows. For 100,000 vouchers that makes 300 statements.
        auto flush = [&] {
            statements << QStringLiteral("insert into V_BenchPost(IID,Status,SN,VrDate,CustName,Amount) values ") +
                              heads.join(QLatin1Char(',')) + QLatin1Char(';');
            statements << QStringLiteral("insert into R_BenchPostLine(IID,VIID,LineNo,WareName,Qty,Price,Amount) values ") +
                              lines.join(QLatin1Char(',')) + QLatin1Char(';');
            statements << QStringLiteral("insert into LNewlog(VIID,UserName,UserIID) values ") + logs.join(QLatin1Char(',')) +
                              QLatin1Char(';');
            heads.clear();
            lines.clear();
            logs.clear();
        };
        const TDateTime first = EncodeDate(2011, 8, 1);
        for (int i = 0; i < earlier; ++i) {
            const QString id = TGUID::create().toString();
            int y, m, d;
            // Integer division moves the date back one day for every 50 vouchers: i from 0 to 49
            // falls on 2011-07-31, i = 50 on 2011-07-30. 100,000 vouchers cover 2,000 days.
            DecodeDate(TDateTime(first.value - 1 - i / 50), y, m, d);
            const QString date = Format(QStringLiteral("%d-%.2d-%.2d"), {y, m, d});
            // The two-string arg fills %1 and both places of %2 and leaves %3 for the number
            // within the day, so i = 0 gets 2011-07-31-1 and i = 49 gets 2011-07-31-50.
            heads << QStringLiteral("('%1',0,'%2-%3','%2 00:00:00.000','北京螺丝厂',1250.5)").arg(id, date).arg(i % 50 + 1);
            for (int line = 0; line < kLines; ++line)
                lines << QStringLiteral("('%1','%2',%3,'轴承 6204',%4,50.02,%5)")
                             .arg(TGUID::create().toString(), id)
                             .arg(line)
                             .arg(line + 1)
                             .arg((line + 1) * 50.02);
            logs << QStringLiteral("('%1','Administrator','%2')").arg(id, admin);
            if (heads.size() == 1000) flush();
        }
        // The test keeps an empty group from becoming an insert with no rows after "values", which
        // is a syntax error.
        if (!heads.isEmpty()) flush();
        // The chunks go through the bare clients: filling is not measured.
        if (pg) {
            PGconn* c = bareConnection();
            for (const QString& s : statements) PQclear(PQexec(c, s.toUtf8().constData()));
            // Sent as a statement of its own because VACUUM cannot run in a transaction block; it
            // also gives the planner statistics for the filled tables.
            PQclear(PQexec(c, "vacuum analyze"));
            PQfinish(c);
        } else {
            sqlite3* db = bareSqlite();
            // One transaction around the whole fill spares SQLite a commit for every statement.
            // ANALYZE follows the commit, so its statistics describe the full tables.
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            for (const QString& s : statements) sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr);
            sqlite3_exec(db, "COMMIT; ANALYZE", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
    }

    PGconn* bareConnection() const { return OpenBarePostgres(database); }

    sqlite3* bareSqlite() const { return OpenBareSqlite(file, conn.get()); }
};

std::map<std::pair<bool, bool>, std::unique_ptr<PostBook>>& postBooks()
{
    static std::map<std::pair<bool, bool>, std::unique_ptr<PostBook>> books;
    return books;
}

// Each book is made once, before its first timing, and used by one run.
PostBook& postBook(bool pg, bool earlier)
{
    // Indexing the map makes an empty slot for a new key, and the test fills it once. A book that
    // failed to open stays in its slot with its error, so it is not tried again. Engines may share
    // a name, since one uses it for a file and the other for a database.
    auto& slot = postBooks()[{pg, earlier}];
    if (!slot)
        slot = std::make_unique<PostBook>(pg, QString::fromLatin1(earlier ? "full" : "empty"), earlier ? kEarlier : 0);
    return *slot;
}

// What the voucher commands do for every voucher: a new draft with the
// day's next number, saved, then posted; or (atOnce) a new voucher posted
// from its entry form, which is one save at status 0.
void saveAndPost(benchmark::State& state, bool pg, bool earlier, bool atOnce = false)
{
    // The book is fetched ahead of the timed loop, so creating it and filling in 100,000 vouchers
    // does not count in the result.
    PostBook& b = postBook(pg, earlier);
    if (!b.error.isEmpty()) {
        state.SkipWithError(qPrintable(b.error));
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kVouchers; ++i) {
            ComPtr<TBenchVoucher> v(new TBenchVoucher);
            v->SetAccountBook(b.book.get());
            v->Reset();
            v->SetStatus(-1);
            QString sn;
            // The number must be in the voucher before Save, because GetInsertSQL writes m_prem.SN
            // into the header row.
            if (v->NewDaySN(kHeader, sn) != S_OK) state.SkipWithError("drawing a number failed");
            v->Prem().SN = sn;
            if (atOnce) v->SetStatus(0);
            // The tests stop at the first failure, so Post is not tried after a failed Save. With
            // atOnce the second half is false from the start: the voucher was set to status 0
            // above, and the one Save is the whole job.
            if (v->SqlOp()->Save(true) != S_OK || (!atOnce && v->SqlOp()->Post(true) != S_OK)) {
                state.SkipWithError("save or post failed");
                return;
            }
            v->SetAccountBook(nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kVouchers);
}

void BM_SaveAndPostVouchers(benchmark::State& state) { saveAndPost(state, false, false); }
void BM_SaveAndPostVouchersFullBook(benchmark::State& state) { saveAndPost(state, false, true); }
void BM_SaveAndPostVouchersPostgres(benchmark::State& state) { saveAndPost(state, true, false); }
void BM_SaveAndPostVouchersFullBookPostgres(benchmark::State& state) { saveAndPost(state, true, true); }
// Uses the same book as BM_SaveAndPostVouchers, so in a full run it starts with the vouchers of
// the runs before it already in the tables; run alone, it gets a fresh book.
void BM_PostNewVouchers(benchmark::State& state) { saveAndPost(state, false, false, true); }
void BM_PostNewVouchersPostgres(benchmark::State& state) { saveAndPost(state, true, false, true); }

// The bare loop's statements of one voucher, without BEGIN and COMMIT.
QByteArray bareVoucherSQL(int i, const QString& admin)
{
    // This one ID ties the header, its five lines and the log row together. The number comes from
    // i alone: i = 0 gives 2011-08-02-1, and a repeated i would give the same number again. The
    // header goes in at status 0 straight away, with no draft and no update.
    const QString id = TGUID::create().toString();
    QString sql = QStringLiteral("insert into V_BenchPost(IID,Status,Comments,SN,VrDate,CustName,Amount) values "
                                 "('%1',0,'','2011-08-02-%2','2011-08-02 00:00:00.000','北京螺丝厂',1250.5);")
                      .arg(id)
                      .arg(i + 1);
    for (int line = 0; line < kLines; ++line)
        sql += QStringLiteral("insert into R_BenchPostLine(IID,VIID,LineNo,WareName,Qty,Price,Amount) values "
                              "('%1','%2',%3,'轴承 6204',%4,50.02,%5);")
                   .arg(TGUID::create().toString(), id)
                   .arg(line)
                   .arg(line + 1)
                   .arg((line + 1) * 50.02);
    sql += QStringLiteral("insert into LNewlog(VIID,UserName,UserIID) values ('%1','Administrator','%2');").arg(id, admin);
    return sql.toUtf8();
}

void BM_SaveAndPostVouchersBareSqlite(benchmark::State& state)
{
    PostBook& b = postBook(false, false);
    sqlite3* db = b.bareSqlite();
    const QString admin = TGUID(zelvo::schema::kAdministratorID).toString();
    RunBareTransactions(state, db, kVouchers, [&](int i) { return bareVoucherSQL(i, admin); });
    sqlite3_close(db);
}

void BM_SaveAndPostVouchersBarePostgres(benchmark::State& state)
{
    PostBook& b = postBook(true, false);
    if (!b.error.isEmpty()) {
        state.SkipWithError(qPrintable(b.error));
        return;
    }
    PGconn* pg = b.bareConnection();
    const QString admin = TGUID(zelvo::schema::kAdministratorID).toString();
    RunBareTransactions(state, pg, kBarePgWriteBegin, kVouchers, [&](int i) { return bareVoucherSQL(i, admin); });
    // Has to happen before the books are dropped: an open session would make PostgreSQL refuse to
    // drop the database.
    PQfinish(pg);
}

// The bare loop and the loop on the empty book share the book: the bare
// vouchers carry the next day's numbers so the numbering does not see them.
BENCHMARK(BM_SaveAndPostVouchers)->Unit(benchmark::kMillisecond)->Iterations(1);
// One iteration each, because every pass adds 2,000 vouchers to its book and a further pass would
// measure a larger one.
BENCHMARK(BM_SaveAndPostVouchersBareSqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveAndPostVouchersFullBook)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveAndPostVouchersPostgres)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveAndPostVouchersBarePostgres)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SaveAndPostVouchersFullBookPostgres)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostNewVouchers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PostNewVouchersPostgres)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Destroys each cached book, which closes its connection and drops its PostgreSQL database.
// Calling it with no books made does nothing, and a later postBook would build anew.
void dropPostBenchBooks() { postBooks().clear(); }
