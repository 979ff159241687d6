/*
 * Works out, from each event's repeat mode, the last minute at which it is due. It then reports
 * the events whose last due minute fell strictly inside a gap between scans, and formats them as
 * rows for the missed-reminders window. FindMissedReminders calls LastDueMinute for each event and
 * measures the age with MinutesBetween. MissedRowTexts joins the name, the due time and the
 * MissedAgoText string.
 */
#include "notebook/missed_reminders.h"

#include "notebook/event_rows.h"
#include "notebook/notebook_texts.h"
#include "system/codepage.h"
#include "system/format.h"

namespace folvane {
namespace {

// Event times carry no seconds, so the second is set to 0.
LocalTime ToLocal(const EventTime& time) {
  return LocalTime{time.year, time.month, time.day, time.hour, time.minute, 0};
}

}  // namespace

std::optional<LocalTime> LastDueMinute(const NoteEvent& event) {
  if (!event.remind) return std::nullopt;
  std::uint64_t startKey = MinuteKey(event.start);
  std::uint64_t endKey = MinuteKey(event.end);
  // An end before the start is never due.
  if (endKey < startKey) return std::nullopt;
  switch (event.repeatMode) {
    case kWholePeriod: return ToLocal(event.end);
    case kStartDay: {
      // The window's last key is not always a real minute: the real one before it is.
      std::uint64_t windowEnd = LastKeyOfStartDay(startKey);
      // When the end falls inside the start day's window, the end itself is the last due minute.
      return endKey <= windowEnd ? ToLocal(event.end) : LastRealMinuteUpTo(windowEnd);
    }
    case kWeekdays: {
      LocalTime last = ToLocal(event.end);
      int day = DayOfWeek(last);
      // A weekend end moves back to Friday at 23:59. For example, an end on Sunday 2024-03-10 goes
      // back two days to 2024-03-08 23:59.
      if (day == 0 || day == 6) {
        // Back to Friday, the last minute of the day.
        std::int64_t back = day == 6 ? 1 : 2;
        LocalTime friday = DateOfDayNumber(DayNumber(last.year, last.month, last.day) - back);
        last = LocalTime{friday.year, friday.month, friday.day, 23, 59, 0};
      }
      // A period that lies entirely on a weekend is never due on a weekday.
      if (MinuteKey(last) < startKey) return std::nullopt;
      return last;
    }
    // Any other repeat mode has no due minute.
    default: return std::nullopt;
  }
}

std::vector<MissedReminder> FindMissedReminders(const EventList& events, const LocalTime& gapStart,
                                                const LocalTime& now) {
  std::vector<MissedReminder> missed;
  std::uint64_t gapKey = MinuteKey(gapStart);
  std::uint64_t nowKey = MinuteKey(now);
  for (std::size_t i = 0; i < events.Count(); ++i) {
    const NoteEvent& event = events.At(i);
    std::optional<LocalTime> due = LastDueMinute(event);
    if (!due) continue;
    std::uint64_t dueKey = MinuteKey(*due);
    // Both bounds are strict. With the gap starting at 10:00 and now at 10:05, due minutes of
    // 10:00 and 10:05 are skipped, while 10:03 is listed as missed 2 minutes ago.
    if (dueKey <= gapKey || dueKey >= nowKey) continue;
    missed.push_back(MissedReminder{event.name, event.content, *due, MinutesBetween(*due, now)});
  }
  return missed;
}

std::string MissedAgoText(std::int64_t minutes) {
  // Under an hour only minutes are shown, under a day hours and minutes, and beyond that days and
  // hours with the leftover minutes dropped. For example, 60 gives "1 小时 0 分钟前", and 4 × 1440 + 12
  // × 60 + 1 gives "4 天 12 小时前".
  if (minutes < 60) return Format(Cp936(notebook_texts::kMinutesAgo).c_str(), static_cast<int>(minutes));
  if (minutes < kMinutesPerDay) {
    return Format(Cp936(notebook_texts::kHoursAgo).c_str(), static_cast<int>(minutes / 60),
                  static_cast<int>(minutes % 60));
  }
  return Format(Cp936(notebook_texts::kDaysAgo).c_str(), static_cast<int>(minutes / kMinutesPerDay),
                static_cast<int>(minutes % kMinutesPerDay / 60));
}

std::vector<std::string> MissedRowTexts(const MissedReminder& missed) {
  return {missed.name, EventTimeText(EventTimeOf(missed.due)), MissedAgoText(missed.minutesAgo)};
}

}  // namespace folvane
