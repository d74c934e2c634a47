#pragma once

// The interfaces of the list machinery: column sets, cellsets and their
// functions, the outputs of a list (clipboard, drag, printing), the views
// that show lists, and the few element interfaces the in-memory lists ask of
// their items. In the order the lists are built: column set, cellset model,
// list functions, outputs, collections.

#include <QList>
#include <QString>

#include "core/CellColumn.h"
#include "core/CellsetFilter.h"
#include "core/Interfaces.h"

class QFont;
class QMimeData;
class QPainter;
class QPoint;
class QRect;
class QTreeWidgetItem;

// The views that currently show an element (TUIConnectionPoint,
// framework/opclass/UIConnectionPoint.h).
struct IUIConnectionPoint : IInterface {
    ZELVO_INTERFACE(IInterface, "{3378AA5C-E8F9-444B-A390-157E64BCE183}");
    // Whether kind is one of the sink kinds the point was made for.
    virtual bool SupportsSink(const TGUID& kind) = 0;
    // Appends the sink (no kind or duplicate test: callers ask SupportsSink
    // first) and returns its index.
    virtual int Advise(IInterface* sink) = 0;
    // Removes the first occurrence; 0.
    virtual int Unadvise(IInterface* sink) = 0;
    // The sink list itself.
    virtual ComPtr<IInterfaceList> GetSinks() = 0;
};

struct ICellSet;
struct ICellsetFunc;
struct IPrinter;  // the print preview's printer (controls and printing)
struct IImageListManager;  // interfaces/AppInterfaces.h

// ---------------------------------------------------------------------------
// Column set.

// The header columns of a list control, as the column set fills them. The
// cell view implements it over its header.
class TListColumns {
public:
    virtual ~TListColumns() = default;
    virtual int Count() const = 0;
    virtual void Add() = 0;
    virtual void SetCaption(int index, const QString& caption) = 0;
    virtual void SetImageIndex(int index, int image) = 0;
    virtual void Delete(int index) = 0;
    // The header order: for each header position the column shown there.
    virtual void SetColumnOrder(const QList<int>& order) = 0;
};

// Display indices count visible columns from 0 in display order; source
// indices are the positions of the source's columns.
struct IColumnsAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{D652D642-AEC9-4E2F-9D82-F74FDF2513C1}");
    virtual QString GetModeCaption() = 0;
    virtual TCellColumns GetColumns() = 0;
    // Loaded afterwards exactly when the list is not empty.
    virtual void SetColumns(const TCellColumns& columns) = 0;
    virtual bool GetColumnVisible(int index) = 0;
    virtual void SetColumnVisible(int index, bool visible) = 0;
    virtual int GetSortColumn() = 0;
    // -1 when the sort column is negative, beyond the list or hidden.
    virtual int GetSortDisplayIndex() = 0;
    virtual void SortByDisplayColumn(int displayIndex) = 0;
    // 0 none, 1 ascending, 2 descending.
    virtual quint8 GetSortDirection() = 0;
    // Every column sorted by, the most recent first.
    virtual QList<int> GetSortColumns() = 0;
    virtual int GetSumColumn() = 0;  // -1: none
    virtual void SetSumColumn(int index) = 0;
    virtual QString GetSumCaption() = 0;
    virtual int LoadColumns() = 0;
    virtual int ReloadColumns() = 0;
    virtual int EnsureColumns() = 0;
    virtual int ResetColumns() = 0;
    virtual void ShowAllColumns() = 0;
    virtual int ApplyToListColumns(TListColumns& columns) = 0;
    virtual int ApplyToListColumnsOrdered(TListColumns& columns, const QList<int>& order) = 0;
    virtual int BuildColumnMenu(TMenuItemDynArray& items, const TNotifyEvent& onChange) = 0;
    virtual int BuildColumnMenuOrdered(TMenuItemDynArray& items, const QList<int>& order,
                                       const TNotifyEvent& onChange) = 0;
    virtual ComPtr<IContextMenuAble> GetContextMenu() = 0;
    virtual ComPtr<ISynchronizationAble> GetSynchronization() = 0;
    // 0 when the user confirmed the designer, 1 when cancelled.
    virtual int DesignColumns() = 0;
    virtual int GetVisibleCount() = 0;
    virtual QString GetColumnCaption(int displayIndex) = 0;
    // The key of the saved layout: the owning element's class name.
    virtual QString GetOptionKey() = 0;
};

// ---------------------------------------------------------------------------
// Cellset model.

