#pragma once

#include <functional>

#include <QString>

#include "core/ComObject.h"

// Handing a copied list to the office programs: the clipboard's HTML is
// written into a file that Excel (or Word) reads, and the file is opened
// with the desktop's default program for that kind of file. Without such a
// program the user is told to install one.

// How the hand-off reaches the desktop; tests put their own in place.
struct OfficeDesktop {
    // Whether some program opens files of this MIME type.
    std::function<bool(const QString& mimeType)> hasHandler;
    // Opens the file with the desktop's default program; false when that
    // failed.
    std::function<bool(const QString& filePath)> open;
};
// Installs the desktop (an empty member keeps the default for it) and
// returns the one installed before.
OfficeDesktop SetOfficeDesktop(OfficeDesktop desktop);

// The clipboard as a Word document. 0, also when no program for Word
// documents is installed (the user is told); E_FAIL when the hand-off
// failed.
HRESULT PasteToWord();
// The clipboard as a spreadsheet whose sheet is named sheetName, without the
// characters sheet names may not hold. Results as PasteToWord.
HRESULT PasteToExcel(const QString& sheetName);
// A name a spreadsheet program takes for a sheet: without the characters
// sheet names may not hold (and their full-width forms, and what XML cannot
// carry), no apostrophe at either end, at most 31 characters; "Sheet1" for
// a name with nothing left.
QString SpreadsheetSheetName(const QString& name);
