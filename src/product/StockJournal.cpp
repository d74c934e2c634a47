#include "product/StockJournal.h"

#include <algorithm>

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

QString WareIORowsSQL(ISqlDataConn* conn, const QString& table, const QList<TWareIORec>& rows)
{
    if (!conn || rows.isEmpty()) return {};
    // A posting's lines go in one statement, not one a line: the server
    // starts, runs and answers one insert instead of five, and the save's
    // text holds the column list once. The engines keep a statement's
    // shape per row count, so the rows go in statements of at most
    // kLinesAStatement: however long the vouchers, a table has no more
    // shapes of its insert than that.
    const QString head = QStringLiteral("insert into %1(%2) values ").arg(table, rowNames().join(QLatin1Char(',')));
    QString sql;
    for (qsizetype from = 0; from < rows.size(); from += kLinesAStatement) {
        if (from) sql += QStringLiteral("\r\n");
        sql += head;
        const qsizetype to = std::min<qsizetype>(rows.size(), from + kLinesAStatement);
        for (qsizetype i = from; i < to; ++i) {
            if (i > from) sql += QLatin1Char(',');
            sql += QLatin1Char('(');
            sql += rowValues(conn, rows[i]).join(QLatin1Char(','));
            sql += QLatin1Char(')');
        }
        sql += QLatin1Char(';');
    }
    return sql;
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
