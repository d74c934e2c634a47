#include "ui/ViewPages/FrmViewPage_CellView.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>

#include "interfaces/Program.h"
#include "core/Format.h"
#include "core/MoneyText.h"
#include "controls/CellView/CellView.h"
#include "framework/opclass/CellsetOP.h"
#include "data/opclass/CollectionOP.h"
#include "framework/opclass/CollectionRoutines.h"
#include "interfaces/StepwiseRead.h"
#include "framework/opclass/SelectedRange.h"

TFrmViewPage_CellView::TFrmViewPage_CellView(QWidget* owner, IViewWindow* window) : TFrmViewPage(owner, window)
{
    LView = new TCellView(this);
    LView->setObjectName(QStringLiteral("LView"));
    LView->SetViewWindow(window);
    // Several rows at once with Shift and Ctrl, as in any desktop list: the
    // selection's count, filters, dragging and batch printing work on them.
    LView->SetMultiSelect(true);
    // A row's commands on its cells and by key: open, edit, delete, disable.
    LView->SetRowCommands(true);
    ComPtr<IProgram> program = window ? window->GetProgram() : nullptr;
    if (program) {
        LView->SetProgram(program.get());
        LView->SetImageListManager(program->GetImageListManager().get());
    }
    layout()->addWidget(LView);
    connect(LView, &TCellView::linkCellClicked, this, &TFrmViewPage_CellView::linkClicked);
    connect(LView, &QAbstractItemView::doubleClicked, this, [this] { openFocusedRow(); });
    connect(LView, &TCellView::rowOpenRequested, this, [this] { openFocusedRow(); });
    LView->installEventFilter(this);
    // A row saved or deleted while the list shows changes the count at once,
    // as does each step of a list read while it shows.
    connect(LView, &TCellView::itemCountChanged, this, [this] { showCount(); });
    // Selected rows dragged out of the list carry the elements themselves.
    connect(LView, &TCellView::mouseDropDrag, this, [this] {
        ComPtr<IInterface> range;
        SelectedRangeOfView(LView->CellViewIntf(), range);
        if (range) DragListData(range.get(), LView);
    });
}

void TFrmViewPage_CellView::showCount()
{
    ComPtr<ICellSet> set = LView->GetCellSet();
    if (!ViewWindow() || !set) return;
    ComPtr<ISynchronizationAble> loader = set->GetSynchronization();
    ComPtr<IStepwiseRead> stepwise = query<IStepwiseRead>(loader);
    const bool readingOn = stepwise && stepwise->ReadingOn();
    if (loader && loader->IsSynchronized() == kListReadFailed) m_readFailed = true;
    // The sum is of every row, never of the rows read so far. The window
    // takes its events while a long list is added up: the page may go, show
    // a newer count, or be emptied by a log-off before the sum is there.
    const quint64 shown = ++m_countsShown;
    QPointer<TFrmViewPage_CellView> self(this);
    QString sumText;
    if (ComPtr<ISumAble> sum = query<ISumAble>(set); sum && !readingOn)
        sumText = Format(QStringLiteral("合计=%s"), {FormatMoneyTenThousands(sum->GetSum())});
    if (!self || shown != m_countsShown || !ViewWindow() || !SameObject(LView->GetCellSet().get(), set.get())) return;
    m_sumText = sumText;
    QString count = Format(QStringLiteral("共 %0:d 条"), {LView->GetItemCount()});
    // A list whose read failed shows what it read, never as if it were all;
    // one still being read says so.
    if (m_readFailed) count = QStringLiteral("读取失败|") + count;
    else if (readingOn) count = QStringLiteral("读取中|") + count;
    ViewWindow()->SetSumText(m_sumText.isEmpty() ? count : m_sumText + QStringLiteral("|") + count);
}

QWidget* TFrmViewPage_CellView::MainControl() const { return LView; }

void TFrmViewPage_CellView::Clear() { LView->SetCellSet(nullptr); }

IProgressTaskCallback* TFrmViewPage_CellView::progress() const
{
    return ViewWindow() ? ViewWindow()->GetProgressCallback().get() : nullptr;
}

