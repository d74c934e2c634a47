/*
 * Runs the idle background checks (upgrade query, information-centre notices, password reminder)
 * one turn at a time against a local https server, and finally tests how feedback XML becomes
 * records. Each check is a state machine: Execute makes one step, and the tests assert the state
 * number in between. The fixture supplies what the checks read from outside: a hand-driven clock,
 * an on-line flag, a fixed random number, a book, a user and a program that records notices. A
 * request leaves on one turn and its reply is handled on a later one, so the tests wait for the
 * reply before stepping on.
 */
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include "StandInAccountBook.h"
#include "StandInUser.h"
#include "TestProgram.h"
#include "app/BackgroundChecks.h"
#include "app/UpgradeInfo.h"
#include "app/WebSVRConnection.h"
#include "app/WebTestServers.h"
#include "core/Clock.h"

namespace BackgroundChecksTestFile {

namespace {

using webtest::THttpServer;
using webtest::WaitUntil;

// An id that differs from the test program's own, so a reply carrying it offers a version that
// must be ignored however high its number is.
const QString kOtherProgram = QStringLiteral("{0B6D0E41-3C1F-4A8B-9E57-6A2D4C8F1B90}");


// A data connection of which the checks only ask the server kind.
class TKindConn : public Implements<TInterfacedObject, ISqlDataConn> {
public:
    ZELVO_CLASS(TKindConn)
    int kind = 1;
    TGUID GetID() override { return {}; }
    QString GetConnectionString() override { return {}; }
    bool Open(IProgressTaskCallback*) override { return true; }
    void Close() override {}
    bool IsConnectionLost() override { return false; }
    HRESULT AddSink(IDataConnSink*) override { return S_OK; }
    HRESULT RemoveSink(IDataConnSink*) override { return S_OK; }
    QString GetCaption() override { return {}; }
    void SetCaption(const QString&) override {}
    TADOConnectionPtr GetConnection() override { return nullptr; }
    TDateTime GetServerTime() override { return Now(); }
    void KeepAlive(uint32_t, const QString&) override {}
    // The tests set kind to 0 for a book without a server and to 1 for one with a server. With 0
    // the upgrade check writes nothing into the book and the password reminder stays silent.
    int GetServerKind() override { return kind; }
    int GetSQLDialect() override { return 2; }
    QString JoinSQL(const QStringList&) override { return {}; }
    QString StrToSQL(const QString&) override { return {}; }
    QString GuidToSQL(const TGUID&) override { return {}; }
    QString DateTimeToSQL(TDateTime) override { return {}; }
    QString BoolToSQL(bool) override { return {}; }
    QString BoolLiteral(bool) override { return {}; }
    QString GuidLiteral(const TGUID&) override { return {}; }
    QString DateTimeLiteral(TDateTime) override { return {}; }
    QString StrLiteral(const QString&) override { return {}; }
    QString BetweenSQL(const QString&, TDateTime, TDateTime) override { return {}; }
    QString CaseSQL(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    int GuidListSQL(const QString&, QString&) override { return 0; }
    QString InsertSQL(const QString&, const QStringList&, const QStringList&) override { return {}; }
    QString UpdateSQL(const QString&, const QStringList&, const QStringList&, const QString&) override { return {}; }
    // From here on the queries and statements that return a result code fail, so a check cannot
    // appear to work by getting data from SQL here.
    HRESULT QueryStrings(const QString&, QStringList&) override { return E_FAIL; }
    HRESULT TryQueryValue(const QString&, Variant&) override { return E_FAIL; }
    Variant QueryValue(const QString&) override { return {}; }
    HRESULT ExecuteTrans(const QString&) override { return E_FAIL; }
    HRESULT Execute(const QString&, int&) override { return E_FAIL; }
    HRESULT ExecuteTransAsync(const QString&, IProgressTaskCallback*) override { return E_FAIL; }
};

// A stored value that remembers what was written into it.
class TRecordingVarField : public Implements<TInterfacedObject, IVarField> {
public:
    ZELVO_CLASS(TRecordingVarField)
    QString xml;
    QStringList written;
    bool LoadBinValue() override { return false; }
    QString GetFdName() override { return {}; }
    HRESULT SetIIDValue(const TGUID&) override { return S_OK; }
    TGUID GetIIDValue() override { return {}; }
    QString GetStrValue() override { return {}; }
    HRESULT SetStrValue(const QString&) override { return S_OK; }
    QString GetXmlValue() override { return xml; }
    // Only appends to the record and leaves xml as it was. GetXmlValue therefore goes on returning
    // what the test case put there, and an empty list proves that nothing was written.
    HRESULT SetXmlValue(const QString& value) override
    {
        written << value;
        return S_OK;
    }
    QByteArray GetBinValue() override { return {}; }
    HRESULT SetBinValue(const QByteArray&) override { return S_OK; }
};

class TUser : public TStandInUser {
public:
    TUser() : TStandInUser(QStringLiteral("zhang"), QStringLiteral("张三")) {}
    ZELVO_CLASS(TUser)
    bool oldPassword = true;
    int changeDialogs = 0;
    // Counts instead of opening a dialog, so the test can prove that clicking the notice's link
    // reaches the user.
    int ShowChangePassword() override { return ++changeDialogs; }
    // The text is the same whatever the answer, so only the returned flag tells an old password
    // from a recent one. It begins in mid-sentence because the reminder puts its own words in
    // front of it.
    bool CheckPasswordAge(QString& text) override
    {
        text = QStringLiteral("的密码已经使用了100天");
        return oldPassword;
    }
};

class TBook : public TStandInAccountBook {
public:
    ZELVO_CLASS(TBook)
    ComPtr<TKindConn> conn{new TKindConn};
    ComPtr<TRecordingVarField> value{new TRecordingVarField};
    ComPtr<IAccountElement> user;
    // The session's log-in row still being written.
    bool rowPending = false;
    QList<QPair<TGUID, QString>> asked;
    ComPtr<ISqlDataConn> GetDataConn() override { return conn; }
    bool LoginRowPending() override { return rowPending; }
    ComPtr<IAccountElement> GetCurrentUser() override { return user; }
    // Notes each lookup before handing out the one shared value. The test can then check which id
    // and name were asked for, apart from whether anything was written.
    ComPtr<IVarField> GetVarField(const TGUID& id, const QString& name, bool) override
    {
        asked << qMakePair(id, name);
        return value;
    }
};

class TWindow : public Implements<TInterfacedObject, IAccountBookWindow> {
public:
    ZELVO_CLASS(TWindow)
    ComPtr<ISqlAccountBookElement> book;
    ComPtr<ISqlAccountBookElement> GetAccountBook() override { return book; }
};

// A program on line with the local server as its web-service host; its
// notices are recorded instead of shown.
class TCheckProgam : public TTestProgam {
public:
    ZELVO_CLASS(TCheckProgam)
    ComPtr<IWebSVRConnection> GetWebConnection() override
    {
        // Built on first use and then kept, so a task and the test that inspects pending requests
        // see the same connection.
        if (!m_web) {
            TWebEnvironment env;
            // The connection itself is always on line. Going off line is played only through the
            // checks' own environment, which reads the fixture's flag.
            env.IsConnected = [] { return true; };
            // The local server speaks https with a test certificate, so the connection has to be
            // told to accept that one.
            env.TrustedCertificates = QByteArray::fromStdString(webtest::TestCertificatePem());
            m_web = new TWebSVRConnection(env);
        }
        return m_web;
    }
    bool ShowPopUp(const TMSNMSG& msg) override
    {
        notices << msg;
        return true;
    }
    bool ShowGIFPopUp(const TGIFMSG& msg) override
    {
        pictures << msg;
        return true;
    }
    QList<TMSNMSG> notices;
    QList<TGIFMSG> pictures;

private:
    ComPtr<IWebSVRConnection> m_web;
};

// Holds everything a check can reach. The book and user are shared by all cases of one test, so
// table-driven tests must reset the fields they depend on at the start of each case.
class BackgroundChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        TBackgroundEnvironment env;
        // Captures the fixture and reads the flag at each call, so a test can go on line halfway
        // through. TearDown has to put the previous environment back before the fixture is gone.
        env.IsConnected = [this] { return online; };
        // A fixed draw makes the random delay predictable: 2 becomes (2 + 1) * 60000 = 180000 ms.
        env.Random = [](int) { return 2; };
        m_previousEnv = SetBackgroundEnvironment(env);
        program = NewProgram<TCheckProgam>();
        m_scoped = std::make_unique<TScopedProgram>(program.get());
        // The port is known only once the server runs, so the address is set here. Upgrade queries
        // then go to the local server.
        program->GetOption()->SetUpdateServer(QStringLiteral("127.0.0.1:%1").arg(server.Port()));
        // The data directory may still hold the file of an earlier test, which would spoil the
        // checks on whether a reply was filed.
        QFile::remove(upgradeFile());
        window = new TWindow;
        window->book = book;
        book->user = user;
        program->SetMainWindow(window.get());
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the window is detached while the program is still in scope,
        // then the scope ends, and the environment comes back last.
        program->SetMainWindow(nullptr);
        m_scoped.reset();
        SetBackgroundEnvironment(m_previousEnv);
    }

