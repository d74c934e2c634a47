#include "db/PostgresEngine.h"

#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <QVector>

#include <libpq-fe.h>

#include "core/DateTime.h"
#include "db/ColumnCache.h"
#include "db/Engine.h"
#include "db/Routines.h"
#include "db/RoundTrips.h"
#include "db/SqlLexer.h"
#include "db/StatementShape.h"
#include "db/StatementTranslator.h"

namespace plat::db {

namespace {

// The requests this thread's sessions sent (serverRoundTrips).
thread_local uint64_t t_roundTrips = 0;

// --- libpq, loaded with the first PostgreSQL book ------------------------------

// The client library and what it draws in (TLS, Kerberos, LDAP) are loaded
// when a server's book is first opened rather than by every start of the
// program, most of which open an embedded book only.
#define ZELVO_LIBPQ_FUNCTIONS(X) \
    X(PQcancel) X(PQclear) X(PQcmdStatus) X(PQcmdTuples) X(PQconnectPoll) X(PQconnectStartParams) \
    X(PQconnectdbParams) X(PQconsumeInput) X(PQenterPipelineMode) X(PQerrorMessage) X(PQescapeIdentifier) \
    X(PQexec) X(PQexitPipelineMode) X(PQfinish) X(PQflush) X(PQfname) X(PQfreeCancel) X(PQfreemem) X(PQftype) \
    X(PQgetCancel) X(PQgetResult) X(PQgetisnull) X(PQgetlength) X(PQgetvalue) X(PQisBusy) X(PQnfields) \
    X(PQntuples) X(PQparameterStatus) X(PQpipelineSync) X(PQputCopyEnd) X(PQresultErrorField) \
    X(PQresultErrorMessage) X(PQresultStatus) X(PQsendPrepare) X(PQsendQuery) X(PQsendQueryParams) \
    X(PQsendQueryPrepared) X(PQsetNoticeProcessor) X(PQsetnonblocking) X(PQsocket) X(PQstatus) \
    X(PQtransactionStatus)

struct LibPq {
#define ZELVO_LIBPQ_MEMBER(name) decltype(&::name) name = nullptr;
    ZELVO_LIBPQ_FUNCTIONS(ZELVO_LIBPQ_MEMBER)
#undef ZELVO_LIBPQ_MEMBER
};

// The loaded library; a library that is missing or lacks a call is an
// error of the first connection (and is looked for again by the next).
const LibPq& pq()
{
    static const LibPq lib = [] {
        const auto missing = [](const QString& what) {
            return DbError(QStringLiteral("The PostgreSQL client library cannot be used: %1").arg(what),
                           DbErrorKind::NoEngine);
        };
        void* handle = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
        if (!handle) throw missing(QString::fromLocal8Bit(dlerror()));
        LibPq loaded;
#define ZELVO_LIBPQ_LOAD(name)                                                        \
    loaded.name = reinterpret_cast<decltype(loaded.name)>(dlsym(handle, #name));   \
    if (!loaded.name) throw missing(QStringLiteral(#name));
        ZELVO_LIBPQ_FUNCTIONS(ZELVO_LIBPQ_LOAD)
#undef ZELVO_LIBPQ_LOAD
        return loaded;
    }();
    return lib;
}
#undef ZELVO_LIBPQ_FUNCTIONS

// --- the login of "SRV:" addresses ---------------------------------------------

std::mutex& defaultsLock()
{
    static std::mutex m;
    return m;
}
ServerDefaults& defaultsValue()
{
    static ServerDefaults d;
    return d;
}

// The book-wide lock a write transaction takes first (an advisory lock of
// the book's database, released when the transaction ends). A transaction
// that names the resources it needs first (sp_getapplock) holds the book's
// lock shared and those resources, alone or shared as it names them: such
// transactions wait only for one another's resources and for the writes
// that hold the whole book (a closing, an upgrade, any write that names
// nothing).
constexpr const char* kBegin = "BEGIN";
constexpr const char* kTakeBookLock = "SELECT pg_advisory_xact_lock(7386097216398161263)";
constexpr const char* kShareBookLock = "SELECT pg_advisory_xact_lock_shared(7386097216398161263)";
// The space of the named resources' locks: two 32-bit keys, apart from the
// book lock's single 64-bit one.
constexpr qint32 kResourceLockSpace = 0x5A4C4B31;
// The book's turn to open a list's connection (a session's advisory lock,
// apart from the book lock and the resources' space): a connection that is
// still logging in holds its place on the server long before anyone's count
// of the server's sessions shows it (seconds on a busy server), so the
// users' lists that counted the same free connections at once and each
// opened one filled the server under the next log-ins. Holding the turn
// from the count until the connection is in, one list of the book opens
// one at a time and every count sees the connections opened before it.
constexpr const char* kOpeningTurn = "7386097216398161264";

// A resource's lock key: FNV-1a of its name without case, the same in every
// program that opens the book. Two names of one key only wait for each
// other needlessly.
qint32 resourceLockKey(const QByteArray& resource)
{
    quint32 h = 2166136261u;
    for (char ch : QString::fromUtf8(resource).toLower().toUtf8()) {
        h ^= quint32(static_cast<unsigned char>(ch));
        h *= 16777619u;
    }
    return qint32(h);
}

// Unknown and numeric type identities of the server's catalogue.
enum : Oid {
    kBoolOid = 16,
    kByteaOid = 17,
    kInt8Oid = 20,
    kInt2Oid = 21,
    kInt4Oid = 23,
    kOidOid = 26,
    kFloat4Oid = 700,
    kFloat8Oid = 701,
    kDateOid = 1082,
    kTimestampOid = 1114,
    kTimestampTzOid = 1184,
    kNumericOid = 1700,
    kUuidOid = 2950,
};

// --- addresses -------------------------------------------------------------------

struct ServerAddress {
    QString host;
    QString port;
    QString database;
    QString user;
    QString password;
    QString appName;

    // How messages name the book: never with the login.
    QString describe() const
    {
        const QString server = port.isEmpty() ? host : host + QLatin1Char(':') + port;
        return QStringLiteral("\"%1\" on the server %2").arg(database, server);
    }
};

void splitServer(const QString& server, ServerAddress& a)
{
    // "host,port": SQL Server's way of giving the port with the server.
    const int comma = int(server.indexOf(QLatin1Char(',')));
    a.host = (comma < 0 ? server : server.left(comma)).trimmed();
    a.port = comma < 0 ? QString() : server.mid(comma + 1).trimmed();
}

// The key=value pairs of an ADO connection string: keys without case,
// values plain up to the next ";" or quoted with " or ' (the quote doubled
// inside), as the connection builder quotes them.
QList<std::pair<QString, QString>> connectionPairs(const QString& s)
{
    QList<std::pair<QString, QString>> out;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        while (i < n && (s[i].isSpace() || s[i] == QLatin1Char(';'))) ++i;
        if (i >= n) break;
        const int eq = int(s.indexOf(QLatin1Char('='), i));
        if (eq < 0) break;
        const QString key = s.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        while (i < n && s[i] == QLatin1Char(' ')) ++i;
        QString value;
        if (i < n && (s[i] == QLatin1Char('"') || s[i] == QLatin1Char('\''))) {
            const QChar quote = s[i++];
            while (i < n) {
                if (s[i] == quote) {
                    if (i + 1 < n && s[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += s[i++];
            }
            while (i < n && s[i] != QLatin1Char(';')) ++i;
        } else {
            int semi = int(s.indexOf(QLatin1Char(';'), i));
            if (semi < 0) semi = n;
            value = s.mid(i, semi - i).trimmed();
            i = semi;
        }
        out.append({key, value});
    }
    return out;
}

bool isServerConnectionString(const QString& s)
{
    const auto pairs = connectionPairs(s.left(64));
    return !pairs.isEmpty() && pairs.first().first == u"provider" &&
           pairs.first().second.startsWith(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive);
}

ServerAddress parseTarget(const QString& target)
{
    ServerAddress a;
    if (isServerConnectionString(target)) {
        QString dataSource, networkAddress;
        for (const auto& [key, value] : connectionPairs(target)) {
            if (key == u"data source" || key == u"server") dataSource = value;
            else if (key == u"network address") networkAddress = value;
            else if (key == u"initial catalog" || key == u"database") a.database = value;
            else if (key == u"user id" || key == u"uid") a.user = value;
            else if (key == u"password" || key == u"pwd") a.password = value;
            else if (key == u"application name") a.appName = value;
        }
        splitServer(networkAddress.isEmpty() ? dataSource : networkAddress, a);
        return a;
    }
    // The server text of "SRV:server[,port][|database]".
    const ServerDefaults defaults = serverDefaults();
    const int bar = int(target.indexOf(QLatin1Char('|')));
    splitServer(bar < 0 ? target : target.left(bar), a);
    a.database = bar < 0 ? defaults.database : target.mid(bar + 1).trimmed();
    a.user = defaults.user;
    a.password = defaults.password;
    return a;
}

// The zone a session reads the server's clock in: this machine's. The
// server stamps rows with getdate() (their EstablishTime, the on-line
// times) that the program holds against its own local dates - the business
// date's day, week and month ranges, the dates it shows - as SQLite's
// getdate() is this machine's local time; a server kept in UTC would stamp
// a log-in at 07:00 in Shanghai as one of the day before. A zone libpq is
// told of (PGTZ) stays the one asked for; a machine whose zone Qt cannot
// name keeps the server's.
// The zone goes by its name with the log-in itself, costing no round trip.
// A server whose zone files lack the name (older than this machine's, or a
// zone of the machine's own) refuses the whole log-in for it; the session
// is then given the zone's offset from UTC as it stands now, and the
// reason noted once per server and zone (the offset does not follow a
// summer-time change during the session).
class SessionZone {
public:
    // The session's option for the server at `a`: by name, or by offset
    // where that server refused the name.
    static QString option(const ServerAddress& a)
    {
        const QString zone = machineZone();
        if (zone.isEmpty()) return {};
        const QString named = QStringLiteral(" -c TimeZone=") + escaped(zone);
        std::lock_guard lock(s_mutex);
        return s_refused().contains(key(a, zone)) ? QStringLiteral(" -c TimeZone=") + offsetForm() : named;
    }
    // Whether `refusal` is the server at `a` refusing the zone's name a
    // log-in gave it: then the server's sessions go by the offset from now
    // on, and why is noted once. Two log-ins refused at once both go on.
    static bool refusedName(const ServerAddress& a, const QString& refusal)
    {
        const QString zone = machineZone();
        // The parameter's name and the value stay as they are in every
        // language of the server's messages.
        if (zone.isEmpty() || !refusal.contains(QLatin1String("\"TimeZone\"")) || !refusal.contains(zone)) return false;
        {
            std::lock_guard lock(s_mutex);
            if (!s_refused().insert(key(a, zone)).second) return true;
        }
        qWarning().noquote() << QStringLiteral("服务器 %1 不认识本机的时区 %2 (%3); 会话改按本机现在与 UTC 的时差 %4 读服务器的时钟, "
                                               "夏令时变更后请重新登录")
                                    .arg(a.port.isEmpty() ? a.host : a.host + QLatin1Char(':') + a.port, zone, refusal, offsetForm());
        return true;
    }

private:
    static QString machineZone()
    {
        if (qEnvironmentVariableIsSet("PGTZ")) return {};
        return QString::fromUtf8(QTimeZone::systemTimeZoneId());
    }
    static QString escaped(QString zone)
    {
        return zone.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char(' '), QStringLiteral("\\ "));
    }
    // The machine's offset from UTC now as a POSIX zone: "<+08>-08" for
    // 8 hours east, "<+0545>-05:45", "<-03>+03" (POSIX counts the hours
    // west of Greenwich).
    static QString offsetForm()
    {
        const int offset = QDateTime::currentDateTime().offsetFromUtc();
        const int minutes = std::abs(offset) / 60;
        const QString h = QStringLiteral("%1").arg(minutes / 60, 2, 10, QLatin1Char('0'));
        const QString m = QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
        const bool whole = minutes % 60 == 0;
        const QString east = offset < 0 ? QStringLiteral("-") : QStringLiteral("+");
        const QString west = offset < 0 ? QStringLiteral("+") : QStringLiteral("-");
        return QLatin1Char('<') + east + h + (whole ? QString() : m) + QLatin1Char('>') + west + h +
               (whole ? QString() : QLatin1Char(':') + m);
    }
    static QString key(const ServerAddress& a, const QString& zone) { return a.host + QLatin1Char(':') + a.port + QLatin1Char('|') + zone; }
    static std::set<QString>& s_refused()
    {
        static std::set<QString> refused;
        return refused;
    }
    static inline std::mutex s_mutex;
};

// The connection parameters of libpq, each value one parameter.
class ConnectParams {
public:
    ConnectParams(const ServerAddress& a, const QString& database)
    {
        add("host", a.host);
        add("port", a.port);
        add("dbname", database);
        add("user", a.user);
        add("password", a.password);
        add("application_name", a.appName);
        add("fallback_application_name", QStringLiteral("Zelvo"));
        add("client_encoding", QStringLiteral("UTF8"));
        // Backslashes in quoted literals are ordinary characters; date-times
        // come back in the ISO form the reader expects.
        add("options", QStringLiteral("-c standard_conforming_strings=on -c DateStyle=ISO,YMD") + SessionZone::option(a));
        // A server on this machine is not asked for an encrypted channel
        // first: on loopback there is nothing to protect on the way, and a
        // server that refuses costs every log-in a round trip. Where the
        // settings ask for one (libpq's PGSSLMODE, PGGSSENCMODE, a service
        // entry) they decide as ever; any other server is asked as libpq
        // asks by default.
        if (onThisMachine(a.host)) {
            if (qEnvironmentVariableIsEmpty("PGSSLMODE") && qEnvironmentVariableIsEmpty("PGREQUIRESSL") &&
                qEnvironmentVariableIsEmpty("PGSERVICE"))
                add("sslmode", QStringLiteral("disable"));
            if (qEnvironmentVariableIsEmpty("PGGSSENCMODE") && qEnvironmentVariableIsEmpty("PGSERVICE"))
                add("gssencmode", QStringLiteral("disable"));
        }
        for (const QByteArray& k : m_keys) m_keyPtrs.push_back(k.constData());
        for (const QByteArray& v : m_values) m_valuePtrs.push_back(v.constData());
        m_keyPtrs.push_back(nullptr);
        m_valuePtrs.push_back(nullptr);
    }
    const char* const* keys() const { return m_keyPtrs.data(); }
    const char* const* values() const { return m_valuePtrs.data(); }

private:
    // The loopback names and addresses (a socket folder is never encrypted).
    static bool onThisMachine(const QString& host)
    {
        const QString h = host.trimmed().toLower();
        return h == u"localhost" || h == u"::1" || h.startsWith(QLatin1String("127."));
    }
    void add(const char* key, const QString& value)
    {
        if (value.isEmpty()) return;
        m_keys.push_back(QByteArray(key));
        m_values.push_back(value.toUtf8());
    }
    std::vector<QByteArray> m_keys, m_values;
    std::vector<const char*> m_keyPtrs, m_valuePtrs;
};

void ignoreNotice(void*, const char*) {}

QString oneLine(const char* text)
{
    return QString::fromUtf8(text).simplified();
}

struct ResultDeleter {
    void operator()(PGresult* r) const { pq().PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// --- statements of a fixed shape -------------------------------------------------

// A statement as it goes to the server: as text, or as the statement
// prepared from its shape with the literals as values.
struct Piece {
    QByteArray sql;
    // The text with its literals as $1..$n, their types (0: the server
    // infers it, as it infers a quoted literal's) and the literals' values;
    // the key names the shape with its types. Empty when the statement is
    // not one the session prepares.
    QByteArray shape;
    QByteArray key;
    QVector<Oid> types;
    QList<QByteArray> values;
    QByteArray name;     // the prepared statement that runs it
    bool plain = false;  // known to be one statement of the session's own
    bool reads = false;  // reads: prepared only beside writes
};

// Fills the piece's shape when the statement is a write the session may
// prepare: an insert, update or delete that gives no rows (or a select,
// prepared only where it runs in a batch of writes). Every value gets the
// type the server gives its literal (0: the server infers it, as it infers
// a quoted literal's).
void shapeWrite(Piece& p, const StatementShape& shape)
{
    QVector<Oid> types;
    QList<QByteArray> values;
    types.reserve(shape.values.size());
    values.reserve(shape.values.size());
    for (const ShapedValue& v : shape.values) {
        switch (v.kind) {
        case ShapedValue::Integer: types.append(kInt4Oid); break;
        case ShapedValue::BigInteger: types.append(kInt8Oid); break;
        case ShapedValue::Decimal: types.append(kNumericOid); break;
        case ShapedValue::Timestamp: types.append(kTimestampOid); break;
        case ShapedValue::Text: types.append(0); break;
        case ShapedValue::Null:
        case ShapedValue::Blob: qFatal("a PostgreSQL shape holds a value of SQLite's forms");
        }
        // A string of its own, ended by a zero as the server's library
        // reads it (a shape's values may be the statement's bytes).
        values.append(v.value.isDetached() ? v.value : QByteArray(v.value.constData(), v.value.size()));
    }
    p.shape = shape.text;
    p.key = p.shape;
    p.key += '\0';
    // The types as they are in memory: the key is only compared.
    p.key.append(reinterpret_cast<const char*>(types.constData()), qsizetype(types.size() * sizeof(Oid)));
    p.types = std::move(types);
    p.values = std::move(values);
    p.reads = shape.reads;
}

void shapeWrite(Piece& p)
{
    if (const std::optional<StatementShape> shape = shapeStatement(p.sql, SqlTarget::Postgres)) shapeWrite(p, *shape);
}

// Whether a statement changes the book's tables (or other objects).
bool changesSchema(const QByteArray& sql)
{
    qsizetype i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    for (const char* word : {"create", "alter", "drop"}) {
        const qsizetype n = qsizetype(std::strlen(word));
        if (sql.size() - i > n && qstrnicmp(sql.constData() + i, word, n) == 0 &&
            std::isspace(static_cast<unsigned char>(sql[i + n])))
            return true;
    }
    return false;
}

// Whether a statement not prepared may go in a pipeline beside prepared
// ones: one statement (the pipeline runs each on its own) of a kind that
// runs inside the batch's transaction as it would in the text.
bool pipelineStatement(const QByteArray& sql)
{
    const QString text = QString::fromUtf8(sql);
    const QList<Token> tokens = tokenizeSql(text, true);
    bool first = true;
    for (const Token& t : tokens) {
        if (t.type == TokenType::Space || t.type == TokenType::Comment) continue;
        if (first) {
            first = false;
            if (!(wordIs(text, t, "select") || wordIs(text, t, "insert") || wordIs(text, t, "update") ||
                  wordIs(text, t, "delete") || wordIs(text, t, "with")))
                return false;
        }
        if (t.type == TokenType::Symbol && text[t.pos] == QLatin1Char(';')) return false;
    }
    return !first;
}

// --- literals --------------------------------------------------------------------

class PostgresLiterals : public SqlLiterals {
public:
    // Typed, so that a date-time compares and computes as one wherever it
    // stands (a bare quoted text would be taken for text in a select list).
    QString dateTime(TDateTime dt) const override { return QStringLiteral("TIMESTAMP ") + SqlLiterals::dateTime(dt); }
    QString binary(const QByteArray& bytes) const override
    {
        return QStringLiteral("'\\x") + QString::fromLatin1(bytes.toHex().toUpper()) + QStringLiteral("'::bytea");
    }
};

const SqlLiterals& postgresLiterals()
{
    static const PostgresLiterals forms;
    return forms;
}

// --- values read ----------------------------------------------------------------

int digits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// "yyyy-mm-dd[ hh:mm:ss[.ffffff]][+zz]" as the server writes it in the ISO
// style; false for anything else (infinity, dates before Christ).
bool parseStamp(const char* p, int n, TDateTime& out)
{
    if (n < 10 || p[4] != '-' || p[7] != '-') return false;
    const int y = digits(p, 4), m = digits(p + 5, 2), d = digits(p + 8, 2);
    if (y < 1 || m < 1 || d < 1) return false;
    int h = 0, mi = 0, s = 0, ms = 0;
    if (n > 10) {
        if (n < 19 || p[10] != ' ' || p[13] != ':' || p[16] != ':') return false;
        h = digits(p + 11, 2);
        mi = digits(p + 14, 2);
        s = digits(p + 17, 2);
        if (h < 0 || mi < 0 || s < 0) return false;
        int i = 19;
        if (i < n && p[i] == '.') {
            int frac = 0, places = 0;
            for (++i; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
                if (places < 6) {
                    frac = frac * 10 + (p[i] - '0');
                    ++places;
                }
            }
            while (places < 6) {
                frac *= 10;
                ++places;
            }
            // Stored stamps carry milliseconds only; finer parts (of
            // expressions) are cut, never carried into the next second.
            ms = frac / 1000;
        }
        // A time-zone offset (timestamptz) is the session's own: ignored.
        if (i < n && p[i] != '+' && p[i] != '-') return false;
    }
    try {
        out = EncodeDateTime(y, m, d, h, mi, s, ms);
    } catch (const Exception&) {
        return false;
    }
    return true;
}

class PgCursor : public Cursor {
public:
    explicit PgCursor(ResultPtr result) : m_result(std::move(result))
    {
        if (!m_result) return;
        m_rows = pq().PQntuples(m_result.get());
        const int n = pq().PQnfields(m_result.get());
        m_types.resize(n);
        for (int i = 0; i < n; ++i) {
            m_names.append(QString::fromUtf8(pq().PQfname(m_result.get(), i)));
            m_types[i] = pq().PQftype(m_result.get(), i);
        }
        m_ownCache.reset(n);
    }
    // The typed reads convert through this cache (one that outlives this
    // portion of rows, of a cursor over the same columns) instead of their own.
    void shareCache(ColumnCache* cache) { m_cache = cache; }
    // Whether a row follows the current one.
    bool moreRows() const { return m_result && m_row + 1 < m_rows; }
    int columnCount() const override { return int(m_names.size()); }
    QString columnName(int column) const override { return m_names.value(column); }
    bool next() override
    {
        if (!m_result) return false;
        if (m_row + 1 < m_rows) {
            ++m_row;
            return true;
        }
        // The rows are all read: let them go.
        m_row = m_rows;
        m_result.reset();
        return false;
    }
    Variant value(int column) const override
    {
        if (!m_result || m_row < 0 || m_row >= m_rows || column < 0 || column >= m_types.size()) return Variant::Null();
        PGresult* r = m_result.get();
        if (pq().PQgetisnull(r, m_row, column)) return Variant::Null();
        const char* p = pq().PQgetvalue(r, m_row, column);
        const int n = pq().PQgetlength(r, m_row, column);
        switch (m_types[column]) {
        case kBoolOid: return Variant(n > 0 && p[0] == 't');
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid:
        case kOidOid: {
            qint64 v = 0;
            if (std::from_chars(p, p + n, v).ec != std::errc()) break;
            // Count(1) is a 64-bit number here: it reads as an integer when
            // it fits, as on the other engines.
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return Variant(int(v));
            return Variant(qint64(v));
        }
        case kNumericOid: {
            // An amount the double below could not hold exactly (beyond what
            // the literal makers store) is read from its text into a Currency.
            const QString text = QString::fromLatin1(p, int(n));
            const qsizetype dot = text.indexOf(QLatin1Char('.'));
            if (dot < 0 || text.size() - dot - 1 <= 4) {
                const std::optional<Currency> exact = Currency::fromString(text);
                if (exact && !SqlLiterals::holdsExactly(*exact))
                    return Variant(*exact);
            }
            [[fallthrough]];
        }
        case kFloat4Oid:
        case kFloat8Oid: {
            double v = 0;
            if (std::from_chars(p, p + n, v).ec != std::errc()) break;
            return Variant(v);
        }
        case kDateOid:
        case kTimestampOid:
        case kTimestampTzOid: {
            TDateTime dt;
            if (parseStamp(p, n, dt)) return Variant(dt);
            break;
        }
        case kUuidOid:
            // The stored GUID text of every engine: braced, upper case.
            return Variant(QLatin1Char('{') + QString::fromLatin1(p, n).toUpper() + QLatin1Char('}'));
        case kByteaOid: {
            QList<Variant> bytes;
            if (n >= 2 && p[0] == '\\' && p[1] == 'x') {
                const QByteArray raw = QByteArray::fromHex(QByteArray::fromRawData(p + 2, n - 2));
                bytes.reserve(raw.size());
                for (char c : raw) bytes.append(Variant(int(static_cast<unsigned char>(c))));
                return Variant(bytes);
            }
            break;
        }
        default: break;
        }
        return Variant(QString::fromUtf8(p, n));
    }

    // The usual types read here; the rest as value() gives them.
    bool isNull(int column) const override { return !bytes(column); }
    QString text(int column) const override
    {
        const std::optional<std::string_view> b = bytes(column);
        if (!b) return QString();
        switch (m_types[column]) {
        case kBoolOid: case kByteaOid: case kInt8Oid: case kInt2Oid: case kInt4Oid: case kOidOid: case kFloat4Oid:
        case kFloat8Oid: case kDateOid: case kTimestampOid: case kTimestampTzOid: case kNumericOid: case kUuidOid:
            return Cursor::text(column);
        default: return m_cache->text(column, *b);
        }
    }
    TGUID guid(int column) const override
    {
        const std::optional<std::string_view> b = bytes(column);
        if (!b) return TGUID();
        if (m_types[column] == kUuidOid && b->size() == 36) {
            const auto g = m_cache->guid(column, *b, [](std::string_view bare) {
                char braced[38];
                braced[0] = '{';
                std::memcpy(braced + 1, bare.data(), 36);
                braced[37] = '}';
                return TGUID::parseAscii(braced, 38);
            });
            if (g) return *g;
        } else if (const auto g = m_cache->guid(column, *b)) {
            return *g;
        }
        return Cursor::guid(column);
    }
    Currency money(int column) const override
    {
        const std::optional<std::string_view> b = bytes(column);
        if (!b) return Currency();
        const char* end = b->data() + b->size();
        switch (m_types[column]) {
        case kInt2Oid: case kInt4Oid: case kInt8Oid: {
            qint64 v = 0;
            if (std::from_chars(b->data(), end, v).ec == std::errc()) return Currency::fromInt(v);
            break;
        }
        case kNumericOid: case kFloat4Oid: case kFloat8Oid: {
            // Beyond what a double holds to the ten-thousandth, value()
            // reads the amount from its text.
            constexpr double kExact = double(SqlLiterals::kExactMoneyRaw / 10000 - 1);
            double v = 0;
            if (std::from_chars(b->data(), end, v).ec == std::errc() && v < kExact && v > -kExact)
                return Currency::fromDouble(v);
            break;
        }
        default: break;
        }
        return Cursor::money(column);
    }
    TDateTime dateTime(int column) const override
    {
        const std::optional<std::string_view> b = bytes(column);
        if (!b) return TDateTime();
        const Oid type = m_types[column];
        TDateTime dt;
        if ((type == kDateOid || type == kTimestampOid || type == kTimestampTzOid) &&
            m_cache->dateTime(column, *b, dt,
                              [](std::string_view stamp, TDateTime& out) { return parseStamp(stamp.data(), int(stamp.size()), out); }))
            return dt;
        return Cursor::dateTime(column);
    }
    int integer(int column) const override
    {
        const std::optional<std::string_view> b = bytes(column);
        if (!b) return 0;
        const Oid type = m_types[column];
        int v = 0;
        if ((type == kInt2Oid || type == kInt4Oid || type == kInt8Oid) &&
            std::from_chars(b->data(), b->data() + b->size(), v).ec == std::errc())
            return v;
        return Cursor::integer(column);
    }

private:
    // The text of a column of the current row; none for NULL or off the row.
    std::optional<std::string_view> bytes(int column) const
    {
        if (!m_result || m_row < 0 || m_row >= m_rows || column < 0 || column >= m_types.size()) return std::nullopt;
        PGresult* r = m_result.get();
        if (pq().PQgetisnull(r, m_row, column)) return std::nullopt;
        return std::string_view(pq().PQgetvalue(r, m_row, column), std::size_t(pq().PQgetlength(r, m_row, column)));
    }

    ResultPtr m_result;
    int m_rows = 0;
    int m_row = -1;
    QStringList m_names;
    QVector<Oid> m_types;
    mutable ColumnCache m_ownCache;
    ColumnCache* m_cache = &m_ownCache;
};

// --- the session ------------------------------------------------------------------

// A statement the session keeps prepared, and how often it ran. The server
// plans a prepared statement for its tables as they were when it was made
// (after a few runs it keeps one plan for all values), and plans it again
// only when a table's statistics change: a guard prepared on a new book,
// while its table held a few rows, would go on scanning the table as the
// book grows. So it is prepared anew each time its runs double: a session
// that fills the book plans for what it has written, and a statement in
// steady use is made again ever more rarely.
struct PlanUses {
    static constexpr qint64 kFirstRenewal = 16;
    QByteArray name;
    qint64 uses = 0;
    qint64 renewAt = kFirstRenewal;

    // Counts a run; true when the statement is to be prepared anew first.
    bool due() { return ++uses >= renewAt; }
    PlanUses renewed() const { return PlanUses{{}, uses, renewAt * 2}; }
};

class PgSession : public Session {
public:
    PgSession() : m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~PgSession() override
    {
        close();
        if (m_wake >= 0) ::close(m_wake);
    }

    // Session (for the procedures written in C++): nested in the running command.
    int execute(const QString& sql) override
    {
        auto batch = StatementTranslator::forPostgres(sql);
        const qint64 before = m_rows;
        ResultPtr last;
        runCommands(batch->commands, true, last);
        return int(m_rows - before);
    }
    std::unique_ptr<Cursor> query(const QString& sql) override { return queryCommands(sql, true); }
    Variant queryValue(const QString& sql) override
    {
        auto cursor = query(sql);
        if (!cursor->next() || cursor->columnCount() == 0) return Variant::Null();
        return cursor->value(0);
    }
    // The server's limit for the statements still to come; the next command
    // sets its own again (a setting made inside a transaction is not known
    // to last).
    void liftTimeout() override
    {
        if (m_timeoutMs == 0) return;
        ResultPtr ignored;
        send("SET statement_timeout = 0", ignored);
        m_timeoutMs = -1;
    }
    const SqlLiterals& literals() const override { return postgresLiterals(); }

    void open(const QString& target, int timeoutSeconds);
    // Opens with the address (and login) another session was opened with.
    // `waitForRoom`: a server without a free connection is asked again
    // within the time limit (a log-in), not refused at once (a session apart).
    void openAt(const ServerAddress& address, int timeoutSeconds, bool waitForRoom = false);
    const ServerAddress& address() const { return m_address; }
    // Whether a session with nothing running is still there, without a
    // round trip: the server sends an idle session nothing unless it ends
    // it (a message, then the socket closed), so anything waiting to be read
    // counts as ended.
    bool stillThere() const
    {
        if (!idle()) return false;
        pollfd fd{pq().PQsocket(m_conn), POLLIN, 0};
        return ::poll(&fd, 1, 0) == 0;
    }
    void close()
    {
        // Prepared statements live and die with the server's session.
        m_prepared.clear();
        m_seen.clear();
        m_shapes.clear();
        m_shapeSeen.clear();
        m_refusedShapes.clear();
        m_staleShapes.clear();
        if (m_cancel) pq().PQfreeCancel(m_cancel);
        m_cancel = nullptr;
        if (m_conn) pq().PQfinish(m_conn);
        m_conn = nullptr;
    }
    bool isOpen() const { return m_conn != nullptr; }

    int runBatch(const QString& sql, int timeoutSeconds)
    {
        auto batch = StatementTranslator::forPostgres(sql);
        startCommand(timeoutSeconds);
        const qint64 before = m_rows;
        ResultPtr last;
        runCommands(batch->commands, false, last);
        return int(m_rows - before);
    }
    std::unique_ptr<Cursor> runQuery(const QString& sql, int timeoutSeconds)
    {
        startCommand(timeoutSeconds);
        return queryCommands(sql, false);
    }
    // The select of a batch that is one select alone (ends trimmed), to be
    // read through a cursor on the server; empty for any other batch.
    static QByteArray singleSelect(const QString& sql)
    {
        auto batch = StatementTranslator::forPostgres(sql);
        if (batch->commands.size() != 1) return {};
        const SqlCommand& c = batch->commands.first();
        if (c.kind != SqlCommand::Statement || !c.rowCountAt.isEmpty() || !isSelect(c.sql)) return {};
        QByteArray text = c.sql.trimmed();
        while (text.endsWith(';')) text = text.chopped(1).trimmed();
        return text;
    }
    // A text of the server's own statements, untranslated, as one command:
    // the last result.
    ResultPtr runText(const QByteArray& sql, int timeoutSeconds)
    {
        startCommand(timeoutSeconds);
        ResultPtr last;
        send(sql, last);
        return last;
    }
    // A select of the server's own words (untranslated) run as the
    // engine's selects run: met a second time outside a transaction, it is
    // prepared and from then on planned no more (queryPrepared).
    ResultPtr runSelect(const QByteArray& sql, int timeoutSeconds)
    {
        startCommand(timeoutSeconds);
        SqlCommand c;
        c.sql = sql;
        if (ResultPtr rows = queryPrepared(c)) return rows;
        ResultPtr last;
        send(sql, last);
        return last;
    }
    // A text sent without waiting: the server works on it while the caller
    // does something else, and finishText then takes its last result. Nothing
    // else may go to the session in between.
    void startText(const QByteArray& sql, int timeoutSeconds)
    {
        startCommand(timeoutSeconds);
        dispatch(sql);
    }
    ResultPtr finishText()
    {
        ResultPtr last;
        collect(last);
        return last;
    }
    // Whether finishText would take its result without waiting: what the
    // server sent so far is read in, without blocking. A broken connection
    // counts as ready, so that finishText reports it.
    bool textArrived()
    {
        if (!m_conn || !pq().PQconsumeInput(m_conn)) return true;
        return !pq().PQisBusy(m_conn);
    }
    int socket() const { return m_conn ? pq().PQsocket(m_conn) : -1; }
    // Open, with no transaction left open or broken.
    bool idle() const { return m_conn && pq().PQstatus(m_conn) == CONNECTION_OK && pq().PQtransactionStatus(m_conn) == PQTRANS_IDLE; }
    // The BEGIN and the lock go to the server with the next command: the
    // write costs no round trip of its own.
    void beginWrite(int timeoutSeconds)
    {
        startCommand(timeoutSeconds);
        if (m_tranDepth != 0 || pq().PQtransactionStatus(m_conn) != PQTRANS_IDLE)
            throw DbError(QStringLiteral("A transaction is open already; a write cannot begin inside it."));
        m_tranDepth = 1;
        m_beginPending = true;
        m_joinNext = true;
    }
    void rollback()
    {
        m_beginPending = false;
        m_joinNext = false;
        m_tranDepth = 0;
        m_lock = WriteLock::None;
        rollbackIfOpen();
    }

    void interrupt()
    {
        m_stop = true;
        if (m_wake >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t w = ::write(m_wake, &one, sizeof one);
        }
    }
    void clearInterrupt()
    {
        m_stop = false;
        drainWake();
    }

private:
    void drainWake()
    {
        uint64_t v;
        if (m_wake >= 0)
            while (::read(m_wake, &v, sizeof v) > 0) {
            }
    }

    // Waits until the socket is ready for `events`, a stop is requested, or
    // `timeoutMs` pass; the caller looks at what happened.
    void waitSocket(short events, int timeoutMs)
    {
        pollfd fds[2] = {{pq().PQsocket(m_conn), events, 0}, {m_wake, POLLIN, 0}};
        const int rc = ::poll(fds, m_wake >= 0 ? 2 : 1, timeoutMs);
        if (rc < 0 && errno != EINTR) throw DbError(QStringLiteral("Waiting for the server failed (%1).").arg(oneLine(std::strerror(errno))));
        if (rc > 0 && (fds[1].revents & POLLIN)) drainWake();
    }

    QString connectOnce(const ConnectParams& params, std::chrono::steady_clock::time_point deadline, std::chrono::milliseconds limit,
                        bool patient);
    [[noreturn]] void failConnect(const QString& detail)
    {
        const DbErrorKind kind = detail.contains(QLatin1String("does not exist")) ? DbErrorKind::NotFound : DbErrorKind::Closed;
        close();
        throw DbError(QStringLiteral("The account book %1 cannot be opened (%2).").arg(m_address.describe(), detail), kind);
    }

    // A command of the engine: its statement time-out (a round trip only
    // when it changes) and no stop request left from before.
    void startCommand(int timeoutSeconds)
    {
        if (!m_conn) throw DbError(QStringLiteral("Operation is not allowed when the object is closed."), DbErrorKind::Closed);
        m_cancelSent = false;
        const qint64 wanted = qint64(qMax(0, timeoutSeconds)) * 1000;
        if (wanted != m_timeoutMs) {
            ResultPtr last;
            send(QStringLiteral("SET statement_timeout = %1").arg(qMin<qint64>(wanted, std::numeric_limits<int>::max())).toUtf8(), last);
            // A setting made inside a transaction that is rolled back later
            // would not last: then it is not remembered.
            m_timeoutMs = pq().PQtransactionStatus(m_conn) == PQTRANS_IDLE ? wanted : -1;
        }
    }

    std::unique_ptr<Cursor> queryCommands(const QString& sql, bool nested)
    {
        auto batch = StatementTranslator::forPostgres(sql);
        const QList<SqlCommand>& all = batch->commands;
        if (all.isEmpty()) throw DbError(QStringLiteral("Command text was not set for the command object."));
        if (!nested && all.size() == 1)
            if (ResultPtr rows = queryPrepared(all.first())) return std::make_unique<PgCursor>(std::move(rows));
        ResultPtr last;
        runCommands(all, nested, last);
        if (all.last().kind != SqlCommand::Statement || !last || pq().PQresultStatus(last.get()) != PGRES_TUPLES_OK)
            return std::make_unique<PgCursor>(nullptr);
        return std::make_unique<PgCursor>(std::move(last));
    }

    // A query this session runs again and again (the next voucher number
    // of the day, a list read once more) is planned by the server once: a
    // select met a second time outside a transaction is prepared and from
    // then on run by its name. Null: run it as text. A prepared query that
    // fails for any reason but the session's own state (lost, stopped,
    // timed out) is dropped and the text runs instead, so a table changed
    // since the plan was made answers as it answers a new text.
    ResultPtr queryPrepared(const SqlCommand& c)
    {
        if (c.kind != SqlCommand::Statement || !c.rowCountAt.isEmpty() || m_tranDepth != 0 ||
            pq().PQtransactionStatus(m_conn) != PQTRANS_IDLE || !isSelect(c.sql))
            return nullptr;
        auto found = m_prepared.find(c.sql);
        PlanUses uses;
        bool prepare = found == m_prepared.end();
        if (prepare) {
            if (m_seen.size() >= kSeenLimit) m_seen.clear();
            if (++m_seen[c.sql] < 2) return nullptr;
            if (m_prepared.size() >= kPreparedLimit) forgetPrepared();
        } else if (found->due()) {
            // Planned anew as its uses double (PlanUses).
            uses = found->renewed();
            const QByteArray old = found->name;
            m_prepared.erase(found);
            try {
                ResultPtr ignored;
                send("DEALLOCATE " + old, ignored);
            } catch (const DbError& e) {
                if (sessionError(e)) throw;
            }
            prepare = true;
        }
        ResultPtr rows;
        const QByteArray name = prepare ? "zq" + QByteArray::number(++m_preparedCount) : found->name;
        try {
            if (prepare) {
                // Made and run in one round trip: the statement met again
                // costs the server's answer once, as its text did.
                if (!prepareAndRun(c.sql, name, rows)) return nullptr;
                uses.name = name;
                m_seen.remove(c.sql);
                m_prepared.insert(c.sql, std::move(uses));
            } else {
                send(c.sql, rows, name, false);
            }
        } catch (const DbError& e) {
            if (sessionError(e)) throw;
            m_prepared.remove(c.sql);
            try {
                ResultPtr ignored;
                send("DEALLOCATE " + name, ignored);
            } catch (const DbError& e2) {
                if (sessionError(e2)) throw;
            }
            return nullptr;
        }
        if (!rows || pq().PQresultStatus(rows.get()) != PGRES_TUPLES_OK) return nullptr;
        return rows;
    }
    // Prepares `sql` under `name` and runs it, both sent as one pipeline.
    // False when the server would not prepare it (for a reason other than
    // the session's state): nothing was made, and the text is to run
    // instead. Otherwise `rows` holds the run's result; a run that failed
    // raises, the statement made all the same.
    bool prepareAndRun(const QByteArray& sql, const QByteArray& name, ResultPtr& rows)
    {
        if (pq().PQstatus(m_conn) != CONNECTION_OK) throw connectionError();
        if (m_stop) throw DbError(QStringLiteral("Operation cancelled."), DbErrorKind::Cancelled);
        if (!pq().PQenterPipelineMode(m_conn)) throw connectionError();
        if (!pq().PQsendPrepare(m_conn, name.constData(), sql.constData(), 0, nullptr) ||
            !pq().PQsendQueryPrepared(m_conn, name.constData(), 0, nullptr, nullptr, nullptr, 0) ||
            !pq().PQpipelineSync(m_conn)) {
            pq().PQexitPipelineMode(m_conn);
            throw connectionError();
        }
        // The results of the two statements in turn (each ended by a null
        // result), then the sync.
        ResultPtr made, ran;
        int statement = 0;
        try {
            flushOutput();
            for (;;) {
                waitForResult();
                ResultPtr r(pq().PQgetResult(m_conn));
                if (!r) {
                    if (pq().PQstatus(m_conn) != CONNECTION_OK) break;
                    ++statement;
                    continue;
                }
                if (pq().PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
                (statement == 0 ? made : ran) = std::move(r);
                if (pq().PQstatus(m_conn) != CONNECTION_OK) break;
            }
        } catch (...) {
            pq().PQexitPipelineMode(m_conn);
            throw;
        }
        pq().PQexitPipelineMode(m_conn);
        if (pq().PQstatus(m_conn) != CONNECTION_OK) throw connectionError();
        if (!made || pq().PQresultStatus(made.get()) != PGRES_COMMAND_OK) {
            const DbError e = made ? resultError(made.get()) : connectionError();
            if (sessionError(e)) throw e;
            return false;
        }
        if (!ran || pq().PQresultStatus(ran.get()) == PGRES_FATAL_ERROR) throw ran ? resultError(ran.get()) : connectionError();
        rows = std::move(ran);
        return true;
    }
    static bool sessionError(const DbError& e)
    {
        return e.kind() == DbErrorKind::Lost || e.kind() == DbErrorKind::Cancelled || e.kind() == DbErrorKind::Timeout ||
               e.kind() == DbErrorKind::Closed;
    }
    static bool isSelect(const QByteArray& sql)
    {
        qsizetype i = 0;
        while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
        return sql.size() - i > 7 && qstrnicmp(sql.constData() + i, "select", 6) == 0 &&
               std::isspace(static_cast<unsigned char>(sql[i + 6]));
    }
    void forgetPrepared()
    {
        QByteArray text;
        for (const PlanUses& q : std::as_const(m_prepared)) text += "DEALLOCATE " + q.name + ";";
        m_prepared.clear();
        ResultPtr ignored;
        send(text, ignored);
    }

    void runCommands(const QList<SqlCommand>& commands, bool nested, ResultPtr& last)
    {
        const int depthBefore = m_tranDepth;
        // Consecutive statements go to the server together: one round trip,
        // and an error stops the rest there.
        QList<Piece> pending;
        auto addPlain = [&](const char* sql) {
            Piece p;
            p.sql = sql;
            p.plain = true;
            pending.append(std::move(p));
        };
        auto add = [&](QByteArray sql, const StatementShape* shape = nullptr) {
            Piece p;
            p.sql = std::move(sql);
            if (shape)
                shapeWrite(p, *shape);
            else
                shapeWrite(p);
            // A prepared write keeps the value types it was planned with: a
            // table changed since then is written by text again.
            if (p.key.isEmpty() && !m_shapes.isEmpty() && changesSchema(p.sql)) {
                forgetShapes();
            }
            pending.append(std::move(p));
        };
        auto flush = [&] {
            if (pending.isEmpty()) return;
            QList<Piece> pieces = std::move(pending);
            pending.clear();
            sendPieces(pieces, last);
        };
        // A lock statement met in every write of its kind is prepared as a
        // select of the batch is.
        auto addLock = [&](QByteArray sql) {
            addPlain("");
            Piece& lock = pending.last();
            lock.sql = std::move(sql);
            lock.shape = lock.key = lock.sql;
            lock.reads = true;
        };
        // The book's lock is taken with the transaction's first command:
        // shared when that names the resources the transaction needs,
        // otherwise whole.
        auto begin = [&] {
            addPlain(kBegin);
            m_lock = WriteLock::Pending;
        };
        auto holdBook = [&] {
            if (m_lock != WriteLock::Pending) return;
            addLock(kTakeBookLock);
            m_lock = WriteLock::Book;
        };
        // The resources named from commands[i] on, in the order of their
        // keys (so two transactions never wait for each other's); the
        // index of the last one named.
        auto holdResources = [&](qsizetype i) {
            qsizetype last = i;
            // Each key once, held alone where any claim of it wants it so.
            std::map<qint32, bool> keys;
            for (; last < commands.size() && commands[last].kind == SqlCommand::Lock; ++last) {
                const auto [at, added] = keys.emplace(resourceLockKey(commands[last].sql), commands[last].shared);
                if (!added) at->second = at->second && commands[last].shared;
            }
            if (m_lock == WriteLock::None)
                throw DbError(QStringLiteral("sp_getapplock holds a resource for a transaction; none is open."));
            // A transaction that holds the whole book holds every resource.
            if (m_lock == WriteLock::Book) return last - 1;
            // One statement, whose locks the server takes in the order they
            // are written: the book's shared lock first when the transaction
            // has none yet.
            QByteArray sql = m_lock == WriteLock::Pending ? QByteArray(kShareBookLock) : QByteArray("SELECT 1");
            for (const auto& [key, shared] : keys)
                sql += (shared ? ", pg_advisory_xact_lock_shared(" : ", pg_advisory_xact_lock(") +
                       QByteArray::number(kResourceLockSpace) + "," + QByteArray::number(key) + ")";
            addLock(std::move(sql));
            m_lock = WriteLock::Resources;
            return last - 1;
        };
        if (m_beginPending) {
            m_beginPending = false;
            begin();
        }
        try {
            for (qsizetype i = 0; i < commands.size(); ++i) {
                const SqlCommand& c = commands[i];
                if (c.kind == SqlCommand::Statement || c.kind == SqlCommand::Call) holdBook();
                switch (c.kind) {
                case SqlCommand::Begin:
                    if (m_joinNext) {
                        m_joinNext = false;
                        break;
                    }
                    if (m_tranDepth == 0) begin();
                    ++m_tranDepth;
                    break;
                case SqlCommand::Commit:
                    if (m_tranDepth == 0) {
                        flush();
                        if (pq().PQtransactionStatus(m_conn) == PQTRANS_IDLE)
                            throw DbError(QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."));
                    }
                    if (m_tranDepth <= 1) {
                        addPlain("COMMIT");
                        m_lock = WriteLock::None;
                    }
                    m_tranDepth = qMax(0, m_tranDepth - 1);
                    break;
                case SqlCommand::Rollback:
                    flush();
                    if (pq().PQtransactionStatus(m_conn) != PQTRANS_IDLE) addPlain("ROLLBACK");
                    m_tranDepth = 0;
                    m_joinNext = false;
                    m_lock = WriteLock::None;
                    break;
                case SqlCommand::Lock: i = holdResources(i); break;
                case SqlCommand::Statement:
                    if (c.rowCountAt.isEmpty()) {
                        add(c.sql, c.shape.get());
                    } else {
                        // The count is that of the statements sent before.
                        flush();
                        QByteArray text = c.sql;
                        for (qsizetype i = c.rowCountAt.size() - 1; i >= 0; --i)
                            text.insert(c.rowCountAt[i], QByteArray::number(m_lastChanged));
                        add(text);
                    }
                    break;
                case SqlCommand::Call:
                    flush();
                    callProcedure(c, last);
                    break;
                }
            }
            flush();
            if (!nested && m_tranDepth > depthBefore)
                throw DbError(QStringLiteral("The batch ended inside its transaction; nothing of it was saved."));
        } catch (...) {
            // The whole batch or nothing: a transaction it began is undone.
            if (!nested) {
                rollbackIfOpen();
                m_tranDepth = 0;
                m_joinNext = false;
                m_lock = WriteLock::None;
            }
            throw;
        }
    }

    void rollbackIfOpen()
    {
        if (!m_conn || pq().PQstatus(m_conn) != CONNECTION_OK) return;
        const PGTransactionStatusType st = pq().PQtransactionStatus(m_conn);
        if (st != PQTRANS_INTRANS && st != PQTRANS_INERROR) return;
        // Undoing must not be stopped by the stop request that ended the batch.
        const bool stop = m_stop.exchange(false);
        try {
            ResultPtr ignored;
            send("ROLLBACK", ignored);
        } catch (const DbError&) {
        }
        if (stop) m_stop = true;
    }

    void callProcedure(const SqlCommand& c, ResultPtr& last)
    {
        if (const std::optional<Procedure> proc = findProcedure(c.procedure)) {
            // A routine's statements each find a few rows through an index
            // (a closing reads one month of years). Once the tables have
            // grown, the planner may share such a read among parallel
            // workers: each a server process started for the statement,
            // which costs more than the read itself and, on a busy server,
            // hundreds of milliseconds. The routine's statements run in the
            // session's own process; the setting lasts to the end of the
            // transaction (outside one, to the routine's end).
            const bool inTransaction = pq().PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
            ResultPtr ignored;
            send(inTransaction ? "SET LOCAL max_parallel_workers_per_gather = 0" : "SET max_parallel_workers_per_gather = 0",
                 ignored);
            const auto restore = [&] {
                if (!inTransaction && idle()) send("RESET max_parallel_workers_per_gather", ignored);
            };
            try {
                (*proc)(*this, c.args);
            } catch (const DbError&) {
                restore();
                throw;
            } catch (const Exception& e) {
                restore();
                throw DbError(e.message());
            }
            restore();
            return;
        }
        // A procedure of the database itself.
        static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!plainName.match(c.procedure).hasMatch())
            throw DbError(QStringLiteral("Could not find stored procedure '%1'.").arg(c.procedure));
        QStringList args;
        for (const ProcedureArg& a : c.args) {
            QString value;
            switch (a.value.type()) {
            case VarType::Empty:
            case VarType::Null: value = QStringLiteral("NULL"); break;
            case VarType::Integer:
            case VarType::Int64: value = literals().integer(a.value.toInt64()); break;
            case VarType::Double: value = literals().number(a.value.toDouble()); break;
            default: value = literals().text(a.value.toString()); break;
            }
            if (!a.name.isEmpty() && plainName.match(a.name).hasMatch()) value = a.name + QStringLiteral(" => ") + value;
            args << value;
        }
        send(QStringLiteral("CALL %1(%2)").arg(c.procedure, args.join(QStringLiteral(", "))).toUtf8(), last);
    }

    DbError resultError(const PGresult* r) const
    {
        const QString state = QString::fromLatin1(pq().PQresultErrorField(r, PG_DIAG_SQLSTATE));
        const char* primary = pq().PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY);
        const QString text = oneLine(primary ? primary : pq().PQresultErrorMessage(r));
        if (pq().PQstatus(m_conn) != CONNECTION_OK || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
            return DbError(QStringLiteral("The connection to the server was lost (%1).").arg(text), DbErrorKind::Lost);
        if (state == u"57014") {
            if (m_cancelSent) return DbError(QStringLiteral("Operation cancelled."), DbErrorKind::Cancelled);
            return DbError(QStringLiteral("Query timeout expired."), DbErrorKind::Timeout);
        }
        if (state == u"40P01" || state == u"55P03")
            return DbError(QStringLiteral("The account book %1 is locked by another user (%2).").arg(m_address.describe(), text),
                           DbErrorKind::Locked);
        return DbError(text);
    }

    DbError connectionError() const
    {
        return DbError(QStringLiteral("The connection to the server was lost (%1).").arg(oneLine(pq().PQerrorMessage(m_conn))),
                       DbErrorKind::Lost);
    }

    void sendCancelIfStopped()
    {
        if (!m_stop || m_cancelSent || !m_cancel) return;
        char message[256];
        pq().PQcancel(m_cancel, message, sizeof message);
        m_cancelSent = true;
    }

    // The pieces of a batch to the server in one round trip. A write whose
    // shape this session has met before runs as a prepared statement with
    // its literals as values, so the server neither parses nor plans it
    // again (inside the book's write lock above all); the pieces then go
    // as a pipeline. Otherwise they go as one text, as they always did.
    void sendPieces(QList<Piece>& pieces, ResultPtr& last)
    {
        // A batch that also changes tables or runs statements of other
        // kinds goes as text, nothing of it prepared before it ran.
        bool writes = false, pipeline = true;
        for (const Piece& p : pieces) {
            if (!p.key.isEmpty() && !p.reads) writes = true;
            else if (!p.plain && p.key.isEmpty() && !pipelineStatement(p.sql)) pipeline = false;
        }
        bool prepared = false;
        if (writes && pipeline && pq().PQtransactionStatus(m_conn) == PQTRANS_IDLE) dropStaleShapes();
        if (writes && pipeline)
            for (Piece& p : pieces)
                if (!p.key.isEmpty() && usePrepared(p)) prepared = true;
        if (prepared) {
            sendPipeline(pieces, last);
            return;
        }
        QByteArray text;
        for (const Piece& p : pieces) {
            text += p.sql;
            text += ";\n";
        }
        send(text, last);
    }

    // Gives the piece the name of its prepared statement; false when it
    // runs as text. A shape is prepared the second time it is met, and
    // only while no transaction is open: a statement the server refuses to
    // prepare (a value whose type it cannot infer) would otherwise undo the
    // transaction; such a shape runs as text from then on.
    // A shape met again and again is prepared anew as its uses double
    // (PlanUses): its plan follows its tables as they grow.
    bool usePrepared(Piece& p)
    {
        const bool idle = pq().PQtransactionStatus(m_conn) == PQTRANS_IDLE;
        PlanUses uses;
        if (const auto found = m_shapes.find(p.key); found != m_shapes.end()) {
            if (!found->due() || !idle) {
                p.name = found->name;
                return true;
            }
            // The earlier pieces of this batch may run by the old name: it
            // is dropped before the next batch takes its names.
            uses = found->renewed();
            m_staleShapes.append(found->name);
            m_shapes.erase(found);
        } else {
            if (m_refusedShapes.contains(p.key) || !idle) return false;
            if (m_shapeSeen.size() >= kSeenLimit) m_shapeSeen.clear();
            if (++m_shapeSeen[p.key] < 2) return false;
            m_shapeSeen.remove(p.key);
            if (m_shapes.size() >= kShapeLimit) forgetShapes();
        }
        uses.name = "zs" + QByteArray::number(++m_preparedCount);
        try {
            ResultPtr made;
            send(p.shape, made, uses.name, true, &p);
        } catch (const DbError& e) {
            if (sessionError(e)) throw;
            if (m_refusedShapes.size() >= kSeenLimit) m_refusedShapes.clear();
            m_refusedShapes.insert(p.key);
            return false;
        }
        p.name = uses.name;
        m_shapes.insert(p.key, std::move(uses));
        return true;
    }
    // The names are dropped before the next batch takes its names, not now:
    // the pieces of the batch being sent may hold some of them.
    void forgetShapes()
    {
        for (const PlanUses& s : std::as_const(m_shapes)) m_staleShapes.append(s.name);
        m_shapes.clear();
    }
    // Called only while no transaction is open and no piece holds a name.
    void dropStaleShapes()
    {
        if (m_staleShapes.isEmpty()) return;
        QByteArray text;
        for (const QByteArray& name : std::as_const(m_staleShapes)) text += "DEALLOCATE " + name + ";";
        m_staleShapes.clear();
        ResultPtr ignored;
        send(text, ignored);
    }

    // Sends the pieces as one pipeline ended by a sync and takes every
    // result: as one text would, the statements up to the first error run,
    // the rest are skipped, and statements outside BEGIN..COMMIT form one
    // transaction.
    void sendPipeline(const QList<Piece>& pieces, ResultPtr& last)
    {
        if (pq().PQstatus(m_conn) != CONNECTION_OK) throw connectionError();
        if (m_stop) throw DbError(QStringLiteral("Operation cancelled."), DbErrorKind::Cancelled);
        if (!pq().PQenterPipelineMode(m_conn)) throw connectionError();
        bool sent = true;
        std::vector<const char*> values;
        for (const Piece& p : pieces) {
            if (p.name.isEmpty()) {
                sent = pq().PQsendQueryParams(m_conn, p.sql.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
            } else {
                values.clear();
                for (const QByteArray& v : p.values) values.push_back(v.constData());
                sent = pq().PQsendQueryPrepared(m_conn, p.name.constData(), int(values.size()), values.data(), nullptr, nullptr, 0);
            }
            if (!sent) break;
        }
        if (!sent || !pq().PQpipelineSync(m_conn)) throw connectionError();
        flushOutput();
        ResultPtr firstError;
        for (;;) {
            waitForResult();
            ResultPtr r(pq().PQgetResult(m_conn));
            if (!r) {
                // One statement's results are all read.
                if (pq().PQstatus(m_conn) != CONNECTION_OK) break;
                continue;
            }
            if (pq().PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
            takeResult(std::move(r), last, firstError);
            if (pq().PQstatus(m_conn) != CONNECTION_OK) break;
        }
        pq().PQexitPipelineMode(m_conn);
        if (firstError) throw resultError(firstError.get());
        if (pq().PQstatus(m_conn) != CONNECTION_OK) throw connectionError();
    }

    // Every request goes out through here once, and its answer is waited
    // for: one round trip.
    void flushOutput()
    {
        ++t_roundTrips;
        for (;;) {
            const int f = pq().PQflush(m_conn);
            if (f == 0) break;
            if (f < 0) throw connectionError();
            waitSocket(POLLIN | POLLOUT, 500);
            if (!pq().PQconsumeInput(m_conn)) throw connectionError();
            sendCancelIfStopped();
        }
    }
    void waitForResult()
    {
        while (pq().PQisBusy(m_conn)) {
            sendCancelIfStopped();
            waitSocket(POLLIN, 500);
            if (!pq().PQconsumeInput(m_conn)) throw connectionError();
        }
    }

    // One result of a statement: rows changed are counted, the first
    // error kept.
    void takeResult(ResultPtr r, ResultPtr& last, ResultPtr& firstError)
    {
        switch (pq().PQresultStatus(r.get())) {
        case PGRES_COMMAND_OK: {
            const char* tag = pq().PQcmdStatus(r.get());
            if (!std::strncmp(tag, "INSERT", 6) || !std::strncmp(tag, "UPDATE", 6) || !std::strncmp(tag, "DELETE", 6) ||
                !std::strncmp(tag, "MERGE", 5)) {
                m_lastChanged = std::atoll(pq().PQcmdTuples(r.get()));
                m_rows += m_lastChanged;
            }
            last = std::move(r);
            break;
        }
        case PGRES_TUPLES_OK: last = std::move(r); break;
        case PGRES_FATAL_ERROR:
            if (!firstError) firstError = std::move(r);
            break;
        case PGRES_COPY_IN:
        case PGRES_COPY_OUT:
        case PGRES_COPY_BOTH:
            // Never made by the system's statements; end it so the
            // session stays usable.
            if (pq().PQresultStatus(r.get()) == PGRES_COPY_IN) pq().PQputCopyEnd(m_conn, "not supported");
            if (!firstError) firstError = std::move(r);
            break;
        default: break;
        }
    }

    // Sends one text of statements and takes every result. `last` receives
    // the last result; rows changed are counted.
    // With a `prepared` name: `prepare` makes the statement of that name
    // from `sql` (with the value types of `shaped`), otherwise the statement
    // of that name runs.
    void send(const QByteArray& sql, ResultPtr& last, const QByteArray& prepared = {}, bool prepare = false,
              const Piece* shaped = nullptr)
    {
        dispatch(sql, prepared, prepare, shaped);
        collect(last);
    }
    void dispatch(const QByteArray& sql, const QByteArray& prepared = {}, bool prepare = false, const Piece* shaped = nullptr)
    {
        if (!m_conn) throw DbError(QStringLiteral("Operation is not allowed when the object is closed."), DbErrorKind::Closed);
        if (pq().PQstatus(m_conn) != CONNECTION_OK) throw connectionError();
        if (m_stop) throw DbError(QStringLiteral("Operation cancelled."), DbErrorKind::Cancelled);
        const int sent = prepared.isEmpty() ? pq().PQsendQuery(m_conn, sql.constData())
                         : prepare          ? pq().PQsendPrepare(m_conn, prepared.constData(), sql.constData(),
                                                            shaped ? int(shaped->types.size()) : 0,
                                                            shaped ? shaped->types.constData() : nullptr)
                                            : pq().PQsendQueryPrepared(m_conn, prepared.constData(), 0, nullptr, nullptr, nullptr, 0);
        if (!sent) throw connectionError();
        flushOutput();
    }
    void collect(ResultPtr& last)
    {
        ResultPtr firstError;
        for (;;) {
            while (pq().PQisBusy(m_conn)) {
                sendCancelIfStopped();
                waitSocket(POLLIN, 500);
                if (!pq().PQconsumeInput(m_conn)) {
                    if (firstError) break;
                    throw connectionError();
                }
            }
            ResultPtr r(pq().PQgetResult(m_conn));
            if (!r) break;
            takeResult(std::move(r), last, firstError);
            if (pq().PQstatus(m_conn) != CONNECTION_OK) break;
        }
        if (firstError) throw resultError(firstError.get());
        if (pq().PQstatus(m_conn) != CONNECTION_OK) throw connectionError();
    }

    PGconn* m_conn = nullptr;
    PGcancel* m_cancel = nullptr;
    const int m_wake;  // written by interrupt() to wake a waiting command
    std::atomic<bool> m_stop{false};
    bool m_cancelSent = false;
    qint64 m_timeoutMs = -1;  // the session's statement_timeout, -1 unknown
    int m_tranDepth = 0;
    // beginWrite: the BEGIN not sent yet; the next batch's BEGIN joins it.
    bool m_beginPending = false;
    bool m_joinNext = false;
    // The lock the open transaction holds: none yet (its first command
    // decides), the whole book, or the book shared and named resources.
    enum class WriteLock { None, Pending, Book, Resources };
    WriteLock m_lock = WriteLock::None;
    qint64 m_rows = 0;
    qint64 m_lastChanged = 0;  // by the latest insert, update or delete (@@ROWCOUNT)
    ServerAddress m_address;
    // Selects prepared by this session (text -> name), and how often the
    // texts not prepared yet were met; both bounded.
    static constexpr int kPreparedLimit = 64;
    static constexpr int kSeenLimit = 512;
    QHash<QByteArray, PlanUses> m_prepared;
    QHash<QByteArray, int> m_seen;
    qint64 m_preparedCount = 0;
    // Writes prepared by their shape (key -> name), how often the shapes not
    // prepared yet were met, and the shapes the server would not prepare.
    static constexpr int kShapeLimit = 256;
    QHash<QByteArray, PlanUses> m_shapes;
    QHash<QByteArray, int> m_shapeSeen;
    QSet<QByteArray> m_refusedShapes;
    QList<QByteArray> m_staleShapes;  // to be deallocated
};

// One attempt at connecting until `deadline`, or `limit` after the server's
// latest answer: empty when connected, else the server's or libpq's reason
// (the connection then still to be closed). A busy server (a new process
// for the session, its log-in, its first look at the book) answers each
// step of a log-in late, and the steps together may well take longer than
// the limit while it is working on this very log-in: giving up then, and
// trying again, only costs it the work once more. A server that never
// answers, refuses, or refuses the password ends the try as soon as before.
// `patient` (a user's log-in): a server that has taken the connection is
// there, only busy; its silence is waited out up to kSlowServerPatience
// limits from then (noted once the usual limit has passed), and a log-in
// that gives up then says so in the program's words. Before the server has
// taken the connection (a server that is down, a host that does not
// answer) the limit stays what it was.
QString PgSession::connectOnce(const ConnectParams& params, std::chrono::steady_clock::time_point deadline, std::chrono::milliseconds limit,
                               bool patient)
{
    using Clock = std::chrono::steady_clock;
    m_conn = pq().PQconnectStartParams(params.keys(), params.values(), 0);
    if (!m_conn) throw DbError(QStringLiteral("Out of memory."));
    pq().PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    if (pq().PQstatus(m_conn) == CONNECTION_BAD) return oneLine(pq().PQerrorMessage(m_conn));
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    // The limit as it runs without patience, and the time the server took
    // the connection (the epoch while it has not).
    auto usual = deadline;
    Clock::time_point reached{};
    bool slowNoted = false;
    for (;;) {
        if (status == PGRES_POLLING_OK) return {};
        if (status == PGRES_POLLING_FAILED) return oneLine(pq().PQerrorMessage(m_conn));
        if (m_stop) {
            close();
            throw DbError(QStringLiteral("Operation cancelled."), DbErrorKind::Cancelled);
        }
        const auto now = Clock::now();
        // Waiting for the server's answer: the connection and the log-in's
        // first message are out.
        if (patient && reached == Clock::time_point{} && status == PGRES_POLLING_READING) {
            reached = now;
            deadline = std::max(deadline, now + kSlowServerPatience * limit);
        }
        if (patient && !slowNoted && now >= usual && reached != Clock::time_point{}) {
            slowNoted = true;
            qInfo().noquote() << QStringLiteral("服务器 %1 已接受连接但应答缓慢, 登录继续等待 (自接受连接起最多 %2 秒)")
                                     .arg(m_address.describe())
                                     .arg(std::chrono::duration_cast<std::chrono::seconds>(kSlowServerPatience * limit).count());
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
        if (left <= 0) {
            close();
            if (slowNoted)
                throw DbError(QStringLiteral("服务器 %1 已接受连接, 但 %2 秒内未完成登录 (服务器忙碌或无应答), 无法登录帐套。")
                                  .arg(m_address.describe())
                                  .arg(std::chrono::duration_cast<std::chrono::seconds>(kSlowServerPatience * limit).count()),
                              DbErrorKind::Timeout);
            throw DbError(QStringLiteral("The server of the account book %1 did not answer in time.").arg(m_address.describe()),
                          DbErrorKind::Timeout);
        }
        pollfd fds[2] = {{pq().PQsocket(m_conn), short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0}, {m_wake, POLLIN, 0}};
        const int rc = ::poll(fds, m_wake >= 0 ? 2 : 1, int(qMin<qint64>(left, 500)));
        if (rc > 0 && (fds[1].revents & POLLIN)) drainWake();
        if (rc > 0 && fds[0].revents) {
            if (status == PGRES_POLLING_READING && (fds[0].revents & POLLIN)) {
                usual = std::max(usual, Clock::now() + limit);
                deadline = std::max(deadline, usual);
            }
            status = pq().PQconnectPoll(m_conn);
        }
    }
}

void PgSession::open(const QString& target, int timeoutSeconds) { openAt(parseTarget(target), timeoutSeconds, true); }

// The server refused the log-in for want of a free connection (its own
// limit, the database's or the login's): one of its sessions ends soon
// enough where the others are sessions apart that live for a list's read.
bool serverFullText(const QString& detail)
{
    return detail.contains(QLatin1String("too many clients")) ||
           detail.contains(QLatin1String("remaining connection slots are reserved")) ||
           detail.contains(QLatin1String("too many connections for"));
}

void PgSession::openAt(const ServerAddress& address, int timeoutSeconds, bool waitForRoom)
{
    m_address = address;
    if (m_address.host.isEmpty())
        throw DbError(QStringLiteral("No server was given for the account book."), DbErrorKind::NotFound);
    if (m_address.database.isEmpty())
        throw DbError(QStringLiteral("No database was given for the account book on the server %1.").arg(m_address.host),
                      DbErrorKind::NotFound);
    std::optional<ConnectParams> params(std::in_place, m_address, m_address.database);
    // libpq leaves the time limit of an asynchronous connect to its caller.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(qMax(1, timeoutSeconds));
    // A log-in that finds the server full tries again within its time
    // limit, a little later each time: the lists' sessions apart take the
    // server's last connections for a moment now and then.
    auto roomWait = std::chrono::milliseconds(20);
    bool waitNoted = false;
    // The clerk reads why the log-in gave up in the program's words: the
    // server's own text is English and says nothing of waiting.
    const auto noRoom = [&](const QString& refused) {
        close();
        return DbError(QStringLiteral("服务器 %1 的连接已满, 等待 %2 秒后仍无空出的连接, 无法登录帐套 (%3)。")
                           .arg(m_address.describe())
                           .arg(qMax(1, timeoutSeconds))
                           .arg(refused),
                       DbErrorKind::Closed);
    };
    QString lastFull;
    for (;;) {
        if (m_stop) throw DbError(QStringLiteral("Operation cancelled."), DbErrorKind::Cancelled);
        QString refused;
        try {
            refused = connectOnce(*params, deadline, std::chrono::seconds(qMax(1, timeoutSeconds)), waitForRoom);
        } catch (const DbError& e) {
            // The limit ran out during a try on a server that was full: that
            // is still why the log-in gave up, not a server that never answered.
            if (e.kind() == DbErrorKind::Timeout && !lastFull.isEmpty()) throw noRoom(lastFull);
            throw;
        }
        if (refused.isEmpty()) break;
        if (SessionZone::refusedName(m_address, refused)) {
            close();
            params.emplace(m_address, m_address.database);
            continue;
        }
        if (!waitForRoom || !serverFullText(refused)) failConnect(refused);
        lastFull = refused;
        if (Clock::now() + roomWait >= deadline) throw noRoom(refused);
        close();
        if (!waitNoted) {
            waitNoted = true;
            qInfo().noquote() << QStringLiteral("服务器 %1 的连接已满, 登录等待空出的连接: %2").arg(m_address.describe(), refused);
        }
        pollfd fd{m_wake, POLLIN, 0};
        if (::poll(&fd, m_wake >= 0 ? 1 : 0, int(roomWait.count())) > 0) drainWake();
        roomWait = qMin(roomWait * 2, std::chrono::milliseconds(500));
    }
    // The literal makers double quotes and leave backslashes alone: that is
    // safe only while the server reads backslashes as ordinary characters.
    const char* conforming = pq().PQparameterStatus(m_conn, "standard_conforming_strings");
    if (!conforming || std::strcmp(conforming, "on") != 0)
        failConnect(QStringLiteral("the server does not keep standard_conforming_strings on"));
    if (pq().PQsetnonblocking(m_conn, 1) != 0) failConnect(oneLine(pq().PQerrorMessage(m_conn)));
    m_cancel = pq().PQgetCancel(m_conn);
    m_timeoutMs = -1;
    m_tranDepth = 0;
    m_beginPending = false;
    m_joinNext = false;
    m_lock = WriteLock::None;
}

// --- rows read apart ----------------------------------------------------------------

std::atomic<double> g_apartReserveShare{kApartReserveShare};
std::atomic<int> g_apartLingerMs{10000};

// The server's connections a non-superuser may open, and how many of them
// are free besides the session asked on (its sessions of other users are
// counted generously: a login that may not see them counts their background
// workers too).
struct ServerRoom {
    int usable = 0, free = 0;
    // Counted with a claim: whether this session now holds the book's
    // opening turn (kOpeningTurn), taken only where there was room for one
    // more list connection.
    bool claimed = false;
    // Left free by a session apart, for the log-ins of other users: a
    // share of the server, at least one.
    int reserve() const { return qMax(1, int(std::ceil(usable * g_apartReserveShare.load()))); }
    // Free enough that a session nobody reads on may be kept for the next
    // list: a quarter of the server, and the reserve besides.
    int roomy() const { return qMax(reserve() + 1, int(std::ceil(usable * 0.25))); }
    QString shortOfReserve() const
    {
        return QStringLiteral("the server has %1 of its %2 connections free; %3 are kept for log-ins")
            .arg(free)
            .arg(usable)
            .arg(reserve());
    }
    // Counted on the book's own session, before a session apart is opened:
    // free enough that it leaves the reserve, and as many again for the
    // lists of other users that open theirs at the same moment (a
    // connection still logging in holds its place on the server before
    // anyone's count sees it, refused or not).
    bool roomForOneMore() const { return free - 1 >= 2 * reserve(); }
    bool roomyForOneMore() const { return free - 1 >= roomy(); }
    QString noRoomForOneMore() const
    {
        return QStringLiteral("the server has %1 of its %2 connections free; a list's own connection would leave fewer "
                              "than %3 (%4 kept for log-ins, as many for the lists other users open meanwhile)")
            .arg(free)
            .arg(usable)
            .arg(2 * reserve())
            .arg(reserve());
    }
};

// The session the lists of a log-in read apart on: one per engine, its
// spare. Connecting costs a new server process and the log-in's
// authentication (tens of milliseconds), so the spare is opened ahead on a
// thread of its own (prepare) and a list takes it ready; a list that comes
// while it is being opened waits for that opening rather than making a
// second one. A list read while another still reads on the spare gets a
// session of its own, which is closed when it is given back (one spare is
// kept). A spare nobody reads on is kept only a few seconds (the lists a
// user opens one after another share it) and then closed, so a log-in
// holds one server connection between its reads, not two. The engine and
// the readers share this, as a reader may outlive the engine.
//
// The book's own sessions come first: a log-in needs a free connection, a
// list does not (it can read on the book's own session). So a session for
// a list's read leaves a small share of the server free (the reserve), and
// one is opened only for the read, not kept, once a quarter of the server
// is no longer free: a spare kept idle is looked at every second and given
// up as soon as the server has filled up so far, so that the spares of
// users who logged in a moment ago never fill the server under the next
// log-ins. Where the reserve would not be left, and where the server
// refuses the connection, the reason is logged and the list reads on the
// book's own session; no session apart is tried again for a while.
// Opening a connection only to count the room takes one of the server's
// last connections for that moment, and the log-ins of other users that
// come then find the server full: so where the book's own session is free,
// the room is counted on it first (looked), and a session apart that would
// leave less than the reserve and as many again (for the lists of other
// users opened at the same moment), or a spare that would not be kept, is
// not opened at all.
struct PgApartSessions {
    static constexpr int kRetryAfterSeconds = kKeepAliveSeconds;
    static constexpr int kLookAtIdleMs = 1000;
    // A spare for the next list is opened beside a list that reads on only
    // once it has read this long: its log-in (the SCRAM exchange, some 110 M
    // instructions) beside the list's first screen and read took their core
    // on a loaded machine (a million vouchers' first screen waited 117-132
    // ms), and most lists are read whole by then, their session given back
    // as the spare. A list that comes sooner wakes the opening and waits for
    // it, as for one of its own.
    static constexpr int kBesideReaderMs = 2000;

    std::mutex lock;
    std::condition_variable settled;
    std::unique_ptr<PgSession> idle;
    int out = 0;             // sessions readers hold now
    bool working = false;    // the spare is being opened or looked at, off `idle`
    bool waiting = false;    // a spare beside a reader waits for its moment (kBesideReaderMs)
    bool wanted = false;     // a reader waits for that spare now
    bool shut = false;       // closed: nothing is opened or kept any more
    PgSession* busy = nullptr;  // the session being opened or looked at, to stop it
    std::thread worker;
    std::chrono::steady_clock::time_point retryAt{};    // after a refusal
    std::chrono::steady_clock::time_point lookAt{};     // the next look at the room of the spare kept idle
    std::chrono::steady_clock::time_point idleUntil{};  // when a spare nobody reads on is closed
    std::chrono::steady_clock::time_point noSpareUntil{};  // a look found too little room to keep a spare
    std::thread closer;  // looks at the spare kept idle and closes it

    ~PgApartSessions() { shutDown(); }

    // Starts opening the spare on the thread; returns at once. Kept only
    // while the server is roomy. `besideReader`: a list goes on reading on
    // the spare it took, so the next list would otherwise open a session of
    // its own when it comes (the larger part of its first screen): a new
    // spare is opened for it now, unless one is kept already.
    void prepare(const ServerAddress& address, int timeoutSeconds, bool besideReader = false)
    {
        std::lock_guard g(lock);
        if (shut || working || waiting || (besideReader ? bool(idle) : out > 0)) return;
        if (idle && !idle->stillThere()) {
            qWarning().noquote() << QStringLiteral("列表读取连接已被服务器断开, 将重新打开");
            idle.reset();
        }
        const auto now = std::chrono::steady_clock::now();
        if (idle || now < retryAt || now < noSpareUntil) return;
        if (worker.joinable()) worker.join();  // it has ended
        if (besideReader) waiting = true;
        else working = true;
        worker = std::thread([this, address, timeoutSeconds, besideReader] {
            auto session = std::make_unique<PgSession>();
            {
                std::unique_lock g(lock);
                if (besideReader) {
                    // The reader's session given back meanwhile is the spare.
                    // A look at the spare's room under way (the closer's,
                    // `working`) is waited for: its end sets `working` back.
                    settled.wait_for(g, std::chrono::milliseconds(kBesideReaderMs),
                                     [this] { return shut || ((wanted || idle) && !working); });
                    settled.wait(g, [this] { return shut || !working; });
                    waiting = false;
                    if (shut || idle) {
                        settled.notify_all();
                        return;
                    }
                    working = true;
                } else if (shut) {
                    working = false;
                    settled.notify_all();
                    return;
                }
                busy = session.get();
            }
            QString refused;
            bool keep = false;
            try {
                session->openAt(address, connectSeconds(timeoutSeconds));
                const ServerRoom r = roomOf(*session, timeoutSeconds);
                if (r.free < r.reserve()) refused = r.shortOfReserve();
                keep = r.free >= r.roomy();
            } catch (const DbError& e) {
                refused = e.message();
            }
            std::lock_guard g(lock);
            busy = nullptr;
            working = false;
            // Too little room to keep it, enough to open one for a read:
            // the next list opens its own.
            if (!shut && keep && !idle) keepIdle(std::move(session));
            else if (!shut && !refused.isEmpty()) noteRefusal(refused);
            settled.notify_all();
        });
    }

    // A session for a reader: the spare (waiting for its opening, or the
    // look at its room, when one is under way), or one opened now when the
    // spare is out or was not kept and the book's own session holds the
    // opening turn (`claimed`; `opened` tells that one was opened). Null when
    // none may be had: the reason is logged (by the look, where it counted
    // the room: `looked`).
    // `dropped`: null because the spare was found gone only now, with no
    // turn to open another; the room is worth a look and a second take.
    std::unique_ptr<PgSession> take(const ServerAddress& address, int timeoutSeconds, bool claimed, bool looked, bool& opened,
                                    bool& dropped)
    {
        opened = false;
        dropped = false;
        std::unique_lock g(lock);
        awaitSpare(g);
        if (shut) return nullptr;
        if (idle && !idle->stillThere()) {
            qWarning().noquote() << QStringLiteral("列表读取连接已被服务器断开, 将重新打开");
            idle.reset();
            dropped = true;
        }
        if (idle) {
            ++out;
            return std::move(idle);
        }
        if (std::chrono::steady_clock::now() < retryAt) return nullptr;
        if (!claimed && dropped) return nullptr;
        if (!claimed) {
            if (!looked)
                qInfo().noquote() << QStringLiteral("列表读取连接未打开 (打开前未能在帐套本身的连接上查看服务器的空闲连接), 列表在帐套本身的连接上读取");
            return nullptr;
        }
        opened = true;
        ++out;
        g.unlock();
        auto session = std::make_unique<PgSession>();
        QString refused;
        try {
            session->openAt(address, connectSeconds(timeoutSeconds));
            const ServerRoom r = roomOf(*session, timeoutSeconds);
            if (r.free < r.reserve()) refused = r.shortOfReserve();
        } catch (const DbError& e) {
            refused = e.message();
        }
        g.lock();
        if (refused.isEmpty()) return session;
        --out;
        g.unlock();
        session.reset();
        g.lock();
        noteRefusal(refused);
        return nullptr;
    }

    // Whether a reader or a preparing would open a session now: none kept
    // or being opened, and no refusal to wait out. Only then is the room
    // worth a look on the book's own session. For a reader, a spare being
    // opened or looked at is waited for, as the reader waits for it after
    // the look anyway: a look skipped while a spare the server had dropped
    // was off being looked at left the reader with nothing kept and no turn
    // to open one. A preparing (the keep-alive's, on the window's thread)
    // waits for nothing.
    bool opensNext(bool forRead)
    {
        std::unique_lock g(lock);
        if (forRead) awaitSpare(g);
        if (!working && idle && !idle->stillThere()) {
            qWarning().noquote() << QStringLiteral("列表读取连接已被服务器断开, 将重新打开");
            idle.reset();
        }
        return !shut && !working && !waiting && !idle && std::chrono::steady_clock::now() >= retryAt;
    }
    // The room as a look on the book's own session found it (that session
    // counted as taken): too little for a session apart is a refusal, as
    // if one had been opened; too little to keep a spare leaves the next
    // preparing without one.
    void looked(const ServerRoom& r, bool forRead)
    {
        std::lock_guard g(lock);
        if (!r.roomForOneMore()) noteRefusal(r.noRoomForOneMore());
        else if (forRead && !r.claimed)
            qInfo().noquote() << QStringLiteral("另一用户的列表正在打开连接, 列表在帐套本身的连接上读取");
        else if (!r.roomyForOneMore())
            noSpareUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLookAtIdleMs);
    }

    // A session with nothing left open is kept as the spare, while the
    // server is roomy (looked at at once); any other goes.
    void giveBack(std::unique_ptr<PgSession> session)
    {
        std::unique_lock g(lock);
        --out;
        if (!session || shut || !session->idle() || idle || working) {
            g.unlock();
            return;
        }
        keepIdle(std::move(session), true);
    }

    // Stops an opening or a look under way and closes the spare; the
    // sessions readers hold are closed when they are given back.
    void shutDown()
    {
        std::thread ending, closing;
        std::unique_ptr<PgSession> spare;
        {
            std::lock_guard g(lock);
            shut = true;
            if (busy) busy->interrupt();
            ending = std::move(worker);
            closing = std::move(closer);
            spare = std::move(idle);
            settled.notify_all();
        }
        if (ending.joinable()) ending.join();
        if (closing.joinable()) closing.join();
    }

private:
    // Waits for a spare being opened or looked at, and has one that waits
    // for its moment beside a reader opened now (`lock` held by `g`).
    void awaitSpare(std::unique_lock<std::mutex>& g)
    {
        if (waiting) {
            wanted = true;
            settled.notify_all();
        }
        settled.wait(g, [this] { return !working && !waiting; });
        wanted = false;
    }

    // The spare from now on, until it has been idle the linger's time or
    // the server is no longer roomy (`lock` held). `lookNow`: its room was
    // not looked at since it was taken.
    void keepIdle(std::unique_ptr<PgSession> session, bool lookNow = false)
    {
        idle = std::move(session);
        const auto now = std::chrono::steady_clock::now();
        idleUntil = now + std::chrono::milliseconds(g_apartLingerMs.load());
        lookAt = lookNow ? now : now + std::chrono::milliseconds(kLookAtIdleMs);
        if (!closer.joinable()) closer = std::thread([this] { watchIdle(); });
        settled.notify_all();
    }
    // The closer's loop: a spare still idle at its time, or found on a look
    // with the server no longer roomy, is closed. Looks and closings run off
    // the lock (each a round trip); a reader that comes meanwhile waits for
    // the look.
    void watchIdle()
    {
        std::unique_lock g(lock);
        while (!shut) {
            const auto now = std::chrono::steady_clock::now();
            if (!idle) {
                settled.wait(g);
            } else if (now >= idleUntil) {
                std::unique_ptr<PgSession> ending = std::move(idle);
                g.unlock();
                ending.reset();
                g.lock();
            } else if (now < lookAt || working) {
                settled.wait_until(g, working ? idleUntil : std::min(lookAt, idleUntil));
            } else {
                std::unique_ptr<PgSession> looked = std::move(idle);
                working = true;
                busy = looked.get();
                g.unlock();
                bool keep = false;
                try {
                    const ServerRoom r = roomOf(*looked, 0);
                    keep = r.free >= r.roomy();
                } catch (const DbError&) {
                }
                if (!keep) looked.reset();
                g.lock();
                busy = nullptr;
                working = false;
                if (looked && !shut && !idle) {
                    idle = std::move(looked);
                    lookAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLookAtIdleMs);
                }
                settled.notify_all();
                if (looked) {
                    g.unlock();
                    looked.reset();
                    g.lock();
                }
            }
        }
    }
    // Without a command time-out the connect still ends.
    static int connectSeconds(int timeoutSeconds) { return timeoutSeconds > 0 ? timeoutSeconds : 15; }

public:
    // The server's room as `session` counts it; with `claim`, the opening
    // turn is taken in the same statement where the room holds one more
    // list connection (ServerRoom::roomForOneMore, reckoned by the server).
    static ServerRoom roomOf(PgSession& session, int timeoutSeconds, bool claim = false)
    {
        QByteArray turn = "false";
        if (claim) {
            // Twice the reserve, the reserve a share of the usable ones, at least one.
            turn = "CASE WHEN s.free - 1 >= 2 * greatest(1, ceil(s.usable * " + QByteArray::number(g_apartReserveShare.load(), 'g', 17) +
                   ")) THEN pg_try_advisory_lock(" + kOpeningTurn + ") ELSE false END";
        }
        // Counted before most lists and every second on a spare kept idle:
        // planned once a session (the view's plan cost more than its count).
        ResultPtr r = session.runSelect(
            "SELECT s.usable, s.free, " + turn +
                " FROM (SELECT u.usable, u.usable - (SELECT count(*) FROM pg_stat_activity WHERE datid IS NOT NULL AND "
                "(backend_type IS NULL OR backend_type = 'client backend')) AS free FROM (SELECT "
                "current_setting('max_connections')::int - current_setting('superuser_reserved_connections')::int - "
                "coalesce(current_setting('reserved_connections', true)::int, 0) AS usable) u) s",
            timeoutSeconds > 0 ? timeoutSeconds : 15);
        if (!r || pq().PQresultStatus(r.get()) != PGRES_TUPLES_OK || pq().PQntuples(r.get()) != 1)
            throw DbError(QStringLiteral("The server did not say how many connections it has free."));
        return ServerRoom{std::atoi(pq().PQgetvalue(r.get(), 0, 0)), std::atoi(pq().PQgetvalue(r.get(), 0, 1)),
                          std::strcmp(pq().PQgetvalue(r.get(), 0, 2), "t") == 0};
    }
    static void giveUpTurn(PgSession& session, int timeoutSeconds)
    {
        ResultPtr r = session.runText(QByteArray("SELECT pg_advisory_unlock(") + kOpeningTurn + ")", timeoutSeconds > 0 ? timeoutSeconds : 15);
        if (!r || pq().PQresultStatus(r.get()) != PGRES_TUPLES_OK)
            throw DbError(QStringLiteral("The server did not take back the turn to open a list's connection."));
    }

private:
    void noteRefusal(const QString& why)
    {
        retryAt = std::chrono::steady_clock::now() + std::chrono::seconds(kRetryAfterSeconds);
        qWarning().noquote() << QStringLiteral("列表读取连接不可用, 列表在帐套本身的连接上读取: %1").arg(why);
    }
};

// The rows of one select read from a cursor on the server of a session of
// its own, a portion at a time: the first portion is small, so the first
// rows come as soon as the server has them, and later portions grow to
// spare round trips. The session's read-only transaction lives as long as
// the cursor; at the last row, or when the reader drops the cursor, it ends
// and the session goes back to the engine's spare.
class PgPortionCursor : public Cursor {
public:
    static constexpr int kFirstPortion = 256;
    // A portion is taken in one go between two events of the window: small
    // enough that taking it is never a pause the user notices.
    static constexpr int kLargestPortion = 4096;

    PgPortionCursor(std::unique_ptr<PgSession> session, std::weak_ptr<PgApartSessions> spare, const QByteArray& select,
                    int timeoutSeconds)
        : m_session(std::move(session)), m_spare(std::move(spare)), m_timeoutSeconds(timeoutSeconds)
    {
        // NO SCROLL: the server keeps no rows already sent; a cursor is
        // planned for its first rows. No JIT: the server compiles a plan
        // whose cost over every row passes its threshold before the first
        // row (hundreds of ms for a list of a million vouchers), and a list
        // wants its first screen at once.
        try {
            take(m_session->runText("BEGIN READ ONLY; SET LOCAL jit = off; DECLARE zelvo_apart NO SCROLL CURSOR FOR " + select +
                                        "; FETCH " + QByteArray::number(m_portion) + " FROM zelvo_apart",
                                    timeoutSeconds));
        } catch (...) {
            // A select the server refuses leaves the session to the next list.
            finish();
            throw;
        }
        const PgCursor& rows = *m_rows;
        for (int i = 0; i < rows.columnCount(); ++i) m_names.append(rows.columnName(i));
        askNext();
    }
    ~PgPortionCursor() override { finish(); }
    // More than the first portion: the session stays taken while they are read.
    bool readsOn() const { return !m_last; }

    int columnCount() const override { return int(m_names.size()); }
    QString columnName(int column) const override { return m_names.value(column); }
    bool next() override
    {
        while (m_rows) {
            if (m_rows->next()) return true;
            if (m_last) {
                m_rows.reset();
                finish();
                return false;
            }
            try {
                m_asked = false;
                take(m_session->finishText());
                askNext();
            } catch (...) {
                m_rows.reset();
                finish();
                throw;
            }
        }
        return false;
    }
    // The next portion is asked for ahead, so only a reader that outran the
    // server waits; one that may not wait is told so and watches the socket.
    bool nextReady() override
    {
        if (!m_rows || m_rows->moreRows() || m_last || !m_asked) return true;
        return m_session->textArrived();
    }
    int readyHandle() const override { return m_session ? m_session->socket() : -1; }
    Variant value(int column) const override { return m_rows ? m_rows->value(column) : Variant::Null(); }
    bool isNull(int column) const override { return !m_rows || m_rows->isNull(column); }
    QString text(int column) const override { return m_rows ? m_rows->text(column) : QString(); }
    TGUID guid(int column) const override { return m_rows ? m_rows->guid(column) : TGUID(); }
    Currency money(int column) const override { return m_rows ? m_rows->money(column) : Currency(); }
    TDateTime dateTime(int column) const override { return m_rows ? m_rows->dateTime(column) : TDateTime(); }
    int integer(int column) const override { return m_rows ? m_rows->integer(column) : 0; }

private:
    void take(ResultPtr portion)
    {
        if (!portion || pq().PQresultStatus(portion.get()) != PGRES_TUPLES_OK)
            throw DbError(QStringLiteral("The server sent no rows for the list."));
        m_last = pq().PQntuples(portion.get()) < m_portion;
        m_rows = std::make_unique<PgCursor>(std::move(portion));
        // The portions' columns are the statement's: what one portion
        // converted serves the next one's first rows.
        if (m_names.isEmpty()) m_cache.reset(m_rows->columnCount());
        m_rows->shareCache(&m_cache);
    }
    // The next portion is asked for as soon as one comes: the server reads
    // it while the rows of this one are made.
    void askNext()
    {
        if (m_last) return;
        m_portion = qMin(m_portion * 4, kLargestPortion);
        m_session->startText("FETCH " + QByteArray::number(m_portion) + " FROM zelvo_apart", m_timeoutSeconds);
        m_asked = true;
    }
    // Ends the read transaction (and with it the cursor) and hands the
    // session on; a session that cannot end it cleanly is closed.
    void finish()
    {
        if (!m_session) return;
        std::unique_ptr<PgSession> session = std::move(m_session);
        try {
            // A portion asked for and not taken is taken first (and let go).
            if (m_asked) {
                m_asked = false;
                session->finishText();
            }
            if (!session->idle()) session->runText("ROLLBACK", m_timeoutSeconds);
        } catch (const DbError&) {
            session.reset();
        }
        if (std::shared_ptr<PgApartSessions> spare = m_spare.lock()) spare->giveBack(std::move(session));
    }

    std::unique_ptr<PgSession> m_session;
    std::weak_ptr<PgApartSessions> m_spare;
    int m_timeoutSeconds = 0;
    int m_portion = kFirstPortion;
    bool m_last = false;
    bool m_asked = false;  // a FETCH is on its way
    std::unique_ptr<PgCursor> m_rows;
    QStringList m_names;
    ColumnCache m_cache;
};

// --- engine and kind ----------------------------------------------------------------

class PostgresEngine : public Engine {
public:
    ~PostgresEngine() override { m_spare->shutDown(); }
    void open(const QString& target, int timeoutSeconds) override
    {
        m_session.open(target, timeoutSeconds);
        m_address = m_session.address();
    }
    void close() override
    {
        m_spare->shutDown();
        m_session.close();
        m_spare = std::make_shared<PgApartSessions>();
    }
    void prepareApart(int timeoutSeconds) override
    {
        if (!m_address.host.isEmpty()) m_spare->prepare(m_address, timeoutSeconds);
    }
    void lookAtRoomApart(int timeoutSeconds, bool forRead) override
    {
        m_claimed = false;
        m_looked = false;
        // Counted outside a transaction only: inside one the server shows
        // its sessions as they were when the transaction first looked.
        if (!m_session.idle() || !m_spare->opensNext(forRead)) return;
        ServerRoom room;
        try {
            room = PgApartSessions::roomOf(m_session, timeoutSeconds, forRead);
            m_claimed = room.claimed;
            m_looked = forRead;
            // Room for the list's session and a spare besides, kept for
            // the next list while this one reads on.
            m_roomForSpare = room.free - 2 >= room.roomy();
        } catch (const DbError& e) {
            // The session apart counts the room itself once opened; what
            // ails the book's own session its next command tells the user.
            qInfo().noquote() << QStringLiteral("列表读取连接打开前未能在帐套本身的连接上查看服务器的空闲连接: %1").arg(e.message());
            return;
        }
        m_spare->looked(room, forRead);
    }
    void closeApart() override
    {
        m_spare->shutDown();
        m_spare = std::make_shared<PgApartSessions>();
    }
    std::unique_ptr<Cursor> queryApart(const QString& batch, int timeoutSeconds) override
    {
        requireOpen();
        const QByteArray select = PgSession::singleSelect(batch);
        // The opening turn the look just before took goes back as soon as
        // the session it was for is in (or none is opened): the other users'
        // lists wait for nobody's read.
        struct Turn {
            PostgresEngine& engine;
            int timeoutSeconds;
            bool held;
            void giveBack()
            {
                if (!std::exchange(held, false)) return;
                try {
                    PgApartSessions::giveUpTurn(engine.m_session, timeoutSeconds);
                } catch (const DbError& e) {
                    // Held until the session ends: other users' lists read on
                    // their own sessions meanwhile.
                    qWarning().noquote() << QStringLiteral("列表读取连接打开后未能交还打开连接的次序: %1").arg(e.message());
                }
            }
            ~Turn() { giveBack(); }
        } turn{*this, timeoutSeconds, std::exchange(m_claimed, false)};
        bool roomForSpare = std::exchange(m_roomForSpare, false);
        bool looked = std::exchange(m_looked, false);
        // A spare the server ended after it was last looked at is found gone
        // as it is taken, or fails its first command as lost; the look
        // before was skipped for it (a spare was kept), so the room is
        // looked at now and the list goes on a session opened anew in its
        // turn, not on the book's own.
        auto lookAgain = [&] {
            turn.giveBack();
            lookAtRoomApart(timeoutSeconds, true);
            turn.held = std::exchange(m_claimed, false);
            roomForSpare = std::exchange(m_roomForSpare, false);
            looked = std::exchange(m_looked, false);
        };
        for (bool again = true;; again = false) {
            bool opened = false, dropped = false;
            std::unique_ptr<PgSession> session = m_spare->take(m_address, timeoutSeconds, turn.held, looked, opened, dropped);
            if (opened) turn.giveBack();
            if (!session && dropped && again) {
                lookAgain();
                continue;
            }
            if (!session) return nullptr;
            try {
                if (!select.isEmpty()) {
                    auto rows = std::make_unique<PgPortionCursor>(std::move(session), m_spare, select, timeoutSeconds);
                    // A spare for the next list beside a spare taken (kept
                    // only while the server is roomy), or beside a session
                    // this one opened in its turn where the server had room
                    // for both.
                    if (rows->readsOn() && (!opened || roomForSpare)) m_spare->prepare(m_address, timeoutSeconds, true);
                    return rows;
                }
                // A batch of several commands gives its rows at its end: read
                // whole on the session apart, which is free again at once.
                std::unique_ptr<Cursor> rows = session->runQuery(batch, timeoutSeconds);
                m_spare->giveBack(std::move(session));
                return rows;
            } catch (const DbError& e) {
                if (session) m_spare->giveBack(session->idle() ? std::move(session) : nullptr);
                if (!again || e.kind() != DbErrorKind::Lost) throw;
                if (!opened) lookAgain();
            }
        }
    }
    void interrupt() override { m_session.interrupt(); }
    void clearInterrupt() override { m_session.clearInterrupt(); }
    int execute(const QString& batch, int timeoutSeconds) override
    {
        requireOpen();
        return m_session.runBatch(batch, timeoutSeconds);
    }
    std::unique_ptr<Cursor> query(const QString& batch, int timeoutSeconds) override
    {
        requireOpen();
        return m_session.runQuery(batch, timeoutSeconds);
    }
    void beginWrite(int timeoutSeconds) override
    {
        requireOpen();
        m_session.beginWrite(timeoutSeconds);
    }
    void rollback() override
    {
        if (m_session.isOpen()) m_session.rollback();
    }

private:
    void requireOpen() const
    {
        if (!m_session.isOpen())
            throw DbError(QStringLiteral("Operation is not allowed when the object is closed."), DbErrorKind::Closed);
    }
    PgSession m_session;
    // The address and login the session was opened with: the sessions
    // apart open with the same.
    ServerAddress m_address;
    std::shared_ptr<PgApartSessions> m_spare = std::make_shared<PgApartSessions>();
    // Set by the look for a read, taken by the queryApart that follows it.
    bool m_claimed = false;       // the own session holds the opening turn
    bool m_roomForSpare = false;  // the look found room for a spare besides
    bool m_looked = false;        // the look counted the room (and said why none is opened)
};

// The functions of the statement forms that PostgreSQL does not have, made
// in every new database (SQLite registers the same on each connection).
// getdate() (PostgresClockFunction) comes first; DateDiff counts part
// boundaries crossed.
constexpr const char* kEngineFunctions = R"SQL(
CREATE FUNCTION datediff(part text, a timestamp, b timestamp) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    IF part IS NULL OR a IS NULL OR b IS NULL THEN RETURN NULL; END IF;
    CASE lower(trim(part))
    WHEN 'year', 'yy', 'yyyy' THEN
        RETURN extract(year FROM b)::bigint - extract(year FROM a)::bigint;
    WHEN 'month', 'mm', 'm' THEN
        RETURN (extract(year FROM b)::bigint * 12 + extract(month FROM b)::bigint)
             - (extract(year FROM a)::bigint * 12 + extract(month FROM a)::bigint);
    WHEN 'day', 'dd', 'd', 'dayofyear', 'dy', 'y' THEN
        RETURN b::date - a::date;
    WHEN 'hour', 'hh' THEN
        RETURN (extract(epoch FROM date_trunc('hour', b) - date_trunc('hour', a)) / 3600)::bigint;
    WHEN 'minute', 'mi', 'n' THEN
        RETURN (extract(epoch FROM date_trunc('minute', b) - date_trunc('minute', a)) / 60)::bigint;
    WHEN 'second', 'ss', 's' THEN
        RETURN extract(epoch FROM date_trunc('second', b) - date_trunc('second', a))::bigint;
    WHEN 'millisecond', 'ms' THEN
        RETURN (extract(epoch FROM date_trunc('milliseconds', b) - date_trunc('milliseconds', a)) * 1000)::bigint;
    ELSE
        RAISE EXCEPTION '''%'' is not a recognized datediff option.', part;
    END CASE;
END $$;
CREATE FUNCTION dateadd(part text, n bigint, d timestamp) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    IF part IS NULL OR n IS NULL OR d IS NULL THEN RETURN NULL; END IF;
    CASE lower(trim(part))
    WHEN 'year', 'yy', 'yyyy' THEN RETURN d + make_interval(years => n::int);
    WHEN 'month', 'mm', 'm' THEN RETURN d + make_interval(months => n::int);
    WHEN 'day', 'dd', 'd', 'dayofyear', 'dy', 'y' THEN RETURN d + make_interval(days => n::int);
    WHEN 'hour', 'hh' THEN RETURN d + n * interval '1 hour';
    WHEN 'minute', 'mi', 'n' THEN RETURN d + n * interval '1 minute';
    WHEN 'second', 'ss', 's' THEN RETURN d + n * interval '1 second';
    WHEN 'millisecond', 'ms' THEN RETURN d + n * interval '1 millisecond';
    ELSE
        RAISE EXCEPTION '''%'' is not a recognized dateadd option.', part;
    END CASE;
END $$;
)SQL";

// A short blocking session for making and removing databases.
class AdminSession {
public:
    AdminSession(const ServerAddress& a, const QString& database)
    {
        connect(a, database);
        if (!ok() && SessionZone::refusedName(a, error())) {
            pq().PQfinish(m_conn);
            connect(a, database);
        }
    }
    ~AdminSession()
    {
        if (m_conn) pq().PQfinish(m_conn);
    }
    bool ok() const { return m_conn && pq().PQstatus(m_conn) == CONNECTION_OK; }
    void connect(const ServerAddress& a, const QString& database)
    {
        const ConnectParams params(a, database);
        m_conn = pq().PQconnectdbParams(params.keys(), params.values(), 0);
        if (m_conn) pq().PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    }
    QString error() const { return m_conn ? oneLine(pq().PQerrorMessage(m_conn)) : QStringLiteral("out of memory"); }
    QByteArray identifier(const QString& name) const
    {
        const QByteArray utf8 = name.toUtf8();
        char* quoted = pq().PQescapeIdentifier(m_conn, utf8.constData(), size_t(utf8.size()));
        if (!quoted) throw DbError(QStringLiteral("\"%1\" cannot be a database name (%2).").arg(name, error()));
        const QByteArray r(quoted);
        pq().PQfreemem(quoted);
        return r;
    }
    // The SQLSTATE of a failure, empty on success; the message in `text`.
    QString exec(const QByteArray& sql, QString& text)
    {
        ResultPtr r(pq().PQexec(m_conn, sql.constData()));
        const ExecStatusType st = r ? pq().PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return {};
        const char* primary = r ? pq().PQresultErrorField(r.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        text = primary ? oneLine(primary) : error();
        const char* state = r ? pq().PQresultErrorField(r.get(), PG_DIAG_SQLSTATE) : nullptr;
        return state ? QString::fromLatin1(state) : QStringLiteral("XX000");
    }

private:
    PGconn* m_conn = nullptr;
};

// The database every server has for sessions that work on the databases.
std::unique_ptr<AdminSession> maintenanceSession(const ServerAddress& a)
{
    QString first;
    for (const char* db : {"postgres", "template1"}) {
        auto s = std::make_unique<AdminSession>(a, QString::fromLatin1(db));
        if (s->ok()) return s;
        if (first.isEmpty()) first = s->error();
    }
    throw DbError(QStringLiteral("Cannot reach the server %1 (%2).").arg(a.port.isEmpty() ? a.host : a.host + QLatin1Char(':') + a.port, first));
}

class PostgresKind : public EngineKind {
public:
    QString name() const override { return QStringLiteral("PostgreSQL"); }
    std::optional<QString> target(const QString& connectionString) const override
    {
        if (connectionString.startsWith(QLatin1String("SRV:"), Qt::CaseInsensitive)) return connectionString.mid(4);
        if (isServerConnectionString(connectionString)) return connectionString;
        return std::nullopt;
    }
    std::unique_ptr<Engine> createEngine() const override { return std::make_unique<PostgresEngine>(); }
    const SqlLiterals& literals() const override { return postgresLiterals(); }

    void createDatabase(const QString& target) const override
    {
        const ServerAddress a = parseTarget(target);
        if (a.host.isEmpty()) throw DbError(QStringLiteral("No server was given for the account book."), DbErrorKind::NotFound);
        if (a.database.isEmpty())
            throw DbError(QStringLiteral("No database was given for the account book on the server %1.").arg(a.host),
                          DbErrorKind::NotFound);
        {
            auto admin = maintenanceSession(a);
            QString text;
            const QString state = admin->exec("CREATE DATABASE " + admin->identifier(a.database) + " TEMPLATE template0 ENCODING 'UTF8'", text);
            if (state == u"42P04")
                throw DbError(QStringLiteral("The database %1 exists already; a new account book is never written over a database.")
                                  .arg(a.describe()));
            if (!state.isEmpty())
                throw DbError(QStringLiteral("Cannot create the account book %1 (%2).").arg(a.describe(), text));
        }
        QString failure;
        {
            AdminSession book(a, a.database);
            if (!book.ok()) failure = book.error();
            else {
                QString text;
                if (!book.exec((PostgresClockFunction() + QLatin1Char('\n') + QLatin1String(kEngineFunctions)).toUtf8(), text)
                         .isEmpty())
                    failure = text;
            }
        }
        if (!failure.isEmpty()) {
            dropDatabase(target);
            throw DbError(QStringLiteral("Cannot create the account book %1 (%2).").arg(a.describe(), failure));
        }
    }

    void dropDatabase(const QString& target) const override
    {
        const ServerAddress a = parseTarget(target);
        if (a.host.isEmpty() || a.database.isEmpty()) return;
        auto admin = maintenanceSession(a);
        QString text;
        const QString state = admin->exec("DROP DATABASE IF EXISTS " + admin->identifier(a.database) + " WITH (FORCE)", text);
        if (!state.isEmpty()) throw DbError(QStringLiteral("Cannot remove the database %1 (%2).").arg(a.describe(), text));
    }
};

}  // namespace

// Cut to the millisecond, never rounded: a cast to timestamp(3) rounds, and
// 23:59:59.9995 and later became the next day's 00:00:00.000, a log-in or a
// voucher made in a day's last half millisecond stamped on the next day
// (the next month, the next year at the year's end).
QString PostgresClockExpression()
{
    return QStringLiteral("date_trunc('milliseconds', statement_timestamp()::timestamp)");
}

QString PostgresClockFunction()
{
    return QStringLiteral("CREATE OR REPLACE FUNCTION getdate() RETURNS timestamp LANGUAGE sql STABLE\n    AS $$SELECT ") +
           PostgresClockExpression() + QStringLiteral("$$;");
}

void setServerDefaults(const ServerDefaults& defaults)
{
    std::lock_guard g(defaultsLock());
    defaultsValue() = defaults;
}

ServerDefaults serverDefaults()
{
    std::lock_guard g(defaultsLock());
    return defaultsValue();
}

void setApartConnectionReserve(double share) { g_apartReserveShare = share; }
void setApartLinger(int milliseconds) { g_apartLingerMs = milliseconds; }

const EngineKind& postgresEngineKind()
{
    static const PostgresKind kind;
    return kind;
}

uint64_t serverRoundTrips() { return t_roundTrips; }

}  // namespace plat::db
