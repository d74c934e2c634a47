/*
 * Turns values into the literal text that goes into an SQL statement. Texts, dates, ids and bytes
 * come out in single quotes, numbers bare, and a NUL character or a number that is not finite
 * raises EConvertError instead of giving a literal. For a LIKE search, likeEscape treats the
 * searched text first, wildcards can then be put around it, and like quotes the whole and names
 * the escape character.
 */
#include "platform/db/Literals.h"

#include <cmath>

#include "core/Errors.h"
#include "core/Format.h"
#include "platform/db/DateFunctions.h"

namespace plat::db {

QString SqlLiterals::text(const QString& s) const
{
    if (s.contains(QChar(0)))
        throw EConvertError(QStringLiteral("A text with a NUL character cannot be stored"));
    QString r;
    r.reserve(s.size() + 2);
    r += QLatin1Char('\'');
    for (QChar c : s) {
        // A quote inside the text is doubled so that it does not end the literal: it's becomes
        // 'it''s'.
        if (c == QLatin1Char('\'')) r += QLatin1Char('\'');
        r += c;
    }
    r += QLatin1Char('\'');
    return r;
}

QString SqlLiterals::guid(const TGUID& g) const
{
    return QLatin1Char('\'') + g.toString() + QLatin1Char('\'');
}

QString SqlLiterals::dateTime(TDateTime dt) const
{
    return QLatin1Char('\'') + StampText(dt) + QLatin1Char('\'');
}

QString SqlLiterals::boolean(bool b) const
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

QString SqlLiterals::binary(const QByteArray& bytes) const
{
    return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex().toUpper()) + QLatin1Char('\'');
}

QString SqlLiterals::number(double v) const
{
    if (!std::isfinite(v)) throw EConvertError(QStringLiteral("A number that is not finite cannot be stored"));
    return FloatToStr(v);
}

QString SqlLiterals::currency(Currency v) const
{
    return v.toString();
}

QString SqlLiterals::integer(qint64 v) const
{
    return IntToStr(v);
}

QString SqlLiterals::like(const QString& pattern) const
{
    return text(pattern) + QStringLiteral(" ESCAPE '\\'");
}

QString SqlLiterals::likeEscape(const QString& text)
{
    QString r;
    r.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('[') || c == QLatin1Char('\\'))
            r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

const SqlLiterals& sqliteLiterals()
{
    static const SqlLiterals forms;
    return forms;
}

}  // namespace plat::db
