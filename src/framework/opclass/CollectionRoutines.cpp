#include "framework/opclass/CollectionRoutines.h"

#include "core/ProgressTaskScope.h"
#include "core/InterfaceList.h"
#include "framework/opclass/ListSupport.h"

namespace {

int loadByState(ISynchronizationAble* loader, IProgressTaskCallback* progress, bool refresh)
{
    switch (loader->IsSynchronized()) {
    case 0:
    case 2:
        return loader->Synchronize(0, progress);
    case 1:
        return refresh && loader->NeedsRefresh() ? loader->Synchronize(0, progress) : 0;
    default:
        return 1;
    }
}

}  // namespace

int SynchronizeIfNeeded(IInterface* source, IProgressTaskCallback* progress)
{
    auto loader = query<ISynchronizationAble>(source);
    if (!loader) return 1;
    return loadByState(loader.get(), progress, false);
}

int RefreshIfNeeded(ISynchronizationAble* loader, IProgressTaskCallback* progress)
{
    if (!loader) return 1;
    return loadByState(loader, progress, true);
}

int SynchronizeAlways(IInterface* source, IProgressTaskCallback* progress)
{
    auto loader = query<ISynchronizationAble>(source);
    if (!loader) return 1;
    return loader->Synchronize(0, progress);
}

int SynchronizeElementIfNeeded(IRefreshElement* element, IProgressTaskCallback* progress)
{
    ComPtr<ISynchronizationAble> loader = element ? element->GetSynchronization() : nullptr;
    if (!loader) return 0;
    return loadByState(loader.get(), progress, false);
}

void ListToStrings(ICollection* source, TObjectStrings& strings)
{
    strings.Clear();
    ComPtr<IInterfaceList> items = source ? source->GetItems() : nullptr;
    if (!items) return;
    for (int i = 0; i < items->Count(); ++i) {
        ComPtr<IInterface> item = items->Get(i);
        auto element = query<IElement>(item);
        strings.AddObject(element ? element->GetCaption() : QStringLiteral("未知"), item.get());
    }
}

int SearchVouchers(IInterfaceList* managers, const QString& text, bool fuzzyMatch, IProgressTaskCallback* progress,
                   ComPtr<IInterfaceList>& result)
{
    result = NewInterfaceList();
    TProgressTaskScope task(progress, QStringLiteral("搜索单据"));
    TReportPacer pacer(100, true);
    const int n = managers ? managers->Count() : 0;
    for (int i = 0; i < n; ++i) {
        auto search = query<IVSearchAble>(managers->Get(i));
        if (!search) continue;
        if (progress && pacer.due()) {
            progress->SetProgress(i, n - 1, search->GetSearchCaption());
            if (progress->IsStopped()) break;
        }
        ComPtr<IInterface> found;
        search->Search(text, fuzzyMatch ? 1 : 0, found, progress);
        if (auto collection = query<ICollection>(found)) {
            SynchronizeIfNeeded(found.get(), progress);
            ComPtr<IInterfaceList> items = collection->GetItems();
            for (int k = 0; items && k < items->Count(); ++k) result->Add(items->Get(k).get());
        }
    }
    return 0;
}
