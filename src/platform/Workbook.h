#pragma once

// Spreadsheet workbooks read as tables: the Excel 97-2003 format (.xls,
// through FreeXL) and the Office Open XML format (.xlsx, a zip of XML parts
// read with QXmlStreamReader). One interface for both; which reader opens a
// file is decided by its first bytes, not by its name.
//
// The files come from outside, so every reader is bounded and every read is
// all or nothing:
// - no DTD and so no entity is ever expanded, and a part may not unpack to
//   more than kMaxWorkbookPartBytes;
// - cells are kept as the file has them: a row ends at its last cell with a
//   value, so an empty cell far to the right widens nothing; a sheet may
//   hold at most kMaxSheetRows rows, rows × used columns at most
//   kMaxSheetCells, and what it holds in memory at most kMaxSheetMemory,
//   each checked while reading, and a sheet over one is refused with a text
//   naming the limit;
// - the shared texts of an .xlsx (the texts its cells refer to) are at most
//   kMaxSharedTexts in number and kMaxSharedTextsMemory in memory, checked
//   while the part is read; a workbook over one is refused with a text
//   naming the limit;
// - a sheet that cannot be read to its end (a broken part, a character XML
//   does not allow, rows out of order) is refused whole with the row where
//   the read failed ("第 N 行 ..."), never handed over in part;
// - a legacy .xls is parsed by FreeXL in a reader process of its own
//   (zelvo-xls-reader) under resource limits: whatever a crafted file does
//   to the library ends that process, and the file is refused.
// A cell's text is kept as it is (quotes, control characters, any length the
// part allows): judging it is the caller's business.

#include <functional>
#include <memory>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QIODevice;

namespace plat {

inline constexpr qint64 kMaxWorkbookPartBytes = 64LL * 1024 * 1024;
inline constexpr int kMaxSheetRows = 1048576;
inline constexpr int kMaxSheetColumns = 16384;
inline constexpr qint64 kMaxSheetCells = 4'000'000;
inline constexpr qint64 kMaxSheetMemory = 256LL * 1024 * 1024;
// As many shared texts as a sheet may have rows; what they take in memory
// is counted with each text's own share of its list.
inline constexpr qint64 kMaxSharedTexts = kMaxSheetRows;
inline constexpr qint64 kMaxSharedTextsMemory = 64LL * 1024 * 1024;

// One row of cells, in column order; a cell is a null QVariant (empty), a
// QString or a number (qlonglong for whole numbers, double otherwise; a
// number beyond the 64-bit range, an infinity or a NaN stays a double). A
// cell the sheet shows as a day or a time is the text of what it shows,
// in one form for both formats: "2026-12-18", "2026-12-18 10:30:00" or
// "10:30:00".
using TSheetRow = QList<QVariant>;

// Told the number of rows read so far, now and then while a sheet is read
// (from the reading thread); false stops the read, which then fails with
// SheetReadStoppedText().
using TSheetProgress = std::function<bool(int rows)>;

class TWorkbook {
public:
    virtual ~TWorkbook() = default;
    // The reader for the file; null with the reason in error when the file is
    // missing, is no workbook of either format or cannot be read. progress
    // is asked from the first byte read on (with 0 rows); false stops the
    // open, which then fails with SheetReadStoppedText().
    static std::unique_ptr<TWorkbook> Open(const QString& path, QString& error, const TSheetProgress& progress = {});

    // The work sheets' names, in the workbook's order.
    virtual QStringList SheetNames() const = 0;
    // The rows of sheet index from the top (empty rows in between kept as
    // empty rows; trailing empty rows and cells left out); maxRows >= 0
    // reads the sheet's first maxRows rows only. False with the reason in
    // error, and no rows, when the sheet cannot be read whole.
    virtual bool ReadSheet(int index, QList<TSheetRow>& rows, QString& error, int maxRows = -1,
                           const TSheetProgress& progress = {}) = 0;
};

// The error of a read the progress stopped.
QString SheetReadStoppedText();

// The Office Open XML cell reference's column ("AB12" -> 27); -1 when the
// text names no column.
int SheetColumnOfReference(const QString& reference);

// The legacy reader process's work: arguments (file) for the sheet names, or
// (file, sheet, maxRows) for a sheet's rows; the answer is written to out.
// Returns the process's exit code.
int RunLegacyWorkbookReader(const QStringList& arguments, QIODevice& out);

// The reader program .xls files are read with; empty: the one the build
// made (next to the program, else where the build put it).
void SetLegacyWorkbookReader(const QString& program);

}  // namespace plat
