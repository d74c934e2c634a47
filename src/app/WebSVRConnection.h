#pragma once

// The program's web client: synchronous and asynchronous HTTP requests, file
// downloads, FTP upload and a connectivity watcher, all over libcurl. Every
// host is the caller's setting; this client never names one.
//
// Threads: synchronous calls run on the calling thread (the main thread) and
// keep its events flowing while they wait, so user-interface code may run
// inside them. Every asynchronous request, download and upload runs on a
// worker thread of its own; results come back to the thread that made the
// connection through a queued call, keyed by the request GUID.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <condition_variable>
#include <mutex>

#include <QByteArray>
#include <QDomDocument>
#include <QList>
#include <QString>
#include <QThread>

#include "core/Interfaces.h"

// Thread priorities as the callers choose them (normal for most requests,
// idle for the hourly notices).
enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// Results of a download besides 0 (done). The values are the ones the
// platform's URL download service uses, so callers can tell them apart.
inline constexpr HRESULT E_ABORT = HRESULT(0x80004004u);                     // cancelled by the caller
inline constexpr HRESULT INET_E_CANNOT_CONNECT = HRESULT(0x800C0004u);       // no connection to the host
inline constexpr HRESULT INET_E_RESOURCE_NOT_FOUND = HRESULT(0x800C0005u);   // host name unknown
inline constexpr HRESULT INET_E_OBJECT_NOT_FOUND = HRESULT(0x800C0006u);     // 404 and 410
inline constexpr HRESULT INET_E_DOWNLOAD_FAILURE = HRESULT(0x800C0008u);     // any other failure
inline constexpr HRESULT INET_E_CONNECTION_TIMEOUT = HRESULT(0x800C000Bu);   // time limit reached
inline constexpr HRESULT INET_E_REDIRECT_FAILED = HRESULT(0x800C0014u);      // a redirect the rule refuses

// The status of a download, owned by the caller and shared with the worker.
// The worker writes everything but Cancel and writes Done last; the caller
// sets Cancel and polls. The record must live until Done is set.
struct TDownloadStatusRec {
    std::atomic<int32_t> Position{0};  // bytes so far
    std::atomic<int32_t> Maximum{0};
    std::atomic<uint8_t> Cancel{0};
    std::atomic<uint8_t> Done{0};
    std::atomic<int32_t> Result{0};    // 0 on success

    QString StatusText() const;
    void SetStatusText(const QString& text);
    // The address the download was refused for (Result INET_E_REDIRECT_FAILED).
    QString RefusedUrl() const;
    void SetRefusedUrl(const QString& url);

private:
    mutable std::mutex m_textLock;
    QString m_statusText;
    QString m_refusedUrl;
};

// The status of an FTP upload, shared like TDownloadStatusRec. Result: 0 when
// the upload completed, 1 when it was cancelled, E_FAIL when it failed.
struct TFtpUploadStatusRec {
    std::atomic<int32_t> BlocksWritten{0};
    std::atomic<int32_t> BlocksTotal{0};
    std::atomic<uint8_t> Cancel{0};
    std::atomic<uint8_t> Done{0};
    std::atomic<int32_t> Result{0};

    QString StatusText() const;
    void SetStatusText(const QString& text);

private:
    mutable std::mutex m_textLock;
    QString m_statusText;
};

// A finished HTTP request: what the server answered. Immutable once handed
// out, so the completion method may read it on the main thread.
struct IXMLHTTPRequest : IInterface {
    ZELVO_INTERFACE(IInterface, "{4F1B0C2A-8D3E-4A57-9C61-2E7B5D0F3A14}");
    // 4 (completed) for every request handed out.
    virtual int GetReadyState() = 0;
    virtual int GetStatus() = 0;
    virtual QString GetStatusText() = 0;
    // The body decoded by the charset of the reply (UTF-8 when it names none;
    // GB2312/GBK/GB18030 through the ANSI code page).
    virtual QString GetResponseText() = 0;
    virtual QByteArray GetResponseBody() = 0;
    // The body parsed as XML; a null document when it is not XML.
    virtual QDomDocument GetResponseXML() = 0;
    // The header's value (the last one of that name, without regard to case);
    // empty when the reply has none.
    virtual QString GetResponseHeader(const QString& name) = 0;
    // "Name: value" lines joined by CR LF.
    virtual QString GetAllResponseHeaders() = 0;
};