// What a list owner gives: rows and source columns.
struct IDesignAbleCellset : IUniqueObject {
    ZELVO_INTERFACE(IUniqueObject, "{EAC50B65-4CC8-4CB8-A0EA-0C69FD3B2C35}");
    virtual QString GetCaption() = 0;
    virtual int GetColumnCount() = 0;
    virtual QString GetColumnCaption(int col) = 0;
    // 0 when the column belongs to the default column set.
    virtual int GetColumnOption(int col) = 0;
    virtual ComPtr<IInterfaceList> GetItems() = 0;
    // A row outside the list leaves value as it was.
    virtual void GetRichCellValue(int col, int row, Variant& value) = 0;
    virtual void GetCellValue(int col, int row, Variant& value) = 0;
    virtual quint32 GetCellFlags(int col, int row) = 0;
    virtual int GetDefaultSortColumn() = 0;  // -1 unsorted
    virtual quint8 GetDefaultSortDirection() = 0;
    // Null for lists kept in memory.
    virtual ComPtr<ISynchronizationAble> GetSynchronization() = 0;
};

// The list as the views see it: display columns of the column set.
struct ICellSet : IUniqueObject {
    ZELVO_INTERFACE(IUniqueObject, "{16909947-B28E-4E31-9A5C-FE6725464FED}");
    virtual QString GetCaption() = 0;
    virtual ComPtr<IInterfaceList> GetItems() = 0;
    virtual void GetCellValue(int displayCol, int row, Variant& value) = 0;
    virtual void GetRichCellValue(int displayCol, int row, Variant& value) = 0;
    virtual quint32 GetCellFlags(int displayCol, int row) = 0;
    // The flags and values of a row's display columns 0 .. count-1, as
    // GetCellFlags and GetCellValue give them: a set that can find the row
    // once for all its cells reads them so (a screen's paint asks each of
    // its rows this way). A row outside the list gives flags 0 and leaves
    // the values as they were.
    virtual void GetRowCells(int row, int count, quint32* flags, Variant* values)
    {
        for (int col = 0; col < count; ++col) {
            flags[col] = GetCellFlags(col, row);
            GetCellValue(col, row, values[col]);
        }
    }
    virtual QString GetRangeSumText(int first, int last) = 0;
    virtual QString GetTotalSumText() = 0;
    virtual bool CanSum() = 0;
    virtual ComPtr<ICellsetFunc> GetCellsetFunc() = 0;
    virtual ComPtr<IColumnsAble> GetColumnsAble() = 0;
    virtual ComPtr<ISynchronizationAble> GetSynchronization() = 0;
};

// A view bound to a cellset.
struct ICellsetAdviseSink : IInterface {
    ZELVO_INTERFACE(IInterface, "{5283AFDC-4B0E-48CC-A4C5-B197BE500AFD}");
    virtual void RowsChanged() = 0;
    virtual void ColumnsChanged() = 0;
};

// ---------------------------------------------------------------------------
// List functions. Col is a display column; progress may be null.

struct ICellsetFunc : IInterface {
    ZELVO_INTERFACE(IInterface, "{708EC224-A7A7-4240-8979-0EC45D9BD1EC}");
    // Pixel widths measured in the font (resolved for the device the
    // column is shown on).
    virtual int CalcColumnWidth(const QFont& font, int col) = 0;
    virtual int CalcColumnWidthMultiLine(const QFont& font, int col) = 0;
    // True when the user stopped it; the partial sum stands.
    virtual bool SumColumn(int unused, int col, Variant& sum, IProgressTaskCallback* progress) = 0;
    virtual bool SumCurrentColumn(int unused, IProgressTaskCallback* progress, Variant& sum) = 0;
    // Column range.left() over rows range.top() .. range.bottom(); a Currency
    // amount, or the empty text when nothing was numeric.
    virtual void SumSelection(const QRect& range, Variant& sum) = 0;
    // The cell flags of column cell.x(), row cell.y().
    virtual quint32 GetCellInteger(const QPoint& cell) = 0;
    // 0, or 1 when the user stopped it (the rows stay partly sorted).
    virtual int SortByColumns(const QList<int>& columns, bool descending, IProgressTaskCallback* progress) = 0;
    virtual int Resort(IProgressTaskCallback* progress) = 0;
    // The rows that pass, as a new list element.
    virtual int Filter(const TCellsetFilterData& filter, IProgressTaskCallback* progress, ComPtr<IInterface>& rows) = 0;
};

// ---------------------------------------------------------------------------
// Outputs of a list.

struct IPrintAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{121C38F3-548E-43F4-9A4D-417C136A9F0D}");
    virtual QString GetPrintTitle() = 0;
    virtual bool CanPrint() = 0;
    virtual int PrintTo(IPrinter* dest) = 0;
};

struct ICopyToClipboardAAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{9FF1F0C7-D1D8-481D-A396-38D87FE43287}");
    // Reads every visible cell once, so rows that load lazily are loaded
    // before the clipboard asks. True when the user stopped it.
    virtual bool PrepareCopy(IProgressTaskCallback* progress) = 0;
    virtual HRESULT CopyToClipboard() = 0;
};

