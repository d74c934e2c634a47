/*
 * Runs SQL over a shared connection object and turns the answers into values, strings or elements.
 * TAdoConn ties itself to that object's events: a failing statement sets the lost flag, and
 * listeners are told the status. TSQLSVRADOConn reaches the object through connection(), which
 * throws when there is none; some methods turn that into E_FAIL, others let it through. Opening
 * and asynchronous batches start in the background and are polled in short waits, so a callback
 * can show progress or stop them. The connection must be set before its events are hooked, and
 * hooked again after it is replaced.
 */
#include "data/SQLSVRADOConn.h"

#include <QRegularExpression>

#include "app/AccountBookInfo.h"
#include "core/Clock.h"
#include "core/DateRanges.h"
#include "core/Format.h"
#include "core/InterfaceList.h"
#include "platform/EventPump.h"

using plat::db::DbError;
using plat::db::DbErrorKind;

namespace {
// Between two passes of a polling loop the connection waits this long for
// its background work, so a loop without progress display does not spin.
constexpr int kPollWaitMs = 10;
}  // namespace

// --- TAdoConn ----------------------------------------------------------------

TAdoConn::TAdoConn() = default;

TAdoConn::~TAdoConn()
{
    // The handlers hold a bare pointer to this object, and the connection may outlive it through
    // other holders; left in place, they would call a destroyed object.
    if (m_connection) m_connection->releaseHandlers(this);
}

void TAdoConn::SetAdoConnection(TADOConnectionPtr connection)
{
    // The old connection must forget this object before it is let go. The new one sends no events
    // here until HookConnectionEvents is called.
    if (m_connection) m_connection->releaseHandlers(this);
    m_connection = std::move(connection);
}

void TAdoConn::HookConnectionEvents()
{
    if (!m_connection) return;
    auto handler = [this](plat::db::EventStatus status) { ConnectionStateEvent(status); };
    m_connection->setInfoMessageHandler(this, handler);
    m_connection->setExecuteCompleteHandler(this, handler);
}

void TAdoConn::ConnectionStateEvent(int status)
{
    // Any failing statement marks the connection lost; the account book's
    // keep-alive then reconnects it.
    if (status == plat::db::StatusErrorsOccurred) m_lost = true;
    // The list is made by the first AddSink; until then only the lost flag is kept.
    if (!m_sinks) return;
    // A listener may remove itself (or others) while being told: walk a copy
    // and keep this object alive meanwhile.
    QList<ComPtr<IInterface>> items;
    for (int i = 0; i < m_sinks->Count(); ++i) items.append(m_sinks->Get(i));
    for (const ComPtr<IInterface>& item : items) {
        // An entry that does not offer IDataConnSink is passed over.
        if (ComPtr<IDataConnSink> sink = query<IDataConnSink>(item)) sink->ConnectionStateChanged(status);
    }
}

// Names and values go in as they are, so the values must already be SQL literals. Table t with a,b
// and 1,2 gives "insert into t(a,b) values (1,2);". The two counts are not compared here.
QString TAdoConn::InsertSQL(const QString& table, const QStringList& names, const QStringList& values) const
{
    // Put together piece by piece: every journal row of a posting is one.
    QString sql;
    // The fixed text takes 25 characters, which the 32 cover; each name or value adds its length
    // and one for a comma, so the text is built without growing again.
    qsizetype size = table.size() + 32;
    for (const QStringList* list : {&names, &values})
        for (const QString& s : *list) size += s.size() + 1;
    sql.reserve(size);
    sql += QLatin1String("insert into ");
    sql += table;
    sql += QLatin1Char('(');
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i) sql += QLatin1Char(',');
        sql += names[i];
    }
    sql += QLatin1String(") values (");
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i) sql += QLatin1Char(',');
        sql += values[i];
    }
    sql += QLatin1String(");");
    return sql;
}

QString TAdoConn::UpdateSQL(const QString& table, const QStringList& names, const QStringList& values,
                            const QString& condition) const
{
    // One value per name; a missing value would pair a column with nothing.
    if (values.size() < names.size())
        throw EAssertionFailed(QStringLiteral("UpdateSQL: %1 columns but %2 values").arg(names.size()).arg(values.size()));
    // Values beyond the last name are ignored. The condition is pasted in unchanged; an empty one
    // leaves "where ;", which is a syntax error and not an update of the whole table.
    QStringList pairs;
    for (int i = 0; i < names.size(); ++i) pairs << Format(QStringLiteral("%0:s=%1:s"), {names[i], values[i]});
    return Format(QStringLiteral("update %0:s set  %1:s where %2:s;"), {table, pairs.join(QLatin1Char(',')), condition});
}

