#include "data/ConnectionBuilders.h"

#include "core/Format.h"
#include "data/SQLSVRADOConn.h"

namespace {
// A value goes into the connection string as it is, unless it holds a
// character that would end it or start another key ("x;Provider=..." typed
// as a database name): then it is quoted, as connection strings quote.
QString connValue(const QString& v)
{
    const bool needsQuotes = v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('=')) || v.contains(QLatin1Char('"')) ||
                             v.contains(QLatin1Char('\'')) || v != v.trimmed();
    if (!needsQuotes) return v;
    QString q = v;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}
}  // namespace

QString TMsSqlTunnelBuilder::ConnectionString() const
{
    if (Kind == 0 && !Port.isEmpty()) {
        const QString address = Format(QStringLiteral("%s,%s"), {Server, Port});
        return Format(QStringLiteral("Provider=SQLOLEDB.1;Password=%2:s;Persist Security Info=True;User ID=%3:s;Initial "
                                     "Catalog=%1:s;Network Address=%0:s;Network Library=DBMSSOCN;Application Name=%4:s"),
                      {connValue(address), connValue(Database), connValue(Password), connValue(UserID), connValue(AppName)});
    }
    if (Kind == 1) {
        return Format(QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial "
                                     "Catalog=%1:s;Data Source=%0:s;Application Name=%2:s"),
                      {connValue(Server), connValue(Database), connValue(AppName)});
    }
    return Format(QStringLiteral("Provider=SQLOLEDB.1;Password=%2:s;Persist Security Info=True;User ID=%3:s;Initial "
                                 "Catalog=%1:s;Data Source=%0:s;Application Name=%4:s"),
                  {connValue(Server), connValue(Database), connValue(Password), connValue(UserID), connValue(AppName)});
}

TADOConnectionPtr TMsSqlTunnelBuilder::Build() const
{
    TADOConnectionPtr connection;
    if (Configure(ConnectionString(), connection) != S_OK) return nullptr;
    return connection;
}

HRESULT TMsSqlTunnelBuilder::Configure(const QString& connectionString, TADOConnectionPtr& connection)
{
    if (connection && connection->connectionString().compare(connectionString, Qt::CaseInsensitive) == 0) return S_OK;
    try {
        if (connection) connection->close();
        else connection = std::make_shared<TADOConnection>();
        connection->setConnectionString(connectionString);
        // There is no log-in prompt and every cursor is the engine's own,
        // so of the object's settings only the command time-out remains.
        connection->setCommandTimeout(connection->commandTimeout() * 2);
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

ComPtr<ISqlAdoConn> TAdoMsSqlDataConnBuilder::Build() const
{
    auto* conn = new TSQLSVRADOConn;
    ComPtr<ISqlAdoConn> result(conn);
    conn->SetAdoConnection(Connection);
    conn->SetConnectionStringField(Address);
    conn->HookConnectionEvents();
    return result;
}
