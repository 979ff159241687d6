/*
 * Tests of the calendar functions against tables of known values and against each other. They
 * cover month lengths, a day-by-day walk of the day numbers over four centuries, weekdays, minute
 * arithmetic in both directions, minute keys and the start-day window. Text prints a LocalTime for
 * failure messages.
 */
#include "notebook/calendar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace folvane {
namespace {

std::string Text(const LocalTime& t) {
  return std::to_string(t.year) + "-" + std::to_string(t.month) + "-" + std::to_string(t.day) + " " +
         std::to_string(t.hour) + ":" + std::to_string(t.minute);
}

TEST(Calendar, MonthLengthsFollowTheLeapYears) {
  struct Case {
    int year;
    int month;
    int days;
  };
  // 1900, 2100 and 2400 cover the century rules. Months 0, 13, -1 and 99 must give 0 without
  // reading outside the month table.
  const std::vector<Case> cases = {
      {2024, 2, 29},  {2023, 2, 28},  {2000, 2, 29},  {1900, 2, 28}, {2100, 2, 28}, {2400, 2, 29}, {2023, 1, 31},
      {2023, 3, 31},  {2023, 4, 30},  {2023, 5, 31},  {2023, 6, 30}, {2023, 7, 31}, {2023, 8, 31}, {2023, 9, 30},
      {2023, 10, 31}, {2023, 11, 30}, {2023, 12, 31}, {2024, 0, 0},  {2024, 13, 0}, {2024, -1, 0}, {2024, 99, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
  }
}

// The month lengths and the day numbers are two spellings of one calendar: walking every
// day of four centuries, they must agree day by day.
TEST(Calendar, DayNumbersWalkTheMonthLengthsAndComeBack) {
  // The walk starts at the day after the last of 1599, so the count runs through every day from
  // 1600 to 2400, including the century years that have no leap day.
  std::int64_t expected = DayNumber(1599, 12, 31) + 1;
  for (int year = 1600; year <= 2400; ++year) {
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= DaysInMonth(year, month); ++day, ++expected) {
        std::int64_t number = DayNumber(year, month, day);
        ASSERT_EQ(number, expected) << year << "-" << month << "-" << day;
        LocalTime date = DateOfDayNumber(number);
        ASSERT_TRUE(date.year == year && date.month == month && date.day == day) << number << ": " << Text(date);
        // The expected weekday is worked out without FloorDiv: the double remainder keeps a
        // negative day number, such as one in 1600, within 0 to 6.
        ASSERT_EQ(DayOfWeek(date), static_cast<int>(((number + 4) % 7 + 7) % 7));
      }
    }
  }
}

TEST(Calendar, KnownDayNumbersAndWeekdays) {
  struct Case {
    LocalTime date;
    std::int64_t number;
    int weekday;
  };
  // Days -1 and -4 fall before 1970, where a truncating remainder would give a wrong weekday; -4,
  // 1969-12-28, must come out as Sunday.
  const std::vector<Case> cases = {
      {{1970, 1, 1}, 0, 4},        {{1969, 12, 31}, -1, 3},   {{1969, 12, 28}, -4, 0},
      {{2000, 3, 1}, 11017, 3},    {{2024, 2, 29}, 19782, 4}, {{1600, 1, 1}, -135140, 6},
      {{2400, 12, 31}, 157419, 0}, {{2100, 2, 28}, 47540, 0}, {{2100, 3, 1}, 47541, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayNumber(c.date.year, c.date.month, c.date.day), c.number) << Text(c.date);
    EXPECT_EQ(DayOfWeek(c.date), c.weekday) << Text(c.date);
  }
  // Days out of range count on: the 32nd of March is the 1st of April.
  EXPECT_EQ(DayNumber(2024, 3, 32), DayNumber(2024, 4, 1));
  // Day 0 of March counts back to the leap day of 2024.
  EXPECT_EQ(DayNumber(2024, 3, 0), DayNumber(2024, 2, 29));
}

