#pragma once

// Makes the page frame of a page kind for a window: 0 the HTML page, 1 the
// list page, 3 the web page, 5 the bar chart, 6 the pie chart, 7 the
// trace-to-source page. The grid view (2) has no page yet, so an element of
// that kind is not shown.

#include "ui/ViewPages/FrmViewPage.h"

class TViewPageFactory {
public:
    // The frame owned by owner and bound to window; null for a kind without
    // a page.
    TFrmViewPage* CreateViewPage(QWidget* owner, IViewWindow* window, int kind);
};
