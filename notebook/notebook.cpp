#include "notebook/notebook.h"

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

void Notebook::ReadAgain() { LoadFromStore(EventsStore::WhenHeld::Report); }

void Notebook::Save() {
  if (loaded_) store_.SaveEvents(events_);
}

bool Notebook::SaveAtSessionEnd() { return !loaded_ || store_.SaveEventsSilently(events_); }

bool Notebook::LoadAgainIfUnavailable() {
  if (!loaded_ || !store_.Unavailable()) return true;
  Load(toLocal_);
  return !store_.Unavailable();
}

void Notebook::ReminderScan(ScanTrigger trigger) {
  if (loaded_ && store_.Unavailable()) LoadFromStore(EventsStore::WhenHeld::Quiet);
  reminders_.ReminderScan(trigger);
}

void Notebook::DialogClosed() {
  store_.SaveEvents(events_);
  view_.SetTrayTooltip("");
  view_.ClearTrayBalloon();
}

}  // namespace folvane
