#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/WebSVRConnection.h"
#include "app/WebTestServers.h"
#include "app/WebTransport.h"
#include "app/WebWorkers.h"

namespace WebSVRConnectionTestFile {

namespace {

using webtest::TFtpServer;
using webtest::THttpServer;
using webtest::WaitUntil;

QString q(const std::string& s) { return QString::fromStdString(s); }


// A clock that moves by step at every look (thread-safe).
struct TSteppingClock {
    explicit TSteppingClock(uint32_t step) : Step(step) {}
    std::atomic<uint32_t> Now{1000};
    uint32_t Step;
    std::function<uint32_t()> Ticks()
    {
        return [this] { return Now.fetch_add(Step) + Step; };
    }
};

TWebEnvironment onLine()
{
    TWebEnvironment env;
    env.IsConnected = [] { return true; };
    env.TrustedCertificates = QByteArray::fromStdString(webtest::TestCertificatePem());
    return env;
}

class TRecordingProgress : public Implements<TInterfacedObject, IProgressTaskCallback> {
public:
    ZELVO_CLASS(TRecordingProgress)
    QStringList Calls;
    std::function<bool()> StopWhen;
    int StopQueries = 0;

    HRESULT BeginTask(const QString& caption) override { Calls << "Begin:" + caption; return S_OK; }
    HRESULT SetProgress(int, int, const QString& text) override { Calls << "Progress:" + text; return S_OK; }
    HRESULT StepText(int, const QString& text) override { Calls << "StepText:" + text; return S_OK; }
    HRESULT Step(const QString& text) override { Calls << "Step:" + text; return S_OK; }
    bool IsStopped() override { ++StopQueries; return StopWhen && StopWhen(); }
    bool IsEnabled() override { return true; }
    void EndTask() override { Calls << "End"; }
    QStringList Starting(const QString& prefix) const { return Calls.filter(QRegularExpression("^" + prefix)); }
};

int closedPort()
{
    // A port nobody listens on: bound by a server that is gone again.
    THttpServer gone;
    return gone.Port();
}

// ---------------------------------------------------------------------------
// Synchronous requests

TEST(WebClientSync, PostAnswersTheStatusAndSendsTheBodyAsUtf8Bytes)
{
    THttpServer server;
    ComPtr<TWebSVRConnection> web(new TWebSVRConnection(onLine()));
    ComPtr<TRecordingProgress> progress(new TRecordingProgress);

    EXPECT_EQ(web->PostSync(q(server.Url("/status/404")), "a=1", progress.get()), 404);
    EXPECT_FALSE(web->GetLastAborted());
    EXPECT_EQ(progress->Calls.first(), "Begin:数据");
    EXPECT_EQ(progress->Calls.last(), "End");

    const QString body = QStringLiteral("名称=螺栓&x=1");
    ComPtr<IXMLHTTPRequest> reply = web->PostSyncRequest(q(server.Url("/echo")), body, nullptr);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->GetStatus(), 200);
    EXPECT_EQ(reply->GetStatusText(), "OK");
    EXPECT_EQ(reply->GetResponseText(), body);
    const webtest::TRecordedRequest sent = server.Requests().back();
    EXPECT_EQ(sent.Method, "POST");
    // Bytes, not characters: 13 characters are 21 bytes of UTF-8.
    EXPECT_EQ(sent.Headers.at("content-length"), std::to_string(body.toUtf8().size()));
    EXPECT_EQ(sent.Headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.Headers.count("expect"), 0u);
}

TEST(WebClientSync, PostGivesUpAfterTheTimeLimitWithOrWithoutProgress)
{
    THttpServer server;
    TSteppingClock clock(10000);  // ten seconds pass at every look
    TWebEnvironment env = onLine();
    env.Ticks = clock.Ticks();
    ComPtr<TWebSVRConnection> web(new TWebSVRConnection(env));
    ComPtr<TRecordingProgress> progress(new TRecordingProgress);

    EXPECT_EQ(web->PostSync(q(server.Url("/hang")), "", progress.get()), 500);
    EXPECT_TRUE(web->GetLastAborted());
    const QStringList steps = progress->Starting("Step:");
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.first(), "Step:获取中...10秒");
    // A little more than 300,000 ms: the look after the limit ends it.
    EXPECT_EQ(steps.last(), "Step:获取中...310秒");

