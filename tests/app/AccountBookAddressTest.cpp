/*
 * Checks the way of an account book address from text to opened book: building it by kind,
 * splitting and validating server texts, looking up server names, opening, and reporting the
 * result to the user. The doubles record what reaches them, mostly as joined strings, so one
 * comparison covers both the arguments and the number of calls. TInfo plays the opened book
 * throughout. Of the two program classes, TAddressProgam replaces the whole opening to test the
 * messages, while TConnectingProgam replaces just the connecting step, so the program's own
 * parsing and defaults run.
 */
#include <QApplication>

#include <gtest/gtest.h>

#include "app/AccountBookAddress.h"
#include "app/TestProgram.h"
#include "app/WebSVRConnection.h"
#include "app/WebTestServers.h"
#include "platform/MsgBox.h"
#include "platform/AppTitle.h"

namespace AccountBookAddressTestFile {

namespace {

// The kind number picks the prefix and the text follows unchanged; the numbers on either side of
// the range, 0 and 4, give an empty address.
TEST(AccountBookAddress, AddressesAreBuiltByKind)
{
    EXPECT_EQ(FormatConnectionString("C:\\books\\a.mdb", 1), "JET4:C:\\books\\a.mdb");
    EXPECT_EQ(FormatConnectionString("db1,5432|Books", 2), "SRV:db1,5432|Books");
    EXPECT_EQ(FormatConnectionString("/srv/books/a.zelvo", 3), "LITE:/srv/books/a.zelvo");
    EXPECT_EQ(FormatConnectionString("x", 0), "");
    EXPECT_EQ(FormatConnectionString("x", 4), "");
}

// The two parsers differ when there is no bar. The plain one then takes the whole text as the
// server, so "db1,5432" keeps its comma, while the named one still splits off the port. Both cut
// at the first separator: "Books|Old" stays one database and "b,c" one port.
TEST(AccountBookAddress, ServerTextsSplitAtTheFirstBarAndComma)
{
    struct Case {
        const char* text;
        const char* server;
        const char* port;
        const char* database;
        const char* namedServer;  // where ParseNamedServerText differs
        const char* namedPort;
    };
    const Case cases[] = {
        {"db1|Books", "db1", "", "Books", "db1", ""},
        {"db1,5432|Books", "db1", "5432", "Books", "db1", "5432"},
        {"db1\\INST,5432|Books|Old", "db1\\INST", "5432", "Books|Old", "db1\\INST", "5432"},
        {"db1,5432", "db1,5432", "", "Zelvo12Data", "db1", "5432"},
        {"db1", "db1", "", "Zelvo12Data", "db1", ""},
        {"a,b,c", "a,b,c", "", "Zelvo12Data", "a", "b,c"},
        {"", "", "", "Zelvo12Data", "", ""},
    };
    for (const Case& c : cases) {
        QString server, port, database;
        // Both parsers succeed even on an empty text, and a missing database becomes the default
        // passed in. The same variables serve both calls, so each parser must overwrite what the
        // other left.
        EXPECT_TRUE(ParseServerText(c.text, "Zelvo12Data", server, port, database));
        EXPECT_EQ(server, c.server) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
        EXPECT_EQ(database, c.database) << c.text;
        EXPECT_TRUE(ParseNamedServerText(c.text, "Zelvo12Data", server, port, database));
        EXPECT_EQ(server, c.namedServer) << c.text;
        EXPECT_EQ(port, c.namedPort) << c.text;
        EXPECT_EQ(database, c.database) << c.text;
    }
}

// A book with fixed name, version and description, which the message tests expect word for word.
// Its type is the one thing a test chooses, and it decides whether a program supports the book.
class TInfo : public Implements<TInterfacedObject, IAccountBookInfoElement> {
public:
    ZELVO_CLASS(TInfo)
    explicit TInfo(TGUID type) : m_type(type) {}
    TGUID GetID() override { return {}; }
    QString GetCaption() override { return GetBookName(); }
    QString GetDescription() override { return {}; }
    QString GetTypeCaption() override { return {}; }
    TGUID GetBookTypeIID() override { return m_type; }
    TGUID GetBookIID() override { return {}; }
    QString GetBookName() override { return QStringLiteral("总帐"); }
    QString GetBookVersion() override { return QStringLiteral("12.35"); }
    QString GetBookDescription() override { return QStringLiteral("说明"); }
    std::shared_ptr<plat::db::Connection> GetADOConnection() override { return nullptr; }
    int GetUserNames(QStringList& list) override { list.clear(); return 0; }
    bool CanLogin(QString& message) override { message.clear(); return true; }
    QString GetConnectionString() override { return {}; }

private:
    TGUID m_type;
};

// Records the start and end of tasks; progress steps are accepted but left out, so the expected
// list doesn't depend on how many steps a lookup reports.
class TRecordingProgress : public Implements<TInterfacedObject, IProgressTaskCallback> {
public:
    ZELVO_CLASS(TRecordingProgress)
    QStringList Calls;
    HRESULT BeginTask(const QString& caption) override { Calls << "Begin:" + caption; return S_OK; }
    HRESULT SetProgress(int, int, const QString&) override { return S_OK; }
    HRESULT StepText(int, const QString&) override { return S_OK; }
    HRESULT Step(const QString&) override { return S_OK; }
    bool IsStopped() override { return false; }
    bool IsEnabled() override { return true; }
    void EndTask() override { Calls << "End"; }
};

// A typed text is a server with an optional port and an optional database. A part whose separator
// is present must not be empty, the port must be a number in range (0 and 70000 fail), and
// semicolons, quotes, spaces and line breaks are refused, as they could alter a connection string
// or statement. A leading dash and a full "LITE:" address are refused too.
TEST(AccountBookAddress, TypedServerTextsAreAddressesOrRefused)
{
    const std::pair<const char*, bool> cases[] = {
        {"192.168.1.10", true},
        {"db.example.com", true},
        {"srv-01,5432", true},
        {"srv-01,5432|Zelvo12Data", true},
        {"srv|账套2024", true},
        {"[::1],5432|Zelvo12Data", true},
        {"shop.varnel,1433|Book_1", true},
        {"", false},
        {"|Zelvo12Data", false},
        {"srv,|db", false},
        {"srv,0", false},
        {"srv,70000", false},
        {"srv,54a", false},
        {"srv|", false},
        {"srv;Password=x", false},
        {"srv|db;Trusted_Connection=yes", false},
        {"srv|db' or '1'='1", false},
        {"srv name|db", false},
        {"-srv", false},
        {"srv|db\nx", false},
        {"LITE:/tmp/book.zelvo", false},
    };
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(IsServerTextValid(QString::fromUtf8(text)), valid) << text;
    }
}

TEST(AccountBookAddress, OpeningGoesByTheAddressForm)
{
    QStringList connects;
    QStringList lookups;
    TAccountBookOpener opener;
    opener.DefaultDatabase = "Zelvo12Data";
    // Knows a single name. For another it returns false and leaves ip alone, which must stop the
    // opening before any connect.
    opener.ResolveServerName = [&](const QString& name, QString& ip, IProgressTaskCallback*) {
        lookups << name;
        if (name != "books.varnel") return false;
        ip = "10.1.2.3";
        return true;
    };
    opener.ConnectAccountBookInfo = [&](const QString& address, const QString& server, const QString& port,
                                        const QString& database, IProgressTaskCallback*) {
        // An absent part leaves its place empty: without a port, "SRV:db1|Books" gives
        // "SRV:db1|Books#db1##Books".
        connects << QStringList({address, server, port, database}).join('#');
        return ComPtr<IAccountBookInfoElement>(new TInfo(TGUID()));
    };
    struct Case {
        const char* address;
        const char* connect;  // empty: nothing is opened
        const char* lookup;
    };
    // The connect step gets the original address first, even when a lookup has replaced the server
    // by its IP address. A name that is looked up is split the named way, so "books.varnel,2000"
    // yields port 2000 without a bar, whereas "db1,5432" stays whole. A file path travels as the
    // database.
    const Case cases[] = {
        {"SRV:db1|Books", "SRV:db1|Books#db1##Books", ""},
        {"SRV:db1,5432|Books", "SRV:db1,5432|Books#db1#5432#Books", ""},
        {"SRV:db1,5432", "SRV:db1,5432#db1,5432##Zelvo12Data", ""},
        {"LITE:/srv/books/a.zelvo", "LITE:/srv/books/a.zelvo###/srv/books/a.zelvo", ""},
        {"LITE:", "", ""},
        {"JET4:C:\\a.mdb", "", ""},
        {"somewhere", "", ""},
        {"SRV:books.varnel,2000|Db", "SRV:books.varnel,2000|Db#10.1.2.3#2000#Db", "books.varnel"},
        {"SRV:books.varnel,2000", "SRV:books.varnel,2000#10.1.2.3#2000#Zelvo12Data", "books.varnel"},
        {"SRV:unknown.varnel|Db", "", "unknown.varnel"},
    };
    for (const Case& c : cases) {
        connects.clear();
        lookups.clear();
        ComPtr<TRecordingProgress> progress(new TRecordingProgress);
        ComPtr<IAccountBookInfoElement> info = OpenAccountBookInfo(c.address, progress.get(), opener);
        // An empty expected string means that no book may be returned, as well as no connect made.
        EXPECT_EQ(bool(info), *c.connect != 0) << c.address;
        EXPECT_EQ(connects.join(';'), c.connect) << c.address;
        EXPECT_EQ(lookups.join(';'), c.lookup) << c.address;
        // Only a name lookup runs in a task of its own, ended however it went.
        EXPECT_EQ(progress->Calls, *c.lookup ? QStringList({"Begin:帐套", "End"}) : QStringList()) << c.address;
    }
}

TEST(AccountBookAddress, NameServiceAnswersAreAcceptedOnlyAsIPAddresses)
{
    // A real HTTP server on the loopback address, so the request is sent and parsed as in use; its
    // port becomes part of the host text.
    webtest::THttpServer server;
    TWebEnvironment env;
    env.IsConnected = [] { return true; };
    ComPtr<TWebSVRConnection> web(new TWebSVRConnection(env));
    const QString host = QStringLiteral("127.0.0.1:%1").arg(server.Port());
    struct Case {
        const char* reply;
        bool resolved;
    };
    // The answer must be an address exactly as it stands: IPv6 passes, but a trailing space is not
    // trimmed and 999 is out of range for an IPv4 part.
    const Case cases[] = {{"10.1.2.3", true}, {"::1", true}, {"", false}, {"evil.example", false},
                          {"10.1.2.3 ", false}, {"999.1.1.1", false}};
    for (const Case& c : cases) {
        server.SetReplyIP(c.reply);
        // Preset so that a refused answer can be seen to leave the caller's value untouched.
        QString ip = "unchanged";
        EXPECT_EQ(ResolveServerName(web.get(), host, "books.varnel", ip, nullptr), c.resolved) << c.reply;
        EXPECT_EQ(ip, c.resolved ? QString(c.reply) : QString("unchanged")) << c.reply;
    }
    const webtest::TRecordedRequest sent = server.Requests().back();
    EXPECT_EQ(sent.Method, "POST");
    EXPECT_EQ(sent.Path, "/Domain/QueryIP.asp");
    EXPECT_EQ(sent.Body, "Domain=books%2Evarnel");

    QString ip;
    server.SetReplyIP("10.1.2.3");
    // A name cannot add form fields of its own.
    EXPECT_TRUE(ResolveServerName(web.get(), host, "a&Domain=b", ip, nullptr));
    EXPECT_EQ(server.Requests().back().Body, "Domain=a%26Domain%3Db");
    // Not found (404), nobody there, no host: no address.
    EXPECT_FALSE(ResolveServerName(web.get(), host + "/elsewhere", "books.varnel", ip, nullptr));
    // The server lives only inside the lambda, so by the time the address is used nothing listens
    // on that port.
    const QString closed = QStringLiteral("127.0.0.1:%1").arg([] {
        webtest::THttpServer gone;
        return gone.Port();
    }());
    EXPECT_FALSE(ResolveServerName(web.get(), closed, "books.varnel", ip, nullptr));
    EXPECT_FALSE(ResolveServerName(web.get(), "", "books.varnel", ip, nullptr));
}

// Returns whatever Info holds for any address and notes the address, so a test sets the outcome
// before each call.
class TAddressProgam : public TTestProgam {
public:
    ZELVO_CLASS(TAddressProgam)
    ComPtr<IAccountBookInfoElement> Info;
    QStringList Opened;
    ComPtr<IAccountBookInfoElement> OpenAccountBookInfo(const QString& address, IProgressTaskCallback*) override
    {
        Opened << address;
        return Info;
    }
    bool IsAccountBookSupported(IAccountBookInfoElement* info) override
    {
        // The leading :: is needed: a plain name would find this one-parameter member first, and
        // the two-argument call would not compile.
        return ::IsAccountBookSupported(info, kType);
    }
    static constexpr TGUID kType = TGUID::literal("{5B0E8C3A-1F7D-4E29-9A46-C83D2B71E0F5}");
};

// Covers the three outcomes in turn: nothing opened, a supported book, and a book of another type.
// Only the supported one returns 0 with the information icon; a book that opened but isn't
// supported still has its details shown above the refusal.
TEST(AccountBookAddress, TestingAnAddressReportsWhatItFound)
{
    ComPtr<TAddressProgam> program = NewProgram<TAddressProgam>();
    plat::ScriptedMessageBoxes boxes;
    const QString title = plat::AppTitle();

    // Info is still null here, so the opening fails and the message names the address instead of a
    // book.
    EXPECT_EQ(TestAccountBook(program.get(), "SRV:nowhere|Db"), 1);
    EXPECT_EQ(boxes.last().text, "帐套测试错误\r\nSRV:nowhere|Db");
    EXPECT_EQ(boxes.last().caption, title);
    EXPECT_EQ(boxes.last().flags, MB_ICONWARNING);

    program->Info = new TInfo(TAddressProgam::kType);
    EXPECT_EQ(TestAccountBook(program.get(), "LITE:/b.zelvo"), 0);
    EXPECT_EQ(boxes.last().text, "总帐\r\n版本12.35\r\n说明\r\n帐套测试正确");
    EXPECT_EQ(boxes.last().flags, MB_ICONINFORMATION);

    program->Info = new TInfo(TGUID::create());
    EXPECT_EQ(TestAccountBook(program.get(), "LITE:/c.zelvo"), 1);
    EXPECT_EQ(boxes.last().text, "总帐\r\n版本12.35\r\n说明\r\n帐套不能被该程序解析,");
    EXPECT_EQ(boxes.last().flags, MB_ICONWARNING);
    // Each test of an address opens it exactly once.
    EXPECT_EQ(program->Opened, QStringList({"SRV:nowhere|Db", "LITE:/b.zelvo", "LITE:/c.zelvo"}));
    EXPECT_FALSE(IsAccountBookSupported(nullptr, TAddressProgam::kType));
    program->Info = nullptr;
    program->EndRun();
}

}  // namespace

