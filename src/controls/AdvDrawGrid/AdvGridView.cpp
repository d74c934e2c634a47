/*
 * Shows an ICellSet as a read-only table: the model supplies just counts and captions, the
 * delegate asks the set for flags and values while painting, and a strip below the rows draws the
 * row count and column sums. Grid coordinates count the header row and the number column, so data
 * starts at 1, while the set, the model and the emitted signals start at 0. SetCellSet saves the
 * outgoing set's position and widths, reshapes the model, then applies widths and position for the
 * new one. Selected rows live in m_selected, not in Qt's selection model. Pointer moves maintain
 * one hot cell, which decides link and button looks and whether a release is a click.
 */
#include "controls/AdvDrawGrid/AdvGridView.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "controls/AdvDrawGrid/AdvDrawGrid.h"
#include "controls/CellView/CellView.h"
#include "controls/CellView/MenuItems.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "core/InterfaceList.h"
#include "interfaces/Program.h"

namespace {

const QColor kSelectedRow(0xB6, 0xCA, 0xEA);
// This fill and the line colour below are repeated as #EFEBDE and #7E7D68 in the header style
// sheets of the constructor; change them together or the foot no longer matches the headers.
const QColor kViewFixed(0xEF, 0xEB, 0xDE);
const QColor kViewFixedLine(0x7E, 0x7D, 0x68);
// The bit in a column's first-row cell flags that gives the column a sum in the foot. One such
// visible column is enough for SetCellSet to show the strip.
constexpr quint32 kSummed = 0x04000000u;

// Whether two references name one set: the same object, or equal IDs.
bool sameSet(ICellSet* a, ICellSet* b)
{
    if (a == b) return true;
    if (!a || !b) return false;
    const TGUID id = a->GetID();
    // A null ID matches nothing, so two sets without an ID stay distinct unless they are the same
    // object.
    return !id.isNull() && id == b->GetID();
}

}  // namespace

// --- the model: shape and captions only; the cells come from the set when painted ---

class TGridViewModel : public QAbstractTableModel {
public:
    explicit TGridViewModel(TAdvGridView* grid) : QAbstractTableModel(grid), m_grid(grid) {}
    // m_rowCount includes the header row, which is no model row: a grid of 8 rows gives the model
    // 7. columnCount does the same for the column of row numbers.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_grid->m_rowCount - 1; }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_grid->m_colCount - 1;
    }
    QVariant data(const QModelIndex&, int) const override { return {}; }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        // Cells never edit; without a set none can become current.
        if (!m_grid->m_set || !index.isValid()) return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        if (role != Qt::DisplayRole) return {};
        if (orientation == Qt::Vertical) return QString::number(section + 1);
        if (!m_grid->m_set || section >= m_grid->visibleCount()) return QString();
        ComPtr<IColumnsAble> columns = m_grid->m_set->GetColumnsAble();
        return columns ? columns->GetColumnCaption(section) : QString();
    }
    void reshape()
    {
        // The model has no counts of its own; the grid has already changed them when this runs.
        // The reset makes the view ask for them again and forget its current index.
        beginResetModel();
        endResetModel();
    }

private:
    TAdvGridView* m_grid;
};

// --- cell painting: the selection colour, then the cell view's PaintCell ---

class TGridViewPainter : public QStyledItemDelegate {
public:
    explicit TGridViewPainter(TAdvGridView* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int col = index.column() + 1;
        const int row = index.row() + 1;
        // The background comes before the range test, so the blank row kept for an empty set is
        // painted too and leaves no stale pixels.
        painter->fillRect(option.rect, m_grid->IsRowSelected(row) ? kSelectedRow : QColor(Qt::white));
        ComPtr<ICellSet> set = m_grid->m_set;
        if (!set || row > m_grid->setRows() || col > m_grid->visibleCount()) return;
        quint32 flags = 0;
        Variant value;
        try {
            flags = set->GetCellFlags(col - 1, row - 1);
            set->GetCellValue(col - 1, row - 1, value);
        } catch (const Exception&) {
            // A row that fails to answer paints as an empty cell.
            flags = 0;
            // SetCellValue's target may have been filled partly before the exception, so the value
            // is dropped along with the flags.
            value = Variant();
        }
        painter->save();
        painter->setClipRect(option.rect);
        // Set again, the same font would be a new one whose font engines
        // each text looks up anew.
        if (!(painter->font() == option.font)) painter->setFont(option.font);
        PaintCell(*painter, option.rect, m_grid->HotStateOf(col, row, flags), value, flags, TCellLook::GridView);
        painter->restore();
    }

private:
    TAdvGridView* m_grid;
};

