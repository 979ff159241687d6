#include "notebook/note_event.h"

#include <utility>

namespace folvane {
namespace {

// The start-day rule measures the plain difference of two minute keys: within one month
// that is just under a day, across a month's end the window ends with the month.
constexpr std::uint64_t kStartDayWindow = 10000;

std::uint64_t Key(std::uint64_t year, std::uint64_t month, std::uint64_t day, std::uint64_t hour,
                  std::uint64_t minute) {
  return year * 100000000 + month * 1000000 + day * 10000 + hour * 100 + minute;
}

bool InPeriod(const NoteEvent& event, std::uint64_t now) {
  return now >= MinuteKey(event.start) && now <= MinuteKey(event.end);
}

}  // namespace

std::uint64_t MinuteKey(const EventTime& time) { return Key(time.year, time.month, time.day, time.hour, time.minute); }

// The clock's fields are never negative.
std::uint64_t MinuteKey(const LocalTime& time) {
  return Key(static_cast<std::uint64_t>(time.year), static_cast<std::uint64_t>(time.month),
             static_cast<std::uint64_t>(time.day), static_cast<std::uint64_t>(time.hour),
             static_cast<std::uint64_t>(time.minute));
}

// Sakamoto's rule: January and February count as months of the year before.
int DayOfWeek(const LocalTime& date) {
  static constexpr int kMonthOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int year = date.month < 3 ? date.year - 1 : date.year;
  int month = date.month < 1 || date.month > 12 ? 1 : date.month;
  return (year + year / 4 - year / 100 + year / 400 + kMonthOffsets[month - 1] + date.day) % 7;
}

void AssignEvent(NoteEvent& event, std::string name, std::string content, const EventTime& start, const EventTime& end,
                 std::int32_t repeatMode, std::uint32_t interval, std::uint32_t position, Clock& clock) {
  event.name = std::move(name);
  event.content = std::move(content);
  event.start = start;
  event.end = end;
  event.repeatMode = repeatMode;
  event.interval = interval;
  event.remind = true;
  LocalTime now = clock.Now();
  std::uint64_t stamp = MinuteKey(now) * 100 + static_cast<std::uint64_t>(now.second);
  event.id = static_cast<std::uint32_t>(stamp + position);
}

bool IsDue(const NoteEvent& event, const LocalTime& now) {
  if (!event.remind) return false;
  std::uint64_t key = MinuteKey(now);
  switch (event.repeatMode) {
    case kStartDay: return InPeriod(event, key) && key - MinuteKey(event.start) < kStartDayWindow;
    case kWholePeriod: return InPeriod(event, key);
    case kWeekdays: {
      int day = DayOfWeek(now);
      return InPeriod(event, key) && day >= 1 && day <= 5;
    }
    default: return false;
  }
}

bool IntervalOver(const NoteEvent& event, std::uint32_t ticks) {
  return !event.lastReminder || static_cast<std::uint32_t>(ticks - *event.lastReminder) > event.interval;
}

void MarkReminded(NoteEvent& event, std::uint32_t ticks) { event.lastReminder = ticks; }

EventTime EventTimeOf(const LocalTime& time) {
  return EventTime{static_cast<std::uint16_t>(time.year), static_cast<std::uint16_t>(time.month),
                   static_cast<std::uint16_t>(time.day), static_cast<std::uint16_t>(time.hour),
                   static_cast<std::uint16_t>(time.minute)};
}

}  // namespace folvane
