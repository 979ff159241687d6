#include "entry/entry_package.h"

#include <algorithm>
#include <utility>

#include "entry/entry_texts.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/file_names.h"
#include "system/file_writer.h"
#include "system/format.h"
#include "system/program_folder.h"
#include "system/restamp.h"

namespace folvane {
namespace {

// File data moves through one buffer of this size, so a save needs the same memory for
// a file of 1 KiB and one of 255 MiB.
constexpr std::size_t kCopyChunk = 1 << 20;

RecordHead HeadOf(const PackedFile& file) { return RecordHead{file.name, file.size, file.storedSize, file.writeTime}; }

// A field of file i of the combined index: the stored files, then the queued ones.
template <typename Field>
auto FieldOf(const std::vector<PackedFile>& stored, const std::vector<PendingFile>& queued, int i, Field field)
    -> decltype(field(stored.front())) {
  if (i < 0) return {};
  std::size_t index = static_cast<std::size_t>(i);
  if (index < stored.size()) return field(stored[index]);
  index -= stored.size();
  if (index < queued.size()) return field(queued[index]);
  return {};
}

// Writes a stored record from the old container. Data that runs past the end of the old
// file is not there to copy; the record then says how much it holds, so that the new
// container can still be walked.
void CopyStoredRecord(FileWriter& out, File& container, std::uint64_t containerLength, const PackedFile& file,
                      std::vector<std::uint8_t>& buffer) {
  RecordHead head = HeadOf(file);
  std::uint64_t available = AvailableData(StoredRecord{head, file.dataOffset}, containerLength);
  head.storedSize = static_cast<std::uint32_t>(available);
  out.Write(EncodeRecordHead(head));
  out.Copy(container, file.dataOffset, available, buffer);
}

// The system's reason as one line of a list.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The small letter of a capital that Windows folds when it compares file names: ASCII,
// and the full-width Latin, Greek, Cyrillic and Roman-numeral capitals of code page 936.
// The second byte of a double-byte character is never folded on its own.
std::string FoldedCharacter(std::string_view text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  if (length == 1) {
    char c = text[at];
    return std::string(1, c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  unsigned lead = byte(0);
  unsigned trail = byte(1);
  if ((lead == 0xA3 && trail >= 0xC1 && trail <= 0xDA) || (lead == 0xA6 && trail >= 0xA1 && trail <= 0xB8)) {
    trail += 0x20;
  } else if (lead == 0xA7 && trail >= 0xA1 && trail <= 0xC1) {
    trail += 0x30;
  } else if (lead == 0xA2 && trail >= 0xF1 && trail <= 0xFA) {
    trail -= 0x50;
  }
  return {static_cast<char>(lead), static_cast<char>(trail)};
}

// The folder part of a path, for telling two files of one name apart.
std::string FolderOfPath(const std::string& path) {
  std::string name = NameOfPath(path);
  std::string folder = path.substr(0, path.size() - name.size());
  if (folder.size() > 1 && IsPathSeparator(folder.back())) folder.pop_back();
  return folder;
}

}  // namespace

std::unique_ptr<EntryPackage> EntryPackage::OpenEntry(std::string entryName, FileAccess& files, UserInterface& ui) {
  return std::make_unique<EntryPackage>(std::move(entryName), files, ui);
}

std::unique_ptr<EntryPackage> EntryPackage::OpenExistingEntry(std::string entryName, FileAccess& files,
                                                              UserInterface& ui, WhenForeign whenForeign) {
  auto entry = std::make_unique<EntryPackage>(std::move(entryName), files, ui, WhenMissing::Leave, whenForeign);
  if (entry->state_ == State::Missing) return nullptr;
  return entry;
}

EntryPackage::EntryPackage(std::string entryName, FileAccess& files, UserInterface& ui, WhenMissing whenMissing,
                           WhenForeign whenForeign)
    : containerPath_(ContainerPath(entryName)), entryName_(std::move(entryName)), files_(files), ui_(ui) {
  ReadOrCreate(whenMissing, whenForeign);
}

bool EntryPackage::TakeOver() {
  const MachineStamps machine = ThisMachine();
  const std::string question = Cp936(entry_texts::kForeignOwner) + "\r\n" + Cp936(entry_texts::kTakeOverQuestion);
  if (ui_.Ask(Buttons::YesNo, question) != Answer::Yes) return false;
  std::vector<std::uint8_t> buffer;
  RestampResult restamped = RestampFile(files_, containerPath_, kContainerMagic, machine.written, buffer);
  if (restamped.outcome == RestampOutcome::Failed) {
    ui_.Notice(WithReason(entry_texts::kTakeOverFailed, restamped.error));
    return false;
  }
  // Also when the file changed meanwhile into something else: reading it again tells.
  return true;
}

// A caller that lets the entry go without closing it has not taken what the save left
// out, so the user is told here.
EntryPackage::~EntryPackage() {
  SaveOutcome outcome = CloseEntry();
  if (!outcome.leftOut.empty()) ui_.Notice(LeftOutMessage(outcome.leftOut));
}

SaveOutcome EntryPackage::CloseEntry() {
  SaveOutcome outcome;
  if (Writable()) {
    ForgetUnchangedCopies();
    if (HasChanges()) outcome = SaveContainer();
  }
  outcome.leftOut.insert(outcome.leftOut.begin(), leftOut_.begin(), leftOut_.end());
  leftOut_.clear();
  stored_.clear();
  read_.clear();
  queued_.clear();
  openedFiles_.clear();
  modified_ = false;
  return outcome;
}

void EntryPackage::DiscardChanges() {
  queued_.clear();
  leftOut_.clear();
  openedFiles_.clear();
  modified_ = false;
}

void EntryPackage::Restore() { RestoreProgramFolder(files_, ui_); }

void EntryPackage::Report(const FileError& error) { ui_.Notice(files_.ErrorMessage(error)); }

std::string EntryPackage::WithReason(const char* text, const FileError& error) {
  return Cp936(text) + "\r\n" + files_.ErrorMessage(error);
}

FileStatus EntryPackage::OpenContainerQuietly(std::unique_ptr<File>& container, std::uint64_t& length) {
  FileResult<std::unique_ptr<File>> opened = files_.OpenForReading(containerPath_, ReadSharing::ReadersAndWriters);
  if (!opened.ok()) return opened.error();
  FileResult<std::uint64_t> size = opened.value()->Size();
  if (!size.ok()) return size.error();
  container = std::move(opened.value());
  length = size.value();
  return {};
}

bool EntryPackage::OpenContainer(std::unique_ptr<File>& container, std::uint64_t& length) {
  FileStatus opened = OpenContainerQuietly(container, length);
  if (!opened.ok()) Report(opened.error());
  return opened.ok();
}

std::string EntryPackage::CopyPath(const std::string& name) const { return CopyPathOf(entryName_, name); }

// Tmp\<entry name>\<name> is that file in that folder only when both are one name of
// their own.
bool EntryPackage::CopyStaysInItsFolder(const std::string& name) const {
  return IsOwnPlainFileName(entryName_) && IsOwnPlainFileName(name);
}

void EntryPackage::ReadOrCreate(WhenMissing whenMissing, WhenForeign whenForeign) {
  // No file has a "?" in its name: the listing put it in place of a character that code
  // page 936 lacks. Opening would fail and creating would fail, on every keystroke.
  if (entryName_.find('?') != std::string::npos) {
    state_ = State::UnknownName;
    refusal_ = Cp936(entry_texts::kUnknownCharacters);
    return;
  }
  Restore();
  FileResult<std::unique_ptr<File>> opened = files_.OpenForReading(containerPath_, ReadSharing::ReadersAndWriters);
  if (!opened.ok()) {
    // Only a container that is not there is created: one that exists but cannot be read
    // (locked, or no access) must not be overwritten by an empty one.
    if (IsDamagedData(opened.error())) return RefuseAsFailingItsCheck();
    if (files_.Exists(containerPath_)) {
      state_ = State::Unreadable;
      refusal_ = files_.ErrorMessage(opened.error());
      ui_.Notice(refusal_);
      return;
    }
    if (whenMissing == WhenMissing::Leave) {
      state_ = State::Missing;
      return;
    }
    Restore();
    FileStatus created = CreateEmptyContainer();
    if (!created.ok()) {
      state_ = State::NotCreated;
      refusal_ = WithReason(entry_texts::kCreationFailed, created.error());
      ui_.Notice(refusal_);
    }
    return;
  }

  ContainerIndex index = ReadContainerIndex(*opened.value(), MachineForFiles());
  fileStamp_ = index.stamp;
  switch (index.verdict) {
    case ContainerVerdict::Readable: break;
    case ContainerVerdict::Damaged:
      if (index.failedCheck) return RefuseAsFailingItsCheck();
      state_ = State::Damaged;
      refusal_ = Cp936(entry_texts::kDamaged);
      ui_.Notice(refusal_);
      return;
    case ContainerVerdict::WrongFormat:
      state_ = State::Refused;
      refusal_ = Cp936(entry_texts::kWrongFormat);
      ui_.Notice(refusal_);
      return;
    case ContainerVerdict::ForeignOwner: {
      // Closed first: a file that is open cannot be replaced.
      opened.value().reset();
      // Only a machine that knows its disks has a stamp to give: with no serial at all,
      // every machine would read the file as its own.
      const bool canTakeOver = ThisMachine().state == MachineStamps::State::Known;
      const bool offered = whenForeign == WhenForeign::OfferTakeOver && canTakeOver;
      if (offered && TakeOver()) {
        ReadOrCreate(whenMissing, WhenForeign::Refuse);
        return;
      }
      state_ = State::Refused;
      foreignOwner_ = true;
      refusal_ = Cp936(entry_texts::kForeignOwner);
      if (canTakeOver) refusal_ += "\r\n" + Cp936(entry_texts::kTakeOverAtNextStart);
      // The question said it all already.
      if (!offered) ui_.Notice(refusal_);
      return;
    }
  }
  stored_.reserve(index.records.size());
  for (StoredRecord& record : index.records) {
    PackedFile file;
    file.type = TypeOfName(record.head.name);
    file.name = std::move(record.head.name);
    file.size = record.head.size;
    file.storedSize = record.head.storedSize;
    file.dataOffset = record.dataOffset;
    file.writeTime = record.head.writeTime;
    stored_.push_back(std::move(file));
  }
  read_ = stored_;
}

// A container whose bytes fail their check is named: in an encrypted archive that is
// one entry of many, and the others open. Unlike a cut-off container it is refused, not
// made whole by the next save: its bytes may be readable again (a backup's keys, a
// disk that reads on a second try), and a save would replace them.
void EntryPackage::RefuseAsFailingItsCheck() {
  state_ = State::Refused;
  refusal_ = Format(Cp936(entry_texts::kEntryDamaged).c_str(), entryName_.c_str());
  ui_.Notice(refusal_);
}

// Written beside its place and put there whole, as a save does; what is left of a
// failure is removed.
FileStatus EntryPackage::CreateEmptyContainer() {
  FileWriter out(files_, containerPath_ + ".bk");
  const OwnerStamp stamp = StampForWriting(std::nullopt);
  out.Write(EncodeContainerHeader(stamp));
  FileStatus made = CommitReplacing(files_, out, containerPath_);
  if (made.ok()) fileStamp_ = stamp;
  if (!made.ok() && out.Created()) files_.Delete(out.path());
  return made;
}

bool EntryPackage::AddFile(const std::string& path, FileChange change) {
  // A refused container would be replaced by one holding only the new files.
  if (!Writable()) {
    ui_.Notice(refusal_);
    return false;
  }
  Queued queued = QueueFile(path);
  if (queued == Queued::Yes) queued_.back().change = change;
  return queued != Queued::CapacityReached;
}

bool EntryPackage::CapacityReached() {
  std::uint64_t total = 0;
  for (const PackedFile& file : stored_) total += file.size;
  for (const PendingFile& file : queued_) total += file.size;
  if (total < kEntryCapacity) return false;
  ui_.Notice(Cp936(entry_texts::kCapacityReached));
  return true;
}

bool EntryPackage::AddRestoredFile(const std::string& name, std::vector<std::uint8_t> bytes, FileTime writeTime,
                                   WhenNameTaken whenTaken) {
  if (!Writable()) {
    ui_.Notice(refusal_);
    return false;
  }
  if (CapacityReached()) return false;
  PendingFile file;
  file.sourcePath = name;
  file.type = TypeOfName(name);
  file.name = name;
  file.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes.size(), 0xFFFFFFFF));
  file.storedSize = file.size;
  file.writeTime = writeTime;
  file.bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  // Bytes that take a stored file's place change that file; others bring one back.
  const bool replacing = std::any_of(stored_.begin(), stored_.end(),
                                     [&](const PackedFile& stored) { return SameFileName(stored.name, name); });
  file.change = replacing ? FileChange::Modified : FileChange::Imported;
  return Enqueue(std::move(file), whenTaken) == Queued::Yes;
}

EntryPackage::Queued EntryPackage::QueueFile(const std::string& path) {
  if (CapacityReached()) return Queued::CapacityReached;

  std::string name = NameOfPath(path);
  if (name.size() > kLongestRecordName) {
    leftOut_.push_back({path, Cp936(entry_texts::kNameTooLongForRecord)});
    return Queued::No;
  }

  // The source is measured before the overwrite question, so that a Yes never drops the
  // stored file for a source that cannot be read.
  Restore();
  FileResult<std::unique_ptr<File>> source = files_.OpenForReading(path, ReadSharing::ReadersAndWriters);
  if (!source.ok()) return LeaveOut(path, source.error());
  FileResult<std::uint64_t> size = source.value()->Size();
  if (!size.ok()) return LeaveOut(path, size.error());
  // The time comes through the same open as the size, so it is defined also while
  // another program holds the file open for writing.
  FileResult<FileTime> writeTime = source.value()->LastWriteTime();
  source.value().reset();

  PendingFile file;
  file.sourcePath = path;
  file.type = TypeOfName(name);
  file.name = std::move(name);
  // A source of 4 GiB or more is far too big; it must not wrap around to a small size.
  file.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(size.value(), 0xFFFFFFFF));
  file.storedSize = file.size;
  file.writeTime = writeTime.ok() ? writeTime.value() : 0;
  return Enqueue(std::move(file), WhenNameTaken::Ask);
}

