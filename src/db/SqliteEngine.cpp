#include "db/SqliteEngine.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QVector>

#include <sqlite3.h>

#include "core/Clock.h"
#include "db/ColumnCache.h"
#include "db/DateFunctions.h"
#include "db/Engine.h"
#include "db/Routines.h"
#include "db/StatementShape.h"
#include "db/StatementTranslator.h"

namespace plat::db {

namespace {

std::mutex& waiterLock()
{
    static std::mutex m;
    return m;
}
BusyWaiter& busyWaiter()
{
    static BusyWaiter w;
    return w;
}

enum class Stop { None, Cancel, Timeout };

// Without a command running (a record set read later) a wait on a lock
// still ends; a read in WAL mode hardly ever waits at all.
constexpr uint32_t kIdleBusyLimitMs = 30000;

// A value's storage class.
int typeOf(sqlite3_value* v) { return v ? sqlite3_value_type(v) : SQLITE_NULL; }
// The stored text of a TEXT value (empty when memory ran out).
std::string_view bytesOf(sqlite3_value* v)
{
    const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, std::size_t(sqlite3_value_bytes(v))) : std::string_view();
}

// Whether n bytes (at most 64) at a and b are the same, in words of eight
// bytes, the last one overlapping the one before: a call of memcmp and its
// byte count cost more than the compare of a short text.
inline bool sameBytes(const char* a, const char* b, std::size_t n)
{
    auto word = [](const char* at) {
        quint64 w;
        std::memcpy(&w, at, sizeof w);
        return w;
    };
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) return false;
        return true;
    }
    for (std::size_t i = 0; i + 8 < n; i += 8)
        if (word(a + i) != word(b + i)) return false;
    return word(a + n - 8) == word(b + n - 8);
}

class SqliteSession;

class SqliteCursor : public Cursor {
public:
    // `kept`: the statement is the session's compiled one of that shape,
    // given back (not finalized) when the cursor is done with it.
    SqliteCursor(std::shared_ptr<SqliteSession> session, sqlite3_stmt* stmt, QByteArray kept = {});
    ~SqliteCursor() override { release(); }
    int columnCount() const override { return int(m_names.size()); }
    QString columnName(int column) const override { return m_names.value(column); }
    bool next() override;
    Variant value(int column) const override;
    bool isNull(int column) const override { return typeOf(Column(*this, column).value()) == SQLITE_NULL; }
    QString text(int column) const override;
    TGUID guid(int column) const override;
    Currency money(int column) const override;
    TDateTime dateTime(int column) const override;
    int integer(int column) const override;
    // Runs the statement to its first row, inside the command that opened it.
    void prefetch();
    // The connection's mutex held for the row's reads, which then take it
    // no more themselves.
    void beginRowRead() const override
    {
        if (m_rowReads++ == 0) m_rowMutex = mutex();
        if (m_rowMutex) sqlite3_mutex_enter(m_rowMutex);
    }
    void endRowRead() const override
    {
        if (m_rowMutex) sqlite3_mutex_leave(m_rowMutex);
        --m_rowReads;
    }
    void readRow(const TypedRead* reads, int count) const override;

private:
    // A column of the current row read under the connection's mutex, taken
    // once for all the reads of the column (each sqlite3_column_* call would
    // take it again) unless a row read holds it; off the row it reads as
    // NULL.
    class Column {
    public:
        // No call at all without a mutex (a row read holds it, or the
        // connection has none): a list's read comes here for every value.
        Column(const SqliteCursor& cursor, int column) : m_mutex(cursor.m_rowReads > 0 ? nullptr : cursor.mutex())
        {
            if (m_mutex) sqlite3_mutex_enter(m_mutex);
            if (cursor.m_stmt && column >= 0 && column < cursor.m_names.size())
                m_value = sqlite3_column_value(cursor.m_stmt, column);
        }
        ~Column()
        {
            if (m_mutex) sqlite3_mutex_leave(m_mutex);
        }
        Column(const Column&) = delete;
        Column& operator=(const Column&) = delete;
        // The value; null off the row.
        sqlite3_value* value() const { return m_value; }

    private:
        sqlite3_mutex* m_mutex;
        sqlite3_value* m_value = nullptr;
    };

    // The typed reads of a column's value (null off the row) of the storage
    // class `type` (typeOf(v), asked once a value), the connection's mutex
    // held: one column's read, or a row's.
    QString textOf(int column, sqlite3_value* v, int type) const;
    TGUID guidOf(int column, sqlite3_value* v, int type) const;
    Currency moneyOf(int column, sqlite3_value* v, int type) const;
    TDateTime dateTimeOf(int column, sqlite3_value* v, int type) const;
    int integerOf(int column, sqlite3_value* v, int type) const;

    void release();
    // The connection's mutex (none when the connection has none, or the
    // statement is let go), looked up once: a list's read takes it a row.
    sqlite3_mutex* mutex() const { return m_stmt ? m_mutex : nullptr; }
    void describe();
    std::shared_ptr<SqliteSession> m_session;
    sqlite3_stmt* m_stmt;
    sqlite3_mutex* m_mutex = nullptr;
    QByteArray m_kept;
    // The row reads running (beginRowRead): the mutex is held.
    mutable int m_rowReads = 0;
    mutable sqlite3_mutex* m_rowMutex = nullptr;
    QStringList m_names;
    QVector<char> m_dateColumn;  // declared as a date-time, or a date expression
    // The typed reads' last conversions, for TEXT values only.
    mutable ColumnCache m_cache;
    // Each column's last stored text that a GUID, stamp or text read
    // converted, with what it made of it: the rows of a list name the same
    // store room, counterpart or period, and hold the same day and remark,
    // again and again, and a few words compared cost less than the parse or
    // the decoding. A column whose values keep changing (the rows' own IDs,
    // their numbers) is converted straight for a while after some misses in
    // a row, the compare and the copy a row being all loss there, and then
    // tried again. A slot holds one kind of read of one text at a time, and
    // what a kind makes of a text depends on the text alone.
    struct LastStored {
        enum class Kind : unsigned char { None, Guid, DateTime, Units };
        Kind kind = Kind::None;
        unsigned char size = 0;
        char text[64] = {};
        TGUID guid;
        TDateTime stamp;
        std::u16string units;
        int misses = 0;
        int resting = 0;
    };
    static constexpr int kMissesBeforeRest = 8;
    static constexpr int kRestReads = 1024;
    mutable std::vector<LastStored> m_last;
    // The column's slot when it holds a `kind` read of the bytes b (same),
    // else the slot to keep their value in, or null when it is not to be
    // kept (a text longer than a slot holds, a column resting). In line:
    // a list's read asks it for most of a row's values.
    LastStored* lastStored(int column, LastStored::Kind kind, std::string_view b, bool& same) const
    {
        same = false;
        if (std::size_t(column) >= m_last.size() || b.size() > sizeof(LastStored::text)) return nullptr;
        LastStored& s = m_last[std::size_t(column)];
        if (s.resting > 0) {
            --s.resting;
            return nullptr;
        }
        if (s.kind == kind && s.size == b.size() && sameBytes(s.text, b.data(), b.size())) {
            s.misses = 0;
            same = true;
            return &s;
        }
        if (++s.misses >= kMissesBeforeRest) {
            s.misses = 0;
            s.resting = kRestReads;
            return nullptr;
        }
        return &s;
    }
    // The slot holds the bytes b, its value of `kind` filled in.
    static void keepStored(LastStored& s, LastStored::Kind kind, std::string_view b)
    {
        std::memcpy(s.text, b.data(), b.size());
        s.size = static_cast<unsigned char>(b.size());
        s.kind = kind;
    }
    // A text read into a row's buffer of texts (TypedRead::Kind::Units);
    // its length.
    qsizetype unitsOf(int column, std::string_view b, TextUnits& units) const;
    bool m_prefetched = false;
    bool m_prefetchRow = false;
    // The columns were read from the statement as compiled this often; a
    // statement compiled again at its first step (the schema changed since)
    // may have other columns.
    int m_describedAt = 0;
    bool m_stepped = false;
};

