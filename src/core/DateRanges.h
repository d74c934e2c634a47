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
TDateRange GetDayRange(TDateTime date);
TDateRange GetWeekRange(TDateTime date);  // Monday to Sunday
TDateRange GetMonthRange(TDateTime date);
TDateRange GetYearRange(TDateTime date);

// The prefix and today's date as "%s%d-%d-%d", without leading zeros.
QString PrefixTodayDate(const QString& prefix);