    // No progress window means no refresh; the limit holds all the same.
    EXPECT_EQ(web->PostSync(q(server.Url("/hang")), "", nullptr), 500);
    EXPECT_EQ(web->PostSyncRequest(q(server.Url("/hang")), "", nullptr), nullptr);
    EXPECT_TRUE(web->GetLastAborted());
}

TEST(WebClientSync, StopEndsPostAndGet)
{
    THttpServer server;
    TSteppingClock clock(50);
    TWebEnvironment env = onLine();
    env.Ticks = clock.Ticks();
    ComPtr<TWebSVRConnection> web(new TWebSVRConnection(env));
    ComPtr<TRecordingProgress> progress(new TRecordingProgress);
    progress->StopWhen = [&] { return progress->StopQueries > 3; };

    EXPECT_EQ(web->PostSync(q(server.Url("/hang")), "", progress.get()), 500);
    EXPECT_TRUE(web->GetLastAborted());

    progress->StopQueries = 0;
    progress->Calls.clear();
    EXPECT_EQ(web->GetSync(q(server.Url("/hang")), progress.get()), nullptr);
    EXPECT_TRUE(web->GetLastAborted());
    EXPECT_EQ(progress->Calls.first(), "Begin:");
    EXPECT_EQ(progress->Starting("StepText:").size(), 4);
    EXPECT_EQ(progress->Starting("StepText:").first(), "StepText:读取数据中");
    EXPECT_EQ(progress->Calls.last(), "End");
}

TEST(WebClientSync, GetIsTimeLimitedToo)
{
    THttpServer server;
    TSteppingClock clock(10000);
    TWebEnvironment env = onLine();
    env.Ticks = clock.Ticks();
    ComPtr<TWebSVRConnection> web(new TWebSVRConnection(env));
    EXPECT_EQ(web->GetSync(q(server.Url("/hang")), nullptr), nullptr);
    EXPECT_TRUE(web->GetLastAborted());
}

TEST(WebClientSync, GetSendsItsContentTypeAndFollowsWebRedirectsOnly)
{
    THttpServer server;
    ComPtr<TWebSVRConnection> web(new TWebSVRConnection(onLine()));

    ComPtr<IXMLHTTPRequest> reply = web->GetSync(q(server.Url("/redirect")), nullptr);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->GetStatus(), 200);
    EXPECT_FALSE(web->GetLastAborted());
    const auto sent = server.Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Method, "GET");
    EXPECT_EQ(sent[0].Headers.at("content-type"), "Text/xml");
    EXPECT_EQ(sent[1].Path, "/echo");

    // A page may not send the client off to read a local file.
    EXPECT_EQ(web->GetSync(q(server.Url("/redirect-file")), nullptr), nullptr);
    EXPECT_TRUE(web->GetLastAborted());
}

