/*
 * Runs web requests and file transfers, either while the caller waits or on worker threads. A
 * synchronous request is performed on the caller's thread, a synchronous download on a worker the
 * caller waits for; both keep handling window messages meanwhile. Asynchronous requests are noted
 * as pending, run on a worker and come back as a queued call to the dispatcher object, whose
 * thread then runs the caller's completion. The lists of workers and pending requests carry no
 * lock, so requests must be started on that same thread. The connection owns its threads and ends
 * them in its destructor.
 */
#include "app/WebSVRConnection.h"

#include <algorithm>
#include <condition_variable>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <QMetaObject>
#include <QObject>
#include <QRandomGenerator>

#include "app/WebTransport.h"
#include "app/WebWorkers.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "platform/EventPump.h"

using namespace webtransport;

namespace {
// Connected: some interface other than loopback is up and has an address.
// When the system cannot say, the request is tried.
bool systemConnected()
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return true;
    bool up = false;
    for (ifaddrs* p = list; p && !up; p = p->ifa_next) {
        // An interface may be listed without an address, so the pointer is tested before the
        // family is read through it.
        if (!p->ifa_addr || (p->ifa_flags & IFF_LOOPBACK)) continue;
        const int family = p->ifa_addr->sa_family;
        // Only IPv4 and IPv6 addresses count; the list may also hold link-layer entries, which say
        // nothing about a usable network.
        up = (p->ifa_flags & IFF_UP) && (p->ifa_flags & IFF_RUNNING) && (family == AF_INET || family == AF_INET6);
    }
    freeifaddrs(list);
    return up;
}

QThread::Priority threadPriority(TThreadPriority p)
{
    switch (p) {
    case tpIdle: return QThread::IdlePriority;
    case tpLowest: return QThread::LowestPriority;
    case tpLower: return QThread::LowPriority;
    case tpNormal: return QThread::NormalPriority;
    case tpHigher: return QThread::HighPriority;
    case tpHighest: return QThread::HighestPriority;
    case tpTimeCritical: return QThread::TimeCriticalPriority;
    }
    // Reached only by a value outside the enumeration.
    return QThread::NormalPriority;
}

// The caller of a synchronous download waits on this instead of spinning.
struct TFinishSignal {
    // Guards Finished, which the worker sets and the waiting caller reads.
    std::mutex Lock;
    std::condition_variable Wake;
    bool Finished = false;
    void set()
    {
        std::lock_guard lock(Lock);
        Finished = true;
        Wake.notify_all();
    }
    void waitBriefly()
    {
        std::unique_lock lock(Lock);
        // The condition is tested before sleeping, so a finish that came earlier is not missed.
        // The 10 ms cap brings the caller back to its message loop while the download still runs.
        Wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return Finished; });
    }
};
}  // namespace

TWebSVRConnection::TWebSVRConnection(TWebEnvironment environment) : m_env(std::move(environment))
{
    // Hooks the caller supplied are kept; only empty ones get the system's version, so the code
    // below can call them without a test.
    if (!m_env.IsConnected) m_env.IsConnected = &systemConnected;
    if (!m_env.Ticks) m_env.Ticks = [] { return GetTickCount(); };
    // The upper bound of bounded is exclusive, so + 1 makes high a possible result: for 1 and 6 it
    // draws from 1 to 6.
    if (!m_env.Random) m_env.Random = [](int low, int high) { return int(QRandomGenerator::global()->bounded(low, high + 1)); };
    GlobalInit();
    // A QObject belongs to the thread that creates it, so the thread that constructs the
    // connection is the one that runs the completions, and it needs an event loop for them.
    m_dispatcher = new QObject;
}

TWebSVRConnection::~TWebSVRConnection()
{
    QList<TWebWorker*> all = m_workers;
    for (TInternetCheckConnectThread* w : m_watchers) all.append(w);
    m_workers.clear();
    m_watchers.clear();
    // All threads are told to end before the first is waited for, so they wind down side by side
    // and the waits do not add up.
    for (TWebWorker* w : all) w->Terminate();
    for (TWebWorker* w : all) {
        // A QThread must not be destroyed while it runs. Workers also hold pointers and callbacks
        // into this object, so none may outlive it.
        w->wait();
        delete w;
    }
    // Completions still queued are dropped with the object they were sent to.
    // When the last reference went inside a completion, the dispatcher is in
    // the middle of delivering it and must not go before it returns.
    if (m_dispatching) m_dispatcher->deleteLater();
    else delete m_dispatcher;
}

bool TWebSVRConnection::DeleteUrlCache(const QString&) { return false; }