EntryPackage::Queued EntryPackage::Enqueue(PendingFile file, WhenNameTaken whenTaken) {
  const std::string& name = file.name;
  auto same = std::find_if(stored_.begin(), stored_.end(),
                           [&](const PackedFile& stored) { return SameFileName(stored.name, name); });
  if (same != stored_.end()) {
    if (whenTaken == WhenNameTaken::Ask &&
        ui_.Ask(Buttons::YesNo, Format(Cp936(entry_texts::kOverwriteQuestion).c_str(), name.c_str())) != Answer::Yes) {
      return Queued::No;
    }
    // The stored file that matched goes, whatever the case of its letters.
    RemoveFile(std::string(same->name), true);
  }
  // Two files of one name from one import would be two rows that every command takes
  // for the first.
  auto twin = std::find_if(queued_.begin(), queued_.end(),
                           [&](const PendingFile& queued) { return SameFileName(queued.name, name); });
  if (twin != queued_.end()) {
    std::string question = Format(Cp936(entry_texts::kOverwriteQueuedQuestion).c_str(), twin->name.c_str(),
                                  FolderOfPath(twin->sourcePath).c_str(), FolderOfPath(file.sourcePath).c_str());
    if (ui_.Ask(Buttons::YesNo, question) != Answer::Yes) return Queued::No;
    queued_.erase(twin);
  }
  queued_.push_back(std::move(file));
  return Queued::Yes;
}