// --- TSQLSVRADOConn ----------------------------------------------------------

TSQLSVRADOConn::TSQLSVRADOConn() : m_lastKeepAlive(GetTickCount()) {}

TADOConnection& TSQLSVRADOConn::connection() const
{
    if (!m_connection)
        throw DbError(QStringLiteral("Operation is not allowed when the object is closed."), DbErrorKind::Closed);
    return *m_connection;
}

const plat::db::SqlLiterals& TSQLSVRADOConn::literals() const
{
    // Without a connection the SQLite forms serve, so statement texts can be made before one is
    // set.
    return m_connection ? m_connection->literals() : plat::db::sqliteLiterals();
}

bool TSQLSVRADOConn::Open(IProgressTaskCallback* callback)
{
    // Returns before BeginTask, so the callback sees no task that is never ended.
    if (!m_connection) return false;
    const uint32_t start = GetTickCount();
    if (callback) callback->BeginTask(m_caption.isEmpty() ? m_connectionString : m_caption);
    bool result = false;
    try {
        TADOConnection& c = *m_connection;
        // An open connection is closed and opened afresh, but an attempt already under way is
        // neither closed nor begun again: the loop below just waits for it.
        if (c.state() != plat::db::StateClosed && !(c.state() & plat::db::StateConnecting)) c.close();
        c.clearErrors();
        if (!(c.state() & plat::db::StateConnecting)) c.beginOpen();
        bool gaveUp = false;
        while (c.state() & plat::db::StateConnecting) {
            if (callback) callback->Step(QStringLiteral("连接.."));
            // The unsigned difference stays right when the tick counter wraps: a start 16 ms
            // before the wrap and a look 16 ms after it give 32.
            if ((callback && callback->IsStopped()) || GetTickCount() - start > kOpenTimeoutMs) {
                gaveUp = true;
                break;
            }
            c.waitForWork(kPollWaitMs);
        }
        if (gaveUp) {
            // Nothing keeps connecting in the background after giving up.
            c.cancel();
            c.close();
        }
        // Connected means open: a book that could not be opened (missing,
        // locked, not a database) ends the connecting phase closed.
        result = !gaveUp && (c.state() & plat::db::StateOpen);
        m_lost = false;
    } catch (const std::exception&) {
        result = false;
    }
    if (callback) callback->EndTask();
    return result;
}

void TSQLSVRADOConn::Close()
{
    if (m_connection && m_connection->state() != plat::db::StateClosed) m_connection->close();
    m_lost = false;
}

HRESULT TSQLSVRADOConn::AddSink(IDataConnSink* sink)
{
    if (!m_sinks) m_sinks = NewInterfaceList();
    m_sinks->Add(sink);
    return S_OK;
}

HRESULT TSQLSVRADOConn::RemoveSink(IDataConnSink* sink)
{
    if (m_sinks) m_sinks->Remove(sink);
    return S_OK;
}

TDateTime TSQLSVRADOConn::GetServerTime()
{
    // The book lives on this machine (or the query failed): the local clock
    // is the server's clock then.
    return ServerClockOf(QueryValue(QStringLiteral("select getdate()")));
}

void TSQLSVRADOConn::KeepAlive(uint32_t intervalMs, const QString& probe)
{
    // Callers may call this as often as they like: until more than intervalMs has passed since the
    // last round, nothing happens.
    if (GetTickCount() - m_lastKeepAlive <= intervalMs) return;
    // The state is a set of bits; equality, unlike the bit tests in Open, asks for open and
    // nothing else, so no probe starts while another bit is set.
    if (m_connection && m_connection->state() == plat::db::StateOpen) {
        try {
            // The probe is only started, not waited for. Its outcome comes through the
            // command-completed event, where a failure sets the lost flag.
            m_connection->beginExecute(probe);
        } catch (const std::exception&) {
        }
    }
    // Reset even when no probe went out, so the next try waits a full interval.
    m_lastKeepAlive = GetTickCount();
}

