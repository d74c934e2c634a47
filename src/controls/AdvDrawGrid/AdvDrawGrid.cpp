/*
 * Shows a row set in a Qt table view but handles the current cell, editing, row selection, foot
 * and painting itself. Cells count from 1 here, 0 being the caption row or the row-number column,
 * while the set and the Qt model count from 0. Presses and keys move through SetCurrentCell, which
 * writes the pending text and then asks selectCell, which may add a row. The commands that change
 * rows end in RowsChanged, which brings model, widths, foot and editor up to date. SetRowSet must
 * come first: without a set, input goes to Qt or is ignored.
 */
#include "controls/AdvDrawGrid/AdvDrawGrid.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "controls/AdvDrawGrid/AdvInplaceEdit.h"
#include "controls/CellView/MenuItems.h"
#include "core/CellValues.h"
#include "core/Format.h"
#include "core/InterfaceList.h"
#include "framework/opclass/CellsetOP.h"
#include "framework/opclass/CurrencyViewOption.h"
#include "interfaces/Program.h"

namespace {

const QColor kFixed(0xEF, 0xEB, 0xDE);
const QColor kCurrent(0xFF, 0xC0, 0x6F);
const QColor kRowSelected(0x00, 0x3F, 0x90);
const QColor kCellSelected(0xB6, 0xCA, 0xEA);
const QColor kFixedLine(0x7E, 0x7D, 0x68);
// The captions of the header row.
constexpr int kCaptionPointSize = 12;

}  // namespace

// The grid's view of the set for Qt: rows and columns only; painting,
// editing and selection are the grid's own.
class TRowSetModel : public QAbstractTableModel {
public:
    explicit TRowSetModel(TAdvDrawGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_cols; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) return {};
        // The model counts from 0 and the grid from 1. The model usually has more rows than the
        // set, and GetEditText answers an empty string for those.
        return m_grid->GetEditText(index.column() + 1, index.row() + 1);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        if (o == Qt::Vertical) return QString::number(section + 1);
        return m_grid->m_set ? m_grid->m_set->GetColumnCaption(section) : QString();
    }
    // A changed column count resets the model, which makes the view drop its current index. A
    // changed row count is announced as rows inserted or removed at the end, so the view keeps its
    // state while rows are added during scrolling. The last index is inclusive: growing from 20 to
    // 26 rows announces 20 to 25.
    void reshape(int rows, int cols)
    {
        if (cols != m_cols) {
            beginResetModel();
            m_rows = rows;
            m_cols = cols;
            endResetModel();
            return;
        }
        if (rows > m_rows) {
            beginInsertRows({}, m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows({}, rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        }
    }
    void refresh() { Q_EMIT dataChanged(index(0, 0), index(std::max(0, m_rows - 1), std::max(0, m_cols - 1))); }

private:
    TAdvDrawGrid* m_grid;
    int m_rows = 0;
    int m_cols = 0;
};

namespace {

// Data cells: the row's background, then the set paints the cell.
class TGridDelegate : public QStyledItemDelegate {
public:
    explicit TGridDelegate(TAdvDrawGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row() + 1;
        p->fillRect(option.rect, m_grid->IsRowSelected(row) ? kCellSelected : QColor(Qt::white));
        ComPtr<IRowSet> set = m_grid->RowSet();
        // Rows past the end of the set exist only to fill the view; they get the background
        // painted above and nothing else.
        if (!set || index.row() >= set->GetItems()->Count()) return;
        if (ComPtr<IGridDrawAble> draw = query<IGridDrawAble>(set)) {
            // The set may change pen, font or clipping while it draws, so the painter is restored
            // for the next cell.
            p->save();
            draw->DrawCell(*p, index.column(), option.rect, index.row());
            p->restore();
        }
    }
    // Qt must not open an editor of its own: the grid has one editor, m_editor, which it moves
    // from cell to cell.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

private:
    TAdvDrawGrid* m_grid;
};

// The header row and the row-number column in the grid's fixed colours.
class TFixedHeader : public QHeaderView {
public:
    TFixedHeader(Qt::Orientation o, TAdvDrawGrid* grid) : QHeaderView(o, grid), m_grid(grid) {}

protected:
    void paintSection(QPainter* p, const QRect& rect, int section) const override
    {
        // The editor is a child of the grid and usually holds the focus, so the grid's own focus
        // alone would leave the current cell unmarked during editing.
        const bool active = m_grid->hasFocus() || m_grid->isAncestorOf(QApplication::focusWidget());
        const int cell = section + 1;
        QColor back = kFixed;
        QColor text = palette().color(QPalette::ToolTipText);
        if (active && orientation() == Qt::Horizontal && cell == m_grid->Col()) back = kCurrent;
        if (active && orientation() == Qt::Vertical) {
            // While rows are selected the row numbers mark the selection only; the mark of the
            // current row comes back when no row is selected.
            if (m_grid->HasRowSelection()) {
                if (m_grid->IsRowSelected(cell)) {
                    back = kRowSelected;
                    text = Qt::white;
                }
            } else if (cell == m_grid->Row()) {
                back = kCurrent;
            }
        }
        p->fillRect(rect, back);
        p->setPen(kFixedLine);
        p->drawLine(rect.topRight(), rect.bottomRight());
        p->drawLine(rect.bottomLeft(), rect.bottomRight());
        QFont f = p->font();
        f.setPointSize(kCaptionPointSize);
        p->setFont(f);
        p->setPen(text);
        p->drawText(rect, Qt::AlignCenter | Qt::TextSingleLine,
                    model()->headerData(section, orientation(), Qt::DisplayRole).toString());
    }

private:
    TAdvDrawGrid* m_grid;
};

}  // namespace

// The strip below the rows: the row count and the column sums.
class TGridFoot : public QWidget {
public:
    explicit TGridFoot(TAdvDrawGrid* grid) : QWidget(grid), m_grid(grid) { setObjectName(QStringLiteral("foot")); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Base));
        p.setPen(kFixedLine);
        p.drawLine(0, 0, width(), 0);
        int x = 0;
        // The viewport's left edge is the width of the row-number column, so the row count is
        // drawn under the row numbers.
        const int first = m_grid->viewport()->geometry().left();
        p.setPen(Qt::black);
        p.drawText(QRect(x + 5, 0, first - 10, height()), Qt::AlignVCenter | Qt::TextDontClip, m_grid->FootText(0));
        x = first - m_grid->horizontalHeader()->offset();
        // Until SetRowSet gives the model columns, ColCount is 1 and the loop does not run, which
        // is why the body can use the set without a test. The sums follow the horizontal
        // scrolling: with first 40, an offset of 50 and a column 96 wide, x starts at -10 and the
        // column ends at 86, so it is still partly in view.
        for (int c = 1; c < m_grid->ColCount(); ++c) {
            // A section holds its grid line: the rules fall on the grid's.
            const int w = m_grid->columnWidth(c - 1);
            if (x + w > first) {
                // Clipped to the right of the row-number column, so a column scrolled half out
                // does not paint over the row count.
                p.setClipRect(QRect(first, 0, width() - first, height()));
                p.setPen(kFixedLine);
                p.drawLine(x + w - 1, 0, x + w - 1, height());
                const quint32 flags = m_grid->RowSet()->GetColumnFlags(c - 1);
                if (flags & 0x04000000u) {
                    p.setPen(m_grid->FootColour(c));
                    Qt::Alignment a = Qt::AlignRight;
                    // Sums stand on the right unless the column has 0x10000000 without 0x100; then
                    // 0x8000 centres them and its absence puts them on the left.
                    if ((flags & 0x10000000u) && !(flags & 0x100u)) a = (flags & 0x8000u) ? Qt::AlignHCenter : Qt::AlignLeft;
                    const QRect r(x + 6, 0, w - 12, height());
                    p.drawText(r, a | Qt::AlignVCenter | Qt::TextSingleLine,
                               p.fontMetrics().elidedText(m_grid->FootText(c), Qt::ElideRight, r.width()));
                }
                p.setClipping(false);
            }
            x += w;
        }
    }

