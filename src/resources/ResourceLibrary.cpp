/*
 * Finds HTML templates and pictures in the compiled-in Qt resources by name, without regard to
 * case. Two roots, the library's and the program's own, are each walked once on first use into an
 * index that later lookups share. The loaders go through findIn, which also requires the right
 * folder, while ResolveResUrl asks the library index directly and accepts a file from any folder.
 * A failed lookup comes back as an empty value, not an error.
 */
#include "resources/ResourceLibrary.h"

#include <algorithm>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>

static void initBundle()
{
    // Outside any namespace, as the macro requires.
    Q_INIT_RESOURCE(zelvoui);
}

namespace reslib {
namespace {

constexpr const char* kLibraryRoot = ":/zelvoui";
constexpr const char* kModuleRoot = ":/program";

// The files under one root by lower-case file name and by lower-case name
// without extension (the first file wins when two share a base name).
struct Index {
    QHash<QString, QString> byFileName;
    QHash<QString, QString> byBaseName;
};

Index buildIndex(const QString& root)
{
    Index index;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        index.byFileName.insert(info.fileName().toLower(), path);
        const QString base = info.completeBaseName().toLower();
        if (!index.byBaseName.contains(base)) index.byBaseName.insert(base, path);
    }
    return index;
}

const Index& libraryIndex()
{
    // Built on the first call and kept for the whole run. The bundle must be registered before the
    // walk, since an index built empty would stay empty.
    static const Index index = [] {
        initBundle();
        return buildIndex(QString::fromLatin1(kLibraryRoot));
    }();
    return index;
}

const Index& moduleIndex()
{
    static const Index index = [] {
        initBundle();
        return buildIndex(QString::fromLatin1(kModuleRoot));
    }();
    return index;
}

QString findIn(const QString& root, const QString& folder, const QString& name, bool byBase)
{
    const Index& index = root == QLatin1String(kLibraryRoot) ? libraryIndex() : moduleIndex();
    const QString key = name.toLower();
    const QString path = byBase ? index.byBaseName.value(key) : index.byFileName.value(key);
    // The index spans the whole root, so the folder is tested here. The closing slash keeps "html"
    // from matching a folder such as "html2".
    if (path.isEmpty() || !path.startsWith(root + QLatin1Char('/') + folder + QLatin1Char('/'))) return {};
    return path;
}

QImage loadImage(const QString& path)
{
    if (path.isEmpty()) return {};
    QImage image(path);
    return image;
}

}  // namespace

bool IsResourceLibName(const QString& libName)
{
    QString file = libName.trimmed();
    const int slash = std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0) file = file.mid(slash + 1);
    return file.endsWith(QLatin1String("ui.dll"), Qt::CaseInsensitive);
}

std::optional<QByteArray> LoadHtml(const QString& name)
{
    const QString path = findIn(QString::fromLatin1(kLibraryRoot), QStringLiteral("html"), name, false);
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll();
}

QImage LoadBitmap(const QString& name)
{
    return loadImage(findIn(QString::fromLatin1(kLibraryRoot), QStringLiteral("bitmaps"), name, true));
}

QImage LoadModuleBitmap(const QString& name)
{
    return loadImage(findIn(QString::fromLatin1(kModuleRoot), QStringLiteral("bitmaps"), name, true));
}

QImage LoadPicture(const QString& name)
{
    // The library is tried in both sizes before the program's own pictures, so its plain picture
    // wins over a double-size one there.
    for (QImage (*load)(const QString&) : {&LoadBitmap, &LoadModuleBitmap}) {
        QImage twice = load(name + QStringLiteral("@2x"));
        if (!twice.isNull()) {
            // With ratio 2 a picture of 64 pixels is laid out as 32.
            twice.setDevicePixelRatio(2);
            return twice;
        }
        QImage once = load(name);
        if (!once.isNull()) return once;
    }
    return {};
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (const char* name : {"ZelvoIcon", "ZelvoIcon@2x"}) {
        const QImage picture = LoadModuleBitmap(QLatin1String(name));
        if (!picture.isNull()) icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

QString ResolveResUrl(const QString& url)
{
    static const QString scheme = QStringLiteral("res://");
    if (!url.startsWith(scheme, Qt::CaseInsensitive)) return {};
    const QString rest = url.mid(scheme.size());
    const int slash = rest.indexOf(QLatin1Char('/'));
    if (slash <= 0 || !IsResourceLibName(rest.left(slash))) return {};
    // Only the file name counts: the library is flat to its users.
    const QString name = rest.mid(rest.lastIndexOf(QLatin1Char('/')) + 1);
    if (name.isEmpty()) return {};
    const Index& index = libraryIndex();
    // The full file name is tried first, then the name as one without extension.
    return index.byFileName.value(name.toLower(), index.byBaseName.value(name.toLower()));
}

}  // namespace reslib