// The connection to one file with everything that must outlive the engine
// object while a record set still reads from it. The C callbacks of SQLite
// (busy, progress, functions) get it as their user data.
class SqliteSession : public Session, public std::enable_shared_from_this<SqliteSession> {
public:
    ~SqliteSession() override
    {
        for (auto& [shape, c] : compiled) sqlite3_finalize(c.st);
        sqlite3_finalize(realReader);
        if (db) sqlite3_close_v2(db);
    }

    // Session (for the routines written in C++): nested in the running command.
    int execute(const QString& sql) override
    {
        auto batch = StatementTranslator::forSqlite(sql);
        const sqlite3_int64 before = sqlite3_total_changes64(db);
        runCommands(batch->commands, true);
        return int(sqlite3_total_changes64(db) - before);
    }
    std::unique_ptr<Cursor> query(const QString& sql) override { return queryCommands(sql, true); }
    Variant queryValue(const QString& sql) override
    {
        auto cursor = query(sql);
        if (!cursor->next() || cursor->columnCount() == 0) return Variant::Null();
        return cursor->value(0);
    }
    const SqlLiterals& literals() const override { return sqliteLiterals(); }
    // The command's clock stops counting; a stop asked for still stops it.
    void liftTimeout() override { deadline = false; }

    // alone: the connection serves one reader at a time, which reads it on
    // one thread at a time (a list read apart), so SQLite takes no lock of
    // its own around each step and each column read.
    void open(const QString& target, int timeoutSeconds, bool alone = false);
    // The first column of the first row of a statement of the engine's own.
    int intValue(const char* sql);
    // The open file is an account book (by its application id, or by its
    // stored values for a book made before the id).
    bool isBook();
    int runBatch(const QString& sql, int timeoutSeconds);
    std::unique_ptr<Cursor> runQuery(const QString& sql, int timeoutSeconds);
    void beginWrite(int timeoutSeconds);
    void rollback();

    void interrupt()
    {
        cancel = true;
        if (sqlite3* h = interruptHandle.load()) sqlite3_interrupt(h);
    }

    [[noreturn]] void fail(int rc, const QString& context = {});
    void runSimple(const char* sql);
    // A compiled statement a cursor is done with: reset for the next of its
    // shape, or finalized when the session keeps it no longer.
    void giveBack(const QByteArray& shape, sqlite3_stmt* st);

    sqlite3* db = nullptr;
    std::atomic<sqlite3*> interruptHandle{nullptr};  // db, once open: for other threads
    QString file;
    std::atomic<bool> cancel{false};
    std::atomic<Stop> stop{Stop::None};
    std::atomic<uint32_t> start{0};
    // A cursor's step outside a command: the clock starts at the step's
    // first wait on a lock (busyCallback), if any.
    std::atomic<bool> clockAtWait{false};
    std::atomic<uint32_t> timeoutMs{0};
    std::atomic<bool> deadline{false};
    std::atomic<int> commandDepth{0};  // read by cursors on another thread
    int tranDepth = 0;
    // beginWrite opened the transaction the next batch's BEGIN joins.
    bool joinNext = false;

private:
    friend struct CommandScope;
    // A statement compiled from its shape, kept for the next statement of
    // that shape. In use while it runs: a routine that the statement calls
    // and that runs the same shape compiles its own.
    struct Compiled {
        sqlite3_stmt* st = nullptr;
        quint64 used = 0;
        bool busy = false;
    };
    struct ShapeHash {
        std::size_t operator()(const QByteArray& b) const { return qHash(b); }
    };
    enum class Shaped { Ran, NoShape, Refused };
    // The connection's lock over its compiled statements as over the
    // connection itself: another thread may use it in between.
    struct Locked {
        explicit Locked(sqlite3* db) : lock(sqlite3_db_mutex(db)) { sqlite3_mutex_enter(lock); }
        ~Locked() { sqlite3_mutex_leave(lock); }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;
        sqlite3_mutex* lock;
    };
    // Some 256 shapes cover every save of a session: more are forgotten
    // from the one used longest ago.
    static constexpr std::size_t kCompiledLimit = 256;
    static constexpr qsizetype kRefusedLimit = 512;

    void runCommands(const QList<SqlCommand>& commands, bool nested);
    void runStatement(const QByteArray& sql);
    Shaped runShaped(const QByteArray& sql);
    std::unique_ptr<Cursor> queryShaped(const QByteArray& sql, Shaped& shaped);
    Compiled* take(const StatementShape& shape, sqlite3_destructor_type values, Shaped& shaped);
    void markRefused(const QByteArray& sql);
    Compiled* compiledFor(const QByteArray& shape);
    double literalReal(const QByteArray& number);
    void callProcedure(const SqlCommand& c);
    std::unique_ptr<Cursor> queryCommands(const QString& sql, bool nested);

    // By shape; std::unordered_map, so an entry stays where it is while
    // a routine nested in its statement compiles others.
    std::unordered_map<QByteArray, Compiled, ShapeHash> compiled;
    QSet<QByteArray> refusedShapes;  // shapes SQLite cannot compile as the text could be
    quint64 useCount = 0;
    sqlite3_stmt* realReader = nullptr;
};

// One command of the engine: starts the clock of its time-out and clears a
// stop request left from before. Routines nest inside the running command.
struct CommandScope {
    CommandScope(SqliteSession& s, int timeoutSeconds) : s(s)
    {
        if (s.commandDepth++ == 0) {
            s.stop = Stop::None;
            s.clockAtWait = false;
            s.start = GetTickCount();
            s.timeoutMs = uint32_t(qMax(0, timeoutSeconds)) * 1000u;
            s.deadline = timeoutSeconds > 0;
        }
    }
    ~CommandScope()
    {
        if (--s.commandDepth == 0) s.deadline = false;
    }
    SqliteSession& s;
};

int busyCallback(void* data, int attempt)
{
    auto* s = static_cast<SqliteSession*>(data);
    if (s->cancel) {
        s->stop = Stop::Cancel;
        return 0;
    }
    // Outside a command (a cursor read on after it) a wait counts from its
    // first call here: no time-out runs, and the clock is not asked a row.
    if (s->clockAtWait.exchange(false)) s->start = GetTickCount();
    const uint32_t limit = s->deadline ? s->timeoutMs.load() : kIdleBusyLimitMs;
    if (GetTickCount() - s->start > limit) return 0;
    BusyWaiter waiter;
    {
        std::lock_guard g(waiterLock());
        waiter = busyWaiter();
    }
    if (waiter) waiter(attempt);
    else std::this_thread::sleep_for(std::chrono::milliseconds(qMin(1 + attempt, 20)));
    return 1;
}

int progressCallback(void* data)
{
    auto* s = static_cast<SqliteSession*>(data);
    if (s->cancel) {
        s->stop = Stop::Cancel;
        return 1;
    }
    if (s->deadline && GetTickCount() - s->start > s->timeoutMs) {
        s->stop = Stop::Timeout;
        return 1;
    }
    return 0;
}

// --- functions registered on every connection ------------------------------

QByteArray stampUtf8() { return NowStampUtf8(); }

void nowFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QByteArray stamp = stampUtf8();
    sqlite3_result_text(ctx, stamp.constData(), int(stamp.size()), SQLITE_TRANSIENT);
}

