/*
 * Runs the web client's slow work on worker threads: one asynchronous HTTP request, a file
 * download, an FTP upload and a watcher that probes a server again and again. Each sets up a curl
 * handle and gives it to Perform with a turn function that says whether to go on. Results leave
 * through a function given by the caller or through a status record that is read while the worker
 * writes it. State the curl callbacks point to is declared before the handle, so it outlives it.
 */
#include "app/WebWorkers.h"

#include <QFile>
#include <QMetaObject>
#include <QSaveFile>
#include <QUrl>

#include "app/WebTransport.h"

using namespace webtransport;

// ---------------------------------------------------------------------------
// Status records

QString TDownloadStatusRec::StatusText() const
{
    // Returns a copy made under the lock, because the worker may replace the text while another
    // thread asks for it.
    std::lock_guard lock(m_textLock);
    return m_statusText;
}

void TDownloadStatusRec::SetStatusText(const QString& text)
{
    std::lock_guard lock(m_textLock);
    m_statusText = text;
}

QString TFtpUploadStatusRec::StatusText() const
{
    std::lock_guard lock(m_textLock);
    return m_statusText;
}

QString TDownloadStatusRec::RefusedUrl() const
{
    std::lock_guard lock(m_textLock);
    return m_refusedUrl;
}

void TDownloadStatusRec::SetRefusedUrl(const QString& url)
{
    std::lock_guard lock(m_textLock);
    m_refusedUrl = url;
}

void TFtpUploadStatusRec::SetStatusText(const QString& text)
{
    std::lock_guard lock(m_textLock);
    m_statusText = text;
}

// ---------------------------------------------------------------------------
// Worker base

void TWebWorker::Terminate()
{
    // The flag is set before the lock is taken. A worker in Pause either sees it when it tests its
    // condition or is already waiting once the lock is free; without the lock the notification
    // could fall between test and wait and be lost.
    m_terminated = true;
    std::lock_guard lock(m_pauseLock);
    m_wake.notify_all();
}

bool TWebWorker::Pause(uint32_t ms)
{
    // An environment with its own Pause does the waiting and gets the flag to watch. The result
    // says whether to carry on, not whether the full time passed.
    if (m_env.Pause) {
        m_env.Pause(ms, m_terminated);
    } else {
        std::unique_lock lock(m_pauseLock);
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_terminated.load(); });
    }
    return !m_terminated;
}

// ---------------------------------------------------------------------------
// Asynchronous request

TXmlHttpThread::TXmlHttpThread(TDetail detail, TDeliver deliver, const TWebEnvironment& env)
    : TWebWorker(env), m_detail(std::move(detail)), m_deliver(std::move(deliver))
{
}

// Every path ends in one m_deliver call. The request is null when there is no connection, the time
// limit ran out, the thread was stopped or the failure is not one of the three told apart below.
void TXmlHttpThread::run()
{
    ComPtr<IXMLHTTPRequest> request;
    try {
        if (m_env.IsConnected()) {
            THttpCall call;
            call.Method = m_detail.Method == 1 ? "POST" : "GET";
            call.Url = m_detail.URL;
            call.User = m_detail.User;
            call.Password = m_detail.Password;
            if (m_detail.Method == 1) {
                call.Body = m_detail.Body.toUtf8();
                call.Headers << "content-type: application/x-www-form-urlencoded";
            }
            THttpReply reply;
            TCurlEasy easy;
            SetupHttp(easy, call, m_env, &reply);
            const uint32_t start = m_env.Ticks();
            const TTransferResult r = Perform(easy, [&] {
                return KeepGoing() && m_env.Ticks() - start <= m_env.RequestTimeLimitMs;
            });
            if (r.Outcome == TOutcome::Done) {
                request = new TXMLHTTPRequest(std::move(reply));
            } else if (r.Outcome == TOutcome::Failed &&
                       (r.Code == CURLE_COULDNT_CONNECT || r.Code == CURLE_COULDNT_RESOLVE_HOST ||
                        r.Code == CURLE_PEER_FAILED_VERIFICATION)) {
                // On line, but the host named is not there, or is not the
                // one its certificate should prove: the caller may tell a
                // wrong address or an untrusted host from a missing network.
                THttpReply failed;
                // The kStatus values stand where an HTTP status would be. This request has no
                // headers or body, so the status must be looked at first.
                failed.Status = r.Code == CURLE_COULDNT_CONNECT      ? kStatusCannotConnect
                                : r.Code == CURLE_COULDNT_RESOLVE_HOST ? kStatusNameNotResolved
                                                                       : kStatusCertificateNotTrusted;
                request = new TXMLHTTPRequest(std::move(failed));
            }
        }
    } catch (...) {
        // A failure on the worker ends as "no request"; nothing leaves the thread.
        request = nullptr;
    }
    m_deliver(request);
}

