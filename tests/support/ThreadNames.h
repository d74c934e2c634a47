#pragma once

// The threads a process runs now, for the checks that a log-off or a closed
// window leaves none behind (the window tests and the benchmarks' log-off
// probe).

#include <QDir>
#include <QFile>
#include <QStringList>

namespace testsupport {

// The names of the threads of the process now, sorted, but for the threads
// of Qt's own pool, which come and go as Qt lends them out.
inline QStringList ThreadNamesButPool()
{
    QStringList names;
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (!comm.open(QIODevice::ReadOnly)) continue;
        const QString name = QString::fromUtf8(comm.readAll().trimmed());
        if (name != QLatin1String("Thread (pooled)")) names << name;
    }
    names.sort();
    return names;
}

}  // namespace testsupport
