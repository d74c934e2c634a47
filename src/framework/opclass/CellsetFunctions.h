#pragma once

// The list functions (column widths, sums, sorting, filtering) once, for the
// two objects that offer them: the list operation reads display columns of
// the owner's ICellSet, the cellset model source columns of its owner. Each
// hands in a reader and the few texts and report intervals that differ.

#include <cstdint>

#include <QString>

#include "core/CellValues.h"
#include "interfaces/ListInterfaces.h"

// Reads the cells of one list. Values of concealed cells never leave it.
class TCellReader {
public:
    virtual ~TCellReader() = default;
    virtual ComPtr<IInterfaceList> Items() = 0;
    virtual void Read(int col, int row, Variant& value, quint32& flags) = 0;
    // The values of one row's columns, each as Read gives it (values holds
    // one per column). A reader that can find the row once for all of them
    // does: a sort reads every row.
    virtual void ReadRow(int row, const QList<int>& cols, Variant* values);
    // The kind of a column's values as the list declares it (its cell
    // flags), found without reading a cell's value; 0 when the reader cannot
    // tell without reading the rows.
    virtual quint32 ColumnKind(int) { return 0; }
    int RowCount();
};

// The kind its list rows declare for a source column: the flags of the
// first of the first few rows that is a list row (folders listed before
// the records declare none); 0 without one.
quint32 ListRowsColumnKind(IInterfaceList* rows, int col);
// A column of that kind holds texts: its sum has nothing to add.
bool CellKindHasNothingToAdd(quint32 kind);

// A concealed cell's value is nobody's to see: it becomes empty, which every
// output shows as "***" and every sum and comparison passes over.
inline void MaskConcealed(Variant& value, quint32 flags)
{
    if (flags & CellFlags::Concealed) value = Variant();
}

struct TWidthStyle {
    bool multiLine = false;
    // The narrowest text measured ("AAAAAAA", or eight letters for the
    // model's multi-line width).
    QString minimum = QStringLiteral("AAAAAAA");
    // A narrow column ($80000) gets no extra room; the folder list measures
    // every column alike.
    bool narrowColumns = true;
};
int CalcCellsetColumnWidth(TCellReader& reader, int col, const QString& caption, const QFont& font,
                           const TWidthStyle& style);

struct TSumStyle {
    QString task;
    QString progressText;
    // Report after every row, or only when input waits or 100 ms passed.
    bool everyRow = true;
};
// True when the user stopped it. A column of texts sums to the 0 the sum
// starts from: without its rows being read when the reader knows the
// column's kind, else as soon as a cell shows a text.
bool SumCellsetColumn(TCellReader& reader, int col, Variant& sum, IProgressTaskCallback* progress,
                      const TSumStyle& style);
void SumCellsetSelection(TCellReader& reader, int col, int top, int bottom, Variant& sum);

struct TSortStyle {
    bool beginTask = true;    // task "数据排序"
    uint32_t intervalMs = 10;
    bool stepText = false;    // StepText("排序中") instead of Step("排序中...")
};
// 0, or 1 when the user stopped it (stopped while the keys were read, the
// rows stay as they were; later, partly sorted).
int SortCellsetRows(TCellReader& reader, const QList<int>& columns, bool descending, IProgressTaskCallback* progress,
                    const TSortStyle& style);

// The rows whose cell in column col passes the filter, in order; the scan
// ends early when the user stops it.
ComPtr<IInterfaceList> FilterCellsetRows(TCellReader& reader, int col, const TCellsetFilterData& filter,
                                         IProgressTaskCallback* progress);

// Tells the cell views that show the controller to follow its rows;
// appended: rows were only added after its last one.
void SyncCellViews(IInterface* controller, bool appended = false);
