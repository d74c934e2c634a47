#pragma once

#include <QString>

#include "core/DateTime.h"

// A period as the lists query it: from the first day at 00:00 to the end of
// its last day (EndOfDayTime).
struct TDateRange {
    TDateTime Begin;
    TDateTime End;
};

// 23:59:59.998 of the date's day: one millisecond before the day's last
// millisecond, so that database times rounded to a few milliseconds never
// spill into the next day.
TDateTime EndOfDayTime(TDateTime date);

// A range's end as a stored stamp is held against it. Both engines keep a
// stamp to the millisecond and round nothing they compare, so a stamp the
// program or the server writes at 23:59:59.998x or 23:59:59.999 belongs to
// its day and to no other: a day's end (EndOfDayTime) reaches through the
// day's last millisecond, 23:59:59.999. Any other end is itself.
TDateTime StoredRangeEnd(TDateTime end);
TDateRange GetDayRange(TDateTime date);
TDateRange GetWeekRange(TDateTime date);  // Monday to Sunday
TDateRange GetMonthRange(TDateTime date);
TDateRange GetYearRange(TDateTime date);

// The prefix and today's date as "%s%d-%d-%d", without leading zeros.
QString PrefixTodayDate(const QString& prefix);
