/*
 * Keeps one window's task bars from creation to detaching, and holds the process-wide maker that
 * produces such lists.
 */
#include "app/BarList.h"

void TBarList::SetWindow(IAccountBookWindow* window)
{
    // Set first, because CreateBars takes no argument and finds its window here.
    m_window = window;
    CreateBars();
}

void TBarList::FreeAll()
{
    // Detaching may let the window go; the list keeps its own copy.
    const QList<ComPtr<ITaskBar>> bars = m_bars;
    for (const ComPtr<ITaskBar>& bar : bars) {
        if (bar) bar->Detach();
    }
}

ComPtr<ITaskBar> TBarList::GetBar(int index)
{
    if (index < 0 || index >= m_bars.size()) return nullptr;
    return m_bars[index];
}

namespace {
TBarListMaker& barListMaker()
{
    // Built on first use, so registering a maker works even during another file's static
    // initialisation.
    static TBarListMaker maker;
    return maker;
}
}  // namespace

void SetBarListMaker(TBarListMaker maker) { barListMaker() = std::move(maker); }
bool HasBarListMaker() { return bool(barListMaker()); }

ComPtr<IBarList> MakeBarList(IAccountBookWindow* window)
{
    if (!window || !barListMaker()) return nullptr;
    return barListMaker()(window);
}