// Empty texts are dropped and each other one gets a line end, the last included: "a", "", "b"
// becomes "a\r\nb\r\n".
QString TSQLSVRADOConn::JoinSQL(const QStringList& texts)
{
    QString r;
    for (const QString& t : texts)
        if (!t.isEmpty()) r += t + QStringLiteral("\r\n");
    return r;
}

QString TSQLSVRADOConn::StrToSQL(const QString& text) { return literals().text(text); }
QString TSQLSVRADOConn::GuidToSQL(const TGUID& id) { return literals().guid(id); }
QString TSQLSVRADOConn::DateTimeToSQL(TDateTime value) { return literals().dateTime(value); }
QString TSQLSVRADOConn::BoolToSQL(bool value) { return literals().boolean(value); }

QString TSQLSVRADOConn::BetweenSQL(const QString& column, TDateTime from, TDateTime to)
{
    // Bounds given the wrong way round are swapped first, because StoredRangeEnd must be applied
    // to the later one.
    if (!(from < to)) std::swap(from, to);
    return Format(QStringLiteral(" %s between %s and %s"), {column, DateTimeToSQL(from), DateTimeToSQL(StoredRangeEnd(to))});
}

QString TSQLSVRADOConn::CaseSQL(const QString& expression, const QString& compared, const QString& whenEqual,
                                const QString& otherwise)
{
    return Format(QStringLiteral("CASE %0:s  WHEN %1:s THEN %2:s ELSE %3:S  END"), {expression, compared, whenEqual, otherwise});
}

// Lines that are not a GUID are skipped and duplicates stay. Two GUIDs with a blank line between
// them return 2 and "g1,g2"; a return of 0 leaves the list empty, which callers must check before
// building an "in (...)".
int TSQLSVRADOConn::GuidListSQL(const QString& lines, QString& list)
{
    list.clear();
    int count = 0;
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    for (const QString& line : lines.split(breaks)) {
        const std::optional<TGUID> id = TGUID::fromString(line);
        if (!id) continue;
        const QString literal = GuidToSQL(*id);
        list = count == 0 ? literal : Format(QStringLiteral("%s,%s"), {list, literal});
        ++count;
    }
    return count;
}

HRESULT TSQLSVRADOConn::QueryStrings(const QString& sql, QStringList& list)
{
    std::unique_ptr<TADORecordset> rs = OpenRecordset(sql);
    // Cleared only after the query has opened: if that throws, the caller's list is unchanged.
    list.clear();
    for (; !rs->eof(); rs->moveNext()) list << VarToStr(rs->fields()[0]);
    return S_OK;
}

