#pragma once

// The machine's time zone for the life of the object: TZ set and read anew,
// then the old zone put back. The program's clock asks its zone's offset
// again only when the second changes (a running program's zone does not
// change), so the zone is in force from the next second on; the object waits
// for it.

#include <ctime>
#include <optional>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

class MachineZone {
public:
    explicit MachineZone(const char* zone)
        : m_saved(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")), m_savedDir(qgetenv("TZDIR")),
          m_hadDir(qEnvironmentVariableIsSet("TZDIR"))
    {
        if (qstrcmp(zone, kUnknownToServers) == 0) {
            // The day-ahead zone's rules under a name of this machine's own,
            // in a zone folder of its own that the C library reads instead
            // of the system's.
            m_folder.emplace();
            const QString file = m_folder->filePath(QString::fromLatin1(zone));
            EXPECT_TRUE(m_folder->isValid() && QDir().mkpath(QFileInfo(file).path()) &&
                        QFile::copy(QStringLiteral("/usr/share/zoneinfo/") + QLatin1String(kDayAhead), file))
                << "no zone " << zone << " made in " << qPrintable(m_folder->path());
            qputenv("TZDIR", QFile::encodeName(m_folder->path()));
        }
        qputenv("TZ", zone);
        tzset();
        awaitNextSecond();
    }
    // The zone put back is in force before the next test reads the clock
    // as well: it may compare the machine's date with the server's.
    ~MachineZone()
    {
        if (m_had) qputenv("TZ", m_saved);
        else qunsetenv("TZ");
        if (m_hadDir) qputenv("TZDIR", m_savedDir);
        else qunsetenv("TZDIR");
        tzset();
        awaitNextSecond();
    }
    MachineZone(const MachineZone&) = delete;
    MachineZone& operator=(const MachineZone&) = delete;

    // Zones whose date differs from UTC's at any hour of a run, one or the
    // other: a day ahead of it (UTC+14) and a day behind (UTC-12).
    static constexpr const char* kDayAhead = "Etc/GMT-14";
    static constexpr const char* kDayBehind = "Etc/GMT+12";
    // A zone this machine knows by a name no server's zone files hold (as
    // a machine's zone data newer than the server's): the day-ahead zone's
    // rules, named Zelvo/DayAhead.
    static constexpr const char* kUnknownToServers = "Zelvo/DayAhead";

    // Returns once the second has turned: a zone set since is in force.
    static void awaitNextSecond()
    {
        const qint64 second = QDateTime::currentSecsSinceEpoch();
        QDeadlineTimer limit(5000);
        while (QDateTime::currentSecsSinceEpoch() == second && !limit.hasExpired()) QThread::msleep(5);
        EXPECT_NE(QDateTime::currentSecsSinceEpoch(), second) << "the clock stood still for five seconds";
    }

private:
    QByteArray m_saved;
    bool m_had;
    QByteArray m_savedDir;
    bool m_hadDir;
    std::optional<QTemporaryDir> m_folder;
};
