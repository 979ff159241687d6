#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "notebook/event_list.h"
#include "notebook/events_file.h"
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

// What started a scan: a click on the icon admits every due event whatever its interval;
// every other request (timer, middle button, the notebook closing) admits only those
// whose interval is over.
enum class ScanTrigger { Click, Request };

// The bytes of code page 936 text that the notification icon's tooltip field holds,
// without its terminating zero.
inline constexpr std::size_t kTrayTooltipBytes = 127;

enum class ReminderAnswer {
  Again,       // "确定": remind again after the interval
  StopRemind,  // "不再提醒", Esc or the close box: turn the event's reminders off
  NotShown,    // the popup could not be shown: nobody answered, remind at the next scan
};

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
};

class Reminders {
 public:
  Reminders(EventList& events, EventsStore& store, Clock& clock, ReminderView& view);

  // Returns when every popup of the scan has been closed. A scan that starts while
  // another one shows its popups does nothing.
  void ReminderScan(ScanTrigger trigger);
  // The blink timer's step: while reminders are pending, the icon alternates between
  // shown and not shown.
  void BlinkStep();

  int PendingReminders() const { return pendingReminders_; }
  bool ReminderBusy() const { return reminderBusy_; }

 private:
  void Admit(NoteEvent& event);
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
};

}  // namespace folvane
