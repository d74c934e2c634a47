#pragma once

// The program object's selection (IProgram.SelectElement and SelectElements)
// is the selection dialog's, which lives in the controls above the program
// object: the controls register their implementation here at start-up.
// Until one is registered nothing is selected and no dialog shows.

#include <QString>

#include "core/Interfaces.h"
#include "interfaces/ServiceSlot.h"

struct IProgram;

struct ISelectionService : IInterface {
    ZELVO_INTERFACE(IInterface, "{3C32E61D-962A-49BC-8B39-5E838DA45746}");
    // One element of a folder or collection, or null.
    virtual ComPtr<IInterface> SelectElement(IProgram* program, IInterface* source, const QString& text) = 0;
    // Several elements, or null (or an empty list) when none was chosen.
    virtual ComPtr<IInterfaceList> SelectElements(IProgram* program, IInterface* source, const QString& text) = 0;
};

// The registered service; null when none is.
inline ComPtr<ISelectionService> RegisteredSelectionService() { return RegisteredService<ISelectionService>(); }
// Registers (or, with null, withdraws) the service.
inline void RegisterSelectionService(ISelectionService* service) { RegisterService(service); }
