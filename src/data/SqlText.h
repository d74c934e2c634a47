#pragma once

// Literal makers beyond those of the data connection's interface: numbers
// and LIKE patterns. They are written alike on every engine, so they need no
// connection. Like the connection's makers they are the only way a value
// enters statement text.

#include <QString>

#include "core/Currency.h"
#include "core/Guid.h"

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

// Marks the connection's session with the log-in's GUID, so that the
// live-session query ("... FROM master.dbo.sysprocesses WHERE
// cast(context_info as uniqueidentifier)=<GUID>") finds it: "SET
// CONTEXT_INFO 0x..." with the GUID's 16 bytes as SQL Server reads them
// back. PostgreSQL keeps the mark as the session's application name;
// SQLite keeps no session list and runs nothing.
QString ContextInfoSQL(const TGUID& loginID);
