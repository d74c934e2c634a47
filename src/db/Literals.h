#pragma once

// How values are written into statement text. The system has no bound
// parameters: every value enters a statement through these makers, so they
// are the one place that keeps outside text from becoming SQL. Each engine
// has its own forms of the stored values (GUID, date-time, binary); texts,
// numbers and LIKE patterns are written alike on every engine.

#include <QByteArray>
#include <QString>

#include "core/Currency.h"
#include "core/DateTime.h"
#include "core/Guid.h"

namespace plat::db {

// The stamp format every engine stores date-times in and getdate() writes,
// so that a value read back and written again compares equal to the letter.
inline constexpr const char* kStampFormat = "yyyy-mm-dd hh:nn:ss.zzz";

class SqlLiterals {
public:
    virtual ~SqlLiterals() = default;

    // The text between single quotes, each quote inside doubled. A NUL
    // character or half a surrogate pair is refused (EConvertError): engines
    // cut texts at NUL or store "?" for the half, which would store
    // something other than what the user wrote.
    virtual QString text(const QString& s) const;
    // The braced upper-case GUID text, quoted.
    virtual QString guid(const TGUID& g) const;
    // The quoted stamp 'yyyy-mm-dd hh:nn:ss.zzz'; a date outside the years
    // 1 to 9999 is refused (EConvertError).
    virtual QString dateTime(TDateTime dt) const;
    virtual QString boolean(bool b) const;  // 1 or 0
    virtual QString binary(const QByteArray& bytes) const;  // X'0A1B' (X'' for none)

    // Numbers in the C locale ('.' as decimal point, no grouping) whatever
    // the machine's locale. NaN and infinities are refused (EConvertError);
    // a double is written as the shortest text that reads back to it.
    QString number(double v) const;
    // Amounts within ±kExactMoneyRaw ten-thousandths (±549,755,813,888, that
    // is 2^39); others are refused (EConvertError) rather than stored
    // changed. Up to 2^39 a double's steps are at most 2^-14, under half a
    // ten-thousandth, so the double of every amount of four decimals reads
    // back as that amount; above it two neighbouring amounts can share one
    // double (600000000000.0003 reads back as .0002).
    static constexpr qint64 kExactMoneyRaw = (qint64(1) << 39) * 10000;
    // The amount lies within ±kExactMoneyRaw: every check of an amount
    // against what a book stores asks this.
    static bool holdsExactly(Currency v) { return v.raw() <= kExactMoneyRaw && v.raw() >= -kExactMoneyRaw; }
    // The refusal of an amount beyond it, in the clerk's words: it reaches
    // the clerk as the reason a save failed.
    static QString beyondText(Currency v)
    {
        return QStringLiteral("金额 %1 超出本系统可保存的范围(±549,755,813,888.00 之内),未保存。").arg(v.toString());
    }
    QString currency(Currency v) const;
    QString integer(qint64 v) const;

    // A LIKE pattern: `pattern` is quoted and given the escape character
    // '\', so parts made with likeEscape match literally on every engine.
    QString like(const QString& pattern) const;
    // Escapes the pattern characters of user text (% _ [ and the escape
    // character itself) for use inside like().
    static QString likeEscape(const QString& text);
};

// The forms of the SQLite engine (and the default where no engine is known).
const SqlLiterals& sqliteLiterals();

}  // namespace plat::db
