#include "printing/PrintingServices.h"

#include "app/PrintServices.h"
#include "printing/PageSetupDialogs.h"

void InstallPrintingServices()
{
    TPrintServices services;
    services.ShowPageSetup = ShowCommPageSetup;
    SetPrintServices(services);
}
