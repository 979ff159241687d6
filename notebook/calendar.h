#pragma once

#include <cstdint>

#include "system/clock.h"

// The Gregorian calendar and the minute arithmetic of the notebook, each rule written
// once. Dates read from a file may lie outside the calendar (month 0, day 40): every
// function takes them without reading out of bounds; a day or month out of range counts
// on arithmetically unless a function says otherwise.
namespace folvane {

bool IsLeapYear(int year);
// 28 to 31; 0 for a month outside 1 to 12.
int DaysInMonth(int year, int month);

// Days since 1970-01-01 of the proleptic Gregorian calendar, negative before it.
std::int64_t DayNumber(int year, int month, int day);
// The date of a day number; hour, minute and second are 0.
LocalTime DateOfDayNumber(std::int64_t days);
// 0 for Sunday up to 6 for Saturday; for a date outside the calendar, the weekday its
// day number counts to.
int DayOfWeek(const LocalTime& date);

inline constexpr std::int64_t kMinutesPerDay = 24 * 60;

// Whole minutes from `from` to `to`, seconds ignored; negative when `to` is earlier.
std::int64_t MinutesBetween(const LocalTime& from, const LocalTime& to);
// The real minute that lies `minutes` after `time` (before it when negative); second 0.
LocalTime AddMinutes(const LocalTime& time, std::int64_t minutes);

// year * 100000000 + month * 1000000 + day * 10000 + hour * 100 + minute: its order is
// the chronological order to the minute, but not every key is a real minute.
std::uint64_t MinuteKeyOf(std::uint64_t year, std::uint64_t month, std::uint64_t day, std::uint64_t hour,
                          std::uint64_t minute);
// The clock's fields are never negative.
std::uint64_t MinuteKey(const LocalTime& time);
// The latest real minute whose key is at most `key`, within the key's own month: a key
// past the month's last day gives its 23:59. A month outside the calendar keeps up to 31
// days.
LocalTime LastRealMinuteUpTo(std::uint64_t key);

// An event that repeats on its start day is due while the plain difference of its minute
// keys to the start stays below this: within one month that is just under a day, across
// a month's end the window ends with the month.
inline constexpr std::uint64_t kStartDayWindow = 10000;
// The largest key of the start day's window.
std::uint64_t LastKeyOfStartDay(std::uint64_t startKey);
bool InStartDay(std::uint64_t startKey, std::uint64_t key);

}  // namespace folvane
