#pragma once

#include <QString>

class Variant;

// What the program writes for other programs (exports, the clipboard).

// Their line end.
inline const QString kCrLf = QStringLiteral("\r\n");

// A value's text as VarToStr gives it, and "" for what has no text of its
// own (an array, an interface) instead of the error VarToStr raises.
QString VarToText(const Variant& v);
