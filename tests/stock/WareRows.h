#pragma once

// The ware row the stock window tests start from: a ware of the top of the
// ware tree with its number, name, unit and buying price, and its place in
// the ware list when the test orders several.

#include <optional>

#include "core/Format.h"
#include "interfaces/DataInterfaces.h"

namespace stockrows {

inline HRESULT InsertWare(ISqlDataConn* conn, const TGUID& ware, const QString& serial, const QString& name,
                          std::optional<int> order = std::nullopt)
{
    const QString columns = order ? QStringLiteral("IID,PathIID,Frequency,SerialCode,WareName,UnitName,InPrice")
                                  : QStringLiteral("IID,PathIID,SerialCode,WareName,UnitName,InPrice");
    QString values = conn->GuidToSQL(ware) + QLatin1Char(',') + conn->GuidToSQL(TGUID());
    if (order) values += QLatin1Char(',') + QString::number(*order);
    return conn->Execute(Format(QStringLiteral("insert into EWare(%s) values (%s,%s,%s,'只',5);"),
                                {columns, values, conn->StrToSQL(serial), conn->StrToSQL(name)}));
}

}  // namespace stockrows
