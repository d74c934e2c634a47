/*
 * Brings a loosely typed value into the form its column type keeps, tests it for emptiness and
 * writes it as a SQL literal, so that loading, checking and saving follow the same rules.
 */
#include "data/ColumnValues.h"

#include "db/Engine.h"

#include "interfaces/DataInterfaces.h"
#include "data/SqlText.h"

TGUID ColumnGuid(const Variant& value) { return plat::db::readGuid(value); }

Variant ColumnValue(TBaseColumnType type, const Variant& v)
{
    const bool none = v.isNull() || v.isEmpty();
    switch (type) {
    case TBaseColumnType::Text: return none ? Variant(QString()) : Variant(v.toString());
    // Kept as text, so a missing GUID becomes the null GUID's text and not an empty string;
    // emptiness is therefore tested by reading it back.
    case TBaseColumnType::Guid: return Variant(ColumnGuid(v).toString());
    case TBaseColumnType::Integer: return none ? Variant(0) : Variant(v.toInt());
    case TBaseColumnType::Bool: return none ? Variant(false) : Variant(v.toBool());
    case TBaseColumnType::Money: return none ? Variant(Currency()) : Variant(v.toCurrency());
    case TBaseColumnType::DateTime: return none ? Variant(TDateTime()) : Variant(v.toDateTime());
    }
    return v;
}

bool IsEmptyColumnValue(TBaseColumnType type, const Variant& v)
{
    switch (type) {
    // Blanks alone count as no value, although ColumnValue keeps them as they were typed.
    case TBaseColumnType::Text: return v.toString().trimmed().isEmpty();
    case TBaseColumnType::Guid: return ColumnGuid(v).isNull();
    default: return v.isNull() || v.isEmpty();
    }
}

QString ColumnSQL(ISqlDataConn* conn, TBaseColumnType type, const Variant& v)
{
    switch (type) {
    case TBaseColumnType::Text: return conn->StrToSQL(v.toString());
    case TBaseColumnType::Guid: return conn->GuidToSQL(ColumnGuid(v));
    case TBaseColumnType::Integer: return IntToSQL(v.toInt64());
    case TBaseColumnType::Bool: return conn->BoolToSQL(v.toBool());
    case TBaseColumnType::Money: return CurrToSQL(v.toCurrency());
    case TBaseColumnType::DateTime: return conn->DateTimeToSQL(v.toDateTime());
    }
    return {};
}
