/*
 * Builds the code page 936 texts of one notebook list row from an event: zero-padded times, the
 * interval in whole minutes, and a repeat text that is the same for every event.
 */
#include "notebook/event_rows.h"

#include "notebook/notebook_texts.h"
#include "system/codepage.h"
#include "system/format.h"

namespace folvane {

std::string EventTimeText(const EventTime& time) {
  return Format("%04d-%02d-%02d %02d:%02d", time.year, time.month, time.day, time.hour, time.minute);
}

std::string IntervalText(std::uint32_t interval) {
  std::uint32_t minutes = interval / 60000;
  // 90000 ms gives 1 by truncation, 0 is raised to 1, and 0xFFFFFFFF gives 71582, which still fits
  // the int.
  if (minutes == 0) minutes = 1;
  return Format(Cp936(notebook_texts::kMinutes).c_str(), static_cast<int>(minutes));
}

std::array<std::string, kEventColumns> EventRowTexts(const NoteEvent& event) {
  // Name and content are passed on as stored; the repeat column ignores repeatMode.
  return {event.name,
          event.content,
          EventTimeText(event.start),
          EventTimeText(event.end),
          Cp936(notebook_texts::kRepeatOnce),
          IntervalText(event.interval)};
}

}  // namespace folvane
