#include "notebook/missed_reminders.h"

#include "notebook/event_rows.h"
#include "notebook/notebook_texts.h"
#include "system/codepage.h"
#include "system/format.h"

namespace folvane {
namespace {

constexpr std::int64_t kMinutesPerDay = 24 * 60;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (Hinnant's rule:
// the year counted from March, so the leap day ends it).
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2 ? 1 : 0;
  std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  std::int64_t yearOfEra = year - era * 400;
  std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

LocalTime CivilFromDays(std::int64_t days) {
  days += 719468;
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  std::int64_t dayOfEra = days - era * 146097;
  std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  std::int64_t shifted = (5 * dayOfYear + 2) / 153;
  LocalTime date;
  date.day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
  date.month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  date.year = static_cast<int>(yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

int DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 31;
  std::int64_t next = month == 12 ? DaysFromCivil(year + 1, 1, 1) : DaysFromCivil(year, month + 1, 1);
  return static_cast<int>(next - DaysFromCivil(year, month, 1));
}

LocalTime ToLocal(const EventTime& time) {
  return LocalTime{time.year, time.month, time.day, time.hour, time.minute, 0};
}

// The start-day window ends 10000 minute-key units after the start, which is not always
// a real minute: the real minute just before it is the window's last.
LocalTime LastRealMinuteUpTo(std::uint64_t key) {
  LocalTime time{static_cast<int>(key / 100000000),   static_cast<int>(key / 1000000 % 100),
                 static_cast<int>(key / 10000 % 100), static_cast<int>(key / 100 % 100),
                 static_cast<int>(key % 100),         0};
  if (time.hour > 23) {
    time.hour = 23;
    time.minute = 59;
  }
  if (time.minute > 59) time.minute = 59;
  int lastDay = DaysInMonth(time.year, time.month);
  if (time.day > lastDay) {
    time.day = lastDay;
    time.hour = 23;
    time.minute = 59;
  }
  return time;
}

}  // namespace

std::int64_t MinutesBetween(const LocalTime& from, const LocalTime& to) {
  auto minutes = [](const LocalTime& time) {
    return DaysFromCivil(time.year, time.month, time.day) * kMinutesPerDay + time.hour * 60 + time.minute;
  };
  return minutes(to) - minutes(from);
}

std::optional<LocalTime> LastDueMinute(const NoteEvent& event) {
  if (!event.remind) return std::nullopt;
  std::uint64_t startKey = MinuteKey(event.start);
  std::uint64_t endKey = MinuteKey(event.end);
  if (endKey < startKey) return std::nullopt;
  switch (event.repeatMode) {
    case kWholePeriod: return ToLocal(event.end);
    case kStartDay: {
      std::uint64_t windowEnd = startKey + 9999;
      return endKey <= windowEnd ? ToLocal(event.end) : LastRealMinuteUpTo(windowEnd);
    }
    case kWeekdays: {
      LocalTime last = ToLocal(event.end);
      int day = DayOfWeek(last);
      if (day == 0 || day == 6) {
        // Back to Friday, the last minute of the day.
        std::int64_t back = day == 6 ? 1 : 2;
        LocalTime friday = CivilFromDays(DaysFromCivil(last.year, last.month, last.day) - back);
        last = LocalTime{friday.year, friday.month, friday.day, 23, 59, 0};
      }
      if (MinuteKey(last) < startKey) return std::nullopt;
      return last;
    }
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
    if (dueKey <= gapKey || dueKey >= nowKey) continue;
    missed.push_back(MissedReminder{event.name, event.content, *due, MinutesBetween(*due, now)});
  }
  return missed;
}

std::string MissedAgoText(std::int64_t minutes) {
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
