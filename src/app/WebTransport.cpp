#include "app/WebTransport.h"

#include <mutex>

#include <dlfcn.h>

#include <QStringDecoder>
#include <QUrl>

#include "core/AnsiCodePage.h"
#include "core/Errors.h"

namespace webtransport {

const LibCurl& Curl()
{
    static const LibCurl lib = [] {
        const auto missing = [](const QString& what) {
            return Exception(QStringLiteral("The web client's library (libcurl) cannot be used: %1").arg(what));
        };
        void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!handle) throw missing(QString::fromLocal8Bit(dlerror()));
        LibCurl loaded;
#define ZELVO_LIBCURL_LOAD(name)                                                              \
    loaded.name = reinterpret_cast<decltype(loaded.name)>(dlsym(handle, "curl_" #name));   \
    if (!loaded.name) throw missing(QStringLiteral("curl_" #name));
        ZELVO_LIBCURL_FUNCTIONS(ZELVO_LIBCURL_LOAD)
#undef ZELVO_LIBCURL_LOAD
        return loaded;
    }();
    return lib;
}

void GlobalInit()
{
    // libcurl's global set-up is not to be raced by threads; the connection
    // calls this on the main thread before its first worker starts.
    static std::once_flag once;
    std::call_once(once, [] { Curl().global_init(CURL_GLOBAL_DEFAULT); });
}

QString RedactedUrl(const QString& url)
{
    return QUrl(url).toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

}  // namespace webtransport

bool IsHttpsOnHost(const QString& url, const QString& host)
{
    // The query may hold what a strict reading refuses (the braces of a GUID);
    // the host part must read all the same.
    const QUrl target(url);
    if (!target.isValid() || target.host().isEmpty() || target.scheme().toLower() != QLatin1String("https") ||
        QUrl(target.authority(), QUrl::StrictMode).isEmpty())
        return false;
    const QString setting = host.trimmed();
    const QUrl wanted(QStringLiteral("https://") + setting, QUrl::StrictMode);
    if (setting.isEmpty() || !wanted.isValid() || wanted.host().isEmpty() || !wanted.path().isEmpty() ||
        !wanted.userInfo().isEmpty())
        return false;
    return target.host().compare(wanted.host(), Qt::CaseInsensitive) == 0 && target.port(443) == wanted.port(443);
}

namespace webtransport {

bool MayGo(const QString& from, const QString& to, const QString& pinnedHost)
{
    if (!pinnedHost.isEmpty()) return IsHttpsOnHost(to, pinnedHost);
    const QString scheme = QUrl(to).scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
    // Never from https back to plain http.
    return from.isEmpty() || scheme == QLatin1String("https") || QUrl(from).scheme().toLower() == QLatin1String("http");
}

TCurlEasy::TCurlEasy() : m_easy(Curl().easy_init())
{
    // Worker threads must not get signals from libcurl's resolver time-outs.
    Curl().easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
}

TCurlEasy::~TCurlEasy()
{
    Curl().easy_cleanup(m_easy);
    Curl().slist_free_all(m_headers);
}

void TCurlEasy::AddHeader(const QByteArray& line)
{
    m_headers = Curl().slist_append(m_headers, line.constData());
    Curl().easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers);
}

namespace {
QString effectiveUrl(CURL* h)
{
    char* url = nullptr;
    Curl().easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &url);
    return url ? QString::fromUtf8(url) : QString();
}

// Sees every response's head before libcurl acts on it: a redirect whose
// target the rule refuses ends the transfer here, before any connection to
// that target is made.
size_t guardHeader(char* data, size_t size, size_t count, void* user)
{
    auto* easy = static_cast<TCurlEasy*>(user);
    const QByteArray line(data, qsizetype(size * count));
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith("HTTP/")) {
        easy->ResponseStatus = trimmed.split(' ').value(1).toInt();
    } else if (QList<int>{301, 302, 303, 307, 308}.contains(easy->ResponseStatus) &&
               trimmed.left(9).compare("location:", Qt::CaseInsensitive) == 0) {
        const QString from = effectiveUrl(easy->get());
        const QString to =
            QUrl(from).resolved(QUrl(QString::fromUtf8(trimmed.mid(9).trimmed()))).toString(QUrl::FullyEncoded);
        if (!MayGo(from, to, easy->PinnedHost)) {
            easy->RefusedUrl = to;
            return 0;
        }
    }
    if (easy->OnHeaderLine) easy->OnHeaderLine(line);
    return size * count;
}

// The last word before a request is sent, for the address libcurl itself
// arrived at (the first one, and each redirect as libcurl resolved it).
int guardRequest(void* user, char*, char*, int, int)
{
    auto* easy = static_cast<TCurlEasy*>(user);
    const QString url = effectiveUrl(easy->get());
    if (!easy->PinnedHost.isEmpty() && !IsHttpsOnHost(url, easy->PinnedHost)) {
        easy->RefusedUrl = url;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}
}  // namespace

void SetupTransfer(TCurlEasy& easy, const QString& url, const char* protocols, const TWebEnvironment& env,
                   const QString& pinnedHost)
{
    CURL* h = easy.get();
    easy.PinnedHost = pinnedHost;
    // Refused before any connection is made; Perform then runs nothing.
    if (!pinnedHost.isEmpty() && !IsHttpsOnHost(url, pinnedHost)) easy.RefusedUrl = url;
    Curl().easy_setopt(h, CURLOPT_URL, url.toUtf8().constData());
    // The address is a setting or comes from a page or a server's reply: it
    // may only ever reach the protocols the caller named, never a local file.
    Curl().easy_setopt(h, CURLOPT_PROTOCOLS_STR, pinnedHost.isEmpty() ? protocols : "https");
    const QString scheme = QUrl(url).scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        Curl().easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        Curl().easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
        // libcurl's own limit behind guardHeader's: the same scheme or a stronger one.
        Curl().easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR,
                         scheme == QLatin1String("https") || !pinnedHost.isEmpty() ? "https" : "http,https");
    } else {
        Curl().easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    }
    Curl().easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!env.TrustedCertificates.isEmpty()) {
        curl_blob blob{const_cast<char*>(env.TrustedCertificates.constData()), size_t(env.TrustedCertificates.size()),
                       CURL_BLOB_COPY};
        Curl().easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    }
    Curl().easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(env.ConnectTimeLimitMs));
    Curl().easy_setopt(h, CURLOPT_HEADERFUNCTION, &guardHeader);
    Curl().easy_setopt(h, CURLOPT_HEADERDATA, &easy);
    Curl().easy_setopt(h, CURLOPT_PREREQFUNCTION, &guardRequest);
    Curl().easy_setopt(h, CURLOPT_PREREQDATA, &easy);
}

