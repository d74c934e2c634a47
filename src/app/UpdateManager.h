#pragma once

// TUpdateManager: what the upgrade wizard knows and does about an upgrade -
// the customer query and its answer, and the downloaded upgrade program.
//
// The upgrade program is somebody else's code run on this machine, so it is
// held to three conditions: the query, the program and its checksum come
// over https from the configured upgrade host only (a redirect anywhere
// else is refused), the program into a private temporary folder; its
// SHA-256 must equal the checksum published beside it (the download address
// + ".sha256"); and it is started only when the user presses "运行", after
// the file was checked once more. It is started with an argument list,
// never through a shell.

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "interfaces/AppInterfaces.h"
#include "core/UniqueElement.h"

class QTemporaryDir;

// What the user is told when a request of the upgrade path was sent to
// another address than the upgrade host: what was asked for, the host, and
// where it was sent.
QString RefusedRedirectText(const QString& what, const QString& host, const QString& refusedUrl);

class TUpdateManager : public TAggregateParentUniqueElement {
public:
    ZELVO_CLASS(TUpdateManager)
    TUpdateManager();
    ~TUpdateManager() override;

    // The customer query through the program's web client: E_FAIL when the
    // request did not complete, failed (status outside 200-299) or the reply
    // is no XML document; 1 when the reply has no readable Version or speaks
    // of another program; 0 when the record now holds the reply.
    HRESULT QueryUpgrade(IProgressTaskCallback* progress);
    // Why the last query failed when the web client refused where it was
    // sent (a redirect away from the upgrade host); empty otherwise.
    QString Refusal() const { return m_refusal; }
    // The program's version number is less than the reply's.
    bool HasNewerVersion();
    const TVersionInformation& VersionInformation() const { return m_info; }

    // The reply's DownloadUrl is an https address on the configured upgrade
    // host ([Update] Server); otherwise false with the reason for the user.
    bool CheckDownloadHost(QString& why);
    // A fresh private folder (owner-only access) and in it the path of the
    // upgrade program, which the manager keeps; empty when the folder cannot
    // be made. An earlier folder goes unless it is being kept.
    QString PrepareDownloadPath();
    QString DownloadPath() const { return m_downloadPath; }
    QString DownloadFolder() const;
    // Fetches the checksum published beside the download and compares it
    // with the downloaded file. On a mismatch the folder is kept so the user
    // can look at what came; false with the reason.
    bool VerifyDownload(IProgressTaskCallback* progress, QString& why);
    // Starts the verified upgrade program (checked again first) and ends the
    // application: the message loop ends after the current message. False,
    // with the reason, when the file was never verified, has changed since,
    // or does not start.
    bool RunUpgrade(QString& why);

    // How a program is started and how the application ends (tests replace
    // both). Defaults: QProcess::startDetached with the argument list, and a
    // queued QCoreApplication::quit.
    std::function<bool(const QString& program, const QStringList& arguments, const QString& workingDir)>
        StartProgram;
    std::function<void()> EndApplication;

private:
    TVersionInformation m_info;
    QString m_refusal;
    QString m_downloadPath;
    std::unique_ptr<QTemporaryDir> m_folder;
    QByteArray m_verifiedDigest;
};
