/*
 * Runs the loopback HTTP, HTTPS and FTP servers that tests talk to over real sockets. Each server
 * listens on a port the system picks, and its acceptor thread gives each accepted connection a
 * thread of its own, which answers from fixed branches and records what came in. Waits made
 * through waitReadable look at an atomic stop flag between short polls, so a destructor can set
 * the flag, join the acceptor and then join the connection threads. Records, settable replies and
 * the thread lists share one mutex per server, and tests receive copies.
 */
#include "app/WebTestServers.h"

#include "app/WebSVRConnection.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <cctype>
#include <optional>

namespace webtest {

namespace {
int listenLocal(int& port, const char* address = "127.0.0.1")
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Only loopback addresses: 127.0.0.0/8.
    if (::inet_pton(AF_INET, address, &addr.sin_addr) != 1 || (ntohl(addr.sin_addr.s_addr) >> 24) != 127)
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd, 16);
    // getsockname overwrites addr, which until now holds port 0, with the port that bind really
    // gave; it comes in network byte order.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// Waits for fd to become readable; false once stop is set.
bool waitReadable(int fd, const std::atomic<bool>& stop)
{
    for (;;) {
        // The flag is read before each poll of 20 ms, so a stop is noticed within about that time.
        // A timeout (0) or an interrupted poll (-1) just goes round again. A hang-up also makes
        // poll return more than 0, and the caller then learns of the end from its recv or accept.
        if (stop) return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) > 0) return true;
    }
}

// Gives -1 both when stop is set and when accept fails; the accept loops end in either case.
int acceptOne(int listenFd, const std::atomic<bool>& stop)
{
    if (!waitReadable(listenFd, stop)) return -1;
    return ::accept(listenFd, nullptr, nullptr);
}

// A send may take only part of the data, so the rest is offered again from sent onwards.
// MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would end the
// process; the remainder is then dropped silently.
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
    // The whole buffer is searched after each read, so a terminator split over two reads, "\r" in
    // one and "\n" in the next, is still found. Bytes past the terminator stay in the buffer, and
    // the caller has to cut them off or use them.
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
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char above 127 can have.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Builds a whole HTTP answer with the length taken from the body. extra must hold complete header
// lines, each with its own "\r\n", because the blank line that ends the head follows it directly.
std::string response(int status, const std::string& reason, const std::string& type, const std::string& body,
                     const std::string& extra = {})
{
    return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" + extra + "\r\n" +
           body;
}

// The run's certificate and key, made on first use.
struct TTestIdentity {
    // Both pointers live until the process ends. Each TLS context takes its own reference to them,
    // so freeing a server's context leaves them usable for the next server.
    EVP_PKEY* Key = nullptr;
    X509* Certificate = nullptr;
    std::string Pem;
};

const TTestIdentity& testIdentity()
{
    // A function's static is initialised once even when threads race for it, so the HTTPS servers
    // and the client's trust list share one certificate.
    static const TTestIdentity identity = [] {
        TTestIdentity id;
        id.Key = EVP_EC_gen("P-256");
        X509* x = X509_new();
        // The version field counts from zero: 2 means X.509 v3, the version that allows the
        // extensions added below.
        X509_set_version(x, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
        // Valid from one hour ago until seven days ahead, so it does not count as "not yet valid"
        // at the moment it is made.
        X509_gmtime_adj(X509_getm_notBefore(x), -3600);
        X509_gmtime_adj(X509_getm_notAfter(x), 7 * 24 * 3600);
        X509_set_pubkey(x, id.Key);
        X509_NAME* name = X509_get_subject_name(x);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Zelvo test host"),
                                   -1, -1, 0);
        // Issuer and subject are the same name, which makes the certificate self-signed; a client
        // that trusts it needs no further chain.
        X509_set_issuer_name(x, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, x, x, nullptr, nullptr, 0);
        // The CA and keyCertSign entries let the certificate stand as its own root. The
        // alternative names are what a client matches the host against, and addresses need IP
        // entries, not DNS ones.
        const std::pair<int, const char*> extensions[] = {
            {NID_basic_constraints, "critical,CA:TRUE"},
            {NID_key_usage, "critical,digitalSignature,keyCertSign"},
            {NID_subject_alt_name, "IP:127.0.0.1,IP:127.0.0.2,DNS:localhost"},
        };
        for (const auto& [nid, value] : extensions) {
            X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            // X509_add_ext stores a copy, so the extension is freed here each time; -1 appends it
            // at the end.
            X509_add_ext(x, e, -1);
            X509_EXTENSION_free(e);
        }
        // The signature covers the fields and extensions, so this must come after the last change
        // to them.
        X509_sign(x, id.Key, EVP_sha256());
        id.Certificate = x;
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, x);
        char* data = nullptr;
        // data points into the BIO's own memory, so the text has to be copied out before BIO_free.
        const long n = BIO_get_mem_data(bio, &data);
        id.Pem.assign(data, size_t(n));
        BIO_free(bio);
        return id;
    }();
    return identity;
}
}  // namespace

