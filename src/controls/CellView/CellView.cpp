#include "controls/CellView/CellView.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTableModel>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QContextMenuEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QUrl>

#include "interfaces/Program.h"
#include "core/CellValues.h"
#include "core/Clock.h"
#include "core/DateRanges.h"
#include "core/DateTime.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/InterfaceList.h"
#include "controls/CellView/ColumnFilters.h"
#include "controls/CellView/MenuItems.h"
#include "framework/opclass/CollectionRoutines.h"
#include "framework/opclass/ListSupport.h"
#include "interfaces/StepwiseRead.h"
#include "resources/ResourceLibrary.h"

using namespace CellViewBits;

namespace {

// Sorting, totals, filters and selecting all act on the whole list: a list
// still being read is read to its end first. False when the read failed or
// the user stopped it.
bool cellViewWholeList(ICellSet* set, IProgressTaskCallback* progress)
{
    ComPtr<ISynchronizationAble> loader = set ? set->GetSynchronization() : nullptr;
    return !loader || FinishReadingOf(loader.get(), progress) == 0;
}

// After a sort the same elements are selected and focused again: one pass
// over the rows, each found among the selected by its identity, and the rows
// selected in runs at once (each row held against every selected element
// and selected on its own, a long list with many rows selected took
// minutes). The pass reports at the sort's interval and gives the window
// its events more often than that (TReportPacer); it is not stopped: the
// rows are sorted by then, and a selection half restored would lose what
// the user had chosen.
void reselectAfterSort(QAbstractItemView* view, IInterfaceList* items, IInterfaceList* selected, IInterface* focused,
                       IProgressTaskCallback* progress, uint32_t intervalMs)
{
    QItemSelectionModel* selection = view->selectionModel();
    selection->clearSelection();
    QSet<const IInterface*> wanted;
    for (int k = 0; selected && k < selected->Count(); ++k)
        if (ComPtr<IInterface> e = selected->Get(k)) wanted.insert(e->Identity());
    const IInterface* focusedId = focused ? focused->Identity() : nullptr;
    if (!items || (wanted.isEmpty() && !focusedId)) return;
    QAbstractItemModel* model = view->model();
    QItemSelection runs;
    int runStart = -1, focusRow = -1;
    TReportPacer pacer(intervalMs, false, progress != nullptr);
    auto closeRun = [&](int end) {
        if (runStart >= 0) runs.select(model->index(runStart, 0), model->index(end, 0));
        runStart = -1;
    };
    int r = 0;
    for (; r < items->Count() && (!wanted.isEmpty() || focusRow < 0); ++r) {
        if (progress && (r & 0xFF) == 0) {
            // The events taken may have shortened the list.
            if (pacer.due()) progress->Step(QStringLiteral("排序中..."));
            if (r >= items->Count()) break;
        }
        ComPtr<IInterface> e = items->Get(r);
        const IInterface* id = e ? e->Identity() : nullptr;
        if (id && wanted.contains(id)) {
            if (runStart < 0) runStart = r;
        } else {
            closeRun(r - 1);
        }
        if (focusRow < 0 && id && id == focusedId) focusRow = r;
    }
    closeRun(r - 1);
    if (!runs.isEmpty()) selection->select(runs, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (focusRow >= 0) selection->setCurrentIndex(model->index(focusRow, 0), QItemSelectionModel::NoUpdate);
}

}  // namespace

// --- the model over the bound set ----------------------------------------------------

class TCellViewModel : public QAbstractTableModel, public TListColumns {
public:
    explicit TCellViewModel(TCellView* view) : QAbstractTableModel(view), m_view(view) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_captions.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        ComPtr<ICellSet> set = m_view->GetCellSet();
        if (!set || !index.isValid()) return {};
        const int row = index.row();
        const int col = index.column();
        // Rows beyond the set's rows paint empty.
        ComPtr<IInterfaceList> items = set->GetItems();
        if (!items || row >= items->Count()) return {};
        try {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::ToolTipRole: {
                // The painting reads the set itself; these texts serve
                // tool tips and accessibility.
                Variant value;
                set->GetCellValue(col, row, value);
                return TCellView::FormatCellValue(set->GetCellFlags(col, row), value);
            }
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(CellTextAlignment(set->GetCellFlags(col, row)));
            default:
                return {};
            }
        } catch (const Exception&) {
            // A row that fails to answer paints empty rather than ending the paint.
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal) return {};
        if (role == Qt::DisplayRole) return m_captions.value(section);
        if (role == Qt::TextAlignmentRole) return QVariant::fromValue(m_alignments.value(section, Qt::AlignLeft | Qt::AlignVCenter));
        return {};
    }

    // TListColumns: the header columns the column set fills.
    int Count() const override { return int(m_captions.size()); }
    void Add() override { m_captions.append(QString()); }
    void SetCaption(int index, const QString& caption) override
    {
        if (index >= 0 && index < m_captions.size()) m_captions[index] = caption;
    }
    void SetImageIndex(int, int) override {}
    void Delete(int index) override
    {
        if (index >= 0 && index < m_captions.size()) m_captions.removeAt(index);
    }
    void SetColumnOrder(const QList<int>&) override {}

    void beginColumns() { beginResetModel(); }
    void endColumns() { endResetModel(); }

    void setRows(int rows)
    {
        rows = qMax(0, rows);
        if (rows == m_rows) return;
        if (rows > m_rows) {
            beginInsertRows(QModelIndex(), m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        } else {
            beginRemoveRows(QModelIndex(), rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        }
    }
    int rows() const { return m_rows; }
    void clearAll()
    {
        beginResetModel();
        m_rows = 0;
        m_captions.clear();
        endResetModel();
    }
    // A header reads like its column: numbers right-aligned as their
    // numbers are.
    void setAlignments(const QList<Qt::Alignment>& alignments)
    {
        m_alignments = alignments;
        if (!m_captions.isEmpty()) Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_captions.size()) - 1);
    }

private:
    TCellView* m_view;
    int m_rows = 0;
    QStringList m_captions;
    QList<Qt::Alignment> m_alignments;
};

// --- the view's interfaces -----------------------------------------------------------

// Sinks lists and connection points hold this object, not the control: a
// set that outlives the control then reaches an empty view, never a freed one.
class TCellViewIntf : public Implements<TInterfacedObject, ICellView, ICellsetAdviseSink> {
public:
    explicit TCellViewIntf(TCellView* view) : m_view(view) {}
    ZELVO_CLASS(TCellViewIntf)