TWebSVRConnection::TSyncResult TWebSVRConnection::runSync(TSyncKind kind, const QString& url, const QString& body,
                                                          IProgressTaskCallback* progress, const QString& pinnedHost)
{
    const bool post = kind == TSyncKind::Post;
    m_lastRefusedUrl.clear();
    if (!m_env.IsConnected()) {
        // No connection counts as aborted but not as stopped: the result holds no request and a
        // false flag, which PostSync turns into 0.
        m_lastAborted = 1;
        return {};
    }
    THttpCall call;
    call.Method = post ? "POST" : "GET";
    call.Url = url;
    call.PinnedHost = pinnedHost;
    if (post) {
        call.Body = body.toUtf8();
        call.Headers << "content-type: application/x-www-form-urlencoded";
    } else {
        call.Headers << "content-type: Text/xml";
    }
    // Declared before the curl handle, which is set up with its address, so that it is destroyed
    // after the handle.
    THttpReply reply;
    TCurlEasy easy;
    SetupHttp(easy, call, m_env, &reply);
    m_lastAborted = 0;
    if (progress) progress->BeginTask(post ? QStringLiteral("数据") : QString());

    // Times are compared as unsigned differences, which stay right when the tick counter wraps:
    // from 0xFFFFFFF0 to 0x10 is 32 ms.
    const uint32_t start = m_env.Ticks();
    const uint32_t limit = post ? m_env.PostTimeLimitMs : m_env.RequestTimeLimitMs;
    uint32_t lastRefresh = start;
    int counter = 1;
    bool stopped = false;
    plat::InputActivity input;
    // Perform gets this as its callback; true lets the transfer go on and false ends it. It runs
    // on the caller's thread, so it may touch the progress window and handle messages.
    const auto turn = [&] {
        const uint32_t now = m_env.Ticks();
        if (post) {
            // Input refreshes the window at once, otherwise more than 100 ms must have passed. The
            // text shows whole seconds, so 2500 ms reads as 2.
            if (progress && (input.arrivedSinceLastLook() || now - lastRefresh > 100)) {
                progress->Step(Format(QStringLiteral("获取中...%d秒"), {int((now - start) / 1000)}));
                lastRefresh = now;
            }
            // Measured against now, not the last refresh: without a progress
            // window there is no refresh, and the limit must hold all the same.
            if (now - start > limit || (progress && progress->IsStopped())) stopped = true;
        } else {
            // A get refreshes after more than 10 ms and asks for a stop only then, while a post
            // asks on every turn.
            if (progress && now - lastRefresh > 10) {
                ++counter;
                progress->StepText(counter, QStringLiteral("读取数据中"));
                lastRefresh = now;
                if (progress->IsStopped()) stopped = true;
            }
            if (now - start > limit) stopped = true;
        }
        if (stopped) return false;
        // One message per turn keeps the windows alive during the transfer. Its handler can be any
        // code of the program, so state may change while this method is still running.
        plat::processOneMessage();
        return true;
    };
    TTransferResult r;
    try {
        r = Perform(easy, turn);
    } catch (...) {
        // Closes the task that BeginTask opened before the exception goes on to the caller.
        if (progress) progress->EndTask();
        m_lastAborted = 1;
        throw;
    }
    if (progress) progress->EndTask();
    if (r.Outcome != TOutcome::Done) {
        m_lastAborted = 1;
        m_lastRefusedUrl = easy.RefusedUrl;
        // A user's stop and a passed time limit both end the callback with false, so the flag does
        // not tell them apart.
        return {nullptr, r.Outcome == TOutcome::Stopped};
    }
    return {new TXMLHTTPRequest(std::move(reply)), false};
}

int TWebSVRConnection::PostSync(const QString& url, const QString& body, IProgressTaskCallback* progress)
{
    // Gives the HTTP status when a reply came, 500 when the transfer was stopped and 0 when it
    // failed otherwise. A 500 can therefore also be the server's own answer.
    const TSyncResult r = runSync(TSyncKind::Post, url, body, progress);
    if (r.Request) return r.Request->GetStatus();
    return r.Stopped ? 500 : 0;
}

ComPtr<IXMLHTTPRequest> TWebSVRConnection::PostSyncRequest(const QString& url, const QString& body,
                                                           IProgressTaskCallback* progress)
{
    // The stop flag is dropped here; a stopped and a failed transfer both give null.
    return runSync(TSyncKind::Post, url, body, progress).Request;
}

ComPtr<IXMLHTTPRequest> TWebSVRConnection::GetSync(const QString& url, IProgressTaskCallback* progress)
{
    return runSync(TSyncKind::Get, url, QString(), progress).Request;
}

ComPtr<IXMLHTTPRequest> TWebSVRConnection::GetSyncFrom(const QString& host, const QString& url,
                                                       IProgressTaskCallback* progress)
{
    // Without a host there would be no rule at all.
    if (host.trimmed().isEmpty()) {
        m_lastAborted = 1;
        m_lastRefusedUrl = url;
        return nullptr;
    }
    return runSync(TSyncKind::Get, url, QString(), progress, host.trimmed()).Request;
}

