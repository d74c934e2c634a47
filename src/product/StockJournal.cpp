#include "product/StockJournal.h"

#include "data/SqlText.h"

namespace {
const QStringList& rowNames()
{
    static const QStringList names{
        QStringLiteral("IID"),        QStringLiteral("WareIID"),   QStringLiteral("Frequency"),
        QStringLiteral("Amount"),     QStringLiteral("PerPrice"),  QStringLiteral("StoreRoomIID"),
        QStringLiteral("OrganIID"),   QStringLiteral("OrganType"), QStringLiteral("CatalogIID"),
        QStringLiteral("VrDate"),     QStringLiteral("Comments"),  QStringLiteral("VIID"),
        QStringLiteral("VTypeIID"),   QStringLiteral("VDiscount"), QStringLiteral("VSN"),
        QStringLiteral("VSummyXML")};
    return names;
}

QStringList rowValues(ISqlDataConn* conn, const TWareIORec& row)
{
    // Quantities and money go through the exact-or-refuse maker as every
    // amount does: a value the book cannot keep exactly is refused, never
    // stored changed.
    const QStringList values{conn->GuidToSQL(TGUID::create()),
                             conn->GuidToSQL(row.WareIID),
                             QString::number(row.Frequency),
                             CurrToSQL(row.Amount),
                             CurrToSQL(row.PerPrice),
                             conn->GuidToSQL(row.StoreRoomIID),
                             conn->GuidToSQL(row.OrganIID),
                             QString::number(row.OrganType),
                             conn->GuidToSQL(row.CatalogIID),
                             conn->DateTimeToSQL(row.VrDate),
                             conn->StrToSQL(row.Comments),
                             conn->GuidToSQL(row.VIID),
                             conn->GuidToSQL(row.VTypeIID),
                             CurrToSQL(row.VDiscount),
                             conn->StrToSQL(row.VSN),
                             conn->StrToSQL(row.VSummyXML)};
    return values;
}
}  // namespace

QString WareIORowSQL(ISqlDataConn* conn, const QString& table, const TWareIORec& row)
{
    if (!conn) return {};
    return conn->InsertSQL(table, rowNames(), rowValues(conn, row));
}

QString WareIORowSQL(ISqlDataConn* conn, const QString& table, const TWareIORec& row, const QString& amount,
                     const QString& from, const QString& condition)
{
    if (!conn) return {};
    QStringList values = rowValues(conn, row);
    values[rowNames().indexOf(QStringLiteral("Amount"))] = amount;
    return QStringLiteral("insert into %1(%2) select %3%4 where %5;")
        .arg(table, rowNames().join(QLatin1Char(',')), values.join(QLatin1Char(',')),
             from.isEmpty() ? QString() : QStringLiteral(" from ") + from, condition);
}
