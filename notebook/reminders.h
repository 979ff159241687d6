#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "notebook/event_list.h"
#include "notebook/events_file.h"
#include "notebook/missed_reminders.h"
#include "system/clock.h"

// The reminders: every scan finds the due events, lists them in the notification-area
// icon's tooltip and shows a popup for each, one after the other; the icon blinks while
// reminders are pending. The icon and the popup belong to the window that owns this.
namespace folvane {

// The notification icon's records that a scan or a blink step shows.
enum class TrayRecord {
  Base,  // the icon as it is when nothing is pending
  Lit,   // the icon with the reminders' tooltip
  Dark,  // no icon, the same tooltip: the dark half of a blink
};

// What started a scan: a click on the icon admits every due event whatever its interval
// or snooze; every other request (timer, middle button, the notebook closing, a resume
// from sleep) admits only those whose interval and snooze are over.
enum class ScanTrigger { Click, Request };

// The bytes of code page 936 text that the notification icon's tooltip field holds,
// without its terminating zero.
inline constexpr std::size_t kTrayTooltipBytes = 127;

enum class ReminderAnswer {
  Again,       // "确定": remind again after the interval
  StopRemind,  // "不再提醒", Esc or the close box: turn the event's reminders off
  NotShown,    // the popup could not be shown: nobody answered, remind at the next scan
  // "稍后提醒" with its length: no reminder from a timer before that time, then at once
  Snooze5Minutes,
  Snooze10Minutes,
  Snooze30Minutes,
  Snooze1Hour,
};

// The length of a snooze answer in milliseconds; 0 for the other answers.
std::uint32_t SnoozeMilliseconds(ReminderAnswer answer);

// What the reminders need of the window that owns them. Texts are code page 936.
class ReminderView {
 public:
  virtual ~ReminderView() = default;
  // Starts the reminder sound and returns at once; plays it once, and nothing at all when
  // it cannot be played.
  virtual void PlayReminderSound() = 0;
  // The topmost popup with the event's name as caption and its content; returns when the
  // user has closed it, or NotShown at once when it could not be made. Other windows'
  // messages, the timers' ones too, run meanwhile.
  virtual ReminderAnswer ShowNoteInfo(const std::string& name, const std::string& content) = 0;
  // The tooltip of the Lit and Dark records, at most kTrayTooltipBytes bytes.
  virtual void SetTrayTooltip(const std::string& text) = 0;
  // Empties the balloon text of the Base record.
  virtual void ClearTrayBalloon() = 0;
  // Modifies the notification icon with one of the records.
  virtual void ModifyTrayIcon(TrayRecord record) = 0;
  // The one window that lists the missed reminders; returns when the user has closed it.
  virtual void ShowMissedReminders(const std::vector<MissedReminder>& missed) = 0;
};

class Reminders {
 public:
  Reminders(EventList& events, EventsStore& store, Clock& clock, ReminderView& view);

  // Returns when every popup of the scan has been closed. A scan that starts while
  // another one shows its popups does nothing. A scan more than two minutes after the
  // one before (or after the time set by SetPreviousScan) first lists what was missed.
  void ReminderScan(ScanTrigger trigger);
  // Where the gap of the next scan starts: the program's last run, at start.
  void SetPreviousScan(const LocalTime& time) { previousScan_ = time; }
  // Only the missed reminders' part of a scan, as at start.
  void MissedScan();
  // The blink timer's step: while reminders are pending, the icon alternates between
  // shown and not shown.
  void BlinkStep();

  // How many events a scan of the trigger would remind of now, with no popup and nothing
  // marked reminded: the count that a locked archive tells before its texts are back.
  int CountDue(ScanTrigger trigger) const;

  // The archive locks: the tooltip's names are wiped and the pending reminders dropped;
  // the next scan after the unlock finds them again.
  void ForgetTexts();

  int PendingReminders() const { return pendingReminders_; }
  bool ReminderBusy() const { return reminderBusy_; }

 private:
  // Whether a scan of the trigger reminds of the event at this time and tick count.
  bool Admits(const NoteEvent& event, ScanTrigger trigger, const LocalTime& now, std::uint32_t ticks) const;
  void Admit(NoteEvent& event);
  // Lists the reminders missed since the previous scan in one window; the window's own
  // loop runs meanwhile, so the reminders count as busy.
  void ListMissed(const LocalTime& now);
  bool Snoozed(std::uint32_t id, std::uint32_t ticks) const;
  // Shows the queue's popups in order; false when an event was gone and the scan ended.
  bool ShowQueuedPopups();

  EventList& events_;
  EventsStore& store_;
  Clock& clock_;
  ReminderView& view_;
  std::deque<std::uint32_t> reminderQueue_;
  int pendingReminders_ = 0;
  bool reminderBusy_ = false;
  std::uint32_t blinkCounter_ = 0;
  std::string tooltip_;
  std::optional<LocalTime> previousScan_;
  // The snoozed events by id: the tick count of the answer and the snooze's length.
  // Not stored: after a restart the first scan reminds anyway.
  struct Snooze {
    std::uint32_t id;
    std::uint32_t since;
    std::uint32_t length;
  };
  std::vector<Snooze> snoozes_;
};

}  // namespace folvane
