#include <QApplication>

#include "controls/FmLogin/FmLogin.h"
#include "platform/EventGuard.h"
#include "platform/Heap.h"
#include "platform/StartMarks.h"
#include "platform/UiSetup.h"
#include "product/ZelvoStartup.h"
#include "resources/ResourceLibrary.h"
#include "ui/FmMain.h"
#include "ui/ZelvoMain.h"
#include "ui/ZelvoServices.h"
#include "ZelvoKinds.h"

namespace {

// For the starter that asked for marks (a benchmark, a test): the log-in
// dialog painted, then answered with what it offers (the built-in account on
// a new book) by its own OK button, or by the starter from outside; the
// window painted with the book open, then closed as a user closes it, which
// ends the run.
void driveStartForMarks()
{
    plat::WhenPainted([](QWidget* w) { return qobject_cast<TFmLogin*>(w) != nullptr; },
                      [](QWidget* w) {
                          plat::StartMark("login-shown");
                          plat::AnswerLogInWhenAsked(w);
                      });
    plat::WhenPainted(
        [](QWidget* w) {
            auto* window = qobject_cast<TFmMain*>(w);
            return window && window->GetAccountBook();
        },
        [](QWidget* w) {
            plat::StartMark("main-painted");
            plat::CloseWhenSeen(w);
        });
}

}  // namespace

// One application, the program object and its options, then the program
// block with the main window.
int main(int argc, char** argv)
{
    plat::StartMark("main");
    plat::TuneHeap();
    // Without a display the run goes on off screen rather than stopping.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The data folder and the settings are found under these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Brightloom"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    // Every event passes the guard: a fault in a command is told, not fatal.
    plat::TGuardedApplication app(argc, argv);
    plat::SetUpUserInterface();
    app.setWindowIcon(reslib::ProgramIcon());
    // The controls and printing sit above the program object and register
    // what it offers of them.
    InstallZelvoServices();
    InitializeZelvo();
    // A first start's own book is made while the window and the log-in
    // dialog are made ready.
    BeginOwnAccountBook();
    // Every kind, before the first book opens.
    RegisterZelvoKinds();
    if (plat::StartMarksWanted()) driveStartForMarks();
    const int code = RunZelvoMain(app.arguments().mid(1));
    FinalizeZelvo();
    return code;
}
