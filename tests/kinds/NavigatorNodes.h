#pragma once

#include <QList>

#include "core/Interfaces.h"
#include "interfaces/AppInterfaces.h"

namespace NavigatorNodes {

// Every node under a folder, loaded as the navigator loads it: the kind
// catalogue's and the rights' walks must see the same tree.
inline void Collect(IInterface* node, QList<TGUID>& ids, int depth = 0)
{
    if (!node || depth > 6) return;
    if (ComPtr<IUniqueObject> u = query<IUniqueObject>(node)) ids << u->GetID();
    ComPtr<ISimpleFolder> folder = query<ISimpleFolder>(node);
    if (!folder) return;
    if (ComPtr<ISynchronizationAble> sync = folder->GetSynchronization()) sync->Synchronize(0, nullptr);
    ComPtr<IInterfaceList> children = folder->GetChildren();
    for (int i = 0; children && i < children->Count(); ++i) Collect(children->Get(i).get(), ids, depth + 1);
}

}  // namespace NavigatorNodes