// ---------------------------------------------------------------------------
// Download

void TDownloadStatusCB::OnStartBinding()
{
    // 100 is a nominal maximum until OnProgress puts byte counts in both fields. Clearing Cancel
    // keeps a value from an earlier use of the record from ending this transfer.
    m_status->Position = 0;
    m_status->Maximum = 100;
    m_status->Cancel = 0;
    m_status->Done = 0;
    m_status->SetStatusText(QStringLiteral("开始下载"));
}

bool TDownloadStatusCB::OnProgress(qint64 progress, qint64 maximum, const QString& statusText)
{
    m_status->Position = int32_t(progress);
    m_status->Maximum = int32_t(maximum);
    m_status->SetStatusText(statusText);
    return m_status->Cancel == 0;
}

// Failed transfers come here too, so 100 of 100 says only that the transfer is over; how it went
// is in Result.
void TDownloadStatusCB::OnStopBinding()
{
    m_status->Position = 100;
    m_status->Maximum = 100;
    m_status->SetStatusText(QStringLiteral("下载结束"));
}

TINetFileDownloadhread::TINetFileDownloadhread(TDetail detail, const TWebEnvironment& env,
                                               std::function<void()> finished)
    : TWebWorker(env), m_detail(std::move(detail)), m_finished(std::move(finished))
{
}

void TINetFileDownloadhread::run()
{
    TDownloadStatusRec* status = m_detail.Status;
    status->Done = 0;
    int32_t result = E_FAIL;
    try {
        result = download();
    } catch (...) {
        result = E_FAIL;
    }
    // Result is written before Done, because a caller that waits for Done reads it next. The
    // record is not touched afterwards.
    status->Result = result;
    status->Done = 1;
    if (m_finished) m_finished();
}

namespace {
// What the curl callbacks share with download(). LastBytes starts at -1, so even a first report of
// 0 bytes counts as movement.
struct TDownloadState {
    QSaveFile* File;
    TDownloadStatusCB* Callback;
    QString Text;
    const TWebEnvironment* Env;
    qint64 LastBytes = -1;
    uint32_t LastMove = 0;
    bool Cancelled = false;
};

size_t writeToFile(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TDownloadState*>(user);
    const qint64 n = qint64(size * count);
    // Any return but the offered length makes libcurl end with CURLE_WRITE_ERROR, so a full disk
    // stops the transfer and download() reports E_FAIL, not a network failure.
    return state->File->write(data, n) == n ? size * count : 0;
}

int downloadProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* state = static_cast<TDownloadState*>(user);
    // libcurl calls this while nothing arrives as well, so only a changed count renews LastMove.
    // If it stays at 5000, the old tick remains and the stall check in download() can run out.
    if (now != state->LastBytes) {
        state->LastBytes = now;
        state->LastMove = state->Env->Ticks();
    }
    if (!state->Callback->OnProgress(now, total, state->Text)) {
        state->Cancelled = true;
        return 1;
    }
    return 0;
}