// --- the foot strip: the row count, then the summed columns ---

class TGridViewFoot : public QWidget {
public:
    explicit TGridViewFoot(TAdvGridView* grid) : QWidget(grid), m_grid(grid) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), kViewFixed);
        p.setPen(kViewFixedLine);
        p.drawLine(0, 0, width(), 0);
        // The strip spans the whole control, so columns start after the row numbers and the frame.
        // With the 42-pixel header and no frame x is 42, and the count gets the 40 pixels from 2
        // to 42.
        int x = m_grid->verticalHeader()->width() + m_grid->frameWidth();
        const int count = m_grid->m_colCount;
        // The count sits under the row numbers.
        p.setPen(Qt::black);
        p.drawText(QRect(2, 0, x - 2, height()), Qt::AlignCenter, m_grid->FootText(0));
        // Follows horizontal scrolling: with 150 pixels scrolled off, x goes from 42 to -108 and
        // each sum stays under its own column.
        x -= m_grid->horizontalHeader()->offset();
        for (int c = 1; c < count; ++c) {
            const int w = m_grid->columnWidth(c - 1);
            const QString text = m_grid->FootText(c);
            if (!text.isEmpty()) {
                // The flags of row 0 stand for the whole column here, as they do in FootText.
                const quint32 flags = m_grid->m_set ? m_grid->m_set->GetCellFlags(c - 1, 0) : 0;
                // The sign is read from the formatted text, so a change in how negative sums are
                // written would also change the colour.
                p.setPen(text.startsWith(QLatin1Char('-')) ? QColor(Qt::red) : QColor(Qt::black));
                const Qt::Alignment align = (flags & 0x60000000u) ? Qt::AlignRight | Qt::AlignVCenter
                                                                   : Qt::AlignLeft | Qt::AlignVCenter;
                p.drawText(QRect(x + 6, 0, w - 12, height()), int(align), text);
            }
            p.setPen(kViewFixedLine);
            p.drawLine(x + w - 1, 0, x + w - 1, height());
            x += w;
        }
    }

private:
    TAdvGridView* m_grid;
};

// --- the control ---