EntryPackage::Queued EntryPackage::LeaveOut(const std::string& path, const FileError& error) {
  leftOut_.push_back({path, OneLine(files_.ErrorMessage(error))});
  return Queued::No;
}

void EntryPackage::RemoveFile(const std::string& name, bool alsoOpened) {
  if (alsoOpened) {
    auto opened = std::find(openedFiles_.begin(), openedFiles_.end(), name);
    if (opened != openedFiles_.end()) openedFiles_.erase(opened);
  }
  auto stored = std::find_if(stored_.begin(), stored_.end(), [&](const PackedFile& file) { return file.name == name; });
  if (stored != stored_.end()) {
    stored_.erase(stored);
    modified_ = true;
    return;
  }
  auto queued =
      std::find_if(queued_.begin(), queued_.end(), [&](const PendingFile& file) { return file.name == name; });
  if (queued != queued_.end()) queued_.erase(queued);
}

bool EntryPackage::RecordOpened(const std::string& name) {
  if (!CopyStaysInItsFolder(name)) return false;
  openedFiles_.push_back(name);
  return true;
}

bool EntryPackage::CopyUnchanged(const std::string& name) const {
  if (!CopyStaysInItsFolder(name)) return false;
  auto stored = std::find_if(stored_.begin(), stored_.end(), [&](const PackedFile& file) { return file.name == name; });
  FileTime storedTime = stored != stored_.end() ? stored->writeTime : 0;
  FileResult<std::unique_ptr<File>> copy = files_.OpenForReading(CopyPath(name), ReadSharing::ReadersOnly);
  if (!copy.ok()) return false;
  FileResult<FileTime> copyTime = copy.value()->LastWriteTime();
  return copyTime.ok() && copyTime.value() == storedTime;
}

