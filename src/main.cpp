#include <cstdio>

#include <QCoreApplication>

#include "app/Program.h"
#include "core/Product.h"
#include "printing/PrintingServices.h"
#include "product/ZelvoStartup.h"

// Until the main window exists the program starts, identifies itself and ends.
int main(int argc, char** argv)
{
    // The data folder and the settings are found under these names.
    QCoreApplication::setOrganizationName(QStringLiteral("Brightloom"));
    QCoreApplication::setApplicationName(QStringLiteral("Zelvo"));
    QCoreApplication app(argc, argv);

    InitializeZelvo();
    InstallPrintingServices();
    std::printf("%s %s\n", zelvo::kProductLine, qPrintable(Program()->GetVersionText()));
    FinalizeZelvo();
    return 0;
}