private:
    TAdvDrawGrid* m_grid;
};

TAdvDrawGrid::TAdvDrawGrid(QWidget* parent) : QTableView(parent), m_model(new TRowSetModel(this))
{
    setHorizontalHeader(new TFixedHeader(Qt::Horizontal, this));
    setVerticalHeader(new TFixedHeader(Qt::Vertical, this));
    setModel(m_model);
    setItemDelegate(new TGridDelegate(this));
    // Qt's editing, selection and Tab handling are switched off because the grid does all three
    // itself with m_editor, m_selected and nextCell; left on, both would react to the same input.
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);
    setTabKeyNavigation(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // This height also serves as the height of the foot and as the divisor in VisibleRowCount, so
    // the rows have to keep it; the Fixed resize mode above sees to that.
    m_rowHeight = fontMetrics().height() + 8;
    verticalHeader()->setDefaultSectionSize(m_rowHeight);
    horizontalHeader()->setDefaultSectionSize(96);
    horizontalHeader()->setSectionsClickable(false);
    verticalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    m_editor = new TAdvInplaceEdit(this);
    m_editor->hide();
    m_foot = new TGridFoot(this);
    m_foot->hide();
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
    verticalHeader()->viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->installEventFilter(this);
    // setColumnWidth emits this signal too, and m_fittingColumns is set while fitColumns calls it.
    // A resize from anywhere else turns the automatic fitting off, as fitColumns then returns at
    // once.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!m_fittingColumns) m_userSizedColumns = true;
    });
    for (QHeaderView* h : {verticalHeader(), horizontalHeader()}) {
        h->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(h, &QWidget::customContextMenuRequested, this, [this, h](const QPoint& p) {
            // The point is passed in viewport coordinates, where a header lies at negative x or y.
            // GetContextMenuItems recognises the fixed areas by that sign.
            showMenuAt(viewport()->mapFromGlobal(h->viewport()->mapToGlobal(p)), h->viewport()->mapToGlobal(p));
        });
    }
}

// Presses on the row numbers and the captions: the fixed areas.
bool TAdvDrawGrid::eventFilter(QObject* watched, QEvent* event)
{
    const bool rows = watched == verticalHeader()->viewport();
    const bool cols = watched == horizontalHeader()->viewport();
    if ((rows || cols) && m_set) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint p = e->position().toPoint();
            // logicalIndexAt gives -1 where there is no section, so the sum is 0, the same value
            // as for the header that was not pressed; the tests for 1 or more rule out both.
            const int row = rows ? verticalHeader()->logicalIndexAt(p.y()) + 1 : 0;
            const int col = cols ? horizontalHeader()->logicalIndexAt(p.x()) + 1 : 0;
            // A right press inside the selection must leave it alone, since the menu that follows
            // acts on the selected rows.
            if (e->button() == Qt::RightButton && HasRowSelection() && IsRowSelected(row)) return true;
            if ((rows && row >= 1) || (cols && col >= 1)) fixedPress(col, row, e->modifiers());
            return true;
        }
        if (event->type() == QEvent::MouseMove && rows) {
            auto* e = static_cast<QMouseEvent*>(event);
            const int row = verticalHeader()->logicalIndexAt(e->position().toPoint().y()) + 1;
            // Dragging over the row numbers extends the selection from its anchor, and only as far
            // as the set has rows.
            if ((e->buttons() & Qt::LeftButton) && row >= 1 && row <= setRows()) SelectRowRange(row);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick) return true;
    }
    return QTableView::eventFilter(watched, event);
}

// Moves the current cell to the pressed row or column, keeping the other coordinate, and then
// applies the row selection. HideEditor comes first so that typed text is written to the cell
// being left.
void TAdvDrawGrid::fixedPress(int col, int row, Qt::KeyboardModifiers mods)
{
    HideEditor();
    // With m_clickSeen set and the editor hidden, selectCell would show the editor, clear the
    // selection and refuse the move. The flag is therefore down during the two moves and up again
    // before the selection changes.
    m_clickSeen = false;
    if (row >= 1) SetCurrentCell(m_col, row);
    if (col >= 1) SetCurrentCell(col, m_row);
    m_clickSeen = true;
    if (row >= 1) rowHeaderPress(row, mods);
    setFocus();
}

void TAdvDrawGrid::showMenuAt(const QPoint& viewportPoint, const QPoint& global)
{
    TMenuItemDynArray items;
    // A true result means that there is no menu for this point.
    if (GetContextMenuItems(viewportPoint, items)) return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("gridMenu"));
    AddMenuItems(&menu, items);
    menu.exec(global);
}

TAdvDrawGrid::~TAdvDrawGrid() = default;

QWidget* TAdvDrawGrid::Foot() const { return m_foot; }