bool EntryPackage::HasChanges() const {
  if (!queued_.empty() || modified_) return true;
  return std::any_of(openedFiles_.begin(), openedFiles_.end(),
                     [this](const std::string& name) { return !CopyUnchanged(name); });
}

void EntryPackage::ForgetUnchangedCopies() {
  std::erase_if(openedFiles_, [this](const std::string& name) { return CopyUnchanged(name); });
}

// A changed copy replaces its stored record only once the copy is written: until then
// the stored version travels with the queued copy, and goes back in its place when the
// copy cannot even be queued.
void EntryPackage::TakeBackOpenedFiles() {
  const std::vector<std::string> opened = openedFiles_;
  for (const std::string& name : opened) {
    if (name.empty() || !IsPlainFileName(name)) continue;
    auto stored =
        std::find_if(stored_.begin(), stored_.end(), [&](const PackedFile& file) { return file.name == name; });
    if (stored == stored_.end()) {
      RemoveFile(name, false);
      QueueFile(CopyPath(name));
      continue;
    }
    std::size_t position = static_cast<std::size_t>(stored - stored_.begin());
    PackedFile storedVersion = std::move(*stored);
    stored_.erase(stored);
    if (QueueFile(CopyPath(name)) == Queued::Yes) {
      queued_.back().storedVersion = std::move(storedVersion);
      queued_.back().change = FileChange::Modified;
    } else {
      stored_.insert(stored_.begin() + static_cast<std::ptrdiff_t>(std::min(position, stored_.size())),
                     std::move(storedVersion));
    }
  }
}