    ComPtr<IInterfaceList> GetSelectedElements() override
    {
        return m_view ? m_view->GetSelectedElements() : NewInterfaceList();
    }
    ComPtr<ICellSet> GetCellSet() override { return m_view ? m_view->GetCellSet() : nullptr; }
    void SyncItemCount() override
    {
        if (m_view) m_view->SyncItemCount();
    }
    void SyncAppendedRows() override
    {
        if (m_view) m_view->SyncAppendedRows();
    }
    void RebuildColumns() override
    {
        if (m_view) m_view->RebuildColumns();
    }
    void RowsChanged() override { SyncItemCount(); }
    void ColumnsChanged() override
    {
        if (m_view) m_view->Reload();
    }

private:
    QPointer<TCellView> m_view;
};

// --- TCellView ------------------------------------------------------------------------

TCellView::TCellView(QWidget* parent) : QTableView(parent), m_model(new TCellViewModel(this))
{
    m_intf = new TCellViewIntf(this);
    setModel(m_model);
    setItemDelegate(new TCellViewPainter(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    // The grid is the view's own (paintGrid): the table's cells keep their
    // room for it, the table draws none.
    setGridStyle(Qt::NoPen);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setMouseTracking(true);
    // The pointer over hot cells is followed without a button held.
    viewport()->setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) { headerClicked(section); });
    // A right click on the header brings the column menu, unless the owner
    // shows its own menus.
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (contextMenuPolicy() != Qt::DefaultContextMenu) return;
        PopupContextMenu(QPoint(pos.x(), qBound(0, pos.y(), clientTop() - 1)), horizontalHeader()->mapToGlobal(pos));
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged2(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { selectionChanged2(); });
}

TCellView::~TCellView()
{
    // The view withdraws from the set it shows.
    advise(false);
    m_cellSet = nullptr;
}

ICellView* TCellView::CellViewIntf() const { return m_intf.get(); }

void TCellView::advise(bool on)
{
    if (!m_cellSet) return;
    ComPtr<IUIConnectionPoint> point = query<IUIConnectionPoint>(m_cellSet);
    if (!point || !point->SupportsSink(ICellView::IID)) return;
    IInterface* sink = static_cast<ICellView*>(m_intf.get());
    if (on) point->Advise(sink);
    else point->Unadvise(sink);
}

void TCellView::SetCellSet(ICellSet* set)
{
    if (m_cellSet) SaveViewState();
    advise(false);
    m_cellSet = set;
    if (!m_cellSet) {
        m_model->clearAll();
        setSortArrow(-1, 0);
        return;
    }
    m_restoring = true;
    m_model->setRows(0);
    buildColumns(false);
    ComPtr<IInterfaceList> items = m_cellSet->GetItems();
    m_model->setRows(items ? items->Count() : 0);
    layOutNow();
    RestoreViewState();
    m_restoring = false;
    advise(true);
    viewport()->update();
}

void TCellView::SetViewWindow(IViewWindow* window)
{
    m_viewWindow = window;
    if (window) SetProgram(window->GetProgram().get());
}

void TCellView::SetProgram(IProgram* program)
{
    if (!program) throw EAssertionFailed(QStringLiteral("Program 不能为空 (uCellView)"));
    m_program = program;
}

void TCellView::SetImageListManager(IImageListManager* manager)
{
    m_imageListManager = manager;
    setIconSize(QSize(16, 16));
    viewport()->update();
}

void TCellView::Reload()
{
    if (!m_cellSet) return;
    buildColumns(true);
    ComPtr<IInterfaceList> items = m_cellSet->GetItems();
    m_model->setRows(items ? items->Count() : 0);
    layOutNow();
    viewport()->update();
}

void TCellView::RebuildColumns() { buildColumns(true); }

void TCellView::LoadHeaderFont()
{
    // QHeaderView measures each section in the bold of its font; a caption
    // of Latin letters and ideographs loads the faces of both.
    QFont bold = QApplication::font("QHeaderView");
    bold.setBold(true);
    QFontMetrics(bold).size(0, QStringLiteral("单据 A1"));
}

int TCellView::ComputeColumnWidth(int column, int visibleCount, int* content)
{
    if (!m_cellSet) return 0;
    ComPtr<ICellsetFunc> func = m_cellSet->GetCellsetFunc();
    int w = func ? func->CalcColumnWidth(font(), column) : 0;
    if (content) *content = w;
    if (column == 0) {
        w += 5;
        if (m_imageListManager) w += iconSize().width();
        if (visibleCount < 3) w += width() / 2;
    }
    w += 20;
    int cap = 260;
    if (m_cellSet->GetCellFlags(column, 0) & WideColumn) cap = qMax(width() / 2, 560);
    return qMin(w, cap);
}

void TCellView::buildColumns(bool computeWidths)
{
    if (!m_cellSet) return;
    ComPtr<IColumnsAble> columns = m_cellSet->GetColumnsAble();
    if (!columns) return;
    // Loading the columns may read the list, which tells its views the new
    // row count: that must happen before the model's reset, not inside it.
    columns->EnsureColumns();
    // A column change resets the model; the selection is put back afterwards
    // by the callers that keep it.
    m_model->beginColumns();
    columns->ApplyToListColumns(*m_model);
    m_model->endColumns();
    const int n = columns->GetVisibleCount();
    // Each column's texts measured once: the width given to it and the
    // choice of the column that stretches below both take that measure
    // (measured twice, the columns took a sixth of a long list's first
    // screen before its first paint).
    QList<int> measured(m_model->Count(), -1);
    if (n > 0) {
        TLVWidthParam* saved = computeWidths ? nullptr : widthsOf(columns->GetOptionKey(), false);
        setOwnWidths([&] {
            for (int i = 0; i < n && i < m_model->Count(); ++i) {
                int w = 0;
                if (computeWidths || !saved || saved->Widths.size() != n) w = ComputeColumnWidth(i, n, &measured[i]);
                else w = saved->Widths.at(i);
                setColumnWidth(i, w);
            }
        });
    }
    // Column alignment from the first row: 0x100 right, else 0x8000
    // centred, else left; numbers and money are right-aligned as their
    // cells are.
    QList<Qt::Alignment> alignments;
    m_stretchColumn = -1;
    int widest = 0;
    int mainText = -1;
    ComPtr<ICellsetFunc> func = m_cellSet->GetCellsetFunc();
    ComPtr<IInterfaceList> items = m_cellSet->GetItems();
    const bool hasRows = items && items->Count() > 0;
    for (int i = 0; i < m_model->Count(); ++i) {
        const quint32 flags = hasRows ? m_cellSet->GetCellFlags(i, 0) : 0;
        Qt::Alignment align = Qt::AlignLeft;
        if ((flags & RightAligned) || (flags & (CellFlags::Number | CellFlags::Money))) align = Qt::AlignRight;
        else if (flags & Centred) align = Qt::AlignHCenter;
        alignments << (align | Qt::AlignVCenter);
        // The column that stretches is the main text column: the one the
        // list names so (a record's name), else the one whose texts are
        // widest (not the widest column, which may be the first one only
        // for its room given to few columns).
        // Folders list their sub-folders first: a few rows are asked.
        for (int r = 0; mainText < 0 && hasRows && r < qMin(items->Count(), 8); ++r)
            if (m_cellSet->GetCellFlags(i, r) & MainText) mainText = i;
        const bool text = !(flags & (CellFlags::Number | CellFlags::Money | CellFlags::DateTime | CellFlags::Boolean));
        const int content = !func ? columnWidth(i) : measured.at(i) >= 0 ? measured.at(i) : func->CalcColumnWidth(font(), i);
        if (text && content > widest) {
            widest = content;
            m_stretchColumn = i;
        }
    }
    if (mainText >= 0) m_stretchColumn = mainText;
    m_model->setAlignments(alignments);
    setSortArrow(columns->GetSortDisplayIndex(), columns->GetSortDirection());
    fitColumns();
}

