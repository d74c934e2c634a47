#include <cstdio>

#include <QApplication>

#include "app/Program.h"
#include "controls/FormControls.h"
#include "core/Product.h"
#include "platform/UiSetup.h"
#include "product/ZelvoStartup.h"

// Until the main window exists the program starts, identifies itself and ends.
int main(int argc, char** argv)
{
    // The data folder and the settings are found under these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Brightloom"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    QApplication app(argc, argv);
    plat::SetUpUserInterface();
    InstallFormControls();

    InitializeZelvo();
    std::printf("%s %s\n", zelvo::kProductLine, qPrintable(Program()->GetVersionText()));
    FinalizeZelvo();
    return 0;
}