int TWebSVRConnection::DownloadSync(const QString& url, const QString& localFile, IProgressTaskCallback* progress)
{
    return downloadSync(url, localFile, progress, QString());
}

int TWebSVRConnection::DownloadSyncFrom(const QString& host, const QString& url, const QString& localFile,
                                        IProgressTaskCallback* progress)
{
    // Refused before a worker starts, so the local file is not touched and no progress task opens.
    if (host.trimmed().isEmpty()) {
        m_lastRefusedUrl = url;
        return INET_E_REDIRECT_FAILED;
    }
    return downloadSync(url, localFile, progress, host.trimmed());
}

int TWebSVRConnection::downloadSync(const QString& url, const QString& localFile, IProgressTaskCallback* progress,
                                    const QString& pinnedHost)
{
    TDownloadStatusRec status;
    // Shared with the worker's callback, because the loop below ends on status.Done, which can be
    // seen before the callback has run. The signal must then outlive this call.
    auto finished = std::make_shared<TFinishSignal>();
    m_lastRefusedUrl.clear();
    if (progress) progress->BeginTask(QStringLiteral("文件下载"));
    startWorker(new TINetFileDownloadhread({url, localFile, &status, pinnedHost}, m_env, [finished] { finished->set(); }),
                tpNormal);
    const uint32_t start = m_env.Ticks();
    uint32_t lastRefresh = start;
    bool stopped = false;
    plat::InputActivity input;
    // The record lives on this stack: leave only once the worker is done with it.
    while (!status.Done) {
        const uint32_t now = m_env.Ticks();
        if (progress && (input.arrivedSinceLastLook() || now - lastRefresh >= 100)) {
            progress->SetProgress(status.Position, status.Maximum,
                                  Format(QStringLiteral("下载中...%d秒"), {int((now - start) / 1000)}));
            lastRefresh = now;
        }
        if (progress && progress->IsStopped()) {
            // Only asks the worker to end. The loop goes on until Done is set, since the worker
            // still uses the record on this stack.
            status.Cancel = 1;
            stopped = true;
        }
        plat::processOneMessage();
        // Sleeps up to 10 ms between messages and wakes early when the worker reports its end.
        finished->waitBriefly();
    }
    if (progress) progress->EndTask();
    m_lastRefusedUrl = status.RefusedUrl();
    // Stopped is stopped, even when the last bytes had arrived by then.
    return stopped || status.Cancel ? 1 : int(status.Result);
}

void TWebSVRConnection::startRequest(int method, const QString& url, const QString& body, const QString& user,
                                     const QString& password, const TXmlHttpDoneEvent& onDone, const TGUID& id,
                                     TThreadPriority priority, TGUID& requestID, const TWebEnvironment& env)
{
    // A null id gets a fresh GUID; otherwise the caller's own is kept and can be used with
    // IsRequestPending.
    const TGUID gid = id.isNull() ? TGUID::create() : id;
    TXmlHttpThread::TDetail detail{method, url, body, user, password};
    QObject* dispatcher = m_dispatcher;
    // Called on the worker's thread, so it does nothing but queue the call to complete. The plain
    // this pointer holds because queued calls vanish with the dispatcher, which the destructor
    // deletes.
    auto deliver = [this, dispatcher, onDone, gid](ComPtr<IXMLHTTPRequest> request) {
        QMetaObject::invokeMethod(
            dispatcher, [this, onDone, gid, request] { complete(onDone, request.get(), gid); },
            Qt::QueuedConnection);
    };
    // Pending before the worker can possibly finish: the completion always
    // finds the GUID, and the caller's requestID is valid when it returns.
    m_pending.append(gid.toString());
    startWorker(new TXmlHttpThread(std::move(detail), std::move(deliver), env), priority);
    requestID = gid;
}

void TWebSVRConnection::complete(const TXmlHttpDoneEvent& onDone, IXMLHTTPRequest* request, const TGUID& id)
{
    // The completion may drop the caller's last reference to this connection.
    ComPtr<TWebSVRConnection> keep(this);
    m_dispatching = true;
    if (onDone) {
        try {
            onDone(request, id);
        } catch (...) {
            // A completion's failure must not reach the event loop.
        }
    }
    // Removed only after the completion ran, so within it the request still counts as pending. One
    // entry goes at a time, so an id used for two requests stays pending until both are through.
    m_pending.removeOne(id.toString());
    reapFinished();
    m_dispatching = false;
}