// The list's data for the clipboard and for drag and drop. The formats are
// produced when a receiver asks for them.
struct IDataObject : IInterface {
    ZELVO_INTERFACE(IInterface, "{FE21D1B3-E0F7-438B-9F34-51A9C09D5814}");
    // A new data object; the caller owns it (the clipboard or a drag takes it).
    virtual QMimeData* CreateMimeData() = 0;
};

// Results of the drag source.
inline constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
inline constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
inline constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
// Drop effects.
inline constexpr int DROPEFFECT_NONE = 0;
inline constexpr int DROPEFFECT_COPY = 1;
inline constexpr int DROPEFFECT_MOVE = 2;

struct IDropSource : IInterface {
    ZELVO_INTERFACE(IInterface, "{6D03F78F-1E75-46F3-8C12-B1DBC037899B}");
    // keyState bit 1: left button down, bit 2: right button down.
    virtual HRESULT QueryContinueDrag(bool escapePressed, int keyState) = 0;
    virtual HRESULT GiveFeedback(int effect) = 0;
};

// ---------------------------------------------------------------------------
// Views and the elements shown in lists.

// The list control that shows a cellset.
struct ICellView : IInterface {
    ZELVO_INTERFACE(IInterface, "{E6B57571-131A-4964-B88C-4256B6305D72}");
    virtual ComPtr<IInterfaceList> GetSelectedElements() = 0;
    virtual ComPtr<ICellSet> GetCellSet() = 0;
    // Follow the bound cellset's row count and sort mark, then repaint.
    virtual void SyncItemCount() = 0;
    // The same after rows were only added after the last one (a list being
    // read): the rows on screen are as they were. A view that cannot tell
    // which rows it shows repaints them all.
    virtual void SyncAppendedRows() { SyncItemCount(); }
    virtual void RebuildColumns() = 0;
};

// The folder tree control (the navigator's folder trees). Database folders
// advise it on their connection points and keep its nodes in step after a
// rename, a new sub-folder or a delete: they set a node's text and delete a
// node themselves; a new node is made by the view, which keeps the node's
// element its own way.
struct IFolderView : IInterface {
    ZELVO_INTERFACE(IInterface, "{8CE8EAC2-A464-4E89-A00C-4503113E9A89}");
    // The node showing the element (the same object, or a folder with the
    // same ID); null when there is none.
    virtual QTreeWidgetItem* FindNode(IInterface* element) = 0;
    // The manager whose image indices the node pictures use.
    virtual ComPtr<IImageListManager> GetImageListManager() = 0;
    // A child node of parent showing the element under caption, with the
    // picture imageIndex (also when selected).
    virtual QTreeWidgetItem* AddNode(QTreeWidgetItem* parent, const QString& caption, IInterface* element,
                                     int imageIndex) = 0;
};

// An element's document page.
struct IDoc : IInterface {
    ZELVO_INTERFACE(IInterface, "{235B08CF-E2B7-4AB9-98E2-BBA50C5570F2}");
    virtual QString GetDocumentHtml() = 0;
};

// The sub-folders or the documents of a folder. The database folders'
// child lists implement every operation; lists kept in memory may keep the
// defaults (nothing to load, nothing to change).
struct IFolderChildCollection : ICollection {
    ZELVO_INTERFACE(ICollection, "{11BCDF61-5069-4705-B422-9BB39498D0D0}");
    // True: a folder node shows an expand button before its children are read.
    virtual bool IsModifiable() { return true; }
    // The list's loader; null for a list kept in memory.
    virtual ComPtr<ISynchronizationAble> GetSynchronization() { return nullptr; }
    // The search over the children (ICollection::GetItems is the list itself).
    virtual ComPtr<IFilterAble> GetFilterItems() { return nullptr; }
    // Deletes the children silently, from the last; stops at the first
    // refusal (reason: the child's). The list itself is not changed.
    virtual int DeleteAll(QString& reason)
    {
        reason.clear();
        return 1;
    }
    // Takes the given elements out of the list (the database is not touched).
    virtual int RemoveItems(IInterfaceList* /*items*/) { return 1; }
    // Appends the given elements; the list joins their containers.
    virtual int AttachItems(IInterfaceList* /*items*/) { return 1; }
    // A new child made by the user; result null when none was made.
    virtual int NewItem(ComPtr<IInterface>& result)
    {
        result = nullptr;
        return 1;
    }
    virtual QString GetKindCaption() { return GetTypeCaption(); }
};

