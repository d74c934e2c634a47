#include "app/UpdateManager.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "interfaces/Program.h"
#include "app/UpgradeInfo.h"
#include "app/WebSVRConnection.h"
#include "core/Format.h"

namespace {

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// The configured upgrade host ([Update] Server).
QString upgradeHost()
{
    IProgram* program = Program();
    ComPtr<IProgramOption> option = program ? program->GetOption() : nullptr;
    return option ? option->GetUpdateServer().trimmed() : QString();
}

}  // namespace

QString RefusedRedirectText(const QString& what, const QString& host, const QString& refusedUrl)
{
    return Format(QStringLiteral("%s被转到了升级服务器%s以外的地址,已拒绝:\r\n%s"), {what, host, refusedUrl});
}

TUpdateManager::TUpdateManager()
    : StartProgram([](const QString& program, const QStringList& arguments, const QString& workingDir) {
          return QProcess::startDetached(program, arguments, workingDir);
      }),
      EndApplication([] {
          // After the current message, so that the wizard closes first.
          QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
      })
{
}

TUpdateManager::~TUpdateManager() = default;

HRESULT TUpdateManager::QueryUpgrade(IProgressTaskCallback* progress)
{
    IProgram* program = Program();
    if (!program) return E_FAIL;
    ComPtr<IWebSVRConnection> web = program->GetWebConnection();
    if (!web) return E_FAIL;
    m_refusal.clear();
    const QString host = upgradeHost();
    ComPtr<IXMLHTTPRequest> request = web->GetSyncFrom(host, program->GetUpgradeQueryURL(), progress);
    if (const QString refused = web->GetLastRefusedUrl(); !refused.isEmpty())
        m_refusal = RefusedRedirectText(QStringLiteral("升级查询"), host, refused);
    if (web->GetLastAborted() || !request || !isSuccess(request->GetStatus())) return E_FAIL;
    const QDomDocument reply = request->GetResponseXML();
    if (reply.documentElement().isNull()) return E_FAIL;
    TVersionInformation info = m_info;
    if (!program->ParseUpgradeXml(reply, info)) return 1;
    // An answer about another program is no answer to this one.
    if (info.ProgramIID != program->GetProgramIID()) return 1;
    m_info = info;
    return 0;
}

bool TUpdateManager::HasNewerVersion()
{
    IProgram* program = Program();
    return program && program->GetVersionNumber() < m_info.VersionNum;
}

bool TUpdateManager::CheckDownloadHost(QString& why)
{
    const QString server = upgradeHost();
    if (IsOnUpgradeHost(m_info.DownloadUrl, server)) return true;
    why = Format(QStringLiteral("升级程序的下载地址不在升级服务器%s上,已拒绝下载:\r\n%s"), {server, m_info.DownloadUrl});
    return false;
}

QString TUpdateManager::PrepareDownloadPath()
{
    // A folder of our own instead of the shared temporary folder: nobody else
    // can put a file of their choosing where the upgrade program will be.
    m_verifiedDigest.clear();
    m_downloadPath.clear();
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid()) {
        m_folder.reset();
        return QString();
    }
    m_downloadPath = m_folder->filePath(QStringLiteral("update.exe"));
    return m_downloadPath;
}

QString TUpdateManager::DownloadFolder() const { return m_folder ? m_folder->path() : QString(); }

bool TUpdateManager::VerifyDownload(IProgressTaskCallback* progress, QString& why)
{
    m_verifiedDigest.clear();
    IProgram* program = Program();
    ComPtr<IWebSVRConnection> web = program ? program->GetWebConnection() : nullptr;
    // From the configured host, whatever the download's address says: the
    // checksum must not come from where the program came from, were that
    // anywhere else.
    const QString host = upgradeHost();
    const QString checksumUrl = ChecksumURL(m_info.DownloadUrl);
    ComPtr<IXMLHTTPRequest> request = web ? web->GetSyncFrom(host, checksumUrl, progress) : nullptr;
    std::optional<QByteArray> published;
    if (web && !web->GetLastRefusedUrl().isEmpty()) {
        why = RefusedRedirectText(QStringLiteral("升级程序的校验值"), host, web->GetLastRefusedUrl());
    } else if (!IsOnUpgradeHost(checksumUrl, host) || !request || web->GetLastAborted() ||
               !isSuccess(request->GetStatus())) {
        why = Format(QStringLiteral("无法取得升级程序的校验值:\r\n%s"), {checksumUrl});
    } else if (!(published = ParseChecksumFile(request->GetResponseBody()))) {
        why = Format(QStringLiteral("升级程序的校验值格式不正确:\r\n%s"), {checksumUrl});
    } else if (const std::optional<QByteArray> actual = FileSha256(m_downloadPath); !actual) {
        why = QStringLiteral("无法读取下载的升级程序");
    } else if (*actual != *published) {
        why = QStringLiteral("升级程序与发布的校验值不符");
    } else {
        m_verifiedDigest = *actual;
        return true;
    }
    // What came stays where the user was told it is.
    if (m_folder) m_folder->setAutoRemove(false);
    return false;
}

bool TUpdateManager::RunUpgrade(QString& why)
{
    if (m_downloadPath.isEmpty() || m_verifiedDigest.isEmpty()) {
        why = QStringLiteral("升级程序尚未通过校验");
        return false;
    }
    // Checked again right before it runs: the file must still be the one
    // whose checksum matched.
    const std::optional<QByteArray> digest = FileSha256(m_downloadPath);
    if (!digest || *digest != m_verifiedDigest) {
        why = QStringLiteral("升级程序在校验之后被改动过");
        return false;
    }
    QFile::setPermissions(m_downloadPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The upgrade program runs from the folder after this program has ended.
    if (m_folder) m_folder->setAutoRemove(false);
    if (!StartProgram || !StartProgram(m_downloadPath, QStringList(), DownloadFolder())) {
        why = QStringLiteral("升级程序无法启动");
        return false;
    }
    if (EndApplication) EndApplication();
    return true;
}
