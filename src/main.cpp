#include <cstdio>

#include <QCoreApplication>

#include "controls/FmSelect/SelectionServiceMakers.h"
#include "interfaces/Program.h"
#include "core/Product.h"
#include "product/ZelvoStartup.h"

// Until the main window exists the program starts, identifies itself and ends.
int main(int argc, char** argv)
{
    // The data folder and the settings are found under these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Brightloom"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    QCoreApplication app(argc, argv);

    InitializeZelvo();
    // The controls sit above the program object and register what it offers
    // of them.
    InstallSelectionServices();
    std::printf("%s %s\n", zelvo::kProductLine, qPrintable(Program()->GetVersionText()));
    FinalizeZelvo();
    return 0;
}
