#pragma once

// The page-setup dialog belongs to the printing layer, above the program
// object that offers it (IProgram::PageSetup); printing installs it at
// start-up (InstallPrintingServices, printing/PrintingServices.h). Without
// it the page setup only reads the saved defaults.

#include "interfaces/AppInterfaces.h"

struct TPrintServices {
    // Shows the dialog on the record: 0 with the record changed, 1 when
    // cancelled; asDefault tells whether the choice is to be kept.
    int (*ShowPageSetup)(TPageSetupRecord& setup, bool& asDefault) = nullptr;
};

const TPrintServices& PrintServices();
void SetPrintServices(const TPrintServices& services);
