#pragma once

// TCellView: the list control that shows every cellset. It holds no rows of
// its own: the rows, columns, values, cell flags, sorting and filtering come
// from the bound ICellSet and its ICellsetFunc and IColumnsAble. The view
// remembers, for each set it has shown, the scroll position, the selection
// and the column widths, so that going back to a list finds it as it was
// left. It reports to the window it lives in through IViewWindow.

#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTableView>

#include "interfaces/AppInterfaces.h"
#include "core/CellsetFilter.h"
#include "core/Menu.h"
#include "controls/CellView/CellViewPainter.h"
#include "interfaces/ListInterfaces.h"

class QMenu;
class TCellViewModel;
class TCellViewIntf;

// The view state of one cellset.
struct TLVObjParam {
    ComPtr<ICellSet> Set;
    int TopIndex = 0;
    int FocusedIndex = -1;
    ComPtr<IInterfaceList> Selected;
};

// The column widths of one column set, keyed by its option key.
struct TLVWidthParam {
    QString Key;
    QList<int> Widths;
};

class TCellView : public QTableView {
    Q_OBJECT

public:
    explicit TCellView(QWidget* parent = nullptr);
    ~TCellView() override;

    // The view as the cellsets and pages see it (ICellView and
    // ICellsetAdviseSink). It lives as long as the control; asked after the
    // control has gone it answers as an empty view.
    ICellView* CellViewIntf() const;

    // Binds a set; null empties the list.
    void SetCellSet(ICellSet* set);
    ComPtr<ICellSet> GetCellSet() const { return m_cellSet; }
    // Keeps the window and takes the program from it.
    void SetViewWindow(IViewWindow* window);
    ComPtr<IViewWindow> GetViewWindow() const { return m_viewWindow; }
    // A null program fails the assertion "Program 不能为空".
    void SetProgram(IProgram* program);
    void SetImageListManager(IImageListManager* manager);
    ComPtr<IImageListManager> GetImageListManager() const { return m_imageListManager; }
    // Builds the columns with computed widths and follows the set's rows.
    void Reload();

    // The element of the focused row; null when none.
    ComPtr<IInterface> GetFocusedElement();
    // The element of row n; null out of range or without a set.
    ComPtr<IInterface> GetElementAt(int row);
    // Every row selected; with a progress callback the rows are reported and
    // a stop ends the loop early.
    void SelectAll(IProgressTaskCallback* progress);
    // The view's own select-all (Ctrl+A in the list) goes the same way: every
    // row of the list, also of a list still being read.
    void selectAll() override;
    // Deselects every row.
    void ClearSelection();
    // The elements of the selected (unselected) rows, in row order.
    ComPtr<IInterfaceList> GetSelectedElements();
    ComPtr<IInterfaceList> GetUnselectedElements();
    int SelectedCount() const;

    // The menu for a point in client coordinates: 0 with items, 1 without.
    int GetContextMenuItems(const QPoint& point, TMenuItemDynArray& items);
    // Runs a column filter and shows its result through the window's history.
    void Filter(const TCellsetFilterData& filter);

    // The display text of a cell value.
    static QString FormatCellValue(quint32 flags, const Variant& value);
    // The filter items of one cell (display column c, row r of the set);
    // each picked item hands its filter to run.
    static void AppendCellFilterItems(ICellSet* set, int c, int r,
                                      const std::function<void(const TCellsetFilterData&)>& run,
                                      TMenuItemDynArray& items);
    // Runs a filter over the set and shows the result in the window's
    // history; keepWidths remembers the current widths under the result's
    // column-set key first.
    static void RunFilter(ICellSet* set, IViewWindow* window, const TCellsetFilterData& filter,
                          const std::function<void(const QString& key)>& keepWidths);

    void RebuildColumns();
    // The font the lists' header measures its captions in (the bold of the
    // header's own) loaded: its faces are loaded the first time a caption is
    // measured in it, which else is the first list's first screen.
    static void LoadHeaderFont();
    QList<int> GetColumnWidths() const;
    QList<int> GetColumnOrder() const;
    void SetItemCount(int count);
    int GetItemCount() const;
    void SyncItemCount();
    void SyncAppendedRows();
    void doItemsLayout() override;

    void SaveViewState();
    void RestoreViewState();

