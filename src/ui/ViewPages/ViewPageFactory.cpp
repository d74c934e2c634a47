/*
 * Turns a page kind's number into a new frame, passing owner and window on to its constructor. A
 * number without a case, such as 4, gives null, so the caller must test the result; kind 2 does
 * build a grid view frame.
 */
#include "ui/ViewPages/ViewPageFactory.h"

#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Chart.h"
#include "ui/ViewPages/FrmViewPage_Clue.h"
#include "ui/ViewPages/FrmViewPage_GridView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"
#include "ui/ViewPages/FrmViewPage_WebPage.h"

TFrmViewPage* TViewPageFactory::CreateViewPage(QWidget* owner, IViewWindow* window, int kind)
{
    switch (kind) {
    case 0: return new TFrmViewPage_Html(owner, window);
    case 1: return new TFrmViewPage_CellView(owner, window);
    case 2: return new TFrmViewPage_GridView(owner, window);
    case 3: return new TFrmViewPage_WebPage(owner, window);
    case 5: return new TFrmViewPage_Chart(owner, window);
    case 6: return new TFrmViewPage_Pie(owner, window);
    case 7: return new TFrmViewPage_Clue(owner, window);
    default: return nullptr;
    }
}