void TFrmViewPage_CellView::hideEvent(QHideEvent* event)
{
    // A window minimised hides its pages too: that is no closing.
    if (!event->spontaneous())
        if (ComPtr<ICellSet> set = LView->GetCellSet())
            if (ComPtr<IStepwiseRead> reading = query<IStepwiseRead>(set->GetSynchronization()); reading && reading->ReadingOn())
                reading->StopReading();
    TFrmViewPage::hideEvent(event);
}

int TFrmViewPage_CellView::ShowData(const Variant& data)
{
    const ComPtr<IInterface> intf = data.toInterface();
    m_sumText.clear();
    ComPtr<ICellSet> set = query<ICellSet>(intf);
    if (!set) return 0;
    m_readFailed = false;
    QString why;
    if (ComPtr<ISynchronizationAble> loader = set->GetSynchronization()) {
        // The first screen of rows shows at once; the rest is read while the
        // user looks.
        ShowFirstRowsIfNeeded(loader.get(), progress(), true);
        m_readFailed = loader->IsSynchronized() == kListReadFailed;
        if (m_readFailed) why = ReadFailureOf(loader.get());
    }
    LView->SetCellSet(set.get());
    showCount();
    // The count says the read failed; the status text says why, in the
    // engine's words, so that the cause can be told to whoever keeps the book.
    if (m_readFailed && ViewWindow())
        ViewWindow()->SetStatusText(why.isEmpty() ? QStringLiteral("读取失败") : QStringLiteral("读取失败：") + why);
    return 0;
}

QList<TGUID> TFrmViewPage_CellView::Commands() const
{
    return {cmdSelectAll, cmdCopy, cmdReload, cmdSynchronize};
}

int TFrmViewPage_CellView::ExecuteCommand(const TGUID& cmd)
{
    if (cmd == cmdSelectAll) {
        LView->SelectAll(progress());
    } else if (cmd == cmdCopy) {
        ComPtr<IInterface> range;
        SelectedRangeOfView(LView->CellViewIntf(), range);
        if (ComPtr<ICopyToClipboardAAble> copy = query<ICopyToClipboardAAble>(range)) copy->CopyToClipboard();
    } else if (cmd == cmdReload) {
        LView->Reload();
    } else if (cmd == cmdSynchronize) {
        ComPtr<ISynchronizationAble> sync = query<ISynchronizationAble>(LView->GetFocusedElement());
        if (sync && sync->IsSynchronized() != 4) sync->Synchronize(0, progress());
    }
    return 0;
}

ComPtr<IInterface> TFrmViewPage_CellView::GetFocusedElement() { return LView->GetFocusedElement(); }

ComPtr<IInterfaceList> TFrmViewPage_CellView::GetRows()
{
    ComPtr<ICellSet> set = LView->GetCellSet();
    return set ? set->GetItems() : nullptr;
}

ComPtr<IInterfaceList> TFrmViewPage_CellView::GetSelectedElements() { return LView->GetSelectedElements(); }

void TFrmViewPage_CellView::linkClicked(int column, int row)
{
    ShowLinkedElement(LView->GetCellSet().get(), column, row);
}

void TFrmViewPage_CellView::openFocusedRow()
{
    ComPtr<IInterface> element = LView->GetFocusedElement();
    if (Supports<IViewElement>(element)) {
        ShowElement(element.get());
        return;
    }
    if (ComPtr<IShortCutElement> shortcut = query<IShortCutElement>(element))
        if (ComPtr<IInterface> target = shortcut->GetTarget()) ShowElement(target.get());
}

bool TFrmViewPage_CellView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LView && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            openFocusedRow();
            return true;
        }
        // Delete and F2 are the row's delete and edit, as in a file list.
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_F2)) {
            LView->RunRowCommand(QLatin1String(key->key() == Qt::Key_Delete ? TCellView::kRowDelete : TCellView::kRowEdit));
            return true;
        }
    }
    return TFrmViewPage::eventFilter(watched, event);
}
