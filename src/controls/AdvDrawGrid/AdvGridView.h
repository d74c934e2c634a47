#pragma once

// TAdvGridView: a read-only grid over a cellset in spreadsheet form. A
// header row of captions, a first column of row numbers that selects whole
// rows, one cell per value painted by the cell view's rules (grid look), hot
// link and button cells, a foot strip with the row count and the column
// sums, and the cell view's filter items in its context menu. Grid
// coordinates: column c >= 1 is display column c - 1, row r >= 1 is row r - 1.
// It remembers, per set shown, the scroll position and current cell, and per
// column set the column widths (in memory, as long as the control lives).

#include <functional>
#include <memory>
#include <vector>

#include <QTableView>

#include "controls/CellView/CellViewPainter.h"
#include "core/CellsetFilter.h"
#include "core/Menu.h"
#include "interfaces/AppInterfaces.h"
#include "interfaces/ListInterfaces.h"

class TGridViewModel;
class TGridViewFoot;

class TAdvGridView : public QTableView {
    Q_OBJECT

public:
    explicit TAdvGridView(QWidget* parent = nullptr);
    ~TAdvGridView() override;

    void SetCellSet(ICellSet* set);
    ComPtr<ICellSet> GetCellSet() const { return m_set; }
    void SetViewWindow(IViewWindow* window);
    void SetProgram(IProgram* program);

    bool ShowFoot() const { return m_showFoot; }
    std::function<void(int x, int y, ICellSet* set, QString& hint)> OnCalcCellHintEvent;
    bool HotActive() const { return m_hotActive; }

    int RowCount() const;  // grid rows, the header included
    int ColCount() const;
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    int TopRow() const;
    int LeftCol() const;
    int DefaultRowHeight() const { return m_rowHeight; }
    // Makes a data cell current; false without a set or for fixed cells.
    bool SetCurrentCell(int col, int row);
    QRect CellRect(int col, int row) const;  // in the control's coordinates
    QWidget* Foot() const;
    QString FootText(int col) const;

    // 0 when items were produced, 1 when the point has no menu.
    int GetContextMenuItems(const QPoint& point, TMenuItemDynArray& items);
    void Reload();
    void Filter(const TCellsetFilterData& filter);

    void SelectAllRows();
    void SelectSingleRow(int row);
    void ToggleRowSelection(int row);
    void SelectRowRange(int row);
    void ClearRowSelection();
    bool IsRowSelected(int row) const;
    bool HasRowSelection() const;
    QList<int> SelectedRows() const { return m_selected; }
    ComPtr<IInterfaceList> GetSelectedElements();
    ComPtr<IInterface> GetFocusedElement();

    void SaveViewState();
    void RestoreViewState();
    // The width rule for a column set without remembered widths.
    int MeasuredColumnWidth(int displayCol, int visibleCount);
    THotState HotStateOf(int col, int row, quint32 flags) const;

signals:
    void linkCellClicked(int column, int row);  // display column and set row
    void buttonCellClicked(int column, int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class TGridViewModel;
    friend class TGridViewFoot;
    friend class TGridViewPainter;
    struct TViewState {
        ComPtr<ICellSet> Set;
        int LeftCol = 1, TopRow = 1, Col = 1, Row = 1;
    };
    struct TWidths {
        QString Key;
        QList<int> Widths;
    };
    int setRows() const;
    int visibleCount() const;
    void sizeGrid();
    void applyWidths();
    QList<int> currentWidths() const;
    TViewState* stateOf(ICellSet* set, bool create);
    TWidths* widthsOf(const QString& key, bool create);
    void rowHeaderPress(int row, Qt::KeyboardModifiers mods, Qt::MouseButton button);
    void updateHot(const QPoint& viewportPoint);
    void invalidateCell(const QPoint& cell);
    QPoint cellAt(const QPoint& viewportPoint) const;

    ComPtr<ICellSet> m_set;
    ComPtr<IViewWindow> m_window;
    ComPtr<IProgram> m_program;
    TGridViewModel* m_model = nullptr;
    TGridViewFoot* m_foot = nullptr;
    std::vector<std::unique_ptr<TViewState>> m_states;
    std::vector<std::unique_ptr<TWidths>> m_widths;
    QList<int> m_selected;
    int m_anchor = -1;
    int m_col = 1;
    int m_row = 1;
    int m_rowHeight = 24;
    int m_rowCount = 2;
    int m_colCount = 2;
    bool m_showFoot = true;
    bool m_hotActive = false;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_hotCell{-1, -1};
    QPoint m_lastPos{-1, -1};
};
