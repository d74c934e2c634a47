#pragma once

// The steps every SQL operation object of the database layer shares (the
// voucher operations, the basic-data operations, the list and folder
// operations): reaching the element's data connection, refusals and
// confirmations that Silent suppresses, the write batch run in one
// transaction, reading the element's row, and the probes that notice a
// change made by another user since the element was read.
//
// Results follow the operation pattern: 0 done, 1 refused or cancelled,
// E_FAIL when the database step failed. Nothing here lets an exception out.

#include <functional>

#include <QString>
#include <QStringList>

#include "interfaces/ElementInterfaces.h"
#include "interfaces/DataInterfaces.h"

namespace sqlop {

// Message-box flags of the operations: a refusal, a note, a Yes/No question.
inline constexpr unsigned kRefusalFlags = 16;   // stop icon, OK
inline constexpr unsigned kWarningFlags = 48;   // warning icon, OK
inline constexpr unsigned kQuestionFlags = 52;  // warning icon, Yes and No

// What the operations show when the row changed under them.
inline const QString kChangedByOtherText = QStringLiteral("该单据已被其它操作员更改\r\n操作已被中止!");
inline const QString kChangedByOtherCaption = QStringLiteral("操作被中止");

// The refusal when the row changed or went away under an operation: the
// warning unless silent; always 1.
int RefuseChanged(bool silent);

// Runs an operation so that it ends in a result, never in an exception: a
// statement that cannot even be made (a text the literal makers refuse)
// fails like one the database refused.
template <class F>
int Guarded(F&& work)
{
    try {
        return work();
    } catch (...) {
        return E_FAIL;
    }
}

// Why the last batch run by RunBatch on this thread failed, as the user may
// read it: the engine's own reason (or the text of what stopped the batch
// from being made) on one line, values between quotes left out, at most
// 300 characters. Empty after a batch that succeeded.
QString LastFailure();
// An engine's or exception's text made fit for the user as LastFailure is.
QString FailureText(const QString& raw);
// The engine's reason for the connection's last failed call, made fit so;
// empty when it gave none.
QString ConnectionFailure(ISqlDataConn* conn);
// A reason as a message shows it: a failure without one still says that
// the database refused the step.
QString ReasonText(const QString& reason);
// A step that failed: the message goes to the log, and unless silent to the
// user under the caption. Always E_FAIL.
int ReportFailure(bool silent, const QString& message, const QString& caption);

// The element's account book and its data connection, through the
// element's ISqlElement; null when it has none (unbound, or no database
// element at all).
ComPtr<ISqlAccountBookElement> AccountBookOf(IInterface* element);
ComPtr<ISqlDataConn> DataConnOf(IInterface* element);

// The program object's message box (the platform's box when no program
// object is installed); the button the user chose.
int ShowMessage(const QString& text, const QString& caption, unsigned flags);
// A refusal: the message unless silent; always 1.
int Refuse(bool silent, const QString& text, const QString& caption, unsigned flags = kRefusalFlags);
// A step the database refused: unless silent, the message with what the
// engine said (the connection's errors) under the caption; always E_FAIL.
int Failed(bool silent, ISqlDataConn* conn, const QString& text, const QString& caption);
// Silent goes on without asking; otherwise only Yes goes on.
bool Confirmed(bool silent, const QString& text, const QString& caption);
// The questions before a record is deleted: the refusal with its reason when
// it may not be deleted, else the warning that it cannot be undone. True to
// go on.
bool DeleteAllowedAndConfirmed(bool silent, bool allowed, const QString& reason, const QString& caption,
                               const QString& typeCaption);

// The non-empty statements joined (ISqlDataConn::JoinSQL) and run in one
// transaction (ISqlDataConn::ExecuteTrans): 0, or E_FAIL when there is no
// connection or the batch failed (nothing of it stays).
HRESULT RunBatch(ISqlDataConn* conn, const QStringList& statements);

using TFieldSetter = std::function<void(int column, const Variant& value)>;
// A row to read once a batch has committed (ReadRow's statement and
// setter). With it the batch's text ends with the read, so the batch and
// the read take one trip to the server; `read` tells whether a row was read.
struct TReadBack {
    QString sql;
    TFieldSetter setField;
    bool read = false;
};
// RunBatch, then `readBack` (when given and its statement is not empty).
// A batch that fails reads nothing.
HRESULT RunBatch(ISqlDataConn* conn, const QStringList& statements, TReadBack* readBack);

// Statements that make the batch they open fail when the probe's count is
// not 1 any more when the batch runs: the row was changed (or deleted) by
// someone else between the probe's reading and this transaction. Empty for
// an empty probe. They go first, before the statements that stamp the row.
QString UnchangedGuardSQL(const QString& probe);

// A statement that makes the batch it stands in fail unless the statement
// just before it changed exactly `expected` rows.
QString RowCountGuardSQL(int expected);

// RunBatch behind UnchangedGuardSQL(probe). With expectedRows of 0 or more
// the first text ends with a status change (a text of several statements
// puts it last), and RowCountGuardSQL follows it:
// a change that finds its row no longer in the status it expects (someone
// else moved it on, in the same millisecond as the stamp that was read)
// changes nothing and must not count as done. When the batch failed and
// the probe now finds the row changed, or the status change missed its
// rows, changedByOther is set (the caller then refuses with
// kChangedByOtherText instead of reporting a failure). `claims` (the
// resources the batch claims, ResourceLockSQL statements) go before all of
// them, so that the guards read once the resources are held.
HRESULT RunGuardedBatch(ISqlDataConn* conn, const QString& probe, const QStringList& statements,
                        bool& changedByOther, int expectedRows = -1, TReadBack* readBack = nullptr,
                        const QString& claims = QString());

// The concurrency test before a command: changed exactly when the probe
// reads the number 0 (the row read is gone or was stamped again). An empty
// probe, or one that reads nothing, counts as unchanged.
bool IsModified(ISqlDataConn* conn, const QString& probe);
// The refresh test of a loaded element: a probe shorter than 6 characters
// gives false; otherwise true exactly when it reads a number equal to 0.
bool NeedsRefresh(ISqlDataConn* conn, const QString& probe);

// Reads the first row of sql and passes its columns from the second on to
// setField with their column numbers (1, 2, ...); the IID (column 0) is not
// passed. 0 when a row was read, 1 when there was none, E_FAIL when the
// statement failed or there is no connection.
HRESULT ReadRow(ISqlDataConn* conn, const QString& sql, const TFieldSetter& setField);

}  // namespace sqlop