int TAdvDrawGrid::setRows() const { return m_set ? m_set->GetItems()->Count() : 0; }
int TAdvDrawGrid::RowCount() const { return m_rowCount; }
// Counts the row-number column as column 0, so the valid data columns run from 1 to ColCount() -
// 1.
int TAdvDrawGrid::ColCount() const { return m_model->columnCount() + 1; }
// Whole rows only; a row cut off at the bottom edge is not counted.
int TAdvDrawGrid::VisibleRowCount() const { return viewport()->height() / m_rowHeight; }
// rowAt gives -1 while there is no row at the top edge, which is taken as the first row.
int TAdvDrawGrid::TopRow() const { return std::max(0, rowAt(0)) + 1; }

void TAdvDrawGrid::SetRowSet(IRowSet* set)
{
    if (!set) return;
    // Must run before m_set changes: it writes the pending text, which belongs to the old set.
    HideEditor();
    m_set = set;
    m_selected.clear();
    m_col = 1;
    m_row = 1;
    m_rowCount = 2;
    m_model->reshape(setRows() ? 1 : 1, set->GetColumnCount());
    updateRowCount();
    // An empty set gets a row at once, so the current cell at row 1 has something to write to.
    if (setRows() == 0) m_set->AddNewRow();
    updateRowCount();
    fitColumns();
    // The columns the set needs are the grid's size hint: the form around
    // it is laid out anew.
    updateGeometry();
    viewport()->update();
    if (hasFocus() || isVisible()) ShowEditor();
}

void TAdvDrawGrid::RowsChanged()
{
    updateRowCount();
    // Rows may have gone, so the current row is pulled back to the last one, or to 1 for an empty
    // set.
    if (m_row > setRows()) m_row = std::max(1, setRows());
    m_model->refresh();
    fitColumns();
    viewport()->update();
    m_foot->update();
    verticalHeader()->viewport()->update();
    UpdateEditorContents();
}

// Keeps the model six rows ahead of the visible part, so that the view is filled and can be
// scrolled past the end of the set. With 3 rows in the set, 20 visible and the first at the top,
// target is max(3, 20 + 1 + 6) = 27 and m_rowCount, which includes the caption row, becomes 28.
// Scrolling and resizing call this again, since both change the result.
void TAdvDrawGrid::updateRowCount()
{
    if (!m_set) return;
    const int target = std::max(setRows(), VisibleRowCount() + TopRow() + 6);
    if (target + 1 != m_rowCount) {
        m_rowCount = target + 1;
        m_model->reshape(target, m_set->GetColumnCount());
    }
    // A width in pixels, not a count of digits: at least the room for 10000, so the column does
    // not change its width while the row numbers are short.
    const int digits = fontMetrics().horizontalAdvance(QString::number(std::max(VisibleRowCount() + TopRow(), 10000))) + 2;
    if (verticalHeader()->width() != digits) verticalHeader()->setFixedWidth(digits);
}

void TAdvDrawGrid::SetShowFoot(bool show)
{
    m_showFoot = show;
    m_foot->setVisible(show);
    updateGeometries();
}

void TAdvDrawGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // Setting the margins lays the view out again and leads back here; the flag ends that
    // recursion after the base class has done its part.
    if (m_inGeometry) return;
    m_inGeometry = true;
    const int foot = m_showFoot ? m_rowHeight : 0;
    const QMargins m = viewportMargins();
    // The base class sets the margins to fit the headers and drops the bottom one, so the strip
    // for the foot has to be reserved again after each call.
    if (m.bottom() != foot) setViewportMargins(m.left(), m.top(), m.right(), foot);
    const QRect vg = viewport()->geometry();
    // The viewport has just become shorter by the foot; the row numbers have to follow, or they
    // would run on beside it.
    verticalHeader()->setGeometry(vg.left() - verticalHeader()->width(), vg.top(), verticalHeader()->width(), vg.height());
    if (m_showFoot) {
        // QRect::bottom is the last pixel inside the viewport, so the foot starts one below it.
        m_foot->setGeometry(0, vg.bottom() + 1, width(), foot);
        m_foot->raise();
        m_foot->update();
    }
    m_inGeometry = false;
    placeEditor();
}

void TAdvDrawGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Scrolling down raises TopRow, so more rows may be needed below the visible ones.
    updateRowCount();
    placeEditor();
    m_foot->update();
}

void TAdvDrawGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    updateRowCount();
    fitColumns();
}

