/*
 * Calls the three service installers in turn and keeps no state of its own.
 */
#include "ui/ZelvoServices.h"

#include "controls/FmSelect/SelectionServiceMakers.h"
#include "controls/FormControls.h"
#include "printing/PrintingServices.h"

void InstallZelvoServices()
{
    InstallFormControls();
    InstallSelectionServices();
    InstallPrintingServices();
}
