#pragma once

// The threads a process runs now, for the checks that a log-off or a closed
// window leaves none behind (the window tests and the benchmarks' log-off
// probe).

#include <QDir>
#include <QFile>
#include <QStringList>

namespace testsupport {

// The names of the threads of the process now, sorted, but for the threads
// of Qt's own pool, which come and go as Qt lends them out; with `ids`,
// each thread's id and name (threads of one name told apart).
inline QStringList ThreadNamesButPool(bool ids = false)
{
    QStringList names;
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (!comm.open(QIODevice::ReadOnly)) continue;
        const QString name = QString::fromUtf8(comm.readAll().trimmed());
        if (name != QLatin1String("Thread (pooled)")) names << (ids ? tid + QLatin1Char(' ') + name : name);
    }
    names.sort();
    return names;
}

// The threads started since `before` (ThreadNamesButPool(true)) still running.
inline QStringList ThreadsStartedSince(const QStringList& before)
{
    QStringList started;
    for (const QString& thread : ThreadNamesButPool(true))
        if (!before.contains(thread)) started << thread;
    return started;
}

}  // namespace testsupport
