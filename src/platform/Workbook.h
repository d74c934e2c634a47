#pragma once

// Spreadsheet workbooks read as tables: the Excel 97-2003 format (.xls,
// through FreeXL) and the Office Open XML format (.xlsx, a zip of XML parts
// read with QXmlStreamReader). One interface for both; which reader opens a
// file is decided by its first bytes, not by its name.
//
// The files come from outside, so every reader is bounded: no DTD and so no
// entity is ever expanded, a part may not unpack to more than
// kMaxWorkbookPartBytes, and a sheet gives at most kMaxSheetRows rows of at
// most kMaxSheetColumns cells. A cell's text is kept as it is (quotes,
// control characters, any length the part allows): judging it is the
// caller's business.

#include <memory>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace plat {

inline constexpr qint64 kMaxWorkbookPartBytes = 64LL * 1024 * 1024;
inline constexpr int kMaxSheetRows = 1048576;
inline constexpr int kMaxSheetColumns = 16384;

// One row of cells, in column order; a cell is a null QVariant (empty), a
// QString or a number (qlonglong for whole numbers, double otherwise).
using TSheetRow = QList<QVariant>;

class TWorkbook {
public:
    virtual ~TWorkbook() = default;
    // The reader for the file; null with the reason in error when the file is
    // missing, is no workbook of either format or cannot be read.
    static std::unique_ptr<TWorkbook> Open(const QString& path, QString& error);

    // The work sheets' names, in the workbook's order.
    virtual QStringList SheetNames() const = 0;
    // The rows of sheet index from the top (empty rows in between kept as
    // empty rows; trailing empty cells may be left out); maxRows < 0: all.
    // False with the reason in error when the sheet cannot be read.
    virtual bool ReadSheet(int index, QList<TSheetRow>& rows, QString& error, int maxRows = -1) = 0;
};

// The Office Open XML cell reference's column ("AB12" -> 27); -1 when the
// text names no column.
int SheetColumnOfReference(const QString& reference);

}  // namespace plat
