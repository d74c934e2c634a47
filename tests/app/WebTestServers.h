#pragma once

// Small servers the web-client tests start on the loopback addresses
// (127.0.0.1, or 127.0.0.2 as a second host; never any other address): an
// HTTP(S) server with a few fixed routes and an FTP server that takes
// uploads. Each runs on threads of its own until the object goes.

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

struct TWebEnvironment;

namespace webtest {

// A web client's environment on line that trusts the test servers' own
// certificate (their https speaks with it), as every web test needs.
TWebEnvironment OnLineTrustingTestServers();

// Lets events through (the web client's completions among them) until pred
// holds; false after a minute of real time (a limit a busy machine stays
// well inside), so a fault shows as a failure instead of a hanging test.
template <class Pred>
bool WaitUntil(Pred pred)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > 60000) return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// The certificate the HTTPS servers present, made once per run: valid for
// 127.0.0.1, 127.0.0.2 and localhost. A client trusts it through
// TWebEnvironment::TrustedCertificates (PEM).
std::string TestCertificatePem();

struct TRecordedRequest {
    std::string Method;
    std::string Path;
    std::map<std::string, std::string> Headers;  // names in lower case
    std::string Body;
};

// Routes:
//   /echo            200, text/plain, the request body back
//   /status/<n>      status n with a short body
//   /hang            reads the request and never answers
//   /redirect        302 to /echo;  /redirect-file  302 to file:///etc/passwd
//   /file            200, FileBody() (10,000 bytes)
//   /partial         200 announcing FileBody(), sends 4,000 bytes, then waits
//   /xml             200, text/xml with <Reply IP="10.1.2.3"/>
//   /gbk             200, text/plain; charset=gb2312, "中文" in GBK
//   /auth            200 with Basic "user:pw", else 401
//   /Domain/QueryIP.asp  the name service: IP attribute from ReplyIP()
class THttpServer {
public:
    enum class TScheme { Http, Https };
    explicit THttpServer(TScheme scheme = TScheme::Http, const char* address = "127.0.0.1");
    ~THttpServer();
    int Port() const { return m_port; }
    // "address:port", as the settings name a host.
    std::string Host() const;
    std::string Url(const std::string& path) const;
    std::vector<TRecordedRequest> Requests();
    static std::string FileBody();
    // What /Domain/QueryIP.asp answers in its IP attribute; empty: no attribute.
    void SetReplyIP(const std::string& ip);
    // A fixed answer for a path (the part before any query string); routes
    // set here win over the built-in ones.
    void SetRoute(const std::string& path, int status, const std::string& contentType, const std::string& body);
    // A redirect (302) of a path to location, which may be another host's.
    void SetRedirect(const std::string& path, const std::string& location);

private:
    void acceptLoop();
    struct TConn;
    void serve(int fd);
    void serve(TConn& c);
    // Waits until the server stops or the client closes the connection.
    void holdOpen(TConn& c);

    TScheme m_scheme;
    std::string m_address;
    void* m_tls = nullptr;  // the server's TLS context (Https)
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_acceptor;
    std::mutex m_lock;
    std::vector<std::thread> m_clients;
    std::vector<TRecordedRequest> m_requests;
    std::string m_replyIP = "10.1.2.3";
    struct TRoute {
        int Status;
        std::string ContentType;
        std::string Body;
        std::string Location;
    };
    std::map<std::string, TRoute> m_routes;
};

// An FTP server in passive mode for one user. It records the folders changed
// to and the files stored. With HoldData set, a STOR waits before reading its
// data until Release() (so a test can cancel while the upload is under way).
class TFtpServer {
public:
    TFtpServer(std::string user, std::string password);
    ~TFtpServer();
    int Port() const { return m_port; }
    std::map<std::string, std::string> Stored();
    std::vector<std::string> Folders();
    void HoldData() { m_hold = true; }
    void Release();

private:
    void acceptLoop();
    void session(int fd);

    std::string m_user;
    std::string m_password;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_hold{false};
    std::thread m_acceptor;
    std::mutex m_lock;
    std::condition_variable m_released;
    bool m_isReleased = false;
    std::vector<std::thread> m_sessions;
    std::map<std::string, std::string> m_stored;
    std::vector<std::string> m_folders;
};

}  // namespace webtest
