#include "notebook/reminders.h"

#include <algorithm>
#include <utility>

#include "system/codepage.h"
#include "system/crypto.h"

namespace folvane {
namespace {

// Lines are added while the tooltip is shorter than this, each with at most
// kLongestTooltipName bytes of the event's name.
constexpr std::size_t kTooltipLinesUntil = 64;
constexpr std::size_t kLongestTooltipName = 63;
constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

std::uint32_t SnoozeMilliseconds(ReminderAnswer answer) {
  constexpr std::uint32_t kMinute = 60000;
  switch (answer) {
    case ReminderAnswer::Snooze5Minutes: return 5 * kMinute;
    case ReminderAnswer::Snooze10Minutes: return 10 * kMinute;
    case ReminderAnswer::Snooze30Minutes: return 30 * kMinute;
    case ReminderAnswer::Snooze1Hour: return 60 * kMinute;
    default: return 0;
  }
}

Reminders::Reminders(EventList& events, EventsStore& store, Clock& clock, ReminderView& view)
    : events_(events), store_(store), clock_(clock), view_(view) {}

// A name is cut where a whole character ends, so the tooltip never shows half of one;
// after a line of 63 bytes the next name is cut shorter to fit the field.
void Reminders::Admit(NoteEvent& event) {
  if (std::find(reminderQueue_.begin(), reminderQueue_.end(), event.id) == reminderQueue_.end()) {
    reminderQueue_.push_back(event.id);
  }
  ++pendingReminders_;
  if (tooltip_.size() >= kTooltipLinesUntil) return;
  std::size_t room = kTrayTooltipBytes - tooltip_.size() - kLineBreak.size();
  tooltip_ += kLineBreak;
  tooltip_ += Cp936Prefix(event.name, std::min(kLongestTooltipName, room));
  view_.SetTrayTooltip(tooltip_);
}

// A wall clock set back makes no gap; the next scan measures from the new time.
void Reminders::ListMissed(const LocalTime& now) {
  std::optional<LocalTime> previous = std::exchange(previousScan_, now);
  if (!previous || MinutesBetween(*previous, now) <= kLongestScanGapMinutes) return;
  std::vector<MissedReminder> missed = FindMissedReminders(events_, *previous, now);
  if (missed.empty()) return;
  reminderBusy_ = true;
  view_.ShowMissedReminders(missed);
  reminderBusy_ = false;
}

void Reminders::MissedScan() {
  if (!reminderBusy_) ListMissed(clock_.Now());
}

bool Reminders::Snoozed(std::uint32_t id, std::uint32_t ticks) const {
  for (const Snooze& snooze : snoozes_) {
    if (snooze.id == id) return static_cast<std::uint32_t>(ticks - snooze.since) < snooze.length;
  }
  return false;
}

bool Reminders::Admits(const NoteEvent& event, ScanTrigger trigger, const LocalTime& now, std::uint32_t ticks) const {
  if (!IsDue(event, now)) return false;
  if (trigger == ScanTrigger::Click) return true;
  return !Snoozed(event.id, ticks) && IntervalOver(event, ticks);
}

int Reminders::CountDue(ScanTrigger trigger) const {
  const LocalTime now = clock_.Now();
  int due = 0;
  for (std::size_t i = 0; i < events_.Count(); ++i) {
    if (Admits(events_.At(i), trigger, now, clock_.TickCount())) ++due;
  }
  return due;
}

void Reminders::ForgetTexts() {
  WipeString(tooltip_);
  reminderQueue_.clear();
  pendingReminders_ = 0;
}

void Reminders::ReminderScan(ScanTrigger trigger) {
  if (reminderBusy_) return;
  ListMissed(clock_.Now());
  // The missed window may have stayed open for minutes.
  LocalTime now = clock_.Now();
  tooltip_.clear();
  view_.SetTrayTooltip(tooltip_);
  view_.ClearTrayBalloon();
  pendingReminders_ = 0;
  reminderQueue_.clear();

  for (std::size_t i = 0; i < events_.Count(); ++i) {
    NoteEvent& event = events_.At(i);
    std::uint32_t ticks = clock_.TickCount();
    if (!Admits(event, trigger, now, ticks)) continue;
    // A left click admits the event whatever its interval, but restarts the interval
    // only when it is over, as a scan would have.
    if (IntervalOver(event, ticks)) MarkReminded(event, ticks);
    Admit(event);
  }

  if (pendingReminders_ > 0) {
    reminderBusy_ = true;
    if (!ShowQueuedPopups()) return;
    reminderBusy_ = false;
    // A "不再提醒" is stored at once.
    store_.SaveEvents(events_);
  }
  view_.ModifyTrayIcon(TrayRecord::Lit);
}

// Each popup runs a message loop of its own, in which the notebook may delete or add
// events: the event is looked up by its id before the popup and again after it, and no
// reference to it is kept across the popup.
bool Reminders::ShowQueuedPopups() {
  while (!reminderQueue_.empty()) {
    std::uint32_t id = reminderQueue_.front();
    NoteEvent* event = events_.FindById(id);
    if (!event) {
      // The rest of this scan is dropped; pending reminders keep the icon blinking and
      // the next scan starts afresh.
      reminderQueue_.pop_front();
      view_.ModifyTrayIcon(TrayRecord::Base);
      reminderBusy_ = false;
      return false;
    }
    view_.PlayReminderSound();
    ReminderAnswer answer = view_.ShowNoteInfo(event->name, event->content);
    reminderQueue_.pop_front();
    event = events_.FindById(id);
    if (answer == ReminderAnswer::StopRemind) {
      if (event) event->remind = false;
      --pendingReminders_;
    }
    if (!event) continue;
    if (answer == ReminderAnswer::NotShown) {
      // The user has seen nothing: the event stays pending, and the next scan finds it
      // as due as one that was never reminded.
      event->lastReminder.reset();
      continue;
    }
    // Any answer ends an earlier snooze; a snooze reminds as soon as it is over, whatever
    // the interval.
    snoozes_.erase(std::remove_if(snoozes_.begin(), snoozes_.end(), [id](const Snooze& s) { return s.id == id; }),
                   snoozes_.end());
    if (std::uint32_t length = SnoozeMilliseconds(answer)) {
      snoozes_.push_back(Snooze{id, clock_.TickCount(), length});
      event->lastReminder.reset();
      continue;
    }
    // A popup that stayed open longer than the interval counts the next reminder from now.
    std::uint32_t ticks = clock_.TickCount();
    if (IntervalOver(*event, ticks)) MarkReminded(*event, ticks);
  }
  return true;
}

void Reminders::BlinkStep() {
  if (pendingReminders_ <= 0) return;
  view_.ModifyTrayIcon(blinkCounter_ % 2 == 1 ? TrayRecord::Lit : TrayRecord::Dark);
  ++blinkCounter_;
}

}  // namespace folvane