TAdvGridView::TAdvGridView(QWidget* parent) : QTableView(parent)
{
    m_model = new TGridViewModel(this);
    setModel(m_model);
    setItemDelegate(new TGridViewPainter(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own selection is off because whole rows are selected through m_selected, which the
    // delegate reads by way of IsRowSelected.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    // Scrolling per item makes the scroll bar values row and column indexes instead of pixels.
    // RestoreViewState relies on this when it sets them to top - 1 and left - 1.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    verticalHeader()->setFixedWidth(42);
    verticalHeader()->setHighlightSections(false);
    const QString fixed = QStringLiteral("QHeaderView::section { background: #EFEBDE; border: 0px; "
                                         "border-right: 1px solid #7E7D68; border-bottom: 1px solid #7E7D68; }");
    horizontalHeader()->setStyleSheet(fixed);
    verticalHeader()->setStyleSheet(fixed);
    setStyleSheet(QStringLiteral("QTableCornerButton::section { background: #EFEBDE; border: 0px; }"));
    setCornerButtonEnabled(false);
    m_foot = new TGridViewFoot(this);
    // The signal carries a zero-based section but neither modifiers nor a button, so the modifiers
    // are read from the application and the left button is passed in.
    connect(verticalHeader(), &QHeaderView::sectionPressed, this, [this](int section) {
        rowHeaderPress(section + 1, QApplication::keyboardModifiers(), Qt::LeftButton);
    });
    sizeGrid();
}

TAdvGridView::~TAdvGridView() = default;

void TAdvGridView::SetViewWindow(IViewWindow* window)
{
    m_window = window;
    // A null window clears m_window but leaves the program set earlier in place; SetProgram itself
    // refuses null by throwing.
    if (window) SetProgram(window->GetProgram().get());
}

void TAdvGridView::SetProgram(IProgram* program)
{
    if (!program) throw EAssertionFailed(QStringLiteral("Program 不能为空"));
    m_program = program;
}

int TAdvGridView::setRows() const
{
    if (!m_set) return 0;
    ComPtr<IInterfaceList> items = m_set->GetItems();
    return items ? items->Count() : 0;
}

int TAdvGridView::visibleCount() const
{
    if (!m_set) return 0;
    ComPtr<IColumnsAble> columns = m_set->GetColumnsAble();
    return columns ? columns->GetVisibleCount() : 0;
}

int TAdvGridView::RowCount() const { return m_rowCount; }
int TAdvGridView::ColCount() const { return m_colCount; }
// rowAt gives -1 when no row lies at the top edge, so the result is then 0. RestoreViewState turns
// such a saved 0 into 1; the same goes for LeftCol.
int TAdvGridView::TopRow() const { return rowAt(0) + 1; }
int TAdvGridView::LeftCol() const { return columnAt(0) + 1; }
QWidget* TAdvGridView::Foot() const { return m_foot; }

void TAdvGridView::sizeGrid()
{
    // The report's rows and no more: rows of nothing below them, numbered
    // as if they held something, would only be scrolled past.
    const int rows = qMax(2, setRows() + 1);
    const int cols = m_set ? qMax(visibleCount() + 1, 2) : 2;
    // The model is reset just when the shape changes. Callers that need a reset in any case set
    // m_rowCount to 0 first, which never equals the minimum of 2.
    if (rows != m_rowCount || cols != m_colCount) {
        m_rowCount = rows;
        m_colCount = cols;
        m_model->reshape();
    }
}

void TAdvGridView::SetCellSet(ICellSet* set)
{
    // Must come before m_set changes: the position and the column widths on screen still belong to
    // the outgoing set.
    if (m_set) SaveViewState();
    m_set = set;
    m_selected.clear();
    m_anchor = -1;
    m_hotCell = QPoint(-1, -1);
    m_hotActive = false;
    m_rowCount = 0;  // reshape whatever the new counts
    sizeGrid();
    if (m_set) {
        // Widths can be set only after sizeGrid has given the headers their new sections, and they
        // come before the position because the scroll ranges depend on them.
        applyWidths();
        RestoreViewState();
        bool foot = false;
        for (int i = 0, n = visibleCount(); i < n && !foot; ++i) foot = m_set->GetCellFlags(i, 0) & kSummed;
        if (foot != m_showFoot) {
            m_showFoot = foot;
            updateGeometries();
        }
    }
    viewport()->update();
    m_foot->update();
}

// Width for the zero-based column displayCol, where the first two columns gain extra room if few
// are visible. At a control width of 600 and a base of 64, a sole column gets 64 + 5 + 300 + 20 =
// 389, one of two gets 64 + 5 + 200 + 20 = 289, and one of three gets min(103, 219) + 20 = 123.
// The cap is half the control's width but not below 560, so 560 at a width of 800 and 600 at 1200.
int TAdvGridView::MeasuredColumnWidth(int displayCol, int visibleCount)
{
    int w = 64;
    if (ComPtr<ICellsetFunc> func = m_set ? m_set->GetCellsetFunc() : nullptr)
        w = func->CalcColumnWidth(font(), displayCol);
    const int controlWidth = width();
    if (displayCol <= 1) {
        w += 5;
        if (visibleCount == 1) w += controlWidth / 2;
        else if (visibleCount == 2) w += controlWidth / 3;
        else if (visibleCount == 3) w = qMin(int(w * 1.5), w + controlWidth / 4);
    }
    w += 20;
    return qMin(w, qMax(controlWidth / 2, 560));
}

void TAdvGridView::applyWidths()
{
    ComPtr<IColumnsAble> columns = m_set->GetColumnsAble();
    const int n = visibleCount();
    TWidths* remembered = columns ? widthsOf(columns->GetOptionKey(), false) : nullptr;
    // Remembered widths are used whole or not at all: with 5 stored and 6 columns visible, each
    // column is measured afresh, since the stored ones could belong to other columns. Widths go by
    // option key, so sets with the same key share them.
    const bool use = remembered && remembered->Widths.size() == n;
    for (int i = 0; i < n; ++i) setColumnWidth(i, use ? remembered->Widths.at(i) : MeasuredColumnWidth(i, n));
}

QList<int> TAdvGridView::currentWidths() const
{
    // The list gets one entry per visible column even if the set now has more than the grid was
    // sized for; those take the default size. applyWidths compares the list's length with that
    // same count.
    QList<int> widths;
    for (int i = 0, n = visibleCount(); i < n; ++i)
        widths << (i < m_colCount - 1 ? columnWidth(i) : horizontalHeader()->defaultSectionSize());
    return widths;
}

// Finds the state by sameSet, so a new object with the same ID gets the old position back. The
// result is null when nothing is stored and create is false.
TAdvGridView::TViewState* TAdvGridView::stateOf(ICellSet* set, bool create)
{
    for (auto& s : m_states)
        if (sameSet(s->Set.get(), set)) return s.get();
    if (!create) return nullptr;
    m_states.push_back(std::make_unique<TViewState>());
    m_states.back()->Set = set;
    return m_states.back().get();
}

TAdvGridView::TWidths* TAdvGridView::widthsOf(const QString& key, bool create)
{
    for (auto& w : m_widths)
        if (w->Key == key) return w.get();
    if (!create) return nullptr;
    // Entries are allocated one by one, so a pointer handed out earlier stays valid when the
    // vector grows.
    m_widths.push_back(std::make_unique<TWidths>());
    m_widths.back()->Key = key;
    return m_widths.back().get();
}

void TAdvGridView::SaveViewState()
{
    if (!m_set) return;
    TViewState* state = stateOf(m_set.get(), true);
    state->LeftCol = LeftCol();
    state->TopRow = TopRow();
    state->Col = m_col;
    state->Row = m_row;
    if (ComPtr<IColumnsAble> columns = m_set->GetColumnsAble())
        widthsOf(columns->GetOptionKey(), true)->Widths = currentWidths();
}

void TAdvGridView::RestoreViewState()
{
    if (!m_set) return;
    // A saved index outside the new shape goes back to 1, not to the nearest row: with m_rowCount
    // 9, a saved row 12 becomes 1 and a saved row 8 stays 8.
    auto fit = [](int v, int count) { return v >= 1 && v < count ? v : 1; };
    TViewState* state = stateOf(m_set.get(), false);
    const int top = state ? fit(state->TopRow, m_rowCount) : 1;
    const int left = state ? fit(state->LeftCol, m_colCount) : 1;
    // Both are set here directly, because currentChanged will not run if the index below is
    // refused or is already current.
    m_row = state ? fit(state->Row, m_rowCount) : 1;
    m_col = state ? fit(state->Col, m_colCount) : 1;
    // The scroll ranges of the new shape first, else the top row is clamped.
    updateGeometries();
    verticalScrollBar()->setValue(top - 1);
    horizontalScrollBar()->setValue(left - 1);
    setCurrentIndex(m_model->index(m_row - 1, m_col - 1));
}

bool TAdvGridView::SetCurrentCell(int col, int row)
{
    // Both counts include the fixed row or column, so the upper bounds are exclusive: with
    // m_colCount 4 the columns 1 to 3 are accepted. m_col and m_row follow through currentChanged,
    // not here.
    if (!m_set || col < 1 || row < 1 || col >= m_colCount || row >= m_rowCount) return false;
    setCurrentIndex(m_model->index(row - 1, col - 1));
    return true;
}

void TAdvGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // An invalid index leaves m_col and m_row on the last real cell.
    if (current.isValid()) {
        m_col = current.column() + 1;
        m_row = current.row() + 1;
    }
}

QRect TAdvGridView::CellRect(int col, int row) const
{
    const QRect r = visualRect(m_model->index(row - 1, col - 1));
    // visualRect answers in viewport coordinates; the shift turns them into the control's own,
    // past the headers.
    return r.translated(viewport()->pos());
}

QString TAdvGridView::FootText(int col) const
{
    if (!m_set) return QString();
    if (col == 0) return Format(QStringLiteral("计%d项"), {setRows()});
    if (col >= m_colCount || !(m_set->GetCellFlags(col - 1, 0) & kSummed)) return QString();
    ComPtr<ICellsetFunc> func = m_set->GetCellsetFunc();
    if (!func) return QString();
    Variant sum;
    try {
        func->SumColumn(0, col - 1, sum, nullptr);
    } catch (const Exception&) {
        // This runs inside the foot's paint event, so a sum that fails leaves its place empty
        // instead of letting the exception out through Qt.
        return QString();
    }
    return TAdvDrawGrid::FormatFootValue(sum, m_set->GetCellFlags(col - 1, 0));
}

void TAdvGridView::updateGeometries()
{
    QTableView::updateGeometries();
    if (!m_foot) return;  // while the base class builds the control
    // The table sets the margins of its headers; the foot takes its room
    // below the rows.
    const int foot = m_showFoot ? m_rowHeight : 0;
    // The margins are read back after the base class has set them for the headers, and only the
    // bottom one is changed.
    QMargins margins = viewportMargins();
    if (margins.bottom() != foot) {
        margins.setBottom(foot);
        setViewportMargins(margins);
    }
    m_foot->setVisible(m_showFoot);
    if (m_showFoot) {
        const QRect vp = viewport()->geometry();
        m_foot->setGeometry(0, vp.bottom() + 1, width(), foot);
        m_foot->update();
    }
}

void TAdvGridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // A resize also rereads the set's counts; sizeGrid does nothing when they are unchanged.
    if (m_model) sizeGrid();
}

