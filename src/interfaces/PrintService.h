#pragma once

// The page-setup dialog belongs to the printing layer, above the program
// object that offers it (IProgram::PageSetup); printing registers it at
// start-up. Without it the page setup only reads the saved defaults.

#include "interfaces/AppInterfaces.h"
#include "interfaces/ServiceSlot.h"

struct IPrintService : IInterface {
    ZELVO_INTERFACE(IInterface, "{E9AF01FC-27CC-46F6-B8D6-66148065C91A}");
    // Shows the dialog on the record: 0 with the record changed, 1 when
    // cancelled; asDefault tells whether the choice is to be kept.
    virtual int ShowPageSetup(TPageSetupRecord& setup, bool& asDefault) = 0;
};

inline ComPtr<IPrintService> RegisteredPrintService() { return RegisteredService<IPrintService>(); }
inline void RegisterPrintService(IPrintService* service) { RegisterService(service); }
