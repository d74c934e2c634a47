#pragma once

#include <QString>

class Variant;

// What the program writes for other programs (exports, the clipboard).

// The command that hands a list to the desktop's spreadsheet program, and
// the export's choice of opening the file there: what they do on this
// desktop, whichever program that is.
inline const QString kAnalyseInSpreadsheetCaption = QStringLiteral("用电子表格程序分析(&E)");
inline const QString kOpenInSpreadsheetCaption = QStringLiteral("导出后用电子表格程序打开");

// Their line end.
inline const QString kCrLf = QStringLiteral("\r\n");

// A value's text as VarToStr gives it, and "" for what has no text of its
// own (an array, an interface) instead of the error VarToStr raises.
QString VarToText(const Variant& v);