bool EntryPackage::NeedsOldContainer() const {
  return !stored_.empty() ||
         std::any_of(queued_.begin(), queued_.end(), [](const PendingFile& file) { return file.storedVersion; });
}

// The new container is written whole beside the old one as Data\<entry name>.dpg.bk
// and put in its place in one step; any failure before that leaves the old one as it
// was. A file that is empty or too big is left out, and a changed copy that is not
// written leaves its stored version in its place.
SaveOutcome EntryPackage::SaveContainer() {
  TakeBackOpenedFiles();
  std::vector<std::uint8_t> buffer(kCopyChunk);
  SaveOutcome outcome;

  Restore();
  std::unique_ptr<File> container;
  std::uint64_t containerLength = 0;
  if (NeedsOldContainer()) {
    if (!OpenContainer(container, containerLength)) return outcome;
  } else if (history_ && !read_.empty()) {
    // Only the history needs the old bytes: a save that removes every file goes on
    // without them.
    OpenContainerQuietly(container, containerLength);
  }

  // The old records written again as they were: the history skips them.
  std::vector<std::uint64_t> keptOffsets;
  std::vector<ChangedFile> storedFiles;
  FileWriter out(files_, containerPath_ + ".bk");
  const OwnerStamp stamp = StampForWriting(fileStamp_);
  out.Write(EncodeContainerHeader(stamp));
  for (const PackedFile& file : stored_) {
    CopyStoredRecord(out, *container, containerLength, file, buffer);
    keptOffsets.push_back(file.dataOffset);
  }
  for (const PendingFile& file : queued_) {
    if (!out.ok()) break;
    // A file that cannot be stored is left out alone: the ones after it still go in.
    const bool fits = file.size != 0 && file.size <= kLargestStoredFile;
    std::optional<FileState> written;
    if (fits && WriteQueuedRecord(out, file, buffer, written)) {
      outcome.stored.push_back(file.name);
      storedFiles.push_back({file.name, file.change, std::nullopt, written});
      continue;
    }
    outcome.leftOut.push_back(
        {file.sourcePath, Cp936(fits ? entry_texts::kSourceUnreadable : entry_texts::kTooBigOrEmptyReason)});
    if (file.storedVersion) {
      CopyStoredRecord(out, *container, containerLength, *file.storedVersion, buffer);
      keptOffsets.push_back(file.storedVersion->dataOffset);
    }
  }
  // The earlier bytes go to the history before the old container goes; a save whose new
  // container is already lost keeps nothing.
  const bool keeping = history_ && out.ok();
  std::vector<ChangedFile> changes;
  if (keeping) changes = KeepReplaced(container.get(), containerLength, keptOffsets, std::move(storedFiles));
  // Windows cannot replace a file that is still open.
  if (container) container->Close();
  outcome.written = Commit(out);
  if (outcome.written) fileStamp_ = stamp;
  if (!outcome.written) outcome.stored.clear();
  if (keeping) history_->SaveEnded(entryName_, outcome.written, changes);
  return outcome;
}

// Each record of the container as it was read that the new one does not carry again was
// replaced (by a file of its name) or removed: only those are read, and hashed.
std::vector<ChangedFile> EntryPackage::KeepReplaced(File* container, std::uint64_t containerLength,
                                                    const std::vector<std::uint64_t>& keptOffsets,
                                                    std::vector<ChangedFile> storedFiles) {
  std::vector<ChangedFile> changes = std::move(storedFiles);
  // Sorted once: an entry of ten thousand files is not searched ten thousand times over.
  std::vector<std::uint64_t> kept = keptOffsets;
  std::sort(kept.begin(), kept.end());
  for (const PackedFile& old : read_) {
    if (std::binary_search(kept.begin(), kept.end(), old.dataOffset)) continue;
    std::optional<FileState> before;
    if (container) {
      const std::uint64_t available =
          std::min<std::uint64_t>(AvailableData(StoredRecord{HeadOf(old), old.dataOffset}, containerLength), old.size);
      std::optional<Sha256Digest> hash =
          history_->KeepEarlier(*container, old.dataOffset, static_cast<std::uint32_t>(available));
      if (hash) before = FileState{*hash, static_cast<std::uint32_t>(available), old.writeTime};
    }
    auto replacing = std::find_if(changes.begin(), changes.end(), [&](const ChangedFile& change) {
      return change.change != FileChange::Removed && !change.before && !change.earlierLost &&
             SameFileName(change.name, old.name);
    });
    if (replacing == changes.end())
      replacing = changes.insert(changes.end(), {old.name, FileChange::Removed, std::nullopt, std::nullopt});
    replacing->before = before;
    replacing->earlierLost = !before && !container;
  }
  return changes;
}

