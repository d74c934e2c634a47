#include "ui/ViewWindowIdleTasks.h"

#include "app/Syntax.h"
#include "interfaces/DataInterfaces.h"

bool ElementNeedsRefresh(IInterface* element)
{
    ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(element);
    ComPtr<IAccountBookSyntax> bound = query<IAccountBookSyntax>(element);
    if (!sync || !bound) return false;
    ComPtr<ISqlAccountBookElement> book = bound->GetAccountBook();
    ComPtr<ISqlDataConn> conn = book ? book->GetDataConn() : nullptr;
    if (!conn || conn->IsConnectionLost() || conn->GetServerKind() == 0) return false;
    return sync->NeedsRefresh();
}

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
    if (ElementNeedsRefresh(element.get()))
        if (ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(element)) sync->Synchronize(0, nullptr);
    // Each step visits the next element, round and round.
    if (aux->IsAtStart()) aux->GoLast();
    else aux->GoBack(1, true);
    return 0;
}