Variant fromValue(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Variant(qint64(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return Variant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return Variant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_BLOB: {
        QList<Variant> bytes;
        const auto* p = static_cast<const unsigned char*>(sqlite3_value_blob(v));
        for (int i = 0; i < sqlite3_value_bytes(v); ++i) bytes.append(Variant(int(p[i])));
        return Variant(bytes);
    }
    default: return Variant::Null();
    }
}

void setResult(sqlite3_context* ctx, const Variant& r)
{
    switch (r.type()) {
    case VarType::Empty:
    case VarType::Null: sqlite3_result_null(ctx); break;
    case VarType::Boolean: sqlite3_result_int(ctx, r.toBool() ? 1 : 0); break;
    case VarType::Integer:
    case VarType::Int64: sqlite3_result_int64(ctx, r.toInt64()); break;
    case VarType::Double:
    case VarType::Currency: sqlite3_result_double(ctx, r.toDouble()); break;
    case VarType::Date: {
        const QByteArray t = StampText(r.toDateTime()).toUtf8();
        sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray t = r.toString().toUtf8();
        sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}

bool dateArg(sqlite3_value* v, TDateTime& out)
{
    const Variant x = fromValue(v);
    if (x.isNull()) return false;
    if (x.type() == VarType::String) {
        if (!TryStrToDateTime(x.toString(), out)) throw DbError(QStringLiteral("Conversion failed when converting date and/or time from character string."));
        return true;
    }
    out = TDateTime(x.toDouble());
    return true;
}

void dateDiffFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        TDateTime a, b;
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || !dateArg(argv[1], a) || !dateArg(argv[2], b)) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString part = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
        sqlite3_result_int64(ctx, DateDiff(part, a, b));
    } catch (const Exception& e) {
        const QByteArray m = e.message().toUtf8();
        sqlite3_result_error(ctx, m.constData(), int(m.size()));
    }
}

void dateAddFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    try {
        TDateTime d;
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL || !dateArg(argv[2], d)) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString part = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
        setResult(ctx, Variant(DateAdd(part, sqlite3_value_int64(argv[1]), d)));
    } catch (const Exception& e) {
        const QByteArray m = e.message().toUtf8();
        sqlite3_result_error(ctx, m.constData(), int(m.size()));
    }
}

struct RegisteredFunction {
    SqliteSession* session;
    ScalarFunction function;
};

void registeredFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* f = static_cast<RegisteredFunction*>(sqlite3_user_data(ctx));
    try {
        QList<Variant> args;
        for (int i = 0; i < argc; ++i) args.append(fromValue(argv[i]));
        setResult(ctx, f->function(*f->session, args));
    } catch (const Exception& e) {
        const QByteArray m = e.message().toUtf8();
        sqlite3_result_error(ctx, m.constData(), int(m.size()));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void registerFunctions(sqlite3* db, SqliteSession* session)
{
    // getdate() is read once per statement, as on SQL Server, so every row
    // that one update stamps gets the same time: hence "deterministic".
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "getdate", 0, flags, nullptr, nowFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "now", 0, flags, nullptr, nowFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "DateDiff", 3, SQLITE_UTF8, nullptr, dateDiffFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "DateAdd", 3, SQLITE_UTF8, nullptr, dateAddFunction, nullptr, nullptr, nullptr);
    for (const ScalarFunctionEntry& e : scalarFunctions()) {
        auto* data = new RegisteredFunction{session, e.function};
        sqlite3_create_function_v2(db, e.name.toUtf8().constData(), e.argCount, SQLITE_UTF8, data, registeredFunction,
                                   nullptr, nullptr, [](void* p) { delete static_cast<RegisteredFunction*>(p); });
    }
}

// --- the session ---------------------------------------------------------------

void SqliteSession::fail(int rc, const QString& context)
{
    const int primary = rc & 0xFF;
    const QString engineText = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // A cancel interrupts the running statement (sqlite3_interrupt), which
    // SQLite may notice at a step of its own before the progress handler
    // marks the stop: that interruption is the cancel all the same, never
    // a failure of the batch.
    if (stop == Stop::Cancel || (primary == SQLITE_INTERRUPT && stop == Stop::None && cancel))
        throw DbError(QStringLiteral("Operation cancelled."), DbErrorKind::Cancelled);
    if (stop == Stop::Timeout) throw DbError(QStringLiteral("Query timeout expired."), DbErrorKind::Timeout);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw DbError(QStringLiteral("The account book \"%1\" is locked by another user (%2).").arg(file, engineText),
                      DbErrorKind::Locked);
    if (primary == SQLITE_NOTADB)
        throw DbError(QStringLiteral("The file \"%1\" is not an account book (%2).").arg(file, engineText),
                      DbErrorKind::NotADatabase);
    if (primary == SQLITE_CANTOPEN)
        throw DbError(QStringLiteral("The account book \"%1\" cannot be opened (%2).").arg(file, engineText),
                      DbErrorKind::NotFound);
    throw DbError(context.isEmpty() ? engineText : context + QStringLiteral(": ") + engineText);
}

void SqliteSession::beginWrite(int timeoutSeconds)
{
    CommandScope scope(*this, timeoutSeconds);
    if (tranDepth != 0 || !sqlite3_get_autocommit(db))
        throw DbError(QStringLiteral("A transaction is open already; a write cannot begin inside it."));
    runSimple("BEGIN IMMEDIATE");
    tranDepth = 1;
    joinNext = true;
}

void SqliteSession::rollback()
{
    if (db && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    tranDepth = 0;
    joinNext = false;
}

void SqliteSession::runSimple(const char* sql)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) fail(rc);
}

void SqliteSession::open(const QString& target, int timeoutSeconds, bool alone)
{
    file = target;
    if (target.isEmpty()) throw DbError(QStringLiteral("No account-book file was given."), DbErrorKind::NotFound);
    const QFileInfo info(target);
    // SQLite would make a new empty file; opening an account book never does.
    if (!info.exists())
        throw DbError(QStringLiteral("The account book \"%1\" does not exist.").arg(target), DbErrorKind::NotFound);
    if (info.isDir())
        throw DbError(QStringLiteral("\"%1\" is a folder, not an account book.").arg(target), DbErrorKind::NotADatabase);
    // SQLite would make a database of an empty file at the first write.
    if (info.size() == 0)
        throw DbError(QStringLiteral("The file \"%1\" is empty: it is not an account book.").arg(target),
                      DbErrorKind::NotADatabase);
    const int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &db,
                                   SQLITE_OPEN_READWRITE | (alone ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX), nullptr);
    if (rc != SQLITE_OK) fail(rc);
    interruptHandle = db;
    sqlite3_busy_handler(db, busyCallback, this);
    sqlite3_progress_handler(db, 1000, progressCallback, this);
    registerFunctions(db, this);
    CommandScope scope(*this, timeoutSeconds);
    // Reading the schema version reads the file header: a file that is not
    // a database fails here, and a book locked by another program waits.
    runSimple("PRAGMA schema_version");
    // Nothing of the file is changed (its journal mode switched for good)
    // before it is known as an account book.
    if (!isBook()) {
        sqlite3_close_v2(std::exchange(db, nullptr));
        interruptHandle = nullptr;
        throw DbError(QStringLiteral("The file \"%1\" is another program's database, not an account book.").arg(target),
                      DbErrorKind::NotADatabase);
    }
    runSimple("PRAGMA journal_mode=WAL");
    // FULL: a commit is on the disk before it is reported done. WAL with
    // NORMAL would keep every commit atomic, but a power cut could undo the
    // last ones: a voucher the user saw posted (and printed, and handed
    // over) would vanish and its number be issued again. The shared book's
    // server commits durably too; the cost (a sync per commit) is far below
    // what anyone can type.
    runSimple("PRAGMA synchronous=FULL");
}

int SqliteSession::intValue(const char* sql)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    rc = sqlite3_step(st);
    const int value = rc == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(rc);
    return value;
}

bool SqliteSession::isBook()
{
    const int id = intValue("PRAGMA application_id");
    if (id == kBookApplicationId) return true;
    // Books made before the id was written have their stored values.
    return id == 0 &&
           intValue("select count(*) from sqlite_master where type='table' and name='DbValue' collate nocase") > 0;
}

int SqliteSession::runBatch(const QString& sql, int timeoutSeconds)
{
    auto batch = StatementTranslator::forSqlite(sql);
    CommandScope scope(*this, timeoutSeconds);
    const sqlite3_int64 before = sqlite3_total_changes64(db);
    runCommands(batch->commands, false);
    return int(sqlite3_total_changes64(db) - before);
}