// --- row selection ---

void TAdvGridView::SelectAllRows()
{
    m_selected.clear();
    for (int r = 1; r <= setRows(); ++r) m_selected << r;
    viewport()->update();
}

void TAdvGridView::SelectSingleRow(int row)
{
    m_selected = {row};
    m_anchor = row;
    viewport()->update();
}

void TAdvGridView::ToggleRowSelection(int row)
{
    const int at = m_selected.indexOf(row);
    // The slot stays in the list as -1, so the length of m_selected is not the number of selected
    // rows. Readers skip entries below 1, as HasRowSelection and GetSelectedElements do.
    if (at >= 0) m_selected[at] = -1;  // a free slot
    else m_selected << row;
    m_anchor = row;
    viewport()->update();
}

void TAdvGridView::SelectRowRange(int row)
{
    // The anchor is the row last clicked singly or toggled, or the current row if there is none.
    // It stays put, so a further range pivots on the same row: from anchor 5, row 3 gives 5, 4, 3
    // and then row 7 gives 5, 6, 7.
    if (m_anchor < 1) m_anchor = m_row;
    m_selected.clear();
    // The step must point towards row, since the loop ends only on reaching it exactly.
    const int step = row >= m_anchor ? 1 : -1;
    for (int r = m_anchor;; r += step) {
        m_selected << r;
        if (r == row) break;
    }
    viewport()->update();
}