int32_t downloadFailure(CURL* easy, CURLcode code)
{
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return INET_E_RESOURCE_NOT_FOUND;
    case CURLE_COULDNT_CONNECT: return INET_E_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return INET_E_CONNECTION_TIMEOUT;
    // Comes from CURLOPT_FAILONERROR. A 404 or 410 means the file is not there, while a 403 or 500
    // is a general failure. The status is read from the handle, which must still be alive.
    case CURLE_HTTP_RETURNED_ERROR: {
        long status = 0;
        Curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return status == 404 || status == 410 ? INET_E_OBJECT_NOT_FOUND : INET_E_DOWNLOAD_FAILURE;
    }
    default: return INET_E_DOWNLOAD_FAILURE;
    }
}
}  // namespace

int32_t TINetFileDownloadhread::download()
{
    TDownloadStatusCB callback(m_detail.Status);
    callback.OnStartBinding();
    // The file appears only when the whole download arrived; a failed or
    // cancelled one leaves whatever was there before.
    QSaveFile file(m_detail.LocalFile);
    if (!file.open(QIODevice::WriteOnly)) {
        callback.OnStopBinding();
        return E_FAIL;
    }
    TDownloadState state{&file, &callback, RedactedUrl(m_detail.URL), &m_env};
    // The stall time counts from here. Left at 0, the first check would compare the whole tick
    // count with the limit.
    state.LastMove = m_env.Ticks();
    TCurlEasy easy;
    CURL* h = easy.get();
    SetupTransfer(easy, m_detail.URL, "http,https,ftp,ftps", m_env, m_detail.PinnedHost);
    // An error page is not the file asked for.
    Curl().easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    Curl().easy_setopt(h, CURLOPT_WRITEFUNCTION, &writeToFile);
    Curl().easy_setopt(h, CURLOPT_WRITEDATA, &state);
    // libcurl calls the progress function only when this is 0; both Cancel and the stall clock
    // depend on that function.
    Curl().easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    Curl().easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &downloadProgress);
    Curl().easy_setopt(h, CURLOPT_XFERINFODATA, &state);
    bool stalled = false;
    const TTransferResult r = Perform(easy, [&] {
        if (m_env.Ticks() - state.LastMove > m_env.TransferStallLimitMs) stalled = true;
        return KeepGoing() && !stalled;
    });
    callback.OnStopBinding();
    switch (r.Outcome) {
    // commit() puts the temporary file in the target's place and can fail itself. The other
    // outcomes skip it, and QSaveFile then drops what was written.
    case TOutcome::Done: return file.commit() ? 0 : E_FAIL;
    case TOutcome::Stopped: return stalled ? INET_E_CONNECTION_TIMEOUT : E_ABORT;
    case TOutcome::Refused: m_detail.Status->SetRefusedUrl(easy.RefusedUrl); return INET_E_REDIRECT_FAILED;
    case TOutcome::Failed: break;
    }
    return r.Code == CURLE_WRITE_ERROR ? E_FAIL : downloadFailure(h, r.Code);
}

// ---------------------------------------------------------------------------
// FTP upload

TFtpFileUploadhread::TFtpFileUploadhread(TDetail detail, const TWebEnvironment& env)
    : TWebWorker(env), m_detail(std::move(detail))
{
}

