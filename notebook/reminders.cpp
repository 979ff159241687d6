#include "notebook/reminders.h"

#include <algorithm>

#include "system/codepage.h"

namespace folvane {
namespace {

// Lines are added while the tooltip is shorter than this, each with at most
// kLongestTooltipName bytes of the event's name.
constexpr std::size_t kTooltipLinesUntil = 64;
constexpr std::size_t kLongestTooltipName = 63;
constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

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

void Reminders::ReminderScan(ScanTrigger trigger) {
  LocalTime now = clock_.Now();
  if (reminderBusy_) return;
  tooltip_.clear();
  view_.SetTrayTooltip(tooltip_);
  view_.ClearTrayBalloon();
  pendingReminders_ = 0;
  reminderQueue_.clear();

  for (std::size_t i = 0; i < events_.Count(); ++i) {
    NoteEvent& event = events_.At(i);
    if (!IsDue(event, now)) continue;
    // A left click admits the event whatever its interval, but restarts the interval
    // only when it is over, as a scan would have.
    std::uint32_t ticks = clock_.TickCount();
    if (IntervalOver(event, ticks)) {
      MarkReminded(event, ticks);
    } else if (trigger != ScanTrigger::Click) {
      continue;
    }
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
