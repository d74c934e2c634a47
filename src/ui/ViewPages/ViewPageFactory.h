#pragma once

// Makes the page frame of a page kind for a window: 0 the HTML page, 1 the
// list page. The other kinds (grid view, web page, charts, trace-to-source)
// have no page yet, so an element of such a kind is not shown.

#include "ui/ViewPages/FrmViewPage.h"

class TViewPageFactory {
public:
    // The frame owned by owner and bound to window; null for a kind without
    // a page.
    TFrmViewPage* CreateViewPage(QWidget* owner, IViewWindow* window, int kind);
};
