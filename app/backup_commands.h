#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/background_job.h"
#include "system/clock.h"
#include "system/user_interface.h"

namespace folvane {

// A file of a backup or of Data and what is wrong with it, code page 936.
struct DamagedFile {
  std::string name;
  std::string problem;
};

// What the commands of the whole archive need of the backup's model, each run on the
// job's thread. The progress answers false once the user has cancelled.
struct BackupOperations {
  struct Written {
    enum class Outcome { Written, Cancelled, Failed } outcome = Outcome::Failed;
    std::uint64_t size = 0;
    std::string reason;  // why it failed
  };
  struct Checked {
    // The backup passed its check: when it was made ("YYYY-MM-DD HH:MM") and what it
    // holds.
    bool whole = false;
    std::string made;
    std::uint64_t entries = 0;
    std::uint64_t contacts = 0;
    std::uint64_t events = 0;
    std::uint64_t versions = 0;
    // The backup is of an encrypted archive: its entries are not told apart without its
    // keys, so they are not counted.
    bool encrypted = false;
    // Otherwise the files that failed, or why the backup could not be read at all.
    std::vector<DamagedFile> failed;
    std::string reason;
    // The user stopped it: nothing to say.
    bool cancelled = false;
  };
  struct Restored {
    bool restored = false;
    std::string movedTo;  // where the Data before went
    std::string reason;   // why nothing was touched
  };
  struct Verified {
    std::vector<DamagedFile> damaged;
    // Files read in all, the damaged ones included.
    std::uint64_t filesRead = 0;
    // The user stopped it: no report.
    bool cancelled = false;
  };

  std::function<std::string(const LocalTime& now)> defaultName;
  std::function<Written(const std::string& target, bool withVersions, const BackgroundJob::Progress&)> backUp;
  // The check of a backup to restore writes its files beside Data as it reads them; the
  // restore then only puts them in place, and discard throws them away.
  std::function<Checked(const std::string& backup, const BackgroundJob::Progress&)> check;
  std::function<Restored(const std::string& backup, const BackgroundJob::Progress&)> restore;
  std::function<void()> discard;
  std::function<Verified(const BackgroundJob::Progress&)> verify;
};

// What the backup's file and options were.
struct BackupTarget {
  std::string path;
  bool withVersions = false;
};

// The windows of the whole archive's commands: the dialogs, the progress window and
// the report, and the rest of the program's hold on Data around a restore.
class BackupView {
 public:
  virtual ~BackupView() = default;

  // The backup's options, then the save dialog with the default name; none when either
  // was cancelled.
  virtual std::optional<BackupTarget> ChooseBackupTarget(const std::string& defaultName) = 0;
  // The open dialog of a backup file; none when cancelled.
  virtual std::optional<std::string> ChooseBackupToRestore() = 0;
  // The progress window with what runs; a cancellable one has a button that calls
  // BackupCommands::Cancel. A blocking one keeps the user from the rest of the program
  // until it closes.
  virtual void OpenProgress(const std::string& text, bool cancellable, bool blocking) = 0;
  virtual void ShowProgress(std::uint64_t done, std::uint64_t total) = 0;
  virtual void CloseProgress() = 0;
  // Before a restore: everything that holds what it read from Data lets go of it as
  // closing it would, its changes written (the open entry, the address book, the
  // notebook). False when it cannot now; it has said why.
  virtual bool LetGoOfData() = 0;
  // After a restore, whether it replaced Data or not: what was let go is read again.
  virtual void ReadDataAgain() = 0;
  // The one window of the verification's report.
  virtual void ShowVerification(const std::string& summary, const std::vector<DamagedFile>& damaged) = 0;
};

// The three commands of the whole archive: its backup into one file, the restore of
// Data from such a file, and the verification of every data file. The work runs on a
// thread of its own, one job at a time; the rest of the program stays usable meanwhile,
// except during the restore itself.
class BackupCommands {
 public:
  BackupCommands(UserInterface& ui, Clock& clock, BackupView& view, BackupOperations operations,
                 BackgroundJob::Post post);

  void BackUpAll();
  void RestoreFromBackup();
  void VerifyAll();
  // A backup without a dialog, a progress window or a message, for the automatic
  // backup: `ended` gets what came of it. False, and nothing starts, while a job runs.
  bool BackUpQuietly(const BackupTarget& target, std::function<void(const BackupOperations::Written&)> ended);
  // The progress window's cancel.
  void Cancel() { job_.Cancel(); }

  bool Busy() const { return job_.Running() || restoring_; }
  // From the user's Yes to the restore until Data has been read again.
  bool Restoring() const { return restoring_; }

 private:
  // True, with the message, while a job runs.
  bool RefusedWhileBusy(bool askingForBackup);
  void BackupEnded(const BackupTarget& target, const BackupOperations::Written& written);
  void CheckEnded(const std::string& backup, const BackupOperations::Checked& checked);
  void RestoreEnded(const BackupOperations::Restored& restored);
  void VerifyEnded(const BackupOperations::Verified& verified);
  BackgroundJob::ShowProgress Progress();

  UserInterface& ui_;
  Clock& clock_;
  BackupView& view_;
  BackupOperations operations_;
  // Whether the job that runs is a backup: a second one is refused with its own words.
  bool backingUp_ = false;
  bool restoring_ = false;
  // Last: its thread ends before anything it reports to goes.
  BackgroundJob job_;
};

// The counts of what a backup holds, those above zero, in natural Chinese
// ("3 个条目、2 个联系人、1 件记事").
std::string ContentsText(std::uint64_t entries, std::uint64_t contacts, std::uint64_t events, std::uint64_t versions);

}  // namespace folvane