TTransferResult Perform(TCurlEasy& easy, const std::function<bool()>& turn)
{
    if (!easy.RefusedUrl.isEmpty()) return {TOutcome::Refused, CURLE_ABORTED_BY_CALLBACK};
    CURLM* multi = Curl().multi_init();
    Curl().multi_add_handle(multi, easy.get());
    TTransferResult result;
    for (;;) {
        int running = 0;
        if (Curl().multi_perform(multi, &running) != CURLM_OK) {
            result = {TOutcome::Failed, CURLE_FAILED_INIT};
            break;
        }
        if (running == 0) {
            int left = 0;
            CURLcode code = CURLE_OK;
            while (CURLMsg* msg = Curl().multi_info_read(multi, &left))
                if (msg->msg == CURLMSG_DONE) code = msg->data.result;
            result.Code = code;
            result.Outcome = !easy.RefusedUrl.isEmpty()          ? TOutcome::Refused
                             : code == CURLE_OK                    ? TOutcome::Done
                             : code == CURLE_ABORTED_BY_CALLBACK ? TOutcome::Stopped
                                                                 : TOutcome::Failed;
            break;
        }
        if (!turn()) {
            result = {TOutcome::Stopped, CURLE_ABORTED_BY_CALLBACK};
            break;
        }
        Curl().multi_poll(multi, nullptr, 0, 10, nullptr);
    }
    Curl().multi_remove_handle(multi, easy.get());
    Curl().multi_cleanup(multi);
    return result;
}

