#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>

namespace plat {

bool MakePrivateFolder(const QString& path)
{
    if (path.isEmpty() || !QDir().mkpath(path)) return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace plat
