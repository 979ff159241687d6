#include "notebook/notebook.h"

#include <memory>
#include <utility>
#include <vector>

#include "system/crypto.h"

namespace folvane {

Notebook::Notebook(FileAccess& files, UserInterface& ui, Clock& clock, ReminderView& view)
    : store_(files, ui, clock), view_(view), reminders_(events_, store_, clock, view) {}

// A file that was refused or damaged still counts as read: the store itself keeps it
// from being overwritten.
void Notebook::Load(const FileTimeToLocal& toLocal) {
  toLocal_ = toLocal;
  LoadFromStore(EventsStore::WhenHeld::Report);
}

void Notebook::LoadFromStore(EventsStore::WhenHeld whenHeld) {
  store_.LoadEvents(events_, whenHeld);
  loaded_ = true;
  std::optional<FileTime> written = store_.LastWritten();
  if (!written || !toLocal_) return;
  if (std::optional<LocalTime> local = toLocal_(*written)) reminders_.SetPreviousScan(*local);
}

void Notebook::ReadAgain() {
  if (!locked_) LoadFromStore(EventsStore::WhenHeld::Report);
}

// While locked the events have no texts: a save would write them empty.
void Notebook::Save() {
  if (loaded_ && !locked_) store_.SaveEvents(events_);
}

bool Notebook::SaveAtSessionEnd() { return !loaded_ || locked_ || store_.SaveEventsSilently(events_); }

bool Notebook::LoadAgainIfUnavailable() {
  if (locked_) return false;
  if (!loaded_ || !store_.Unavailable()) return true;
  Load(toLocal_);
  return !store_.Unavailable();
}

void Notebook::ReminderScan(ScanTrigger trigger) {
  if (locked_) return;
  if (loaded_ && store_.Unavailable()) LoadFromStore(EventsStore::WhenHeld::Quiet);
  reminders_.ReminderScan(trigger);
}

void Notebook::MissedScan() {
  if (!locked_) reminders_.MissedScan();
}

void Notebook::DialogClosed() {
  if (!locked_) store_.SaveEvents(events_);
  view_.SetTrayTooltip("");
  view_.ClearTrayBalloon();
}

void Notebook::Lock() {
  if (locked_) return;
  Save();
  locked_ = true;
  for (std::size_t i = 0; i < events_.Count(); ++i) {
    NoteEvent& event = events_.At(i);
    WipeString(event.name);
    WipeString(event.content);
  }
  reminders_.ForgetTexts();
  view_.SetTrayTooltip("");
  view_.ClearTrayBalloon();
}

// The file holds the events in the order they had; a file of another length (changed
// by hand meanwhile) starts their schedule afresh, as at a start.
void Notebook::Unlock() {
  if (!locked_) return;
  locked_ = false;
  struct Schedule {
    std::uint32_t id;
    std::optional<std::uint32_t> lastReminder;
  };
  std::vector<Schedule> kept;
  for (std::size_t i = 0; i < events_.Count(); ++i) kept.push_back({events_.At(i).id, events_.At(i).lastReminder});
  store_.LoadEvents(events_, EventsStore::WhenHeld::Report);
  if (events_.Count() != kept.size()) return;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    events_.At(i).id = kept[i].id;
    events_.At(i).lastReminder = kept[i].lastReminder;
  }
}

}  // namespace folvane