void TAdvGridView::ClearRowSelection()
{
    if (m_selected.isEmpty()) return;
    m_selected.clear();
    viewport()->update();
}

bool TAdvGridView::IsRowSelected(int row) const { return row >= 1 && m_selected.contains(row); }

bool TAdvGridView::HasRowSelection() const
{
    for (int r : m_selected)
        if (r >= 1) return true;
    return false;
}

ComPtr<IInterfaceList> TAdvGridView::GetSelectedElements()
{
    ComPtr<IInterfaceList> out = NewInterfaceList();
    ComPtr<IInterfaceList> items = m_set ? m_set->GetItems() : nullptr;
    if (!items) return out;
    // Elements come in the order the rows were selected, not in grid order. The upper bound drops
    // rows that the set no longer has.
    for (int r : m_selected)
        if (r >= 1 && r <= items->Count()) out->Add(items->Get(r - 1).get());
    return out;
}

ComPtr<IInterface> TAdvGridView::GetFocusedElement()
{
    ComPtr<IInterfaceList> items = m_set ? m_set->GetItems() : nullptr;
    if (!items || m_row < 1 || m_row > items->Count()) return nullptr;
    return items->Get(m_row - 1);
}

void TAdvGridView::rowHeaderPress(int row, Qt::KeyboardModifiers mods, Qt::MouseButton button)
{
    if (!m_set) return;
    SetCurrentCell(qMax(1, m_col), row);
    if (button == Qt::LeftButton && (mods & Qt::ControlModifier)) ToggleRowSelection(row);
    else if (button == Qt::LeftButton && (mods & Qt::ShiftModifier)) SelectRowRange(row);
    else SelectSingleRow(row);
}

// --- the pointer: presses, hot cells, hints ---

QPoint TAdvGridView::cellAt(const QPoint& p) const
{
    const int c = columnAt(p.x());
    const int r = rowAt(p.y());
    if (c < 0 || r < 0) return QPoint(-1, -1);
    return QPoint(c + 1, r + 1);
}

