#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "entry/save_history.h"
#include "history/history_index.h"
#include "system/clock.h"
#include "system/crypto.h"
#include "system/file_access.h"
#include "system/user_interface.h"

// The version store in Data\History (docs/formats/versions.md): the earlier bytes of the
// entries' files, one blob per distinct content named by its SHA-256 in Blobs\, and the
// index of every save that lists the files it touched. Everything goes through
// FileAccess, relative to the program folder; a blob is written and put in place before
// the record that names it, and the index is replaced whole, so that a save that fails
// half-way leaves the history as it was and at most a blob that nothing names, which
// the next thinning removes.
namespace folvane {

class FileWriter;

inline constexpr char kHistoryFolder[] = "Data\\History";
inline constexpr char kHistoryIndexPath[] = "Data\\History\\Index.dat";
inline constexpr char kHistoryBlobsFolder[] = "Data\\History\\Blobs";
// The largest version read into memory: the largest file an entry stores.
inline constexpr std::uint64_t kLargestVersion = 0x10000000 - 1;

// Data\History\Blobs\<64 hexadecimal digits>
std::string BlobPathOf(const Sha256Digest& hash);

// One version of one file of an entry.
struct FileVersion {
  std::string fileName;
  // When the version came to be, on the local wall clock: the time of the save that
  // stored it; for an Earlier version, of the save that replaced it.
  LocalTime time;
  FileChange change = FileChange::Modified;
  // Its bytes' hash and size, and the file's own last-write time.
  FileState state;
  // The entry holds these bytes now: they are read through the entry, and the store
  // may hold no blob of them. Every other version's bytes are in the store.
  bool current = false;
};

enum class VersionRead {
  Read,
  // The store holds no bytes of it (a current version without a blob: read the entry).
  NotKept,
  // Bigger than an entry stores; never read into memory.
  TooLarge,
  // The blob is there but its bytes are not the version's: nothing is given.
  Damaged,
  // The platform failed; error says why.
  Failed,
};

// One damaged part of the store, for the check of all data.
struct StoreDamage {
  enum class Problem { IndexDamaged, IndexWrongFormat, BlobMissing, BlobWrongContent, BlobUnreadable };
  // Relative to the program folder.
  std::string path;
  Problem problem = Problem::BlobMissing;
};

struct StoreCheck {
  // Blobs read and found whole.
  std::size_t wholeBlobs = 0;
  std::vector<StoreDamage> damage;
};

class VersionStore final : public SaveHistory {
 public:
  VersionStore(FileAccess& files, UserInterface& ui, Clock& clock);

  // The versions of one file of the entry that can be read, newest first. Names
  // compare as file names do: letter case does not tell two entries or files apart.
  std::vector<FileVersion> VersionsOfFile(const std::string& entryName, const std::string& fileName);
  // Every file's versions, those of files removed since included (also of an entry of
  // that name that was deleted before), newest first.
  std::vector<FileVersion> HistoryOfEntry(const std::string& entryName);
  // A version's bytes into memory, checked against its hash.
  VersionRead ReadVersion(const FileVersion& version, std::vector<std::uint8_t>& bytes, FileError& error);
  // A version's bytes written on through `out` (not closed), checked against its hash as
  // they pass; on anything but Read the caller drops what was written.
  VersionRead CopyVersion(const FileVersion& version, FileWriter& out, FileError& error);

  // Reads the index and every blob it names, hash by hash.
  StoreCheck VerifyAll();

  // Thins the versions on the ladder and under the cap, lets deleted entries' history
  // go when its time is up, and removes blobs that no record names. Every recorded save
  // runs it.
  void Maintain();
  // The cap in bytes in place of a tenth of the free space (tests and benchmarks).
  void SetCap(std::optional<std::uint64_t> cap) { fixedCap_ = cap; }

  // SaveHistory
  std::optional<Sha256Digest> KeepEarlier(File& oldContainer, std::uint64_t offset, std::uint32_t size) override;
  void SaveEnded(const std::string& entryName, bool replaced, const std::vector<ChangedFile>& files) override;
  void EntryDeleted(const std::string& entryName) override;
  void EntryRenamed(const std::string& oldName, const std::string& newName) override;

 private:
  HistorySecond Now();
  // The index as it is on the disk; none when it cannot be read (nothing is then
  // written over it). No index is an empty one.
  std::optional<std::vector<HistoryRecord>> LoadRecords();
  bool WriteRecords(const std::vector<HistoryRecord>& records);
  bool MakeFolders();
  void Failed();
  void CollectBlobs(const std::vector<HistoryRecord>& records);

  FileAccess& files_;
  UserInterface& ui_;
  Clock& clock_;
  std::optional<std::uint64_t> fixedCap_;
  // Something of the current save could not be kept: told once, as it ends.
  bool saveFailed_ = false;
  // A blob was written whose record may never have followed, or this run has not yet
  // looked for such blobs: the next maintenance lists the blobs.
  bool orphansPossible_ = true;
};

}  // namespace folvane
