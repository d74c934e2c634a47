/*
 * Checks how connection settings become a connection string, a database object and a data
 * connection over it. The tunnel builder's fields are turned into text by ConnectionString; Build
 * puts that text into a new closed object, and Configure applies a string to an object that exists
 * already. The data connection builder then wraps such an object without copying it, so two data
 * connections can share one object and its state. The last part opens a PostgreSQL book by the
 * same route: build, open, wrap, query.
 */
#include "Recording.h"
#include "TestBook.h"

namespace ConnectionBuildersTestFile {

namespace {

TMsSqlTunnelBuilder builder(int kind, const QString& port)
{
    TMsSqlTunnelBuilder b;
    b.Server = QStringLiteral("10.0.0.5");
    b.Port = port;
    b.Database = QStringLiteral("Zelvo12Data");
    b.AppName = QStringLiteral("Zelvo");
    b.Password = QStringLiteral("secret");
    b.UserID = QStringLiteral("zelvoop");
    b.Kind = kind;
    return b;
}

TEST(TunnelBuilder, ChoosesTheForm)
{
    EXPECT_EQ(builder(0, QStringLiteral("1433")).ConnectionString(),
              QStringLiteral("Provider=SQLOLEDB.1;Password=secret;Persist Security Info=True;User ID=zelvoop;Initial "
                             "Catalog=Zelvo12Data;Network Address=10.0.0.5,1433;Network Library=DBMSSOCN;Application Name=Zelvo"));
    // An empty port drops the network address and library keys and names the server as the data
    // source instead.
    EXPECT_EQ(builder(0, QString()).ConnectionString(),
              QStringLiteral("Provider=SQLOLEDB.1;Password=secret;Persist Security Info=True;User ID=zelvoop;Initial "
                             "Catalog=Zelvo12Data;Data Source=10.0.0.5;Application Name=Zelvo"));
    // Kind 1 leaves out user and password and uses the plain data source even though a port is
    // given.
    const QString integrated = builder(1, QStringLiteral("1433")).ConnectionString();
    EXPECT_EQ(integrated, QStringLiteral("Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial "
                                         "Catalog=Zelvo12Data;Data Source=10.0.0.5;Application Name=Zelvo"));
    // Kind 2 with a port gives the text of kind 0 without one, so among these three kinds the port
    // counts for kind 0 alone.
    EXPECT_EQ(builder(2, QStringLiteral("1433")).ConnectionString(), builder(0, QString()).ConnectionString());
}

TEST(TunnelBuilder, ValuesCannotAddKeys)
{
    TMsSqlTunnelBuilder b = builder(0, QString());
    // A semicolon would end the value and start a new key, so such a value is put in double quotes
    // and a quote inside it is doubled: p"w; becomes "p""w;".
    b.Database = QStringLiteral("x;Provider=Other");
    b.Password = QStringLiteral("p\"w;");
    const QString s = b.ConnectionString();
    EXPECT_TRUE(s.contains(QStringLiteral("Initial Catalog=\"x;Provider=Other\";"))) << s.toStdString();
    EXPECT_TRUE(s.contains(QStringLiteral("Password=\"p\"\"w;\";")));
}

TEST(TunnelBuilder, BuildMakesANewObjectWithDoubledTimeout)
{
    TADOConnectionPtr c = builder(0, QStringLiteral("1433")).Build();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->commandTimeout(), 2 * TADOConnection::defaultCommandTimeout());
    EXPECT_EQ(c->connectionString(), builder(0, QStringLiteral("1433")).ConnectionString());
    EXPECT_EQ(c->state(), plat::db::StateClosed);
    // c still holds its object here, so a different address proves a second object and not reused
    // memory.
    EXPECT_NE(builder(0, QStringLiteral("1433")).Build().get(), c.get());
}

class Builders : public TestBook {};
ZELVO_ON_BOTH_ENGINES(Builders);

TEST_P(Builders, ConfigureLeavesAnEqualStringAlone)
{
    TADOConnectionPtr ado = conn->GetConnection();
    const int timeout = ado->commandTimeout();
    // The string differs from the open one at most in letter case, which counts as equal: no
    // close, and the timeout is not doubled.
    EXPECT_EQ(TMsSqlTunnelBuilder::Configure(address.toUpper().replace(QStringLiteral("LITE:"), QStringLiteral("lite:")), ado), S_OK);
    EXPECT_EQ(ado->state(), plat::db::StateOpen);
    EXPECT_EQ(ado->commandTimeout(), timeout);
    // Another string closes and reconfigures the same object.
    TADOConnectionPtr same = ado;
    EXPECT_EQ(TMsSqlTunnelBuilder::Configure(address + QStringLiteral("x"), ado), S_OK);
    EXPECT_EQ(ado.get(), same.get());
    EXPECT_EQ(ado->state(), plat::db::StateClosed);
    // Reconfiguring doubles the timeout once, here from the value read at the start.
    EXPECT_EQ(ado->commandTimeout(), 2 * timeout);
}

TEST_P(Builders, DataConnectionSharesTheObjectAndTheLatestGetsTheEvents)
{
    TADOConnectionPtr ado = conn->GetConnection();
    ComPtr<ISqlAdoConn> second = TAdoMsSqlDataConnBuilder{QStringLiteral("note"), ado, QStringLiteral("LITE:other")}.Build();
    EXPECT_EQ(second->GetConnectionString(), QStringLiteral("LITE:other"));
    EXPECT_EQ(second->GetConnection().get(), ado.get());
    // A failing statement run through conn raises the error event on the shared object, and the
    // handler set last, that of second, records the lost connection.
    EXPECT_EQ(conn->ExecuteTrans(QStringLiteral("insert into Nowhere values (1);")), E_FAIL);
    EXPECT_TRUE(second->IsConnectionLost());
    EXPECT_FALSE(conn->IsConnectionLost());
    // Releasing a data connection neither closes the object nor leaves its
    // handler behind.
    second = nullptr;
    EXPECT_EQ(ado->state(), plat::db::StateOpen);
    EXPECT_EQ(conn->ExecuteTrans(QStringLiteral("insert into Nowhere values (1);")), E_FAIL);
    EXPECT_FALSE(conn->IsConnectionLost());
    // With both data connections gone, ado alone keeps the object, which still runs statements.
    conn = nullptr;
    EXPECT_EQ(ado->execute(QStringLiteral("select 1")), 0);
}

}  // namespace

