/*
 * Checks the event helpers against fixed calendar times: MinuteKey and DayOfWeek on known dates,
 * IsDue at the edges of each repeat mode's window, IntervalOver and MarkReminded on a millisecond
 * tick count that wraps, and the fields and id that AssignEvent sets. Each IsDue case is run
 * twice, as built and with remind off, and the second run must never be due. The FakeClock fixes
 * the current time, so the id that AssignEvent derives from it is known in advance.
 */
#include "notebook/note_event.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/fake_clock.h"

namespace folvane {
namespace {

// Sets only the period and mode. remind and the rest keep their defaults, and the cases expected
// to be due rely on those defaults letting an event remind.
NoteEvent Period(EventTime start, EventTime end, std::int32_t mode) {
  NoteEvent event;
  event.start = start;
  event.end = end;
  event.repeatMode = mode;
  return event;
}

TEST(NoteEvent, MinuteKeysFollowTheCalendar) {
  // The key reads the minute as the decimal digits yyyymmddhhmm, so 2024-03-05 08:07 gives
  // 202403050807. A LocalTime's seconds are dropped, which is why 08:07:59 gives the same key.
  EXPECT_EQ(MinuteKey(EventTime{2024, 3, 5, 8, 7}), 202403050807u);
  EXPECT_EQ(MinuteKey(LocalTime{2024, 3, 5, 8, 7, 59}), 202403050807u);
  // Wider than 32 bits, and ordered across years.
  EXPECT_LT(MinuteKey(EventTime{2040, 10, 31, 23, 59}), MinuteKey(EventTime{2040, 11, 1, 0, 0}));
  // A century change still sorts: 209912312359 is below 210001010000.
  EXPECT_LT(MinuteKey(EventTime{2099, 12, 31, 23, 59}), MinuteKey(EventTime{2100, 1, 1, 0, 0}));
}

TEST(NoteEvent, DayOfWeekOfKnownDates) {
  // Days are numbered from 0 for Sunday to 6 for Saturday. 2024-02-29 covers a leap day.
  EXPECT_EQ(DayOfWeek(LocalTime{2024, 3, 5}), 2);    // Tuesday
  EXPECT_EQ(DayOfWeek(LocalTime{2024, 2, 29}), 4);   // Thursday
  EXPECT_EQ(DayOfWeek(LocalTime{2000, 1, 1}), 6);    // Saturday
  EXPECT_EQ(DayOfWeek(LocalTime{2026, 12, 13}), 0);  // Sunday
}

TEST(NoteEvent, IsDueFollowsTheRepeatModes) {
  const EventTime start{2024, 3, 5, 8, 0};
  const EventTime end{2024, 3, 5, 9, 0};
  const EventTime farAhead{2030, 1, 1, 0, 0};
  struct Case {
    const char* what;
    NoteEvent event;
    LocalTime now;
    bool due;
  };
  // The whole period includes its end minute: 09:00:59 is still due and 09:01:00 is not. A
  // start-day event is due from its start time until the same clock time on the following day, so
  // 09:59 on the 6th is due and 10:00 is not. Modes 3 and -1 are never due.
  const std::vector<Case> cases = {
      {"at the start", Period(start, end, kWholePeriod), {2024, 3, 5, 8, 0, 0}, true},
      {"at the end", Period(start, end, kWholePeriod), {2024, 3, 5, 9, 0, 59}, true},
      {"before the start", Period(start, end, kWholePeriod), {2024, 3, 5, 7, 59, 59}, false},
      {"after the end", Period(start, end, kWholePeriod), {2024, 3, 5, 9, 1, 0}, false},
      {"across a month end",
       Period({2040, 10, 31, 23, 0}, {2040, 11, 1, 1, 0}, kWholePeriod),
       {2040, 11, 1, 0, 30, 0},
       true},
      {"across a year end",
       Period({2024, 12, 31, 23, 0}, {2025, 1, 1, 1, 0}, kWholePeriod),
       {2025, 1, 1, 0, 30, 0},
       true},
      {"start day, a minute before the next day's start time",
       Period({2024, 3, 5, 10, 0}, farAhead, kStartDay),
       {2024, 3, 6, 9, 59, 0},
       true},
      {"start day, at the next day's start time",
       Period({2024, 3, 5, 10, 0}, farAhead, kStartDay),
       {2024, 3, 6, 10, 0, 0},
       false},
      {"start day, the window ends with the month",
       Period({2024, 3, 31, 10, 0}, farAhead, kStartDay),
       {2024, 4, 1, 9, 0, 0},
       false},
      {"start day, before the start", Period({2024, 3, 5, 10, 0}, farAhead, kStartDay), {2024, 3, 5, 9, 0, 0}, false},
      {"weekdays on a Friday",
       Period({2024, 3, 4, 0, 0}, {2024, 3, 10, 23, 59}, kWeekdays),
       {2024, 3, 8, 12, 0, 0},
       true},
      {"weekdays on a Monday",
       Period({2024, 3, 4, 0, 0}, {2024, 3, 10, 23, 59}, kWeekdays),
       {2024, 3, 4, 12, 0, 0},
       true},
      {"weekdays on a Saturday",
       Period({2024, 3, 4, 0, 0}, {2024, 3, 10, 23, 59}, kWeekdays),
       {2024, 3, 9, 12, 0, 0},
       false},
      {"weekdays on a Sunday",
       Period({2024, 3, 4, 0, 0}, {2024, 3, 10, 23, 59}, kWeekdays),
       {2024, 3, 10, 12, 0, 0},
       false},
      {"an unknown mode", Period(start, end, 3), {2024, 3, 5, 8, 30, 0}, false},
      {"a negative mode", Period(start, end, -1), {2024, 3, 5, 8, 30, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDue(c.event, c.now), c.due) << c.what;
    // The copy keeps the case's event intact for the next case and proves that remind off
    // overrides every mode.
    NoteEvent off = c.event;
    off.remind = false;
    EXPECT_FALSE(IsDue(off, c.now)) << c.what << ", remind off";
  }
}

TEST(NoteEvent, TheIntervalIsOverOnlyAfterMoreThanTheInterval) {
  NoteEvent event;
  // The interval is in milliseconds, so 60000 is one minute.
  event.interval = 60000;

  // Never reminded: over at once, whatever the tick count; tick 0 is then a real
  // reminder time like any other.
  EXPECT_FALSE(event.lastReminder);
  EXPECT_TRUE(IntervalOver(event, 0));
  EXPECT_TRUE(IntervalOver(event, 60000));
  EXPECT_FALSE(event.lastReminder) << "asking marks nothing";
  // Tick 0 counts as a real mark: 60000 ticks later is exactly the interval, which is not yet
  // over.
  MarkReminded(event, 0);
  EXPECT_EQ(event.lastReminder, 0u);
  EXPECT_FALSE(IntervalOver(event, 60000));

  struct Case {
    const char* what;
    std::uint32_t lastReminder;
    std::uint32_t ticks;
    bool over;
  };
  // The elapsed time is taken modulo 2^32. From 0xFFFFFFFF - 29999 to 30000 that is 30000 + 1 +
  // 29999 = 60000, exactly the interval. At 30001 it is 60001, so the interval is over.
  const Case cases[] = {
      {"exactly the interval", 1000, 61000, false},
      {"1 ms more than the interval", 1000, 61001, true},
      {"just reminded", 61001, 61001, false},
      // The tick count wraps after 2^32 ms: 30000 ms before the wrap to 30000 after it.
      {"the interval across the wrap", 0xFFFFFFFFu - 29999, 30000, false},
      {"1 ms more across the wrap", 0xFFFFFFFFu - 29999, 30001, true},
  };
  for (const Case& c : cases) {
    event.lastReminder = c.lastReminder;
    EXPECT_EQ(IntervalOver(event, c.ticks), c.over) << c.what;
    EXPECT_EQ(event.lastReminder, c.lastReminder) << c.what << ": asking marks nothing";
  }

  MarkReminded(event, 61001);
  EXPECT_EQ(event.lastReminder, 61001u);
}

TEST(NoteEvent, AssignEventSetsTheStoredFieldsRemindAndTheId) {
  FakeClock clock;
  clock.now = LocalTime{2024, 3, 5, 8, 7, 9};
  NoteEvent event;
  event.remind = false;
  event.lastReminder = 777;
  // Arguments are name, content, start, end, repeat mode, interval in ms, a number added to the
  // id, and the clock.
  AssignEvent(event, "n", "c", {2024, 1, 2, 3, 4}, {2025, 5, 6, 7, 8}, kStartDay, 90000, 3, clock);
  EXPECT_EQ(event.name, "n");
  EXPECT_EQ(event.content, "c");
  EXPECT_EQ(MinuteKey(event.start), 202401020304u);
  EXPECT_EQ(MinuteKey(event.end), 202505060708u);
  EXPECT_EQ(event.repeatMode, kStartDay);
  EXPECT_EQ(event.interval, 90000u);
  EXPECT_TRUE(event.remind);
  // AssignEvent turns remind back on but leaves the reminder mark untouched.
  EXPECT_EQ(event.lastReminder, 777u);
  // 20240305080709 + 3, low 32 bits.
  EXPECT_EQ(event.id, static_cast<std::uint32_t>(20240305080712ull));
}

}  // namespace
}  // namespace folvane
