#include <QApplication>

#include "platform/UiSetup.h"
#include "product/ZelvoStartup.h"
#include "resources/ResourceLibrary.h"
#include "ui/ZelvoMain.h"
#include "ui/ZelvoServices.h"
#include "ZelvoKinds.h"

// One application, the program object and its options, then the program
// block with the main window.
int main(int argc, char** argv)
{
    // Without a display the run goes on off screen rather than stopping.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The data folder and the settings are found under these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Brightloom"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    QApplication app(argc, argv);
    plat::SetUpUserInterface();
    app.setWindowIcon(reslib::ProgramIcon());
    // The controls and printing sit above the program object and register
    // what it offers of them.
    InstallZelvoServices();
    InitializeZelvo();
    // Every kind, before the first book opens.
    RegisterZelvoKinds();
    const int code = RunZelvoMain(app.arguments().mid(1));
    FinalizeZelvo();
    return code;
}