namespace {

// A book on the server, opened as the program opens it: the connection
// string of the tunnel builder (the login of the program's setting), then
// the data connection over it.
class PostgresBuilders : public TestBook {
protected:
    DbEngine engine() const override { return DbEngine::PostgreSQL; }
};

TEST_F(PostgresBuilders, ServerBookOpensThroughTheBuilders)
{
    const QString server = qEnvironmentVariable("ZELVO_TEST_PG_SERVER");
    const QString port = qEnvironmentVariable("ZELVO_TEST_PG_PORT");
    const QString database = address.section(QLatin1Char('|'), -1);
    TMsSqlTunnelBuilder b;
    b.Server = server;
    b.Port = port;
    b.Database = database;
    b.AppName = QStringLiteral("Zelvo");
    b.UserID = qEnvironmentVariable("ZELVO_TEST_PG_USER");
    b.Password = QString();  // the test login's is in libpq's password file
    b.Kind = 0;
    TADOConnectionPtr ado = b.Build();
    ASSERT_TRUE(ado);
    EXPECT_EQ(ado->engineName(), QStringLiteral("PostgreSQL"));
    ado->open();
    ComPtr<ISqlAdoConn> data = TAdoMsSqlDataConnBuilder{QString(), ado, address}.Build();
    EXPECT_EQ(data->GetConnectionString(), address);
    EXPECT_EQ(StringToGUID(data->QueryValue(QStringLiteral("select IIDValue From DbValue where IID=%1")
                                                .arg(data->GuidToSQL(zelvo::schema::kBookTypeRow))).toString()),
              zelvo::schema::kAccountBookType);
    // Without a port: the server alone.
    b.Port.clear();
    // Server and port joined by a comma pass through the data source form, since the port field is
    // empty.
    b.Server = server + QLatin1Char(',') + port;
    TADOConnectionPtr second = b.Build();
    second->open();
    EXPECT_EQ(second->state(), plat::db::StateOpen);
}

}  // namespace

}  // namespace ConnectionBuildersTestFile
