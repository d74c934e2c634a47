#include "ui/ViewWindowIdleTasks.h"

#include "app/Syntax.h"
#include "interfaces/DataInterfaces.h"

int32_t TViewWindow_ViewElement_IdleAdviseSink_AD::DoStep(int32_t)
{
    ComPtr<IViewWindow> window = query<IViewWindow>(Controller());
    ComPtr<IRoute> history = window ? window->GetHistory() : nullptr;
    ComPtr<IInterface> shown = history ? history->GetCurrent() : nullptr;
    if (m_unread && SameObject(m_unread.get(), shown.get())) return 0;
    m_unread = nullptr;
    if (!ElementNeedsRefresh(shown.get())) return 0;
    window->RefreshCurrent();
    if (ElementNeedsRefresh(shown.get())) m_unread = shown;
    return 0;
}

int32_t TViewWindow_FocuseElements_IdleAdviseSink_AD::DoStep(int32_t)
{
    ComPtr<IViewWindow> window = query<IViewWindow>(Controller());
    ComPtr<IRoute> aux = window ? window->GetAuxHistory() : nullptr;
    if (!aux) return 0;
    ComPtr<IInterface> element = aux->GetCurrent();
    // Each step visits the next element, round and round.
    if (aux->IsAtStart()) aux->GoLast();
    else aux->GoBack(1, true);
    if (!ElementNeedsRefresh(element.get())) return 0;
    ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(element);
    // A record whose read finds no row was deleted by someone else: it
    // leaves the walk, which would otherwise find it changed and read it
    // again at every visit. Nothing is said here: a list that shows its row
    // reads itself again, and the page that shows the record is the shown
    // element's refresh to tell about, once.
    if (sync->Synchronize(0, nullptr) == S_FALSE && !Supports<ICollection>(element)) aux->Remove(element.get());
    return 0;
}