std::unique_ptr<Cursor> SqliteSession::runQuery(const QString& sql, int timeoutSeconds)
{
    CommandScope scope(*this, timeoutSeconds);
    return queryCommands(sql, false);
}

void SqliteSession::runCommands(const QList<SqlCommand>& commands, bool nested)
{
    const int depthBefore = tranDepth;
    try {
        for (const SqlCommand& c : commands) {
            switch (c.kind) {
            case SqlCommand::Begin:
                if (joinNext) {
                    joinNext = false;
                    break;
                }
                // BEGIN IMMEDIATE takes the write lock at once (waiting while
                // another user writes), so the batch never fails half-way
                // because its read lock cannot be raised to a write lock.
                if (tranDepth == 0) runSimple("BEGIN IMMEDIATE");
                ++tranDepth;
                break;
            case SqlCommand::Commit:
                if (tranDepth == 0 && sqlite3_get_autocommit(db))
                    throw DbError(QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."));
                if (tranDepth <= 1) runSimple("COMMIT");
                tranDepth = qMax(0, tranDepth - 1);
                break;
            case SqlCommand::Rollback:
                if (!sqlite3_get_autocommit(db)) runSimple("ROLLBACK");
                tranDepth = 0;
                joinNext = false;
                break;
            case SqlCommand::Statement: runStatement(c.sql); break;
            case SqlCommand::Call: callProcedure(c); break;
            case SqlCommand::Lock:
                // BEGIN IMMEDIATE holds the book's one write lock already:
                // every resource is the transaction's.
                if (sqlite3_get_autocommit(db))
                    throw DbError(QStringLiteral("sp_getapplock holds a resource for a transaction; none is open."));
                break;
            }
        }
        if (!nested && tranDepth > depthBefore)
            throw DbError(QStringLiteral("The batch ended inside its transaction; nothing of it was saved."));
    } catch (...) {
        // The whole batch or nothing: a transaction it began is undone.
        if (!nested && !sqlite3_get_autocommit(db)) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (!nested) {
            tranDepth = 0;
            joinNext = false;
        }
        throw;
    }
}

void SqliteSession::runStatement(const QByteArray& sql)
{
    const Shaped shaped = runShaped(sql);
    if (shaped == Shaped::Ran) return;
    const char* tail = sql.constData();
    const char* end = tail + sql.size();
    while (tail < end) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, tail, int(end - tail), &st, &tail);
        if (rc != SQLITE_OK) fail(rc);
        if (!st) continue;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) fail(rc);
    }
    // The text ran where its shape did not compile: the shape is at fault
    // (a number that must stay one, as in a type's length), so the text
    // runs from now on.
    if (shaped == Shaped::Refused) markRefused(sql);
}

void SqliteSession::markRefused(const QByteArray& sql)
{
    const Locked locked(db);
    if (refusedShapes.size() >= kRefusedLimit) refusedShapes.clear();
    if (auto shape = shapeStatement(sql, SqlTarget::Sqlite)) refusedShapes.insert(shape->text);
}

