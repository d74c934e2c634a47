#include "db/Literals.h"

#include <cmath>

#include <QLocale>

#include "core/DateTime.h"
#include "core/Errors.h"
#include "core/Format.h"
#include "db/DateFunctions.h"

namespace plat::db {

QString SqlLiterals::text(const QString& s) const
{
    if (s.contains(QChar(0)))
        throw EConvertError(QStringLiteral("A text with a NUL character cannot be stored"));
    // Half of a surrogate pair is no character: an engine would store
    // something else ("?") in its place.
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            ++i;
        } else if (s[i].isSurrogate()) {
            throw EConvertError(QStringLiteral("A text with half a surrogate pair cannot be stored"));
        }
    }
    QString r;
    r.reserve(s.size() + 2);
    r += QLatin1Char('\'');
    // Each quote doubled; the text between quotes in one piece.
    for (qsizetype from = 0; from < s.size();) {
        const qsizetype quote = s.indexOf(QLatin1Char('\''), from);
        const qsizetype end = quote < 0 ? s.size() : quote + 1;
        r += QStringView(s).mid(from, end - from);
        if (quote >= 0) r += QLatin1Char('\'');
        from = end;
    }
    r += QLatin1Char('\'');
    return r;
}

QString SqlLiterals::guid(const TGUID& g) const
{
    // In one piece: a save writes dozens.
    QString r(TGUID::kTextLength + 2, Qt::Uninitialized);
    QChar* out = r.data();
    out[0] = QLatin1Char('\'');
    g.writeText(out + 1);
    out[TGUID::kTextLength + 1] = QLatin1Char('\'');
    return r;
}

QString SqlLiterals::dateTime(TDateTime dt) const
{
    // Years 1 to 9999 are what every engine reads back as a stamp.
    int y = 0, m = 0, d = 0;
    DecodeDate(dt, y, m, d);
    if (y < 1 || y > 9999)
        throw EConvertError(QStringLiteral("A date outside the years 1 to 9999 cannot be stored"));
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
    // The shortest digits that read back as the very same double: in plain
    // decimals where that stays short, else with an exponent.
    const QString plain = QString::number(v, 'f', QLocale::FloatingPointShortest);
    return plain.size() <= 24 ? plain : QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString SqlLiterals::currency(Currency v) const
{
    // An SQLite book keeps money as a double, exact for every value of four
    // decimals up to 2^39: beyond that a value could come back changed, so
    // it is refused. The same limit holds for every book, so that what one
    // engine takes the other takes too.
    if (!holdsExactly(v)) throw EConvertError(beyondText(v));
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