    QString upgradeFile() { return program->GetDataDir() + QStringLiteral("/upgrade.xml"); }
    // The number is used twice: \"12.36\" gives VersionNum 12.36, which is compared, and
    // VersionTxt 12.36版, which appears in the notice title.
    static QString versionReply(const QString& programIID, const QString& number)
    {
        return QStringLiteral("<Reply><Version ProgramIID=\"%1\" VersionNum=\"%2\" VersionTxt=\"%2版\" "
                              "Mustupgrade=\"false\"><Description>修正若干问题</Description>"
                              "<DescHtmlUrl>http://127.0.0.1/desc.htm</DescHtmlUrl>"
                              "<DownloadUrl>http://127.0.0.1/setup</DownloadUrl></Version></Reply>")
            .arg(programIID, number);
    }
    void route(const std::string& path, int status, const QString& body)
    {
        server.SetRoute(path, status, "text/xml", body.toStdString());
    }
    // Counts by prefix, because the recorded path includes the query string:
    // /comm/varnel_infoCenter.asp?a=1 counts for /comm/varnel_infoCenter.asp.
    size_t requestsTo(const std::string& path)
    {
        size_t n = 0;
        for (const auto& r : server.Requests()) n += r.Path.rfind(path, 0) == 0 ? 1 : 0;
        return n;
    }
    // One turn; a turn that started a request also waits for its reply.
    void turn(TBackgroundCheck& task)
    {
        task.Execute();
        // A fatal assertion in a helper leaves only the helper. After a timeout the test goes on,
        // and its next state check is likely to fail as well.
        ASSERT_TRUE(WaitUntil([&] { return !task.RequestPending(); }));
    }

