#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "system/clock.h"
#include "system/file_access.h"
#include "takeover/data_takeover.h"

// The whole archive in one file: a ZIP of Data's files under their Data-relative names
// and, written last, a manifest of each file's size and SHA-256 (docs/formats/backup.md).
// Any unzip tool gets the files back; the program checks every byte before it restores.
//
// Paths are code page 936, relative to the working directory (the program folder, after
// RestoreProgramFolder). The three operations run on a thread of their own: they touch
// no window and ask no question, and report through the progress callback only.
namespace folvane {

// Called now and then with the bytes done and the bytes to do in all; answering false
// cancels the operation, which then ends as if it had failed, leaving nothing behind.
// A backup calls it while it holds a file from the program's writers: it must never wait
// for the window's thread, nor replace, move or delete a file itself.
using BackupProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Vantrelle备份-YYYYMMDD-HHMM.zip, code page 936.
std::string DefaultBackupName(const LocalTime& time);

struct BackupRequest {
  // The folder backed up, "Data".
  std::string dataFolder;
  // Whether the version store goes in as well.
  bool includeVersions = false;
  // The ZIP to write. It is written beside itself under a temporary name and renamed at
  // the end; an existing file of that name stays as it was until the new one is whole.
  std::string target;
  BackupProgress progress;
};

enum class BackupStatus {
  Written,
  // The progress callback answered false; nothing was left at the target.
  Cancelled,
  // A file could not be read or the ZIP could not be written (failedPath, error);
  // nothing was left at the target and an earlier file of that name is untouched.
  Failed,
};

struct BackupOutcome {
  BackupStatus status = BackupStatus::Written;
  std::string failedPath;
  FileError error;
  // Data's files in the backup and their bytes, the manifest not counted.
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

// Writes the backup. Each data file is copied whole while no writer of the program can
// replace it (DataWriteGate, system/data_write_gate.h); a file that goes meanwhile is
// left out, and one that comes is taken in before the manifest is written.
BackupOutcome WriteBackup(FileAccess& files, Clock& clock, const BackupRequest& request);

// The files of a folder that are not kept under their own names (an encrypted archive,
// whose sealed files a backup copies as they lie, so that the backup is encrypted too):
// the Data-relative names of the files to copy now, in their order, asked again for
// files that came meanwhile, and what the address book and the notebook hold, which
// their sealed bytes do not tell.
struct FilesAsTheyLie {
  std::function<std::vector<std::string>(bool includeVersions)> names;
  std::uint64_t contacts = 0;
  std::uint64_t events = 0;
};
BackupOutcome WriteBackup(FileAccess& files, Clock& clock, const BackupRequest& request,
                          const FilesAsTheyLie& asTheyLie);

// What can be wrong with one file of a backup, or with the backup as a whole (then the
// fault's name is the backup's own path).
enum class BackupFaultKind {
  // The backup's own file cannot be opened or read.
  Unreadable,
  // Not a ZIP, or a ZIP whose directory is damaged.
  NotZip,
  NoManifest,
  // The manifest is there but not of a form the program writes.
  BadManifest,
  // Listed in the manifest, absent from the ZIP.
  Missing,
  // In the ZIP, absent from the manifest.
  Extra,
  // Twice in the ZIP or in the manifest.
  Twice,
  // A name that would write outside Data: "..", an absolute path, a drive, a device
  // name, a character a file name cannot have, a name that is no code page 936 text.
  UnsafeName,
  // Stored in a way the program does not unpack (encrypted, another method).
  Unsupported,
  SizeWrong,
  HashWrong,
};

struct BackupFault {
  // The file's Data-relative name, code page 936 (the backup's path for a whole-backup
  // fault).
  std::string name;
  BackupFaultKind kind = BackupFaultKind::Unreadable;
  friend bool operator==(const BackupFault&, const BackupFault&) = default;
};

// What the manifest says of the backup.
struct BackupSummary {
  // When it was written (the clock of the machine that wrote it).
  LocalTime date;
  // The program's version that wrote it, as the manifest gives it.
  std::string programVersion;
  std::uint64_t entries = 0;
  std::uint64_t contacts = 0;
  std::uint64_t events = 0;
  // Files of the version store in the backup (none when it was left out).
  std::uint64_t versions = 0;
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
};

struct BackupCheck {
  // Filled from the manifest whenever it could be read, also when faults follow.
  BackupSummary summary;
  // Empty when every file is there, whole, and nothing else is.
  std::vector<BackupFault> faults;
  bool ok() const { return faults.empty(); }
};

// Reads the whole backup: every file of the manifest is there with its size and
// SHA-256, no file is there that the manifest lacks, and every name stays inside Data.
// Touches nothing. A cancel comes back as a fault of kind Unreadable with no error.
BackupCheck CheckBackup(FileAccess& files, const std::string& backupPath, const BackupProgress& progress);

// The texts of a fault and of a list of faults for the refusal's message, code page 936.
std::string DescribeFault(BackupFaultKind kind);
std::string FaultList(const std::vector<BackupFault>& faults);

struct RestoreRequest {
  std::string backupPath;
  // "Data"; the old one is moved aside beside it, in the same folder.
  std::string dataFolder;
  // The stamps this machine reads as its own and the one it writes: a file of the
  // backup that the readers would refuse gets the written one.
  OwnStamps stamps;
  BackupProgress progress;
};

enum class RestoreStatus {
  Restored,
  // The backup failed its check (check.faults): nothing was touched.
  Refused,
  // Reading the backup or writing the new files failed, or the user cancelled, before
  // Data was moved: the old Data is as it was and nothing of the new one is left.
  Failed,
  // The new Data was whole but could not be put in place; the old Data is back under
  // its name (or, when even that failed, under movedAside).
  NotSwapped,
};

struct RestoreOutcome {
  RestoreStatus status = RestoreStatus::Restored;
  BackupCheck check;
  // Where the old Data went: "Data-before-restore-YYYYMMDD-HHMMSS" beside it.
  std::string movedAside;
  std::string failedPath;
  FileError error;
  // Restored files that kept the stamp of the machine they came from, because their
  // restamp failed (the start offers to take them over).
  std::vector<std::string> notRestamped;
};

// Writes the backup's files into a new folder beside Data ("Data-restoring"), checking
// the directory and the manifest before the first byte is written and each file's size
// and SHA-256 as it is written; a backup that fails is refused and the new folder
// removed. Then makes the owner stamps local, moves the old Data aside whole and renames
// the new folder to Data: cut off at any moment, the program folder holds the old Data,
// or the new Data and the moved-aside one (and maybe a "Data-restoring" that the next
// restore clears). Tmp stays as it is: its copies are the user's unsaved edits, and the
// next start offers them as always.
RestoreOutcome RestoreBackup(FileAccess& files, Clock& clock, const RestoreRequest& request);

// The same restore in two steps, with the user's answer between them. PrepareRestore is
// its reading: the backup checked while its files are written into "Data-restoring",
// with the outcome of RestoreBackup up to there (Restored: the folder is whole and
// waits). Data is not touched. FinishRestore is the rest: the owner stamps made local
// and the swap, of the folder prepared before. A prepared folder that is not wanted
// after all is removed with DiscardPreparedRestore (and by the next PrepareRestore).
RestoreOutcome PrepareRestore(FileAccess& files, const RestoreRequest& request);
RestoreOutcome FinishRestore(FileAccess& files, Clock& clock, const RestoreRequest& request);
void DiscardPreparedRestore(FileAccess& files, const std::string& dataFolder);
// The folder in which a prepared restore waits, beside dataFolder ("Data-restoring").
std::string PreparedFolder(const std::string& dataFolder);

}  // namespace folvane
