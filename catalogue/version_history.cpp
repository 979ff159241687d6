#include "catalogue/version_history.h"

#include <algorithm>
#include <utility>

#include "catalogue/catalogue_texts.h"
#include "entry/file_row_texts.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/file_writer.h"
#include "system/format.h"
#include "system/program_folder.h"

namespace folvane {

std::string VersionTimeText(const LocalTime& time) {
  return Format("%04d-%02d-%02d %02d:%02d", time.year, time.month, time.day, time.hour, time.minute);
}

std::string VersionChangeText(FileChange change) {
  switch (change) {
    case FileChange::Imported: return Cp936(catalogue_texts::kHappenedImported);
    case FileChange::Removed: return Cp936(catalogue_texts::kHappenedRemoved);
    case FileChange::Modified:
    case FileChange::Earlier: break;
  }
  return Cp936(catalogue_texts::kHappenedChanged);
}

VersionHistory::VersionHistory(VersionStore& store, FileAccess& files, UserInterface& ui, std::string entryName,
                               std::optional<std::string> fileName, HistoryEntryAccess entry)
    : store_(store),
      files_(files),
      ui_(ui),
      entryName_(std::move(entryName)),
      fileName_(std::move(fileName)),
      entry_(std::move(entry)) {}

void VersionHistory::Show(HistoryView& view) {
  view_ = &view;
  Load();
}

// The row first selected is the newest version that can be put back.
void VersionHistory::Load() {
  versions_ = fileName_ ? store_.VersionsOfFile(entryName_, *fileName_) : store_.HistoryOfEntry(entryName_);
  AddStoredFilesWithoutRecord();
  std::vector<std::vector<std::string>> rows;
  for (const FileVersion& version : versions_) rows.push_back(RowTexts(version));
  auto earlier = std::find_if(versions_.begin(), versions_.end(), [](const FileVersion& v) { return !v.current; });
  int selected = versions_.empty() ? -1 : 0;
  if (earlier != versions_.end()) selected = static_cast<int>(earlier - versions_.begin());
  view_->ShowVersions(rows, selected);
  Select(selected);
}

// A file the history knows nothing of yet (stored before the history began) still has
// the bytes the entry holds: its current version, first among the rows.
void VersionHistory::AddStoredFilesWithoutRecord() {
  if (!entry_.storedFiles) return;
  std::vector<FileVersion> missing;
  for (FileVersion& stored : entry_.storedFiles()) {
    if (fileName_ && !SameFileName(stored.fileName, *fileName_)) continue;
    const bool known = std::any_of(versions_.begin(), versions_.end(), [&](const FileVersion& version) {
      return version.current && SameFileName(version.fileName, stored.fileName);
    });
    if (!known) missing.push_back(std::move(stored));
  }
  versions_.insert(versions_.begin(), missing.begin(), missing.end());
}

std::vector<std::string> VersionHistory::RowTexts(const FileVersion& version) const {
  std::vector<std::string> texts{VersionTimeText(version.time)};
  if (NamesFiles()) texts.push_back(version.fileName);
  texts.push_back(FileSizeText(version.state.size));
  texts.push_back(VersionChangeText(version.change));
  return texts;
}

const FileVersion* VersionHistory::VersionOfRow(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= versions_.size()) return nullptr;
  return &versions_[static_cast<std::size_t>(row)];
}

void VersionHistory::Select(int row) {
  if (!view_) return;
  const FileVersion* version = VersionOfRow(row);
  view_->EnableCommands(version && !version->current, version != nullptr);
}

// One file's window puts back the version the user chose for that very file; the
// entry's window may bring back a removed file under a name that is taken again, and
// then asks first.
void VersionHistory::Restore(int row) {
  const FileVersion* found = VersionOfRow(row);
  if (!found || found->current || !view_) return;
  const FileVersion version = *found;
  std::optional<std::vector<std::uint8_t>> bytes = BytesOf(version);
  if (!bytes) return;
  entry_.restore(version, std::move(*bytes), fileName_ ? WhenNameTaken::Replace : WhenNameTaken::Ask);
  Load();
}

void VersionHistory::SaveAs(int row) {
  const FileVersion* found = VersionOfRow(row);
  if (!found || !view_) return;
  const FileVersion version = *found;
  std::optional<std::string> target = view_->ChooseVersionPath(version.fileName);
  // The dialog may have moved the working directory.
  files_.SetWorkingDirectory(ProgramFolder());
  if (target) WriteVersion(version, *target);
}

// The bytes the entry holds now come from the entry; every other version's from the
// store, checked against its hash there.
std::optional<std::vector<std::uint8_t>> VersionHistory::BytesOf(const FileVersion& version) {
  if (version.current) {
    std::optional<std::vector<std::uint8_t>> bytes = entry_.readCurrent(version.fileName);
    if (!bytes) ui_.Notice(Cp936(catalogue_texts::kVersionUnreadable));
    return bytes;
  }
  std::vector<std::uint8_t> bytes;
  FileError error;
  switch (store_.ReadVersion(version, bytes, error)) {
    case VersionRead::Read: return bytes;
    case VersionRead::Failed:
      ui_.Notice(Cp936(catalogue_texts::kVersionUnreadable) + "\r\n" + files_.ErrorMessage(error));
      return std::nullopt;
    case VersionRead::NotKept:
    case VersionRead::TooLarge:
    case VersionRead::Damaged: break;
  }
  ui_.Notice(Cp936(catalogue_texts::kVersionUnreadable));
  return std::nullopt;
}

// Creating the target empties it, so it must be none of the files the bytes come from,
// whatever path names it: the open handles tell. What cannot be told apart is not
// written over.
bool VersionHistory::TargetIsSource(const FileVersion& version, const std::string& target) {
  FileResult<std::unique_ptr<File>> existing = files_.OpenForReading(target, ReadSharing::ReadersAndWriters);
  if (!existing.ok()) return false;
  FileResult<FileIdentity> targetIdentity = existing.value()->Identity();
  if (!targetIdentity.ok()) return true;
  std::vector<std::string> sources{ContainerPath(entryName_)};
  if (!version.current) sources.push_back(BlobPathOf(version.state.hash));
  for (const std::string& source : sources) {
    FileResult<std::unique_ptr<File>> opened = files_.OpenForReading(source, ReadSharing::ReadersAndWriters);
    if (!opened.ok()) continue;
    FileResult<FileIdentity> identity = opened.value()->Identity();
    if (!identity.ok() || identity.value() == targetIdentity.value()) return true;
  }
  return false;
}

// As an exported file: the version's bytes with its own last-write time; a failure is
// told and leaves nothing of the file behind.
bool VersionHistory::WriteVersion(const FileVersion& version, const std::string& target) {
  RestoreProgramFolder(files_, ui_);
  if (TargetIsSource(version, target)) {
    ui_.Notice(Cp936(catalogue_texts::kVersionTargetIsSource));
    return false;
  }
  std::optional<std::vector<std::uint8_t>> bytes = BytesOf(version);
  if (!bytes) return false;
  RestoreProgramFolder(files_, ui_);
  FileWriter out(files_, target);
  out.Write(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  out.Close();
  if (!out.ok()) {
    if (out.Created()) files_.Delete(target);
    ui_.Notice(Cp936(catalogue_texts::kVersionNotSaved) + "\r\n" + files_.ErrorMessage(out.status().error()));
    return false;
  }
  files_.SetLastWriteTime(target, version.state.writeTime);
  return true;
}

}  // namespace folvane
