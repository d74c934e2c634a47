#pragma once

// The data connection of the system: every account book holds one, and
// every statement of every element, list, folder and operation runs through
// it. It wraps the shared connection object of the db layer (an ADO-like
// connection over the engine the account-book address names) and adds the
// lost state with its listeners, the polling loops with progress, row
// reading into elements, the keep-alive probe and the SQL literal makers.

#include <QString>

#include "core/ComObject.h"
#include "interfaces/DataInterfaces.h"
#include "db/Connection.h"

// The text every write batch runs inside: the whole batch commits, or the
// first error rolls all of it back.
inline constexpr const char* kTransWrapper = "SET XACT_ABORT ON\r\nBEGIN TRAN\r\n%s\r\nCOMMIT TRAN\r\nSET XACT_ABORT OFF";
// `batch` inside kTransWrapper.
QString TransWrappedSQL(const QString& batch);

// The base: connection object, lost flag, listeners, caption, address, and
// the two statement shapes that do not depend on the server.
class TAdoConn : public TInterfacedObject {
public:
    TAdoConn();
    ~TAdoConn() override;

    TADOConnectionPtr AdoConnection() const { return m_connection; }
    void SetAdoConnection(TADOConnectionPtr connection);
    void SetConnectionStringField(const QString& text) { m_connectionString = text; }
    // Points the connection object's informational-message and
    // command-completed events at this data connection, replacing whoever
    // received them before.
    void HookConnectionEvents();
    // The state handler of both events.
    void ConnectionStateEvent(int status);

    QString InsertSQL(const QString& table, const QStringList& names, const QStringList& values) const;
    QString UpdateSQL(const QString& table, const QStringList& names, const QStringList& values,
                      const QString& condition) const;

protected:
    TADOConnectionPtr m_connection;
    bool m_lost = false;
    ComPtr<IInterfaceList> m_sinks;
    QString m_caption;
    QString m_connectionString;
};

class TSQLSVRADOConn : public Implements<TAdoConn, ISqlAdoConn> {
public:
    TSQLSVRADOConn();
    ZELVO_CLASS(TSQLSVRADOConn)

    // IUniqueObject: a data connection has no identity of its own.
    TGUID GetID() override { return TGUID(); }

    // IDataConn
    QString GetConnectionString() override { return m_connectionString; }
    bool Open(IProgressTaskCallback* callback) override;
    void Close() override;
    bool IsConnectionLost() override { return m_lost; }
    HRESULT AddSink(IDataConnSink* sink) override;
    HRESULT RemoveSink(IDataConnSink* sink) override;
    QString GetCaption() override { return m_caption; }
    void SetCaption(const QString& caption) override { m_caption = caption; }

    // ISRVConn
    TADOConnectionPtr GetConnection() override { return m_connection; }
    TDateTime GetServerTime() override;
    void KeepAlive(uint32_t intervalMs, const QString& probe) override;
    int GetServerKind() override { return 1; }
    int GetSQLDialect() override { return 2; }

    // ISqlDataConn: statement texts and literals
    QString JoinSQL(const QStringList& texts) override;
    QString StrToSQL(const QString& text) override;
    QString GuidToSQL(const TGUID& id) override;
    QString DateTimeToSQL(TDateTime value) override;
    QString BoolToSQL(bool value) override;
    QString BoolLiteral(bool value) override { return BoolToSQL(value); }
    QString GuidLiteral(const TGUID& id) override { return GuidToSQL(id); }
    QString DateTimeLiteral(TDateTime value) override { return DateTimeToSQL(value); }
    QString StrLiteral(const QString& text) override { return StrToSQL(text); }
    QString BetweenSQL(const QString& column, TDateTime from, TDateTime to) override;
    QString CaseSQL(const QString& expression, const QString& compared, const QString& whenEqual,
                    const QString& otherwise) override;
    int GuidListSQL(const QString& lines, QString& list) override;
    QString InsertSQL(const QString& table, const QStringList& names, const QStringList& values) override
    {
        return TAdoConn::InsertSQL(table, names, values);
    }
    QString UpdateSQL(const QString& table, const QStringList& names, const QStringList& values,
                      const QString& condition) override
    {
        return TAdoConn::UpdateSQL(table, names, values, condition);
    }

    // ISqlDataConn: running statements
    HRESULT QueryStrings(const QString& sql, QStringList& list) override;
    HRESULT TryQueryValue(const QString& sql, Variant& value) override;
    Variant QueryValue(const QString& sql) override;
    HRESULT ExecuteTrans(const QString& batch) override;
    using ISqlDataConn::Execute;
    HRESULT Execute(const QString& sql, int& rowsAffected) override;
    HRESULT ExecuteTransAsync(const QString& batch, IProgressTaskCallback* callback) override;

    // ISqlAdoConn
    std::unique_ptr<TADORecordset> OpenRecordset(const QString& sql) override;
    std::unique_ptr<TADORecordset> OpenRecordsetApart(const QString& sql) override;
    void ReadFirstRow(const QString& sql, const TRowReaderEx& reader, const Variant& extra) override;
    HRESULT ReadFirstRowResult(const QString& sql, const TRowReader& reader) override;
    HRESULT ReadRows(const TSqlAdoTaskRec& task, IProgressTaskCallback* callback) override;
    HRESULT BeginWrite() override;
    void AbandonWrite() override;

    // Connecting gives up after this many milliseconds (the first pass at
    // 10,001 ms or later), an asynchronous batch after this many.
    static constexpr uint32_t kOpenTimeoutMs = 10000;
    static constexpr uint32_t kAsyncTimeoutMs = 5000000;
    // Row reading reports at most this often unless input is waiting.
    static constexpr uint32_t kReportIntervalMs = 100;

private:
    TADOConnection& connection() const;
    const plat::db::SqlLiterals& literals() const;

    uint32_t m_lastKeepAlive;
};
