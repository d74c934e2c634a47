#pragma once

// The selection dialog and the search that precedes it need the cell view
// and the list classes, which build on the application core; the program
// object's SelectElement and SelectElements therefore reach them through
// makers installed at start-up (InstallSelectionServices, framework/
// selection/SelectionServiceMakers.h). Without them nothing is selected.

#include <QString>

#include "core/Interfaces.h"

struct IProgram;

struct TSelectionServices {
    // One element of a folder or collection, or null.
    ComPtr<IInterface> (*SelectElement)(IProgram* program, IInterface* source, const QString& text) = nullptr;
    // Several elements, or null (or an empty list) when none was chosen.
    ComPtr<IInterfaceList> (*SelectElements)(IProgram* program, IInterface* source, const QString& text) = nullptr;
};

const TSelectionServices& SelectionServices();
void SetSelectionServices(const TSelectionServices& services);