// A folder of the navigator, as the lists of folders read it.
struct IFolder : IElement {
    ZELVO_INTERFACE(IElement, "{60E7A199-8884-4E98-8CAE-B8DF74A206D7}");
    virtual ComPtr<IFolder> GetParentFolder() = 0;
    virtual ComPtr<ISynchronizationAble> GetSynchronization() = 0;
    virtual int Rename(const QString& newName) = 0;
    virtual int RenameWithPrompt() = 0;
    virtual int Delete(bool silent) = 0;
    virtual ComPtr<IFolderChildCollection> GetSubFolders() = 0;
    virtual ComPtr<IFolderChildCollection> GetDocuments() = 0;
    virtual int GetColumnCount() = 0;
    virtual QString GetColumnCaption(int col) = 0;
    virtual Variant GetColumnValue(int col) = 0;
    virtual int GetColumnImageIndex(int col) = 0;
};

// Lists shown in more than one way (documents one below the other, or a list).
struct IViewStyles : IInterface {
    ZELVO_INTERFACE(IInterface, "{25C27370-8704-47B6-9F80-CD9913F5A139}");
    // One style name per line; style 0 is the first.
    virtual QString GetStyleNames() = 0;
    virtual int SetStyle(int index) = 0;
    virtual int GetStyle() = 0;
};

// A voucher manager searched by voucher number.
struct IVSearchAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{B3E51348-AEFB-43C1-9549-D8A1E2BD090C}");
    virtual QString GetSearchCaption() = 0;
    virtual int Search(const QString& text, int fuzzyMatch, ComPtr<IInterface>& result,
                       IProgressTaskCallback* progress) = 0;
};

// ---------------------------------------------------------------------------
// Row sets: rows the user edits cell by cell in a grid (goods lines, rights).

// One row of a row set; cell n of every row of a set means the same thing.
struct IRow : IUniqueObject {
    ZELVO_INTERFACE(IUniqueObject, "{26F52AB2-2C2F-43FA-BA07-32D700D6F3D8}");
    virtual QString GetCaption() = 0;
    virtual int GetCellCount() = 0;
    virtual QString GetCellCaption(int cell) = 0;
    virtual quint32 GetCellFlags(int cell) = 0;
    virtual Variant GetCellHtml(int cell) = 0;
    virtual Variant GetCellValue(int cell) = 0;
    virtual void SetCellValue(int cell, const Variant& value) = 0;
    virtual bool HasContent() = 0;
    virtual bool IsValid() = 0;
    virtual void Clear() = 0;
};

// A row that explains what is wrong with a cell.
struct IHintRow : IInterface {
    ZELVO_INTERFACE(IInterface, "{A208332C-8947-41BB-ABC1-2C2EE485E907}");
    // cell -1 asks for the row's remark.
    virtual QString GetCellHint(int cell) = 0;
};

// The owner of a row set's rows, which it keeps in its item list.
struct IRowCollection : ICollection {
    ZELVO_INTERFACE(ICollection, "{DD201B03-65D6-4C1D-81CE-14AE673184E9}");
    // A new, empty row, not yet in the list; null when the set makes none.
    virtual ComPtr<IRow> NewRow() = 0;
    // Copies the given rows into the set at index (appended beyond the end).
    virtual int InsertRows(int index, IInterfaceList* rows) = 0;
};

// The model of the editing grid. Columns come from a prototype row; a row
// index outside the rows is "no such row".
struct IRowSet : ICollection {
    ZELVO_INTERFACE(ICollection, "{4FF11AF2-6A92-46F7-AA5B-C89DF7CC4E00}");
    // The user picks elements from a folder or collection, starting with a
    // search text.
    virtual ComPtr<IInterfaceList> SelectElements(IInterface* source, const QString& text) = 0;
    virtual ComPtr<IProgressTaskCallback> CreateProgressCallback() = 0;
    virtual int GetColumnCount() = 0;
    virtual QString GetColumnCaption(int col) = 0;
    virtual void SumColumn(int col, Variant& sum) = 0;
    virtual quint32 GetColumnFlags(int col) = 0;
    virtual void GetCellValue(int col, int row, Variant& value) = 0;
    virtual void GetCellHtml(int col, int row, Variant& html) = 0;
    virtual void SetCellValue(int col, int row, const Variant& value) = 0;
    virtual quint32 GetCellFlags(int col, int row) = 0;
    virtual QString GetRowErrorText(int col, int row) = 0;
    virtual ComPtr<IRow> GetRow(int index) = 0;
    virtual ComPtr<IRow> AddNewRow() = 0;
    virtual ComPtr<IRow> InsertNewRow(int index) = 0;
    virtual int InsertRows(int index, IInterfaceList* rows) = 0;
};

// The grid's painter of one data cell (the grid has filled its background).
struct IGridDrawAble : IInterface {
    ZELVO_INTERFACE(IInterface, "{5F5560D4-6F63-4B6E-A19B-F28B429E5468}");
    // Always 0.
    virtual int DrawCell(QPainter& canvas, int col, const QRect& rect, int row) = 0;
};