std::string TestCertificatePem() { return testIdentity().Pem; }

TWebEnvironment OnLineTrustingTestServers()
{
    TWebEnvironment env;
    // Reports a connection whatever the machine's own network state is; the loopback servers need
    // none.
    env.IsConnected = [] { return true; };
    env.TrustedCertificates = QByteArray::fromStdString(TestCertificatePem());
    return env;
}

// One accepted connection, plain or TLS.
struct THttpServer::TConn {
    // Fd is borrowed: the thread started in acceptLoop closes it. Stop refers to the server's own
    // flag, so a TConn must not outlive its server.
    int Fd = -1;
    SSL* Tls = nullptr;
    const std::atomic<bool>& Stop;

    // A TLS read can leave decrypted bytes inside the SSL object, where poll on the socket cannot
    // see them. If a 16,384-byte record is read in pieces of 4,096, then 12,288 bytes are still
    // pending after the first, and without the SSL_pending check the wait could go on for data
    // already here.
    bool waitReadable() const { return (Tls && SSL_pending(Tls) > 0) || webtest::waitReadable(Fd, Stop); }
    ssize_t recv(char* buffer, size_t size) const
    {
        if (!Tls) return ::recv(Fd, buffer, size, 0);
        const int n = SSL_read(Tls, buffer, int(size));
        // SSL_read reports a clean close and an error in different ways; callers stop on anything
        // below 1, so both become -1.
        return n > 0 ? n : -1;
    }
    void send(const std::string& data) const
    {
        if (!Tls) return sendAll(Fd, data);
        size_t sent = 0;
        while (sent < data.size()) {
            const int n = SSL_write(Tls, data.data() + sent, int(data.size() - sent));
            if (n <= 0) return;
            sent += size_t(n);
        }
    }
    bool readUntil(std::string& buffer, const std::string& until) const
    {
        while (buffer.find(until) == std::string::npos) {
            if (!waitReadable()) return false;
            char chunk[4096];
            const ssize_t n = recv(chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer.append(chunk, size_t(n));
        }
        return true;
    }
};

// ---------------------------------------------------------------------------
// HTTP

THttpServer::THttpServer(TScheme scheme, const char* address) : m_scheme(scheme), m_address(address)
{
    if (scheme == TScheme::Https) {
        // A client that goes away mid-answer must not end the test run:
        // TLS writes are plain writes underneath.
        ::signal(SIGPIPE, SIG_IGN);
        // The context must be complete before the acceptor starts, because serve(int) reads m_tls
        // without the lock.
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(ctx, testIdentity().Certificate);
        SSL_CTX_use_PrivateKey(ctx, testIdentity().Key);
        m_tls = ctx;
    }
    m_listen = listenLocal(m_port, address);
    // Started last, when the port, the listening socket and the TLS context are set.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

THttpServer::~THttpServer()
{
    m_stop = true;
    // Once the acceptor has ended nothing adds to m_clients, so the loop below can walk it without
    // the lock. The socket and the context go after the joins, since the threads use them.
    m_acceptor.join();
    for (std::thread& t : m_clients) t.join();
    ::close(m_listen);
    if (m_tls) SSL_CTX_free(static_cast<SSL_CTX*>(m_tls));
}

std::string THttpServer::Host() const { return m_address + ":" + std::to_string(m_port); }

std::string THttpServer::Url(const std::string& path) const
{
    return (m_scheme == TScheme::Https ? "https://" : "http://") + Host() + path;
}

void THttpServer::SetRedirect(const std::string& path, const std::string& location)
{
    std::lock_guard lock(m_lock);
    // Replaces any earlier route for the path. The non-empty location is what makes serve add a
    // Location header.
    m_routes[path] = {302, "text/plain", "", location};
}

std::vector<TRecordedRequest> THttpServer::Requests()
{
    std::lock_guard lock(m_lock);
    return m_requests;
}

std::string THttpServer::FileBody()
{
    // Byte i is 'a' + i % 26, so the last one (9999 % 26 = 15) is 'p'. A cut or shifted transfer
    // therefore differs from the expected text.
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
    m_routes[path] = {status, contentType, body, std::string()};
}

void THttpServer::acceptLoop()
{
    for (;;) {
        const int fd = acceptOne(m_listen, m_stop);
        if (fd < 0) return;
        // The new thread may need this same lock to record its request; it then waits until
        // emplace_back is done. Finished threads stay in the vector until the destructor joins
        // them.
        std::lock_guard lock(m_lock);
        m_clients.emplace_back([this, fd] {
            serve(fd);
            ::close(fd);
        });
    }
}

void THttpServer::holdOpen(TConn& c)
{
    while (c.waitReadable()) {
        char chunk[4096];
        if (c.recv(chunk, sizeof chunk) <= 0) return;
    }
}

void THttpServer::serve(int fd)
{
    TConn c{fd, nullptr, m_stop};
    if (m_tls) {
        // A client that gives up during the handshake (a refused host) is
        // no request.
        c.Tls = SSL_new(static_cast<SSL_CTX*>(m_tls));
        // SSL_set_fd leaves the descriptor's ownership alone, so SSL_free does not close it and
        // the thread in acceptLoop still has to.
        SSL_set_fd(c.Tls, fd);
        if (SSL_accept(c.Tls) != 1) {
            SSL_free(c.Tls);
            return;
        }
    }
    serve(c);
    if (c.Tls) {
        // Sends the TLS close notice before the socket is closed, so the client can tell a
        // finished answer from a broken connection.
        SSL_shutdown(c.Tls);
        SSL_free(c.Tls);
    }
}

// Handles one request per connection: reads the head, then the body, records the request and
// answers. A connection that ends before the request is complete is not recorded.
void THttpServer::serve(TConn& c)
{
    std::string buffer;
    if (!c.readUntil(buffer, "\r\n\r\n")) return;
    const size_t headEnd = buffer.find("\r\n\r\n");
    std::string head = buffer.substr(0, headEnd);
    // The read that found the end of the head may already have brought part of the body, so that
    // part is kept.
    std::string body = buffer.substr(headEnd + 4);
    TRecordedRequest req;
    size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t sp1 = requestLine.find(' ');
    const size_t sp2 = requestLine.find(' ', sp1 + 1);
    req.Method = requestLine.substr(0, sp1);
    // For "GET /file HTTP/1.1" the spaces are at 3 and 9, so the path is the 5 characters from
    // index 4, "/file".
    req.Path = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    // head was cut before its final "\r\n\r\n", so the last header line has no terminator: find
    // gives npos, the line runs to the end of head, and the loop stops after it.
    while (lineEnd != std::string::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string value = line.substr(colon + 1);
        // A value of nothing but spaces gives npos here, which erases all of it. If a header name
        // comes twice, the later value wins.
        value.erase(0, value.find_first_not_of(' '));
        req.Headers[lower(line.substr(0, colon))] = value;
    }
    // Without a Content-Length the request counts as having no body.
    const size_t length = req.Headers.count("content-length") ? std::stoul(req.Headers["content-length"]) : 0;
    while (body.size() < length) {
        if (!c.waitReadable()) return;
        char chunk[4096];
        const ssize_t n = c.recv(chunk, sizeof chunk);
        if (n <= 0) return;
        body.append(chunk, size_t(n));
    }
    req.Body = body;
    std::string replyIP;
    std::optional<TRoute> route;
    {
        // The request is recorded before any answer goes out, so a client that has its answer
        // finds the request in Requests(). The reply IP and route are copied so that sending, or a
        // long /hang, happens without the lock.
        std::lock_guard lock(m_lock);
        m_requests.push_back(req);
        replyIP = m_replyIP;
        // "/a?x=1" is looked up as "/a"; with no '?' find gives npos and the whole path is used.
        const auto found = m_routes.find(req.Path.substr(0, req.Path.find('?')));
        if (found != m_routes.end()) route = found->second;
    }
    if (route) {
        c.send(response(route->Status, "Status", route->ContentType, route->Body,
                        route->Location.empty() ? std::string() : "Location: " + route->Location + "\r\n"));
        return;
    }

    // From here the whole path is compared, query string included, unlike the lookup above.
    const std::string& path = req.Path;
    if (path == "/echo") {
        c.send(response(200, "OK", "text/plain; charset=utf-8", req.Body));
    } else if (path.rfind("/status/", 0) == 0) {
        // "/status/" is 8 characters long, so "/status/503" leaves "503".
        const int status = std::stoi(path.substr(8));
        c.send(response(status, status == 404 ? "Not Found" : "Status", "text/plain", "status body"));
    } else if (path == "/hang") {
        holdOpen(c);
    } else if (path == "/redirect") {
        c.send(response(302, "Found", "text/plain", "", "Location: /echo\r\n"));
    } else if (path == "/redirect-file") {
        c.send(response(302, "Found", "text/plain", "", "Location: file:///etc/passwd\r\n"));
    } else if (path == "/file") {
        c.send(response(200, "OK", "application/octet-stream", FileBody()));
    } else if (path == "/partial") {
        const std::string whole = response(200, "OK", "application/octet-stream", FileBody());
        // Cutting 6,000 from the end leaves the head and 4,000 body bytes while Content-Length
        // still says 10,000. Holding the connection open makes the client see a stalled transfer
        // instead of an early close.
        c.send(whole.substr(0, whole.size() - 6000));
        holdOpen(c);
    } else if (path == "/xml") {
        c.send(response(200, "OK", "text/xml", "<?xml version=\"1.0\"?><Reply IP=\"10.1.2.3\"/>"));
    } else if (path == "/gbk") {
        c.send(response(200, "OK", "text/plain; charset=gb2312", "\xD6\xD0\xCE\xC4"));
    } else if (path == "/auth") {
        // A missing header reads as an empty string and so takes the 401 branch.
        if (req.Headers["authorization"] == "Basic dXNlcjpwdw==")  // user:pw
            c.send(response(200, "OK", "text/plain", "welcome"));
        else
            c.send(response(401, "Unauthorized", "text/plain", "", "WWW-Authenticate: Basic realm=\"t\"\r\n"));
    } else if (path == "/Domain/QueryIP.asp") {
        const std::string xml = replyIP.empty() ? "<Reply/>" : "<Reply><Host IP=\"" + replyIP + "\"/></Reply>";
        c.send(response(200, "OK", "text/xml", xml));
    } else {
        c.send(response(404, "Not Found", "text/plain", "no route"));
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
    // The flag must be set before Release(): a session held in STOR waits on the condition
    // variable, which does not poll m_stop, and only the notification wakes it.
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
    // Stays true for the rest of the server's life, so a Release() before the STOR counts too, and
    // later uploads are not held.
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

// Runs one control connection, one command line at a time. Commands that arrive together stay in
// buffer and are handled on the next rounds.
void TFtpServer::session(int fd)
{
    sendAll(fd, "220 test server\r\n");
    std::string buffer;
    std::string user;
    // The listener opened by the latest EPSV or PASV, or -1 when there is none; STOR needs one.
    int dataListen = -1;
    for (;;) {
        if (!readUntil(fd, buffer, "\r\n", m_stop)) break;
        const size_t end = buffer.find("\r\n");
        const std::string line = buffer.substr(0, end);
        buffer.erase(0, end + 2);
        const size_t sp = line.find(' ');
        const std::string verb = lower(line.substr(0, sp));
        // Everything after the first space, so file and folder names may hold spaces.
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
                // Recorded before the 250 goes out, so a client that has seen the reply finds the
                // folder in Folders().
                m_folders.push_back(arg);
                sendAll(fd, "250 ok\r\n");
            }
        } else if (verb == "type") {
            sendAll(fd, "200 ok\r\n");
        } else if (verb == "epsv" || verb == "pasv") {
            int dataPort = 0;
            // A client may ask for passive mode again without having used the first port; the old
            // listener is closed so that it does not leak.
            if (dataListen >= 0) ::close(dataListen);
            dataListen = listenLocal(dataPort);
            // EPSV sends the port as it is, PASV as two bytes: 50000 becomes 195,80, since 195 *
            // 256 + 80 = 50000.
            if (verb == "epsv")
                sendAll(fd, "229 Entering Extended Passive Mode (|||" + std::to_string(dataPort) + "|)\r\n");
            else
                sendAll(fd, "227 Entering Passive Mode (127,0,0,1," + std::to_string(dataPort / 256) + "," +
                                std::to_string(dataPort % 256) + ")\r\n");
        } else if (verb == "stor" && dataListen >= 0) {
            sendAll(fd, "150 go ahead\r\n");
            // The 150 is already sent, so the client takes the upload as started while the server
            // reads nothing. Its data connection waits in the listen backlog until the accept
            // below.
            if (m_hold) {
                std::unique_lock lock(m_lock);
                m_released.wait(lock, [this] { return m_isReleased || m_stop.load(); });
            }
            const int data = acceptOne(dataListen, m_stop);
            std::string content;
            // In FTP stream mode the client marks the end of the file by closing the data
            // connection, so recv giving 0 is the normal way out.
            while (data >= 0 && waitReadable(data, m_stop)) {
                char chunk[65536];
                const ssize_t n = ::recv(data, chunk, sizeof chunk, 0);
                if (n <= 0) break;
                content.append(chunk, size_t(n));
            }
            if (data >= 0) ::close(data);
            ::close(dataListen);
            // A listener serves one transfer; a STOR without a new EPSV or PASV gets the 502
            // reply.
            dataListen = -1;
            {
                // Stored before the 226, so a client that has seen the reply finds the file in
                // Stored(). A second upload under the same name replaces the first.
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
    // Closes a listener that was opened but never used by a STOR.
    if (dataListen >= 0) ::close(dataListen);
}

}  // namespace webtest
