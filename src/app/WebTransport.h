#pragma once

// The web client's use of libcurl, in one place: handles, the polled
// transfer loop, the HTTP request set-up and the finished-request object.
// Only the web client's own sources include this header.

#include <cstdint>
#include <functional>

#include <curl/curl.h>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "app/WebSVRConnection.h"

namespace webtransport {

// Makes libcurl ready, once per process, before any worker uses it.
void GlobalInit();

// A URL as it may appear in a status text: no user name, password or query.
QString RedactedUrl(const QString& url);

// One libcurl handle and the header list it uses.
class TCurlEasy {
public:
    TCurlEasy();
    ~TCurlEasy();
    TCurlEasy(const TCurlEasy&) = delete;
    TCurlEasy& operator=(const TCurlEasy&) = delete;
    CURL* get() const { return m_easy; }
    void AddHeader(const QByteArray& line);

private:
    CURL* m_easy;
    curl_slist* m_headers = nullptr;
};

// How a transfer ended.
enum class TOutcome {
    Done,     // the transfer completed (for HTTP: a reply arrived, whatever its status)
    Failed,   // libcurl gave up (no connection, protocol error, its own time limits)
    Stopped,  // the caller's turn function said stop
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
    uint32_t ConnectTimeLimitMs = 30000;
};

// Sets the handle up for one HTTP(S) request whose reply goes to `reply`:
// only http and https (redirects too, at most 10), certificates verified,
// credentials never passed on to another host.
void SetupHttp(TCurlEasy& easy, const THttpCall& call, THttpReply* reply);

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