// Two https hosts on the loopback (127.0.0.1 and 127.0.0.2) and a plain
// http one: where a request and its redirects may go, for the general rule
// and for a request pinned to one host.
TEST(WebClientRedirects, RuleDecidesWhereARequestMayGoBeforeAnythingIsSentThere)
{
    THttpServer home(THttpServer::TScheme::Https, "127.0.0.1");
    THttpServer other(THttpServer::TScheme::Https, "127.0.0.2");
    THttpServer plain(THttpServer::TScheme::Http, "127.0.0.1");
    home.SetRedirect("/to-other", other.Url("/echo"));
    home.SetRedirect("/to-plain", plain.Url("/echo"));
    home.SetRedirect("/to-home", "/echo");
    plain.SetRedirect("/to-home", home.Url("/echo"));
    struct Case {
        const char* name;
        std::string url;
        std::string pinned;  // empty: the general rule
        std::string refused;  // empty: the request completes with 200
    };
    const Case cases[] = {
        {"same host", home.Url("/to-home"), "", ""},
        {"another https host", home.Url("/to-other"), "", ""},
        {"https down to http", home.Url("/to-plain"), "", plain.Url("/echo")},
        {"http up to https", plain.Url("/to-home"), "", ""},
        {"pinned, same host", home.Url("/to-home"), home.Host(), ""},
        {"pinned, another host", home.Url("/to-other"), home.Host(), other.Url("/echo")},
        {"pinned, down to http", home.Url("/to-plain"), home.Host(), plain.Url("/echo")},
        {"pinned, http from the start", plain.Url("/echo"), plain.Host(), plain.Url("/echo")},
        {"pinned to another host from the start", other.Url("/echo"), home.Host(), other.Url("/echo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<TWebSVRConnection> web(new TWebSVRConnection(onLine()));
        const size_t otherBefore = other.Requests().size();
        const size_t plainBefore = plain.Requests().size();
        ComPtr<IXMLHTTPRequest> reply = c.pinned.empty() ? web->GetSync(q(c.url), nullptr)
                                                         : web->GetSyncFrom(q(c.pinned), q(c.url), nullptr);
        EXPECT_EQ(web->GetLastRefusedUrl(), q(c.refused));
        if (c.refused.empty()) {
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->GetStatus(), 200);
            continue;
        }
        EXPECT_FALSE(reply);
        EXPECT_TRUE(web->GetLastAborted());
        EXPECT_EQ(other.Requests().size(), otherBefore);
        EXPECT_EQ(plain.Requests().size(), plainBefore);

        // A download under the same rule ends the same way, and no file appears.
        if (c.pinned.empty()) continue;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("u.exe"));
        EXPECT_EQ(web->DownloadSyncFrom(q(c.pinned), q(c.url), file, nullptr), INET_E_REDIRECT_FAILED);
        EXPECT_EQ(web->GetLastRefusedUrl(), q(c.refused));
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(other.Requests().size(), otherBefore);
        EXPECT_EQ(plain.Requests().size(), plainBefore);
    }

    // A certificate nobody vouches for is no https host.
    ComPtr<TWebSVRConnection> untrusting(new TWebSVRConnection([] {
        TWebEnvironment env;
        env.IsConnected = [] { return true; };
        return env;
    }()));
    EXPECT_EQ(untrusting->GetSync(q(home.Url("/echo")), nullptr), nullptr);
    EXPECT_TRUE(untrusting->GetLastRefusedUrl().isEmpty());
}

TEST(WebClientSync, OffLineOrUnreachableMakesNoRequest)
{
    THttpServer server;
    TWebEnvironment env;
    env.IsConnected = [] { return false; };
    ComPtr<TWebSVRConnection> offline(new TWebSVRConnection(env));
    EXPECT_EQ(offline->PostSync(q(server.Url("/echo")), "x", nullptr), 0);
    EXPECT_TRUE(offline->GetLastAborted());
    EXPECT_EQ(offline->PostSyncRequest(q(server.Url("/echo")), "x", nullptr), nullptr);
    EXPECT_EQ(offline->GetSync(q(server.Url("/echo")), nullptr), nullptr);
    EXPECT_TRUE(server.Requests().empty());

    ComPtr<TWebSVRConnection> web(new TWebSVRConnection(onLine()));
    const QString refused = QStringLiteral("http://127.0.0.1:%1/echo").arg(closedPort());
    EXPECT_EQ(web->PostSync(refused, "x", nullptr), 0);
    EXPECT_TRUE(web->GetLastAborted());
    EXPECT_EQ(web->GetSync(refused, nullptr), nullptr);
}

TEST(WebClientReply, TextFollowsTheCharsetAndXmlIsParsedWhenItIsXml)
{
    THttpServer server;
    ComPtr<TWebSVRConnection> web(new TWebSVRConnection(onLine()));

    ComPtr<IXMLHTTPRequest> gbk = web->GetSync(q(server.Url("/gbk")), nullptr);
    ASSERT_TRUE(gbk);
    EXPECT_EQ(gbk->GetResponseText(), QStringLiteral("中文"));
    EXPECT_EQ(gbk->GetResponseHeader("CONTENT-TYPE"), "text/plain; charset=gb2312");
    EXPECT_TRUE(gbk->GetAllResponseHeaders().contains("Content-Length: 4\r\n"));

    ComPtr<IXMLHTTPRequest> xml = web->GetSync(q(server.Url("/xml")), nullptr);
    ASSERT_TRUE(xml);
    EXPECT_EQ(xml->GetResponseXML().documentElement().attribute("IP"), "10.1.2.3");
    EXPECT_TRUE(gbk->GetResponseXML().isNull());
    EXPECT_EQ(xml->GetReadyState(), 4);
}

// ---------------------------------------------------------------------------
// Asynchronous requests

