/*
 * Builds the BackupOperations callbacks that the backup commands call. Each callback wraps one
 * backup routine and turns its outcome into plain results and into the text the messages show. A
 * backup writes the archive and reports its size or a reason. A check runs PrepareRestore, which
 * for a whole backup leaves its files written beside Data until a restore finishes the swap or a
 * discard removes them. The verification reads Data through the readable view. Paths are shown
 * trimmed to below the program folder, and a reason joins that name with the file layer's error
 * message.
 */
#include "app/backup_operations.h"

#include <memory>
#include <utility>

#include "backup/backup.h"
#include "backup/data_verification.h"
#include "system/archive_layout.h"
#include "system/format.h"
#include "system/machine_stamps.h"
#include "system/program_folder.h"
#include "takeover/data_takeover.h"

namespace folvane {
namespace {

// The jobs run on a thread of their own while the window's file dialogs may move the
// working directory: they address Data by its full path.
std::string FullPath(const std::string& inProgramFolder) { return ProgramFolder() + "\\" + inProgramFolder; }

// A name as the user knows it: below the program folder.
std::string ShownName(const std::string& path) {
  const std::string folder = ProgramFolder() + "\\";
  // A path outside the folder is shown whole; with folder C:\P, the path C:\P\Data\a.dpg shows as
  // Data\a.dpg.
  return path.starts_with(folder) ? path.substr(folder.size()) : path;
}

std::string ReasonOf(FileAccess& files, const std::string& path, FileError error) {
  std::string reason = files.ErrorMessage(error);
  // An empty path gives the message alone; otherwise the shown name and the message go on two
  // lines, split by CRLF.
  return path.empty() ? reason : ShownName(path) + "\r\n" + reason;
}

std::vector<DamagedFile> FailedFiles(const std::vector<BackupFault>& faults) {
  std::vector<DamagedFile> failed;
  // One row per fault, in the order the check listed them.
  for (const BackupFault& fault : faults) failed.push_back({ShownName(fault.name), DescribeFault(fault.kind)});
  return failed;
}

// The size of the file written; 0 when it cannot be told, which only the message shows.
std::uint64_t SizeOf(FileAccess& files, const std::string& path) {
  // An empty file also gives 0, so a 0 alone does not tell an empty file from one that cannot be
  // opened or sized.
  FileResult<std::unique_ptr<File>> opened = files.OpenForReading(path, ReadSharing::ReadersAndWriters);
  if (!opened.ok()) return 0;
  FileResult<std::uint64_t> size = opened.value()->Size();
  return size.ok() ? size.value() : 0;
}

// The stamps this run reads as its own and writes. While the machine's disks are not
// known, nothing is restamped: the restored files keep their stamps, and the start's
// take-over offers them once the disks are known.
OwnStamps ThisRunsStamps() { return OwnStampsOf(MachineForFiles()).value_or(OwnStamps{}); }

BackupOperations::Written BackUp(FileAccess& files, const AsTheyLieNow& asTheyLie, const std::string& target,
                                 bool withVersions, const BackgroundJob::Progress& progress) {
  BackupRequest request{FullPath(kDataFolder), withVersions, target, progress};
  // An empty asTheyLie means a plain Data; when it is set but returns nullopt, the plain overload
  // runs too.
  std::optional<FilesAsTheyLie> lying = asTheyLie ? asTheyLie() : std::nullopt;
  BackupOutcome outcome =
      lying ? WriteBackup(files, SystemClock(), request, *lying) : WriteBackup(files, SystemClock(), request);
  using Outcome = BackupOperations::Written::Outcome;
  switch (outcome.status) {
    // The size is read back from the target on disk after writing.
    case BackupStatus::Written: return {Outcome::Written, SizeOf(files, target), ""};
    case BackupStatus::Cancelled: return {Outcome::Cancelled, 0, ""};
    case BackupStatus::Failed: return {Outcome::Failed, 0, ReasonOf(files, outcome.failedPath, outcome.error)};
  }
  // Reached only by a status outside the three cases, which gives an empty Written.
  return {};
}

// The check is the restore's reading: a whole backup leaves its files written beside
// Data, for Restore or Discard.
BackupOperations::Checked Check(FileAccess& files, const std::string& backup, const BackgroundJob::Progress& progress) {
  bool stopped = false;
  // The wrapper records the latest answer of the caller's progress, so a stop can be seen without
  // reading the outcome's status for it.
  RestoreRequest request{backup, FullPath(kDataFolder), ThisRunsStamps(), [&](std::uint64_t done, std::uint64_t total) {
                           stopped = !progress(done, total);
                           return !stopped;
                         }};
  RestoreOutcome prepared = PrepareRestore(files, request);
  BackupOperations::Checked checked;
  // A stop returns at once with only cancelled set, leaving the date and counts at their defaults.
  if (stopped) {
    checked.cancelled = true;
    return checked;
  }
  const BackupCheck& check = prepared.check;
  // Only the status Restored from PrepareRestore marks the backup as whole.
  checked.whole = prepared.status == RestoreStatus::Restored;
  const LocalTime& made = check.summary.date;
  // A summary date of 2026, 12, 18 at 3:04 gives "2026-12-18 03:04".
  checked.made = Format("%04d-%02d-%02d %02d:%02d", made.year, made.month, made.day, made.hour, made.minute);
  checked.entries = check.summary.entries;
  checked.contacts = check.summary.contacts;
  checked.events = check.summary.events;
  checked.versions = check.summary.versions;
  checked.failed = FailedFiles(check.faults);
  // A reason is set only for a failed check with no listed faults, since fault rows already
  // explain a refusal.
  if (!checked.whole && checked.failed.empty()) checked.reason = ReasonOf(files, prepared.failedPath, prepared.error);
  return checked;
}

BackupOperations::Restored Restore(FileAccess& files, const std::string& backup,
                                   const BackgroundJob::Progress& progress) {
  // Same request fields as the check, but the caller's progress passes straight through, so a stop
  // is not tracked separately here.
  RestoreOutcome outcome =
      FinishRestore(files, SystemClock(), {backup, FullPath(kDataFolder), ThisRunsStamps(), progress});
  switch (outcome.status) {
    case RestoreStatus::Restored: return {true, outcome.movedAside, ""};
    // A refusal gives the faults as text; Failed and NotSwapped both give the file and error.
    case RestoreStatus::Refused: return {false, "", FaultList(outcome.check.faults)};
    case RestoreStatus::Failed:
    case RestoreStatus::NotSwapped: return {false, "", ReasonOf(files, outcome.failedPath, outcome.error)};
  }
  return {};
}

BackupOperations::Verified Verify(FileAccess& files, const BackgroundJob::Progress& progress) {
  // Verify receives the readable view from ModelBackupOperations, while the other jobs use the
  // physical one.
  DataVerification verification = VerifyAllData(files, SystemClock(), FullPath(kDataFolder), progress);
  BackupOperations::Verified verified;
  for (const DataProblem& problem : verification.problems) {
    verified.damaged.push_back({ShownName(problem.name), DescribeDamage(problem.damage)});
  }
  verified.filesRead = verification.filesRead;
  verified.cancelled = verification.cancelled;
  return verified;
}

}  // namespace

// The single-view form passes the same FileAccess as both views and an empty asTheyLie, which
// makes the backup one of a plain Data.
BackupOperations ModelBackupOperations(FileAccess& files) { return ModelBackupOperations(files, files, {}); }

BackupOperations ModelBackupOperations(FileAccess& files, FileAccess& readable, AsTheyLieNow asTheyLie) {
  BackupOperations operations;
  operations.defaultName = DefaultBackupName;
  // The FileAccess objects are captured by reference, so they must outlive the returned
  // operations; asTheyLie is captured by value.
  operations.backUp = [&files, asTheyLie](const std::string& target, bool withVersions,
                                          const BackgroundJob::Progress& progress) {
    return BackUp(files, asTheyLie, target, withVersions, progress);
  };
  operations.check = [&files](const std::string& backup, const BackgroundJob::Progress& progress) {
    return Check(files, backup, progress);
  };
  operations.restore = [&files](const std::string& backup, const BackgroundJob::Progress& progress) {
    return Restore(files, backup, progress);
  };
  // Discard removes what a whole check wrote beside Data.
  operations.discard = [&files] { DiscardPreparedRestore(files, FullPath(kDataFolder)); };
  operations.verify = [&readable](const BackgroundJob::Progress& progress) { return Verify(readable, progress); };
  return operations;
}

}  // namespace folvane