THotState TAdvGridView::HotStateOf(int col, int row, quint32 flags) const
{
    // Being in the hot cell is not enough: m_hotActive also needs the pointer on the link's text
    // or the button itself. A cell with both bits counts as a link.
    const bool hot = QPoint(col, row) == m_hotCell && m_hotActive;
    if (flags & CellViewBits::LinkCell) return hot ? (m_pressed ? hsLinkPressed : hsLinkHover) : hsLinkIdle;
    if (flags & CellViewBits::ButtonCell) return hot ? (m_pressed ? hsButtonPressed : hsButtonHover) : hsButtonIdle;
    return hsNone;
}

void TAdvGridView::invalidateCell(const QPoint& cell)
{
    if (cell.x() >= 1 && cell.y() >= 1) viewport()->update(visualRect(m_model->index(cell.y() - 1, cell.x() - 1)));
}

void TAdvGridView::updateHot(const QPoint& p)
{
    m_lastPos = p;
    const QPoint cell = cellAt(p);
    if (cell != m_hotCell) {
        // Leaving the cell cancels the press, so a button pressed in one cell and released in
        // another is no click. The old cell is repainted before m_hotCell is overwritten.
        m_pressed = false;
        m_hotActive = false;
        invalidateCell(m_hotCell);
        m_hotCell = cell;
    }
    bool inside = false;
    if (m_set && cell.x() >= 1 && cell.x() < m_colCount && cell.y() >= 1 && cell.y() <= setRows()) {
        const quint32 flags = m_set->GetCellFlags(cell.x() - 1, cell.y() - 1);
        const QRect rect = visualRect(m_model->index(cell.y() - 1, cell.x() - 1));
        if (flags & CellViewBits::LinkCell) {
            Variant value;
            m_set->GetCellValue(cell.x() - 1, cell.y() - 1, value);
            // The link is live just over its text, so the value is fetched and formatted to
            // measure it; the blank rest of the cell stays inactive.
            inside = CellTextRect(viewport()->fontMetrics(), rect, TCellView::FormatCellValue(flags, value), flags)
                         .contains(p);
        } else if (flags & CellViewBits::ButtonCell) {
            inside = CellButtonRect(rect).contains(p);
        }
    }
    if (inside != m_hotActive) {
        m_hotActive = inside;
        if (!inside) m_pressed = false;
        invalidateCell(cell);
    }
    viewport()->setCursor(inside ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TAdvGridView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = true;
    const QPoint cell = cellAt(event->position().toPoint());
    // A right press on a selected row keeps the selection and skips the base class, so that the
    // context menu can act on the selected rows.
    const bool rightOnSelected = event->button() == Qt::RightButton && IsRowSelected(cell.y());
    if (m_set && cell.x() >= 1 && !rightOnSelected) {
        ClearRowSelection();
        SetCurrentCell(cell.x(), cell.y());
    }
    m_dragging = event->button() == Qt::LeftButton && HasRowSelection();
    invalidateCell(m_hotCell);
    if (!rightOnSelected) QTableView::mousePressEvent(event);
}

void TAdvGridView::mouseMoveEvent(QMouseEvent* event)
{
    updateHot(event->position().toPoint());
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        const QPoint cell = cellAt(event->position().toPoint());
        if (cell.y() >= 1) SelectRowRange(cell.y());
    }
    QTableView::mouseMoveEvent(event);
}

void TAdvGridView::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    const QPoint cell = cellAt(event->position().toPoint());
    // Worked out before the flags below are cleared. m_hotActive is set by updateHot for data
    // cells only, which keeps the blank row from counting as clicked.
    const bool clicked = m_pressed && m_hotActive && cell == m_hotCell && event->button() == Qt::LeftButton;
    m_pressed = false;
    m_dragging = false;
    invalidateCell(m_hotCell);
    if (!clicked || !m_set) return;
    const quint32 flags = m_set->GetCellFlags(cell.x() - 1, cell.y() - 1);
    if (flags & CellViewBits::LinkCell) emit linkCellClicked(cell.x() - 1, cell.y() - 1);
    else if (flags & CellViewBits::ButtonCell) emit buttonCellClicked(cell.x() - 1, cell.y() - 1);
}

