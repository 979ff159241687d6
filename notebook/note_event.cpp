/*
 * Implements the timing rules of a note event: its minute key, when it is due under each repeat
 * mode, and the tick-count interval between reminders. AssignEvent fills an event from editor or
 * file values and gives it an id from the clock. IsDue and IntervalOver are asked at each scan,
 * and MarkReminded restarts the interval after a reminder.
 */
#include "notebook/note_event.h"

#include <utility>

namespace folvane {
namespace {

bool InPeriod(const NoteEvent& event, std::uint64_t now) {
  // Both ends are included. An end before the start gives an empty period, so such an event is
  // never due.
  return now >= MinuteKey(event.start) && now <= MinuteKey(event.end);
}

}  // namespace

std::uint64_t MinuteKey(const EventTime& time) {
  return MinuteKeyOf(time.year, time.month, time.day, time.hour, time.minute);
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
    case kStartDay: return InPeriod(event, key) && InStartDay(MinuteKey(event.start), key);
    case kWholePeriod: return InPeriod(event, key);
    case kWeekdays: {
      int day = DayOfWeek(now);
      return InPeriod(event, key) && day >= 1 && day <= 5;
    }
    default: return false;
  }
}

bool IntervalOver(const NoteEvent& event, std::uint32_t ticks) {
  // The unsigned subtraction wraps: a last reminder at 0xFFFFFF00 and ticks 0x100 give 0x200, that
  // is 512 ms. Exactly interval ms is not yet over.
  return !event.lastReminder || static_cast<std::uint32_t>(ticks - *event.lastReminder) > event.interval;
}

void MarkReminded(NoteEvent& event, std::uint32_t ticks) { event.lastReminder = ticks; }

EventTime EventTimeOf(const LocalTime& time) {
  return EventTime{static_cast<std::uint16_t>(time.year), static_cast<std::uint16_t>(time.month),
                   static_cast<std::uint16_t>(time.day), static_cast<std::uint16_t>(time.hour),
                   static_cast<std::uint16_t>(time.minute)};
}

}  // namespace folvane
