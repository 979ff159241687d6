#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "notebook/calendar.h"
#include "notebook/event_list.h"
#include "system/clock.h"

// Reminders that could not be given: the machine was off or asleep, or the program was
// not running, for the whole rest of an event's period. They are listed together once
// the program sees the gap, instead of one popup each.
namespace folvane {

// Two scans further apart than this leave a gap in which reminders may have been missed.
inline constexpr std::int64_t kLongestScanGapMinutes = 2;

struct MissedReminder {
  std::string name;     // code page 936
  std::string content;  // code page 936
  LocalTime due;        // the last minute at which the event was due
  std::int64_t minutesAgo = 0;
};

// The last minute of the event's period at which it is due: the end for the whole period,
// the end of the start day's window, the last weekday minute up to the end. None when
// remind is off or the event is never due.
std::optional<LocalTime> LastDueMinute(const NoteEvent& event);

// The events whose last due minute lies after the gap's start and before `now`: they were
// due during the gap and are due no longer. The start's own minute is left out, since the
// scan of that minute saw the event. Events still due at `now` are the scan's business.
std::vector<MissedReminder> FindMissedReminders(const EventList& events, const LocalTime& gapStart,
                                                const LocalTime& now);

// The row of the missed window: name, when it was due ("YYYY-MM-DD hh:mm") and how long
// ago, code page 936.
std::vector<std::string> MissedRowTexts(const MissedReminder& missed);
// "5 分钟前", "2 小时 5 分钟前", "3 天 2 小时前", code page 936.
std::string MissedAgoText(std::int64_t minutes);

}  // namespace folvane