// The makers' services answer with a status of 200 to 300 when a reply is
// to be used; anything else (or no request at all) is a failed request.
inline bool IsUsableReply(IXMLHTTPRequest* request)
{
    if (!request) return false;
    const int status = request->GetStatus();
    return status >= 200 && status <= 300;
}

// The statuses of an asynchronous request whose host could not be reached
// while the machine is on line (the values the platform's request object
// reports): no connection to the host, and a host name that is unknown.
inline constexpr int kStatusCannotConnect = 12029;
inline constexpr int kStatusNameNotResolved = 12007;
// The status of an asynchronous request to an https host whose certificate
// is not trusted (the platform's value for an unknown authority).
inline constexpr int kStatusCertificateNotTrusted = 12045;

// Completion of an asynchronous request, on the main thread. Request is null
// when the request could not be made (off line) or did not complete; a host
// that cannot be reached, or whose certificate is not trusted, gives a
// request with one of the statuses above and no body.
using TXmlHttpDoneEvent = std::function<void(IXMLHTTPRequest* request, const TGUID& requestID)>;
// The watcher's state report, on the main thread.
using TConnectStateEvent = std::function<void(bool online, int latencyMs)>;

class TInternetCheckConnectThread;

// True when url is an https address on host, the way the settings name a
// host: a name or address, optionally with ":port" (else https's 443).
bool IsHttpsOnHost(const QString& url, const QString& host);

struct IWebSVRConnection : IInterface {
    ZELVO_INTERFACE(IInterface, "{A3C5E0F1-6B2D-4E89-B7A4-1D9F0C3E5B72}");
    // Removes the URL's entry from the URL cache. There is no cache on this
    // platform (every request goes to the server), so nothing is ever removed.
    virtual bool DeleteUrlCache(const QString& url) = 0;
    // The HTTP status; 0 when off line or no answer came, 500 when stopped or
    // timed out.
    virtual int PostSync(const QString& url, const QString& body, IProgressTaskCallback* progress) = 0;
    // The finished request, or null (off line, no answer, stopped, timed out).
    virtual ComPtr<IXMLHTTPRequest> PostSyncRequest(const QString& url, const QString& body,
                                                    IProgressTaskCallback* progress) = 0;
    virtual ComPtr<IXMLHTTPRequest> GetSync(const QString& url, IProgressTaskCallback* progress) = 0;
    // 1 when the user stopped, else the download's result (0 on success).
    virtual int DownloadSync(const QString& url, const QString& localFile, IProgressTaskCallback* progress) = 0;
    // The asynchronous requests: a null id gets a fresh GUID; requestID
    // returns the GUID used, which stays pending until the completion ran.
    virtual void GetAsyncAuth(const QString& url, const QString& user, const QString& password,
                              const TXmlHttpDoneEvent& onDone, const TGUID& id, TThreadPriority priority,
                              TGUID& requestID) = 0;
    virtual void GetAsync(const QString& url, const TGUID& id, const TXmlHttpDoneEvent& onDone,
                          TThreadPriority priority, TGUID& requestID) = 0;
    virtual void PostAsyncAuth(const QString& url, const QString& body, const QString& user, const QString& password,
                               const TXmlHttpDoneEvent& onDone, const TGUID& id, TThreadPriority priority,
                               TGUID& requestID) = 0;
    virtual void PostAsync(const QString& url, const QString& body, const TXmlHttpDoneEvent& onDone, const TGUID& id,
                           TThreadPriority priority, TGUID& requestID) = 0;
    // As PostAsync, for a request someone waits on: it ends as one that did
    // not complete (null) once connecting took connectLimitMs or the whole
    // request limitMs (each at most the connection's own limit).
    virtual void PostAsyncWithin(const QString& url, const QString& body, uint32_t connectLimitMs, uint32_t limitMs,
                                 const TXmlHttpDoneEvent& onDone, TGUID& requestID) = 0;
    virtual bool IsRequestPending(const TGUID& id) = 0;
    virtual void StartConnectWatch(const QString& url, TThreadPriority priority, const TConnectStateEvent& onState) = 0;
    // The watcher thread; it belongs to the connection and lives until the
    // connection ends. Terminate() stops it.
    virtual TInternetCheckConnectThread* StartConnectWatchThread(const QString& url, TThreadPriority priority,
                                                                 const TConnectStateEvent& onState) = 0;
    // Start a worker and return at once; the caller polls the status record.
    virtual void DownloadAsync(const QString& url, const QString& localFile, TDownloadStatusRec* status,
                               TThreadPriority priority) = 0;
    virtual void FtpUpload(const QString& server, const QString& user, const QString& password,
                           const QString& remoteDir, const QString& localFile, const QString& remoteFileName, int port,
                           TFtpUploadStatusRec* status, TThreadPriority priority) = 0;
    // True when the last synchronous GET or POST did not complete.
    virtual bool GetLastAborted() = 0;

