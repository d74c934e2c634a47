#include <QApplication>
#include <QDir>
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
    // The program's own application class: its event guard and menu commands.
    plat::TGuardedApplication app(argc, argv);
    // The same look as the program: style, fonts, Chinese locale and Qt texts.
    plat::SetUpUserInterface();
    ::testing::InitGoogleTest(&argc, argv);
    g_previousHandler = qInstallMessageHandler(failOnLoggedFault);
    const int rc = RUN_ALL_TESTS();
    g_scratch = nullptr;
    return rc;
}