bool EntryPackage::WriteQueuedRecord(FileWriter& out, const PendingFile& file, std::vector<std::uint8_t>& buffer,
                                     std::optional<FileState>& written) {
  if (file.bytes) {
    if (file.bytes->size() != file.size) return false;
    const std::string_view bytes(reinterpret_cast<const char*>(file.bytes->data()), file.bytes->size());
    out.Write(EncodeRecordHead(RecordHead{file.name, file.size, file.storedSize, file.writeTime}));
    out.Write(bytes);
    if (history_ && out.ok()) {
      if (std::optional<Sha256Digest> hash = Sha256Of(bytes)) written = FileState{*hash, file.size, file.writeTime};
    }
    return true;
  }
  Restore();
  FileResult<std::unique_ptr<File>> source = files_.OpenForReading(file.sourcePath, ReadSharing::ReadersAndWriters);
  if (!source.ok()) return false;
  // A source whose length changed since it was queued is no longer what was queued.
  FileResult<std::uint64_t> length = source.value()->Size();
  if (!length.ok() || length.value() != file.size) return false;
  out.Write(EncodeRecordHead(RecordHead{file.name, file.size, file.storedSize, file.writeTime}));
  // The history learns the new bytes' hash as they pass; without one nothing is hashed.
  std::optional<Sha256> hasher;
  if (history_) hasher.emplace();
  out.Copy(*source.value(), 0, file.size, buffer, hasher ? &*hasher : nullptr);
  if (hasher && out.ok()) {
    if (std::optional<Sha256Digest> hash = hasher->Finish()) written = FileState{*hash, file.size, file.writeTime};
  }
  return true;
}

// The commit point: the new container replaces the old one only once it is whole on the
// disk. A complete backup that cannot take the container's place (another program holds
// the container) stays beside it; the next save replaces it.
bool EntryPackage::Commit(FileWriter& out) {
  FileStatus committed = CommitReplacing(files_, out, containerPath_);
  if (!committed.ok()) Report(committed.error());
  return committed.ok();
}

// Creating a file empties it, so the container that is read must not be the target,
// whatever path names it; the open handles tell, not the spelling of the paths.
EntryPackage::Target EntryPackage::TargetOf(File& container, const std::string& targetPath) {
  FileResult<std::unique_ptr<File>> existing = files_.OpenForReading(targetPath, ReadSharing::ReadersAndWriters);
  if (!existing.ok()) return Target::Absent;
  FileResult<FileIdentity> target = existing.value()->Identity();
  FileResult<FileIdentity> source = container.Identity();
  // What cannot be told apart is not written over.
  if (!target.ok() || !source.ok() || target.value() == source.value()) return Target::IsContainer;
  return Target::Present;
}

// The save dialog asked before it let the user pick an existing file; the extension
// added here makes another name, which is asked about again.
bool EntryPackage::ExportContainer(std::string targetPath) {
  if (!Readable()) {
    ui_.Notice(NotExportedMessage());
    return false;
  }
  // An exported entry always carries the container's extension, in any letter case.
  std::string_view extension = kEntryExtension;
  bool extended = false;
  if (targetPath.size() <= extension.size() ||
      !EqualsFoldingAsciiCase(std::string_view(targetPath).substr(targetPath.size() - extension.size()), extension)) {
    targetPath += extension;
    extended = true;
  }
  Restore();
  std::unique_ptr<File> container;
  std::uint64_t containerLength = 0;
  if (!OpenContainer(container, containerLength)) return false;
  Target target = TargetOf(*container, targetPath);
  if (target == Target::IsContainer) {
    ui_.Notice(Cp936(entry_texts::kTargetIsContainer));
    return false;
  }
  if (target == Target::Present && extended &&
      ui_.Ask(Buttons::YesNo, Format(Cp936(entry_texts::kOverwriteQuestion).c_str(), targetPath.c_str())) !=
          Answer::Yes) {
    return false;
  }

  std::vector<std::uint8_t> buffer(kCopyChunk);
  Restore();
  FileWriter out(files_, targetPath);
  out.Write(EncodeContainerHeader(kZeroStamp));
  for (const PackedFile& file : stored_) CopyStoredRecord(out, *container, containerLength, file, buffer);
  out.Close();
  if (out.ok()) return true;
  Report(out.status().error());
  if (out.Created()) files_.Delete(targetPath);
  return false;
}

