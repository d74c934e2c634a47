#include "product/StockJournal.h"

QString WareIORowSQL(ISqlDataConn* conn, const QString& table, const TWareIORec& row)
{
    if (!conn) return {};
    static const QStringList names{
        QStringLiteral("IID"),        QStringLiteral("WareIID"),   QStringLiteral("Frequency"),
        QStringLiteral("Amount"),     QStringLiteral("PerPrice"),  QStringLiteral("StoreRoomIID"),
        QStringLiteral("OrganIID"),   QStringLiteral("OrganType"), QStringLiteral("CatalogIID"),
        QStringLiteral("VrDate"),     QStringLiteral("Comments"),  QStringLiteral("VIID"),
        QStringLiteral("VTypeIID"),   QStringLiteral("VDiscount"), QStringLiteral("VSN"),
        QStringLiteral("VSummyXML")};
    // Money goes in as plain decimal text: no separators, at most four
    // decimals, no trailing zeros.
    const QStringList values{conn->GuidToSQL(TGUID::create()),
                             conn->GuidToSQL(row.WareIID),
                             QString::number(row.Frequency),
                             row.Amount.toString(),
                             row.PerPrice.toString(),
                             conn->GuidToSQL(row.StoreRoomIID),
                             conn->GuidToSQL(row.OrganIID),
                             QString::number(row.OrganType),
                             conn->GuidToSQL(row.CatalogIID),
                             conn->DateTimeToSQL(row.VrDate),
                             conn->StrToSQL(row.Comments),
                             conn->GuidToSQL(row.VIID),
                             conn->GuidToSQL(row.VTypeIID),
                             row.VDiscount.toString(),
                             conn->StrToSQL(row.VSN),
                             conn->StrToSQL(row.VSummyXML)};
    return conn->InsertSQL(table, names, values);
}
