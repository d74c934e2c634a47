#include "app/LifeManager.h"

#include <QList>

TLifeManager::TLifeManager() : m_items(NewInterfaceList()) {}

void TLifeManager::Register(IInterface* obj)
{
    if (obj) m_items->Add(obj);
}

void TLifeManager::EndAll()
{
    // The list is taken over before the first EndLife: an ending object may
    // unregister itself or register something new, and neither may disturb
    // the walk or be lost by the final emptying.
    ComPtr<IInterfaceList> ending = std::exchange(m_items, NewInterfaceList());
    QList<ComPtr<IInterface>> items;
    for (int i = 0; i < ending->Count(); ++i) items.append(ending->Get(i));
    for (const ComPtr<IInterface>& item : items) {
        if (ComPtr<ILifeELement> life = query<ILifeELement>(item)) life->EndLife();
    }
    ending->Clear();
}

int TLifeManager::Unregister(ILifeELement* obj)
{
    if (!obj) return 0;
    ComPtr<ILifeELement> keep(obj);  // removing may drop the last reference
    m_items->Remove(obj);
    return obj->EndLife();
}
