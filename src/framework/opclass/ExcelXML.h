#pragma once

// Lists as spreadsheet files in the XML spreadsheet format of Excel 2003
// (SpreadsheetML): UTF-8 with a byte-order mark, CR LF line ends, a fixed
// style set, one worksheet per so many rows. Class operations only; the
// voucher exports lay out their title areas with the cell and row builders.

#include <QString>
#include <QStringList>

#include "interfaces/ListInterfaces.h"

class TExcelXML {
public:
    TExcelXML() = delete;

    // The header row, the rows first .. last (0-based, inclusive, cut at the
    // list's end) and, with withFoot, a foot row of the visible columns.
    static void CellsetRows(const QString& caption, ICellSet* cellset, QString& xml, bool withFoot,
                            IProgressTaskCallback* progress, int first, int last);

    // Title-area cells: kind 1 title (s80), 2 plain (s82), 4 label (s81);
    // any other kind gives nothing. A merge count other than 0 spans columns.
    static QString MakeCell(int kind, const QString& text, int mergeAcross);
    static QString MakeRow(const QStringList& cells);
    static QString MakeTable(const QStringList& rows);
    static QString MakeWorksheet(const QString& name, const QString& table);
    // A data cell by its flags (foot cells take the foot styles); a header cell.
    static QString DataCell(quint32 flags, const Variant& value, bool foot);
    static QString HeaderCell(const QString& caption);
    // The text of a cell: markup characters as entities; characters XML
    // cannot carry are dropped, so the file always parses.
    static QString EscapeText(const QString& text);

    // A workbook of the whole list. Result 0. Write failures raise
    // Exception; the file is replaced only by a complete workbook.
    static int SaveCellsetToFile(const QString& fileName, ICellSet* cellset, IProgressTaskCallback* progress,
                                 int rowsPerSheet);
    // A workbook of rows from .. to (1-based, inclusive).
    static int SaveCellsetRangeToFile(const QString& fileName, ICellSet* cellset, int from, int to,
                                      IProgressTaskCallback* progress, int rowsPerSheet);
    // A workbook around ready-made worksheet text.
    static int SaveToFile(const QString& fileName, const QString& xml, IProgressTaskCallback* progress);

    // The folder exports are proposed in: FilePath of "\Export" under the
    // user's registry root; the documents folder when that key is missing;
    // empty when the key has no such value. Ends with a separator when set.
    static QString GetExportFolder();

    static QString WorkbookHead();
    static QString Styles();
};