// S_FALSE means the query ran but gave no row, E_FAIL that something threw. The value is set only
// with S_OK.
HRESULT TSQLSVRADOConn::TryQueryValue(const QString& sql, Variant& value)
{
    try {
        std::unique_ptr<TADORecordset> rs = connection().openRecordset(sql);
        if (rs->eof()) return S_FALSE;
        value = rs->fields()[0];
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

Variant TSQLSVRADOConn::QueryValue(const QString& sql)
{
    Variant v;
    // No row and a failed query both come back as Null; a caller that must tell them apart uses
    // TryQueryValue.
    if (TryQueryValue(sql, v) != S_OK) return Variant::Null();
    return v;
}

QString TransWrappedSQL(const QString& batch) { return Format(QString::fromLatin1(kTransWrapper), {batch}); }

HRESULT TSQLSVRADOConn::ExecuteTrans(const QString& batch)
{
    try {
        connection().execute(TransWrappedSQL(batch));
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

HRESULT TSQLSVRADOConn::BeginWrite()
{
    try {
        connection().beginWrite();
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

// Swallows a failing rollback and a missing connection, so it can be called while handling another
// error.
void TSQLSVRADOConn::AbandonWrite()
{
    try {
        connection().rollback();
    } catch (const std::exception&) {
    }
}

HRESULT TSQLSVRADOConn::Execute(const QString& sql, int& rowsAffected)
{
    try {
        // Runs the text without the transaction wrapper. If it throws, rowsAffected keeps the
        // caller's value.
        rowsAffected = connection().execute(sql);
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

HRESULT TSQLSVRADOConn::ExecuteTransAsync(const QString& batch, IProgressTaskCallback* callback)
{
    const uint32_t start = GetTickCount();
    // Outside any try: a missing connection throws to the caller here, where ExecuteTrans would
    // return E_FAIL.
    TADOConnection& c = connection();
    const int savedTimeout = c.commandTimeout();
    const QString text = TransWrappedSQL(batch);
    c.setCommandTimeout(5000);
    uint64_t work = 0;
    try {
        work = c.beginExecute(text);
    } catch (...) {
        // The connection is shared, so the timeout is put back before the exception leaves.
        // BeginTask has not been called yet, so no EndTask is owed.
        c.setCommandTimeout(savedTimeout);
        throw;
    }
    if (callback) callback->BeginTask(QStringLiteral("开始执行命令"));
    bool stopped = false;
    // The loop asks for its own batch: the steps pump events, and a timer's
    // command on this connection (the keep-alive, a status probe) can end
    // the batch and clear its errors, or start a batch of its own after it.
    plat::db::Connection::ExecuteOutcome outcome = c.executeOutcome(work);
    while (!outcome.ended) {
        if (callback) callback->Step(QStringLiteral("执行中.."));
        if ((callback && callback->IsStopped()) || GetTickCount() - start > kAsyncTimeoutMs) {
            c.cancel();
            c.waitForWork(-1);
            // Asked again after the cancel, so that an error the batch ended with is still picked
            // up below.
            outcome = c.executeOutcome(work);
            stopped = true;
            break;
        }
        c.waitForWork(kPollWaitMs);
        outcome = c.executeOutcome(work);
    }
    // A batch that failed on its own is a failure too, not only a stopped one.
    const HRESULT result = stopped || outcome.failed ? E_FAIL : S_OK;
    // If another command has cleared the error list, the batch's own error is put back for the
    // caller; errors already there are kept.
    if (outcome.failed && c.errors().isEmpty()) c.setErrors(QStringList{outcome.error});
    c.setCommandTimeout(savedTimeout);
    if (callback) callback->EndTask();
    return result;
}

std::unique_ptr<TADORecordset> TSQLSVRADOConn::OpenRecordset(const QString& sql)
{
    return connection().openRecordset(sql);
}

std::unique_ptr<TADORecordset> TSQLSVRADOConn::OpenRecordsetApart(const QString& sql)
{
    return connection().openRecordsetApart(sql);
}

void TSQLSVRADOConn::ReadFirstRow(const QString& sql, const TRowReaderEx& reader, const Variant& extra)
{
    std::unique_ptr<TADORecordset> rs = OpenRecordset(sql);
    if (!rs->eof() && reader) reader(rs->fields(), extra);
}

HRESULT TSQLSVRADOConn::ReadFirstRowResult(const QString& sql, const TRowReader& reader)
{
    std::unique_ptr<TADORecordset> rs = OpenRecordset(sql);
    // No row, no reader and a reader returning false all give S_FALSE; a failing query throws.
    if (rs->eof() || !reader) return S_FALSE;
    return reader(rs->fields()) ? S_OK : S_FALSE;
}

HRESULT TSQLSVRADOConn::ReadRows(const TSqlAdoTaskRec& task, IProgressTaskCallback* callback)
{
    uint32_t lastReport = GetTickCount();
    plat::InputActivity input;  // "a window message is waiting"
    // Opened before BeginTask and outside the try: a bad statement throws with no task begun,
    // while an error during the rows ends the task and returns E_FAIL.
    std::unique_ptr<TADORecordset> rs = OpenRecordset(task.SQL);
    if (callback) callback->BeginTask(task.Caption);
    HRESULT result = S_OK;
    try {
        int count = 0;
        while (!rs->eof()) {
            // A row whose factory is missing or returns null adds nothing to the list, but is
            // still counted for the progress.
            ComPtr<IInterface> element = task.Factory ? task.Factory(rs->fields()) : ComPtr<IInterface>();
            if (element && task.List) task.List->Add(element.get());
            ++count;
            if (callback && (input.arrivedSinceLastLook() || GetTickCount() - lastReport > kReportIntervalMs)) {
                if (task.ExpectedCount > 0) callback->SetProgress(count, task.ExpectedCount, QStringLiteral("读取中"));
                else callback->StepText(count, QStringLiteral("读取中"));
                lastReport = GetTickCount();
                // A stop is noticed only when a report is due. The rows read so far, this one
                // included, stay in the list, and S_FALSE marks it as incomplete.
                if (callback->IsStopped()) {
                    result = S_FALSE;
                    break;
                }
            }
            rs->moveNext();
        }
    } catch (const std::exception&) {
        result = E_FAIL;
    }
    if (callback) callback->EndTask();
    return result;
}