// The smallest width at which nothing in the column is cut, c counting from 0. It reads each row
// of the set, so its cost grows with the rows, and fitColumns calls it for each column after an
// edit.
int TAdvDrawGrid::neededColumnWidth(int c) const
{
    // The caption as the header paints it, every line's cell as the set
    // paints it, and the sum in the foot: none of them cut.
    QFont captionFont = horizontalHeader()->font();
    captionFont.setPointSize(kCaptionPointSize);
    int need = QFontMetrics(captionFont).horizontalAdvance(m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 8;
    // MinColumnWidths is looked up from 0, unlike StretchColumn and TabColumns, which count from
    // 1; a column without an entry adds no minimum.
    need = std::max(need, MinColumnWidths.value(c));
    const TCurrencyViewOption options;
    const QFontMetrics fm = fontMetrics();
    for (int r = 0; r < setRows(); ++r) {
        Variant value;
        m_set->GetCellValue(c, r, value);
        const quint32 flags = m_set->GetCellFlags(c, r);
        need = std::max(need, RowsetCellWidth(fm, value, flags, options) + 1);
        // A check box with its caption: the box as high as the row less
        // its margins, then the caption, as the cell paints them.
        if ((flags & CellFlags::Boolean) && (flags & GridCellFlags::CheckCaption))
            if (ComPtr<IRow> row = m_set->GetRow(r))
                need = std::max(need, 3 + (m_rowHeight - 6) + fm.horizontalAdvance(row->GetCellCaption(c)) + 4);
    }
    // The foot draws a sum 6 pixels in from either side of the column, so the text needs 12 pixels
    // more than its own width, and one is to spare.
    if (m_showFoot) need = std::max(need, fm.horizontalAdvance(FootText(c + 1)) + 13);
    return need;
}

QSize TAdvDrawGrid::sizeHint() const
{
    const QSize hint = QTableView::sizeHint();
    const int n = m_model->columnCount();
    if (!m_set || n == 0) return hint;
    const int base = horizontalHeader()->defaultSectionSize();
    int width = verticalHeader()->width() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    // The stretching column asks for twice the default width: with the default of 96 it counts at
    // least 192, the others at least 96, and more where their content needs it.
    for (int c = 0; c < n; ++c) width += std::max(c == StretchColumn - 1 ? 2 * base : base, neededColumnWidth(c));
    return QSize(width, hint.height());
}

// Shares the viewport's width among the columns in three steps: a base width or the content's need
// for each, equal shares if no column is to stretch and they fit, and the rest of the room for one
// column. It does nothing once a column was resized from outside.
void TAdvDrawGrid::fitColumns()
{
    const int n = m_model->columnCount();
    if (m_userSizedColumns || n == 0 || !m_set) return;
    const QScopedValueRollback<bool> fitting(m_fittingColumns, true);
    const int room = viewport()->width();
    // Narrower than the default where the room is short, down to a
    // readable width (the grid scrolls below that); never narrower than
    // what a column holds.
    const int readable = fontMetrics().horizontalAdvance(QStringLiteral("00000.00"));
    // With 10 columns and a default of 96, 800 pixels give a base of 80, and 2000 give 96. The
    // clamp needs its bounds in order, so the default section size must not fall below the
    // readable width.
    const int base = std::clamp(room / n, readable, horizontalHeader()->defaultSectionSize());
    QList<int> widths(n);
    for (int c = 0; c < n; ++c) widths[c] = std::max(base, neededColumnWidth(c));
    // The stretching column (else the last) takes the room the others leave.
    const int stretch = StretchColumn - 1 >= 0 && StretchColumn - 1 < n ? StretchColumn - 1 : n - 1;
    if (StretchColumn - 1 < 0 || StretchColumn - 1 >= n) {
        // Alike where that fits: a column wider than its share would
        // otherwise push the last ones out of sight.
        const int each = std::max(base, room / n);
        int widened = 0;
        for (int c = 0; c < n; ++c) widened += std::max(widths[c], each);
        if (widened <= room)
            for (int c = 0; c < n; ++c) widths[c] = std::max(widths[c], each);
    }
    int others = 0;
    for (int c = 0; c < n; ++c)
        if (c != stretch) others += widths[c];
    // When the others already fill the room the difference is small or negative; the column then
    // keeps what it needs and the grid scrolls.
    widths[stretch] = std::max(widths[stretch], room - others);
    for (int c = 0; c < n; ++c)
        if (columnWidth(c) != widths[c]) setColumnWidth(c, widths[c]);
    // The current cell may have moved or changed its width, and the editor has to lie over it
    // again.
    placeEditor();
}

// Takes grid coordinates from 1. A cell the model does not have gives an invalid rectangle, which
// callers have to test.
QRect TAdvDrawGrid::CellRect(int col, int row) const
{
    return visualRect(m_model->index(row - 1, col - 1));
}

// Gives -1 below the last row, never 0: the caption row is told apart by the sign of the
// coordinate in GetContextMenuItems.
int TAdvDrawGrid::cellRowAt(const QPoint& p) const
{
    const int r = rowAt(p.y());
    return r < 0 ? -1 : r + 1;
}

int TAdvDrawGrid::cellColAt(const QPoint& p) const
{
    const int c = columnAt(p.x());
    return c < 0 ? -1 : c + 1;
}

// ---------------------------------------------------------------------------
// Current cell and the editor.

bool TAdvDrawGrid::selectCell(int col, int row)
{
    // While the editor is hidden after a click, the first attempt to move only brings the editor
    // back and clears the row selection; the move itself is refused.
    if (m_clickSeen && !m_editorShown) {
        ShowEditor();
        ClearRowSelection();
        return false;
    }
    if (!m_set || col < 1 || row < 1 || col >= ColCount()) return false;
    const int n = setRows();
    // True only for the row right after the last. With 3 rows, row 4 passes (3 >= 3 and 2 < 3) and
    // gets a new row if row 3 has content; row 5 fails (3 < 3 is false) and is refused below.
    if (row - 1 >= n && row - 2 >= 0 && row - 2 < n) {
        ComPtr<IRow> last = m_set->GetRow(row - 2);
        if (last && last->HasContent()) {
            m_set->AddNewRow();
            updateRowCount();
            m_foot->update();
        }
    }
    return row - 1 < setRows();
}

bool TAdvDrawGrid::SetCurrentCell(int col, int row)
{
    // Staying on the same cell succeeds without writing, so the text being typed remains pending.
    if (col == m_col && row == m_row && m_set) return true;
    // What was typed is written even when the move is refused: a line gets
    // its content (and the next line) from the cell being left.
    PostEditor();
    if (!selectCell(col, row)) return false;
    const int oldRow = m_row;
    const int oldCol = m_col;
    m_col = col;
    m_row = row;
    setCurrentIndex(m_model->index(row - 1, col - 1));
    scrollTo(m_model->index(row - 1, col - 1));
    invalidateRow(oldRow);
    verticalHeader()->viewport()->update();
    if (oldCol != col) horizontalHeader()->viewport()->update();
    // The editor is moved and filled from the new cell only now: UpdateContents must come after
    // the old text was written and after m_col and m_row have changed.
    if (m_editorShown) {
        placeEditor();
        m_editor->UpdateContents();
    }
    return true;
}

bool TAdvDrawGrid::EditorShown() const { return m_editorShown; }

void TAdvDrawGrid::ShowEditor()
{
    if (!m_set) return;
    // Set before placeEditor, which does nothing while the flag is down. The editor is placed and
    // filled before it is shown, so it does not appear with the last cell's text or position.
    m_editorShown = true;
    placeEditor();
    m_editor->UpdateContents();
    m_editor->show();
    if (hasFocus() || isActiveWindow()) m_editor->setFocus();
}

void TAdvDrawGrid::HideEditor()
{
    if (!m_editorShown) return;
    // Has to come before the flag is cleared, as PostEditor writes nothing for an editor that is
    // not shown.
    PostEditor();
    m_editorShown = false;
    m_editor->CloseUp(false);
    // Read before hiding, because a hidden widget loses the focus.
    const bool had = m_editor->hasFocus();
    m_editor->hide();
    if (had) setFocus();
}

void TAdvDrawGrid::PostEditor()
{
    if (!m_editorShown || !m_editor->isModified()) return;
    // Cleared before the write, so that a further PostEditor reached from it finds nothing to do.
    m_editor->setModified(false);
    if (m_editor->EditStyle() == 3 || m_editor->EditStyle() == 4) return;  // written on each toggle
    SetEditText(m_col, m_row, m_editor->text());
}

void TAdvDrawGrid::placeEditor()
{
    if (!m_editorShown || !m_editor) return;
    const QRect r = CellRect(m_col, m_row);
    if (!r.isValid()) {
        // Without a rectangle the editor is parked out of sight rather than hidden, so it still
        // counts as shown and can keep the focus.
        m_editor->setGeometry(-200, -200, 10, 10);
        return;
    }
    m_editor->setGeometry(r.adjusted(0, 0, -1, -1));  // the editor lives on the viewport
}

void TAdvDrawGrid::UpdateEditorContents()
{
    if (m_editorShown) m_editor->UpdateContents();
}

void TAdvDrawGrid::invalidateRow(int row)
{
    if (row < 1) return;
    for (int c = 1; c < ColCount(); ++c) viewport()->update(CellRect(c, row));
    m_foot->update();
}

void TAdvDrawGrid::moveBy(int dcol, int drow)
{
    if (!m_set) return;
    const int col = std::clamp(m_col + dcol, 1, ColCount() - 1);
    // The row has no upper limit here: selectCell has to see a step past the end in order to add a
    // row.
    const int row = std::max(1, m_row + drow);
    SetCurrentCell(col, row);
}

// Steps through TabColumns, or through all columns if none of them is valid. With stops 2, 4 and
// 5, column 4 leads to 5, and 5 leads to 2 of the next row; backwards, 2 leads to 5 of the row
// above. The search takes the first greater entry, so TabColumns has to be in ascending order.
void TAdvDrawGrid::nextCell(bool back)
{
    if (!m_set) return;
    QList<int> stops;
    for (int c : TabColumns)
        if (c >= 1 && c < ColCount()) stops.append(c);
    if (stops.isEmpty())
        for (int c = 1; c < ColCount(); ++c) stops.append(c);
    // The stop after (before) the current column, else the first (last)
    // stop of the next (previous) row.
    int col = -1;
    int row = m_row;
    if (back) {
        for (int i = int(stops.size()) - 1; i >= 0 && col < 0; --i)
            if (stops[i] < m_col) col = stops[i];
        if (col < 0) {
            col = stops.last();
            --row;
        }
    } else {
        for (int i = 0; i < stops.size() && col < 0; ++i)
            if (stops[i] > m_col) col = stops[i];
        if (col < 0) {
            col = stops.first();
            ++row;
        }
    }
    // Going back from the first stop of row 1 gives row 0, and the current cell stays.
    if (row >= 1) SetCurrentCell(col, row);
}

// Keys of the editor and of the grid itself; true when handled.
bool handleEditorKey(TAdvDrawGrid* g, QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (g->ReturnAsTab) g->nextCell(false);
        else g->moveBy(0, 1);
        return true;
    case Qt::Key_Tab: g->nextCell(false); return true;
    case Qt::Key_Backtab: g->nextCell(true); return true;
    case Qt::Key_Down: g->moveBy(0, 1); return true;
    case Qt::Key_Up: g->moveBy(0, -1); return true;
    case Qt::Key_PageDown: g->moveBy(0, std::max(1, g->VisibleRowCount())); return true;
    case Qt::Key_PageUp: g->moveBy(0, -std::max(1, g->VisibleRowCount())); return true;
    case Qt::Key_Home:
        // Without Ctrl, Home and End are left to the text being edited.
        if (!ctrl) return false;
        g->SetCurrentCell(g->m_col, 1);
        return true;
    case Qt::Key_End:
        if (!ctrl) return false;
        g->SetCurrentCell(g->m_col, std::max(1, g->setRows()));
        return true;
    case Qt::Key_Left:
        // Left leaves the cell only when the cursor is at the start of the text, and Right, below,
        // only at its end. Ctrl leaves at once, and so do styles 3 and 4, the check boxes, which
        // have no text to move through.
        if (g->m_editorShown && g->m_editor->cursorPosition() > 0 && !ctrl && g->m_editor->EditStyle() != 3 &&
            g->m_editor->EditStyle() != 4)
            return false;
        g->moveBy(-1, 0);
        return true;
    case Qt::Key_Right:
        if (g->m_editorShown && g->m_editor->cursorPosition() < g->m_editor->text().size() && !ctrl &&
            g->m_editor->EditStyle() != 3 && g->m_editor->EditStyle() != 4)
            return false;
        g->moveBy(1, 0);
        return true;
    case Qt::Key_Escape:
        // The first Escape drops the typed text and reads the cell again. An unmodified editor
        // does not take the key, so it can act elsewhere.
        if (g->m_editorShown && g->m_editor->isModified()) {
            g->m_editor->setModified(false);
            g->m_editor->UpdateContents();
            return true;
        }
        return false;
    default: return false;
    }
}