// Half of a save's work was SQLite compiling statements that differ from
// the last save's only in their literals (and, with each, the triggers they
// fire): a statement of a shape met before runs compiled, with its literals
// bound as the values SQLite made of them.
SqliteSession::Shaped SqliteSession::runShaped(const QByteArray& sql)
{
    const std::optional<StatementShape> shape = shapeStatement(sql, SqlTarget::Sqlite);
    if (!shape) return Shaped::NoShape;
    const Locked locked(db);
    Shaped shaped;
    // The values stay where they are (in the statement's text) until the
    // statement is reset.
    Compiled* c = take(*shape, SQLITE_STATIC, shaped);
    if (!c) return shaped;
    // Reset before anything else runs on the connection, on success or
    // failure: a statement left stepping would hold its read of the book.
    struct Reset {
        ~Reset()
        {
            sqlite3_reset(c->st);
            sqlite3_clear_bindings(c->st);
            c->busy = false;
        }
        Compiled* c;
    } reset{c};
    int rc;
    while ((rc = sqlite3_step(c->st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) fail(rc);
    return Shaped::Ran;
}

// A query of a shape met before runs compiled as a write does; the cursor
// gives the statement back when done. Null: the query runs as text.
std::unique_ptr<Cursor> SqliteSession::queryShaped(const QByteArray& sql, Shaped& shaped)
{
    shaped = Shaped::NoShape;
    const std::optional<StatementShape> shape = shapeStatement(sql, SqlTarget::Sqlite);
    if (!shape) return nullptr;
    Compiled* c = nullptr;
    {
        const Locked locked(db);
        // The rows are read after this returns: SQLite keeps its own copy
        // of the values.
        c = take(*shape, SQLITE_TRANSIENT, shaped);
    }
    if (!c) return nullptr;
    auto cursor = std::make_unique<SqliteCursor>(shared_from_this(), c->st, shape->text);
    cursor->prefetch();
    return cursor;
}

// The compiled statement of the shape, free and with the shape's values
// bound, marked busy; null when the statement runs as its text: the shape
// is refused, SQLite cannot compile it (`shaped` Refused), or the one
// compiled is running (a routine the statement calls runs the same shape).
// Under the connection's lock.
SqliteSession::Compiled* SqliteSession::take(const StatementShape& shape, sqlite3_destructor_type values, Shaped& shaped)
{
    shaped = Shaped::NoShape;
    if (refusedShapes.contains(shape.text)) return nullptr;
    Compiled* c = compiledFor(shape.text);
    if (!c) {
        shaped = Shaped::Refused;
        return nullptr;
    }
    if (c->busy) return nullptr;
    sqlite3_stmt* st = c->st;
    for (int i = 0; i < shape.values.size(); ++i) {
        const ShapedValue& v = shape.values[i];
        int rc = SQLITE_OK;
        switch (v.kind) {
        case ShapedValue::Integer:
        case ShapedValue::BigInteger: {
            sqlite3_int64 n = 0;
            std::from_chars(v.value.constData(), v.value.constData() + v.value.size(), n);
            rc = sqlite3_bind_int64(st, i + 1, n);
            break;
        }
        case ShapedValue::Decimal: rc = sqlite3_bind_double(st, i + 1, literalReal(v.value)); break;
        case ShapedValue::Text: rc = sqlite3_bind_text(st, i + 1, v.value.constData(), int(v.value.size()), values); break;
        case ShapedValue::Null: rc = sqlite3_bind_null(st, i + 1); break;
        case ShapedValue::Blob:
            // A null pointer would bind NULL, not the empty blob X'' is.
            rc = v.value.isEmpty() ? sqlite3_bind_zeroblob(st, i + 1, 0)
                                   : sqlite3_bind_blob(st, i + 1, v.value.constData(), int(v.value.size()), values);
            break;
        case ShapedValue::Timestamp: qFatal("an SQLite shape holds a value of PostgreSQL's forms");
        }
        if (rc != SQLITE_OK) {
            sqlite3_clear_bindings(st);
            fail(rc);
        }
    }
    c->busy = true;
    return c;
}

void SqliteSession::giveBack(const QByteArray& shape, sqlite3_stmt* st)
{
    const Locked locked(db);
    sqlite3_reset(st);
    const auto found = compiled.find(shape);
    if (found == compiled.end() || found->second.st != st) {
        sqlite3_finalize(st);
        return;
    }
    sqlite3_clear_bindings(st);
    found->second.busy = false;
}

// The compiled statement of a shape, compiled now when it is new; null when
// SQLite cannot compile the shape (its text may still run).
SqliteSession::Compiled* SqliteSession::compiledFor(const QByteArray& shape)
{
    if (auto found = compiled.find(shape); found != compiled.end()) {
        found->second.used = ++useCount;
        return &found->second;
    }
    if (compiled.size() >= kCompiledLimit) {
        auto oldest = compiled.end();
        for (auto it = compiled.begin(); it != compiled.end(); ++it)
            if (!it->second.busy && (oldest == compiled.end() || it->second.used < oldest->second.used)) oldest = it;
        if (oldest != compiled.end()) {
            sqlite3_finalize(oldest->second.st);
            compiled.erase(oldest);
        }
    }
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    // Version 3 compiles the statement again by itself when the schema has
    // changed since (a table dropped and made anew).
    const int rc = sqlite3_prepare_v3(db, shape.constData(), int(shape.size()), SQLITE_PREPARE_PERSISTENT, &st, &tail);
    if (rc != SQLITE_OK || !st) {
        sqlite3_finalize(st);
        return nullptr;
    }
    Compiled& c = compiled[shape];
    c.st = st;
    c.used = ++useCount;
    return &c;
}

// The number SQLite makes of a number literal with a point: its own reading
// of the digits (a CAST reads a text as the parser reads a literal), so a
// bound value is the very number the literal was, to the last bit. The
// program reads the usual ones as SQLite does; SQLite reads the others.
double SqliteSession::literalReal(const QByteArray& number)
{
    if (const std::optional<double> read = sqliteLiteralReal(std::string_view(number.constData(), size_t(number.size()))))
        return *read;
    if (!realReader) {
        const int rc = sqlite3_prepare_v3(db, "select cast(?1 as real)", -1, SQLITE_PREPARE_PERSISTENT, &realReader, nullptr);
        if (rc != SQLITE_OK) fail(rc);
    }
    sqlite3_bind_text(realReader, 1, number.constData(), int(number.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(realReader);
    const double value = sqlite3_column_double(realReader, 0);
    sqlite3_reset(realReader);
    sqlite3_clear_bindings(realReader);
    if (rc != SQLITE_ROW) fail(rc);
    return value;
}

void SqliteSession::callProcedure(const SqlCommand& c)
{
    const std::optional<Procedure> proc = findProcedure(c.procedure);
    if (!proc) throw DbError(QStringLiteral("Could not find stored procedure '%1'.").arg(c.procedure));
    try {
        (*proc)(*this, c.args);
    } catch (const DbError&) {
        throw;
    } catch (const Exception& e) {
        throw DbError(e.message());
    }
}

std::unique_ptr<Cursor> SqliteSession::queryCommands(const QString& sql, bool nested)
{
    auto batch = StatementTranslator::forSqlite(sql);
    const QList<SqlCommand>& all = batch->commands;
    if (all.isEmpty()) throw DbError(QStringLiteral("Command text was not set for the command object."));
    if (all.last().kind != SqlCommand::Statement) {
        runCommands(all, nested);
        return std::make_unique<SqliteCursor>(shared_from_this(), nullptr);
    }
    try {
        if (all.size() > 1) runCommands(all.mid(0, all.size() - 1), true);
    } catch (...) {
        // What comes before the query is a batch of its own: a transaction
        // it began and did not end is undone, as a batch that is no query
        // undoes it.
        if (!nested && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!nested) {
            tranDepth = 0;
            joinNext = false;
        }
        throw;
    }
    const QByteArray& text = all.last().sql;
    Shaped shaped;
    if (auto cursor = queryShaped(text, shaped)) return cursor;
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr);
    if (rc != SQLITE_OK) fail(rc);
    if (shaped == Shaped::Refused) markRefused(text);
    auto cursor = std::make_unique<SqliteCursor>(shared_from_this(), st);
    cursor->prefetch();
    return cursor;
}

// --- the cursor --------------------------------------------------------------

namespace {

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// The keyword `word` stands at i, as a word of its own.
bool keywordAt(const QByteArray& s, qsizetype i, const char* word)
{
    const qsizetype n = qsizetype(std::strlen(word));
    if (i + n > s.size() || (i > 0 && isWordChar(s[i - 1])) || (i + n < s.size() && isWordChar(s[i + n]))) return false;
    return qstrnicmp(s.constData() + i, word, n) == 0;
}

// Past the quoted text, bracketed name or comment that starts at i; i
// itself when none starts there.
qsizetype skipQuoted(const QByteArray& s, qsizetype i)
{
    const char c = s[i];
    if (c == '\'' || c == '"' || c == '[' || c == '`') {
        const char close = c == '[' ? ']' : c;
        for (qsizetype j = i + 1; j < s.size(); ++j)
            if (s[j] == close) {
                if (close != ']' && j + 1 < s.size() && s[j + 1] == close) { ++j; continue; }
                return j + 1;
            }
        return s.size();
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        const qsizetype e = s.indexOf('\n', i);
        return e < 0 ? s.size() : e + 1;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        const qsizetype e = s.indexOf("*/", i + 2);
        return e < 0 ? s.size() : e + 2;
    }
    return i;
}

// The items of the first select list of `sql` as written, and the first
// table named after its FROM.
QList<QByteArray> selectItems(const QByteArray& sql, QByteArray& table)
{
    static const char* const ends[] = {"from", "where", "group", "order", "union", "limit", "having"};
    QList<QByteArray> items;
    qsizetype start = -1, depth = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const qsizetype past = skipQuoted(sql, i);
        if (past != i) { i = past; continue; }
        const char c = sql[i];
        if (c == '(') ++depth;
        else if (c == ')') --depth;
        else if (depth == 0 && start < 0 && keywordAt(sql, i, "select")) { start = i + 6; i = start; continue; }
        else if (depth == 0 && start >= 0 && c == ',') { items << sql.mid(start, i - start).trimmed(); start = i + 1; }
        else if (depth == 0 && start >= 0 && (c == ';' || std::any_of(std::begin(ends), std::end(ends), [&](const char* w) { return keywordAt(sql, i, w); }))) {
            items << sql.mid(start, i - start).trimmed();
            if (keywordAt(sql, i, "from")) {
                qsizetype j = i + 4;
                while (j < sql.size() && std::isspace(static_cast<unsigned char>(sql[j]))) ++j;
                qsizetype e = j;
                while (e < sql.size() && isWordChar(sql[e])) ++e;
                table = sql.mid(j, e - j);
            }
            return items;
        }
        ++i;
    }
    if (start >= 0) items << sql.mid(start).trimmed();
    return items;
}

// The expression without an alias and without enclosing parentheses.
QByteArray bareExpression(QByteArray e)
{
    e = e.trimmed();
    qsizetype end = e.size();
    while (end > 0 && isWordChar(e[end - 1])) --end;
    if (end > 0 && end < e.size() && std::isspace(static_cast<unsigned char>(e[end - 1]))) {
        qsizetype before = end;
        while (before > 0 && std::isspace(static_cast<unsigned char>(e[before - 1]))) --before;
        if (before >= 2 && keywordAt(e, before - 2, "as")) e = e.left(before - 2).trimmed();
        else if (before > 0 && (e[before - 1] == ')' || isWordChar(e[before - 1]) || e[before - 1] == '\'')) e = e.left(before).trimmed();
    }
    while (e.startsWith('(') && e.endsWith(')')) {
        // Only parentheses that enclose all of it.
        qsizetype depth = 0, i = 0;
        for (; i < e.size(); ++i) {
            const qsizetype past = skipQuoted(e, i);
            if (past != i) { i = past - 1; continue; }
            if (e[i] == '(') ++depth;
            else if (e[i] == ')' && --depth == 0) break;
        }
        if (i != e.size() - 1) break;
        e = e.mid(1, e.size() - 2).trimmed();
    }
    return e;
}

bool declaredAsDate(const char* decl)
{
    const QByteArray type = QByteArray(decl ? decl : "").toUpper();
    return type.contains("DATE") || type.contains("TIME");
}

// An expression whose value is a date-time: a call of getdate(), now() or
// dateadd(), a column of `table` declared as a date-time, the largest or
// smallest of one, or a one-value query of these.
bool isDateExpression(sqlite3* db, QByteArray e, const QByteArray& table, int nesting = 0)
{
    e = bareExpression(e);
    if (nesting < 8 && keywordAt(e, 0, "select")) {
        QByteArray inner;
        const QList<QByteArray> items = selectItems(e, inner);
        return items.size() == 1 && isDateExpression(db, items[0], inner, nesting + 1);
    }
    QByteArray compact = e.toLower();
    compact.replace(' ', "").replace('\t', "").replace('\r', "").replace('\n', "");
    if (compact == "getdate()" || compact == "now()" || compact.startsWith("dateadd(")) return true;
    if ((compact.startsWith("max(") || compact.startsWith("min(")) && compact.endsWith(')'))
        compact = compact.mid(4, compact.size() - 5);
    if (compact.isEmpty() || table.isEmpty() || !std::all_of(compact.begin(), compact.end(), isWordChar)) return false;
    const qsizetype dot = compact.lastIndexOf('.');
    const QByteArray column = dot >= 0 ? compact.mid(dot + 1) : compact;
    const char* decl = nullptr;
    if (sqlite3_table_column_metadata(db, nullptr, table.constData(), column.constData(), &decl, nullptr, nullptr,
                                      nullptr, nullptr) != SQLITE_OK)
        return false;
    return declaredAsDate(decl);
}

}  // namespace

SqliteCursor::SqliteCursor(std::shared_ptr<SqliteSession> session, sqlite3_stmt* stmt, QByteArray kept)
    : m_session(std::move(session)), m_stmt(stmt), m_kept(std::move(kept))
{
    if (m_stmt) m_mutex = sqlite3_db_mutex(sqlite3_db_handle(m_stmt));
    if (m_stmt) describe();
}

void SqliteCursor::describe()
{
    m_describedAt = sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    const int n = sqlite3_column_count(m_stmt);
    m_names.clear();
    m_dateColumn.fill(0, n);
    m_cache.reset(n);
    m_last.assign(std::size_t(n), LastStored());
    QList<QByteArray> items;
    QByteArray table;
    bool itemsRead = false;
    for (int i = 0; i < n; ++i) {
        m_names.append(QString::fromUtf8(sqlite3_column_name(m_stmt, i)));
        const char* decl = sqlite3_column_decltype(m_stmt, i);
        if (decl) {
            m_dateColumn[i] = declaredAsDate(decl);
            continue;
        }
        // An expression is a date only when it is known to give one: a
        // text that merely looks like a stamp stays the text it is.
        if (!itemsRead) {
            items = selectItems(QByteArray(sqlite3_sql(m_stmt)), table);
            itemsRead = true;
        }
        m_dateColumn[i] = items.size() == n && isDateExpression(m_session->db, items[i], table);
    }
}

void SqliteCursor::release()
{
    if (m_stmt) {
        if (m_kept.isNull()) sqlite3_finalize(m_stmt);
        else m_session->giveBack(m_kept, m_stmt);
        m_stmt = nullptr;
    }
}

void SqliteCursor::prefetch()
{
    m_prefetchRow = next();
    m_prefetched = true;
}

bool SqliteCursor::next()
{
    if (m_prefetched) {
        m_prefetched = false;
        return m_prefetchRow;
    }
    if (!m_stmt) return false;
    if (m_session->commandDepth == 0) {
        // Read after the command that opened the cursor: no time-out, and
        // a wait on a lock counts from its own start (the busy handler
        // starts the clock then; asking the clock here cost a list's read
        // a call a row). A stop left from before is cleared; only looked
        // at a row, since a store to it costs more than the look.
        if (m_session->stop.load(std::memory_order_relaxed) != Stop::None) m_session->stop = Stop::None;
        m_session->clockAtWait.store(true, std::memory_order_relaxed);
    }
    const int rc = sqlite3_step(m_stmt);
    if (!m_stepped) {
        m_stepped = true;
        if (sqlite3_stmt_status(m_stmt, SQLITE_STMTSTATUS_REPREPARE, 0) != m_describedAt) describe();
    }
    if (rc == SQLITE_ROW) return true;
    // The last row read: the statement goes at once, so no read snapshot
    // outlives the rows and the write-ahead log can be folded back.
    release();
    if (rc != SQLITE_DONE) m_session->fail(rc);
    return false;
}

Variant SqliteCursor::value(int column) const
{
    if (!m_stmt || column < 0 || column >= m_names.size()) return Variant::Null();
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER: {
        const sqlite3_int64 v = sqlite3_column_int64(m_stmt, column);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return Variant(int(v));
        return Variant(qint64(v));
    }
    case SQLITE_FLOAT: return Variant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        const int n = sqlite3_column_bytes(m_stmt, column);
        const QString text = QString::fromUtf8(p, n);
        if (m_dateColumn[column]) {
            TDateTime dt;
            if (TryStrToDateTime(text, dt)) return Variant(dt);
        }
        return Variant(text);
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(m_stmt, column));
        const int n = sqlite3_column_bytes(m_stmt, column);
        QList<Variant> bytes;
        bytes.reserve(n);
        for (int i = 0; i < n; ++i) bytes.append(Variant(int(p[i])));
        return Variant(bytes);
    }
    default: return Variant::Null();
    }
}

