#pragma once

// Goods lines as the entry form writes them into a voucher's WareSetXML,
// for the goods-voucher tests of every kind.

#include <QList>
#include <QString>

#include "core/Guid.h"

struct Line {
    TGUID ware;
    const char* quantity;
    const char* price;
};

inline QString linesXml(const QList<Line>& lines)
{
    QString xml = QStringLiteral("<Wareset>");
    for (const Line& l : lines)
        xml += QStringLiteral("<WareRow WareIID=\"%1\" Number=\"%2\" PerPrice=\"%3\"/>")
                   .arg(l.ware.toString(), QLatin1String(l.quantity), QLatin1String(l.price));
    return xml + QStringLiteral("</Wareset>");
}