void TAdvDrawGrid::keyPressEvent(QKeyEvent* event)
{
    if (!m_set) return QTableView::keyPressEvent(event);
    if (handleEditorKey(this, event)) return;
    if (event->matches(QKeySequence::Paste)) {
        PasteRows();
        return;
    }
    // A character typed at the grid starts the cell's edit with itself.
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        // The editor has to be shown and focused before it receives the key again; the typed
        // character then arrives as its input instead of being lost.
        if (!m_editorShown) ShowEditor();
        m_editor->setFocus();
        QApplication::sendEvent(m_editor, event);
        return;
    }
    QTableView::keyPressEvent(event);
}

void TAdvDrawGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // The headers colour the current cell only while the grid is active, so a change of focus has
    // to repaint them.
    verticalHeader()->viewport()->update();
    horizontalHeader()->viewport()->update();
    if (m_set && !m_editorShown) ShowEditor();
    else if (m_editorShown) m_editor->setFocus();
}

// ---------------------------------------------------------------------------
// Mouse.

void TAdvDrawGrid::rowHeaderPress(int row, Qt::KeyboardModifiers mods)
{
    // Ctrl is tested first and wins when Shift is held as well.
    if (mods & Qt::ControlModifier) ToggleRowSelection(row);
    else if (mods & Qt::ShiftModifier) SelectRowRange(row);
    else SelectSingleRow(row);
}

