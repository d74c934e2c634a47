/*
 * Fills a catalogue node with the managers of two record kinds, each resolved through the account
 * book by its kind ID and admitted by the current user's rights.
 */
#include "basic/production/ProductionManager.h"

#include "interfaces/KindCatalogue.h"
#include "interfaces/UserRights.h"

TProductionManager::TProductionManager() { SetID(KindID(TKind::Products)); }

int TProductionManager::LoadData()
{
    // The list is emptied before the user is looked up, so a reload without a book or a user
    // leaves no stale managers behind.
    ComPtr<IInterfaceList> children = GetItems();
    children->Clear();
    ComPtr<ISqlAccountBookElement> book = GetAccountBook();
    ComPtr<IAccountElement> user = book ? book->GetCurrentUser() : nullptr;
    if (!user) return 0;
    for (const TKind kind : {TKind::Models, TKind::Wares}) {
        if (!UserMayAny(user, KindID(kind))) continue;
        if (ComPtr<IInterface> manager = book->ResolvePath(KindID(kind).toString())) children->Add(manager.get());
    }
    return 0;
}