// Folder "/a b/c" with file "x#1.txt" gives the path %2Fa%20b/c/x%231.txt: the leading slash
// becomes %2F, and every name is encoded so that its own characters cannot split the address.
QByteArray TFtpFileUploadhread::RemoteURL(const QString& server, int port, const QString& remoteDir,
                                          const QString& remoteFileName)
{
    // The names become FTP commands: a line break in one would start a
    // command of its own.
    const auto hasControl = [](const QString& s) {
        return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    };
    if (remoteFileName.isEmpty() || hasControl(remoteDir) || hasControl(remoteFileName)) return {};
    QUrl hostCheck;
    hostCheck.setHost(server, QUrl::StrictMode);
    if (server.isEmpty() || !hostCheck.isValid() || hostCheck.host().isEmpty()) return {};
    // The fully encoded host is plain ASCII, even for an international name, so toLatin1 loses
    // nothing. A colon in it means an IPv6 address, which needs brackets to stand apart from the
    // port.
    QByteArray host = hostCheck.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':')) host = '[' + host + ']';
    // Port 0 means the service's own port, as the platform's FTP connect takes it.
    const int p = (port & 0xFFFF) == 0 ? 21 : (port & 0xFFFF);
    QByteArray path;
    QString dir = remoteDir;
    if (dir.startsWith('/')) {
        path += "%2F";  // an absolute folder, not one below the log-in folder
        dir = dir.mid(1);
    }
    for (const QString& part : dir.split('/', Qt::SkipEmptyParts)) path += QUrl::toPercentEncoding(part) + '/';
    path += QUrl::toPercentEncoding(remoteFileName);
    return "ftp://" + host + ':' + QByteArray::number(p) + '/' + path;
}

void TFtpFileUploadhread::run()
{
    TFtpUploadStatusRec* status = m_detail.Status;
    // Starts as a failure, so the early returns of upload() need not set it. On the way it can
    // become 0 (remote file opened) or 1 (cancelled) before upload() writes the final value.
    status->Result = E_FAIL;
    status->Done = 0;
    status->Cancel = 0;
    status->SetStatusText(QStringLiteral("准备连接"));
    try {
        upload();
    } catch (...) {
        if (status->Result != 1) status->Result = E_FAIL;
    }
    status->Done = 1;
}

namespace {
constexpr qint64 kFtpBlock = 4096;

struct TUploadState {
    QFile* File;
    TFtpUploadStatusRec* Status;
    const TWebEnvironment* Env;
    bool Ended = false;
    bool Cancelled = false;
    uint32_t LastMove = 0;
};

// One block per call, at most 4096 bytes; Cancel is looked at before each.
size_t readBlock(char* buffer, size_t size, size_t count, void* user)
{
    auto* state = static_cast<TUploadState*>(user);
    if (state->Ended) return 0;
    const qint64 got = state->File->read(buffer, std::min<qint64>(kFtpBlock, qint64(size * count)));
    if (got <= 0) {
        state->Ended = true;
        return 0;
    }
    if (state->Status->Cancel) {
        // Lets upload() tell a cancel from a failure; the abort code returned below ends the
        // transfer in either case.
        state->Cancelled = true;
        state->Status->Result = 1;
        return CURL_READFUNC_ABORT;
    }
    state->Status->BlocksWritten += 1;
    state->LastMove = state->Env->Ticks();
    // A short read marks the end, and the next call returns 0, which libcurl takes as the end of
    // the data. Given a large enough buffer, 10,000 bytes go as 4096, 4096 and 1808.
    if (got < kFtpBlock) state->Ended = true;
    return size_t(got);
}

// FTP replies come through the header function: 230 is the accepted log-in,
// 150 or 125 the remote file opened for writing.
void ftpReply(TUploadState& state, const QByteArray& line)
{
    // The space picks the last line of the reply; FTP writes the earlier lines of a longer one
    // with a hyphen after the code.
    if (line.startsWith("230 ")) state.Status->SetStatusText(QStringLiteral("连接成功"));
    if (line.startsWith("150") || line.startsWith("125")) state.Status->Result = 0;
}
}  // namespace

