#include "catalogue/archive_commands.h"

#include <algorithm>
#include <utility>

#include "catalogue/catalogue_texts.h"
#include "catalogue/entry_catalogue.h"
#include "catalogue/entry_name_rules.h"
#include "catalogue/statistics.h"
#include "entry/entry_texts.h"
#include "entry/file_row_texts.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/crypto.h"
#include "system/format.h"
#include "system/program_folder.h"

namespace folvane {

// The loader's reply runs on the window's thread, and it is the one push of the picture.
ArchiveCommands::ArchiveCommands(FileAccess& files, UserInterface& ui, ArchiveView& view, PreviewDecoding preview)
    : files_(files), ui_(ui), view_(view), dataListing_(kDataFolder, files), copies_(files, ui) {
  if (!preview.makeDecoder || !preview.post) return;
  previewLoader_ =
      std::make_unique<PreviewLoader>(std::move(preview.makeDecoder), std::move(preview.post),
                                      [this](std::optional<Picture> frame) { view_.ShowPreview(std::move(frame)); });
}

ArchiveCommands::~ArchiveCommands() {
  if (currentEntry_) currentEntry_->DiscardChanges();
}

std::string ArchiveCommands::ContainerPath(const std::string& name) const { return ContainerPathWithSlash(name); }

void ArchiveCommands::KeepHistoryIn(SaveHistory* history) {
  history_ = history;
  copies_.KeepHistoryIn(history);
  if (currentEntry_) currentEntry_->KeepHistoryIn(history);
}

// Typing opens the first match at every keystroke: an entry whose name the listing
// could not spell is reported the first time only, and the take-over of an entry from
// another computer or disk is offered until the user declines it once; afterwards the
// entry is only refused. Only a container that is there is opened: false, with no
// current entry, for one that went since it was listed.
bool ArchiveCommands::OpenCurrentEntry(const std::string& name) {
  const bool offer = !takeOverDeclined_.contains(name);
  currentEntry_ = EntryPackage::OpenExistingEntry(
      name, files_, ui_, offer ? EntryPackage::WhenForeign::OfferTakeOver : EntryPackage::WhenForeign::Refuse);
  if (!currentEntry_) return false;
  currentEntry_->KeepHistoryIn(history_);
  if (offer && currentEntry_->RefusedForOwner()) takeOverDeclined_.insert(name);
  if (currentEntry_->NameUnknown() && unknownNamesReported_.insert(name).second) {
    ui_.Notice(Cp936(entry_texts::kUnknownCharacters));
  }
  return true;
}

// Closing writes the container when the entry has changes; what it left out waits for
// the end of the command, so that one import ends with one message.
void ArchiveCommands::CloseCurrentEntry() {
  if (!currentEntry_) return;
  SaveOutcome outcome = currentEntry_->CloseEntry();
  currentEntry_.reset();
  leftOut_.insert(leftOut_.end(), outcome.leftOut.begin(), outcome.leftOut.end());
}

// Names that code page 936 cannot spell can be shown only in UTF-8, so a list that holds
// any goes out whole in UTF-8.
void ArchiveCommands::ReportLeftOut() {
  std::vector<LeftOutFile> leftOut = std::exchange(leftOut_, {});
  std::vector<std::string> unspellable = std::exchange(unspellable_, {});
  if (unspellable.empty()) {
    if (!leftOut.empty()) ui_.Notice(LeftOutMessage(leftOut));
    return;
  }
  std::vector<LeftOutFile> utf8;
  for (const LeftOutFile& file : leftOut) utf8.push_back({Utf8FromCp936(file.path), Utf8FromCp936(file.reason)});
  for (const std::string& name : unspellable) utf8.push_back({name, catalogue_texts::kUnspellableName});
  ui_.NoticeUtf8(LeftOutList(utf8, entry_texts::kFilesLeftOut, entry_texts::kMoreFilesLeftOut));
}

bool ArchiveCommands::OpenedFilesGuard() {
  if (!currentEntry_ || currentEntry_->OpenedCount() == 0) return false;
  ui_.Notice(Cp936(entry_texts::kCloseOpenedFilesFirst));
  return true;
}

void ArchiveCommands::FillEntriesAtStart() {
  shownEntries_ = dataListing_.EntryNames();
  selectedRow_ = -1;
  view_.ShowEntries(shownEntries_, selectedRow_);
}

int ArchiveCommands::RowOfEntry(const std::string& name) const {
  for (std::size_t i = 0; i < shownEntries_.size(); ++i) {
    if (shownEntries_[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// The list named a container that another program has removed since the last listing,
// before the watch on Data told: Data is listed again and the list shows what it holds
// now, with nothing selected.
void ArchiveCommands::ListAfresh() {
  dataListing_.Refresh();
  shownEntries_ = dataListing_.EntriesMatching(shownPattern_);
  selectedRow_ = -1;
  view_.ShowEntries(shownEntries_, selectedRow_);
}

// Runs on every change of the search text: the matching entries of Data as it is now
// are shown with the first selected, and that one is opened. The folder is listed again
// only when it may have changed since the last listing.
void ArchiveCommands::FilterEntries(const std::string& text) {
  searchText_ = text;
  if (OpenedFilesGuard()) return;
  if (text.size() > kMaxEntryNameBytes) {
    ui_.Notice(Cp936(catalogue_texts::kSearchTooLong));
    return;
  }
  shownPattern_ = FoldAsciiCase(text);
  dataListing_.RefreshIfChanged();
  shownEntries_ = dataListing_.EntriesMatching(shownPattern_);
  selectedRow_ = shownEntries_.empty() ? -1 : 0;
  view_.ShowEntries(shownEntries_, selectedRow_);
  // A first match that has gone meanwhile drops out of a fresh listing, and the new
  // first match is opened; once, as a listing that keeps naming a missing container
  // must not keep the keystroke busy.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (shownEntries_.empty()) {
      CloseCurrentEntry();
      break;
    }
    if (selectedRow_ != 0) {
      selectedRow_ = 0;
      view_.SelectEntryRow(0);
    }
    std::string first = shownEntries_[0];
    CloseCurrentEntry();
    if (OpenCurrentEntry(first)) break;
    ListAfresh();
  }
  FillFileList();
  ReportLeftOut();
}

void ArchiveCommands::FillFileList() {
  if (OpenedFilesGuard()) return;
  std::vector<FileRow> rows;
  shownFiles_.clear();
  if (currentEntry_) {
    for (int i = 0; i < currentEntry_->FileCount(); ++i) {
      std::optional<FileTime> time = currentEntry_->FileWriteTime(i);
      rows.push_back({currentEntry_->FileName(i), currentEntry_->FileType(i), FileTimeText(time.value_or(0)),
                      FileSizeText(currentEntry_->FileSize(i))});
      shownFiles_.push_back(rows.back().name);
    }
  }
  view_.ShowFiles(rows);
}

// A row beyond the list names nothing: an empty name, which no entry has.
std::string ArchiveCommands::EntryNameOfRow(int row) const {
  if (row < 0 || row >= static_cast<int>(shownEntries_.size())) return {};
  return shownEntries_[static_cast<std::size_t>(row)];
}

// While files are open the old entry stays: its row is selected again.
void ArchiveCommands::SelectEntry(int row) {
  selectedRow_ = row;
  if (currentEntry_) {
    if (currentEntry_->OpenedCount() > 0) {
      ui_.Notice(Cp936(entry_texts::kCloseOpenedFilesFirst));
      int own = RowOfEntry(currentEntry_->EntryName());
      if (own >= 0) {
        selectedRow_ = own;
        view_.SelectEntryRow(own);
      }
      return;
    }
    CheckExternalChanges();
    CloseCurrentEntry();
  }
  if (selectedRow_ >= 0) {
    if (!OpenCurrentEntry(EntryNameOfRow(selectedRow_))) ListAfresh();
    FillFileList();
  }
  ClearPreview();
  ReportLeftOut();
}

void ArchiveCommands::NewEntry() {
  if (OpenedFilesGuard()) return;
  std::optional<std::string> name = view_.AskEntryName(Cp936(catalogue_texts::kNewEntryCaption));
  if (!name) return;
  // Tested against the listing of the last refresh, byte for byte.
  if (dataListing_.HasEntry(*name)) {
    ui_.Notice(Cp936(catalogue_texts::kEntryExists));
    return;
  }
  // Opening an entry that does not exist writes its empty container; a container that
  // could not be made or read has been reported there, with the system's reason.
  if (!EntryPackage::OpenEntry(*name, files_, ui_)->ContainerAvailable()) return;
  RestoreProgramFolder(files_, ui_);
  FileStatus readable = files_.OpenForReading(ContainerPath(*name), ReadSharing::ReadersAndWriters).status();
  if (!readable.ok()) {
    ui_.Notice(Cp936(entry_texts::kCreationFailed) + "\r\n" + files_.ErrorMessage(readable.error()));
    return;
  }
  // The search text becomes the name, so the list shows the entries holding the name.
  dataListing_.Refresh();
  view_.ShowSearchText(*name);
  FilterEntries(*name);
  int row = RowOfEntry(*name);
  if (row < 0) return;
  selectedRow_ = row;
  view_.SelectEntryRow(row);
  SelectEntry(row);
}

namespace {

// Says what became of a container that the bin did not simply take; true when it has
// left the list, so that the list is shown anew. Deleted for good only on the user's
// word, and only when the bin itself refuses: a container in use may go to the bin
// once the program that holds it lets go.
bool ReportRecycling(const RecycleResult& recycled, const std::string& name, const std::string& container,
                     FileAccess& files, UserInterface& ui) {
  const std::string reason = recycled.outcome == RecycleOutcome::Recycled ? "" : files.ErrorMessage(recycled.error);
  switch (recycled.outcome) {
    case RecycleOutcome::Recycled: return true;
    case RecycleOutcome::InUse:
      ui.Notice(Format(Cp936(catalogue_texts::kEntryInUse).c_str(), name.c_str()));
      return false;
    case RecycleOutcome::SecondNameLeft:
      ui.Notice(Format(Cp936(catalogue_texts::kRecycledSecondNameLeft).c_str(), name.c_str(),
                       recycled.secondName.c_str(), reason.c_str()));
      return true;
    case RecycleOutcome::OnlySecondNameLeft:
      ui.Notice(Format(Cp936(catalogue_texts::kOnlySecondNameLeft).c_str(), name.c_str(), recycled.secondName.c_str(),
                       reason.c_str()));
      return true;
    case RecycleOutcome::Refused: break;
  }
  if (!files.Exists(container)) {
    ui.Notice(Cp936(catalogue_texts::kDeleteFailed));
    return false;
  }
  if (ui.Ask(Buttons::YesNo, Format(Cp936(catalogue_texts::kDeleteForGoodQuestion).c_str(), name.c_str())) !=
      Answer::Yes) {
    return false;
  }
  if (files.Delete(container).ok()) return true;
  ui.Notice(Cp936(catalogue_texts::kDeleteFailed));
  return false;
}

}  // namespace

void ArchiveCommands::DeleteEntry(int row) {
  if (OpenedFilesGuard()) return;
  std::string name = EntryNameOfRow(row);
  if (name.empty()) return;
  if (ui_.Ask(Buttons::YesNo, Format(Cp936(catalogue_texts::kDeleteQuestion).c_str(), name.c_str())) != Answer::Yes)
    return;
  // To the Recycle Bin, from where the user can take it back.
  std::string container = ContainerPath(name);
  if (!ReportRecycling(files_.MoveToRecycleBin(container), name, container, files_, ui_)) return;
  if (history_) history_->EntryDeleted(name);
  dataListing_.Refresh();
  FilterEntries(searchText_);
}

void ArchiveCommands::RenameEntry(int row) {
  if (OpenedFilesGuard()) return;
  std::string oldName = EntryNameOfRow(row);
  if (oldName.empty()) return;
  std::optional<std::string> newName = view_.AskEntryName(Cp936(catalogue_texts::kRenameCaption));
  if (!newName) return;
  if (dataListing_.HasEntry(*newName)) {
    ui_.Notice(Cp936(catalogue_texts::kRenameTargetExists));
    return;
  }
  FileStatus moved = files_.Move(ContainerPath(oldName), ContainerPath(*newName));
  if (!moved.ok()) {
    ui_.ShowFileError(ContainerPath(oldName) + "\r\n" + files_.ErrorMessage(moved.error()));
    return;
  }
  if (history_) history_->EntryRenamed(oldName, *newName);
  dataListing_.Refresh();
  FilterEntries(searchText_);
}

void ArchiveCommands::ImportFiles(int row) {
  if (!currentEntry_ || OpenedFilesGuard()) return;
  SaveFileChanges(row);
  // Without a selected row the entry is not opened again, and there is nothing to
  // import into.
  if (!currentEntry_) return;
  // No file is chosen for an entry that takes none. Reopening it has just said why,
  // except for a name the listing could not spell, which is told only once on opening.
  if (!currentEntry_->TakesFiles()) {
    if (currentEntry_->NameUnknown()) ui_.Notice(Cp936(entry_texts::kUnknownCharacters));
    return;
  }
  FilesToImport chosen = view_.ChooseFilesToImport();
  if (chosen.paths.empty() && chosen.unspellable.empty()) return;
  // The dialog may have moved the working directory.
  files_.SetWorkingDirectory(ProgramFolder());
  ImportPaths(chosen.paths, chosen.unspellable);
}

// A drop comes with no question of its own: where the import command would do nothing,
// the user is told why nothing happened.
void ArchiveCommands::ImportDroppedFiles(int row, const std::vector<std::string>& files,
                                         const std::vector<std::string>& folders,
                                         const std::vector<std::string>& unspellable) {
  if (OpenedFilesGuard()) return;
  if (!currentEntry_) {
    ui_.Notice(Cp936(catalogue_texts::kNoEntrySelected));
    return;
  }
  if (!folders.empty()) {
    std::string message = Cp936(catalogue_texts::kFoldersNotImported);
    for (const std::string& folder : folders) message += "\r\n" + folder;
    ui_.Notice(message);
  }
  if (files.empty() && unspellable.empty()) return;
  SaveFileChanges(row);
  if (!currentEntry_) return;
  ImportPaths(files, unspellable);
}

void ArchiveCommands::ImportDroppedFilesInto(int row, const std::vector<std::string>& files,
                                             const std::vector<std::string>& folders,
                                             const std::vector<std::string>& unspellable) {
  if (OpenedFilesGuard()) return;
  view_.SelectEntryRow(row);
  SelectEntry(row);
  ImportDroppedFiles(row, files, folders, unspellable);
}

// Files that cannot be read or stored are left out and named in one message at the end;
// the others go in.
void ArchiveCommands::ImportPaths(const std::vector<std::string>& paths, const std::vector<std::string>& unspellable) {
  view_.SetProgressRange(static_cast<int>(paths.size()));
  view_.SetProgress(0);
  for (std::size_t k = 0; k < paths.size(); ++k) {
    if (!currentEntry_->AddFile(paths[k])) break;
    view_.SetProgress(static_cast<int>(k));
  }
  unspellable_ = unspellable;
  // Closing the entry writes the queued files; reopening shows what was written.
  SelectEntry(selectedRow_);
  view_.SetProgress(0);
}

// A row beyond the list names nothing: an empty name, which no stored file has.
std::string ArchiveCommands::FileNameOfRow(int fileRow) const {
  if (fileRow < 0 || fileRow >= static_cast<int>(shownFiles_.size())) return {};
  return shownFiles_[static_cast<std::size_t>(fileRow)];
}

void ArchiveCommands::RemoveFiles(int row, const std::vector<int>& fileRows) {
  if (!currentEntry_ || OpenedFilesGuard()) return;
  if (ui_.Ask(Buttons::YesNo, Cp936(entry_texts::kRemoveFilesQuestion)) == Answer::Yes) {
    for (int fileRow : fileRows) currentEntry_->RemoveFile(FileNameOfRow(fileRow), true);
    SelectEntry(row);
  }
  ClearPreview();
}

void ArchiveCommands::ExportSelectedFiles(const std::vector<int>& fileRows) {
  if (!currentEntry_ || OpenedFilesGuard()) return;
  // Before any dialog: the user must not pick a file for an export that cannot happen.
  if (!currentEntry_->Readable()) {
    ui_.Notice(currentEntry_->NotExportedMessage());
    return;
  }
  for (int fileRow : fileRows) {
    std::string name = FileNameOfRow(fileRow);
    std::optional<std::string> target = view_.ChooseSavePath(name, "");
    files_.SetWorkingDirectory(ProgramFolder());
    if (target) {
      currentEntry_->ExportFile(name, *target);
    } else if (ui_.Ask(Buttons::YesNo, Cp936(entry_texts::kCancelFurtherExports)) == Answer::Yes) {
      return;
    }
  }
}

void ArchiveCommands::ExportEntry() {
  if (!currentEntry_) {
    ui_.Notice(Cp936(catalogue_texts::kNoEntrySelected));
    return;
  }
  if (OpenedFilesGuard()) return;
  if (!currentEntry_->Readable()) {
    ui_.Notice(currentEntry_->NotExportedMessage());
    return;
  }
  // With the extension given to the dialog, its own overwrite question names the file
  // that will be written.
  std::optional<std::string> target = view_.ChooseSavePath("", "dpg");
  if (!target) return;
  files_.SetWorkingDirectory(ProgramFolder());
  if (!currentEntry_->ExportContainer(*target)) return;
  if (archiveEncrypted_ && archiveEncrypted_()) ui_.Notice(Cp936(catalogue_texts::kExportNotEncrypted));
}

void ArchiveCommands::OpenFileOfRow(int fileRow) {
  if (currentEntry_) OpenStoredFile(FileNameOfRow(fileRow));
}

// A copy that the start kept is handed over as it is and so comes under the guard:
// "保存文件更改" then asks about it like about any other changed copy.
void ArchiveCommands::OpenStoredFile(const std::string& name) {
  if (!currentEntry_) return;
  auto open = [this](const std::string& path) { view_.OpenWithAssociatedApplication(path); };
  const std::string& entry = currentEntry_->EntryName();
  if (!copies_.Kept(entry, name)) return currentEntry_->ExtractAndOpen(name, open);
  if (currentEntry_->OpenLeftCopy(name, open)) copies_.Release(entry, name);
}

// A type without a preview is not read at all: the file may be hundreds of megabytes.
// The decoder gets a copy of the stored bytes, so the entry may close meanwhile.
void ArchiveCommands::PreviewFileRow(int fileRow, int frameWidth, int frameHeight) {
  if (!currentEntry_) return;
  if (fileRow < 0 || fileRow >= static_cast<int>(shownFiles_.size())) return ClearPreview();
  LoadPreview(FileNameOfRow(fileRow), frameWidth, frameHeight);
}

// The list tells of every row whose state changed, and the last of them may be a row
// that a click has just deselected: what counts is where the selection ends.
void ArchiveCommands::PreviewSelectedFile(const std::vector<int>& selectedRows, int focusedRow, int frameWidth,
                                          int frameHeight) {
  if (!currentEntry_) return;
  if (selectedRows.empty()) return ClearPreview();
  const bool focusedIsSelected = std::find(selectedRows.begin(), selectedRows.end(), focusedRow) != selectedRows.end();
  PreviewFileRow(focusedIsSelected ? focusedRow : selectedRows.front(), frameWidth, frameHeight);
}

void ArchiveCommands::PreviewAgain(int frameWidth, int frameHeight) {
  if (!currentEntry_ || previewFile_.empty() || currentEntry_->EntryName() != previewEntry_) return;
  LoadPreview(previewFile_, frameWidth, frameHeight);
}

void ArchiveCommands::LoadPreview(const std::string& name, int frameWidth, int frameHeight) {
  std::optional<std::string> type = currentEntry_->StoredFileType(name);
  if (!type || !PictureTypeOfExtension(*type) || !previewLoader_) return ClearPreview();
  std::optional<std::vector<std::uint8_t>> bytes = currentEntry_->ReadStoredFile(name);
  if (!bytes) return ClearPreview();
  previewEntry_ = currentEntry_->EntryName();
  previewFile_ = name;
  previewLoader_->Load(*type, std::move(*bytes), frameWidth, frameHeight);
}

// A decode that still runs for the picture before would show it again: it is dropped.
void ArchiveCommands::ClearPreview() {
  if (previewLoader_) previewLoader_->Drop();
  previewEntry_.clear();
  previewFile_.clear();
  view_.ShowPreview(std::nullopt);
}

void ArchiveCommands::CheckExternalChanges() {
  currentEntry_->ForgetUnchangedCopies();
  if (!currentEntry_->HasChanges()) return;
  for (int j = 0; j < currentEntry_->OpenedCount(); ++j) {
    std::string question = Format(Cp936(entry_texts::kChangedOutside).c_str(), currentEntry_->OpenedName(j).c_str());
    if (ui_.Ask(Buttons::YesNo, question) == Answer::No) currentEntry_->DiscardOpened(j);
  }
}

// The way out of the guarded state: the entry is written and opened again, with no
// opened files.
void ArchiveCommands::SaveFileChanges(int row) {
  selectedRow_ = row;
  if (currentEntry_) {
    CheckExternalChanges();
    CloseCurrentEntry();
  }
  if (selectedRow_ >= 0) {
    std::string name = EntryNameOfRow(selectedRow_);
    if (!name.empty() && !OpenCurrentEntry(name)) ListAfresh();
    FillFileList();
  }
  ReportLeftOut();
}

void ArchiveCommands::SaveOpenEntry(int row) {
  if (currentEntry_) SaveFileChanges(row);
}

void ArchiveCommands::ShowFileHistory(int fileRow) {
  if (!currentEntry_ || OpenedFilesGuard()) return;
  std::string name = FileNameOfRow(fileRow);
  if (name.empty()) return;
  ShowHistory(std::move(name));
}

// A row chosen with the keyboard has not opened its entry yet.
void ArchiveCommands::ShowEntryHistory(int row) {
  if (OpenedFilesGuard()) return;
  const std::string name = EntryNameOfRow(row);
  if (name.empty()) return;
  if (!currentEntry_ || currentEntry_->EntryName() != name) SelectEntry(row);
  if (!currentEntry_ || currentEntry_->EntryName() != name) return;
  ShowHistory(std::nullopt);
}

void ArchiveCommands::ShowHistory(std::optional<std::string> fileName) {
  if (!versions_) return;
  const std::string entryName = currentEntry_->EntryName();
  HistoryEntryAccess access;
  access.restore = [this, entryName](const FileVersion& version, std::vector<std::uint8_t> bytes,
                                     WhenNameTaken whenTaken) {
    RestoreVersion(entryName, version, std::move(bytes), whenTaken);
  };
  access.readCurrent = [this, entryName](const std::string& file) -> std::optional<std::vector<std::uint8_t>> {
    if (!currentEntry_ || currentEntry_->EntryName() != entryName) return std::nullopt;
    return currentEntry_->ReadStoredFile(file);
  };
  access.storedFiles = [this, entryName] {
    std::vector<FileVersion> stored;
    if (!currentEntry_ || currentEntry_->EntryName() != entryName) return stored;
    for (int i = 0; i < currentEntry_->FileCount(); ++i) {
      const std::optional<FileTime> written = currentEntry_->FileWriteTime(i);
      if (!written || !currentEntry_->StoredFileType(currentEntry_->FileName(i))) continue;
      FileVersion version;
      version.fileName = currentEntry_->FileName(i);
      version.time = FileTimeFields(*written);
      version.change = FileChange::Imported;
      version.state.size = currentEntry_->FileSize(i);
      version.state.writeTime = *written;
      version.current = true;
      stored.push_back(std::move(version));
    }
    return stored;
  };
  VersionHistory history(*versions_, files_, ui_, entryName, std::move(fileName), std::move(access));
  view_.ShowVersionHistory(history);
}

// A version goes in as an import does, and the save that writes it keeps the bytes it
// replaces as a version of their own.
void ArchiveCommands::RestoreVersion(const std::string& entryName, const FileVersion& version,
                                     std::vector<std::uint8_t> bytes, WhenNameTaken whenTaken) {
  if (!currentEntry_ || currentEntry_->EntryName() != entryName || OpenedFilesGuard()) return;
  if (!currentEntry_->AddRestoredFile(version.fileName, std::move(bytes), version.state.writeTime, whenTaken)) return;
  CloseCurrentEntry();
  if (!OpenCurrentEntry(entryName)) ListAfresh();
  FillFileList();
  ClearPreview();
  ReportLeftOut();
}

// Every entry of the last listing that is still there is opened on its own; the current
// entry is not touched.
void ArchiveCommands::ShowStatistics() {
  CatalogueTotals totals;
  for (const std::string& name : dataListing_.EntryNames()) {
    std::unique_ptr<EntryPackage> entry = EntryPackage::OpenExistingEntry(name, files_, ui_);
    if (!entry) continue;
    ++totals.entries;
    // A refused container holds files that are not counted: it is no empty entry.
    if (!entry->Readable()) ++totals.unreadable;
    totals.files += entry->FileCount();
    for (int i = 0; i < entry->FileCount(); ++i) {
      totals.totalBytes += entry->FileSize(i);
      totals.storedBytes += entry->FileStoredSize(i);
    }
  }
  ui_.Notice(StatisticsText(totals));
}

// As closing the window does, the changed copies of the entry go back into it first.
bool ArchiveCommands::LetGoOfData() {
  if (OpenedFilesGuard()) return false;
  entryLetGo_.clear();
  if (currentEntry_) {
    entryLetGo_ = currentEntry_->EntryName();
    CheckExternalChanges();
    CloseCurrentEntry();
  }
  shownFiles_.clear();
  view_.ShowFiles({});
  ClearPreview();
  ReportLeftOut();
  return true;
}

void ArchiveCommands::ReadDataAgain() {
  dataListing_.Refresh();
  shownEntries_ = dataListing_.EntriesMatching(shownPattern_);
  selectedRow_ = -1;
  std::string name = std::exchange(entryLetGo_, {});
  int row = name.empty() ? -1 : RowOfEntry(name);
  if (row >= 0 && OpenCurrentEntry(name)) selectedRow_ = row;
  view_.ShowEntries(shownEntries_, selectedRow_);
  FillFileList();
}

bool ArchiveCommands::HasOpenedFiles() const { return currentEntry_ && currentEntry_->OpenedCount() > 0; }

void ArchiveCommands::ForgetData() {
  for (std::string* text : {&shownPattern_, &searchText_, &entryLetGo_, &previewEntry_, &previewFile_}) {
    WipeString(*text);
  }
  for (std::vector<std::string>* names : {&shownEntries_, &shownFiles_}) {
    for (std::string& name : *names) WipeString(name);
    names->clear();
  }
  selectedRow_ = -1;
  dataListing_.Forget();
  view_.ShowSearchText("");
  view_.ShowEntries({}, -1);
  view_.ShowFiles({});
}

void ArchiveCommands::ClearTmpFolder() { copies_.Clear(); }

// A copy to be exported whose file the user does not pick waits for the next start.
void ArchiveCommands::OfferLeftoverCopies() {
  std::vector<LeftCopy> found = copies_.FindLeftCopies();
  if (found.empty()) return;
  std::vector<CopyChoice> choices = view_.ChooseForLeftCopies(found);
  std::vector<CopyDecision> decisions;
  for (std::size_t i = 0; i < found.size(); ++i) {
    CopyDecision decision{i < choices.size() ? choices[i] : CopyChoice::Keep, {}};
    if (decision.choice == CopyChoice::Export && CopyAllows(found[i], CopyChoice::Export)) {
      std::optional<std::string> target = view_.ChooseSavePath(found[i].file, "");
      if (target) {
        decision.exportPath = *target;
      } else {
        decision.choice = CopyChoice::Keep;
      }
    }
    decisions.push_back(std::move(decision));
  }
  // The save dialog may have moved the working directory.
  files_.SetWorkingDirectory(ProgramFolder());
  copies_.Apply(found, decisions);
  // A copy of an entry that had gone has made it anew: the list at start shows it.
  dataListing_.Refresh();
}

}  // namespace folvane