    // The requests of the upgrade path, which ends in starting a program:
    // https to `host` only (a host name or address, optionally ":port"),
    // and a redirect anywhere else, or to http, is refused before anything
    // is sent there. As GetSync and DownloadSync otherwise; a refused
    // download gives INET_E_REDIRECT_FAILED.
    virtual ComPtr<IXMLHTTPRequest> GetSyncFrom(const QString& host, const QString& url,
                                                IProgressTaskCallback* progress) = 0;
    virtual int DownloadSyncFrom(const QString& host, const QString& url, const QString& localFile,
                                 IProgressTaskCallback* progress) = 0;
    // The address the last synchronous request or download was refused for
    // (it or a redirect went where its rule does not allow); empty when it
    // was not refused.
    virtual QString GetLastRefusedUrl() = 0;
};

// What the web client takes from its surroundings. Tests replace the parts
// they need (a clock they move, a fixed connected state, a waiting that does
// not wait); the defaults are the real ones.
struct TWebEnvironment {
    // The system's connected state: some network interface other than
    // loopback is up. Asked before every request.
    std::function<bool()> IsConnected;
    // Milliseconds, for every time limit and elapsed-time text. Called from
    // worker threads too, so a replacement must be thread-safe.
    std::function<uint32_t()> Ticks;
    // A uniform random number in [low, high] (the watcher's pauses).
    std::function<int(int low, int high)> Random;
    // The watcher's pause: waits ms or until stop is set; the default waits
    // on a condition that Terminate wakes.
    std::function<void(uint32_t ms, const std::atomic<bool>& stop)> Pause;

    // Synchronous POST: the user gives up after this long (300,000 ms).
    uint32_t PostTimeLimitMs = 300000;
    // Every other HTTP request. The same five minutes: a request that hangs
    // must not tie up a worker (or the waiting user) for good.
    uint32_t RequestTimeLimitMs = 300000;
    // Downloads and uploads may be large, so they are limited by a stall: the
    // transfer ends when no byte moved for this long.
    uint32_t TransferStallLimitMs = 300000;
    // Connecting (and the watcher's probe).
    uint32_t ConnectTimeLimitMs = 30000;
    // PEM certificates to trust instead of the system's (a private
    // installation's own authority; tests). Empty: the system's.
    QByteArray TrustedCertificates;
};

// The base of the client's worker threads. Terminate asks the worker to end
// soon: a transfer in progress is aborted and a pause cut short.
class TWebWorker : public QThread {
public:
    void Terminate();
    bool Terminated() const { return m_terminated; }
    void WaitFor() { wait(); }

protected:
    explicit TWebWorker(const TWebEnvironment& env) : m_env(env) {}
    // Waits ms (or what the environment's Pause does); false once terminated.
    bool Pause(uint32_t ms);
    // For a transfer's polls: go on while not terminated.
    bool KeepGoing() const { return !m_terminated; }

    TWebEnvironment m_env;

private:
    std::atomic<bool> m_terminated{false};
    std::mutex m_pauseLock;
    std::condition_variable m_wake;
};

// The connectivity watcher: probes the URL (a connection attempt), reports a
// change of state, or a new latency while on line, on the connection's
// thread, and pauses 1,000-3,998 ms on line and 3,000 ms off line.
class TInternetCheckConnectThread : public TWebWorker {
public:
    TInternetCheckConnectThread(const QString& url, const TConnectStateEvent& onState, QObject* dispatcher,
                                const TWebEnvironment& env);

protected:
    void run() override;

private:
    QString m_url;
    TConnectStateEvent m_onState;
    QObject* m_dispatcher;
    bool m_lastOnline = false;
    int m_latency = 0;
    int m_lastReportedLatency = 0;
};

class TWebSVRConnection : public Implements<TInterfacedObject, IWebSVRConnection> {
public:
    explicit TWebSVRConnection(TWebEnvironment environment = {});
    // Stops every worker still running (their completions are then dropped)
    // and waits for them.
    ~TWebSVRConnection() override;
    ZELVO_CLASS(TWebSVRConnection)

