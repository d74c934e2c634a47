#include "app/WebTestServers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace webtest {

namespace {
int listenLocal(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd, 16);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// Waits for fd to become readable; false once stop is set.
bool waitReadable(int fd, const std::atomic<bool>& stop)
{
    for (;;) {
        if (stop) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) return true;
    }
}

int acceptOne(int listenFd, const std::atomic<bool>& stop)
{
    if (!waitReadable(listenFd, stop)) return -1;
    return ::accept(listenFd, nullptr, nullptr);
}

void sendAll(int fd, const std::string& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += size_t(n);
    }
}

// Reads until the text holds `until` (or the peer closes, or stop).
bool readUntil(int fd, std::string& buffer, const std::string& until, const std::atomic<bool>& stop)
{
    while (buffer.find(until) == std::string::npos) {
        if (!waitReadable(fd, stop)) return false;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, size_t(n));
    }
    return true;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string response(int status, const std::string& reason, const std::string& type, const std::string& body,
                     const std::string& extra = {})
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extra + "\r\n" +
           body;
}
}  // namespace

// ---------------------------------------------------------------------------
// HTTP

THttpServer::THttpServer()
{
    m_listen = listenLocal(m_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

THttpServer::~THttpServer()
{
    m_stop = true;
    m_acceptor.join();
    for (std::thread& t : m_clients) t.join();
    ::close(m_listen);
}

std::string THttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<TRecordedRequest> THttpServer::Requests()
{
    std::lock_guard lock(m_lock);
    return m_requests;
}

std::string THttpServer::FileBody()
{
    std::string body(10000, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = char('a' + i % 26);
    return body;
}

void THttpServer::SetReplyIP(const std::string& ip)
{
    std::lock_guard lock(m_lock);
    m_replyIP = ip;
}

void THttpServer::SetRoute(const std::string& path, int status, const std::string& contentType,
                           const std::string& body)
{
    std::lock_guard lock(m_lock);
    m_routes[path] = {status, contentType, body};
}

void THttpServer::acceptLoop()
{
    for (;;) {
        const int fd = acceptOne(m_listen, m_stop);
        if (fd < 0) return;
        std::lock_guard lock(m_lock);
        m_clients.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

void THttpServer::holdOpen(int fd)
{
    while (waitReadable(fd, m_stop)) {
        char chunk[4096];
        if (::recv(fd, chunk, sizeof chunk, 0) <= 0) return;
    }
}

void THttpServer::serve(int fd)
{
    std::string buffer;
    if (!readUntil(fd, buffer, "\r\n\r\n", m_stop)) return;
    const size_t headEnd = buffer.find("\r\n\r\n");
    std::string head = buffer.substr(0, headEnd);
    std::string body = buffer.substr(headEnd + 4);
    TRecordedRequest req;
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t sp1 = requestLine.find(' ');
    const size_t sp2 = requestLine.find(' ', sp1 + 1);
    req.Method = requestLine.substr(0, sp1);
    req.Path = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        req.Headers[lower(line.substr(0, colon))] = value;
    }
    const size_t length = req.Headers.count("content-length") ? std::stoul(req.Headers["content-length"]) : 0;
    while (body.size() < length) {
        if (!waitReadable(fd, m_stop)) return;
        char chunk[4096];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return;
        body.append(chunk, size_t(n));
    }
    req.Body = body;
    std::string replyIP;
    std::optional<TRoute> route;
    {
        std::lock_guard lock(m_lock);
        m_requests.push_back(req);
        replyIP = m_replyIP;
        const auto found = m_routes.find(req.Path.substr(0, req.Path.find('?')));
        if (found != m_routes.end()) route = found->second;
    }
    if (route) {
        sendAll(fd, response(route->Status, "Status", route->ContentType, route->Body));
        return;
    }

    const std::string& path = req.Path;
    if (path == "/echo") {
        sendAll(fd, response(200, "OK", "text/plain; charset=utf-8", req.Body));
    } else if (path.rfind("/status/", 0) == 0) {
        const int status = std::stoi(path.substr(8));
        sendAll(fd, response(status, status == 404 ? "Not Found" : "Status", "text/plain", "status body"));
    } else if (path == "/hang") {
        holdOpen(fd);
    } else if (path == "/redirect") {
        sendAll(fd, response(302, "Found", "text/plain", "", "Location: /echo\r\n"));
    } else if (path == "/redirect-file") {
        sendAll(fd, response(302, "Found", "text/plain", "", "Location: file:///etc/passwd\r\n"));
    } else if (path == "/file") {
        sendAll(fd, response(200, "OK", "application/octet-stream", FileBody()));
    } else if (path == "/partial") {
        const std::string whole = response(200, "OK", "application/octet-stream", FileBody());
        sendAll(fd, whole.substr(0, whole.size() - 6000));
        holdOpen(fd);
    } else if (path == "/xml") {
        sendAll(fd, response(200, "OK", "text/xml", "<?xml version=\"1.0\"?><Reply IP=\"10.1.2.3\"/>"));
    } else if (path == "/gbk") {
        sendAll(fd, response(200, "OK", "text/plain; charset=gb2312", "\xD6\xD0\xCE\xC4"));
    } else if (path == "/auth") {
        if (req.Headers["authorization"] == "Basic dXNlcjpwdw==")  // user:pw
            sendAll(fd, response(200, "OK", "text/plain", "welcome"));
        else
            sendAll(fd, response(401, "Unauthorized", "text/plain", "", "WWW-Authenticate: Basic realm=\"t\"\r\n"));
    } else if (path == "/Domain/QueryIP.asp") {
        const std::string xml = replyIP.empty() ? "<Reply/>" : "<Reply><Host IP=\"" + replyIP + "\"/></Reply>";
        sendAll(fd, response(200, "OK", "text/xml", xml));
    } else {
        sendAll(fd, response(404, "Not Found", "text/plain", "no route"));
    }
}

// ---------------------------------------------------------------------------
// FTP

TFtpServer::TFtpServer(std::string user, std::string password)
    : m_user(std::move(user)), m_password(std::move(password))
{
    m_listen = listenLocal(m_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

TFtpServer::~TFtpServer()
{
    m_stop = true;
    Release();
    m_acceptor.join();
    for (std::thread& t : m_sessions) t.join();
    ::close(m_listen);
}

std::map<std::string, std::string> TFtpServer::Stored()
{
    std::lock_guard lock(m_lock);
    return m_stored;
}

std::vector<std::string> TFtpServer::Folders()
{
    std::lock_guard lock(m_lock);
    return m_folders;
}

void TFtpServer::Release()
{
    std::lock_guard lock(m_lock);
    m_isReleased = true;
    m_released.notify_all();
}

void TFtpServer::acceptLoop()
{
    for (;;) {
        const int fd = acceptOne(m_listen, m_stop);
        if (fd < 0) return;
        std::lock_guard lock(m_lock);
        m_sessions.emplace_back([this, fd] {
            session(fd);
            ::close(fd);
        });
    }
}

void TFtpServer::session(int fd)
{
    sendAll(fd, "220 test server\r\n");
    std::string buffer;
    std::string user;
    int dataListen = -1;
    for (;;) {
        if (!readUntil(fd, buffer, "\r\n", m_stop)) break;
        const size_t end = buffer.find("\r\n");
        const std::string line = buffer.substr(0, end);
        buffer.erase(0, end + 2);
        const size_t sp = line.find(' ');
        const std::string verb = lower(line.substr(0, sp));
        const std::string arg = sp == std::string::npos ? std::string() : line.substr(sp + 1);
        if (verb == "user") {
            user = arg;
            sendAll(fd, "331 password please\r\n");
        } else if (verb == "pass") {
            sendAll(fd, user == m_user && arg == m_password ? "230 logged in\r\n" : "530 login incorrect\r\n");
        } else if (verb == "pwd") {
            sendAll(fd, "257 \"/\"\r\n");
        } else if (verb == "cwd") {
            if (arg == "missing") {
                sendAll(fd, "550 no such folder\r\n");
            } else {
                std::lock_guard lock(m_lock);
                m_folders.push_back(arg);
                sendAll(fd, "250 ok\r\n");
            }
        } else if (verb == "type") {
            sendAll(fd, "200 ok\r\n");
        } else if (verb == "epsv" || verb == "pasv") {
            int dataPort = 0;
            if (dataListen >= 0) ::close(dataListen);
            dataListen = listenLocal(dataPort);
            if (verb == "epsv")
                sendAll(fd, "229 Entering Extended Passive Mode (|||" + std::to_string(dataPort) + "|)\r\n");
            else
                sendAll(fd, "227 Entering Passive Mode (127,0,0,1," + std::to_string(dataPort / 256) + "," +
                                std::to_string(dataPort % 256) + ")\r\n");
        } else if (verb == "stor" && dataListen >= 0) {
            sendAll(fd, "150 go ahead\r\n");
            if (m_hold) {
                std::unique_lock lock(m_lock);
                m_released.wait(lock, [this] { return m_isReleased || m_stop.load(); });
            }
            const int data = acceptOne(dataListen, m_stop);
            std::string content;
            while (data >= 0 && waitReadable(data, m_stop)) {
                char chunk[65536];
                const ssize_t n = ::recv(data, chunk, sizeof chunk, 0);
                if (n <= 0) break;
                content.append(chunk, size_t(n));
            }
            if (data >= 0) ::close(data);
            ::close(dataListen);
            dataListen = -1;
            {
                std::lock_guard lock(m_lock);
                m_stored[arg] = content;
            }
            sendAll(fd, "226 stored\r\n");
        } else if (verb == "quit") {
            sendAll(fd, "221 bye\r\n");
            break;
        } else {
            sendAll(fd, "502 not implemented\r\n");
        }
    }
    if (dataListen >= 0) ::close(dataListen);
}

}  // namespace webtest