TEST(WebClientAsync, PendingFromTheCallUntilTheCompletionRanOnTheMainThread)
{
    THttpServer server;
    ComPtr<TWebSVRConnection> web(new TWebSVRConnection(onLine()));
    int completions = 0;
    bool pendingInside = false;
    bool onMainThread = false;
    int status = 0;
    TGUID seen;
    TGUID id;
    web->PostAsync(
        q(server.Url("/echo")), "k=v",
        [&](IXMLHTTPRequest* request, const TGUID& requestID) {
            ++completions;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            pendingInside = web->IsRequestPending(requestID);
            status = request ? request->GetStatus() : -1;
            seen = requestID;
        },
        TGUID(), tpNormal, id);
    EXPECT_FALSE(id.isNull());
    EXPECT_TRUE(web->IsRequestPending(id));
    EXPECT_EQ(completions, 0);  // never inside the call itself

    ASSERT_TRUE(WaitUntil([&] { return completions == 1; }));
    EXPECT_TRUE(onMainThread);
    EXPECT_TRUE(pendingInside);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(seen, id);
    EXPECT_FALSE(web->IsRequestPending(id));
    EXPECT_EQ(server.Requests().back().Body, "k=v");
}

TEST(WebClientAsync, OneIdTwiceStaysPendingUntilBothCompleteAndEveryRequestIsTimeLimited)
{
    THttpServer server;
    TSteppingClock clock(1000);
    TWebEnvironment env = onLine();
    env.Ticks = clock.Ticks();
    env.RequestTimeLimitMs = 50000;
    ComPtr<TWebSVRConnection> web(new TWebSVRConnection(env));
    const TGUID id = TGUID::create();
    QList<bool> gotRequest;
    const auto done = [&](IXMLHTTPRequest* request, const TGUID&) { gotRequest << (request != nullptr); };
    TGUID first, second;
    web->GetAsync(q(server.Url("/echo")), id, done, tpNormal, first);
    web->GetAsync(q(server.Url("/hang")), id, done, tpIdle, second);
    EXPECT_EQ(first, id);
    EXPECT_EQ(second, id);
    EXPECT_EQ(web->PendingRequests(), QList<QString>({id.toString(), id.toString()}));

    ASSERT_TRUE(WaitUntil([&] { return gotRequest.size() == 1; }));
    EXPECT_TRUE(web->IsRequestPending(id));
    ASSERT_TRUE(WaitUntil([&] { return gotRequest.size() == 2; }));
    EXPECT_FALSE(web->IsRequestPending(id));
    EXPECT_EQ(gotRequest, QList<bool>({true, false}));  // the hanging one ran out of time
}

TEST(WebClientAsync, OffLineCompletesWithoutARequest)
{
    TWebEnvironment env;
    env.IsConnected = [] { return false; };
    ComPtr<TWebSVRConnection> web(new TWebSVRConnection(env));
    int calls = 0;
    IXMLHTTPRequest* got = reinterpret_cast<IXMLHTTPRequest*>(1);
    TGUID id;
    web->GetAsync("http://127.0.0.1:1/", TGUID(), [&](IXMLHTTPRequest* r, const TGUID&) { ++calls; got = r; },
                  tpNormal, id);
    ASSERT_TRUE(WaitUntil([&] { return calls == 1; }));
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(web->IsRequestPending(id));
}

TEST(WebClientAsync, CredentialsAreOfferedToTheServer)
{
    THttpServer server;
    ComPtr<TWebSVRConnection> web(new TWebSVRConnection(onLine()));
    QList<int> statuses;
    const auto done = [&](IXMLHTTPRequest* r, const TGUID&) { statuses << (r ? r->GetStatus() : -1); };
    TGUID id;
    web->GetAsyncAuth(q(server.Url("/auth")), "user", "pw", done, TGUID(), tpNormal, id);
    ASSERT_TRUE(WaitUntil([&] { return statuses.size() == 1; }));
    web->PostAsyncAuth(q(server.Url("/auth")), "a=1", "user", "wrong", done, TGUID(), tpNormal, id);
    ASSERT_TRUE(WaitUntil([&] { return statuses.size() == 2; }));
    EXPECT_EQ(statuses, QList<int>({200, 401}));
}

