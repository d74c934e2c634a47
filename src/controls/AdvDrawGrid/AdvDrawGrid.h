#pragma once

// TAdvDrawGrid: the editing grid in which goods lines and other row sets are
// entered. One grid row per row of the bound IRowSet, one column per cell, a
// header row of captions and a first column of row numbers that selects whole
// rows. The grid holds no data: values, flags, hints and painting come from
// the set and every edit goes back to it. Coordinates are grid coordinates:
// column c >= 1 is column c - 1 of the set, row r >= 1 is row r - 1.

#include <functional>

#include <QTableView>

#include "core/Menu.h"
#include "interfaces/ListInterfaces.h"

class TAdvInplaceEdit;
class TGridFoot;
class TRowSetModel;

class TAdvDrawGrid : public QTableView {
    Q_OBJECT

public:
    explicit TAdvDrawGrid(QWidget* parent = nullptr);
    ~TAdvDrawGrid() override;

    ComPtr<IRowSet> RowSet() const { return m_set; }
    void SetRowSet(IRowSet* set);

    bool CanEdit = true;
    bool ReturnAsTab = false;
    // The grid columns Tab (and Enter as Tab) stop at, in order; all
    // columns when empty. After the last one the next row's first.
    QList<int> TabColumns;
    // The grid column that takes the room the others leave, so that the
    // columns fill the grid's width; 0: all widen alike. Once the user
    // sizes a column by hand the widths stay his.
    int StretchColumn = 0;
    // The least width of each grid column (from the first), which the
    // fitting widens to what the column holds but never narrows.
    QList<int> MinColumnWidths;
    bool ShowFoot() const { return m_showFoot; }
    void SetShowFoot(bool show);

    // The selected rows turned into the element that copies them.
    std::function<ComPtr<IInterface>(IInterfaceList* rows)> OnBuildSelectionEvent;
    std::function<void(int x, int y, IRowSet* set, QString& hint)> OnCalcCellHintEvent;

    TAdvInplaceEdit* Editor() const { return m_editor; }
    int Col() const { return m_col; }
    int Row() const { return m_row; }
    int RowCount() const;  // grid rows, the header included
    int ColCount() const;
    int DefaultRowHeight() const { return m_rowHeight; }
    int VisibleRowCount() const;
    int TopRow() const;
    // Moves through the select hook; false when refused.
    bool SetCurrentCell(int col, int row);
    bool EditorShown() const;
    void ShowEditor();
    void HideEditor();
    // Writes the editor's text into its cell when it changed.
    void PostEditor();

    // False when items were produced; true when the point has no menu.
    bool GetContextMenuItems(const QPoint& point, TMenuItemDynArray& items);
    void UpdateEditorContents();
    // Cut deletes the selected lines only once they are on the clipboard.
    void CutRows();
    // False when the selection could not be put on the clipboard.
    bool CopyRows();
    void PasteRows();
    // Plain text pasted: its lines fill the current column downward from
    // the current row. A text of several columns (a spreadsheet's row, its
    // cells split by tabs) has no one column to go to: it is refused at the
    // current cell, which keeps what it had, and nothing is written.
    void PasteText(const QString& text);
    // The refusal balloon at the cell (grid coordinates), with the focus
    // left where it is. Always false.
    bool RefuseAt(int col, int row, const QString& title, const QString& text);
    void InsertBlankRows();
    void DeleteRows();
    void ClearRows();

    void SelectAllRows();
    void SelectSingleRow(int row);
    void ToggleRowSelection(int row);
    void SelectRowRange(int row);
    void ClearRowSelection();
    bool IsRowSelected(int row) const;
    bool HasRowSelection() const;
    QList<int> SelectedRows() const { return m_selected; }
    ComPtr<IInterfaceList> GetSelectedElements();

    void SetCellVariant(int col, int row, const Variant& value);
    Variant GetCellLookupSource(int col, int row);
    int EditStyleOf(int col, int row);
    QString GetEditText(int col, int row);
    void SetEditText(int col, int row, const QString& text);
    QString CellHint(int col, int row);
    QRect CellRect(int col, int row) const;
    // The foot strip's text of one grid column (0 is the count).
    QString FootText(int col) const;
    QColor FootColour(int col) const;
    QWidget* Foot() const;
    // The data rows changed outside the grid.
    void RowsChanged();

    static QString FormatFootValue(const Variant& value, quint32 flags);

    // Wide enough for every column to show its captions, cells and sums
    // whole, the stretching column twice the default.
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void selectAll() override { SelectAllRows(); }

private:
    friend class TAdvInplaceEdit;
    friend class TRowSetModel;
    friend class TGridFoot;
    bool selectCell(int col, int row);
    void updateRowCount();
    void placeEditor();
    void moveBy(int dcol, int drow);
    void fitColumns();
    int neededColumnWidth(int column) const;
    void nextCell(bool back);
    int setRows() const;
    int cellRowAt(const QPoint& viewportPoint) const;
    int cellColAt(const QPoint& viewportPoint) const;
    void rowHeaderPress(int row, Qt::KeyboardModifiers mods);
    void fixedPress(int col, int row, Qt::KeyboardModifiers mods);
    void showMenuAt(const QPoint& viewportPoint, const QPoint& global);
    void invalidateRow(int row);
    friend bool handleEditorKey(TAdvDrawGrid*, QKeyEvent*);

    ComPtr<IRowSet> m_set;
    TRowSetModel* m_model;
    TAdvInplaceEdit* m_editor;
    TGridFoot* m_foot;
    QList<int> m_selected;
    int m_col = 1;
    int m_row = 1;
    int m_rowHeight = 24;
    int m_rowCount = 2;
    bool m_showFoot = false;
    bool m_clickSeen = false;
    bool m_editorShown = false;
    bool m_inGeometry = false;
    bool m_fittingColumns = false;
    bool m_userSizedColumns = false;
};
