#pragma once

#include "core/InterfaceList.h"
#include "core/Interfaces.h"

// The program object's list of objects whose lives end together with it.
class TLifeManager : public Implements<TInterfacedObject, ILifeManager> {
public:
    TLifeManager();
    ZELVO_CLASS(TLifeManager)

    // Appends; the same object registered twice is ended twice.
    void Register(IInterface* obj) override;
    // Ends every registered object that can end, in list order, and empties
    // the list. A second call finds nothing to do.
    void EndAll() override;
    // Removes the first occurrence of obj and ends it; EndLife's result.
    int Unregister(ILifeELement* obj) override;

    int Count() { return m_items->Count(); }

private:
    ComPtr<IInterfaceList> m_items;
};
