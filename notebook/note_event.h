#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "notebook/calendar.h"
#include "system/clock.h"

// One timed event of the notebook and the rules that say when it reminds its owner.
// Times are local and kept to the minute; seconds play no part.
namespace folvane {

struct EventTime {
  std::uint16_t year = 0;
  std::uint16_t month = 0;  // 1 to 12 from the editor; files may hold anything
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
};

// When an event is due inside its period. Files may hold other values: such an event is
// never due, and keeps its value until the user confirms it in the editor.
enum RepeatMode : std::int32_t {
  kStartDay = 0,     // within the start day's window of minute keys (see kStartDayWindow)
  kWholePeriod = 1,  // the whole period, both ends included
  kWeekdays = 2,     // the whole period, Monday to Friday
};

struct NoteEvent {
  std::string name;     // code page 936; never empty once confirmed in the editor
  std::string content;  // code page 936, may hold CR LF
  EventTime start;
  EventTime end;
  std::int32_t repeatMode = kWholePeriod;
  std::uint32_t interval = 0;  // milliseconds: the least time between two reminders
  bool remind = true;
  // Not stored: the tick count of the last reminder. Empty after loading and creation,
  // and not a tick value, since every tick value, 0 too, may be the time of a reminder
  // and an event that was never reminded is due at the first scan.
  std::optional<std::uint32_t> lastReminder;
  // Not stored: finds the event again after a reminder popup (see AssignEvent).
  std::uint32_t id = 0;
};

// The calendar's minute key of the event's time (MinuteKey of a LocalTime in calendar.h).
std::uint64_t MinuteKey(const EventTime& time);

// Sets the seven stored fields, turns remind on and sets the id to the local time as the
// decimal number YYYYMMDDhhmmss plus position (the record's place in the file, 0 for an
// event made or confirmed in the editor), kept to its low 32 bits. lastReminder stays.
void AssignEvent(NoteEvent& event, std::string name, std::string content, const EventTime& start, const EventTime& end,
                 std::int32_t repeatMode, std::uint32_t interval, std::uint32_t position, Clock& clock);

// False when remind is off; otherwise the rule of the event's repeat mode at `now`.
bool IsDue(const NoteEvent& event, const LocalTime& now);

// True when the event was never reminded or more than the interval has passed between
// its last reminder and the tick count `ticks`; the tick count wraps after 2^32 ms and
// the difference is taken modulo 2^32.
bool IntervalOver(const NoteEvent& event, std::uint32_t ticks);
// Keeps the tick count `ticks` as the event's last reminder: its interval starts again.
void MarkReminded(NoteEvent& event, std::uint32_t ticks);

// The event's time as the user sets it: the current minute.
EventTime EventTimeOf(const LocalTime& time);

}  // namespace folvane
