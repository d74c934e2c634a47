#pragma once

#include "interfaces/AppInterfaces.h"
#include "core/UniqueElement.h"

// A cache of elements found by their GUID. Users ask the pool first and
// append what they found elsewhere to its item list; nothing is ever evicted,
// the pool holds its elements until it is cleared or released.
class TBuffPool : public Implements<TCommCollection, IBuffPool> {
public:
    ZELVO_CLASS(TBuffPool)

    TGUID GetID() override { return TCommCollection::GetID(); }
    QString GetCaption() override;
    QString GetDescription() override;
    QString GetTypeCaption() override;
    ComPtr<IInterfaceList> GetItems() override { return TCommCollection::GetItems(); }
    // Walks the items from the first: the first one whose ID is id wins.
    ComPtr<IInterface> FindByID(const TGUID& id) override;
};
