#include "core/DateRanges.h"

#include <QDate>

#include "core/Format.h"

namespace {

// The time of day added to a day. Before 1899-12-30 the whole part counts
// days back while the fraction still counts forward, so it is subtracted.
TDateTime atTime(TDateTime day, TDateTime time)
{
    return TDateTime(day.value < 0 ? day.value - time.value : day.value + time.value);
}

QDate toDate(TDateTime dt)
{
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return QDate(y, m, d);
}

TDateRange rangeOf(const QDate& first, const QDate& last)
{
    return {EncodeDate(first.year(), first.month(), first.day()),
            EndOfDayTime(EncodeDate(last.year(), last.month(), last.day()))};
}

}  // namespace

TDateTime EndOfDayTime(TDateTime date)
{
    return atTime(DateOf(date), EncodeTime(23, 59, 59, 998));
}

TDateTime StoredRangeEnd(TDateTime end)
{
    int y, m, d, h, n, sec, ms;
    DecodeDateTime(end, y, m, d, h, n, sec, ms);
    if (h != 23 || n != 59 || sec != 59 || ms != 998) return end;
    // Composed as a stamp read from the book is, to compare equal with one.
    return EncodeDateTime(y, m, d, 23, 59, 59, 999);
}

TDateRange GetDayRange(TDateTime date)
{
    const QDate d = toDate(date);
    return rangeOf(d, d);
}

TDateRange GetWeekRange(TDateTime date)
{
    const QDate d = toDate(date);
    const QDate monday = d.addDays(1 - d.dayOfWeek());  // Qt: Monday is 1
    return rangeOf(monday, monday.addDays(6));
}

TDateRange GetMonthRange(TDateTime date)
{
    const QDate d = toDate(date);
    return rangeOf(QDate(d.year(), d.month(), 1), QDate(d.year(), d.month(), d.daysInMonth()));
}

TDateRange GetYearRange(TDateTime date)
{
    const QDate d = toDate(date);
    return rangeOf(QDate(d.year(), 1, 1), QDate(d.year(), 12, 31));
}

QString PrefixTodayDate(const QString& prefix)
{
    int y, m, d;
    DecodeDate(Date(), y, m, d);
    return Format(QStringLiteral("%s%d-%d-%d"), {prefix, y, m, d});
}
