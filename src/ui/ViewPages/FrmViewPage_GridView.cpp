/*
 * Shows a cell set in a grid and opens elements from it. ShowData brings the set up to date, gives
 * it to the grid and reports the row count to the window. The grid holds the set from then on:
 * rows, selection and focused element are asked of it and not kept here. Link clicks go by cell,
 * double clicks and Enter by the focused row.
 */
#include "ui/ViewPages/FrmViewPage_GridView.h"

#include <QKeyEvent>
#include <QLayout>

#include "controls/AdvDrawGrid/AdvGridView.h"
#include "core/Format.h"
#include "framework/opclass/CollectionRoutines.h"
#include "interfaces/Program.h"

TFrmViewPage_GridView::TFrmViewPage_GridView(QWidget* owner, IViewWindow* window) : TFrmViewPage(owner, window)
{
    GView = new TAdvGridView(this);
    GView->setObjectName(QStringLiteral("GView"));
    if (window && window->GetProgram()) GView->SetViewWindow(window);
    layout()->addWidget(GView);
    connect(GView, &TAdvGridView::linkCellClicked, this, &TFrmViewPage_GridView::linkClicked);
    connect(GView, &QAbstractItemView::doubleClicked, this, [this] { openCurrentRow(); });
    // Key presses for the grid pass through eventFilter before the grid handles them.
    GView->installEventFilter(this);
}

QWidget* TFrmViewPage_GridView::MainControl() const { return GView; }

void TFrmViewPage_GridView::Clear() { GView->SetCellSet(nullptr); }

int TFrmViewPage_GridView::ShowData(const Variant& data)
{
    ComPtr<ICellSet> set = query<ICellSet>(data.toInterface());
    if (!set) return 0;
    IProgressTaskCallback* progress = ViewWindow() ? ViewWindow()->GetProgressCallback().get() : nullptr;
    // The refresh comes before SetCellSet and the count, so both work on the refreshed set. A set
    // without a loader is shown as it is.
    if (ComPtr<ISynchronizationAble> loader = set->GetSynchronization()) RefreshIfNeeded(loader.get(), progress);
    GView->SetCellSet(set.get());
    ComPtr<IInterfaceList> items = set->GetItems();
    if (ViewWindow())
        ViewWindow()->SetSumText(Format(QStringLiteral("共 %0:d 条"), {items ? items->Count() : 0}));
    return 0;
}

QList<TGUID> TFrmViewPage_GridView::Commands() const { return {cmdSelectAll, cmdReload}; }

int TFrmViewPage_GridView::ExecuteCommand(const TGUID& cmd)
{
    if (cmd == cmdSelectAll) GView->SelectAllRows();
    else if (cmd == cmdReload) GView->Reload();
    return 0;
}

ComPtr<IInterface> TFrmViewPage_GridView::GetFocusedElement() { return GView->GetFocusedElement(); }

ComPtr<IInterfaceList> TFrmViewPage_GridView::GetRows()
{
    ComPtr<ICellSet> set = GView->GetCellSet();
    return set ? set->GetItems() : nullptr;
}

ComPtr<IInterfaceList> TFrmViewPage_GridView::GetSelectedElements() { return GView->GetSelectedElements(); }

void TFrmViewPage_GridView::linkClicked(int column, int row)
{
    ShowLinkedElement(GView->GetCellSet().get(), column, row);
}

// Works on the focused row, so the mouse and the keyboard share it. An element that is no
// IViewElement is ignored.
void TFrmViewPage_GridView::openCurrentRow()
{
    ComPtr<IInterface> element = GView->GetFocusedElement();
    if (Supports<IViewElement>(element)) ShowElement(element.get());
}

bool TFrmViewPage_GridView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GView && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            openCurrentRow();
            // Enter is consumed even when the row opens nothing, so the grid does not act on it as
            // well.
            return true;
        }
    }
    return TFrmViewPage::eventFilter(watched, event);
}
