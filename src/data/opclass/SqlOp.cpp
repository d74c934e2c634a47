/*
 * Turns an operation's statements into one transactional batch and its outcome into a result code,
 * a stored reason and a message. RunGuardedBatch assembles the batch and hands it to RunBatch,
 * which leaves the failure reason in a thread-local text for LastFailure. Only after a failed
 * batch are the connection's errors and the probe consulted, to tell a concurrent change from a
 * plain failure. The read helpers turn exceptions into a result code or false, so callers test
 * results and need no try blocks.
 */
#include "data/opclass/SqlOp.h"
#include "app/AccountBook.h"
#include "data/SQLSVRADOConn.h"

#include "interfaces/Program.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "db/Connection.h"
#include "platform/MsgBox.h"

#include <QRegularExpression>
#include <QtDebug>

namespace sqlop {

ComPtr<ISqlAccountBookElement> AccountBookOf(IInterface* element)
{
    // Each link may be missing, so each is tested before the next is followed; an element without
    // ISqlElement ends as null here, and DataConnOf passes that null on.
    ComPtr<ISqlElement> sql = query<ISqlElement>(element);
    ComPtr<IAccountBookSyntax> syntax = sql ? sql->GetAccountBookSyntax() : nullptr;
    return syntax ? syntax->GetAccountBook() : nullptr;
}

ComPtr<ISqlDataConn> DataConnOf(IInterface* element)
{
    ComPtr<ISqlAccountBookElement> book = AccountBookOf(element);
    return book ? book->GetDataConn() : nullptr;
}

int ShowMessage(const QString& text, const QString& caption, unsigned flags)
{
    // Without a program object (a tool run) the question still reaches the user.
    if (IProgram* program = Program()) return program->MessageBox(text, caption, flags);
    return plat::messageBox(text, caption, int(flags));
}

int Refuse(bool silent, const QString& text, const QString& caption, unsigned flags)
{
    if (!silent) ShowMessage(text, caption, flags);
    return 1;
}

int Failed(bool silent, ISqlDataConn* conn, const QString& text, const QString& caption)
{
    // Silent leaves before the connection is asked for its errors, so a silent caller learns the
    // reason only from LastFailure or ConnectionFailure.
    if (silent) return E_FAIL;
    const TADOConnectionPtr connection = conn ? conn->GetConnection() : nullptr;
    const QStringList errors = connection ? connection->errors() : QStringList();
    ShowMessage(errors.isEmpty() ? text : text + QStringLiteral(":\r\n\r\n") + errors.join(QStringLiteral("\r\n")), caption,
                kRefusalFlags);
    return E_FAIL;
}

int RefuseChanged(bool silent) { return Refuse(silent, kChangedByOtherText, kChangedByOtherCaption, kWarningFlags); }

bool Confirmed(bool silent, const QString& text, const QString& caption)
{
    // Silent short-circuits, so no box opens. Otherwise an answer other than IDYES counts as a
    // refusal.
    return silent || ShowMessage(text, caption, kQuestionFlags) == IDYES;
}

bool DeleteAllowedAndConfirmed(bool silent, bool allowed, const QString& reason, const QString& caption,
                               const QString& typeCaption)
{
    // Silent suppresses the message but not the rule: a record that may not be deleted gives false
    // in both modes, and the question is not reached.
    if (!allowed) {
        Refuse(silent, Format(QStringLiteral("无法删除%s:%s\r\n\r\n请检查是否可删除"), {caption, reason}),
               Format(QStringLiteral("删除%s提示"), {typeCaption}));
        return false;
    }
    return Confirmed(silent, Format(QStringLiteral("确认要删除%s\r\n警告:该操作不可恢复!"), {caption}),
                     Format(QStringLiteral("确认%s删除"), {typeCaption}));
}

namespace {
// Each RunBatch call on this thread overwrites or clears this, so a caller must fetch LastFailure
// before running another batch.
thread_local QString lastFailure;

// The outcome of a batch noted for LastFailure.
HRESULT noted(ISqlDataConn* conn, HRESULT r)
{
    lastFailure = r == S_OK ? QString() : ConnectionFailure(conn);
    return r;
}

HRESULT notedException(const std::exception& e)
{
    // The program's own exceptions carry a QString message; what() of other exceptions is bytes in
    // the local encoding and has to be decoded.
    const auto* own = dynamic_cast<const Exception*>(&e);
    lastFailure = FailureText(own ? own->message() : QString::fromLocal8Bit(e.what()));
    return E_FAIL;
}
}  // namespace

QString LastFailure() { return lastFailure; }

QString ConnectionFailure(ISqlDataConn* conn)
{
    // Only the last error becomes the reason, whereas Failed shows the whole list.
    const TADOConnectionPtr connection = conn ? conn->GetConnection() : nullptr;
    const QStringList errors = connection ? connection->errors() : QStringList();
    return errors.isEmpty() ? QString() : FailureText(errors.last());
}

QString FailureText(const QString& raw)
{
    // Values between quotes may be what a user typed (or another user's
    // data): the reason keeps names ("periodguard") and leaves values out.
    static const QRegularExpression quoted(QStringLiteral("'[^']*'?|\"([^\"]*)\"?"));
    // A letter or underscore and up to 62 more characters, so 63 at most; spaces or other signs
    // make the quoted text a value, which is hidden.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]{0,62}$"));
    QString text;
    qsizetype at = 0;
    for (auto it = quoted.globalMatch(raw); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        text += raw.mid(at, m.capturedStart() - at);
        // Kept only when double-quoted, closed and shaped like a name: "periodguard" stays, while
        // 'abc' becomes "…". The length test is for a lone quote character, which both starts and
        // ends with a quote. An unclosed quote matches to the end of the text, so its tail is
        // hidden too.
        const bool keep = m.captured(0).startsWith(QLatin1Char('"')) && m.captured(0).endsWith(QLatin1Char('"')) &&
                          m.capturedLength(0) > 1 && name.match(m.captured(1)).hasMatch();
        text += keep ? m.captured(0) : QStringLiteral("\"…\"");
        at = m.capturedEnd();
    }
    text += raw.mid(at);
    text = text.simplified();
    // 299 characters plus the ellipsis make exactly 300.
    if (text.size() > 300) text = text.left(299) + QStringLiteral("…");
    return text;
}

QString ReasonText(const QString& reason) { return reason.isEmpty() ? QStringLiteral("数据库操作失败") : reason; }

int ReportFailure(bool silent, const QString& message, const QString& caption)
{
    qWarning().noquote() << caption << ":" << message;
    if (!silent) ShowMessage(message, caption, kRefusalFlags);
    return E_FAIL;
}

HRESULT RunBatch(ISqlDataConn* conn, const QStringList& statements)
{
    // Cleared before the connection test, so that a missing connection does not report the reason
    // of an earlier batch.
    lastFailure.clear();
    if (!conn) return E_FAIL;
    try {
        return noted(conn, conn->ExecuteTrans(conn->JoinSQL(statements)) == S_OK ? S_OK : E_FAIL);
    } catch (const std::exception& e) {
        return notedException(e);
    } catch (...) {
        // An exception of unknown type has no text; the reason stays empty and ReasonText supplies
        // the general sentence.
        lastFailure.clear();
        return E_FAIL;
    }
}

HRESULT RunBatch(ISqlDataConn* conn, const QStringList& statements, TReadBack* readBack)
{
    if (readBack) readBack->read = false;
    ComPtr<ISqlAdoConn> ado = query<ISqlAdoConn>(conn);
    // Without ISqlAdoConn the batch still runs, but no row is read; read stays false, which is how
    // the caller can tell.
    if (!readBack || readBack->sql.isEmpty() || !ado) return RunBatch(conn, statements);
    const QString batch = conn->JoinSQL(statements);
    // With nothing to write, the read is not sent either.
    if (batch.trimmed().isEmpty()) return RunBatch(conn, statements);
    try {
        // The read follows the commit in the same text: a batch that fails
        // never reaches it, and its transaction is undone as ExecuteTrans
        // undoes it.
        const HRESULT r = ado->ReadFirstRowResult(TransWrappedSQL(batch) + QStringLiteral("\r\n") + readBack->sql,
                                                  [&](const TFields& fields) {
                                                      if (readBack->setField)
                                                          for (int i = 1; i < fields.count(); ++i)
                                                              readBack->setField(i, fields.value(i));
                                                      return true;
                                                  });
        // Finding no row is not a failure of the batch: the result is still S_OK and only read
        // tells the difference.
        readBack->read = r == S_OK;
        lastFailure.clear();
        return S_OK;
    } catch (const plat::db::DbError&) {
        return noted(conn, E_FAIL);
    } catch (const std::exception& e) {
        return notedException(e);
    } catch (...) {
        lastFailure.clear();
        return E_FAIL;
    }
}

QString UnchangedGuardSQL(const QString& probe)
{
    // The probe is placed inside parentheses as an operand, where a closing semicolon would break
    // the statement. A count of 1 then gives 1-(1)=0, which passes, and a count of 0 gives 1,
    // which is refused.
    QString count = probe.trimmed();
    while (count.endsWith(QLatin1Char(';'))) count = count.left(count.size() - 1).trimmed();
    if (count.isEmpty()) return {};
    // With the row as it was read the probe counts 1 and the guard passes;
    // otherwise it fails and takes the whole batch with it.
    return GuardSQL(QStringLiteral("ChangeGuard"), QStringLiteral("Changed"), QStringLiteral("1-(") + count + QLatin1Char(')'));
}

QString RowCountGuardSQL(int expected)
{
    // A count other than the expected one inserts Null, which ChangeGuard
    // refuses as Null: so the failure tells itself apart from the probe's
    // (a refused value) and from any other statement's.
    return GuardSQL(QStringLiteral("ChangeGuard"), QStringLiteral("Changed"),
                    Format(QStringLiteral("case when @@ROWCOUNT=%d then 0 end"), {expected}));
}

namespace {
// The batch failed on RowCountGuardSQL: the engines name the table and the
// Null in their refusal.
bool missedItsRows(ISqlDataConn* conn)
{
    const TADOConnectionPtr connection = conn ? conn->GetConnection() : nullptr;
    if (!connection) return false;
    for (const QString& error : connection->errors()) {
        // Both words must stand in the same error: a refusal by the probe's guard can name the
        // table as well, and only the Null marks a missed row count.
        if (error.contains(QLatin1String("changeguard"), Qt::CaseInsensitive) &&
            error.contains(QLatin1String("null"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}
}  // namespace

HRESULT RunGuardedBatch(ISqlDataConn* conn, const QString& probe, const QStringList& statements,
                        bool& changedByOther, int expectedRows, TReadBack* readBack, const QString& claims)
{
    changedByOther = false;
    const QString guard = UnchangedGuardSQL(probe);
    QStringList batch;
    if (!claims.trimmed().isEmpty()) batch << claims;
    if (!guard.isEmpty()) batch << guard;
    // An empty first statement turns the count off, because JoinSQL drops empty texts and the
    // row-count guard would then measure whatever stood before it.
    const bool countRows = expectedRows >= 0 && !statements.isEmpty() && !statements.first().trimmed().isEmpty();
    // With claims, a probe, two statements and expectedRows 1, the order is claims, change guard,
    // first statement, row-count guard, second statement. The row-count guard must follow the
    // first statement directly, since @@ROWCOUNT speaks of the latest statement only.
    for (qsizetype i = 0; i < statements.size(); ++i) {
        batch << statements[i];
        if (i == 0 && countRows) batch << RowCountGuardSQL(expectedRows);
    }
    const HRESULT r = RunBatch(conn, batch, readBack);
    // The order matters: missedItsRows reads the errors the failed batch left on the connection,
    // so it must come before IsModified sends another query there. LastFailure keeps the batch's
    // reason, as IsModified does not touch it.
    if (r != S_OK) changedByOther = (countRows && missedItsRows(conn)) || (!guard.isEmpty() && IsModified(conn, probe));
    return r;
}

bool IsModified(ISqlDataConn* conn, const QString& probe)
{
    if (probe.isEmpty() || !conn) return false;
    try {
        Variant value;
        // A probe that fails proves no change, so it counts as unchanged. In RunGuardedBatch this
        // merely selects the kind of refusal, the batch having failed already.
        if (conn->TryQueryValue(probe, value) != S_OK) return false;
        return value.isNumeric() && value.toInt64() == 0;
    } catch (...) {
        return false;
    }
}

bool NeedsRefresh(ISqlDataConn* conn, const QString& probe)
{
    if (probe.size() < 6 || !conn) return false;
    try {
        const Variant value = conn->QueryValue(probe);
        return value.isNumeric() && value.toInt64() == 0;
    } catch (...) {
        // A failed probe gives false, so trouble with the connection does not ask for a refresh.
        return false;
    }
}

HRESULT ReadRow(ISqlDataConn* conn, const QString& sql, const TFieldSetter& setField)
{
    ComPtr<ISqlAdoConn> ado = query<ISqlAdoConn>(conn);
    if (!ado) return E_FAIL;
    try {
        // A row of three columns calls setField for 1 and 2. Without a setter the call still tells
        // whether a row exists.
        return ado->ReadFirstRowResult(sql, [&](const TFields& fields) {
            if (setField)
                for (int i = 1; i < fields.count(); ++i) setField(i, fields.value(i));
            return true;
        });
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace sqlop