void TCellView::fitColumns()
{
    // The list fits its window: the stretching column takes the room the
    // others leave, or gives up room down to a readable width so that the
    // money columns beside it stay in view.
    if (m_fitting || m_stretchColumn < 0 || m_stretchColumn >= m_model->Count()) return;
    m_fitting = true;
    int others = 0;
    for (int i = 0; i < m_model->Count(); ++i)
        if (i != m_stretchColumn && !isColumnHidden(i)) others += columnWidth(i);
    const int current = columnWidth(m_stretchColumn);
    const int floor = qMin(current, 80);
    const int wanted = qMax(viewport()->width() - others, floor);
    if (wanted != current) setOwnWidths([&] { setColumnWidth(m_stretchColumn, wanted); });
    m_fitting = false;
}

void TCellView::setOwnWidths(const std::function<void()>& setWidths)
{
    // A width set through the header is laid out by the table a turn later,
    // on a timer of its own, which then paints the whole screen (all of it
    // while the list does not scroll sideways), after the paint that showed
    // the new widths already: a list shown painted its first screen twice,
    // and so did the scroll bar's arrival, which narrows the stretching
    // column. The widths the view chooses itself are laid out at once, the
    // table not told of them; the user's own drag of a header edge is not
    // one of them.
    const QList<int> before = GetColumnWidths();
    {
        const QSignalBlocker quiet(horizontalHeader());
        setWidths();
    }
    if (GetColumnWidths() == before) return;
    updateGeometries();
    viewport()->update();
}

