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

}  // namespace

std::unique_ptr<EntryPackage> EntryPackage::OpenEntry(std::string entryName, FileAccess& files, UserInterface& ui) {
  return std::make_unique<EntryPackage>(std::move(entryName), files, ui);
}

std::unique_ptr<EntryPackage> EntryPackage::OpenExistingEntry(std::string entryName, FileAccess& files,
                                                              UserInterface& ui) {
  auto entry = std::make_unique<EntryPackage>(std::move(entryName), files, ui, WhenMissing::Leave);
  if (entry->state_ == State::Missing) return nullptr;
  return entry;
}

EntryPackage::EntryPackage(std::string entryName, FileAccess& files, UserInterface& ui, WhenMissing whenMissing)
    : containerPath_(ContainerPath(entryName)),
      entryName_(std::move(entryName)),
      files_(files),
      ui_(ui),
      localStamp_(MakeOwnerStamp()) {
  ReadOrCreate(whenMissing);
}

EntryPackage::~EntryPackage() { CloseEntry(); }

SaveOutcome EntryPackage::CloseEntry() {
  SaveOutcome outcome;
  if (Writable()) {
    ForgetUnchangedCopies();
    if (HasChanges()) outcome = SaveContainer();
  }
  stored_.clear();
  queued_.clear();
  openedFiles_.clear();
  modified_ = false;
  return outcome;
}