void TWebSVRConnection::GetAsyncAuth(const QString& url, const QString& user, const QString& password,
                                     const TXmlHttpDoneEvent& onDone, const TGUID& id, TThreadPriority priority,
                                     TGUID& requestID)
{
    // Method 0 is a get and 1 a post; a get passes an empty body, and the variants without login
    // pass an empty user and password.
    startRequest(0, url, QString(), user, password, onDone, id, priority, requestID, m_env);
}

void TWebSVRConnection::GetAsync(const QString& url, const TGUID& id, const TXmlHttpDoneEvent& onDone,
                                 TThreadPriority priority, TGUID& requestID)
{
    startRequest(0, url, QString(), QString(), QString(), onDone, id, priority, requestID, m_env);
}

void TWebSVRConnection::PostAsyncAuth(const QString& url, const QString& body, const QString& user,
                                      const QString& password, const TXmlHttpDoneEvent& onDone, const TGUID& id,
                                      TThreadPriority priority, TGUID& requestID)
{
    startRequest(1, url, body, user, password, onDone, id, priority, requestID, m_env);
}

void TWebSVRConnection::PostAsync(const QString& url, const QString& body, const TXmlHttpDoneEvent& onDone,
                                  const TGUID& id, TThreadPriority priority, TGUID& requestID)
{
    startRequest(1, url, body, QString(), QString(), onDone, id, priority, requestID, m_env);
}

void TWebSVRConnection::PostAsyncWithin(const QString& url, const QString& body, uint32_t connectLimitMs,
                                        uint32_t limitMs, const TXmlHttpDoneEvent& onDone, TGUID& requestID)
{
    // Works on a copy, so the tighter limits hold for this request alone.
    TWebEnvironment env = m_env;
    // The smaller value wins, so a caller can shorten the limits but not stretch them: with 30000
    // set, 5000 gives 5000 and 60000 stays 30000.
    env.ConnectTimeLimitMs = std::min(env.ConnectTimeLimitMs, connectLimitMs);
    env.RequestTimeLimitMs = std::min(env.RequestTimeLimitMs, limitMs);
    startRequest(1, url, body, QString(), QString(), onDone, TGUID(), tpNormal, requestID, env);
}

bool TWebSVRConnection::IsRequestPending(const TGUID& id) { return m_pending.contains(id.toString()); }

void TWebSVRConnection::StartConnectWatch(const QString& url, TThreadPriority priority,
                                          const TConnectStateEvent& onState)
{
    StartConnectWatchThread(url, priority, onState);
}

TInternetCheckConnectThread* TWebSVRConnection::StartConnectWatchThread(const QString& url, TThreadPriority priority,
                                                                        const TConnectStateEvent& onState)
{
    auto* watcher = new TInternetCheckConnectThread(url, onState, m_dispatcher, m_env);
    // Watchers have a list of their own that reapFinished does not visit. The returned pointer
    // stays owned by the connection and is valid until the destructor deletes it.
    m_watchers.append(watcher);
    watcher->start(threadPriority(priority));
    return watcher;
}

void TWebSVRConnection::DownloadAsync(const QString& url, const QString& localFile, TDownloadStatusRec* status,
                                      TThreadPriority priority)
{
    if (!status) return;  // nowhere to report to
    // The record belongs to the caller and must stay alive until the worker is done with it. The
    // empty last field means that no host is pinned.
    startWorker(new TINetFileDownloadhread({url, localFile, status, QString()}, m_env), priority);
}

void TWebSVRConnection::FtpUpload(const QString& server, const QString& user, const QString& password,
                                  const QString& remoteDir, const QString& localFile, const QString& remoteFileName,
                                  int port, TFtpUploadStatusRec* status, TThreadPriority priority)
{
    // As with DownloadAsync, the record is the only way to report back, and it must outlive the
    // upload.
    if (!status) return;
    TFtpFileUploadhread::TDetail detail{server, user, password, remoteDir, port, localFile, remoteFileName, status};
    startWorker(new TFtpFileUploadhread(std::move(detail), m_env), priority);
}

void TWebSVRConnection::startWorker(TWebWorker* worker, TThreadPriority priority)
{
    // No timer clears the list: ended workers are freed when the next one starts or a completion
    // has run.
    reapFinished();
    m_workers.append(worker);
    worker->start(threadPriority(priority));
}

void TWebSVRConnection::reapFinished()
{
    // Runs from the end, because removeAt shifts the later entries down: removing entry 2 of 5
    // moves only 3 and 4, which were already looked at.
    for (qsizetype i = m_workers.size() - 1; i >= 0; --i) {
        TWebWorker* w = m_workers[i];
        if (!w->isFinished()) continue;
        // isFinished can turn true while the thread is still in its last steps, so it is joined
        // before the object is deleted.
        w->wait();
        delete w;
        m_workers.removeAt(i);
    }
}
