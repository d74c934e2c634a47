#pragma once

// The web client's use of libcurl, in one place: handles, the set-up every
// transfer shares (protocols, certificate checks, where redirects may go),
// the polled transfer loop, the HTTP request set-up and the finished-request
// object. Only the web client's own sources include this header.

#include <cstdint>
#include <functional>

#include <curl/curl.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "app/WebSVRConnection.h"

namespace webtransport {

// libcurl is loaded when the web client first goes out rather than by every
// start of the program: it and what it draws in (TLS, Kerberos, LDAP, SSH)
// are a good part of what a start loads. Its calls, without the prefix.
#define ZELVO_LIBCURL_FUNCTIONS(X)                                                                       \
    X(global_init) X(easy_init) X(easy_cleanup) X(easy_setopt) X(easy_getinfo) X(slist_append)            \
    X(slist_free_all) X(multi_init) X(multi_cleanup) X(multi_add_handle) X(multi_remove_handle)          \
    X(multi_perform) X(multi_poll) X(multi_info_read)
struct LibCurl {
#define ZELVO_LIBCURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
    ZELVO_LIBCURL_FUNCTIONS(ZELVO_LIBCURL_MEMBER)
#undef ZELVO_LIBCURL_MEMBER
};
// The loaded library; throws Exception when it is missing or lacks a call
// (and is looked for again by the next call).
const LibCurl& Curl();

// Loads libcurl and makes it ready, once per process, before any worker uses it.
void GlobalInit();

// A URL as it may appear in a status text: no user name, password or query.
QString RedactedUrl(const QString& url);

// Whether a request may go from `from` to `to` (a redirect, or the first
// request when from is empty). The general rule: http and https only, and
// a redirect keeps the scheme or moves to a stronger one (http to https,
// never back). With a pinned host: https to that host only.
bool MayGo(const QString& from, const QString& to, const QString& pinnedHost);

// One libcurl handle and the header list it uses.
class TCurlEasy {
public:
    TCurlEasy();
    ~TCurlEasy();
    TCurlEasy(const TCurlEasy&) = delete;
    TCurlEasy& operator=(const TCurlEasy&) = delete;
    CURL* get() const { return m_easy; }
    void AddHeader(const QByteArray& line);

    // Every header line of every response (a redirect's too), for the
    // caller's own reading; set before the transfer runs.
    std::function<void(const QByteArray& line)> OnHeaderLine;
    // The address a request or redirect was refused for (SetupTransfer's
    // rule); empty while none was.
    QString RefusedUrl;
    // SetupTransfer's rule and the status of the response whose headers
    // arrive now.
    QString PinnedHost;
    int ResponseStatus = 0;

private:
    CURL* m_easy;
    curl_slist* m_headers = nullptr;
};

// The set-up every transfer shares: the address, the protocols the first
// request may use, certificates checked (against the environment's trusted
// certificates when it names any, else the system's), the connect time
// limit, and where redirects may go (MayGo; at most 10 of them). A refused
// redirect ends the transfer before anything is sent to its target, and
// leaves the target in RefusedUrl. With a pinned host every request of the
// transfer must be https to that host.
void SetupTransfer(TCurlEasy& easy, const QString& url, const char* protocols, const TWebEnvironment& env,
                   const QString& pinnedHost = {});

// How a transfer ended.
enum class TOutcome {
    Done,     // the transfer completed (for HTTP: a reply arrived, whatever its status)
    Failed,   // libcurl gave up (no connection, protocol error, its own time limits)
    Stopped,  // the caller's turn function said stop
    Refused,  // a request or redirect went where the rule does not allow (RefusedUrl)
};
struct TTransferResult {
    TOutcome Outcome = TOutcome::Failed;
    CURLcode Code = CURLE_OK;
};

// Runs the transfer in polls of at most 10 ms; before each poll `turn`
// decides whether to go on. The caller keeps its thread's work going there
// (events, progress, stop and time limits).
TTransferResult Perform(TCurlEasy& easy, const std::function<bool()>& turn);

// A reply as it arrives: the status line and headers of the last response
// (after redirects) and the body.
struct THttpReply {
    int Status = 0;
    QString StatusText;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QByteArray Body;
};

struct THttpCall {
    QByteArray Method;  // "GET" or "POST"
    QString Url;
    QByteArray Body;    // POST only, sent as is (its byte length is the Content-Length)
    QList<QByteArray> Headers;
    QString User;       // optional credentials of the request
    QString Password;
    QString PinnedHost;  // see SetupTransfer
};

// Sets the handle up for one HTTP(S) request whose reply goes to `reply`:
// SetupTransfer for http and https, and credentials never passed on to
// another host.
void SetupHttp(TCurlEasy& easy, const THttpCall& call, const TWebEnvironment& env, THttpReply* reply);

// The finished request handed to callers.
class TXMLHTTPRequest : public Implements<TInterfacedObject, IXMLHTTPRequest> {
public:
    explicit TXMLHTTPRequest(THttpReply reply) : m_reply(std::move(reply)) {}
    ZELVO_CLASS(TXMLHTTPRequest)

    int GetReadyState() override { return 4; }
    int GetStatus() override { return m_reply.Status; }
    QString GetStatusText() override { return m_reply.StatusText; }
    QString GetResponseText() override;
    QByteArray GetResponseBody() override { return m_reply.Body; }
    QDomDocument GetResponseXML() override;
    QString GetResponseHeader(const QString& name) override;
    QString GetAllResponseHeaders() override;

private:
    THttpReply m_reply;
};

}  // namespace webtransport