TEST(WebClientAsync, ARequestStillRunningEndsWithTheConnection)
{
    THttpServer server;
    int calls = 0;
    {
        ComPtr<TWebSVRConnection> web(new TWebSVRConnection(onLine()));
        TGUID id;
        web->GetAsync(q(server.Url("/hang")), TGUID(), [&](IXMLHTTPRequest*, const TGUID&) { ++calls; }, tpNormal,
                      id);
        ASSERT_TRUE(WaitUntil([&] { return !server.Requests().empty(); }));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);  // dropped, not delivered to a connection that is gone
}

// ---------------------------------------------------------------------------
// Downloads

class WebClientDownload : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir m_dir;
    THttpServer m_server;
    ComPtr<TWebSVRConnection> m_web{new TWebSVRConnection(onLine())};
};

TEST_F(WebClientDownload, SyncDownloadWritesTheFileOrNothing)
{
    ComPtr<TRecordingProgress> progress(new TRecordingProgress);
    EXPECT_EQ(m_web->DownloadSync(q(m_server.Url("/file")), path("a.bin"), progress.get()), 0);
    EXPECT_EQ(read(path("a.bin")).toStdString(), THttpServer::FileBody());
    EXPECT_EQ(progress->Calls.first(), "Begin:文件下载");
    EXPECT_EQ(progress->Calls.last(), "End");

    EXPECT_EQ(m_web->DownloadSync(q(m_server.Url("/status/404")), path("b.bin"), nullptr), INET_E_OBJECT_NOT_FOUND);
    EXPECT_FALSE(QFile::exists(path("b.bin")));
    EXPECT_EQ(m_web->DownloadSync(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()), path("c.bin"), nullptr),
              INET_E_CANNOT_CONNECT);
}

TEST_F(WebClientDownload, StoppingASlowDownloadGivesOneAndLeavesNoFile)
{
    ComPtr<TRecordingProgress> progress(new TRecordingProgress);
    progress->StopWhen = [&] { return !m_server.Requests().empty() && progress->StopQueries > 5; };
    EXPECT_EQ(m_web->DownloadSync(q(m_server.Url("/partial")), path("slow.bin"), progress.get()), 1);
    EXPECT_FALSE(QFile::exists(path("slow.bin")));

    // Stopped is stopped, even when every byte had arrived already.
    progress->StopWhen = [] { return true; };
    EXPECT_EQ(m_web->DownloadSync(q(m_server.Url("/file")), path("late.bin"), progress.get()), 1);
}

TEST_F(WebClientDownload, AsyncDownloadClearsAnEarlyCancelAndKeepsCredentialsOutOfTheStatus)
{
    TDownloadStatusRec status;
    status.Cancel = 1;  // before the worker started: no effect
    const std::string url = "http://user:secret@127.0.0.1:" + std::to_string(m_server.Port()) + "/file";
    m_web->DownloadAsync(q(url), path("d.bin"), &status, tpIdle);
    QStringList texts;
    ASSERT_TRUE(WaitUntil([&] {
        texts << status.StatusText();
        return status.Done != 0;
    }));
    EXPECT_EQ(status.Result, 0);
    EXPECT_EQ(status.Cancel, 0);
    EXPECT_EQ(status.Position, 100);
    EXPECT_EQ(status.StatusText(), "下载结束");
    for (const QString& t : texts) EXPECT_FALSE(t.contains("secret")) << t.toStdString();
    EXPECT_EQ(read(path("d.bin")).size(), 10000);
    EXPECT_EQ(webtransport::RedactedUrl(q(url)), q(m_server.Url("/file")));
}

// ---------------------------------------------------------------------------
// FTP upload

