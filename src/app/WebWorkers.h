#pragma once

// The web client's worker threads (requests, downloads, uploads). Each holds
// what its one job needs, runs it and ends; the connection owns the thread
// objects and deletes them once they have ended. Only the web client's own
// sources include this header.

#include "app/WebSVRConnection.h"

// One asynchronous HTTP request. Deliver hands the finished request (null
// when there is none) back towards the main thread.
class TXmlHttpThread : public TWebWorker {
public:
    struct TDetail {
        int Method = 0;  // 0 GET, 1 POST
        QString URL;
        QString Body;
        QString User;
        QString Password;
    };
    using TDeliver = std::function<void(ComPtr<IXMLHTTPRequest> request)>;
    TXmlHttpThread(TDetail detail, TDeliver deliver, const TWebEnvironment& env);

protected:
    void run() override;

private:
    TDetail m_detail;
    TDeliver m_deliver;
};

// Keeps the caller's download status current, as the platform's bind-status
// callback did: started, progress (and the caller's Cancel), stopped.
class TDownloadStatusCB {
public:
    explicit TDownloadStatusCB(TDownloadStatusRec* status) : m_status(status) {}
    void OnStartBinding();
    // False when the caller asked to cancel: the transfer is then aborted.
    bool OnProgress(qint64 progress, qint64 maximum, const QString& statusText);
    void OnStopBinding();

private:
    TDownloadStatusRec* m_status;
};

class TINetFileDownloadhread : public TWebWorker {
public:
    struct TDetail {
        QString URL;
        QString LocalFile;
        TDownloadStatusRec* Status = nullptr;
        QString PinnedHost;  // see SetupTransfer
    };
    // Finished, when given, runs on the worker after Done was set.
    TINetFileDownloadhread(TDetail detail, const TWebEnvironment& env, std::function<void()> finished = {});

protected:
    void run() override;

private:
    int32_t download();
    TDetail m_detail;
    std::function<void()> m_finished;
};

class TFtpFileUploadhread : public TWebWorker {
public:
    struct TDetail {
        QString Server;
        QString UserName;
        QString Password;
        QString RemoteDir;
        int32_t Port = 0;
        QString LocalFile;
        QString RemoteFileName;
        TFtpUploadStatusRec* Status = nullptr;
    };
    TFtpFileUploadhread(TDetail detail, const TWebEnvironment& env);
    // The address of the remote file, or empty when the server, folder or
    // file name cannot be part of one (control characters, a bad host).
    static QByteArray RemoteURL(const QString& server, int port, const QString& remoteDir,
                                const QString& remoteFileName);

protected:
    void run() override;

private:
    void upload();
    TDetail m_detail;
};