void EntryPackage::DiscardChanges() {
  queued_.clear();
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

void EntryPackage::ReadOrCreate(WhenMissing whenMissing) {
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

  ContainerIndex index = ReadContainerIndex(*opened.value(), localStamp_);
  switch (index.verdict) {
    case ContainerVerdict::Readable: break;
    case ContainerVerdict::Damaged:
      state_ = State::Damaged;
      ui_.Notice(Cp936(entry_texts::kDamaged));
      return;
    case ContainerVerdict::WrongFormat:
      state_ = State::Refused;
      refusal_ = Cp936(entry_texts::kWrongFormat);
      ui_.Notice(refusal_);
      return;
    case ContainerVerdict::ForeignOwner:
      state_ = State::Refused;
      refusal_ = Cp936(entry_texts::kForeignOwner);
      ui_.Notice(refusal_);
      return;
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
}

// Written beside its place and put there whole, as a save does; what is left of a
// failure is removed.
FileStatus EntryPackage::CreateEmptyContainer() {
  FileWriter out(files_, containerPath_ + ".bk");
  out.Write(EncodeContainerHeader(localStamp_));
  FileStatus made = CommitReplacing(files_, out, containerPath_);
  if (!made.ok() && out.Created()) files_.Delete(out.path());
  return made;
}

bool EntryPackage::AddFile(const std::string& path) {
  // A refused container would be replaced by one holding only the new files.
  if (!Writable()) {
    ui_.Notice(refusal_);
    return false;
  }
  return QueueFile(path) != Queued::CapacityReached;
}

EntryPackage::Queued EntryPackage::QueueFile(const std::string& path) {
  std::uint64_t total = 0;
  for (const PackedFile& file : stored_) total += file.size;
  for (const PendingFile& file : queued_) total += file.size;
  if (total >= kEntryCapacity) {
    ui_.Notice(Cp936(entry_texts::kCapacityReached));
    return Queued::CapacityReached;
  }

  std::string name = NameOfPath(path);
  if (name.size() > kLongestRecordName) return Queued::No;

  // The source is measured before the overwrite question, so that a Yes never drops the
  // stored file for a source that cannot be read.
  Restore();
  FileResult<std::unique_ptr<File>> source = files_.OpenForReading(path, ReadSharing::ReadersAndWriters);
  if (!source.ok()) return Queued::No;
  FileResult<std::uint64_t> size = source.value()->Size();
  if (!size.ok()) return Queued::No;
  // The time comes through the same open as the size, so it is defined also while
  // another program holds the file open for writing.
  FileResult<FileTime> writeTime = source.value()->LastWriteTime();
  source.value().reset();

  auto same = std::find_if(stored_.begin(), stored_.end(),
                           [&](const PackedFile& file) { return EqualsFoldingAsciiCase(file.name, name); });
  if (same != stored_.end()) {
    if (ui_.Ask(Buttons::YesNo, Format(Cp936(entry_texts::kOverwriteQuestion).c_str(), name.c_str())) != Answer::Yes) {
      return Queued::No;
    }
    // The stored file that matched goes, whatever the case of its letters.
    RemoveFile(std::string(same->name), true);
  }

  PendingFile file;
  file.sourcePath = path;
  file.type = TypeOfName(name);
  file.name = std::move(name);
  // A source of 4 GiB or more is far too big; it must not wrap around to a small size.
  file.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(size.value(), 0xFFFFFFFF));
  file.storedSize = file.size;
  file.writeTime = writeTime.ok() ? writeTime.value() : 0;
  queued_.push_back(std::move(file));
  return Queued::Yes;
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
// was. A file that is empty or too big stops the queued files there, and a changed
// copy that is not written leaves its stored version in its place.
SaveOutcome EntryPackage::SaveContainer() {
  TakeBackOpenedFiles();
  std::vector<std::uint8_t> buffer(kCopyChunk);
  SaveOutcome outcome;

  Restore();
  std::unique_ptr<File> container;
  std::uint64_t containerLength = 0;
  if (NeedsOldContainer()) {
    if (!OpenContainer(container, containerLength)) return outcome;
  }

  FileWriter out(files_, containerPath_ + ".bk");
  out.Write(EncodeContainerHeader(MakeOwnerStamp()));
  for (const PackedFile& file : stored_) CopyStoredRecord(out, *container, containerLength, file, buffer);
  // Set by the first file that is empty or too big: it and the files after it stay out.
  std::string stoppedBy;
  for (const PendingFile& file : queued_) {
    if (!out.ok()) break;
    if (stoppedBy.empty() && (file.size == 0 || file.size > kLargestStoredFile)) {
      stoppedBy = Format(Cp936(entry_texts::kTooBigOrEmpty).c_str(), file.sourcePath.c_str());
      ui_.Notice(stoppedBy);
    }
    if (stoppedBy.empty() && WriteQueuedRecord(out, file, buffer)) {
      outcome.stored.push_back(file.name);
      continue;
    }
    outcome.leftOut.push_back({file.sourcePath, stoppedBy.empty() ? Cp936(entry_texts::kSourceUnreadable) : stoppedBy});
    if (file.storedVersion) CopyStoredRecord(out, *container, containerLength, *file.storedVersion, buffer);
  }
  // Windows cannot replace a file that is still open.
  if (container) container->Close();
  outcome.written = Commit(out);
  if (!outcome.written) outcome.stored.clear();
  return outcome;
}

bool EntryPackage::WriteQueuedRecord(FileWriter& out, const PendingFile& file, std::vector<std::uint8_t>& buffer) {
  Restore();
  FileResult<std::unique_ptr<File>> source = files_.OpenForReading(file.sourcePath, ReadSharing::ReadersAndWriters);
  if (!source.ok()) return false;
  // A source whose length changed since it was queued is no longer what was queued.
  FileResult<std::uint64_t> length = source.value()->Size();
  if (!length.ok() || length.value() != file.size) return false;
  out.Write(EncodeRecordHead(RecordHead{file.name, file.size, file.storedSize, file.writeTime}));
  out.Copy(*source.value(), 0, file.size, buffer);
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
void EntryPackage::ExportContainer(std::string targetPath) {
  if (state_ == State::UnknownName) return ui_.Notice(refusal_);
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
  if (!OpenContainer(container, containerLength)) return;
  Target target = TargetOf(*container, targetPath);
  if (target == Target::IsContainer) return ui_.Notice(Cp936(entry_texts::kTargetIsContainer));
  if (target == Target::Present && extended &&
      ui_.Ask(Buttons::YesNo, Format(Cp936(entry_texts::kOverwriteQuestion).c_str(), targetPath.c_str())) !=
          Answer::Yes) {
    return;
  }

  std::vector<std::uint8_t> buffer(kCopyChunk);
  Restore();
  FileWriter out(files_, targetPath);
  out.Write(EncodeContainerHeader(kZeroStamp));
  for (const PackedFile& file : stored_) CopyStoredRecord(out, *container, containerLength, file, buffer);
  out.Close();
  if (out.ok()) return;
  Report(out.status().error());
  if (out.Created()) files_.Delete(targetPath);
}

void EntryPackage::ExportFile(const std::string& name, const std::string& targetPath) {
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

}  // namespace folvane
