#pragma once

// Literal makers beyond those of the data connection's interface: numbers
// and LIKE patterns. They are written alike on every engine, so they need no
// connection. Like the connection's makers they are the only way a value
// enters statement text.

#include <QString>

#include "core/Currency.h"

// '.' as decimal point and no grouping, whatever the machine's locale;
// NaN and infinities raise EConvertError.
QString FloatToSQL(double value);
QString CurrToSQL(Currency value);
QString IntToSQL(qint64 value);

// User text meant literally inside a LIKE pattern: % _ [ and the escape
// character are escaped.
QString LikeEscape(const QString& text);
// The quoted pattern with its ESCAPE clause, for "SN like %7:s":
// LikeToSQL(LikeEscape(prefix) + "%") finds the numbers that start with
// prefix, even when it holds "_" or "%".
QString LikeToSQL(const QString& pattern);
