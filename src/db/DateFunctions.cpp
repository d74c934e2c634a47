/*
 * Counts and shifts times by a named date part, and writes times as fixed-width stamps. The two
 * calculations turn the part's text into an enum and split the times into calendar fields first,
 * so they work on whole numbers, not on fractions of a day. The stamp functions share one digit
 * writer, and the UTF-8 one keeps its last text per thread, so it needs no lock.
 */
#include "db/DateFunctions.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "db/DbTypes.h"
#include "db/Literals.h"

namespace plat::db {

namespace {
enum class Part { Year, Month, Day, Hour, Minute, Second, Millisecond };

Part partOf(const QString& text)
{
    const QString p = text.trimmed().toLower();
    if (p == u"year" || p == u"yy" || p == u"yyyy") return Part::Year;
    if (p == u"month" || p == u"mm" || p == u"m") return Part::Month;
    // Day of year moves and counts as plain days do, so it shares their case. A lone "y" therefore
    // means days, not years, just as "m" means months and not minutes.
    if (p == u"day" || p == u"dd" || p == u"d" || p == u"dayofyear" || p == u"dy" || p == u"y") return Part::Day;
    if (p == u"hour" || p == u"hh") return Part::Hour;
    if (p == u"minute" || p == u"mi" || p == u"n") return Part::Minute;
    if (p == u"second" || p == u"ss" || p == u"s") return Part::Second;
    if (p == u"millisecond" || p == u"ms") return Part::Millisecond;
    throw DbError(QStringLiteral("'%1' is not a recognized datediff option.").arg(text));
}

struct Parts {
    qint64 day;  // Julian day number
    int y, m, d, h, n, s, ms;
};
Parts split(TDateTime dt)
{
    Parts p{};
    DecodeDateTime(dt, p.y, p.m, p.d, p.h, p.n, p.s, p.ms);
    // A running day number lets differences cross months and years without knowing their lengths.
    p.day = QDate(p.y, p.m, p.d).toJulianDay();
    return p;
}
}  // namespace

// Each case numbers the unit both times fall in and subtracts, ignoring smaller fields. In
// minutes, 10:00:59 to 10:01:00 gives 601 - 600 = 1 on the same day, while 10:00:00 to 10:00:59
// gives 0.
qint64 DateDiff(const QString& part, TDateTime a, TDateTime b)
{
    const Part which = partOf(part);
    const Parts x = split(a);
    const Parts y = split(b);
    switch (which) {
    case Part::Year: return qint64(y.y) - x.y;
    case Part::Month: return (qint64(y.y) * 12 + y.m) - (qint64(x.y) * 12 + x.m);
    case Part::Day: return y.day - x.day;
    case Part::Hour: return (y.day * 24 + y.h) - (x.day * 24 + x.h);
    case Part::Minute: return ((y.day * 24 + y.h) * 60 + y.n) - ((x.day * 24 + x.h) * 60 + x.n);
    case Part::Second:
        return (((y.day * 24 + y.h) * 60 + y.n) * 60 + y.s) - (((x.day * 24 + x.h) * 60 + x.n) * 60 + x.s);
    case Part::Millisecond:
        return ((((y.day * 24 + y.h) * 60 + y.n) * 60 + y.s) * 1000 + y.ms) -
               ((((x.day * 24 + x.h) * 60 + x.n) * 60 + x.s) * 1000 + x.ms);
    }
    return 0;
}

TDateTime DateAdd(const QString& part, qint64 n, TDateTime dt)
{
    const Part which = partOf(part);
    const Parts p = split(dt);
    // Calendar arithmetic without time zones: a day is always 24 hours.
    QDateTime t(QDate(p.y, p.m, p.d), QTime(p.h, p.n, p.s, p.ms), Qt::UTC);
    switch (which) {
    case Part::Year: t = t.addYears(int(n)); break;
    // Qt falls back to the month's last day: 31 January plus one month is the end of February.
    case Part::Month: t = t.addMonths(int(n)); break;
    case Part::Day: t = t.addDays(n); break;
    case Part::Hour: t = t.addSecs(n * 3600); break;
    case Part::Minute: t = t.addSecs(n * 60); break;
    case Part::Second: t = t.addSecs(n); break;
    case Part::Millisecond: t = t.addMSecs(n); break;
    }
    const QDate d = t.date();
    const QTime tm = t.time();
    return EncodeDateTime(d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second(), tm.msec());
}

namespace {

// yyyy-mm-dd hh:nn:ss.zzz into 23 characters.
template <class Char>
void writeStamp(TDateTime dt, Char* out)
{
    int y, m, d, h, n, s, ms;
    DecodeDateTime(dt, y, m, d, h, n, s, ms);
    auto put = [&out](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            // Filled from the right, so short values get leading zeros: 7 in two digits becomes
            // "07".
            out[i] = Char('0' + value % 10);
            value /= 10;
        }
        out += digits;
    };
    put(y, 4), *out++ = Char('-'), put(m, 2), *out++ = Char('-'), put(d, 2), *out++ = Char(' ');
    put(h, 2), *out++ = Char(':'), put(n, 2), *out++ = Char(':'), put(s, 2), *out++ = Char('.'), put(ms, 3);
}

}  // namespace

QString StampText(TDateTime dt)
{
    // writeStamp checks no bounds, so the length must match its output: 10 for the date, a space,
    // 12 for the time.
    QString text(23, Qt::Uninitialized);
    writeStamp(dt, text.data());
    return text;
}

QString NowStamp() { return StampText(Now()); }

QByteArray NowStampUtf8()
{
    thread_local double last = -1e300;
    thread_local QByteArray stamp;
    const TDateTime now = Now();
    // The empty test makes a thread's first call format whatever the clock reads.
    if (now.value != last || stamp.isEmpty()) {
        QByteArray text(23, Qt::Uninitialized);
        writeStamp(now, text.data());
        stamp = text;
        last = now.value;
    }
    return stamp;
}

}  // namespace plat::db
