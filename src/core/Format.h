#pragma once

#include <initializer_list>
#include <optional>
#include <string>

#include <QList>
#include <QString>

#include "core/Currency.h"
#include "core/Variant.h"

// Delphi-compatible number texts with FIXED settings: '.' decimal point, ','
// thousands separator, no currency sign ("%m" and FormatCurr print none),
// negative money as "-1.00". The Linux locale is never consulted, so a text
// written on one machine reads back on any other.

// Delphi's positional Format: "%" [index ":"] ["-"] [width | "*"] ["." prec | ".*"] type,
// types d u e f g n m p s x (any case) and "%%". An index sets the position
// of the next argument ("%1:s %s" takes 1 then 2). "%.2d" pads to two digits
// ("-05"), "%-3d" left-justifies, "%2s" right-justifies, "%.3s" truncates,
// "%f"/"%n"/"%m" default to 2 decimals ("%m" with thousands separators and
// the currency sign), "%e" gives "1.00000000000000E+003",
// "%g" is FloatToStr with the precision as significant digits (default 15),
// "%x" upper-case hex (negative Integers as their 32-bit pattern), "%p" the
// value or interface address as 16 hex digits. Lenient where Delphi would raise on a type mismatch:
// "%s" prints any value as VarToStr, "%d"/"%x"/"%u" take doubles, Currency,
// dates and numeric texts (truncated toward zero), the float types take
// integers and numeric texts. A missing argument raises EConvertError
// ("No argument for format '%s'"); a bad format or an argument that cannot
// serve (a Boolean or a non-numeric text for "%d") raises EConvertError
// ("Format '%s' invalid or incompatible with argument").
QString Format(const QString& fmt, std::initializer_list<Variant> args);
QString Format(const QString& fmt, const QList<Variant>& args);
// The currency sign "%m" writes before the amount ("¥1,234.50"; a negative
// amount "-¥3.00"), that of the program's Chinese format settings.
inline constexpr QChar kCurrencySign = QChar(0x00A5);

// Delphi's FormatFloat/FormatCurr: "0" and "#" digit places, the first "."
// the decimal point, a "," anywhere in the section turns on thousands
// grouping, "E+"/"E-"/"e+"/"e-" then up to four "0" an exponent, up to three
// ";"-separated sections (positive;negative;zero; an empty section falls back
// to the positive one), "..." and '...' literals, other characters copied.
// Rounding is half away from zero on the decimal value (for a double: its
// 15-significant-digit text, see FloatToDecimal), so 0.125 -> "0.13" and
// 1.005 -> "1.01". A negative value without a negative section gets "-", and
// a value that rounds to zero never shows a sign.
QString FormatFloat(const QString& fmt, double v);
QString FormatCurr(const QString& fmt, Currency v);

// The decimal digits of a value as Delphi's TFloatRec: value =
// 0.Digits × 10^Exponent; Digits holds no trailing zeros and is empty for
// zero (Negative is then false). Special values: Exponent 0x7FFF (infinity)
// or -0x8000 (NaN) with empty Digits.
struct TFloatRec {
    int Exponent = 0;
    bool Negative = false;
    std::string Digits;
};
// A double's decimal value is its correctly rounded text with `precision`
// significant digits (15 is what a double carries reliably; at most 17); that text is then rounded half away from
// zero to at most `decimals` digits after the decimal point. Working on the
// 15-digit text removes binary artefacts (1.005 is 1.00499999999999989 in
// binary but 1.005 here), as Delphi does for doubles.
TFloatRec FloatToDecimal(double v, int precision = 15, int decimals = 9999);
// Exact for Currency (up to 19 digits).
TFloatRec CurrToDecimal(Currency v, int decimals = 4);

// Delphi's FloatToStr: 15 significant digits, shortest form, fixed notation
// for decimal exponents -3..15 ("0.0001", "123456789012345"), else "1E20",
// "1.5E-7"; "NAN", "INF", "-INF".
QString FloatToStr(double v);
QString CurrToStr(Currency v);
QString IntToStr(qint64 v);

// Parsers: blanks (anything up to ' ') around the text are ignored, '.' is
// the decimal point, no thousands separators. Integers are decimal only.
int StrToInt(const QString& s);  // EConvertError "'%s' is not a valid integer value"
int StrToIntDef(const QString& s, int def);
bool TryStrToInt(const QString& s, int& out);
qint64 StrToInt64(const QString& s);
qint64 StrToInt64Def(const QString& s, qint64 def);
bool TryStrToInt64(const QString& s, qint64& out);
double StrToFloat(const QString& s);  // EConvertError "'%s' is not a valid floating point value"
double StrToFloatDef(const QString& s, double def);
bool TryStrToFloat(const QString& s, double& out);
Currency StrToCurr(const QString& s);  // EConvertError "'%s' is not a valid floating point value"
Currency StrToCurrDef(const QString& s, Currency def);
bool TryStrToCurr(const QString& s, Currency& out);
// Delphi's TryStrToBool: "True" or "False" (any case, blanks around them
// ignored), or a number, 0 being false. Anything else gives false and leaves
// out as it was.
bool TryStrToBool(const QString& s, bool& out);
