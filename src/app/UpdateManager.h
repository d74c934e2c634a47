#pragma once

// TUpdateManager: what the upgrade wizard knows and does about an upgrade -
// the customer query and its answer, and the downloaded upgrade program.
//
// The upgrade program is somebody else's code run on this machine, so it is
// held to three conditions: it is downloaded only from the configured
// upgrade host, into a private temporary folder; its SHA-256 must equal the
// checksum published beside it (the download address + ".sha256"); and it is
// started only when the user presses "运行", after the file was checked once
// more. It is started with an argument list, never through a shell.

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "interfaces/AppInterfaces.h"
#include "core/UniqueElement.h"

class QTemporaryDir;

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
    // The program's version number is less than the reply's.
    bool HasNewerVersion();
    const TVersionInformation& VersionInformation() const { return m_info; }

    // The reply's DownloadUrl is an http(s) address on the configured upgrade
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
    QString m_downloadPath;
    std::unique_ptr<QTemporaryDir> m_folder;
    QByteArray m_verifiedDigest;
};
