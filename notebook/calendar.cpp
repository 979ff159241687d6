/*
 * Gregorian date arithmetic on day numbers counted from 1970-01-01, with minutes built on top as
 * day number times 1440 plus the time of day, and decimal minute keys that pack a date and a time
 * into one sortable integer. DayNumber and DateOfDayNumber are inverses, and DayOfWeek,
 * MinutesBetween and AddMinutes all go through them. FloorDiv keeps dates before 1970 on the right
 * side of each day or week boundary. LastRealMinuteUpTo turns a key that is not a real minute back
 * into the latest real one it covers.
 */
#include "notebook/calendar.h"

#include <array>
#include <cstddef>

namespace folvane {
namespace {

// February's 28 is stored here and DaysInMonth adds the leap day; the table is indexed only for
// months 1 to 12.
constexpr std::array<int, 12> kMonthLengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// The days a month outside the calendar keeps: as many as the longest month.
constexpr int kLongestMonth = 31;
// 1970-01-01, day number 0, was a Thursday.
constexpr std::int64_t kWeekdayOfDayZero = 4;

// Rounds towards minus infinity, so that days and minutes before 1970 fall into the
// right day.
std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
  // This is right only for a positive divisor, which every call here passes. C++ division
  // truncates towards zero, so FloorDiv(-1, 7) first gets 0 with remainder -1 and then steps down
  // to -1.
  std::int64_t quotient = value / divisor;
  return value % divisor < 0 ? quotient - 1 : quotient;
}

// Seconds do not enter; 1970-01-02 00:01 gives 1 * 1440 + 1 = 1441.
std::int64_t MinuteNumber(const LocalTime& time) {
  return DayNumber(time.year, time.month, time.day) * kMinutesPerDay + time.hour * 60 + time.minute;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  if (month == 2 && IsLeapYear(year)) return 29;
  return kMonthLengths[static_cast<std::size_t>(month - 1)];
}

// Hinnant's rule: the year counted from March, so that the leap day ends it, in eras of
// 400 years of 146097 days.
std::int64_t DayNumber(int year, int month, int day) {
  std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  std::int64_t era = FloorDiv(y, 400);
  std::int64_t yearOfEra = y - era * 400;
  // Months counted from March are numbered 0 to 11, with January and February as 10 and 11 of the
  // year before. (153 * m + 2) / 5 is the number of days before month m, so March 1 is day 0 and
  // January 1 is day 306. Month 0 becomes December of the year before and month 13 becomes January
  // of the next, so such dates count on.
  std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // Worked example: 1970-01-01 gives era 4, year of era 369, day of year 306 and day of era
  // 135080. Then 4 * 146097 + 135080 = 719468, so subtracting that number puts the date at 0.
  return era * 146097 + dayOfEra - 719468;
}

LocalTime DateOfDayNumber(std::int64_t days) {
  // This undoes DayNumber's last step, so day 0 becomes day 135080 of era 4, as traced there.
  days += 719468;
  std::int64_t era = FloorDiv(days, 146097);
  std::int64_t dayOfEra = days - era * 146097;
  // The three subtractions take out the leap days so that each year of the era counts 365 days:
  // with day of era 135080, (135080 - 92 + 3 - 0) / 365 = 369.
  std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  std::int64_t shifted = (5 * dayOfYear + 2) / 153;
  LocalTime date;
  date.day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  // The month from March maps 0 to 9 onto March to December, and 10 and 11 onto January and
  // February, whose calendar year is one later.
  date.month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

int DayOfWeek(const LocalTime& date) {
  // Day 0 is a Thursday, weekday 4, and the floor remainder keeps earlier days in 0 to 6. Day -5,
  // 1969-12-27, gives -1, then -1 - (-1 * 7) = 6, a Saturday.
  std::int64_t days = DayNumber(date.year, date.month, date.day) + kWeekdayOfDayZero;
  return static_cast<int>(days - FloorDiv(days, 7) * 7);
}

std::int64_t MinutesBetween(const LocalTime& from, const LocalTime& to) {
  return MinuteNumber(to) - MinuteNumber(from);
}

LocalTime AddMinutes(const LocalTime& time, std::int64_t minutes) {
  std::int64_t total = MinuteNumber(time) + minutes;
  // FloorDiv keeps inDay in 0 to 1439 even for a negative total. 1970-01-01 00:00 minus one minute
  // is total -1, day -1 and minute 1439, which is 1969-12-31 23:59. Input fields out of range also
  // come out as a real minute.
  std::int64_t days = FloorDiv(total, kMinutesPerDay);
  std::int64_t inDay = total - days * kMinutesPerDay;
  LocalTime moved = DateOfDayNumber(days);
  moved.hour = static_cast<int>(inDay / 60);
  moved.minute = static_cast<int>(inDay % 60);
  return moved;
}

std::uint64_t MinuteKeyOf(std::uint64_t year, std::uint64_t month, std::uint64_t day, std::uint64_t hour,
                          std::uint64_t minute) {
  // Each field below the year gets two decimal digits; 2024-03-05 08:07 gives 202403050807.
  return year * 100000000 + month * 1000000 + day * 10000 + hour * 100 + minute;
}

std::uint64_t MinuteKey(const LocalTime& time) {
  return MinuteKeyOf(static_cast<std::uint64_t>(time.year), static_cast<std::uint64_t>(time.month),
                     static_cast<std::uint64_t>(time.day), static_cast<std::uint64_t>(time.hour),
                     static_cast<std::uint64_t>(time.minute));
}

LocalTime LastRealMinuteUpTo(std::uint64_t key) {
  LocalTime time{static_cast<int>(key / 100000000),   static_cast<int>(key / 1000000 % 100),
                 static_cast<int>(key / 10000 % 100), static_cast<int>(key / 100 % 100),
                 static_cast<int>(key % 100),         0};
  // The clamps run hour, then minute, then day. A day past the month's end overrides both hour and
  // minute with 23:59, so key 202403321000 gives 2024-03-31 23:59.
  if (time.hour > 23) {
    time.hour = 23;
    time.minute = 59;
  }
  if (time.minute > 59) time.minute = 59;
  int lastDay = DaysInMonth(time.year, time.month);
  // A month such as 13 gets no length from DaysInMonth, so the day clamp uses 31 instead.
  if (lastDay == 0) lastDay = kLongestMonth;
  if (time.day > lastDay) {
    time.day = lastDay;
    time.hour = 23;
    time.minute = 59;
  }
  return time;
}

// 202403051000 gives 202403060999. Its hour 09 and minute 99 are not a real minute, but the key
// still bounds every key of 09:59 on the next day.
std::uint64_t LastKeyOfStartDay(std::uint64_t startKey) { return startKey + kStartDayWindow - 1; }

bool InStartDay(std::uint64_t startKey, std::uint64_t key) {
  return key >= startKey && key <= LastKeyOfStartDay(startKey);
}

}  // namespace folvane