class WebClientFtp : public ::testing::Test {
protected:
    QString file(const QString& name, qsizetype size)
    {
        QByteArray data(size, '\0');
        for (qsizetype i = 0; i < size; ++i) data[i] = char(i * 7);
        QFile f(m_dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return f.fileName();
    }
    void upload(const QString& local, const QString& remote, TFtpUploadStatusRec& status,
                const QString& password = "pw", const QString& dir = "incoming")
    {
        m_web->FtpUpload("127.0.0.1", "u", password, dir, local, remote, m_ftp.Port(), &status, tpNormal);
        ASSERT_TRUE(WaitUntil([&] { return status.Done != 0; }));
    }
    QTemporaryDir m_dir;
    TFtpServer m_ftp{"u", "pw"};
    ComPtr<TWebSVRConnection> m_web{new TWebSVRConnection(onLine())};
};

TEST_F(WebClientFtp, BlocksOf4096AndAtLeastTwoInTotal)
{
    struct Case {
        qsizetype size;
        int written;
        int total;
    };
    const Case cases[] = {{5000, 2, 2}, {4096, 1, 2}, {0, 0, 2}, {40960, 10, 10}};
    for (const Case& c : cases) {
        const QString name = QStringLiteral("f%1.bin").arg(c.size);
        TFtpUploadStatusRec status;
        upload(file(name, c.size), name, status);
        EXPECT_EQ(status.Result, 0) << c.size;
        EXPECT_EQ(status.BlocksWritten, c.written) << c.size;
        EXPECT_EQ(status.BlocksTotal, c.total) << c.size;
        EXPECT_EQ(status.StatusText(), "连接成功");
        QFile local(m_dir.filePath(name));
        local.open(QIODevice::ReadOnly);
        EXPECT_EQ(m_ftp.Stored()[name.toStdString()], local.readAll().toStdString()) << c.size;
    }
    EXPECT_EQ(m_ftp.Folders().front(), "incoming");
}

TEST_F(WebClientFtp, FailuresStopAtTheStageReached)
{
    TFtpUploadStatusRec badLogin;
    upload(file("a.bin", 10), "a.bin", badLogin, "wrong");
    EXPECT_EQ(badLogin.Result, E_FAIL);
    EXPECT_EQ(badLogin.StatusText(), "准备连接");

    TFtpUploadStatusRec noFolder;
    upload(file("b.bin", 10), "b.bin", noFolder, "pw", "missing");
    EXPECT_EQ(noFolder.Result, E_FAIL);
    EXPECT_EQ(noFolder.StatusText(), "连接成功");

    // A file name that would smuggle in an FTP command is not sent at all.
    TFtpUploadStatusRec injected;
    upload(file("c.bin", 10), "c.bin\r\nDELE x", injected);
    EXPECT_EQ(injected.Result, E_FAIL);

    TFtpUploadStatusRec noLocal;
    upload(m_dir.filePath("absent.bin"), "d.bin", noLocal);
    EXPECT_EQ(noLocal.Result, E_FAIL);
    EXPECT_TRUE(m_ftp.Stored().empty());
}

TEST_F(WebClientFtp, CancelCountsOnlyOnceTheWorkerRuns)
{
    TFtpUploadStatusRec early;
    early.Cancel = 1;
    upload(file("e.bin", 5000), "e.bin", early);
    EXPECT_EQ(early.Result, 0);

    // 16 MB cannot all sit in the socket buffers while the server holds off.
    m_ftp.HoldData();
    TFtpUploadStatusRec late;
    m_web->FtpUpload("127.0.0.1", "u", "pw", "", file("big.bin", 16 << 20), "big.bin", m_ftp.Port(), &late,
                     tpNormal);
    ASSERT_TRUE(WaitUntil([&] { return late.BlocksWritten > 0; }));
    late.Cancel = 1;
    m_ftp.Release();
    ASSERT_TRUE(WaitUntil([&] { return late.Done != 0; }));
    EXPECT_EQ(late.Result, 1);
    EXPECT_LT(late.BlocksWritten, late.BlocksTotal);
}

TEST(WebClientFtpAddress, RemoteAddressesAreBuiltFromSafePartsOnly)
{
    struct Case {
        const char* server;
        int port;
        const char* dir;
        const char* name;
        const char* url;
    };
    const Case cases[] = {
        {"127.0.0.1", 0, "", "a b.txt", "ftp://127.0.0.1:21/a%20b.txt"},
        {"::1", 2121, "/pub/x", "f", "ftp://[::1]:2121/%2Fpub/x/f"},
        {"files.example", 21, "in", "报表.xml", "ftp://files.example:21/in/%E6%8A%A5%E8%A1%A8.xml"},
        {"files.example", 0x10015, "", "f", "ftp://files.example:21/f"},  // a 16-bit port
        {"files.example", 21, "d", "a\r\nDELE x", ""},
        {"files.example", 21, "d\n", "f", ""},
        {"bad host/x", 21, "", "f", ""},
        {"", 21, "", "f", ""},
        {"files.example", 21, "", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFtpFileUploadhread::RemoteURL(c.server, c.port, c.dir, QString::fromUtf8(c.name)),
                  QByteArray(c.url))
            << c.server << " " << c.name;
}

// ---------------------------------------------------------------------------
// Connectivity watcher

class WebClientWatcher : public ::testing::Test {
protected:
    // The watcher's pauses are recorded and return at once; after `free`
    // pauses it waits until terminated.
    TWebEnvironment environment(int free)
    {
        TWebEnvironment env;
        env.Random = [](int low, int high) {
            EXPECT_EQ(low, 500);
            EXPECT_EQ(high, 1999);
            return 700;
        };
        env.Pause = [this, free](uint32_t ms, const std::atomic<bool>& stop) {
            std::unique_lock lock(m_lock);
            m_pauses.push_back(ms);
            if (int(m_pauses.size()) >= free) m_wake.wait(lock, [&] { return stop.load(); });
        };
        return env;
    }
    void stop(TInternetCheckConnectThread* watcher)
    {
        watcher->Terminate();
        {
            std::lock_guard lock(m_lock);
            m_wake.notify_all();
        }
        watcher->WaitFor();
    }
    std::vector<uint32_t> pauses()
    {
        std::lock_guard lock(m_lock);
        return m_pauses;
    }
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::vector<uint32_t> m_pauses;
    QList<QPair<bool, int>> m_reports;
    THttpServer m_server;
};

TEST_F(WebClientWatcher, ReportsChangesOfStateAndPausesByState)
{
    TWebEnvironment env = environment(4);
    std::atomic<int> looks{0};
    const bool connected[] = {true, true, false, true};
    env.IsConnected = [&] { return connected[std::min(looks++, 3)]; };
    TSteppingClock clock(5);  // every probe takes 5 ms
    env.Ticks = clock.Ticks();
    ComPtr<TWebSVRConnection> web(new TWebSVRConnection(env));
    TInternetCheckConnectThread* watcher = web->StartConnectWatchThread(
        q(m_server.Url("/")), tpIdle, [&](bool online, int latency) { m_reports << qMakePair(online, latency); });
    ASSERT_TRUE(WaitUntil([&] { return pauses().size() == 4 && m_reports.size() == 3; }));
    stop(watcher);
    EXPECT_EQ(pauses(), std::vector<uint32_t>({1400, 1400, 3000, 1400}));
    // The second probe measured the same latency: nothing new to report.
    EXPECT_EQ(m_reports, (QList<QPair<bool, int>>{{true, 5}, {false, 5}, {true, 5}}));
}

TEST_F(WebClientWatcher, ANewLatencyIsReportedWhileOnLineAndAFailedProbeIsOffLine)
{
    TWebEnvironment env = environment(3);
    env.IsConnected = [] { return true; };
    std::atomic<uint32_t> step{0};
    std::atomic<uint32_t> now{0};
    env.Ticks = [&] { return now += (step += 1); };  // each probe takes longer
    ComPtr<TWebSVRConnection> web(new TWebSVRConnection(env));
    TInternetCheckConnectThread* watcher = web->StartConnectWatchThread(
        q(m_server.Url("/")), tpNormal, [&](bool online, int latency) { m_reports << qMakePair(online, latency); });
    ASSERT_TRUE(WaitUntil([&] { return m_reports.size() == 3; }));
    stop(watcher);
    EXPECT_EQ(m_reports, (QList<QPair<bool, int>>{{true, 2}, {true, 4}, {true, 6}}));

    m_pauses.clear();
    m_reports.clear();
    TWebEnvironment closed = environment(2);
    closed.IsConnected = [] { return true; };
    ComPtr<TWebSVRConnection> web2(new TWebSVRConnection(closed));
    TInternetCheckConnectThread* watcher2 =
        web2->StartConnectWatchThread(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()), tpNormal,
                                      [&](bool online, int latency) { m_reports << qMakePair(online, latency); });
    ASSERT_TRUE(WaitUntil([&] { return pauses().size() == 2; }));
    stop(watcher2);
    QCoreApplication::processEvents();
    EXPECT_EQ(pauses(), std::vector<uint32_t>({3000, 3000}));
    EXPECT_TRUE(m_reports.isEmpty());  // off line from the start: no change to report
}

}  // namespace

}  // namespace WebSVRConnectionTestFile