void EntryPackage::ExportFile(const std::string& name, const std::string& targetPath) {
  if (!Readable()) return ui_.Notice(NotExportedMessage());
  auto stored = std::find_if(stored_.begin(), stored_.end(), [&](const PackedFile& file) { return file.name == name; });
  if (stored == stored_.end()) return;
  FileError error;
  switch (WriteStoredFile(*stored, targetPath, error)) {
    case CopyWritten::Yes: break;
    // A target that cannot be created is not reported: the save dialog has just offered it.
    case CopyWritten::TargetNotCreated: break;
    case CopyWritten::TargetIsContainer: ui_.Notice(Cp936(entry_texts::kTargetIsContainer)); break;
    case CopyWritten::Failed: Report(error); break;
  }
}

void EntryPackage::ExtractAndOpen(const std::string& name, const std::function<void(const std::string&)>& open) {
  auto stored = std::find_if(stored_.begin(), stored_.end(), [&](const PackedFile& file) { return file.name == name; });
  if (stored == stored_.end()) return ui_.Notice(Cp936(entry_texts::kNotStored));
  if (std::find(openedFiles_.begin(), openedFiles_.end(), name) != openedFiles_.end()) return open(CopyPath(name));
  if (!RecordOpened(name)) {
    const std::string& unusable = IsOwnPlainFileName(entryName_) ? name : entryName_;
    return ui_.Notice(Format(Cp936(entry_texts::kUnusableName).c_str(), unusable.c_str()));
  }

  Restore();
  // Tmp and Tmp\<entry> must be folders of their own and the copy no link: a link
  // would take the copy, or a folder for it, to wherever it leads.
  files_.CreateFolder(kCopiesFolder);
  if (!IsLinkAt(files_, kCopiesFolder)) files_.CreateFolder(CopiesFolderOf(entryName_));
  if (IsLinkAt(files_, kCopiesFolder) || IsLinkAt(files_, CopiesFolderOf(entryName_)) ||
      IsLinkAt(files_, CopyPath(name))) {
    openedFiles_.pop_back();
    return ui_.Notice(Format(Cp936(entry_texts::kCopyThroughLink).c_str(), entryName_.c_str()));
  }
  // The name stays recorded when the copy cannot be written: the copy an editor still
  // holds is then asked about like any other.
  FileError error;
  switch (WriteStoredFile(*stored, CopyPath(name), error)) {
    case CopyWritten::Yes: return open(CopyPath(name));
    case CopyWritten::TargetIsContainer: return ui_.Notice(Cp936(entry_texts::kCannotExtract));
    case CopyWritten::TargetNotCreated:
    case CopyWritten::Failed: return ui_.Notice(WithReason(entry_texts::kCannotExtract, error));
  }
}

bool EntryPackage::OpenLeftCopy(const std::string& name, const std::function<void(const std::string&)>& open) {
  if (!FindStored(name)) {
    ui_.Notice(Cp936(entry_texts::kNotStored));
    return false;
  }
  bool recorded = std::find(openedFiles_.begin(), openedFiles_.end(), name) != openedFiles_.end();
  if (!recorded && !RecordOpened(name)) return false;
  open(CopyPath(name));
  return true;
}

// The file is `size` bytes long; stored bytes that are missing or beyond it are not part
// of it. The copy carries the stored last-write time. Nothing is reported here: the
// callers tell the user in their own words.
EntryPackage::CopyWritten EntryPackage::WriteStoredFile(const PackedFile& file, const std::string& targetPath,
                                                        FileError& error) {
  Restore();
  std::unique_ptr<File> container;
  std::uint64_t containerLength = 0;
  FileStatus opened = OpenContainerQuietly(container, containerLength);
  if (!opened.ok()) {
    error = opened.error();
    return CopyWritten::Failed;
  }
  if (TargetOf(*container, targetPath) == Target::IsContainer) return CopyWritten::TargetIsContainer;

  FileWriter out(files_, targetPath);
  if (!out.Created()) {
    error = out.status().error();
    return CopyWritten::TargetNotCreated;
  }
  std::uint64_t available =
      std::min<std::uint64_t>(AvailableData(StoredRecord{HeadOf(file), file.dataOffset}, containerLength), file.size);
  std::vector<std::uint8_t> buffer(kCopyChunk);
  out.Copy(*container, file.dataOffset, available, buffer);
  out.Zeros(file.size - available, buffer);
  out.Close();
  if (!out.ok()) {
    error = out.status().error();
    files_.Delete(targetPath);
    return CopyWritten::Failed;
  }
  files_.SetLastWriteTime(targetPath, file.writeTime);
  return CopyWritten::Yes;
}

const PackedFile* EntryPackage::FindStored(const std::string& name) const {
  auto stored = std::find_if(stored_.begin(), stored_.end(), [&](const PackedFile& file) { return file.name == name; });
  return stored == stored_.end() ? nullptr : &*stored;
}