TEST(Calendar, MinutesCountAcrossDaysMonthsAndLeapDays) {
  struct Case {
    LocalTime from;
    std::int64_t minutes;
    LocalTime to;
  };
  // The first case starts at second 59 and still moves by exactly one minute, because seconds
  // neither count in MinutesBetween nor survive AddMinutes. The 2100 case checks a century year
  // without a leap day.
  const std::vector<Case> cases = {
      {{2024, 3, 5, 8, 0, 59}, 1, {2024, 3, 5, 8, 1, 0}},
      {{2024, 3, 5, 23, 59, 0}, 1, {2024, 3, 6, 0, 0, 0}},
      {{2024, 2, 28, 23, 30, 0}, 60, {2024, 2, 29, 0, 30, 0}},
      {{2023, 2, 28, 23, 30, 0}, 60, {2023, 3, 1, 0, 30, 0}},
      {{2100, 2, 28, 12, 0, 0}, kMinutesPerDay, {2100, 3, 1, 12, 0, 0}},
      {{2024, 12, 31, 23, 0, 0}, 61, {2025, 1, 1, 0, 1, 0}},
      {{2024, 3, 1, 0, 0, 0}, -1, {2024, 2, 29, 23, 59, 0}},
      {{1970, 1, 1, 0, 0, 0}, -1, {1969, 12, 31, 23, 59, 0}},
      {{2024, 1, 1, 0, 0, 0}, 366 * kMinutesPerDay, {2025, 1, 1, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.from) + " + " + std::to_string(c.minutes));
    EXPECT_EQ(MinutesBetween(c.from, c.to), c.minutes);
    // Each case is also checked backwards, so negative differences are tested too.
    EXPECT_EQ(MinutesBetween(c.to, c.from), -c.minutes);
    LocalTime moved = AddMinutes(c.from, c.minutes);
    EXPECT_EQ(MinuteKey(moved), MinuteKey(c.to)) << Text(moved);
    EXPECT_EQ(moved.second, 0);
  }
}

TEST(Calendar, MinuteKeysAndTheRealMinuteUpToAKey) {
  EXPECT_EQ(MinuteKeyOf(2024, 3, 5, 8, 7), 202403050807u);
  EXPECT_EQ(MinuteKey(LocalTime{2024, 3, 5, 8, 7, 59}), 202403050807u);
  struct Case {
    std::uint64_t key;
    LocalTime last;
  };
  // 202302290959 and 210002290959 clamp February to 28 in a common year and in a century year;
  // 202404310000 clamps April to 30.
  const std::vector<Case> cases = {
      {202403050807, {2024, 3, 5, 8, 7}},    // a real minute is its own
      {202403052460, {2024, 3, 5, 23, 59}},  // past the day's last hour
      {202403051099, {2024, 3, 5, 10, 59}},  // past the hour's last minute
      {202403321000, {2024, 3, 31, 23, 59}},
      {202402300959, {2024, 2, 29, 23, 59}},
      {202302290959, {2023, 2, 28, 23, 59}},
      {210002290959, {2100, 2, 28, 23, 59}},
      {202404310000, {2024, 4, 30, 23, 59}},
      {202413320000, {2024, 13, 31, 23, 59}},  // a month outside the calendar keeps 31 days
  };
  for (const Case& c : cases) {
    LocalTime last = LastRealMinuteUpTo(c.key);
    EXPECT_EQ(MinuteKey(last), MinuteKey(c.last)) << c.key << ": " << Text(last);
  }
}

TEST(Calendar, TheStartDayWindowIsJustUnderADayOfKeys) {
  struct Case {
    const char* what;
    std::uint64_t start;
    std::uint64_t key;
    bool inside;
  };
  // Start 202403311000 ends its window at 202403320999, so the first minute of April,
  // 202404010000, falls outside it.
  const std::vector<Case> cases = {
      {"before the start", 202403051000, 202403050959, false},
      {"at the start", 202403051000, 202403051000, true},
      {"a minute before the next day's start time", 202403051000, 202403060959, true},
      {"at the next day's start time", 202403051000, 202403061000, false},
      {"the next month's first minute after a start on the 31st", 202403311000, 202404010000, false},
      {"a start at 10:01 reaches 10:00 the next day: keys count 100 minutes to the hour", 202403051001, 202403061000,
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(InStartDay(c.start, c.key), c.inside) << c.what;
  // The window's last key need not be a real minute: 09:99 stands for 09:59.
  EXPECT_EQ(LastKeyOfStartDay(202403051000), 202403060999u);
  // The window's last key maps back to a real minute: 09:59 of the next day.
  EXPECT_EQ(MinuteKey(LastRealMinuteUpTo(LastKeyOfStartDay(202403051000))), 202403060959u);
  EXPECT_TRUE(InStartDay(202403051000, LastKeyOfStartDay(202403051000)));
  EXPECT_FALSE(InStartDay(202403051000, LastKeyOfStartDay(202403051000) + 1));
}

}  // namespace
}  // namespace folvane
