/*
 * Makes number and LIKE literals by handing them to one shared literal set, and spells a log-in
 * GUID as the hexadecimal operand of a SET CONTEXT_INFO statement.
 */
#include "data/SqlText.h"

#include "db/Literals.h"

namespace {
const plat::db::SqlLiterals& common() { return plat::db::sqliteLiterals(); }
}  // namespace

QString FloatToSQL(double value) { return common().number(value); }
QString CurrToSQL(Currency value) { return common().currency(value); }
QString IntToSQL(qint64 value) { return common().integer(value); }
QString LikeEscape(const QString& text) { return plat::db::SqlLiterals::likeEscape(text); }
QString LikeToSQL(const QString& pattern) { return common().like(pattern); }

QString ContextInfoSQL(const TGUID& loginID)
{
    // uniqueidentifier's byte order: the first three fields little-endian.
    QByteArray bytes;
    // Lowest byte first: a D1 of 0x12345678 is written 78563412. D4 is a plain byte array and
    // keeps its order.
    for (int i = 0; i < 4; ++i) bytes += char(loginID.D1 >> (8 * i));
    for (int i = 0; i < 2; ++i) bytes += char(loginID.D2 >> (8 * i));
    for (int i = 0; i < 2; ++i) bytes += char(loginID.D3 >> (8 * i));
    for (uint8_t b : loginID.D4) bytes += char(b);
    return QStringLiteral("SET CONTEXT_INFO 0x") + QString::fromLatin1(bytes.toHex().toUpper());
}