// The usual storage classes read here; the rest (and a date column's text
// that is no stamp) as value() gives them.
QString SqliteCursor::textOf(int column, sqlite3_value* v, int type) const
{
    switch (type) {
    case SQLITE_NULL: return QString();
    case SQLITE_TEXT:
        if (!m_dateColumn[column]) return m_cache.text(column, bytesOf(v));
        break;
    default: break;
    }
    return Cursor::text(column);
}

TGUID SqliteCursor::guidOf(int column, sqlite3_value* v, int type) const
{
    switch (type) {
    case SQLITE_NULL: return TGUID();
    case SQLITE_TEXT: {
        // The stored form is compared with the column's last one (a slot
        // of the general cache would cost more than the parse); other
        // texts are parsed each time.
        const std::string_view b = bytesOf(v);
        bool same = false;
        LastStored* last = b.size() == std::size_t(TGUID::kTextLength)
                               ? lastStored(column, LastStored::Kind::Guid, b, same)
                               : nullptr;
        if (same) return last->guid;
        if (const auto g = TGUID::parseAscii(b.data(), b.size())) {
            if (last) {
                last->guid = *g;
                keepStored(*last, LastStored::Kind::Guid, b);
            }
            return *g;
        }
        break;
    }
    default: break;
    }
    return Cursor::guid(column);
}

Currency SqliteCursor::moneyOf(int column, sqlite3_value* v, int type) const
{
    switch (type) {
    case SQLITE_NULL: return Currency();
    case SQLITE_FLOAT: return Currency::fromDouble(sqlite3_value_double(v));
    case SQLITE_INTEGER: return Currency::fromInt(sqlite3_value_int64(v));
    default: break;
    }
    return Cursor::money(column);
}

TDateTime SqliteCursor::dateTimeOf(int column, sqlite3_value* v, int type) const
{
    switch (type) {
    case SQLITE_NULL: return TDateTime();
    case SQLITE_TEXT: {
        const std::string_view b = bytesOf(v);
        bool same = false;
        LastStored* last = lastStored(column, LastStored::Kind::DateTime, b, same);
        if (same) return last->stamp;
        TDateTime dt;
        if (!TryUtf8ToDateTime(b, dt)) break;
        if (last) {
            last->stamp = dt;
            keepStored(*last, LastStored::Kind::DateTime, b);
        }
        return dt;
    }
    default: break;
    }
    return Cursor::dateTime(column);
}

int SqliteCursor::integerOf(int column, sqlite3_value* v, int type) const
{
    switch (type) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER: {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()) return int(i);
        break;
    }
    default: break;
    }
    return Cursor::integer(column);
}

QString SqliteCursor::text(int column) const
{
    const Column c(*this, column);
    return textOf(column, c.value(), typeOf(c.value()));
}
TGUID SqliteCursor::guid(int column) const
{
    const Column c(*this, column);
    return guidOf(column, c.value(), typeOf(c.value()));
}
Currency SqliteCursor::money(int column) const
{
    const Column c(*this, column);
    return moneyOf(column, c.value(), typeOf(c.value()));
}
TDateTime SqliteCursor::dateTime(int column) const
{
    const Column c(*this, column);
    return dateTimeOf(column, c.value(), typeOf(c.value()));
}
int SqliteCursor::integer(int column) const
{
    const Column c(*this, column);
    return integerOf(column, c.value(), typeOf(c.value()));
}

