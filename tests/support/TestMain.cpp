#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/EventGuard.h"
#include "platform/UiSetup.h"
#include "support/TestSupport.h"

namespace {
QTemporaryDir* g_scratch = nullptr;
QtMessageHandler g_previousHandler = nullptr;

// Two critical lines are failures in a test, not lines in the log: a class
// asked for that nobody registered ("zelvo.kinds"), and a fault the event
// guard caught ("zelvo.events"): the program goes on after it, so only
// the log tells. A test that provokes such a fault on purpose records the
// guard's lines itself (EventGuardLog), and they do not reach here.
void failOnLoggedFault(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtCriticalMsg && context.category) {
        const QLatin1String category(context.category);
        if (category == QLatin1String("zelvo.kinds"))
            ADD_FAILURE() << "missing registration: " << text.toStdString();
        else if (category == QLatin1String("zelvo.events"))
            ADD_FAILURE() << "the event guard caught a fault: " << text.toStdString();
    }
    if (g_previousHandler) g_previousHandler(type, context, text);
}

QByteArray readProcFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
}

// The threads of the process besides the calling one that have not ended:
// their number, name and where the kernel holds them.
QStringList otherThreads()
{
    const QString self = QString::number(long(syscall(SYS_gettid)));
    QStringList found;
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (tid == self) continue;
        const QString task = QStringLiteral("/proc/self/task/") + tid;
        // "tid (name) state ...": the name may hold blanks and parentheses.
        const QByteArray stat = readProcFile(task + QStringLiteral("/stat"));
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0) continue;  // gone meanwhile
        const char state = stat.size() > close + 2 ? stat.at(close + 2) : 'X';
        if (state == 'Z' || state == 'X') continue;
        const QString name = QString::fromUtf8(readProcFile(task + QStringLiteral("/comm")));
        // Under a desktop platform (pictures taken on an X server) Qt talks
        // to the session bus from a thread of its own, which Qt ends only
        // as its library unloads: not one of ours to join.
        if (name == QLatin1String("QDBusConnection")) continue;
        found << QStringLiteral("%1 \"%2\" waiting in %3")
                     .arg(tid, name,
                          QString::fromUtf8(readProcFile(task + QStringLiteral("/wchan"))));
    }
    return found;
}

// Every thread the program starts is stopped and joined by what started it
// before the run ends. One still there once the application object is gone
// works on while the process exits: its static objects go under it, and
// the leak check at the exit stops every thread and reads what each holds,
// which a thread starting or ending meanwhile has crashed, rarely, after all
// tests had passed. Here such a thread fails the run, every time. One whose
// join has just returned is given a moment to be gone.
bool noThreadLeftAtTheEnd()
{
    QStringList left;
    // A busy machine may take its time to let a joined thread go: half a
    // minute, asked every 10 ms.
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
         std::chrono::steady_clock::now() < end;) {
        left = otherThreads();
        if (left.isEmpty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::fprintf(stderr, "FAILED: %d thread(s) still running after the tests and the application object ended:\n",
                 int(left.size()));
    for (const QString& t : left) std::fprintf(stderr, "  thread %s\n", qPrintable(t));
    return false;
}
}  // namespace

namespace testsupport {
QString scratchRoot() { return g_scratch ? g_scratch->path() : QString(); }
}  // namespace testsupport

// Every test program gets a QApplication (offscreen) and a private home, so that
// settings, option files and data folders written by a test never reach the
// developer's own and never leak from one run into the next.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir scratch;
    g_scratch = &scratch;
    qputenv("HOME", scratch.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (scratch.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (scratch.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (scratch.path() + "/cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (scratch.path() + "/run").toUtf8());
    qputenv("ZELVO_MACHINE_CONFIG", (scratch.path() + "/machine").toUtf8());
    // The temporary folder too: what the program leaves there on purpose (a
    // document handed to the office program, a downloaded upgrade) and what a
    // test forgets goes with the scratch folder at the end of the run.
    const QString temp = scratch.path() + QStringLiteral("/tmp");
    QDir().mkpath(temp);
    qputenv("TMPDIR", temp.toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    int rc = 0;
    {
        // The program's own application class: its event guard and menu commands.
        plat::TGuardedApplication app(argc, argv);
        // The same look as the program: style, fonts, Chinese locale and Qt texts.
        plat::SetUpUserInterface();
        ::testing::InitGoogleTest(&argc, argv);
        g_previousHandler = qInstallMessageHandler(failOnLoggedFault);
        rc = RUN_ALL_TESTS();
        g_scratch = nullptr;
    }
    if (!noThreadLeftAtTheEnd() && rc == 0) rc = 1;
    return rc;
}