    bool DeleteUrlCache(const QString& url) override;
    int PostSync(const QString& url, const QString& body, IProgressTaskCallback* progress) override;
    ComPtr<IXMLHTTPRequest> PostSyncRequest(const QString& url, const QString& body,
                                            IProgressTaskCallback* progress) override;
    ComPtr<IXMLHTTPRequest> GetSync(const QString& url, IProgressTaskCallback* progress) override;
    int DownloadSync(const QString& url, const QString& localFile, IProgressTaskCallback* progress) override;
    void GetAsyncAuth(const QString& url, const QString& user, const QString& password,
                      const TXmlHttpDoneEvent& onDone, const TGUID& id, TThreadPriority priority,
                      TGUID& requestID) override;
    void GetAsync(const QString& url, const TGUID& id, const TXmlHttpDoneEvent& onDone, TThreadPriority priority,
                  TGUID& requestID) override;
    void PostAsyncAuth(const QString& url, const QString& body, const QString& user, const QString& password,
                       const TXmlHttpDoneEvent& onDone, const TGUID& id, TThreadPriority priority,
                       TGUID& requestID) override;
    void PostAsync(const QString& url, const QString& body, const TXmlHttpDoneEvent& onDone, const TGUID& id,
                   TThreadPriority priority, TGUID& requestID) override;
    void PostAsyncWithin(const QString& url, const QString& body, uint32_t connectLimitMs, uint32_t limitMs,
                         const TXmlHttpDoneEvent& onDone, TGUID& requestID) override;
    bool IsRequestPending(const TGUID& id) override;
    void StartConnectWatch(const QString& url, TThreadPriority priority, const TConnectStateEvent& onState) override;
    TInternetCheckConnectThread* StartConnectWatchThread(const QString& url, TThreadPriority priority,
                                                         const TConnectStateEvent& onState) override;
    void DownloadAsync(const QString& url, const QString& localFile, TDownloadStatusRec* status,
                       TThreadPriority priority) override;
    void FtpUpload(const QString& server, const QString& user, const QString& password, const QString& remoteDir,
                   const QString& localFile, const QString& remoteFileName, int port, TFtpUploadStatusRec* status,
                   TThreadPriority priority) override;
    bool GetLastAborted() override { return m_lastAborted != 0; }
    ComPtr<IXMLHTTPRequest> GetSyncFrom(const QString& host, const QString& url,
                                        IProgressTaskCallback* progress) override;
    int DownloadSyncFrom(const QString& host, const QString& url, const QString& localFile,
                         IProgressTaskCallback* progress) override;
    QString GetLastRefusedUrl() override { return m_lastRefusedUrl; }

    // The GUID texts of the requests started and not yet completed.
    QList<QString> PendingRequests() const { return m_pending; }
    const TWebEnvironment& Environment() const { return m_env; }

private:
    enum class TSyncKind { Post, Get };
    struct TSyncResult {
        ComPtr<IXMLHTTPRequest> Request;
        bool Stopped = false;  // by the user or the time limit, not for want of an answer
    };
    TSyncResult runSync(TSyncKind kind, const QString& url, const QString& body, IProgressTaskCallback* progress,
                        const QString& pinnedHost = {});
    int downloadSync(const QString& url, const QString& localFile, IProgressTaskCallback* progress,
                     const QString& pinnedHost);
    void startRequest(int method, const QString& url, const QString& body, const QString& user,
                      const QString& password, const TXmlHttpDoneEvent& onDone, const TGUID& id,
                      TThreadPriority priority, TGUID& requestID, const TWebEnvironment& env);
    // Takes over a worker, starts it and forgets the finished ones.
    void startWorker(TWebWorker* worker, TThreadPriority priority);
    void reapFinished();
    // Runs on the connection's thread: the completion, then the GUID leaves
    // the pending list (one occurrence).
    void complete(const TXmlHttpDoneEvent& onDone, IXMLHTTPRequest* request, const TGUID& id);

    TWebEnvironment m_env;
    int32_t m_lastAborted = 0;
    QString m_lastRefusedUrl;
    QList<QString> m_pending;
    // Queued completions go to this object; when it goes with the connection,
    // completions not yet delivered are dropped instead of reaching a dead
    // connection.
    QObject* m_dispatcher = nullptr;
    bool m_dispatching = false;
    // Request, download and upload workers, deleted once they have ended.
    QList<TWebWorker*> m_workers;
    // Watchers end only when terminated; their objects stay until the
    // connection goes, so the pointer a caller got stays valid.
    QList<TInternetCheckConnectThread*> m_watchers;
};