void TAdvDrawGrid::mousePressEvent(QMouseEvent* event)
{
    if (!m_set) return QTableView::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    const int row = cellRowAt(p);
    const int col = cellColAt(p);
    if (event->button() == Qt::RightButton && HasRowSelection() && IsRowSelected(row)) return;
    if (row >= 1 && col >= 1) {
        if (!m_editorShown) {
            // As in fixedPress, the flag is down so that selectCell lets the moves through while
            // the editor is hidden. Row and column move one after the other: a press far below the
            // last row has its row refused but still changes the column of the current row.
            m_clickSeen = false;
            SetCurrentCell(m_col, row);
            SetCurrentCell(col, m_row);
            ClearRowSelection();
            m_clickSeen = true;
            ShowEditor();
        } else {
            SetCurrentCell(col, row);
            ClearRowSelection();
        }
        m_editor->setFocus();
        // A press on a check box ticks or unticks it at once, as Space
        // does: the editor has just moved there.
        const int style = m_editor->EditStyle();
        if (event->button() == Qt::LeftButton && (style == 3 || style == 4) && m_editor->isVisible() &&
            m_editor->CheckBoxHit(m_editor->mapFrom(viewport(), p)))
            m_editor->SetChecked(!m_editor->GetChecked());
        return;
    }
    QTableView::mousePressEvent(event);
}

void TAdvDrawGrid::mouseMoveEvent(QMouseEvent* event)
{
    QTableView::mouseMoveEvent(event);
}

// Presses on the fixed areas arrive through the headers' viewports.
bool TAdvDrawGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_set) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Outside the cells one of these is -1, for which CellHint gives no text, and a tip still
        // showing is hidden. A tip stays for up to 2 * 10000 milliseconds, that is 20 seconds.
        const int row = cellRowAt(help->pos());
        const int col = cellColAt(help->pos());
        const QString hint = CellHint(col, row);
        if (hint.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), hint, viewport(), CellRect(col, row), 2 * 10000);
        return true;
    }
    return QTableView::viewportEvent(event);
}

void TAdvDrawGrid::wheelEvent(QWheelEvent* event)
{
    // With the editor hidden the grid scrolls one step per wheel event whatever the size of the
    // turn, and stops once the last row of the set is at the top, so the filling rows do not
    // scroll on without end.
    if (m_editorShown || !m_set) return QTableView::wheelEvent(event);
    QScrollBar* bar = verticalScrollBar();
    if (event->angleDelta().y() < 0) {
        if (TopRow() < setRows()) bar->setValue(bar->value() + 1);
    } else if (event->angleDelta().y() > 0) {
        if (TopRow() > 1) bar->setValue(bar->value() - 1);
    }
    event->accept();
}

void TAdvDrawGrid::contextMenuEvent(QContextMenuEvent* event)
{
    showMenuAt(event->pos(), event->globalPos());  // viewport coordinates
}

// ---------------------------------------------------------------------------
// Cells.

int TAdvDrawGrid::EditStyleOf(int col, int row)
{
    if (!m_set || col < 1 || row < 1) return 0;
    const quint32 f = m_set->GetCellFlags(col - 1, row - 1);
    if (f & 0x00800000u) return 1;
    if (f & 0x00010000u) return 2;
    if (f & 0x01000000u) return (f & 0x00020000u) ? 4 : 3;
    if (f & 0x80000000u) return 5;
    return 0;
}

QString TAdvDrawGrid::GetEditText(int col, int row)
{
    // Also answers for the model's filling rows, which lie past the end of the set.
    if (!m_set || col < 1 || row < 1 || row > setRows()) return QString();
    Variant v;
    m_set->GetCellValue(col - 1, row - 1, v);
    if (v.isEmpty() || v.isNull() || v.type() == VarType::Unknown) return QString();
    return v.toString();
}

void TAdvDrawGrid::SetEditText(int col, int row, const QString& text)
{
    // CanEdit is down while rows or text are being pasted, so nothing from the editor is written
    // in between.
    if (!m_set || !CanEdit || col < 1 || row < 1 || row > setRows()) return;
    m_set->SetCellValue(col - 1, row - 1, Variant(text));
    invalidateRow(row);
    // The new text may be wider than the column or change the sum in the foot.
    fitColumns();
}

void TAdvDrawGrid::SetCellVariant(int col, int row, const Variant& value)
{
    if (!m_set || !CanEdit || col < 1 || row < 1) return;
    m_set->SetCellValue(col - 1, row - 1, value);
    invalidateRow(row);
    fitColumns();
}

Variant TAdvDrawGrid::GetCellLookupSource(int col, int row)
{
    // Starts as an empty string, so without a set or on a fixed cell the caller still gets a
    // string.
    Variant v{QString()};
    if (m_set && col >= 1 && row >= 1) m_set->GetCellHtml(col - 1, row - 1, v);
    return v;
}

QString TAdvDrawGrid::CellHint(int col, int row)
{
    if (!m_set || row < 1) return QString();
    if (col >= 1) {
        QString hint = m_set->GetRowErrorText(col - 1, row - 1);
        if (OnCalcCellHintEvent) OnCalcCellHintEvent(col - 1, row - 1, m_set.get(), hint);
        return hint;
    }
    // Column 0, the row numbers, shows the error of the whole row, asked for with column -1.
    if (col == 0) return m_set->GetRowErrorText(-1, row - 1);
    return QString();
}

// The tests run in order, numbers first. With 0x40000000 and one of the bits in 0xC the value
// becomes a percentage rounded to two decimals: 0.125 gives round(1250) / 100 = 12.5, written as
// 12.500000%. A flag whose value is not numeric falls through to the later tests.
QString TAdvDrawGrid::FormatFootValue(const Variant& v, quint32 flags)
{
    if ((flags & 0x40000000u) && v.isNumeric()) {
        if (flags & 0xCu) return QString::asprintf("%f%%", std::round(v.toDouble() * 10000) / 100);
        return FormatFloat(QStringLiteral(",0.########"), v.toDouble());
    }
    if ((flags & 0x20000000u) && v.isNumeric()) return FormatCurr(QStringLiteral(",0.00"), v.toCurrency());
    if (flags & 0x80000000u) {
        // A date of 0 stands for no date and leaves the foot empty.
        if (v.type() == VarType::Date && v.toDouble() == 0) return QString();
    }
    // The stars appear only if none of 0x10000000, 0x20000000 and 0x40000000 is set, as 0x70000000
    // covers all three.
    if ((flags & 0x02000000u) && !(flags & 0x70000000u)) return QStringLiteral("***");
    if (v.isEmpty() || v.isNull() || v.type() == VarType::Unknown || v.isArray()) return QString();
    return v.toString();
}

