#pragma once

// The task bars of one account-book window: the product's bar list makes
// them for the window (CreateBars) when the session begins, the window shows
// them in tab order, and the log-out detaches them.

#include <functional>

#include <QList>

#include "interfaces/AppInterfaces.h"
#include "core/ComObject.h"

class TBarList : public Implements<TInterfacedObject, IBarList> {
public:
    // Window := window, then CreateBars.
    void SetWindow(IAccountBookWindow* window);

    // Detaches every bar in order; the bars stay, so a second call detaches
    // them again.
    void FreeAll() override;
    int GetCount() override { return int(m_bars.size()); }
    ComPtr<ITaskBar> GetBar(int index) override;

protected:
    // Fills the bars for the window.
    virtual void CreateBars() = 0;

    ComPtr<IAccountBookWindow> m_window;
    QList<ComPtr<ITaskBar>> m_bars;
};

// The bar list of an account-book window is made by the window's own layer,
// which registers its maker at start; without one a window has no bars.
using TBarListMaker = std::function<ComPtr<IBarList>(IAccountBookWindow* window)>;
void SetBarListMaker(TBarListMaker maker);
bool HasBarListMaker();
// A new bar list for the window, or null without a maker or window.
ComPtr<IBarList> MakeBarList(IAccountBookWindow* window);
