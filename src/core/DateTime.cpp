/*
 * Converts between TDateTime, a double counting days from 1899-12-30 with the time of day as its
 * fraction, and calendar fields, Qt dates and text. Decoding, day arithmetic and formatting first
 * take the double apart with split into a whole day and milliseconds, and compose joins the two
 * again. Both know that the fraction of a negative value still counts forward, which plain
 * arithmetic on the double does not. The text parser and EncodeDateTime end in the same compose
 * call, so equal stamps give equal doubles. Now asks an installed source before the system clock,
 * and Date follows it.
 */
#include "core/DateTime.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <QDate>
#include <QTime>

#include "core/Errors.h"

namespace {

// Julian day number of 1899-12-30, day 0 of TDateTime.
constexpr qint64 kEpochJulianDay = 2415019;
constexpr qint64 kMsPerDay = 86400000;
// Julian day number of 1970-01-01, where the system clock counts from.
constexpr qint64 kUnixEpochJulianDay = 2440588;

// C++ division cuts toward zero, so one is taken off when there is a remainder and the signs
// differ: floorDiv(-1, 1000) is -1, not 0. Now needs this for moments before 1970, so that the
// milliseconds left over within the day are not negative.
qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// A TDateTime as calendar day (days from 1899-12-30) and milliseconds of the
// day, the time rounded to the nearest millisecond with the carry into the
// next day.
struct Split {
    qint64 day = 0;
    qint64 ms = 0;
};

// For -1.25 the whole part is -1 and the fraction 0.25, giving day -1 and 21600000 ms: 1899-12-29
// 06:00. Values between -1 and 0 land on day 0, so -0.25 and 0.25 are the same moment.
Split split(TDateTime dt)
{
    // NaN, infinities and anything beyond a thousand million days are refused here, before the
    // casts to integers, which are undefined for a double that does not fit.
    if (!std::isfinite(dt.value) || std::fabs(dt.value) > 1e9)
        throw EConvertError(QStringLiteral("Invalid floating point operation"));
    const double whole = std::trunc(dt.value);
    const double frac = std::fabs(dt.value - whole);
    Split s{qint64(whole), qint64(std::llround(frac * kMSecsPerDay))};
    // A fraction within half a millisecond of midnight rounds to 86400000, which is no time of
    // day. Adding one day is right on both sides of day 0, because the time counts forward on
    // both.
    if (s.ms >= kMsPerDay) {
        s.ms -= kMsPerDay;
        s.day += 1;
    }
    return s;
}

// Before day 0 the time is subtracted, so the fraction stays a positive time
// of day.
TDateTime compose(qint64 day, qint64 ms)
{
    // Milliseconds of a full day or more move into the day first, since the sign of the final day
    // decides whether the fraction is added or subtracted. ms must not be negative: the division
    // and remainder cut toward zero and would leave a negative time.
    day += ms / kMsPerDay;
    ms %= kMsPerDay;
    const double t = double(ms) / kMSecsPerDay;
    return TDateTime(day >= 0 ? double(day) + t : double(day) - t);
}

QDate dateOfDay(qint64 day)
{
    return QDate::fromJulianDay(day + kEpochJulianDay);
}

bool validDate(int y, int m, int d)
{
    // QDate also accepts years before 1 and after 9999, so the year is limited separately. Four
    // digits are what the parser reads and the formatter pads to.
    return y >= 1 && y <= 9999 && QDate::isValid(y, m, d);
}

bool validTime(int h, int n, int s, int ms)
{
    return h >= 0 && h < 24 && n >= 0 && n < 60 && s >= 0 && s < 60 && ms >= 0 && ms < 1000;
}

qint64 dayNumber(int y, int m, int d)
{
    // Needs a date that validDate has accepted, as an invalid QDate has no usable Julian day.
    // 1900-01-01 gives 2.
    return QDate(y, m, d).toJulianDay() - kEpochJulianDay;
}

QString pad(qint64 v, int width)
{
    // Only ever widens: 5 at width 2 becomes "05", while a number longer than the width is kept
    // whole.
    return QString::number(v).rightJustified(width, u'0');
}

const char* const kShortMonth[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonth[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
// Sunday comes first, to match dayOfWeek() % 7 in FormatDateTime, where Qt's Sunday, 7, becomes 0.
const char* const kShortDay[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDay[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

}  // namespace

double TDateTime::timeline() const
{
    // Raw values before day 0 do not sort by time: 06:00 on day -1 is -1.25, less than that day's
    // midnight at -1. Adding the fraction back gives -0.75, so later moments have larger numbers.
    if (value >= 0) return value;
    const double whole = std::trunc(value);
    return whole + std::fabs(value - whole);
}

bool TryEncodeDate(int y, int m, int d, TDateTime& out)
{
    // On failure out keeps what the caller had in it; TryEncodeTime does the same.
    if (!validDate(y, m, d)) return false;
    out = TDateTime(double(dayNumber(y, m, d)));
    return true;
}

bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& out)
{
    if (!validTime(h, n, s, ms)) return false;
    out = TDateTime(double(((h * 60 + n) * 60 + s) * 1000 + ms) / kMSecsPerDay);
    return true;
}

TDateTime EncodeDate(int y, int m, int d)
{
    TDateTime r;
    if (!TryEncodeDate(y, m, d, r)) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return r;
}

TDateTime EncodeTime(int h, int n, int s, int ms)
{
    TDateTime r;
    if (!TryEncodeTime(h, n, s, ms, r)) throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return r;
}

TDateTime EncodeDateTime(int y, int m, int d, int h, int n, int s, int ms)
{
    if (!validDate(y, m, d)) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    if (!validTime(h, n, s, ms)) throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    // Adding an encoded date and an encoded time would be wrong before day 0. Here 1899-12-29
    // 06:00 becomes -1.25, where the sum would give -0.75, which reads as 18:00 on day 0.
    return compose(dayNumber(y, m, d), ((h * 60 + n) * 60 + s) * 1000 + ms);
}

void DecodeDate(TDateTime dt, int& y, int& m, int& d)
{
    // Since split rounds, a value less than half a millisecond before midnight decodes as the next
    // day, and DecodeTime gives 00:00 for it, so the two agree.
    dateOfDay(split(dt).day).getDate(&y, &m, &d);
}

void DecodeTime(TDateTime dt, int& h, int& n, int& s, int& ms)
{
    qint64 t = split(dt).ms;
    ms = int(t % 1000);
    t /= 1000;
    s = int(t % 60);
    t /= 60;
    n = int(t % 60);
    h = int(t / 60);
}

void DecodeDateTime(TDateTime dt, int& y, int& m, int& d, int& h, int& n, int& s, int& ms)
{
    DecodeDate(dt, y, m, d);
    DecodeTime(dt, h, n, s, ms);
}

namespace {
plat::NowSource& nowSource()
{
    // A static inside the function is built on first use, so a source can be installed even while
    // other globals are being initialised.
    static plat::NowSource source;
    return source;
}
}  // namespace

void plat::setNowSource(NowSource source)
{
    // Installing an empty source puts Now back on the system clock.
    nowSource() = std::move(source);
}

TDateTime Now()
{
    if (const auto& source = nowSource()) return source();
    // The local time of a QDateTime is asked of the C library, which looks at
    // the system's zone file on every call: opening a voucher form spent a
    // twentieth of its time there. The offset from UTC changes only at the
    // zone's transitions (or when the zone itself is changed), so it is asked
    // again whenever the second changes and is never older than that.
    struct Offset {
        // No real second equals this start value, so the first call in each thread asks for the
        // offset.
        qint64 second = std::numeric_limits<qint64>::min();
        qint64 ms = 0;
    };
    // One copy per thread, so the cached pair needs no lock.
    thread_local Offset offset;
    const qint64 utc = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = floorDiv(utc, 1000);
    if (second != offset.second) {
        offset.ms = qint64(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
        offset.second = second;
    }
    const qint64 local = utc + offset.ms;
    // The day is floored in local time, after the offset is added, so the remainder lies between 0
    // and 86399999. The two Julian constants differ by 25569, the TDateTime day of 1970-01-01.
    const qint64 day = floorDiv(local, kMsPerDay);
    return compose(day + kUnixEpochJulianDay - kEpochJulianDay, local - day * kMsPerDay);
}

TDateTime Date()
{
    return DateOf(Now());
}

TDateTime DateOf(TDateTime dt)
{
    // Neither floor nor a plain truncation would do: floor turns -1.25 into -2, the wrong day, and
    // truncation misses the carry of a time that rounds up to midnight.
    return TDateTime(double(split(dt).day));
}

TDateTime TimeOf(TDateTime dt)
{
    // The result is a positive fraction even before day 0: -1.25 gives 0.25.
    return TDateTime(double(split(dt).ms) / kMSecsPerDay);
}

TDateTime IncDay(TDateTime dt, int days)
{
    // The time of day survives a step across day 0. Two days after -1.25 (06:00) is 1.25, still
    // 06:00, whereas adding 2 to the double gives 0.75, which is 18:00.
    const Split s = split(dt);
    return compose(s.day + days, s.ms);
}

int DaysBetween(TDateTime a, TDateTime b)
{
    const Split sa = split(a), sb = split(b);
    // Counts full 24-hour spans, not calendar days, in either order of arguments: 23:00 and 01:00
    // the next day are 0 days apart.
    const qint64 diff = (sa.day - sb.day) * kMsPerDay + (sa.ms - sb.ms);
    return int(std::llabs(diff) / kMsPerDay);
}

QDateTime toQDateTime(TDateTime dt)
{
    const Split s = split(dt);
    return QDateTime(dateOfDay(s.day), QTime::fromMSecsSinceStartOfDay(int(s.ms)));
}

QDate toQDate(TDateTime dt) { return dateOfDay(split(dt).day); }

TDateTime fromQDate(const QDate& date)
{
    if (!date.isValid()) return TDateTime();
    return compose(date.toJulianDay() - kEpochJulianDay, 0);
}

TDateTime fromQDateTime(const QDateTime& dt)
{
    if (!dt.isValid()) return TDateTime();
    // Takes the date and time as dt shows them, with no conversion between time zones.
    return compose(dt.date().toJulianDay() - kEpochJulianDay, dt.time().msecsSinceStartOfDay());
}

QString FormatDateTime(const QString& fmt, TDateTime dt)
{
    const Split sp = split(dt);
    int y, mo, d;
    dateOfDay(sp.day).getDate(&y, &mo, &d);
    const int dow = dateOfDay(sp.day).dayOfWeek() % 7;  // 0 Sunday, as the name tables
    const qint64 msOfDay = sp.ms;
    const int h = int(msOfDay / 3600000), n = int(msOfDay / 60000 % 60), s = int(msOfDay / 1000 % 60),
              ms = int(msOfDay % 1000);

    const qsizetype len = fmt.size();
    auto lowerAt = [&](qsizetype i) { return i < len ? fmt[i].toLower().unicode() : char16_t(0); };
    auto startsWithCi = [&](qsizetype i, const char* word) {
        for (qsizetype k = 0; word[k]; ++k)
            if (lowerAt(i + k) != char16_t(word[k])) return false;
        return true;
    };

    // Any am/pm marker in the format switches every hour to the 12-hour clock.
    bool twelveHour = false;
    // This pass has to finish before any output, because the marker usually stands after the hour
    // it changes. Quoted text is skipped, so a marker inside quotes has no effect.
    for (qsizetype i = 0; i < len; ++i) {
        const QChar c = fmt[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype close = fmt.indexOf(c, i + 1);
            i = close < 0 ? len : close;
        } else if (startsWithCi(i, "am/pm") || startsWithCi(i, "a/p") || startsWithCi(i, "ampm")) {
            twelveHour = true;
            break;
        }
    }
    // Hours 0 and 12 both show as 12, and 13 as 1. The t and c tokens below use h and stay on the
    // 24-hour clock.
    const int hour = twelveHour ? (h % 12 == 0 ? 12 : h % 12) : h;

    QString out;
    char16_t lastToken = 0;
    qsizetype i = 0;
    while (i < len) {
        const QChar c = fmt[i];
        if (c == u'"' || c == u'\'') {
            qsizetype close = fmt.indexOf(c, i + 1);
            // A quote that is never closed takes the rest of the format as literal text.
            if (close < 0) close = len;
            out += QStringView(fmt).mid(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        char16_t token = c.toUpper().unicode();
        qsizetype count = 1;
        while (i + count < len && fmt[i + count].toUpper().unicode() == token) ++count;
        if (token >= u'A' && token <= u'Z') {
            // m after h is minutes; literal characters in between do not
            // break the link (so "hh:mm" shows minutes).
            if (token == u'M' && lastToken == u'H') token = u'N';
            // Stored after the change from M to N, so a second m following the minutes is a month
            // again. Quoted text never gets here and leaves the link from h to m intact.
            lastToken = token;
        }
        switch (token) {
        case u'Y':
            out += count <= 2 ? pad(y % 100, 2) : pad(y, 4);
            break;
        case u'M':
            if (count == 1) out += QString::number(mo);
            else if (count == 2) out += pad(mo, 2);
            else if (count == 3) out += QLatin1String(kShortMonth[mo - 1]);
            else out += QLatin1String(kLongMonth[mo - 1]);
            break;
        case u'D':
            if (count == 1) out += QString::number(d);
            else if (count == 2) out += pad(d, 2);
            else if (count == 3) out += QLatin1String(kShortDay[dow]);
            else if (count == 4) out += QLatin1String(kLongDay[dow]);
            else out += pad(y, 4) + u'-' + pad(mo, 2) + u'-' + pad(d, 2);
            break;
        case u'H':
            out += count == 1 ? QString::number(hour) : pad(hour, 2);
            break;
        case u'N':
            out += count == 1 ? QString::number(n) : pad(n, 2);
            break;
        case u'S':
            out += count == 1 ? QString::number(s) : pad(s, 2);
            break;
        case u'Z':
            out += count <= 2 ? QString::number(ms) : pad(ms, 3);
            break;
        case u'T':
            out += pad(h, 2) + u':' + pad(n, 2);
            if (count > 1) out += u':' + pad(s, 2);
            break;
        // Midnight to the millisecond leaves the time out altogether, so such a value prints as a
        // bare date.
        case u'C':
            out += pad(y, 4) + u'-' + pad(mo, 2) + u'-' + pad(d, 2);
            if (msOfDay != 0) out += u' ' + pad(h, 2) + u':' + pad(n, 2) + u':' + pad(s, 2);
            break;
        case u'A':
            if (startsWithCi(i, "am/pm")) {
                const bool upper = fmt[i].isUpper();
                out += h < 12 ? (upper ? u"AM" : u"am") : (upper ? u"PM" : u"pm");
                i += 5;
            } else if (startsWithCi(i, "a/p")) {
                const bool upper = fmt[i].isUpper();
                out += h < 12 ? (upper ? u"A" : u"a") : (upper ? u"P" : u"p");
                i += 3;
            } else if (startsWithCi(i, "ampm")) {
                out += h < 12 ? u"AM" : u"PM";
                i += 4;
            } else {
                out += fmt[i];
                i += 1;
            }
            // The branches above have already moved i by the length of the marker, so the i +=
            // count after the switch must be skipped.
            continue;
        default:
            out += QStringView(fmt).mid(i, count);
            break;
        }
        i += count;
    }
    return out;
}

namespace {

// The code of the character at i: a UTF-16 unit, or a byte of a stored
// stamp (ASCII; any other byte is no digit or separator either way).
inline char16_t at(QStringView s, qsizetype i) { return s[i].unicode(); }
// The std::string_view overloads must stay above the templates that call them: argument-dependent
// lookup searches std for that type and would not find them here if they were declared later.
inline char16_t at(std::string_view s, qsizetype i) { return char16_t(static_cast<unsigned char>(s[std::size_t(i)])); }
inline qsizetype sizeOf(QStringView s) { return s.size(); }
inline qsizetype sizeOf(std::string_view s) { return qsizetype(s.size()); }
inline QStringView part(QStringView s, qsizetype from, qsizetype n) { return s.mid(from, n); }
inline std::string_view part(std::string_view s, qsizetype from, qsizetype n) { return s.substr(std::size_t(from), std::size_t(n)); }

// Reads 1..maxDigits decimal digits at pos.
template <class View>
bool readNumber(View s, qsizetype& pos, int minDigits, int maxDigits, int& value)
{
    // Stops at maxDigits even if more digits follow, and the caller's next separator check then
    // fails: "20245-01-01" reads 2024 and is refused at the 5. The limit also keeps value within
    // int.
    int n = 0;
    value = 0;
    while (pos < sizeOf(s) && n < maxDigits && at(s, pos) >= u'0' && at(s, pos) <= u'9') {
        value = value * 10 + (at(s, pos) - u'0');
        ++pos;
        ++n;
    }
    return n >= minDigits;
}

// Takes a four-digit year, month and day, then optionally blanks and a time with at least hours
// and minutes. out is written only at the very end, so a refused text leaves the caller's value
// alone.
template <class View>
bool parseDateTime(View s, TDateTime& out)
{
    while (sizeOf(s) > 0 && at(s, 0) <= u' ') s = part(s, 1, sizeOf(s) - 1);
    while (sizeOf(s) > 0 && at(s, sizeOf(s) - 1) <= u' ') s = part(s, 0, sizeOf(s) - 1);
    const qsizetype size = sizeOf(s);
    qsizetype p = 0;
    int y, mo, d;
    if (!readNumber(s, p, 4, 4, y)) return false;
    if (p >= size || (at(s, p) != u'-' && at(s, p) != u'/')) return false;
    // The second separator must repeat the first, so "2024-03/05" is refused.
    const char16_t sep = at(s, p++);
    if (!readNumber(s, p, 1, 2, mo)) return false;
    if (p >= size || at(s, p) != sep) return false;
    ++p;
    if (!readNumber(s, p, 1, 2, d)) return false;
    if (!validDate(y, mo, d)) return false;
    qint64 ms = 0;
    if (p < size) {
        if (at(s, p) != u' ') return false;
        while (p < size && at(s, p) == u' ') ++p;
        int h, n, sec = 0;
        if (!readNumber(s, p, 1, 2, h)) return false;
        if (p >= size || at(s, p) != u':') return false;
        ++p;
        if (!readNumber(s, p, 1, 2, n)) return false;
        qint64 fracMs = 0;
        if (p < size && at(s, p) == u':') {
            ++p;
            if (!readNumber(s, p, 1, 2, sec)) return false;
            if (p < size && at(s, p) == u'.') {
                ++p;
                // A decimal fraction of a second, cut to milliseconds:
                // ".5" is 500 ms, ".123456" from a server is 123 ms, and a
                // stamp of a day's last half millisecond (".9996") stays
                // on its day, where rounding made it the next day's 00:00.
                qint64 num = 0, den = 1;
                int digits = 0;
                while (p < size && at(s, p) >= u'0' && at(s, p) <= u'9') {
                    // Nine digits at most keep num * 1000 well inside 64 bits.
                    if (++digits > 9) return false;
                    num = num * 10 + (at(s, p) - u'0');
                    den *= 10;
                    ++p;
                }
                if (digits == 0) return false;
                // Integer division does the cutting: ".9996" is 9996 * 1000 / 10000 = 999. As num
                // is below den, the result never reaches 1000, which is why validTime below is
                // given 0 for it.
                fracMs = num * 1000 / den;
            }
        }
        // Anything left over, such as an am/pm marker or a zone offset, makes the whole text
        // invalid rather than being ignored.
        if (p != size) return false;
        if (!validTime(h, n, sec, 0)) return false;
        ms = ((h * 60 + n) * 60 + sec) * 1000LL + fracMs;
    }
    out = compose(dayNumber(y, mo, d), ms);
    return true;
}

}  // namespace

bool TryStrToDateTime(const QString& text, TDateTime& out)
{
    return parseDateTime(QStringView(text), out);
}

bool TryUtf8ToDateTime(std::string_view text, TDateTime& out)
{
    return parseDateTime(text, out);
}

TDateTime StrToDateTime(const QString& text)
{
    TDateTime r;
    if (!parseDateTime(QStringView(text), r))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return r;
}

QString DateTimeToStr(TDateTime dt)
{
    // Seconds are the finest unit written, so milliseconds are lost when the text is read back.
    return FormatDateTime(QStringLiteral("c"), dt);
}

QString DateToStr(TDateTime dt)
{
    // mm means the month here because no h comes before it.
    return FormatDateTime(QStringLiteral("yyyy-mm-dd"), dt);
}

QString DayTextOrNone(TDateTime dt) { return dt.value == 0 ? QString() : DateToStr(dt); }
