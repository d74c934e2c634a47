#pragma once

// The values of the columns a kind describes (basic-data records, vouchers):
// how a value of each column type is kept in memory and written as a literal
// of the book's connection. One set of rules for every kind, so a money
// column reads and writes alike in a record and in a voucher.

#include "core/Guid.h"
#include "core/Variant.h"

struct ISqlDataConn;

// How a column's value is kept and written.
enum class TBaseColumnType { Text, Guid, Integer, Bool, Money, DateTime };

// A GUID read from a column (braced text); the null GUID for Null, empty or
// unreadable text.
TGUID ColumnGuid(const Variant& value);
// A value as a column of the type keeps it; Null and Unassigned read as the
// type's empty value (empty text, null GUID, 0, false, zero date).
Variant ColumnValue(TBaseColumnType type, const Variant& value);
// No value for a required column: blank text, the null GUID, Null.
bool IsEmptyColumnValue(TBaseColumnType type, const Variant& value);
// The value as a literal of its type through the connection's makers.
QString ColumnSQL(ISqlDataConn* conn, TBaseColumnType type, const Variant& value);