    // The background picture: a file, a "file:" URL or a picture of the
    // resource library ("res://ZelvoUI.dll/NAME"); empty when none.
    void SetBKImgURL(const QString& url);
    const QString& BKImgURL() const { return m_bkImgURL; }
    // The picture's place in the list, in percent of the room left beside
    // and below it.
    QPoint BKImgOffsetPercent() const { return m_bkOffset; }
    // The pointer is over the active part of a hot cell: the text of a link
    // cell, the body of a button cell.
    bool HotActive() const { return m_hotActive; }
    // The hot state a cell paints in.
    THotState HotStateOf(int column, int row, quint32 flags) const;
    // The display index of the sort column; -1 for none.
    int SortColumn() const { return m_sortColumn; }
    // The picture of a row's element; null without one.
    QImage ImageOf(IInterface* element) const;
    // Where the picture of a row goes in its first cell.
    QRect IconRect(const QRect& cell) const;
    // A cell's flags and value as the set gives them, and with `element`
    // its row's element; false for a row beyond the set's rows. While the
    // viewport paints, each row is read once for all its cells.
    bool ReadCell(int column, int row, quint32& flags, Variant& value, ComPtr<IInterface>* element = nullptr);
    // The column that takes up the room the others leave (the widest text
    // column); -1 when the list has none.
    int StretchColumn() const { return m_stretchColumn; }
    // Shows the context menu of a point in client coordinates (the header
    // on top, the rows below it) at a global position; the menu deletes
    // itself when closed. Null when the point has no menu.
    QMenu* PopupContextMenu(const QPoint& point, const QPoint& globalPos);
    // The row's own commands (open, then the row element's menu: edit,
    // delete, disable ...) on every cell of the row, not only on its
    // picture: the lists of the main window offer them.
    void SetRowCommands(bool on) { m_rowCommands = on; }
    // Runs the focused row's menu item of that name (kRowOpen, kRowEdit,
    // kRowDelete) when the row offers it enabled; false when it does not.
    // The element's command asks the user's rights itself.
    bool RunRowCommand(const QString& name);
    static constexpr const char* kRowOpen = "miOpen";
    static constexpr const char* kRowEdit = "miEdit";
    static constexpr const char* kRowDelete = "miDelete";
    // Several rows may be selected.
    void SetMultiSelect(bool on);
    bool MultiSelect() const;
    // The focused row (-1 for none) and making a row the focused one.
    int ItemIndex() const;
    void SetItemIndex(int row);

    // The widths the view computes for a column: its content, the first
    // column's icon and the 260-pixel cap (half the view, at least 560
    // pixels, for a wide column); `content`, when given, takes the width of
    // the content alone.
    int ComputeColumnWidth(int column, int visibleCount, int* content = nullptr);

    // The texts the view shows while empty.
    static QString EmptyText() { return QStringLiteral("该处内容为空"); }

Q_SIGNALS:
    // The focused row or the selection changed (after the status text).
    void selectionChangedByUser();
    // A click landed on a link cell's text.
    void linkCellClicked(int column, int row);
    // The set's rows changed in number while it is shown (a row added or
    // deleted elsewhere).
    void itemCountChanged(int count);
    // A click landed on the body of a button cell.
    void buttonCellClicked(int column, int row);
    // The user pressed the left button on a row and dragged, with several
    // rows allowed (OnMouseDropDrag): the owner starts the drag.
    void mouseDropDrag();
    // The row's "打开(&O)" was chosen: the owner shows the focused row.
    void rowOpenRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class TCellViewIntf;
    void buildColumns(bool computeWidths);
    void setSortArrow(int displayColumn, quint8 direction);
    void syncRows(bool repaint);
    void layOutNow();
    void headerClicked(int section);
    void selectionChanged2();
    int setRowCount(int rows);
    TLVObjParam* viewStateOf(ICellSet* set, bool create);
    TLVWidthParam* widthsOf(const QString& key, bool create);
    void advise(bool on);
    void updateHot(const QPoint& pos);
    void invalidateCell(const QPoint& cell);
    int clientTop() const;
    void fitColumns();
    // Runs setWidths, which sets widths the view chose itself, and lays
    // the columns out and marks the screen for its paint at once.
    void setOwnWidths(const std::function<void()>& setWidths);
    QRect cellTextRect(int column, int row);
    // The commands of row r: open, then the element's own row menu.
    void rowCommandItems(int r, TMenuItemDynArray& items);

    // The row a paint is at, read once for its cells.
    struct TPaintedRow;
    void readRow(TPaintedRow& painted, int row);
    // One cell asked of the cell set on its own; a cell that fails reads
    // as an empty one with no flags.
    void readOneCell(int column, int row, quint32& flags, Variant& value);
    // The table's grid over the cells of the region painted.
    void paintGrid(const QRegion& region);

    TCellViewModel* m_model = nullptr;
    // Only while the viewport paints.
    std::unique_ptr<TPaintedRow> m_paintedRow;
    ComPtr<TCellViewIntf> m_intf;
    ComPtr<ICellSet> m_cellSet;
    ComPtr<IViewWindow> m_viewWindow;
    ComPtr<IProgram> m_program;
    ComPtr<IImageListManager> m_imageListManager;
    std::vector<std::unique_ptr<TLVObjParam>> m_viewStates;
    std::vector<std::unique_ptr<TLVWidthParam>> m_widthParams;
    bool m_rowCommands = false;
    // Rows were added below a full screen: the layout they cause leaves
    // the screen as it is.
    bool m_rowsBelowScreen = false;
    QString m_bkImgURL;
    QImage m_bkImage;
    QPoint m_bkOffset;
    QPoint m_hotCell{-1, -1};
    QPoint m_lastPointer{-1, -1};
    int m_sortColumn = -1;
    int m_stretchColumn = -1;
    bool m_fitting = false;
    bool m_hotActive = false;
    bool m_pressed = false;
    bool m_busy = false;
    bool m_restoring = false;
    TCellsetFilterData m_filterData;
};