void TCellView::setSortArrow(int displayColumn, quint8 direction)
{
    QHeaderView* header = horizontalHeader();
    m_sortColumn = direction == 0 ? -1 : displayColumn;
    if (displayColumn < 0 || direction == 0) {
        header->setSortIndicatorShown(false);
        header->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    header->setSortIndicatorShown(true);
    header->setSortIndicator(displayColumn, direction == 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TCellView::headerClicked(int section)
{
    if (!m_cellSet || m_busy) return;
    ComPtr<IProgressTaskCallback> progress = m_viewWindow ? m_viewWindow->GetProgressCallback() : nullptr;
    if (!cellViewWholeList(m_cellSet.get(), progress.get()) || !m_cellSet) return;
    m_busy = true;
    try {
        ComPtr<IInterfaceList> selected = GetSelectedElements();
        ComPtr<IInterface> focused = GetFocusedElement();
        if (progress) progress->BeginTask(QString());
        ComPtr<IColumnsAble> columns = m_cellSet->GetColumnsAble();
        ComPtr<ICellsetFunc> func = m_cellSet->GetCellsetFunc();
        if (columns && func) {
            setSortArrow(columns->GetSortDisplayIndex(), 0);
            columns->SortByDisplayColumn(section);
            setSortArrow(section, columns->GetSortDirection());
            Variant sum;
            const int count = GetItemCount();
            const bool stopped = func->SumCurrentColumn(0, progress.get(), sum);
            if (stopped) {
                if (m_viewWindow) m_viewWindow->SetSumText(Format(QStringLiteral("共 %0:d 条"), {count}));
            } else {
                if (m_viewWindow && sum.isNumeric()) {
                    const int sortCol = columns->GetSortDisplayIndex();
                    m_viewWindow->SetSumText(Format(QStringLiteral("求和(%s)=%s|共%d条"),
                                                    {columns->GetColumnCaption(sortCol),
                                                     FormatCellValue(m_cellSet->GetCellFlags(sortCol, 0), sum),
                                                     count}));
                }
                func->Resort(progress.get());
                // The rows moved: the same elements are selected and focused again.
                ComPtr<IInterfaceList> items = m_cellSet->GetItems();
                reselectAfterSort(this, items.get(), selected.get(), focused.get(), progress.get(), 100);
            }
        }
    } catch (const Exception&) {
        // A failing sort leaves the rows as they are.
    }
    if (progress) progress->EndTask();
    viewport()->update();
    m_busy = false;
}

ComPtr<IInterface> TCellView::GetFocusedElement() { return GetElementAt(ItemIndex()); }

ComPtr<IInterface> TCellView::GetElementAt(int row)
{
    if (!m_cellSet || row < 0) return nullptr;
    ComPtr<IInterfaceList> items = m_cellSet->GetItems();
    if (!items || row >= items->Count()) return nullptr;
    return items->Get(row);
}

void TCellView::SelectAll(IProgressTaskCallback* progress)
{
    if (!m_cellSet || !cellViewWholeList(m_cellSet.get(), progress) || !m_cellSet) return;
    const int count = GetItemCount();
    if (progress) progress->BeginTask(QString());
    // One range: row by row, each selection merged into the last, a list of
    // a hundred thousand rows took minutes.
    if (count > 0)
        selectionModel()->select(QItemSelection(m_model->index(0, 0), m_model->index(count - 1, 0)),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (progress) {
        progress->SetProgress(count, count, QString());
        progress->EndTask();
    }
}

void TCellView::selectAll()
{
    ComPtr<IProgressTaskCallback> progress = m_viewWindow ? m_viewWindow->GetProgressCallback() : nullptr;
    SelectAll(progress.get());
}

void TCellView::ClearSelection() { selectionModel()->clearSelection(); }

int TCellView::SelectedCount() const { return int(selectionModel()->selectedRows().size()); }

ComPtr<IInterfaceList> TCellView::GetSelectedElements()
{
    ComPtr<IInterfaceList> list = NewInterfaceList();
    QModelIndexList rows = selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& index : rows)
        if (ComPtr<IInterface> e = GetElementAt(index.row())) list->Add(e.get());
    return list;
}

ComPtr<IInterfaceList> TCellView::GetUnselectedElements()
{
    ComPtr<IInterfaceList> list = NewInterfaceList();
    const int count = GetItemCount();
    for (int r = 0; r < count; ++r)
        if (!selectionModel()->isRowSelected(r, QModelIndex()))
            if (ComPtr<IInterface> e = GetElementAt(r)) list->Add(e.get());
    return list;
}

QList<int> TCellView::GetColumnWidths() const
{
    QList<int> widths;
    for (int i = 0; i < m_model->Count(); ++i) widths << columnWidth(i);
    return widths;
}

QList<int> TCellView::GetColumnOrder() const
{
    QList<int> order;
    for (int visual = 0; visual < m_model->Count(); ++visual) order << horizontalHeader()->logicalIndex(visual);
    return order;
}

void TCellView::SetItemCount(int count) { m_model->setRows(count); }

int TCellView::GetItemCount() const { return m_model->rows(); }

void TCellView::SyncItemCount() { syncRows(true); }

void TCellView::SyncAppendedRows()
{
    // Rows added below a screen that the rows already fill change nothing
    // on it; a paint of the whole screen every sync of a long read took
    // longer than the read step it followed.
    syncRows(rowAt(viewport()->height() - 1) < 0);
}

void TCellView::layOutNow()
{
    // The layout a change of the rows or the columns asks for runs now.
    // Left to the view's own timer, it ran after the paint the change asked
    // for, or inside the paint of the view's frame, after the screen's turn
    // in it; either way its update of the screen painted the whole screen a
    // second time (a list shown, and the rows a step added to a screen with
    // room, were painted twice).
    executeDelayedItemsLayout();
}

void TCellView::doItemsLayout()
{
    if (!m_rowsBelowScreen) {
        QTableView::doItemsLayout();
        return;
    }
    // The view's own layout after a change of the row count paints the
    // whole screen; rows below it only change the scroll bar.
    m_rowsBelowScreen = false;
    updateGeometries();
}

void TCellView::syncRows(bool repaint)
{
    if (m_cellSet) {
        ComPtr<IInterfaceList> items = m_cellSet->GetItems();
        const int count = items ? items->Count() : 0;
        if (count != GetItemCount()) {
            // Only the layout the new count causes is spared its paint.
            m_rowsBelowScreen = !repaint && count > GetItemCount();
            m_model->setRows(count);
            layOutNow();
            m_rowsBelowScreen = false;
            // Whoever shows the count may take the window's events (a long
            // list's total): a log-off meanwhile empties the view, and the
            // program that holds the window may delete it.
            QPointer<TCellView> self(this);
            emit itemCountChanged(count);
            if (!self) return;
        }
        if (ComPtr<IColumnsAble> columns = m_cellSet ? m_cellSet->GetColumnsAble() : nullptr)
            setSortArrow(columns->GetSortDisplayIndex(), columns->GetSortDirection());
    }
    if (repaint) viewport()->update();
}

int TCellView::ItemIndex() const
{
    const QModelIndex current = selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TCellView::SetItemIndex(int row)
{
    if (row < 0 || row >= GetItemCount()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    selectionModel()->setCurrentIndex(m_model->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TCellView::SetMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TCellView::MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }

// --- view states ----------------------------------------------------------------------

TLVObjParam* TCellView::viewStateOf(ICellSet* set, bool create)
{
    if (!set) return nullptr;
    ComPtr<IUniqueObject> setId = query<IUniqueObject>(set);
    for (auto& p : m_viewStates) {
        if (SameObject(p->Set.get(), set)) return p.get();
        ComPtr<IUniqueObject> id = query<IUniqueObject>(p->Set);
        if (id && setId && id->GetID() == setId->GetID()) return p.get();
    }
    if (!create) return nullptr;
    auto p = std::make_unique<TLVObjParam>();
    p->Set = set;
    m_viewStates.push_back(std::move(p));
    return m_viewStates.back().get();
}

TLVWidthParam* TCellView::widthsOf(const QString& key, bool create)
{
    for (auto& p : m_widthParams)
        if (p->Key == key) return p.get();
    if (!create) return nullptr;
    auto p = std::make_unique<TLVWidthParam>();
    p->Key = key;
    m_widthParams.push_back(std::move(p));
    return m_widthParams.back().get();
}

void TCellView::SaveViewState()
{
    if (!m_cellSet) return;
    TLVObjParam* state = viewStateOf(m_cellSet.get(), true);
    state->TopIndex = qMax(0, rowAt(0));
    state->FocusedIndex = ItemIndex();
    state->Selected = GetSelectedElements();
    if (ComPtr<IColumnsAble> columns = m_cellSet->GetColumnsAble())
        widthsOf(columns->GetOptionKey(), true)->Widths = GetColumnWidths();
}

void TCellView::RestoreViewState()
{
    if (!m_cellSet) return;
    TLVObjParam* state = viewStateOf(m_cellSet.get(), false);
    selectionModel()->clearSelection();
    // The scroll range follows the new rows only once the layout has run;
    // a set shown for the first time starts at its top.
    updateGeometries();
    verticalScrollBar()->setValue(0);
    if (!state) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    const int count = GetItemCount();
    if (state->TopIndex > 0 && state->TopIndex < count) verticalScrollBar()->setValue(state->TopIndex);
    int wanted = state->Selected ? state->Selected->Count() : 0;
    for (int r = 0; r < count && wanted > 0; ++r) {
        ComPtr<IInterface> e = GetElementAt(r);
        for (int k = 0; k < state->Selected->Count(); ++k)
            if (SameObject(state->Selected->Get(k).get(), e.get())) {
                selectionModel()->select(m_model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
                --wanted;
                break;
            }
    }
    if (state->FocusedIndex >= 0 && state->FocusedIndex < count)
        selectionModel()->setCurrentIndex(m_model->index(state->FocusedIndex, 0), QItemSelectionModel::NoUpdate);
}

// --- selection change -----------------------------------------------------------------

void TCellView::selectionChanged2()
{
    if (m_restoring || !m_viewWindow) {
        if (!m_restoring) Q_EMIT selectionChangedByUser();
        return;
    }
    const int focused = ItemIndex();
    if (ComPtr<IRoute> aux = m_viewWindow->GetAuxHistory())
        if (ComPtr<IInterface> e = GetElementAt(focused)) aux->Add(e.get());
    const int count = GetItemCount();
    const int selected = SelectedCount();
    if (selected == 0) m_viewWindow->SetStatusText(Format(QStringLiteral("%d条纪录"), {count}));
    else if (selected == 1) m_viewWindow->SetStatusText(Format(QStringLiteral("第%d条/共%d条"), {focused + 1, count}));
    else m_viewWindow->SetStatusText(Format(QStringLiteral("%d条纪录被选择/%d"), {selected, count}));
    if (!m_bkImgURL.isEmpty()) SetBKImgURL(QString());
    Q_EMIT selectionChangedByUser();
}

// --- context menu and filters ---------------------------------------------------------

int TCellView::GetContextMenuItems(const QPoint& point, TMenuItemDynArray& items)
{
    if (!m_cellSet) return 1;
    ComPtr<ICellSet> set = m_cellSet;
    const TNotifyEvent reload = [view = QPointer<TCellView>(this)] {
        if (view) view->Reload();
    };
    // Above the rows: the column menu.
    const int headerHeight = clientTop();
    if (point.y() < headerHeight) {
        ComPtr<IColumnsAble> columns = set->GetColumnsAble();
        if (!columns) return 1;
        columns->BuildColumnMenu(items, reload);
        return 0;
    }
    auto setItems = [&](TMenuItemDynArray& out) {
        ComPtr<IContextMenuAble> menu = query<IContextMenuAble>(set);
        if (!menu) return 1;
        return menu->GetMenuItems(out, ICellView::IID, reload);
    };
    const QPoint inRows = point - QPoint(0, headerHeight);
    const QModelIndex hit = indexAt(inRows);
    if (!hit.isValid() || hit.row() >= GetItemCount()) return setItems(items);

    if (SelectedCount() >= 2) {
        if (!m_program) return 1;
        ComPtr<IInterface> range = m_program->CreateSelectedRange(GetSelectedElements().get(),
                                                                  set->GetColumnsAble().get());
        ComPtr<IContextMenuAble> rangeMenu = query<IContextMenuAble>(range);
        TMenuItemDynArray rangeItems;
        if (!rangeMenu || rangeMenu->GetMenuItems(rangeItems, TGUID(), reload) != 0) return 1;
        QPointer<TCellView> view(this);
        TMenuItem only;
        only.Caption = QStringLiteral("按选定内容筛选(&S)");
        only.OnClick = [view](TMenuItem&) {
            if (!view || !view->m_program || !view->m_viewWindow) return;
            ComPtr<IInterface> r = view->m_program->CreateSelectedRange(
                view->GetSelectedElements().get(), view->m_cellSet->GetColumnsAble().get());
            if (ComPtr<IRoute> history = view->m_viewWindow->GetHistory()) history->Add(r.get());
        };
        TMenuItem except;
        except.Caption = QStringLiteral("内容排除筛选(&X)");
        except.OnClick = [view](TMenuItem&) {
            if (!view || !view->m_program || !view->m_viewWindow) return;
            ComPtr<IInterface> r = view->m_program->CreateSelectedRange(
                view->GetUnselectedElements().get(), view->m_cellSet->GetColumnsAble().get());
            if (ComPtr<IRoute> history = view->m_viewWindow->GetHistory()) history->Add(r.get());
        };
        items << only << except << TMenuItem::separator() << rangeItems;
        return 0;
    }

    const int c = hit.column();
    const int r = hit.row();
    // On the row's picture: the row element's own items.
    if (c == 0 && m_imageListManager && IconRect(visualRect(hit)).contains(inRows)) {
        ComPtr<IContextMenuAble> menu = query<IContextMenuAble>(GetElementAt(r));
        if (!menu || menu->GetMenuItems(items, IPriorityListItem::IID, reload) != 0 || items.isEmpty()) return 1;
        return 0;
    }
    // On a cell: the filter items of the cell, then the set's own.
    QPointer<TCellView> view(this);
    AppendCellFilterItems(set.get(), c, r, [view](const TCellsetFilterData& data) {
        if (view) view->Filter(data);
    }, items);
    if (m_rowCommands) {
        TMenuItemDynArray row;
        rowCommandItems(r, row);
        if (!row.isEmpty()) items << TMenuItem::separator() << row;
    }
    TMenuItemDynArray own;
    if (setItems(own) == 0 && !own.isEmpty()) items << TMenuItem::separator() << own;
    return 0;
}

void TCellView::rowCommandItems(int r, TMenuItemDynArray& items)
{
    ComPtr<IInterface> element = GetElementAt(r);
    if (!element) return;
    QPointer<TCellView> view(this);
    // Reached from the row's own menu, the row is the focused one.
    TMenuItem open;
    open.Caption = QStringLiteral("打开(&O)");
    open.Name = QString::fromLatin1(kRowOpen);
    open.Enabled = Supports<IViewElement>(element) || Supports<IShortCutElement>(element);
    open.OnClick = [view, r](TMenuItem&) {
        if (!view) return;
        view->SetItemIndex(r);
        Q_EMIT view->rowOpenRequested();
    };
    items << open;
    ComPtr<IContextMenuAble> menu = query<IContextMenuAble>(element);
    TMenuItemDynArray own;
    const TNotifyEvent reload = [view] {
        if (view) view->Reload();
    };
    if (menu && menu->GetMenuItems(own, IPriorityListItem::IID, reload) == 0 && !own.isEmpty())
        items << TMenuItem::separator() << own;
}

bool TCellView::RunRowCommand(const QString& name)
{
    const int r = ItemIndex();
    if (r < 0 || r >= GetItemCount()) return false;
    TMenuItemDynArray items;
    rowCommandItems(r, items);
    for (TMenuItem& item : items) {
        if (item.Name != name) continue;
        if (!item.Enabled || !item.OnClick) return false;
        item.OnClick(item);
        return true;
    }
    return false;
}

void TCellView::AppendCellFilterItems(ICellSet* set, int c, int r,
                                      const std::function<void(const TCellsetFilterData&)>& run,
                                      TMenuItemDynArray& items)
{
    TCellsetFilterData base;
    base.Column = c;
    set->GetCellValue(c, r, base.Value);
    base.CellFlags = set->GetCellFlags(c, r);
    auto filterItem = [run](const QString& caption, TCellsetFilterData data) {
        TMenuItem item;
        item.Caption = caption;
        item.OnClick = [run, data](TMenuItem&) { run(data); };
        return item;
    };
    TCellsetFilterData equal = base;
    equal.Kind = fkEqual;
    TCellsetFilterData notEqual = base;
    notEqual.Kind = fkNotEqual;
    items << filterItem(QStringLiteral("按选定内容筛选(&S)"), equal)
          << filterItem(QStringLiteral("内容排除筛选(&X)"), notEqual);
    // The typed condition under the column's caption.
    TMenuItem edit;
    edit.Name = QString::fromLatin1(kMenuEditItemName);
    if (ComPtr<IColumnsAble> columns = set->GetColumnsAble()) edit.Caption = columns->GetColumnCaption(c);
    edit.Hint = VarToStr(base.Value);
    edit.OnClick = [run, base](TMenuItem& sender) {
        TCellsetFilterData typed = base;
        ParseFilterCondition(sender.Hint, typed.CellFlags, typed);
        run(typed);
    };
    items << edit;
    const quint32 flags = base.CellFlags;
    if (flags & (CellFlags::Money | CellFlags::Number)) {
        const QString text = FormatCellValue(flags, base.Value);
        TCellsetFilterData ge = base;
        ge.Kind = fkGreaterEqual;
        TCellsetFilterData le = base;
        le.Kind = fkLessEqual;
        items << filterItem(Format(QStringLiteral(">= %s"), {text}), ge)
              << filterItem(Format(QStringLiteral("<= %s"), {text}), le);
    } else if ((flags & CellFlags::DateTime) && base.Value.type() == VarType::Date) {
        // The whole calendar month of the value, as every month range of
        // the program: no local zone asked, so a month whose first midnight
        // the zone skips still starts at 00:00.
        const QDate day = toQDate(base.Value.toDateTime());
        const TDateRange range = GetMonthRange(base.Value.toDateTime());
        TCellsetFilterData in = base;
        in.Low = Variant(range.Begin);
        in.High = Variant(range.End);
        in.Kind = fkBetween;
        TCellsetFilterData out = in;
        out.Kind = fkNotBetween;
        const QString month = Format(QStringLiteral("%d年%d月"), {day.year(), day.month()});
        items << filterItem(Format(QStringLiteral("=  %s"), {month}), in)
              << filterItem(Format(QStringLiteral("<>%s"), {month}), out);
    } else if ((flags & CellFlags::Boolean) && base.Value.type() == VarType::Boolean) {
        TCellsetFilterData yes = base;
        yes.Value = Variant(true);
        TCellsetFilterData no = base;
        no.Value = Variant(false);
        items << filterItem(QStringLiteral("= 是(True)"), yes) << filterItem(QStringLiteral("= 否(False)"), no);
    } else if ((flags & CellFlags::MultiLine) && (flags & LineFilters)) {
        // Up to three lines of the rich value, each as its own condition.
        set->GetRichCellValue(c, r, base.RichValue);
        const QStringList lines = SplitLines(VarToStr(base.RichValue), QStringLiteral("\r\n"));
        for (int k = 0; k < lines.size() && k < 3; ++k) {
            TCellsetFilterData line = base;
            line.Value = Variant(lines.at(k));
            line.Kind = fkEqual;
            items << filterItem(Format(QStringLiteral("=  %s"), {lines.at(k)}), line);
        }
    }
}

void TCellView::Filter(const TCellsetFilterData& filter)
{
    if (!m_cellSet) return;
    m_filterData = filter;
    RunFilter(m_cellSet.get(), m_viewWindow.get(), filter,
              [this](const QString& key) { widthsOf(key, true)->Widths = GetColumnWidths(); });
}

void TCellView::RunFilter(ICellSet* set, IViewWindow* window, const TCellsetFilterData& filter,
                          const std::function<void(const QString& key)>& keepWidths)
{
    ComPtr<ICellsetFunc> func = set ? set->GetCellsetFunc() : nullptr;
    if (!func) return;
    ComPtr<IProgressTaskCallback> progress = window ? window->GetProgressCallback() : nullptr;
    if (!cellViewWholeList(set, progress.get())) return;
    ComPtr<IInterface> result;
    try {
        func->Filter(filter, progress.get(), result);
    } catch (const Exception&) {
        return;
    }
    if (!result) return;
    // The filtered list opens with the widths the user sees now.
    if (ComPtr<ICellSet> resultSet = query<ICellSet>(result))
        if (ComPtr<IColumnsAble> columns = resultSet->GetColumnsAble()) keepWidths(columns->GetOptionKey());
    if (window)
        if (ComPtr<IRoute> history = window->GetHistory()) history->Add(result.get());
}

// --- cell texts -----------------------------------------------------------------------

QString TCellView::FormatCellValue(quint32 flags, const Variant& value)
{
    try {
        if (flags & CellFlags::Number) return ::FormatCellValue(flags & (CellFlags::Number | CellFlags::Percent), value);
        if (flags & CellFlags::Money) return ::FormatCellValue(CellFlags::Money, value);
        if (flags & CellFlags::MultiLine) return VarToStr(value);
        if (flags & CellFlags::DateTime) {
            if (value.type() == VarType::Date && value.toDouble() == 0) return QString();
            return VarToStr(value);
        }
        if (flags & CellFlags::Concealed) return QStringLiteral("***");
        return VarToStr(value);
    } catch (const Exception&) {
        return QString();
    }
}

// --- background picture and hot cells -----------------------------------------------

void TCellView::SetBKImgURL(const QString& url)
{
    if (url == m_bkImgURL) return;
    QImage picture;
    if (!url.isEmpty()) {
        QString path = reslib::ResolveResUrl(url);
        if (path.isEmpty()) path = url.startsWith(QLatin1String("file:")) ? QUrl(url).toLocalFile() : url;
        if (!picture.load(path)) {
            // A picture the control cannot show is not kept.
            m_bkImgURL.clear();
            m_bkImage = QImage();
            viewport()->update();
            return;
        }
    }
    m_bkImgURL = url;
    m_bkImage = picture;
    // Near the bottom right corner; below the rows the list shows when it
    // is scrolled, in step with how far down it is.
    const int top = GetItemCount() > 0 ? qMax(0, rowAt(0)) : -1;
    const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
    const int visible = qMax(1, viewport()->height() / rowHeight);
    m_bkOffset = QPoint(95, top < 0 ? 95 : 90 + top * 100 / visible);
    viewport()->update();
}

QRect TCellView::IconRect(const QRect& cell) const
{
    const int side = iconSize().width();
    return QRect(cell.left() + 2, cell.top() + (cell.height() - side) / 2, side, side);
}

QImage TCellView::ImageOf(IInterface* element) const
{
    if (!m_imageListManager || !element) return QImage();
    const int i = m_imageListManager->GetImageIndex(element);
    const QList<QImage> strip = m_imageListManager->GetImageList();
    return i >= 0 && i < strip.size() ? strip.at(i) : QImage();
}

struct TCellView::TPaintedRow {
    // The set's rows, taken at the paint's first cell.
    ComPtr<IInterfaceList> items;
    int count = -1;
    int row = -1;
    ComPtr<IInterface> element;
    std::vector<quint32> flags;
    std::vector<Variant> values;
};

void TCellView::readRow(TPaintedRow& painted, int row)
{
    const int columns = m_model->Count();
    painted.row = row;
    painted.element = painted.items->Get(row);
    painted.flags.assign(size_t(columns), 0);
    painted.values.assign(size_t(columns), Variant());
    try {
        m_cellSet->GetRowCells(row, columns, painted.flags.data(), painted.values.data());
        return;
    } catch (const Exception&) {
    }
    // A row that fails to answer is read cell by cell: a cell that fails
    // paints empty, the others as they are.
    for (int c = 0; c < columns; ++c) readOneCell(c, row, painted.flags[size_t(c)], painted.values[size_t(c)]);
}

void TCellView::readOneCell(int column, int row, quint32& flags, Variant& value)
{
    try {
        flags = m_cellSet->GetCellFlags(column, row);
        value = Variant();
        m_cellSet->GetCellValue(column, row, value);
    } catch (const Exception&) {
        flags = 0;
        value = Variant();
    }
}

bool TCellView::ReadCell(int column, int row, quint32& flags, Variant& value, ComPtr<IInterface>* element)
{
    if (!m_cellSet || row < 0) return false;
    TPaintedRow* painted = m_paintedRow.get();
    if (!painted) {
        ComPtr<IInterfaceList> items = m_cellSet->GetItems();
        if (!items || row >= items->Count()) return false;
        readOneCell(column, row, flags, value);
        if (element) *element = items->Get(row);
        return true;
    }
    // Each cell's own reads looked the row up anew, four times: a fifth of
    // a screen's paint.
    if (painted->count < 0) {
        painted->items = m_cellSet->GetItems();
        painted->count = painted->items ? painted->items->Count() : 0;
    }
    if (row >= painted->count || column < 0 || column >= m_model->Count()) return false;
    if (painted->row != row) readRow(*painted, row);
    flags = painted->flags[size_t(column)];
    value = painted->values[size_t(column)];
    if (element) *element = painted->element;
    return true;
}

QRect TCellView::cellTextRect(int column, int row)
{
    const QModelIndex index = m_model->index(row, column);
    quint32 flags = 0;
    Variant value;
    if (m_cellSet) {
        flags = m_cellSet->GetCellFlags(column, row);
        m_cellSet->GetCellValue(column, row, value);
    }
    return CellTextRect(fontMetrics(), visualRect(index), FormatCellValue(flags, value), flags);
}

THotState TCellView::HotStateOf(int column, int row, quint32 flags) const
{
    const bool hot = m_hotActive && m_hotCell == QPoint(column, row);
    if (flags & LinkCell) return hot ? (m_pressed ? hsLinkPressed : hsLinkHover) : hsLinkIdle;
    if (flags & ButtonCell) return hot ? (m_pressed ? hsButtonPressed : hsButtonHover) : hsButtonIdle;
    return hsNone;
}

void TCellView::invalidateCell(const QPoint& cell)
{
    if (cell.x() < 0 || cell.y() < 0) return;
    viewport()->update(visualRect(m_model->index(cell.y(), cell.x())));
}

void TCellView::updateHot(const QPoint& pos)
{
    m_lastPointer = pos;
    const QModelIndex index = indexAt(pos);
    if (!m_cellSet || !index.isValid() || index.row() >= GetItemCount()) {
        // Off the rows nothing is hot: a click there must not open a link.
        if (m_hotActive) invalidateCell(m_hotCell);
        m_hotActive = false;
        m_pressed = false;
        m_hotCell = QPoint(-1, -1);
        viewport()->unsetCursor();
        return;
    }
    const QPoint cell(index.column(), index.row());
    if (cell != m_hotCell) {
        m_pressed = false;
        m_hotActive = false;
        invalidateCell(m_hotCell);
        invalidateCell(cell);
        m_hotCell = cell;
    }
    // Only cells after the first column react to the pointer.
    bool inside = false;
    if (index.column() > 0) {
        try {
            const quint32 flags = m_cellSet->GetCellFlags(index.column(), index.row());
            if (flags & LinkCell) inside = cellTextRect(index.column(), index.row()).contains(pos);
            else if (flags & ButtonCell) inside = CellButtonRect(visualRect(index)).contains(pos);
        } catch (const Exception&) {
            inside = false;
        }
    }
    if (inside) viewport()->setCursor(Qt::PointingHandCursor);
    else viewport()->unsetCursor();
    if (inside != m_hotActive) {
        m_hotActive = inside;
        if (!inside) m_pressed = false;
        invalidateCell(cell);
    }
}

void TCellView::mouseMoveEvent(QMouseEvent* event)
{
    updateHot(event->position().toPoint());
    QTableView::mouseMoveEvent(event);
}

void TCellView::mousePressEvent(QMouseEvent* event)
{
    updateHot(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        if (m_hotActive) invalidateCell(m_hotCell);
    }
    QTableView::mousePressEvent(event);
}

void TCellView::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasHot = m_hotActive && m_pressed && event->button() == Qt::LeftButton;
    const QPoint cell = m_hotCell;
    m_pressed = false;
    QTableView::mouseReleaseEvent(event);
    if (!wasHot || !m_cellSet) return;
    invalidateCell(cell);
    quint32 flags = 0;
    try {
        flags = m_cellSet->GetCellFlags(cell.x(), cell.y());
    } catch (const Exception&) {
        return;
    }
    if (flags & LinkCell) Q_EMIT linkCellClicked(cell.x(), cell.y());
    else if (flags & ButtonCell) Q_EMIT buttonCellClicked(cell.x(), cell.y());
}

void TCellView::startDrag(Qt::DropActions)
{
    // The rows are elements, not model items: the owner builds the data.
    if (MultiSelect() && ItemIndex() >= 0) Q_EMIT mouseDropDrag();
}

void TCellView::leaveEvent(QEvent* event)
{
    if (m_hotActive) invalidateCell(m_hotCell);
    m_hotActive = false;
    m_pressed = false;
    m_hotCell = QPoint(-1, -1);
    QTableView::leaveEvent(event);
}

bool TCellView::viewportEvent(QEvent* event)
{
    const bool handled = QTableView::viewportEvent(event);
    if (event->type() == QEvent::Resize) fitColumns();
    return handled;
}

// --- pop-up menus ---------------------------------------------------------------------

int TCellView::clientTop() const
{
    // Without columns the header is taken as 16 pixels high.
    return m_model->Count() > 0 ? horizontalHeader()->height() : 16;
}

QMenu* TCellView::PopupContextMenu(const QPoint& point, const QPoint& globalPos)
{
    TMenuItemDynArray items;
    if (GetContextMenuItems(point, items) != 0 || items.isEmpty()) return nullptr;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PpmCellView"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AddMenuItems(menu, items);
    menu->popup(globalPos);
    return menu;
}

void TCellView::contextMenuEvent(QContextMenuEvent* event)
{
    // The rows' point counts from the top of the header, as the menu's
    // point does.
    QPoint pos = event->pos();
    QPoint global = event->globalPos();
    // From the keyboard (the menu key, Shift+F10) the menu is the focused
    // row's, shown at that row.
    if (event->reason() == QContextMenuEvent::Keyboard && currentIndex().isValid()) {
        pos = visualRect(currentIndex()).center();
        global = viewport()->mapToGlobal(pos);
    }
    const QPoint client = pos + QPoint(0, clientTop());
    if (PopupContextMenu(client, global)) event->accept();
    else event->ignore();
}

void TCellView::paintEvent(QPaintEvent* event)
{
    if (!m_bkImage.isNull()) {
        QPainter painter(viewport());
        if (m_cellSet && GetItemCount() == 0) painter.fillRect(viewport()->rect(), viewport()->palette().brush(QPalette::Base));
        const QSize room = viewport()->size() - m_bkImage.size();
        painter.drawImage(QPoint(room.width() * m_bkOffset.x() / 100, room.height() * m_bkOffset.y() / 100), m_bkImage);
    }
    // An empty set shows a line of text instead of an empty grid.
    if (m_cellSet && GetItemCount() == 0) {
        QPainter painter(viewport());
        if (m_bkImage.isNull()) painter.fillRect(viewport()->rect(), viewport()->palette().brush(QPalette::Base));
        QRect r = viewport()->rect();
        r.setTop(60);
        painter.drawText(r, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, EmptyText());
        return;
    }
    {
        m_paintedRow = std::make_unique<TPaintedRow>();
        const auto painted = qScopeGuard([this] { m_paintedRow.reset(); });
        QTableView::paintEvent(event);
    }
    paintGrid(event->region());
    // A list read in steps takes its first step once its rows were painted.
    if (ComPtr<IStepwiseRead> reading = query<IStepwiseRead>(m_cellSet ? m_cellSet->GetSynchronization() : nullptr))
        reading->ScreenPainted();
}

void TCellView::paintGrid(const QRegion& region)
{
    // The lines the table draws, where it draws them: below each row and
    // right of each column, across each rectangle of the region up to the
    // last row's and column's line. The table draws each with a one-pixel
    // pen, pixel by pixel (a fifth of a screen's paint); at a whole-number
    // scale a line is the one-pixel rectangle filled, at any other the
    // table's own stroke.
    QHeaderView* across = horizontalHeader();
    QHeaderView* down = verticalHeader();
    if (across->count() == 0 || down->count() == 0) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool rightToLeft = isRightToLeft();
    QPainter painter(viewport());
    const QTransform scale = painter.deviceTransform();
    const bool wholeScale = scale.type() <= QTransform::TxScale && scale.m11() == std::floor(scale.m11()) &&
                            scale.m22() == std::floor(scale.m22()) && scale.dx() == std::floor(scale.dx()) &&
                            scale.dy() == std::floor(scale.dy());
    const QPen pen(colour, 1, Qt::SolidLine);
    painter.setPen(pen);
    auto line = [&](int x1, int y1, int x2, int y2) {
        if (wholeScale) painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), colour);
        else painter.drawLine(QLineF(x1, y1, x2, y2).translated(0.5, 0.5));
    };
    const int right = across->length() - across->offset() - (rightToLeft ? 0 : 1);
    const int bottom = down->length() - down->offset() - 1;
    for (QRect dirty : region) {
        dirty.setBottom(qMin(dirty.bottom(), bottom));
        if (rightToLeft) dirty.setLeft(qMax(dirty.left(), viewport()->width() - right));
        else dirty.setRight(qMin(dirty.right(), right));
        if (!dirty.isValid()) continue;
        int first = across->visualIndexAt(dirty.left());
        int last = across->visualIndexAt(dirty.right());
        if (rightToLeft) std::swap(first, last);
        if (first == -1) first = 0;
        if (last == -1) last = across->count() - 1;
        int lastRow = down->visualIndexAt(dirty.bottom());
        if (lastRow == -1) lastRow = down->count() - 1;
        const int firstRow = down->visualIndexAt(dirty.top());
        if (firstRow == -1 || firstRow > lastRow) continue;
        for (int visual = firstRow; visual <= lastRow; ++visual) {
            const int row = down->logicalIndex(visual);
            if (down->isSectionHidden(row)) continue;
            const int y = rowViewportPosition(row) + rowHeight(row) - 1;
            line(dirty.left(), y, dirty.right(), y);
        }
        for (int visual = first; visual <= last; ++visual) {
            const int column = across->logicalIndex(visual);
            if (across->isSectionHidden(column)) continue;
            int x = columnViewportPosition(column);
            if (!rightToLeft) x += columnWidth(column) - 1;
            line(x, dirty.top(), x, dirty.bottom());
        }
    }
}
