#include "ui/ViewPages/ViewPageFactory.h"

#include "ui/ViewPages/FrmViewPage_CellView.h"
#include "ui/ViewPages/FrmViewPage_Html.h"

TFrmViewPage* TViewPageFactory::CreateViewPage(QWidget* owner, IViewWindow* window, int kind)
{
    switch (kind) {
    case 0: return new TFrmViewPage_Html(owner, window);
    case 1: return new TFrmViewPage_CellView(owner, window);
    default: return nullptr;
    }
}