QString TAdvDrawGrid::FootText(int col) const
{
    if (!m_set) return QString();
    // The rows of the set, each counted: the empty one the next line is
    // typed into as well, so the foot and the row numbers agree.
    if (col == 0) return Format(QStringLiteral("计%d项"), {setRows()});
    const quint32 flags = m_set->GetColumnFlags(col - 1);
    if (!(flags & 0x04000000u)) return QString();
    Variant sum;
    // The sum is not kept: each call adds up the column anew, and the foot calls this whenever it
    // paints.
    m_set->SumColumn(col - 1, sum);
    return FormatFootValue(sum, flags);
}

// The first matching flag wins, so a negative sum turns red only in a column with 0x20000000 and
// none of the flags tested before it.
QColor TAdvDrawGrid::FootColour(int col) const
{
    if (!m_set || col < 1) return Qt::black;
    const quint32 f = m_set->GetColumnFlags(col - 1);
    if (f & 0x02000000u) return palette().color(QPalette::Inactive, QPalette::WindowText);
    if (f & 0x200u) return Qt::red;
    if (f & 0x400u) return palette().color(QPalette::Disabled, QPalette::Text);
    if (f & 0x800u) return QColor(0x80, 0x80, 0x00);
    if (f & 0x10u) return QColor(0xCC, 0x33, 0xFF);
    if (f & 0x00100000u) return QColor(0, 0, 0xFF);
    if (f & 0x20000000u) {
        Variant sum;
        m_set->SumColumn(col - 1, sum);
        if (sum.isNumeric() && sum.toCurrency() < Currency()) return Qt::red;
    }
    return Qt::black;
}

// ---------------------------------------------------------------------------
// Row selection.

void TAdvDrawGrid::SelectAllRows()
{
    m_selected.clear();
    for (int r = 1; r <= setRows(); ++r) m_selected.append(r);
    viewport()->update();
    verticalHeader()->viewport()->update();
}

void TAdvDrawGrid::SelectSingleRow(int row)
{
    m_selected = {row};
    viewport()->update();
    verticalHeader()->viewport()->update();
}

// A row switched off leaves -1 in its slot, and the next row switched on takes the first free one.
// From 3, 5, 7, toggling 5 gives 3, -1, 7, and toggling 9 then gives 3, 9, 7. The order matters,
// since SelectRowRange starts from the first row in the list.
void TAdvDrawGrid::ToggleRowSelection(int row)
{
    bool had = false;
    for (int& s : m_selected)
        if (s == row) {
            s = -1;
            had = true;
        }
    if (!had) {
        const int free = int(m_selected.indexOf(-1));
        if (free >= 0) m_selected[free] = row;
        else m_selected.append(row);
    }
    viewport()->update();
    verticalHeader()->viewport()->update();
}

// Selects from the anchor, the first used slot, to row in either direction. From 5 to 2 the step
// is -1 and the list becomes 5, 4, 3, 2. The anchor stays in front, so the next range starts from
// it again.
void TAdvDrawGrid::SelectRowRange(int row)
{
    int anchor = -1;
    for (int s : m_selected)
        if (s >= 0) {
            anchor = s;
            break;
        }
    if (anchor < 0) {
        if (!m_selected.contains(row)) {
            const int free = int(m_selected.indexOf(-1));
            if (free >= 0) m_selected[free] = row;
            else m_selected.append(row);
        }
    } else {
        m_selected = {anchor};
        const int step = row >= anchor ? 1 : -1;
        for (int r = anchor + step; r != row + step; r += step) m_selected.append(r);
        if (row == anchor) m_selected = {anchor};
    }
    viewport()->update();
    verticalHeader()->viewport()->update();
}

void TAdvDrawGrid::ClearRowSelection()
{
    // Called on ordinary cell presses as well, where an empty selection needs no repaint.
    if (m_selected.isEmpty()) return;
    m_selected.clear();
    viewport()->update();
    verticalHeader()->viewport()->update();
}

// Negative rows are ruled out because -1 marks free slots in the list and is also what cellRowAt
// gives below the last row.
bool TAdvDrawGrid::IsRowSelected(int row) const { return row >= 0 && m_selected.contains(row); }

// A selection exists only when some row is selected: free slots left by
// toggling rows off select nothing, so delete and clear act on the current row.
bool TAdvDrawGrid::HasRowSelection() const
{
    return std::any_of(m_selected.begin(), m_selected.end(), [](int r) { return r >= 0; });
}

ComPtr<IInterfaceList> TAdvDrawGrid::GetSelectedElements()
{
    ComPtr<IInterfaceList> list = NewInterfaceList();
    if (!m_set) return list;
    ComPtr<IInterfaceList> items = m_set->GetItems();
    // Walks the set rather than the selection, so the result is in the order of the rows, without
    // duplicates and without rows past the end.
    for (int r = 1; r <= items->Count(); ++r)
        if (IsRowSelected(r)) list->Add(items->Get(r - 1).get());
    return list;
}

// ---------------------------------------------------------------------------
// Commands.

bool TAdvDrawGrid::GetContextMenuItems(const QPoint& point, TMenuItemDynArray& items)
{
    if (!m_set) return true;
    // The point is in the grid's own coordinates less the viewport offset:
    // the fixed areas lie at negative positions.
    const int row = point.y() < 0 ? 0 : cellRowAt(point);
    const int col = point.x() < 0 ? 0 : cellColAt(point);
    // Returns false with items filled in, or true where there is no menu: on cells and fixed areas
    // outside the selection, apart from the corner where row and column are both 0.
    if (HasRowSelection() && IsRowSelected(row)) {
        auto add = [&](const char* caption, const char* name, std::function<void(TAdvDrawGrid*)> cmd) {
            TMenuItem m;
            m.Caption = QString::fromUtf8(caption);
            m.Name = QString::fromLatin1(name);
            // cmd is captured by value because the local function's argument is gone by the time
            // the item is clicked.
            m.OnClick = [this, cmd](TMenuItem&) { cmd(this); };
            items.append(m);
        };
        add("剪切(&C)", "cutRows", &TAdvDrawGrid::CutRows);
        add("复制(&C)", "copyRows", &TAdvDrawGrid::CopyRows);
        add("粘贴(&V)", "pasteRows", &TAdvDrawGrid::PasteRows);
        items.append(TMenuItem::separator());
        add("插入(&I)", "insertRows", &TAdvDrawGrid::InsertBlankRows);
        add("删除(&D)", "deleteRows", &TAdvDrawGrid::DeleteRows);
        add("清除内容(&N) ", "clearRows", &TAdvDrawGrid::ClearRows);
        items.append(TMenuItem::separator());
        // The row's own commands are offered only from its number, and only when the list holds a
        // single slot, so it is clear which row they mean.
        if (col == 0 && m_selected.size() == 1 && row <= setRows())
            if (ComPtr<IContextMenuAble> own = query<IContextMenuAble>(m_set->GetItems()->Get(row - 1)))
                own->GetMenuItems(items, TGUID(), [this] { RowsChanged(); });
        return false;
    }
    if (row != 0 || col != 0) return true;
    if (ComPtr<IContextMenuAble> own = query<IContextMenuAble>(m_set))
        own->GetMenuItems(items, IRowSet::IID, [this] { RowsChanged(); });
    return false;
}

