#pragma once

// The interfaces of the database access layer, in the order they appear in
// its interface table: the data connection that every account book holds and
// every statement of the system runs through.

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

#include "core/DateTime.h"
#include "core/Interfaces.h"
#include "core/Variant.h"
#include "db/Recordset.h"

namespace plat::db {
class Connection;
}

// The ADO objects the connection wraps: the connection object (shared by
// the data connections built on it; the last holder frees it) and a record
// set with its field collection.
using TADOConnection = plat::db::Connection;
using TADOConnectionPtr = std::shared_ptr<plat::db::Connection>;
using TADORecordset = plat::db::Recordset;
using TFields = plat::db::Fields;

// A listener of the data connection's state: gets the status code of each
// command-completed and informational event (0 ok, 1 errors occurred - the
// connection then counts as lost -, 2 cannot deny, 3 cancelled, 4 unwanted).
struct IDataConnSink : IInterface {
    ZELVO_INTERFACE(IInterface, "{64C81063-BE2A-496C-BC28-71511B06EC92}");
    virtual void ConnectionStateChanged(int status) = 0;
};

struct IDataConn : IUniqueObject {
    ZELVO_INTERFACE(IUniqueObject, "{88034772-3E45-45EF-8115-6FA250A9641A}");
    virtual QString GetConnectionString() = 0;
    // Connects (again); progress shows on the callback when one is given.
    virtual bool Open(IProgressTaskCallback* callback) = 0;
    virtual void Close() = 0;
    virtual bool IsConnectionLost() = 0;
    virtual HRESULT AddSink(IDataConnSink* sink) = 0;
    virtual HRESULT RemoveSink(IDataConnSink* sink) = 0;
    virtual QString GetCaption() = 0;
    virtual void SetCaption(const QString& caption) = 0;
};

struct ISRVConn : IDataConn {
    ZELVO_INTERFACE(IDataConn, "{E7E698D4-82DA-4412-B0F7-BC657F2F54AF}");
    virtual TADOConnectionPtr GetConnection() = 0;
    virtual TDateTime GetServerTime() = 0;
    // Runs `probe` on the connection once `intervalMs` has passed since the
    // last time: a failing probe marks the connection lost.
    virtual void KeepAlive(uint32_t intervalMs, const QString& probe) = 0;
    virtual int GetServerKind() = 0;
    // 1 the Jet statement forms, 2 the SQL Server forms.
    virtual int GetSQLDialect() = 0;
};

struct ISqlDataConn : ISRVConn {
    ZELVO_INTERFACE(ISRVConn, "{8880F35D-76D3-4853-A7DC-775ECA2E2C4E}");
    // Statement texts and literals: pure text, no database involved.
    virtual QString JoinSQL(const QStringList& texts) = 0;
    virtual QString StrToSQL(const QString& text) = 0;
    virtual QString GuidToSQL(const TGUID& id) = 0;
    virtual QString DateTimeToSQL(TDateTime value) = 0;
    virtual QString BoolToSQL(bool value) = 0;
    virtual QString BoolLiteral(bool value) = 0;
    virtual QString GuidLiteral(const TGUID& id) = 0;
    virtual QString DateTimeLiteral(TDateTime value) = 0;
    virtual QString StrLiteral(const QString& text) = 0;
    virtual QString BetweenSQL(const QString& column, TDateTime from, TDateTime to) = 0;
    virtual QString CaseSQL(const QString& expression, const QString& compared, const QString& whenEqual,
                            const QString& otherwise) = 0;
    // The number of GUIDs among the lines; `list` receives their literals.
    virtual int GuidListSQL(const QString& lines, QString& list) = 0;
    virtual QString InsertSQL(const QString& table, const QStringList& names, const QStringList& values) = 0;
    virtual QString UpdateSQL(const QString& table, const QStringList& names, const QStringList& values,
                              const QString& condition) = 0;
    // Running statements.
    virtual HRESULT QueryStrings(const QString& sql, QStringList& list) = 0;
    virtual HRESULT TryQueryValue(const QString& sql, Variant& value) = 0;
    virtual Variant QueryValue(const QString& sql) = 0;
    virtual HRESULT ExecuteTrans(const QString& batch) = 0;
    virtual HRESULT Execute(const QString& sql, int& rowsAffected) = 0;
    HRESULT Execute(const QString& sql)
    {
        int rows = 0;
        return Execute(sql, rows);
    }
    virtual HRESULT ExecuteTransAsync(const QString& batch, IProgressTaskCallback* callback) = 0;
};

// Makes one element from the fields of the current row, or nil.
using TFdsToElementFunc = std::function<ComPtr<IInterface>(const TFields& fields)>;
// Takes the first row; true when it took it.
using TRowReader = std::function<bool(const TFields& fields)>;
using TRowReaderEx = std::function<bool(const TFields& fields, const Variant& extra)>;

// A row-reading job for ISqlAdoConn::ReadRows.
struct TSqlAdoTaskRec {
    QString Caption;
    QString SQL;
    int ExpectedCount = 0;  // 0 or less: no expectation
    TFdsToElementFunc Factory;
    IInterfaceList* List = nullptr;  // receives the elements; may be nil
};

struct ISqlAdoConn : ISqlDataConn {
    ZELVO_INTERFACE(ISqlDataConn, "{A087DD61-CD2D-4E0E-94E0-FD5141A2D683}");
    virtual std::unique_ptr<TADORecordset> OpenRecordset(const QString& sql) = 0;
    // The rows of a statement for a reader that takes them a few at a time
    // between other work: read on a session of their own, so the
    // connection's other commands (a save) run meanwhile.
    virtual std::unique_ptr<TADORecordset> OpenRecordsetApart(const QString& sql) = 0;
    virtual void ReadFirstRow(const QString& sql, const TRowReaderEx& reader, const Variant& extra) = 0;
    virtual HRESULT ReadFirstRowResult(const QString& sql, const TRowReader& reader) = 0;
    virtual HRESULT ReadRows(const TSqlAdoTaskRec& task, IProgressTaskCallback* callback) = 0;
    // Opens the transaction of the next ExecuteTrans (or read-back batch)
    // now, the book's write lock first: what is read until that batch runs
    // cannot change before it commits, and the batch's commit ends the
    // transaction. AbandonWrite undoes it when no batch follows.
    virtual HRESULT BeginWrite() = 0;
    virtual void AbandonWrite() = 0;
};
