#pragma once

#include <QHash>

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
    // The first item whose ID is id wins. A pool of a session may hold every
    // customer a long list names, and each painted cell asks it: the items
    // are found through an index of their IDs, which takes in the items
    // appended since it last looked and is made anew when the list was
    // changed otherwise (an item taken out, the list cleared).
    ComPtr<IInterface> FindByID(const TGUID& id) override;

private:
    void reindex(IInterfaceList* items);

    // The place of each ID's first item, over the first m_indexed items;
    // the last of them, to see that they are still the ones indexed.
    QHash<TGUID, int> m_index;
    int m_indexed = 0;
    IInterface* m_lastIndexed = nullptr;
};
