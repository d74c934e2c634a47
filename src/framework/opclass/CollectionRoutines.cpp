/*
 * Brings lists into a loaded state before they are used, and gathers items from them. Most loading
 * routines end in loadByState, which chooses by the loader's state between reading, finishing a
 * stepwise read and doing nothing; ShowFirstRowsIfNeeded is the one that settles for the first
 * rows. In the loading routines 0 means success, and callers such as ReadShownListToEnd treat any
 * other result as failure. SearchVouchers uses the same loading before it copies the items a
 * manager found.
 */
#include "framework/opclass/CollectionRoutines.h"

#include "core/ProgressTaskScope.h"
#include "core/InterfaceList.h"
#include "framework/opclass/ListSupport.h"
#include "interfaces/ReadFailure.h"
#include "interfaces/StepwiseRead.h"

namespace {

int loadByState(ISynchronizationAble* loader, IProgressTaskCallback* progress, bool refresh)
{
    // Whoever asks for the list gets all of it, never the rows read so far.
    if (ComPtr<IStepwiseRead> stepwise = query<IStepwiseRead>(loader); stepwise && stepwise->ReadingOn())
        return stepwise->FinishReading(progress);
    // Reached only when no stepwise read is under way. refresh matters in state 1 alone: a loaded
    // list is read again if refresh is set and NeedsRefresh agrees, else the answer is 0 without a
    // read.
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
    // Neither the load state nor a stepwise read under way is looked at here; the read is simply
    // started.
    return loader->Synchronize(0, progress);
}

int ShowFirstRowsIfNeeded(ISynchronizationAble* loader, IProgressTaskCallback* progress, bool refresh)
{
    if (!loader) return 1;
    ComPtr<IStepwiseRead> stepwise = query<IStepwiseRead>(loader);
    if (!stepwise) return loadByState(loader, progress, refresh);
    // Must come before any call of loadByState, which would read the remaining rows at once and
    // keep the user waiting.
    if (stepwise->ReadingOn()) return 0;
    const int state = loader->IsSynchronized();
    if (state == 0 || state == 2 || (state == 1 && refresh && loader->NeedsRefresh()))
        return stepwise->SynchronizeFirstRows(progress);
    // What is left needs no first rows: state 1 without a due refresh answers 0, and a state such
    // as 4 answers 1.
    return loadByState(loader, progress, refresh);
}

QString ReadFailureOf(IInterface* loader)
{
    ComPtr<IReadFailure> failure = query<IReadFailure>(loader);
    return failure ? failure->ReadFailure() : QString();
}

int FinishReadingOf(ISynchronizationAble* loader, IProgressTaskCallback* progress)
{
    ComPtr<IStepwiseRead> stepwise = query<IStepwiseRead>(loader);
    return stepwise && stepwise->ReadingOn() ? stepwise->FinishReading(progress) : 0;
}

ComPtr<ISynchronizationAble> ShownRowsLoader(IViewElement* element)
{
    // Only page kind 1 is asked for its data as an ICellSet; other kinds have no rows loader.
    if (!element || element->GetPageKind() != 1) return nullptr;
    ComPtr<ICellSet> set = query<ICellSet>(element->GetPageData().toInterface());
    return set ? set->GetSynchronization() : nullptr;
}

bool ReadShownListToEnd(IInterface* element, IProgressTaskCallback* progress)
{
    ComPtr<IRefreshElement> refresh = query<IRefreshElement>(element);
    // The element's own list is finished first; if that fails, the rows of its page are not
    // touched.
    if (refresh && FinishReadingOf(refresh->GetSynchronization().get(), progress) != 0) return false;
    ComPtr<ISynchronizationAble> rows = ShownRowsLoader(query<IViewElement>(element).get());
    return !rows || FinishReadingOf(rows.get(), progress) == 0;
}

int SynchronizeElementIfNeeded(IRefreshElement* element, IProgressTaskCallback* progress)
{
    ComPtr<ISynchronizationAble> loader = element ? element->GetSynchronization() : nullptr;
    // An element without a loader has nothing to read and counts as success, whereas
    // SynchronizeIfNeeded answers 1 for such a source.
    if (!loader) return 0;
    return loadByState(loader.get(), progress, false);
}

void ListToStrings(ICollection* source, TObjectStrings& strings)
{
    // Cleared before the source is checked, so a null source or one without items leaves an empty
    // list, not the old lines.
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
    // Created before the search, so the caller gets a list even with no managers, and the hits so
    // far when the user stops.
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
            // What a manager returns may not be loaded yet, so it is read before its items are
            // copied. A result that is no ICollection adds nothing.
            SynchronizeIfNeeded(found.get(), progress);
            ComPtr<IInterfaceList> items = collection->GetItems();
            for (int k = 0; items && k < items->Count(); ++k) result->Add(items->Get(k).get());
        }
    }
    return 0;
}
