#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/entry_format.h"
#include "entry/save_history.h"
#include "system/file_access.h"
#include "system/owner_stamp.h"
#include "system/user_interface.h"

// One open entry: the container Data\<entry name>.dpg, its stored files (read as
// records, not bytes), the files queued to be added, and the names of stored files
// that were extracted and opened. The container is rewritten when the entry is closed
// with changes. No file stays open between operations.
namespace folvane {

class FileWriter;

// Capacity: a file is queued only while the stored and queued sizes add up to less.
inline constexpr std::uint64_t kEntryCapacity = 0x40000000;
// A save stores only files of 1 byte up to one less than this.
inline constexpr std::uint64_t kLargestStoredFile = 0x10000000 - 1;

struct PackedFile {
  std::string name;
  std::string type;
  std::uint32_t size = 0;
  std::uint32_t storedSize = 0;
  std::uint64_t dataOffset = 0;
  FileTime writeTime = 0;
};

struct PendingFile {
  std::string sourcePath;
  std::string name;
  std::string type;
  std::uint32_t size = 0;
  std::uint32_t storedSize = 0;
  FileTime writeTime = 0;
  // For a changed opened file: its stored version, written in its place when the save
  // cannot take the copy.
  std::optional<PackedFile> storedVersion;
  // For earlier bytes of a file taken back from the history: the bytes themselves, which
  // the save writes in place of a source file.
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
  // What storing it does to the entry, as its history tells.
  FileChange change = FileChange::Imported;
};

// Whether a file queued under the name of a stored one takes its place only on the
// user's word.
enum class WhenNameTaken { Ask, Replace };

// A file that a save (or an import) did not store, and why, for the user.
// Both texts are code page 936, except in a list that goes out in UTF-8 as a whole.
struct LeftOutFile {
  std::string path;    // as the user gave it
  std::string reason;  // one line
};

// What one save of the entry did.
struct SaveOutcome {
  // The new container is in place (false also when nothing needed saving).
  bool written = false;
  // The names of the queued files and the taken-back changed copies whose records the
  // new container holds, when written.
  std::vector<std::string> stored;
  std::vector<LeftOutFile> leftOut;
};

// The one message that names the files a save or an import left out, and why.
std::string LeftOutMessage(const std::vector<LeftOutFile>& leftOut);
// The list of that message under a heading, in the encoding of its texts; moreFormat
// takes the number of files beyond those listed.
std::string LeftOutList(const std::vector<LeftOutFile>& leftOut, const std::string& heading,
                        const std::string& moreFormat);
// The longest list of left-out files one message shows; the rest are counted.
inline constexpr std::size_t kLeftOutFilesListed = 15;

// Whether two code page 936 names name one file, as Windows compares them: capitals and
// small letters are the same, character by character.
bool SameFileName(std::string_view left, std::string_view right);
// The name with its capitals folded as SameFileName folds them: two names are the same
// file name exactly when their keys are equal, so a key can index a map.
std::string FileNameKey(std::string_view name);

class EntryPackage {
 public:
  // Reads Data\<entry name>.dpg, or creates it empty when there is none. Always gives
  // a usable entry; a refused container holds no files.
  static std::unique_ptr<EntryPackage> OpenEntry(std::string entryName, FileAccess& files, UserInterface& ui);
  // Reads Data\<entry name>.dpg when it is there; none when it is not, and then nothing
  // is made and nothing is said. A name taken from a listing may belong to a container
  // that another program has removed since: opening it must not bring back an empty one.
  // What opening does with a container stamped on another computer or disk: refuse it
  // with a message, or first offer to take it over, which restamps it and opens it.
  enum class WhenForeign { Refuse, OfferTakeOver };
  static std::unique_ptr<EntryPackage> OpenExistingEntry(std::string entryName, FileAccess& files, UserInterface& ui,
                                                         WhenForeign whenForeign = WhenForeign::Refuse);
  enum class WhenMissing { Create, Leave };
  EntryPackage(std::string entryName, FileAccess& files, UserInterface& ui,
               WhenMissing whenMissing = WhenMissing::Create, WhenForeign whenForeign = WhenForeign::Refuse);
  EntryPackage(const EntryPackage&) = delete;
  EntryPackage& operator=(const EntryPackage&) = delete;
  // CloseEntry.
  ~EntryPackage();