// True only if the rows really went to the clipboard; CutRows deletes on the strength of this
// result.
bool TAdvDrawGrid::CopyRows()
{
    if (!m_set || !OnBuildSelectionEvent) return false;
    ComPtr<IInterfaceList> rows = GetSelectedElements();
    ComPtr<IInterface> selection = OnBuildSelectionEvent(rows.get());
    ComPtr<ICopyToClipboardAAble> copy = query<ICopyToClipboardAAble>(selection);
    if (!copy) return false;
    copy->CopyToClipboard();
    return true;
}

void TAdvDrawGrid::CutRows()
{
    // Lines that could not go to the clipboard stay: a cut that only
    // deletes would lose them.
    if (CopyRows()) DeleteRows();
}

void TAdvDrawGrid::PasteRows()
{
    if (!m_set) return;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (ComPtr<IInterfaceList> rows = data ? InterfaceListFromMimeData(data) : nullptr) {
        // Must come before CanEdit is cleared, or SetEditText would refuse the typed text and it
        // would be lost.
        PostEditor();
        CanEdit = false;
        m_set->InsertRows(m_row - 1, rows.get());
        CanEdit = true;
        RowsChanged();
        return;
    }
    // Whatever does not hold rows is pasted as text.
    PasteText(QApplication::clipboard()->text());
}

void TAdvDrawGrid::PasteText(const QString& text)
{
    if (!m_set) return;
    const QStringList lines = textLines(text);
    qsizetype columns = 1;
    // A line with two tabs counts as three columns. The widest line decides, and the refusal comes
    // before anything is written.
    for (const QString& line : lines) columns = std::max(columns, line.count(QLatin1Char('\t')) + 1);
    if (columns > 1) {
        const QString caption = m_set->GetColumnCaption(m_col - 1);
        RefuseAt(m_col, m_row, Format(QStringLiteral("%s 不能粘贴多个单元格。"), {caption}),
                 Format(QStringLiteral("\r\n\r\n提示:剪贴板中的内容有 %d 列(以制表符分隔),第 %d 行的 [%s] 只能粘贴"
                                       "一个单元格,或同一列的多行。什么也没有粘贴。"),
                        {int(columns), m_row, caption}));
        return;
    }
    PostEditor();
    CanEdit = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // The first line goes to the current row, the next ones below it. With 3 rows and the
        // current row 3, two lines write index 2, then add a row, as 3 < 4, and write index 3. The
        // test below skips the line if no row was added.
        if (setRows() < m_row + i) m_set->AddNewRow();
        if (m_row - 1 + i < setRows()) m_set->SetCellValue(m_col - 1, m_row - 1 + i, Variant(line));
    }
    CanEdit = true;
    RowsChanged();
}

// Shows the balloon just inside the lower right corner of the cell, or of the viewport if the cell
// has no rectangle. The result is always false.
bool TAdvDrawGrid::RefuseAt(int col, int row, const QString& title, const QString& text)
{
    const QRect r = CellRect(col, row);
    const QPoint at = viewport()->mapToGlobal((r.isValid() ? r : viewport()->rect()).bottomRight() - QPoint(2, 2));
    if (IProgram* p = Program()) p->ShowBalloonAt(at.x(), at.y(), title, text, 1);
    return false;
}

void TAdvDrawGrid::InsertBlankRows()
{
    if (!m_set) return;
    PostEditor();
    if (HasRowSelection()) {
        int lowest = INT_MAX;
        int n = 0;
        for (int r : m_selected)
            if (r >= 0) {
                lowest = std::min(lowest, r);
                ++n;
            }
        // As many rows go in as are selected, all above the topmost one: rows 4 and 6 selected
        // give two new rows at index 3. Free slots are not counted.
        for (int i = 0; i < n; ++i) m_set->InsertNewRow(lowest - 1);
    } else {
        m_set->InsertNewRow(m_row - 1);
    }
    RowsChanged();
}

void TAdvDrawGrid::DeleteRows()
{
    if (!m_set) return;
    // The typed text is written first, while m_row still names the row it belongs to.
    PostEditor();
    ComPtr<IInterfaceList> items = m_set->GetItems();
    if (HasRowSelection()) {
        QList<int> rows = m_selected;
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        // From the bottom up, so the numbers still to come stay right: for rows 2 and 5, index 4
        // goes first and then index 1. Free slots and rows past the end are skipped.
        for (int i = int(rows.size()) - 1; i >= 0; --i)
            if (rows[i] >= 1 && rows[i] <= items->Count()) items->Delete(rows[i] - 1);
    } else if (m_row >= 1 && m_row <= items->Count()) {
        items->Delete(m_row - 1);
    }
    // The set is never left empty, so the current cell has a row to stay on.
    if (items->Count() == 0) m_set->AddNewRow();
    if (items->Count() < m_row) m_row = items->Count() + 1;
    if (m_row > items->Count()) m_row = items->Count();  // the current cell stays on a row of the set
    // The numbers in the list now stand for other rows, so the selection cannot be kept.
    m_selected.clear();
    RowsChanged();
}

void TAdvDrawGrid::ClearRows()
{
    if (!m_set) return;
    PostEditor();
    QList<int> rows;
    if (HasRowSelection()) {
        for (int r : m_selected)
            if (r >= 1) rows.append(r);
    } else {
        rows.append(m_row);
    }
    for (int r : rows)
        if (ComPtr<IRow> row = m_set->GetRow(r - 1)) row->Clear();
    RowsChanged();
}