namespace {
size_t appendBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<THttpReply*>(user)->Body.append(data, qsizetype(size * count));
    return size * count;
}

// Every response (a redirect's too) starts with its status line; only the
// last response's status and headers are kept.
void takeHeader(THttpReply* reply, const QByteArray& raw)
{
    const QByteArray line = raw.trimmed();
    if (line.startsWith("HTTP/")) {
        const QList<QByteArray> parts = line.split(' ');
        reply->Status = parts.size() > 1 ? parts[1].toInt() : 0;
        const qsizetype reasonAt = line.indexOf(' ', line.indexOf(' ') + 1);
        reply->StatusText = reasonAt > 0 ? QString::fromLatin1(line.mid(reasonAt + 1)) : QString();
        reply->Headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        reply->Headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
}
}  // namespace

void SetupHttp(TCurlEasy& easy, const THttpCall& call, const TWebEnvironment& env, THttpReply* reply)
{
    CURL* h = easy.get();
    SetupTransfer(easy, call.Url, "http,https", env, call.PinnedHost);
    if (call.Method == "POST") {
        Curl().easy_setopt(h, CURLOPT_POST, 1L);
        Curl().easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(call.Body.size()));
        Curl().easy_setopt(h, CURLOPT_COPYPOSTFIELDS, call.Body.constData());
    } else {
        Curl().easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    for (const QByteArray& header : call.Headers) easy.AddHeader(header);
    // No "Expect: 100-continue" round trip before a larger body.
    easy.AddHeader("Expect:");
    if (!call.User.isEmpty() || !call.Password.isEmpty()) {
        Curl().easy_setopt(h, CURLOPT_USERNAME, call.User.toUtf8().constData());
        Curl().easy_setopt(h, CURLOPT_PASSWORD, call.Password.toUtf8().constData());
        Curl().easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_ANY));
        // The default already; stated because it is what keeps the
        // credentials from a host a redirect points to.
        Curl().easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L);
    }
    Curl().easy_setopt(h, CURLOPT_WRITEFUNCTION, &appendBody);
    Curl().easy_setopt(h, CURLOPT_WRITEDATA, reply);
    easy.OnHeaderLine = [reply](const QByteArray& line) { takeHeader(reply, line); };
}

QString TXMLHTTPRequest::GetResponseText()
{
    QByteArray charset;
    const QByteArray type = GetResponseHeader(QStringLiteral("Content-Type")).toLatin1().toLower();
    if (const qsizetype at = type.indexOf("charset="); at >= 0) {
        charset = type.mid(at + 8);
        if (const qsizetype end = charset.indexOf(';'); end >= 0) charset.truncate(end);
        charset = charset.trimmed();
        if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
            charset = charset.mid(1, charset.size() - 2);
    }
    const QByteArray& body = m_reply.Body;
    if (charset == "gb2312" || charset == "gbk" || charset == "gb18030") return FromAnsiCodePage(body);
    if (!charset.isEmpty() && charset != "utf-8") {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

QDomDocument TXMLHTTPRequest::GetResponseXML()
{
    QDomDocument doc;
    if (!doc.setContent(m_reply.Body)) return QDomDocument();
    return doc;
}

QString TXMLHTTPRequest::GetResponseHeader(const QString& name)
{
    const QByteArray key = name.toLatin1();
    QString value;
    for (const auto& [n, v] : m_reply.Headers)
        if (n.compare(key, Qt::CaseInsensitive) == 0) value = QString::fromLatin1(v);
    return value;
}

QString TXMLHTTPRequest::GetAllResponseHeaders()
{
    QStringList lines;
    for (const auto& [n, v] : m_reply.Headers) lines << QString::fromLatin1(n + ": " + v);
    return lines.join(QStringLiteral("\r\n"));
}

}  // namespace webtransport