bool TAdvGridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QPoint cell = cellAt(help->pos());
        QString hint;
        // The callback gets coordinates counted from 0, and a hint left empty hides the tooltip.
        if (m_set && OnCalcCellHintEvent && cell.x() >= 1 && cell.x() < m_colCount && cell.y() >= 1)
            OnCalcCellHintEvent(cell.x() - 1, cell.y() - 1, m_set.get(), hint);
        if (hint.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), hint, viewport());
        return true;
    }
    if (event->type() == QEvent::Leave) {
        invalidateCell(m_hotCell);
        m_hotCell = QPoint(-1, -1);
        m_hotActive = false;
    }
    return QTableView::viewportEvent(event);
}

// --- the context menu ---

void TAdvGridView::Reload()
{
    if (!m_set) return;
    // Forces the reset even if the counts are the same, since captions and contents may differ.
    // The widths are then set again from the remembered ones or by measuring.
    m_rowCount = 0;
    sizeGrid();
    applyWidths();
    viewport()->update();
    m_foot->update();
}

// The point is in the control's coordinates, headers included. A result of 0 means the menu may be
// shown, though items can still be empty; other values mean there is none. A point on the captions
// gives the column menu, on a row number the element's menu, on a data cell the filter items
// followed by the set's own, and elsewhere the set's menu alone.
int TAdvGridView::GetContextMenuItems(const QPoint& point, TMenuItemDynArray& items)
{
    if (!m_set) return 1;
    ComPtr<ICellSet> set = m_set;
    // The callbacks hold a guarded pointer that turns null when the grid is destroyed, so one that
    // runs later does nothing.
    QPointer<TAdvGridView> self(this);
    const TNotifyEvent reload = [self] {
        if (self) self->Reload();
    };
    if (point.y() < horizontalHeader()->height()) {
        ComPtr<IColumnsAble> columns = set->GetColumnsAble();
        return columns ? columns->BuildColumnMenu(items, reload) : 1;
    }
    auto setItems = [&](TMenuItemDynArray& out) {
        ComPtr<IContextMenuAble> menu = query<IContextMenuAble>(set);
        return menu ? menu->GetMenuItems(out, ICellView::IID, reload) : 1;
    };
    const QPoint inViewport = point - viewport()->pos();
    const int r = rowAt(inViewport.y()) + 1;
    int c = columnAt(inViewport.x()) + 1;
    // Left of the viewport columnAt may still name a column that is scrolled out of view, so the
    // row numbers are recognised by position and marked as column 0.
    if (point.x() < viewport()->x() && r >= 1) c = 0;  // the row numbers
    if (r < 1 || (c < 1 && point.x() >= viewport()->x())) return setItems(items);
    if (m_selected.size() >= 2) return 0;
    if (c == 0) {
        ComPtr<IInterfaceList> list = set->GetItems();
        if (!list || r > list->Count()) return 1;
        ComPtr<IContextMenuAble> menu = query<IContextMenuAble>(list->Get(r - 1));
        if (!menu || menu->GetMenuItems(items, IPriorityListItem::IID, reload) != 0 || items.isEmpty()) return 1;
        return 0;
    }
    if (c <= visibleCount() && r <= setRows()) {
        TCellView::AppendCellFilterItems(set.get(), c - 1, r - 1, [self](const TCellsetFilterData& data) {
            if (self) self->Filter(data);
        }, items);
        // The set's items are collected apart first, so the separator appears only when there is
        // something to put after it.
        TMenuItemDynArray own;
        if (setItems(own) == 0 && !own.isEmpty()) items << TMenuItem::separator() << own;
        return 0;
    }
    return setItems(items);
}

void TAdvGridView::contextMenuEvent(QContextMenuEvent* event)
{
    TMenuItemDynArray items;
    if (GetContextMenuItems(event->pos(), items) != 0 || items.isEmpty()) return;
    QMenu menu(this);
    AddMenuItems(&menu, items);
    menu.exec(event->globalPos());
}

void TAdvGridView::Filter(const TCellsetFilterData& filter)
{
    // The callback stores the present widths under the key it is given, so a later applyWidths for
    // that key finds them, provided the number of visible columns agrees.
    TCellView::RunFilter(m_set.get(), m_window.get(), filter,
                         [this](const QString& key) { widthsOf(key, true)->Widths = currentWidths(); });
}
