#pragma once

#include <compare>
#include <functional>
#include <string_view>

#include <QDateTime>
#include <QString>

// A point in time as the system stores and computes it: days since
// 1899-12-30 with the time of day as the fraction; 0 is the zero date.
// Before 1899-12-30 the whole part counts days back and the fraction is
// still a positive time of day: -1.25 is 1899-12-29 06:00 (so the raw value
// does not order chronologically there; the operators below do).
struct TDateTime {
    double value = 0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double v) : value(v) {}

    // The position on a continuous time line in days (equal to value from
    // 1899-12-30 on). Comparisons use it, so -1.5 (12:00) comes after -1.25
    // (06:00) on 1899-12-29.
    double timeline() const;

    friend bool operator==(TDateTime a, TDateTime b) { return a.timeline() == b.timeline(); }
    friend std::partial_ordering operator<=>(TDateTime a, TDateTime b) { return a.timeline() <=> b.timeline(); }
};

inline constexpr double kMSecsPerDay = 86400000.0;

// Encoding raises EConvertError for an invalid date ("Invalid argument to
// date encode") or time ("Invalid argument to time encode"). Years 1 to 9999.
TDateTime EncodeDate(int y, int m, int d);
TDateTime EncodeTime(int h, int n, int s, int ms);
TDateTime EncodeDateTime(int y, int m, int d, int h, int n, int s, int ms);
bool TryEncodeDate(int y, int m, int d, TDateTime& out);
bool TryEncodeTime(int h, int n, int s, int ms, TDateTime& out);

// Decoding rounds the time to the nearest millisecond; 23:59:59.9996 becomes
// 00:00:00.000 of the next day.
void DecodeDate(TDateTime dt, int& y, int& m, int& d);
void DecodeTime(TDateTime dt, int& h, int& n, int& s, int& ms);
void DecodeDateTime(TDateTime dt, int& y, int& m, int& d, int& h, int& n, int& s, int& ms);

TDateTime Now();   // local time, to the millisecond
TDateTime Date();  // today, no time
TDateTime DateOf(TDateTime dt);  // the calendar day (rounded as DecodeDate)
TDateTime TimeOf(TDateTime dt);  // the time of day, 0 <= result < 1
// The same time of day n calendar days later (earlier for negative n),
// correct across 1899-12-30 as well.
TDateTime IncDay(TDateTime dt, int days = 1);
// Whole days between the two, partial days not counted; never negative.
int DaysBetween(TDateTime a, TDateTime b);

// Local wall-clock time; an invalid QDateTime gives the zero date.
QDateTime toQDateTime(TDateTime dt);
TDateTime fromQDateTime(const QDateTime& dt);
// The calendar day alone, no zone asked: a day whose midnight the local zone
// skips (a change to summer time at 00:00) is still that day at 00:00, where
// QDate::startOfDay() would give 01:00 and a date with a time part.
QDate toQDate(TDateTime dt);
TDateTime fromQDate(const QDate& date);  // an invalid date gives the zero date

// Delphi's FormatDateTime with fixed settings (short date "yyyy-mm-dd", long
// time "hh:nn:ss", short time "hh:nn", "AM"/"PM"). Specifiers: c d dd ddd
// dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz t tt am/pm a/p
// ampm; "..." and '...' are literals; every other character is copied ('/'
// and ':' included). m/mm right after h/hh mean minutes.
QString FormatDateTime(const QString& fmt, TDateTime dt);
// "yyyy-mm-dd" or "yyyy/mm/dd" (month and day may have one digit), then
// optionally a blank and "hh:nn", "hh:nn:ss" or "hh:nn:ss.f" where the
// fraction of a second has 1 to 9 digits and is rounded to milliseconds.
// Blanks around are ignored. Anything else raises EConvertError
// ("'%s' is not a valid date and time").
TDateTime StrToDateTime(const QString& text);
bool TryStrToDateTime(const QString& text, TDateTime& out);
// The same read from the bytes of a stored stamp, with no text made.
bool TryUtf8ToDateTime(std::string_view text, TDateTime& out);
// "yyyy-mm-dd hh:nn:ss", or "yyyy-mm-dd" when the time is exactly midnight.
QString DateTimeToStr(TDateTime dt);
QString DateToStr(TDateTime dt);  // "yyyy-mm-dd"
// A day field's text for a page, a print or an export: nothing for the zero
// date (a field never set, or NULL in a row written outside the program),
// which would read 1899-12-30.
QString DayTextOrNone(TDateTime dt);

namespace plat {
// Where Now() (and Date()) read the wall clock. Tests install a fixed or
// stepping time instead of waiting; an empty function restores the real
// clock.
using NowSource = std::function<TDateTime()>;
void setNowSource(NowSource source);
}  // namespace plat