  // Forgets the unchanged copies and saves when HasChanges(), then drops every record.
  // Afterwards the entry is empty. Says what the save wrote and what it left out.
  SaveOutcome CloseEntry();
  // Forgets queued files, opened copies and removals, so that closing leaves the
  // container as it is.
  void DiscardChanges();

  // Queues a file for the next save. False only when the capacity is reached (and for
  // an entry whose container was refused, which takes no files). A file that cannot be
  // read is left out, and the close says so; a second file of a stored or queued name is
  // queued only on the user's word, and then takes that one's place. The history
  // records what storing it did: an import, or a modification (a version put back).
  bool AddFile(const std::string& path, FileChange change = FileChange::Imported);
  // Queues earlier bytes of a file under its name for the next save, as AddFile queues a
  // file: within the same capacity, and stored only when the save would store a file of
  // that size. A stored file of the name goes, asked about first when whenTaken says so.
  // False when nothing was queued: the capacity is reached, the user kept the stored
  // file, or the container was refused.
  bool AddRestoredFile(const std::string& name, std::vector<std::uint8_t> bytes, FileTime writeTime,
                       WhenNameTaken whenTaken);
  void RemoveFile(const std::string& name, bool alsoOpened);
  // Queued files, removals, or an opened copy whose last-write time is no longer the
  // stored one (a copy that cannot be read counts as changed).
  bool HasChanges() const;
  // Forgets the names of opened copies whose last-write time is still the stored one:
  // what remains is what a save takes back.
  void ForgetUnchangedCopies();
  // A copy with the zero stamp, which any machine opens. An entry that could not be read
  // is not exported: the user is told why, and the target is not touched. True once the
  // copy is written whole.
  bool ExportContainer(std::string targetPath);
  // The stored bytes, with the stored last-write time; not from an entry that could not
  // be read.
  void ExportFile(const std::string& name, const std::string& targetPath);
  // The container was read as it is: its files are all there, and an export copies them.
  bool Readable() const { return state_ == State::Readable; }
  // Why the entry cannot be exported: that nothing was written, and the refusal.
  std::string NotExportedMessage() const;
  // A save may replace the container, so files may be added; opening the entry has told
  // the user why not.
  bool TakesFiles() const { return Writable(); }
  // Notes a stored file whose copy is written to Tmp\<entry name>\ and opened. A copy
  // whose path would not be that file inside that folder (the entry's name or the
  // file's is no file name of its own) is refused.
  bool RecordOpened(const std::string& name);
  // Writes the stored file's copy to Tmp\<entry name>\<name> with its stored last-write
  // time, records the name as opened and hands the copy's path to `open`. A name opened
  // before is handed over again as it is, without a new copy.
  void ExtractAndOpen(const std::string& name, const std::function<void(const std::string& path)>& open);
  // Records the stored file as opened and hands over the copy that is already in
  // Tmp\<entry name>\, as it is: an earlier run left it there with an edit that has not
  // been taken back, and a fresh copy would overwrite it. "保存文件更改" then asks about it.
  // False when the name is not stored, or is no file name of its own.
  bool OpenLeftCopy(const std::string& name, const std::function<void(const std::string& path)>& open);

  // The type of the first stored file of this name; none for a name that is only queued
  // or not there.
  std::optional<std::string> StoredFileType(const std::string& name) const;
  // The first stored file of this name, read into memory: its bytes as far as the
  // container holds them, never more than its size, so a damaged container gives fewer.
  // None when no stored file has the name or the container cannot be read; nothing is
  // reported.
  std::optional<std::vector<std::uint8_t>> ReadStoredFile(const std::string& name);

  // The stored files first, then the queued ones.
  int FileCount() const;
  std::string FileName(int i) const;
  std::string FileType(int i) const;
  std::uint32_t FileSize(int i) const;
  std::uint32_t FileStoredSize(int i) const;
  std::optional<FileTime> FileWriteTime(int i) const;

  int OpenedCount() const;
  std::string OpenedName(int j) const;
  // Blanks the name: the copy is not taken back.
  void DiscardOpened(int j);