void TFtpFileUploadhread::upload()
{
    TFtpUploadStatusRec* status = m_detail.Status;
    const QByteArray url = RemoteURL(m_detail.Server, m_detail.Port, m_detail.RemoteDir, m_detail.RemoteFileName);
    if (url.isEmpty()) return;
    // The local file is opened before anything is created on the server, so
    // a missing file leaves no empty remote file behind.
    QFile local(m_detail.LocalFile);
    if (!local.open(QIODevice::ReadOnly)) return;
    const qint64 size = local.size();
    status->BlocksTotal = int32_t(std::max<qint64>(size / kFtpBlock, 2));
    status->BlocksWritten = 0;

    TUploadState state{&local, status, &m_env};
    state.LastMove = m_env.Ticks();
    TCurlEasy easy;
    CURL* h = easy.get();
    SetupTransfer(easy, QString::fromLatin1(url), "ftp", m_env);
    // libcurl copies string options, so these temporary arrays may go at the end of the statement.
    Curl().easy_setopt(h, CURLOPT_USERNAME, m_detail.UserName.toUtf8().constData());
    Curl().easy_setopt(h, CURLOPT_PASSWORD, m_detail.Password.toUtf8().constData());
    Curl().easy_setopt(h, CURLOPT_UPLOAD, 1L);
    Curl().easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);  // binary
    Curl().easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(size));
    Curl().easy_setopt(h, CURLOPT_READFUNCTION, &readBlock);
    Curl().easy_setopt(h, CURLOPT_READDATA, &state);
    easy.OnHeaderLine = [&state](const QByteArray& line) { ftpReply(state, line); };
    bool stalled = false;
    const TTransferResult r = Perform(easy, [&] {
        if (m_env.Ticks() - state.LastMove > m_env.TransferStallLimitMs) stalled = true;
        return KeepGoing() && !stalled;
    });
    // Cancel is tested first, since an aborted transfer does not end as Done and would count as a
    // failure.
    if (state.Cancelled) status->Result = 1;
    else if (r.Outcome == TOutcome::Done) status->Result = 0;
    else status->Result = E_FAIL;
}

// ---------------------------------------------------------------------------
// Connectivity watcher

TInternetCheckConnectThread::TInternetCheckConnectThread(const QString& url, const TConnectStateEvent& onState,
                                                         QObject* dispatcher, const TWebEnvironment& env)
    : TWebWorker(env), m_url(url), m_onState(onState), m_dispatcher(dispatcher)
{
}

void TInternetCheckConnectThread::run()
{
    const auto probe = [this] {
        // A connection to the URL's server is what "on line" means here.
        TCurlEasy easy;
        SetupTransfer(easy, m_url, "http,https", m_env);
        Curl().easy_setopt(easy.get(), CURLOPT_CONNECT_ONLY, 1L);
        return Perform(easy, [this] { return KeepGoing(); }).Outcome == TOutcome::Done;
    };
    // The handler gets copies instead of this, because it runs later from the dispatcher's event
    // loop, when the watcher may have moved on or be gone.
    const auto notify = [this] {
        m_lastReportedLatency = m_latency;
        if (!m_onState) return;
        QMetaObject::invokeMethod(
            m_dispatcher,
            [onState = m_onState, online = m_lastOnline, latency = m_latency] {
                try {
                    onState(online, latency);
                } catch (...) {
                    // A handler's failure must not reach the event loop.
                }
            },
            Qt::QueuedConnection);
    };
    while (!Terminated()) {
        bool online = false;
        try {
            if (m_env.IsConnected()) {
                const uint32_t start = m_env.Ticks();
                online = probe();
                // Written only when a probe returns, so a report made without a connection still
                // carries the figure of an earlier probe.
                m_latency = int(m_env.Ticks() - start);
            }
        } catch (...) {
            online = false;
        }
        // Terminate ends a running probe without success; leaving here keeps that from being
        // reported as a lost connection.
        if (Terminated()) break;
        // A change of state is reported, and so is a new latency while on line: 40 ms followed by
        // 40 ms stays silent, 40 followed by 55 does not.
        if (online != m_lastOnline) {
            m_lastOnline = online;
            notify();
        } else if (online && m_latency != m_lastReportedLatency) {
            notify();
        }
        // On line: twice a number from 500 to 1999, so 1,000 to 3,998 ms.
        if (!Pause(online ? uint32_t(2 * m_env.Random(500, 1999)) : 3000u)) break;
    }
}
