#pragma once

// Registers the printing services the layers below ask for (the program
// object's page-setup dialog, interfaces/PrintService.h). Calling it again
// changes nothing.
void InstallPrintingServices();