  // Every later save hands what it replaces to the history; none keeps no versions.
  void KeepHistoryIn(SaveHistory* history) { history_ = history; }

  const std::string& EntryName() const { return entryName_; }
  // False when the container is neither there nor could be made, or cannot be opened;
  // the user has been told why.
  bool ContainerAvailable() const { return state_ != State::NotCreated && state_ != State::Unreadable; }
  // The name came from a listing that could not spell it in code page 936 (a "?" stands
  // for each character it lacks), so no file has it; nothing was read or made.
  bool NameUnknown() const { return state_ == State::UnknownName; }
  // The container was refused for its owner stamp, and not taken over.
  bool RefusedForOwner() const { return state_ == State::Refused && foreignOwner_; }

 private:
  enum class Queued { Yes, No, CapacityReached };
  enum class State { Readable, Damaged, Refused, Unreadable, NotCreated, UnknownName, Missing };

  // Whether a save may replace the container: not when it was refused for its format
  // or owner, or could not be read at all.
  bool Writable() const { return state_ == State::Readable || state_ == State::Damaged; }
  void ReadOrCreate(WhenMissing whenMissing, WhenForeign whenForeign);
  void RefuseAsFailingItsCheck();
  // Asks whether the container of another computer or disk is to be taken over, and
  // restamps it on Yes; true when it is to be read again.
  bool TakeOver();
  Queued QueueFile(const std::string& path);
  bool CapacityReached();
  // Queues the file in the place of a stored or queued file of its name, if the user
  // agrees where he is asked.
  Queued Enqueue(PendingFile file, WhenNameTaken whenTaken);
  Queued LeaveOut(const std::string& path, const FileError& error);
  bool CopyUnchanged(const std::string& name) const;
  void TakeBackOpenedFiles();
  SaveOutcome SaveContainer();
  bool NeedsOldContainer() const;
  bool WriteQueuedRecord(FileWriter& out, const PendingFile& file, std::vector<std::uint8_t>& buffer,
                         std::optional<FileState>& written);
  std::vector<ChangedFile> KeepReplaced(File* container, std::uint64_t containerLength,
                                        const std::vector<std::uint64_t>& keptOffsets,
                                        std::vector<ChangedFile> storedFiles);
  bool Commit(FileWriter& out);
  FileStatus CreateEmptyContainer();
  std::string CopyPath(const std::string& name) const;
  bool CopyStaysInItsFolder(const std::string& name) const;
  enum class Target { Absent, Present, IsContainer };
  Target TargetOf(File& container, const std::string& targetPath);
  enum class CopyWritten { Yes, TargetNotCreated, TargetIsContainer, Failed };
  CopyWritten WriteStoredFile(const PackedFile& file, const std::string& targetPath, FileError& error);
  // The first stored file of this name, or null.
  const PackedFile* FindStored(const std::string& name) const;
  void Restore();
  void Report(const FileError& error);
  // A fixed text, then the system's reason on a line of its own: one box for one failure.
  std::string WithReason(const char* text, const FileError& error);
  // Opens the stored container for reading and measures it; the error comes back.
  FileStatus OpenContainerQuietly(std::unique_ptr<File>& container, std::uint64_t& length);
  // The same, with a failure reported.
  bool OpenContainer(std::unique_ptr<File>& container, std::uint64_t& length);

  std::vector<PackedFile> stored_;
  // The records of the container as it was read, for the history of what a save replaces.
  std::vector<PackedFile> read_;
  SaveHistory* history_ = nullptr;
  std::vector<PendingFile> queued_;
  std::vector<std::string> openedFiles_;
  std::string containerPath_;
  std::string entryName_;
  bool modified_ = false;

  FileAccess& files_;
  UserInterface& ui_;
  // The stamp of the container on disk (nothing before it exists): kept by a save
  // while the machine's disks are not known yet.
  std::optional<OwnerStamp> fileStamp_;
  State state_ = State::Readable;
  bool foreignOwner_ = false;
  // What the user was told when the container was refused; repeated when a file is added.
  std::string refusal_;
  // Files that the queue could not take since the last close.
  std::vector<LeftOutFile> leftOut_;
};

}  // namespace folvane