qsizetype SqliteCursor::unitsOf(int column, std::string_view b, TextUnits& units) const
{
    bool same = false;
    LastStored* last = lastStored(column, LastStored::Kind::Units, b, same);
    if (same) return units.append(QStringView(last->units));
    const qsizetype n = units.appendUtf8(b);
    if (last) {
        last->units.assign(units.data() + units.size() - n, std::size_t(n));
        keepStored(*last, LastStored::Kind::Units, b);
    }
    return n;
}

void SqliteCursor::readRow(const TypedRead* reads, int count) const
{
    const RowRead row(this);
    // Without a statement every column reads as NULL: no column is there.
    const unsigned columns = m_stmt ? unsigned(m_names.size()) : 0;
    for (int i = 0; i < count; ++i) {
        const TypedRead& r = reads[i];
        sqlite3_value* v = unsigned(r.column) < columns ? sqlite3_column_value(m_stmt, r.column) : nullptr;
        const int type = typeOf(v);
        switch (r.kind) {
        case TypedRead::Kind::Text:
            // A NULL (most of a record's optional texts) empties the text
            // in line.
            if (type == SQLITE_NULL) static_cast<QString*>(r.out)->clear();
            else *static_cast<QString*>(r.out) = textOf(r.column, v, type);
            break;
        case TypedRead::Kind::Guid: *static_cast<TGUID*>(r.out) = guidOf(r.column, v, type); break;
        case TypedRead::Kind::Money: *static_cast<Currency*>(r.out) = moneyOf(r.column, v, type); break;
        case TypedRead::Kind::DateTime: *static_cast<TDateTime*>(r.out) = dateTimeOf(r.column, v, type); break;
        case TypedRead::Kind::Integer: *static_cast<int*>(r.out) = integerOf(r.column, v, type); break;
        case TypedRead::Kind::Units: {
            // A stored text decoded straight into the reader's buffer; a
            // stamp's text, and other storage classes, as text() reads them.
            int& length = *static_cast<int*>(r.out);
            if (type == SQLITE_NULL) length = 0;
            else if (type == SQLITE_TEXT && !m_dateColumn[r.column]) length = int(unitsOf(r.column, bytesOf(v), *r.units));
            else length = int(r.units->append(textOf(r.column, v, type)));
            break;
        }
        case TypedRead::Kind::Bool: {
            int& flag = *static_cast<int*>(r.out);
            if (type == SQLITE_NULL) flag = 0;
            else if (type == SQLITE_INTEGER) flag = sqlite3_value_int64(v) != 0;
            else flag = boolean(r.column);
            break;
        }
        }
    }
}

// --- the session apart ---------------------------------------------------------

// The connection the lists of a log-in read apart on (SqliteEngine::
// queryApart), kept for the next list once a list is done with it. Opening
// one (the file, its write-ahead index, the book's checks) costs a list a
// few milliseconds of the window's wait before its first screen, a tenth of
// the longest wait of a million rows' first screen; so the log-in has it
// opened ahead on a thread of its own (prepare) and the first list takes it
// ready. A list that comes while it is being opened waits for that opening,
// and what the opening raised is that list's error, as if it had opened the
// connection itself. Once the log-in has asked for one ahead, a list that
// takes the last free connection and still reads on two seconds later has
// the next one opened meanwhile: a list opened while it reads would
// otherwise open its own in the window's wait. Not at once: that opening
// would take its processor time from the first screen of the list that is
// just being shown, where the machine has a core or less for the program.
// Nor after a quarter of a second, as it was: most lists (120,003 basic-data
// records) are read whole within two seconds, and their connection is free
// again by then; opened beside their read, the spare took some 8 ms of the
// read's core on a loaded machine for a list that seldom came.
//
// A connection opened on one thread is read on another, never by two at
// once: the opening hands it over under the lock, a reader holds it alone
// until it lets it go (its cursor's reference), and a kept one is touched
// only while no reader holds it. A kept connection whose file has gone
// since (removed, renamed or replaced) is let go: the next list opens the
// file anew and finds it missing, as it would have without one kept.
class SqliteApart {
public:
    ~SqliteApart() { shutDown(); }

    // Starts opening a connection on the thread, unless one is kept free or
    // being opened, or an opening's failure still waits for its reader;
    // returns at once.
    void prepare(const QString& file, int timeoutSeconds)
    {
        std::lock_guard g(m_lock);
        m_ahead = true;
        if (m_shut || m_opening || m_failed) return;
        dropMoved();
        if (isFree(m_kept) || m_spare) return;
        startOpening(file, timeoutSeconds);
    }

    // A connection for a reader, who holds it until it lets go of it: one
    // kept free (waiting for the opening under way), else one opened now.
    // Raises what the opening ahead raised, or the opening's here.
    std::shared_ptr<SqliteSession> take(const QString& file, int timeoutSeconds)
    {
        {
            std::unique_lock g(m_lock);
            // An opening that waits for its moment is wanted now.
            m_wanted = true;
            m_settled.notify_all();
            m_settled.wait(g, [this] { return !m_opening; });
            m_wanted = false;
            if (m_failed) std::rethrow_exception(std::exchange(m_failed, nullptr));
            dropMoved();
            // The one read last is taken again while free; a reader still
            // holds it otherwise, and keeps it until it ends.
            if (!isFree(m_kept) && m_spare) m_kept = std::move(m_spare);
            if (isFree(m_kept)) {
                std::shared_ptr<SqliteSession> session = m_kept;
                openNextAhead(file, timeoutSeconds);
                return session;
            }
        }
        auto session = std::make_shared<SqliteSession>();
        session->open(file, timeoutSeconds, true);
        std::lock_guard g(m_lock);
        if (!m_shut) {
            m_kept = session;
            openNextAhead(file, timeoutSeconds);
        }
        return session;
    }

