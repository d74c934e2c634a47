#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace plat {

bool MakeFolders(const QString& path, QFileDevice::Permissions mode)
{
    if (path.isEmpty()) return false;
    // The missing folders from the deepest up; then made from the top down,
    // each with its mode from the start (a folder made open and closed
    // afterwards would be open meanwhile).
    QStringList missing;
    for (QString at = QDir::cleanPath(QDir(path).absolutePath()); !QFileInfo(at).isDir();) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        if (parent == at) return false;
        at = parent;
    }
    for (const QString& folder : missing) {
        // Made with no more than the mode's bits (the umask can only take
        // bits away), then given them exactly. Another program making the
        // same folder meanwhile is no failure; its folder keeps its mode.
        if (QDir().mkdir(folder, mode)) {
            if (!QFile::setPermissions(folder, mode)) return false;
        } else if (!QFileInfo(folder).isDir()) {
            return false;
        }
    }
    return true;
}

bool MakePrivateFolder(const QString& path)
{
    if (!MakeFolders(path)) return false;
    return QFile::setPermissions(path, kPrivateFolderMode);
}

}  // namespace plat
