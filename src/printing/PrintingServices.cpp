/*
 * Connects the program's page-setup request to the dialog by registering a small service object
 * that passes the call on.
 */
#include "printing/PrintingServices.h"

#include "core/ComObject.h"
#include "interfaces/PrintService.h"
#include "printing/PageSetupDialogs.h"

namespace {
class TPrintService : public Implements<TInterfacedObject, IPrintService> {
public:
    ZELVO_CLASS(TPrintService)
    int ShowPageSetup(TPageSetupRecord& setup, bool& asDefault) override { return ShowCommPageSetup(setup, asDefault); }
};
}  // namespace

void InstallPrintingServices()
{
    // Only a service of this very class stops the registration.
    if (dynamic_cast<TPrintService*>(RegisteredPrintService().get())) return;
    RegisterPrintService(ComPtr<IPrintService>(new TPrintService).get());
}
