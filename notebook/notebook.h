#pragma once

#include <functional>
#include <optional>

#include "notebook/event_list.h"
#include "notebook/events_file.h"
#include "notebook/reminders.h"
#include "system/clock.h"
#include "system/file_access.h"
#include "system/user_interface.h"

// The program's one notebook: its events, the file they live in and the reminders that
// scan them. The window that owns it shows its dialog and serves the reminders as their
// view; everything else about the notebook's life is here.
namespace folvane {

class Notebook {
 public:
  Notebook(FileAccess& files, UserInterface& ui, Clock& clock, ReminderView& view);

  // The local time of a file time, or none when it cannot be told.
  using FileTimeToLocal = std::function<std::optional<LocalTime>(FileTime)>;

  // Before the first reminder scan. The file is written at every end of the program, so
  // its last write (in local time through toLocal) is where the program stopped
  // reminding: the first scan lists what was missed since.
  void Load(const FileTimeToLocal& toLocal = {});
  // The save at every end of the program. Nothing is written before the file has been
  // read: an empty notebook would replace the user's events.
  void Save();
  // The save at the end of the session, without a word; false when the events could not
  // be written.
  bool SaveAtSessionEnd();
  // Before the notebook's dialog opens: a file that could not be read at the start (or
  // at the last try) is read again. False while it still cannot be read, which has been
  // reported; then the dialog stays closed, as nothing entered there could be saved.
  bool LoadAgainIfUnavailable();

  // The file was replaced under the notebook (a restore from a backup): the events are
  // read again from it, as at the start, and nothing of those held before is saved. No
  // file now means no events.
  void ReadAgain();

  // The events that the notebook's dialog edits.
  EventList& Events() { return events_; }

  // A file that another program held at the first load is read again first, quietly:
  // the reminders must not stay silent for the rest of the day.
  void ReminderScan(ScanTrigger trigger);
  void BlinkStep() { reminders_.BlinkStep(); }
  // The missed reminders since the last scan (or the last run), without the scan.
  void MissedScan();

  // After the notebook's dialog has closed: its events are saved whether or not anything
  // changed, and the reminders' tooltip and balloon are emptied for the scan that follows.
  void DialogClosed();

  // The archive locks, its dialog closed: the events are saved while the file can still
  // be written, then their names and contents wiped. Their times, intervals and snoozes
  // stay, so that the reminders keep their schedule; until Unlock nothing is saved,
  // scanned or read (the file cannot be), and the tooltip says nothing of the events.
  void Lock();
  // Unlocked again: the texts are read again from the file, which nothing changed
  // meanwhile, and each event keeps the schedule it had (when it was last reminded, its
  // snooze); the next scan shows what fell due while locked.
  void Unlock();
  bool Locked() const { return locked_; }
  // While locked: how many reminders a scan of the trigger would show now.
  int DueWhileLocked(ScanTrigger trigger) const { return reminders_.CountDue(trigger); }

 private:
  void LoadFromStore(EventsStore::WhenHeld whenHeld);

  EventList events_;
  EventsStore store_;
  bool loaded_ = false;
  bool locked_ = false;
  FileTimeToLocal toLocal_;
  ReminderView& view_;
  Reminders reminders_;
};

}  // namespace folvane