    // Stops an opening under way (its wait on a lock) and waits for its
    // thread; closes the connections kept (one a reader holds closes when
    // its reader ends). Nothing is opened afterwards.
    void shutDown()
    {
        std::thread ending;
        std::shared_ptr<SqliteSession> kept, spare;
        {
            std::lock_guard g(m_lock);
            m_shut = true;
            // Not sqlite3_interrupt: the opening may close the handle at any
            // moment. Its steps are a few short statements; only a wait on
            // a lock can last, and the busy handler looks at this.
            if (m_opening) m_opening->cancel = true;
            ending = std::move(m_worker);
            kept = std::move(m_kept);
            spare = std::move(m_spare);
            m_failed = nullptr;
            m_settled.notify_all();
        }
        if (ending.joinable()) ending.join();
    }

private:
    // No reader holds it (`m_lock` held). A reader's last use of the
    // connection comes before the count it let go of is seen here.
    static bool isFree(const std::shared_ptr<SqliteSession>& session)
    {
        if (!session || session.use_count() != 1) return false;
        std::atomic_thread_fence(std::memory_order_acquire);
        return true;
    }
    static bool hasMoved(SqliteSession& session)
    {
        int moved = 0;
        return sqlite3_file_control(session.db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved;
    }
    // Lets go of the free connections whose file has gone (`m_lock` held).
    void dropMoved()
    {
        if (isFree(m_kept) && hasMoved(*m_kept)) m_kept.reset();
        if (m_spare && hasMoved(*m_spare)) m_spare.reset();
    }
    // The next reader's connection, opened ahead once this one's reader
    // has held it a while (a long list still reading), where the
    // log-in asks for them ahead and none is kept or being opened (`m_lock`
    // held).
    void openNextAhead(const QString& file, int timeoutSeconds)
    {
        if (m_ahead && !m_shut && !m_opening && !m_spare) startOpening(file, timeoutSeconds, true);
    }
    // `m_lock` held; none being opened. `beside`: after kBesideReaderMs, or
    // when a reader wants it, and only while no connection is free then.
    void startOpening(const QString& file, int timeoutSeconds, bool beside = false)
    {
        if (m_worker.joinable()) m_worker.join();  // it has ended
        m_opening = std::make_shared<SqliteSession>();
        m_worker = std::thread([this, file, timeoutSeconds, beside, opening = m_opening]() mutable {
            // Out of the thread's hands by the time the lock is let go: a
            // reference left here would make the connection look held.
            std::shared_ptr<SqliteSession> session = std::move(opening);
            if (beside) {
                std::unique_lock g(m_lock);
                m_settled.wait_for(g, std::chrono::milliseconds(kBesideReaderMs), [this] { return m_shut || m_wanted; });
                if (m_shut || isFree(m_kept) || m_spare) {
                    m_opening.reset();
                    m_settled.notify_all();
                    return;
                }
            }
            std::exception_ptr failed;
            try {
                session->open(file, timeoutSeconds, true);
            } catch (...) {
                failed = std::current_exception();
            }
            std::lock_guard g(m_lock);
            m_opening.reset();
            if (!m_shut) {
                if (failed) m_failed = failed;
                else if (!m_kept) m_kept = std::move(session);
                else if (!m_spare) m_spare = std::move(session);
            }
            m_settled.notify_all();
        });
    }

    std::mutex m_lock;
    std::condition_variable m_settled;
    std::thread m_worker;
    std::shared_ptr<SqliteSession> m_opening;  // on the thread now
    // The connection taken last (a reader may hold it still), and one
    // opened ahead beside it, which no reader has held yet.
    std::shared_ptr<SqliteSession> m_kept, m_spare;
    std::exception_ptr m_failed;  // the opening's, for the next reader
    bool m_ahead = false;  // asked to open connections ahead
    bool m_wanted = false;  // a reader waits for the opening
    bool m_shut = false;
    // Past a list's first screen (its aim is a tenth of a second) and past
    // the whole read of most lists: only a long read has the next list's
    // connection opened beside it. A list that comes sooner wakes the
    // opening (m_wanted) and waits for it as for its own.
    static constexpr int kBesideReaderMs = 2000;
};

// --- engine and kind -----------------------------------------------------------

class SqliteEngine : public Engine {
public:
    SqliteEngine() : m_session(std::make_shared<SqliteSession>()) {}
    void open(const QString& target, int timeoutSeconds) override { m_session->open(target, timeoutSeconds); }
    void close() override
    {
        closeApart();
        m_session = std::make_shared<SqliteSession>();
    }
    void interrupt() override { m_session->interrupt(); }
    void clearInterrupt() override { m_session->cancel = false; }
    int execute(const QString& batch, int timeoutSeconds) override
    {
        requireOpen();
        return m_session->runBatch(batch, timeoutSeconds);
    }
    std::unique_ptr<Cursor> query(const QString& batch, int timeoutSeconds) override
    {
        requireOpen();
        return m_session->runQuery(batch, timeoutSeconds);
    }
    // On a connection of its own to the file: a read snapshot held while a
    // list is read on would keep a save of this engine's connection from
    // taking the write lock once another user has written (SQLite cannot
    // raise a stale snapshot to a writer), and the save's rows would show up
    // in the list half-way. The connection, once no reader holds it, serves
    // the next one (SqliteApart).
    std::unique_ptr<Cursor> queryApart(const QString& batch, int timeoutSeconds) override
    {
        requireOpen();
        return m_apart->take(m_session->file, timeoutSeconds)->runQuery(batch, timeoutSeconds);
    }
    void prepareApart(int timeoutSeconds) override
    {
        if (m_session->db) m_apart->prepare(m_session->file, timeoutSeconds);
    }
    void closeApart() override
    {
        m_apart->shutDown();
        m_apart = std::make_unique<SqliteApart>();
    }
    void beginWrite(int timeoutSeconds) override
    {
        requireOpen();
        m_session->beginWrite(timeoutSeconds);
    }
    void rollback() override
    {
        if (m_session->db) m_session->rollback();
    }

private:
    void requireOpen() const
    {
        if (!m_session->db)
            throw DbError(QStringLiteral("Operation is not allowed when the object is closed."), DbErrorKind::Closed);
    }
    std::shared_ptr<SqliteSession> m_session;
    std::unique_ptr<SqliteApart> m_apart = std::make_unique<SqliteApart>();
};

class SqliteKind : public EngineKind {
public:
    QString name() const override { return QStringLiteral("SQLite"); }
    std::optional<QString> target(const QString& connectionString) const override
    {
        if (!connectionString.startsWith(QLatin1String("LITE:"), Qt::CaseInsensitive)) return std::nullopt;
        return connectionString.mid(5);
    }
    std::unique_ptr<Engine> createEngine() const override { return std::make_unique<SqliteEngine>(); }
    const SqlLiterals& literals() const override { return sqliteLiterals(); }

    void createDatabase(const QString& target) const override
    {
        if (target.isEmpty()) throw DbError(QStringLiteral("No account-book file was given."), DbErrorKind::NotFound);
        // NewOnly creates the file only when none is there, in one step, so
        // an existing book is never written over.
        QFile f(target);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kBookFileMode)) {
            if (QFileInfo::exists(target))
                throw DbError(QStringLiteral("The file \"%1\" exists already; a new account book is never written over a file.")
                                  .arg(target));
            throw DbError(QStringLiteral("Cannot create the account book \"%1\" (%2).").arg(target, f.errorString()),
                          DbErrorKind::NotFound);
        }
        f.close();
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray id = "PRAGMA application_id=" + QByteArray::number(kBookApplicationId);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, id.constData(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        const QString text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        if (rc != SQLITE_OK) {
            dropDatabase(target);
            throw DbError(QStringLiteral("Cannot create the account book \"%1\" (%2).").arg(target, text));
        }
    }

    void dropDatabase(const QString& target) const override
    {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(target + QLatin1String(suffix));
    }
};

}  // namespace

void setBusyWaiter(BusyWaiter waiter)
{
    std::lock_guard g(waiterLock());
    busyWaiter() = std::move(waiter);
}

const EngineKind& sqliteEngineKind()
{
    static const SqliteKind kind;
    return kind;
}

std::optional<double> sqliteLiteralReal(std::string_view digits)
{
    // SQLite's reading step by step: the significand takes digits while it
    // stays below its limit (later integer digits shift the point, later
    // fraction digits are dropped), trailing zeros of a fraction are taken
    // off again, and the power of ten left divides or multiplies in long
    // double before the result is rounded to a double.
    constexpr qint64 kLargest = std::numeric_limits<qint64>::max();
    qint64 s = 0;
    int d = 0;
    size_t i = 0;
    const size_t n = digits.size();
    bool any = false;
    for (; i < n && digits[i] >= '0' && digits[i] <= '9'; ++i) {
        any = true;
        s = s * 10 + (digits[i] - '0');
        if (s >= (kLargest - 9) / 10) {
            for (++i; i < n && digits[i] >= '0' && digits[i] <= '9'; ++i) ++d;
            break;
        }
    }
    if (i < n && digits[i] == '.') {
        for (++i; i < n && digits[i] >= '0' && digits[i] <= '9'; ++i) {
            any = true;
            if (s < (kLargest - 9) / 10) {
                s = s * 10 + (digits[i] - '0');
                --d;
            }
        }
    }
    if (!any || i != n) return std::nullopt;
    if (s == 0) return 0.0;
    int e = d < 0 ? -d : d;
    const bool divide = d < 0;
    while (e > 0) {
        if (!divide) {
            if (s >= kLargest / 10) break;
            s *= 10;
        } else {
            if (s % 10 != 0) break;
            s /= 10;
        }
        --e;
    }
    if (e == 0) return double(s);
    if (e > 307) return std::nullopt;
    long double scale = 1.0;
    while (e % 22) {
        scale *= 1.0e+1L;
        e -= 1;
    }
    while (e > 0) {
        scale *= 1.0e+22L;
        e -= 22;
    }
    return divide ? double(static_cast<long double>(s) / scale) : double(static_cast<long double>(s) * scale);
}

}  // namespace plat::db