std::optional<std::string> EntryPackage::StoredFileType(const std::string& name) const {
  const PackedFile* file = FindStored(name);
  if (!file) return std::nullopt;
  return file->type;
}

// The buffer is sized from what the container holds, not from the recorded size: a
// damaged record may claim far more than the file has.
std::optional<std::vector<std::uint8_t>> EntryPackage::ReadStoredFile(const std::string& name) {
  const PackedFile* found = FindStored(name);
  if (!found) return std::nullopt;
  // A copy: restoring the folder may show a box, and the records must not move under us.
  const PackedFile file = *found;
  Restore();
  std::unique_ptr<File> container;
  std::uint64_t containerLength = 0;
  if (!OpenContainerQuietly(container, containerLength).ok()) return std::nullopt;
  const std::uint64_t available =
      std::min<std::uint64_t>(AvailableData(StoredRecord{HeadOf(file), file.dataOffset}, containerLength), file.size);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(available));
  std::size_t done = 0;
  while (done < bytes.size()) {
    FileResult<std::size_t> got = container->Read(file.dataOffset + done, bytes.data() + done, bytes.size() - done);
    if (!got.ok()) return std::nullopt;
    // The container was shortened since it was opened.
    if (got.value() == 0) break;
    done += got.value();
  }
  bytes.resize(done);
  return bytes;
}

std::string EntryPackage::NotExportedMessage() const {
  return Format(Cp936(entry_texts::kNotExported).c_str(), entryName_.c_str()) + "\r\n" + refusal_;
}

int EntryPackage::FileCount() const { return static_cast<int>(stored_.size() + queued_.size()); }

std::string EntryPackage::FileName(int i) const {
  return FieldOf(stored_, queued_, i, [](const auto& file) { return file.name; });
}

std::string EntryPackage::FileType(int i) const {
  return FieldOf(stored_, queued_, i, [](const auto& file) { return file.type; });
}

std::uint32_t EntryPackage::FileSize(int i) const {
  return FieldOf(stored_, queued_, i, [](const auto& file) { return file.size; });
}

std::uint32_t EntryPackage::FileStoredSize(int i) const {
  return FieldOf(stored_, queued_, i, [](const auto& file) { return file.storedSize; });
}

std::optional<FileTime> EntryPackage::FileWriteTime(int i) const {
  return FieldOf(stored_, queued_, i, [](const auto& file) { return std::optional<FileTime>(file.writeTime); });
}

int EntryPackage::OpenedCount() const { return static_cast<int>(openedFiles_.size()); }

std::string EntryPackage::OpenedName(int j) const {
  if (j < 0 || static_cast<std::size_t>(j) >= openedFiles_.size()) return {};
  return openedFiles_[static_cast<std::size_t>(j)];
}

void EntryPackage::DiscardOpened(int j) {
  if (j < 0 || static_cast<std::size_t>(j) >= openedFiles_.size()) return;
  openedFiles_[static_cast<std::size_t>(j)].clear();
}

bool SameFileName(std::string_view left, std::string_view right) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < left.size() && j < right.size()) {
    std::size_t leftLength = Cp936CharacterLength(left, i);
    std::size_t rightLength = Cp936CharacterLength(right, j);
    if (FoldedCharacter(left, i, leftLength) != FoldedCharacter(right, j, rightLength)) return false;
    i += leftLength;
    j += rightLength;
  }
  return i == left.size() && j == right.size();
}

std::string FileNameKey(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    std::size_t length = Cp936CharacterLength(name, i);
    key += FoldedCharacter(name, i, length);
    i += length;
  }
  return key;
}

std::string LeftOutList(const std::vector<LeftOutFile>& leftOut, const std::string& heading,
                        const std::string& moreFormat) {
  std::string message = heading;
  const std::size_t shown = std::min(leftOut.size(), kLeftOutFilesListed);
  for (std::size_t i = 0; i < shown; ++i) message += "\r\n" + leftOut[i].path + "\r\n    " + leftOut[i].reason;
  if (shown < leftOut.size()) {
    message += "\r\n" + Format(moreFormat.c_str(), static_cast<int>(leftOut.size() - shown));
  }
  return message;
}

// One file refused for its size alone gets the fixed text that has always named it; any
// other set of files is one list, so that an import ends with one box however many
// files it left out.
std::string LeftOutMessage(const std::vector<LeftOutFile>& leftOut) {
  if (leftOut.size() == 1 && leftOut[0].reason == Cp936(entry_texts::kTooBigOrEmptyReason)) {
    return Format(Cp936(entry_texts::kTooBigOrEmpty).c_str(), leftOut[0].path.c_str());
  }
  return LeftOutList(leftOut, Cp936(entry_texts::kFilesLeftOut), Cp936(entry_texts::kMoreFilesLeftOut));
}

}  // namespace folvane
