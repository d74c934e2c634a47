#include <QApplication>

#include "controls/FmSelect/SelectionServiceMakers.h"
#include "printing/PrintingServices.h"
#include "product/ZelvoStartup.h"

// The program block: one application, the program object and its options,
// the splash and the queued start, the event loop.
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

    InitializeZelvo();
    // The controls sit above the program object and register what it offers
    // of them.
    InstallSelectionServices();
    InstallPrintingServices();
    const int code = RunZelvo(app.arguments().mid(1));
    FinalizeZelvo();
    return code;
}