    // Time moves only through advance, so waits of a minute or an hour cost nothing and their
    // limits can be tested to the millisecond.
    plat::ManualClock clock{5000};
    bool online = true;
    // The upgrade query goes over https.
    THttpServer server{THttpServer::TScheme::Https};
    ComPtr<TCheckProgam> program;
    ComPtr<TWindow> window;
    ComPtr<TBook> book{new TBook};
    ComPtr<TUser> user{new TUser};

private:
    TBackgroundEnvironment m_previousEnv;
    std::unique_ptr<TScopedProgram> m_scoped;
};

const std::string kUpgradePath = "/Back_QueryupgradeInfo.asp";
const std::string kInfoPath = "/comm/varnel_infoCenter.asp";

}  // namespace

// --- upgrade check ------------------------------------------------------------------------------

TEST_F(BackgroundChecks, ANewerVersionIsFiledStoredInTheBookAndAnnounced)
{
    // The reply must carry this program's own id and a number above its version to go the whole
    // way: filed, stored in the book, announced.
    route(kUpgradePath, 200, versionReply(program->GetProgramIID().toString(), QStringLiteral("12.36")));
    TIdleUpgrade task(program->AsInterface());
    EXPECT_EQ(task.GetCaption(), QStringLiteral("检查是否后台升级"));
    online = false;
    // The first turn moves from state 0 to 1. The second finds no network and stays there, which
    // shows that waiting neither fails nor skips the step.
    task.Execute();
    task.Execute();
    EXPECT_EQ(task.State(), 1);  // waits for the network
    online = true;
    task.Execute();
    EXPECT_EQ(task.State(), 2);
    // This turn sends the query. State 3 means that it is out or answered; the reply is judged
    // only on the next turn.
    turn(task);
    EXPECT_EQ(task.State(), 3);
    ASSERT_EQ(requestsTo(kUpgradePath), 1u);
    EXPECT_NE(server.Requests().back().Path.find("ProgramIID=" + program->GetProgramIID().toString().toStdString()),
              std::string::npos);
    EXPECT_TRUE(task.ReplyReceived());

    task.Execute();
    EXPECT_EQ(task.State(), 4);
    // The file holds the Version element as its root, not the Reply around it, so whoever reads it
    // must not look for the outer element.
    QFile file(upgradeFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument saved;
    ASSERT_TRUE(saved.setContent(&file));
    EXPECT_EQ(saved.documentElement().tagName(), QStringLiteral("Version"));
    EXPECT_TRUE(program->HasNewVersion());

    task.Execute();
    EXPECT_EQ(task.State(), 5);
    ASSERT_EQ(book->asked.size(), 1);
    EXPECT_EQ(book->asked[0].first, program->GetProgramIID());
    EXPECT_EQ(book->asked[0].second, program->GetProductName());
    EXPECT_EQ(book->value->written, QStringList{task.VersionXml()});
    // Storing and announcing are separate turns: the book has its value by now, but the user has
    // seen nothing yet.
    EXPECT_TRUE(program->notices.isEmpty());

    task.Execute();
    EXPECT_TRUE(task.IsFinished());
    ASSERT_EQ(program->notices.size(), 1);
    const TMSNMSG& n = program->notices[0];
    EXPECT_EQ(n.Kind, 0);
    EXPECT_EQ(n.Title, QStringLiteral("升级12.36版"));
    EXPECT_EQ(n.Text, QStringLiteral("修正若干问题"));
    EXPECT_EQ(n.DetailsURL, QStringLiteral("http://127.0.0.1/desc.htm"));
    ASSERT_EQ(n.LinkCount, 1);
    EXPECT_EQ(n.Links[0].Caption, QStringLiteral("在线升级"));
    EXPECT_EQ(n.Links[0].Target, QStringLiteral("zizorur:update"));
}

// Runs the same check with different replies and books. Two decisions are kept apart: whether the
// book's stored value is replaced, and whether the user is told. A book that already knows the
// version stops the writing but not the notice.
TEST_F(BackgroundChecks, OnlyANewerVersionOfThisProgramReachesAServerBookAndTheUser)
{
    struct Case {
        const char* name;
        QString programIID;
        QString number;
        int serverKind;
        QString storedXml;
        bool written;
        bool notice;
    };
    const QString self = TestProgConst().ProgramIID.toString();
    // The number 12.35 is not newer, so nothing follows. Against an offered 12.36, a stored 12.360
    // is not older and stays, while a stored 12.2 is older and gets replaced.
    const Case cases[] = {
        {"own version", self, "12.35", 1, {}, false, false},
        {"another program", kOtherProgram, "99", 1, {}, false, false},
        {"book without a server", self, "12.36", 0, {}, false, true},
        {"book knows it already", self, "12.36", 1, "<Version VersionNum=\"12.360\"/>", false, true},
        {"book knows an older one", self, "12.36", 1, "<Version VersionNum=\"12.2\"/>", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        route(kUpgradePath, 200, versionReply(c.programIID, c.number));
        book->conn->kind = c.serverKind;
        book->value->xml = c.storedXml;
        book->value->written.clear();
        program->notices.clear();
        QFile::remove(upgradeFile());
        TIdleUpgrade task(program->AsInterface());
        // Three turns lead through states 1 and 2 to 3, with the reply in. The next loop is
        // bounded, so a task that gets stuck fails the test instead of hanging it.
        for (int i = 0; i < 3; ++i) turn(task);
        for (int i = 0; i < 4 && !task.IsFinished(); ++i) task.Execute();
        EXPECT_TRUE(task.IsFinished());
        // Every accepted reply is filed; the program reads it again later.
        EXPECT_TRUE(QFile::exists(upgradeFile()));
        EXPECT_EQ(!book->value->written.isEmpty(), c.written);
        EXPECT_EQ(!program->notices.isEmpty(), c.notice);
    }
}

// Covers three ways a query can fail. Each must leave no file, return the task to the sending
// state and make the wait longer: 60000 ms after the first failure, 120000 ms after the second.
TEST_F(BackgroundChecks, AFailedUpgradeQueryIsSentAgainAfterAGrowingWait)
{
    struct Case {
        const char* name;
        int status;
        QString body;
    };
    // Each case fails for one reason only. The first offers a high version but names no program;
    // the second has a complete body, so only the status 500 can turn it down; the third cannot be
    // parsed.
    const Case cases[] = {
        {"no ProgramIID", 200, "<Reply><Version VersionNum=\"13\"/></Reply>"},
        {"server error", 500, versionReply(TestProgConst().ProgramIID.toString(), "13")},
        {"not XML", 200, "<html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        route(kUpgradePath, c.status, c.body);
        QFile::remove(upgradeFile());
        // The server keeps its request list across the cases, so each case counts from where the
        // last one ended.
        const size_t before = requestsTo(kUpgradePath);
        TIdleUpgrade task(program->AsInterface());
        for (int i = 0; i < 3; ++i) turn(task);
        task.Execute();  // the failure: back to sending
        EXPECT_EQ(task.State(), 2);
        EXPECT_FALSE(QFile::exists(upgradeFile()));
        EXPECT_EQ(task.BackOff().Wait(), 60000u);
        // Not on the next turns, only once the minute has passed.
        task.Execute();
        task.Execute();
        EXPECT_EQ(requestsTo(kUpgradePath), before + 1);
        // Exactly the full wait is enough here, unlike the start delay of the notice task, which
        // must be exceeded.
        clock.advance(60000);
        turn(task);
        EXPECT_EQ(task.State(), 3);
        EXPECT_EQ(requestsTo(kUpgradePath), before + 2);
        task.Execute();
        EXPECT_EQ(task.BackOff().Wait(), 120000u);
        // Only 60000 of the 120000 ms have passed, so this turn must not send. A wait that did not
        // grow would show up here as a third request.
        clock.advance(60000);
        task.Execute();
        EXPECT_EQ(requestsTo(kUpgradePath), before + 2);
    }
}

// --- information centre ---------------------------------------------------------------------------

TEST_F(BackgroundChecks, FiveNoticesOnFiveTurnsAfterTheFirstDelayThenAnHoursWait)
{
    // Builds five items whose ids, titles and texts end in their number. The fourth has InfoType 6
    // and so becomes a picture notice; the others have type 1 and become plain ones.
    QString body = QStringLiteral("<root>");
    for (int i = 1; i <= 5; ++i) {
        body += QStringLiteral("<Item IID=\"{00000000-0000-0000-0000-00000000000%1}\" InfoType=\"%2\" "
                               "InfoCatalog=\"公告\" EstablishTime=\"2011-03-15\"><InfoTitle>标题%1</InfoTitle>"
                               "<InfoText>正文%1</InfoText><InfoHref>http://127.0.0.1/%1</InfoHref></Item>")
                    .arg(i)
                    .arg(i == 4 ? 6 : 1);
    }
    body += QStringLiteral("</root>");
    route(kInfoPath, 200, body);
    const QString url = QString::fromStdString(server.Url("/comm/varnel_infoCenter.asp?a=1"));
    // The address (the computer's hash code in it) is worked out as the
    // first request goes, not as the task is made at log-in, and once.
    int addressesRead = 0;
    TIdleCheckInfo task(book->AsInterface(), [&] { ++addressesRead; return url; }, false, -1);
    // The environment's random 2: three whole minutes.
    EXPECT_EQ(task.Delay(), 180000);

    // The delay is counted from this first turn, not from the making of the task. Without it, the
    // clock would move before the waiting had begun.
    task.Execute();
    clock.advance(180000);
    task.Execute();
    EXPECT_EQ(task.State(), 1);  // not more than the delay yet
    clock.advance(1);
    task.Execute();
    EXPECT_EQ(task.State(), 2);
    // This step, from 2 to 3, only checks the way is clear for sending. The address is still
    // unread, which the next line proves.
    task.Execute();
    EXPECT_EQ(addressesRead, 0);
    turn(task);
    EXPECT_EQ(requestsTo(kInfoPath), 1u);
    EXPECT_EQ(addressesRead, 1);
    task.Execute();
    EXPECT_EQ(task.State(), 5);

    for (int i = 1; i <= 5; ++i) {
        task.Execute();
        // Adds both lists because the fourth item lands in pictures. After turn 4 there are three
        // notices and one picture, so the sum is 4.
        EXPECT_EQ(int(program->notices.size() + program->pictures.size()), i);
    }
    EXPECT_EQ(program->notices[0].Title, QStringLiteral("公告:标题1"));
    EXPECT_EQ(program->notices[0].Text, QStringLiteral("正文1"));
    EXPECT_EQ(program->notices[0].Kind, 1);
    ASSERT_EQ(program->pictures.size(), 1);
    // For a picture item the InfoText is taken as the picture's address, not as text to show.
    EXPECT_EQ(program->pictures[0].PictureURL, QStringLiteral("正文4"));
    task.Execute();
    EXPECT_EQ(task.State(), 6);
    // The hour must be exceeded as well: at exactly 3600000 ms the task still rests, and one
    // millisecond later it starts over at state 0.
    clock.advance(3600000);
    task.Execute();
    EXPECT_EQ(task.State(), 6);
    clock.advance(1);
    task.Execute();
    EXPECT_EQ(task.State(), 0);
    EXPECT_EQ(program->notices.size() + program->pictures.size(), 5);
    // The second round goes through the start delay again before it sends. The address from the
    // first round is reused, so the counter stays at 1.
    task.Execute();
    clock.advance(180001);
    task.Execute();
    task.Execute();
    turn(task);
    EXPECT_EQ(requestsTo(kInfoPath), 2u);
    EXPECT_EQ(addressesRead, 1);
}

// A 404 sends the task back to state 3, where it holds the request until a minute has passed.
// Without that wait, an idle loop would send again on nearly every turn.
TEST_F(BackgroundChecks, AFailedNoticeRequestWaitsBeforeItIsSentAgain)
{
    route(kInfoPath, 404, "missing");
    const QString url = QString::fromStdString(server.Url("/comm/varnel_infoCenter.asp"));
    TIdleCheckInfo task(book->AsInterface(), [url] { return url; }, true, 0);
    task.Execute();
    // A delay of 0 still needs the clock to move, since the elapsed time must be greater than the
    // delay: 0 > 0 fails, 1 > 0 passes.
    clock.advance(1);
    task.Execute();
    task.Execute();
    turn(task);
    task.Execute();
    EXPECT_EQ(task.State(), 3);
    for (int i = 0; i < 10; ++i) task.Execute();
    EXPECT_EQ(requestsTo(kInfoPath), 1u);
    clock.advance(60000);
    turn(task);
    EXPECT_EQ(requestsTo(kInfoPath), 2u);
}

TEST_F(BackgroundChecks, AReplyThatComesAfterItsTaskWentIsDropped)
{
    // The book frees its notice task at log-out, whether or not its request
    // has been answered yet.
    route(kInfoPath, 200, "<root/>");
    const QString url = QString::fromStdString(server.Url("/comm/varnel_infoCenter.asp"));
    auto task = std::make_unique<TIdleCheckInfo>(book->AsInterface(), [url] { return url; }, true, 0);
    task->Execute();
    clock.advance(1);
    task->Execute();
    task->Execute();
    task->Execute();
    ASSERT_TRUE(task->RequestPending());
    // The task dies with its request still out. The reply then arrives at a connection whose
    // requester is gone, and must be dropped without touching the freed task.
    task.reset();
    // The cast holds because the fixture's program makes exactly this class, and returns the same
    // object that the task sent through.
    auto* web = static_cast<TWebSVRConnection*>(program->GetWebConnection().get());
    EXPECT_TRUE(WaitUntil([&] { return web->PendingRequests().isEmpty(); }));
}

// Runs without the fixture, so the draw is not fixed at 2 and the whole range can appear. The task
// takes a null book and address here because only its delay is read.
TEST(InfoCentreNotices, ANegativeDelayIsOneToFiveWholeMinutes)
{
    QSet<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
        const int32_t delay = TIdleCheckInfo(nullptr, nullptr, false, -1).Delay();
        EXPECT_EQ(delay % 60000, 0);
        EXPECT_GE(delay, 60000);
        EXPECT_LE(delay, 300000);
        seen << delay;
    }
    // With five possible delays and 200 draws, seeing just one value would mean that the draw is
    // not random. A delay of 0 is not negative and is kept as given.
    EXPECT_GT(seen.size(), 1);
    EXPECT_EQ(TIdleCheckInfo(nullptr, nullptr, false, 0).Delay(), 0);
}

TEST(InfoCentreNotices, KindsAndLinks)
{
    struct Case {
        const char* infoType;
        QString href;
        int kind;
        int links;
        QString firstCaption;
        QString firstTarget;
    };
    const QString four = QStringLiteral("<p><a href=\"http://a/1\">一</a><a href=\"http://a/2\">二</a>"
                                        "<a href=\"http://a/3\">三</a><a href=\"http://a/4\">四</a></p>");
    // A plain address serves as both caption and target of one link. Markup gives one link per
    // anchor, up to three, so the fourth is left out. An empty text still counts as one blank
    // link, while markup without anchors gives none. A type that is not a number falls back to
    // kind 1.
    const Case cases[] = {
        {"5", "http://x/y", 5, 1, "http://x/y", "http://x/y"},
        {"1", four, 1, 3, "一", "http://a/1"},
        {"x", "", 1, 1, "", ""},
        {"", "<p/>", 1, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.infoType);
        TInfoItem item;
        item.InfoType = QString::fromLatin1(c.infoType);
        item.Catalog = QStringLiteral("新闻");
        item.Title = QStringLiteral("标题");
        item.HrefText = c.href;
        const TMSNMSG msg = TIdleCheckInfo::FillNotice(item);
        EXPECT_EQ(msg.Kind, c.kind);
        EXPECT_EQ(msg.Title, QStringLiteral("新闻:标题"));
        EXPECT_EQ(msg.LinkCount, c.links);
        EXPECT_EQ(msg.Links[0].Caption, c.firstCaption);
        EXPECT_EQ(msg.Links[0].Target, c.firstTarget);
    }
    TInfoItem picture;
    // Type 6 yields kind 1 here, so the kind of a picture notice is not simply its InfoType. The
    // limit of three links applies to it too.
    picture.InfoType = QStringLiteral("6");
    picture.Text = QStringLiteral("http://127.0.0.1/p.gif");
    picture.HrefText = four;
    const TGIFMSG gif = TIdleCheckInfo::FillPictureNotice(picture);
    EXPECT_EQ(gif.Kind, 1);
    EXPECT_EQ(gif.PictureURL, picture.Text);
    EXPECT_EQ(gif.LinkCount, 3);
    EXPECT_EQ(gif.Links[2].Target, QStringLiteral("http://a/3"));
}

// --- password reminder -----------------------------------------------------------------------------

TEST_F(BackgroundChecks, ThePasswordReminderWaitsForAUserWhoseLogInRowIsWrittenAndRemindsOnlyOfAnOldPassword)
{
    struct Case {
        const char* name;
        bool oldPassword;
        int serverKind;
        bool reminded;
    };
    const Case cases[] = {
        {"old password", true, 1, true},
        {"recent password", false, 1, false},
        {"book without a server", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        program->notices.clear();
        user->oldPassword = c.oldPassword;
        book->conn->kind = c.serverKind;
        // Set back to nobody, since the previous case left a user logged in and the waiting state
        // would otherwise be passed at once.
        book->user = nullptr;
        TIdleSmartHelp task(program->AsInterface(), true, 0);
        task.Execute();
        clock.advance(1);
        task.Execute();
        task.Execute();
        EXPECT_EQ(task.State(), 2);  // nobody logged in yet
        // A window shows the book while its session's log-in row is being
        // written: the reminder waits for the row as for a user.
        book->user = user;
        book->rowPending = true;
        task.Execute();
        task.Execute();
        EXPECT_EQ(task.State(), 2);
        book->rowPending = false;
        // More turns than the task may need; the extra ones must not bring a second reminder,
        // which the count below would show.
        for (int i = 0; i < 5; ++i) task.Execute();
        EXPECT_TRUE(task.IsFinished());
        ASSERT_EQ(program->notices.size(), c.reminded ? 1 : 0);
        if (!c.reminded) continue;
        const TMSNMSG& n = program->notices[0];
        EXPECT_EQ(n.Kind, 3);
        EXPECT_EQ(n.Title, QStringLiteral("Corvane消息: 密码安全提醒"));
        EXPECT_EQ(n.Text, QStringLiteral("尊敬的 张三 :\r\n\r\n您的密码已经使用了100天 \r\n为保障您系统安全,请及时修改密码"));
        ASSERT_EQ(n.LinkCount, 1);
        EXPECT_EQ(n.Links[0].Caption, QStringLiteral("更改密码"));
        EXPECT_TRUE(n.Links[0].Target.isEmpty());
        const int before = user->changeDialogs;
        // The link has no target, so the click works through its callback alone. It must lead to
        // the current user's password dialog.
        n.Links[0].OnClick();
        EXPECT_EQ(user->changeDialogs, before + 1);
    }
}

// --- feedback list -----------------------------------------------------------------------------------

TEST(FeedBackList, ItemsBecomeRecordsAndMissingValuesStayEmpty)
{
    ComPtr<TTestProgam> program = NewProgram<TTestProgam>();
    QDomDocument doc;
    // The first item is complete. The second has only a status that is not a number, which shows
    // that one poor item neither stops the parsing nor drops out of the list.
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<root><Item IID=\"{5E1D3C27-9A41-4F0B-8C6E-2D7F90B1A3C4}\" Title=\"打印问题\" SignName=\"李四\" "
        "EstablishTime=\"2011-03-15\" ProcessStatus=\"2\"><Context>无法打印</Context></Item>"
        "<Item ProcessStatus=\"done\"/></root>")));
    QList<TFeedBackData> items;
    ASSERT_TRUE(program->ParseFeedBackXml(doc, items));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].IID, TGUID::literal("{5E1D3C27-9A41-4F0B-8C6E-2D7F90B1A3C4}"));
    EXPECT_EQ(items[0].Title, QStringLiteral("打印问题"));
    EXPECT_EQ(items[0].Context, QStringLiteral("无法打印"));
    EXPECT_EQ(items[0].SignName, QStringLiteral("李四"));
    EXPECT_EQ(items[0].EstablishTime, EncodeDate(2011, 3, 15));
    EXPECT_EQ(items[0].ProcessStatus, 2);
    // Absent attributes become a null id, an empty title and a default date, and the status
    // \"done\" becomes 0, the same value as a missing number would leave.
    EXPECT_TRUE(items[1].IID.isNull());
    EXPECT_TRUE(items[1].Title.isEmpty());
    EXPECT_EQ(items[1].EstablishTime, TDateTime());
    EXPECT_EQ(items[1].ProcessStatus, 0);
}

}  // namespace BackgroundChecksTestFile