namespace {

// Overrides the last step of opening, so a recorded call shows how the program itself split the
// address and filled the default database.
class TConnectingProgam : public TTestProgam {
public:
    using TTestProgam::TTestProgam;
    ZELVO_CLASS(TConnectingProgam)
    QStringList Connects;
    // Read at each connect, so changing it between openings changes the type of the next book
    // without a new program.
    TGUID ReportedType;
    ComPtr<IAccountBookInfoElement> ConnectAccountBookInfo(const QString& address, const QString& server,
                                                           const QString& port, const QString& database,
                                                           IProgressTaskCallback*) override
    {
        Connects << QStringList({address, server, port, database}).join('#');
        return ComPtr<IAccountBookInfoElement>(new TInfo(ReportedType));
    }
};

TEST(AccountBookAddress, TheProgramObjectOpensWithItsOwnDefaults)
{
    TProgConst c = TestProgConst();
    c.AccountBookTypeIID = TGUID::literal("{0A6F2E94-3C1B-4D7E-8B25-F1C9E3A7D604}");
    ComPtr<TConnectingProgam> program = NewProgram<TConnectingProgam>(c);
    program->ReportedType = c.AccountBookTypeIID;
    EXPECT_EQ(program->FormatConnectionString("books.zelvo", 3), "LITE:books.zelvo");
    // Without a bar the comma stays in the server name, and the database comes from the program's
    // constants.
    ComPtr<IAccountBookInfoElement> info = program->OpenAccountBookInfo("SRV:db1,5432", nullptr);
    ASSERT_TRUE(info);
    EXPECT_TRUE(program->IsAccountBookSupported(info.get()));
    // An empty type differs from the program's own, so the book opens but isn't supported.
    program->ReportedType = TGUID();
    EXPECT_FALSE(program->IsAccountBookSupported(program->OpenAccountBookInfo("SRV:db1", nullptr).get()));
    EXPECT_TRUE(program->OpenAccountBookInfo("LITE:/b.zelvo", nullptr));
    EXPECT_FALSE(program->OpenAccountBookInfo("JET4:/c.mdb", nullptr));
    // Three entries for four openings: the "JET4:" address was turned away before the connecting
    // step.
    EXPECT_EQ(program->Connects,
              QStringList({"SRV:db1,5432#db1,5432##" + c.DefaultDatabase, "SRV:db1#db1##" + c.DefaultDatabase,
                           "LITE:/b.zelvo###/b.zelvo"}));
    QString server, port, database;
    // The named parser splits at the comma even without a bar, and the program supplies its own
    // default database.
    program->ParseNamedServerText("x.varnel,9", server, port, database);
    EXPECT_EQ(QStringList({server, port, database}), QStringList({"x.varnel", "9", c.DefaultDatabase}));
    program->EndRun();
}

}  // namespace

}  // namespace AccountBookAddressTestFile
