/*
 * Runs the three archive commands as dialogs, one background job per step and a message at the
 * end. Each command checks Busy first, asks the view for its file, opens the progress window and
 * starts a job. The job's work calls one operation on the job's thread and returns an end that
 * runs one of the Ended methods on the owner's thread, which closes the window and reports. A
 * restore is two jobs in a row: the check's end asks the user and, after a Yes and once Data is
 * let go, starts the restore. backingUp_ only picks the words of a refusal; restoring_ also keeps
 * Busy true from the restore's start until Data is read again.
 */
#include "app/backup_commands.h"

#include <utility>

#include "app/app_texts.h"
#include "system/codepage.h"
#include "system/format.h"

namespace folvane {
namespace {

// The size of a backup as a person reads it, with the exact count of bytes beside it
// once it is more than a few.
std::string SizeText(std::uint64_t size) {
  // The exact count goes to the printf-style Format as unsigned long long.
  const auto bytes = static_cast<unsigned long long>(size);
  if (size < 1024) return Format(Cp936(app_texts::kSizeBytes).c_str(), bytes);
  const char* units[] = {"KB", "MB", "GB", "TB"};
  // Divides by 1024 until the figure is below 1024 or the unit is TB. For example, 5 * 1024 * 1024
  // + 512 = 5243392 bytes gives 5120.5 KB, which is still 1024 or more, so it becomes about 5.0005
  // with unit 1, MB.
  double scaled = static_cast<double>(size) / 1024;
  int unit = 0;
  while (scaled >= 1024 && unit < 3) {
    scaled /= 1024;
    ++unit;
  }
  return Format(Cp936(app_texts::kSizeScaled).c_str(), scaled, units[unit], bytes);
}

// Each file starts with a line break, so the list can follow the refusal's text directly; an empty
// vector gives an empty string.
std::string DamagedList(const std::vector<DamagedFile>& files) {
  std::string list;
  for (const DamagedFile& file : files)
    list += "\r\n" + file.name + Cp936(app_texts::kNameProblemSeparator) + file.problem;
  return list;
}

}  // namespace

std::string ContentsText(std::uint64_t entries, std::uint64_t contacts, std::uint64_t events, std::uint64_t versions) {
  // The counts in the order they are named. A zero is skipped along with its separator, so 1, 0,
  // 5, 7 gives entries, events and versions with two separators.
  const std::pair<std::uint64_t, const char*> counts[] = {{entries, app_texts::kCountEntries},
                                                          {contacts, app_texts::kCountContacts},
                                                          {events, app_texts::kCountEvents},
                                                          {versions, app_texts::kCountVersions}};
  std::string text;
  for (auto [count, format] : counts) {
    if (count == 0) continue;
    if (!text.empty()) text += Cp936(app_texts::kListSeparator);
    text += Format(Cp936(format).c_str(), static_cast<unsigned long long>(count));
  }
  // With all four at zero, the result is the text for an empty backup rather than an empty string.
  return text.empty() ? Cp936(app_texts::kNothingInBackup) : text;
}

BackupCommands::BackupCommands(UserInterface& ui, Clock& clock, BackupView& view, BackupOperations operations,
                               BackgroundJob::Post post)
    : ui_(ui), clock_(clock), view_(view), operations_(std::move(operations)), job_(std::move(post)) {}

// Busy also counts restoring_, which is still set while RestoreEnded reads Data again after the
// job has stopped running.
bool BackupCommands::RefusedWhileBusy(bool askingForBackup) {
  if (!Busy()) return false;
  // A restore takes precedence. A backup gets its own words only when a backup was asked for, so a
  // restore or verification asked for during a backup gets the general text.
  const char* why = restoring_                      ? app_texts::kRestoreRunning
                    : backingUp_ && askingForBackup ? app_texts::kBackupRunning
                                                    : app_texts::kOtherJobRunning;
  ui_.Notice(Cp936(why));
  return true;
}

BackgroundJob::ShowProgress BackupCommands::Progress() {
  return [this](std::uint64_t done, std::uint64_t total) { view_.ShowProgress(done, total); };
}

void BackupCommands::BackUpAll() {
  if (RefusedWhileBusy(true)) return;
  // The default name comes from the clock's current time. The target is copied into the work, so
  // it outlives the optional.
  std::optional<BackupTarget> target = view_.ChooseBackupTarget(operations_.defaultName(clock_.Now()));
  if (!target) return;
  // Set before Start, so a second BackUpAll made while this one runs is refused with the backup's
  // own words; BackupEnded clears it.
  backingUp_ = true;
  view_.OpenProgress(Cp936(app_texts::kBackingUp), true, false);
  job_.Start(
      [this, target = *target](const BackgroundJob::Progress& progress) -> std::function<void()> {
        BackupOperations::Written written = operations_.backUp(target.path, target.withVersions, progress);
        return [this, target, written] { BackupEnded(target, written); };
      },
      Progress());
}

bool BackupCommands::BackUpQuietly(const BackupTarget& target,
                                   std::function<void(const BackupOperations::Written&)> ended) {
  if (Busy()) return false;
  backingUp_ = true;
  // The progress is an empty function, so reports cost a posted task but show nothing. The end
  // clears backingUp_ and calls ended, with no window to close and no message.
  return job_.Start(
      [this, target, ended = std::move(ended)](const BackgroundJob::Progress& progress) -> std::function<void()> {
        BackupOperations::Written written = operations_.backUp(target.path, target.withVersions, progress);
        return [this, ended, written] {
          backingUp_ = false;
          ended(written);
        };
      },
      [](std::uint64_t, std::uint64_t) {});
}

void BackupCommands::BackupEnded(const BackupTarget& target, const BackupOperations::Written& written) {
  backingUp_ = false;
  view_.CloseProgress();
  switch (written.outcome) {
    case BackupOperations::Written::Outcome::Written:
      ui_.Notice(Format(Cp936(app_texts::kBackupDone).c_str(), target.path.c_str(), SizeText(written.size).c_str()));
      break;
    case BackupOperations::Written::Outcome::Cancelled: ui_.Notice(Cp936(app_texts::kBackupCancelled)); break;
    case BackupOperations::Written::Outcome::Failed:
      ui_.Notice(Format(Cp936(app_texts::kBackupFailed).c_str(), written.reason.c_str()));
      break;
  }
}

// Nothing is let go, and nothing touched, before the backup has passed its check and
// the user has said yes to what it holds.
void BackupCommands::RestoreFromBackup() {
  if (RefusedWhileBusy(false)) return;
  std::optional<std::string> backup = view_.ChooseBackupToRestore();
  if (!backup) return;
  view_.OpenProgress(Cp936(app_texts::kCheckingBackup), true, false);
  job_.Start(
      [this, backup = *backup](const BackgroundJob::Progress& progress) -> std::function<void()> {
        BackupOperations::Checked checked = operations_.check(backup, progress);
        // This end runs only after Running() has turned false, which is what lets CheckEnded start
        // the restore as a second job.
        return [this, backup, checked] { CheckEnded(backup, checked); };
      },
      Progress());
}

void BackupCommands::CheckEnded(const std::string& backup, const BackupOperations::Checked& checked) {
  view_.CloseProgress();
  if (checked.cancelled) return;
  if (!checked.whole) {
    // With no named files, the reason stands on its own line after the refusal; otherwise the list
    // of damaged files follows it.
    std::string why = checked.failed.empty() ? "\r\n" + checked.reason : DamagedList(checked.failed);
    ui_.Notice(Cp936(app_texts::kBackupRefused) + why);
    return;
  }
  std::string contents = ContentsText(checked.entries, checked.contacts, checked.events, checked.versions);
  if (checked.encrypted) {
    // Entries of an encrypted backup are not counted, so only the other three decide. Contacts 2
    // and events 1 get wrapped in the encrypted wording; all three at zero give the encrypted
    // wording alone.
    contents = checked.contacts + checked.events + checked.versions == 0
                   ? Cp936(app_texts::kEncryptedContents)
                   : Format(Cp936(app_texts::kEncryptedContentsWith).c_str(), contents.c_str());
  }
  std::string question = Format(Cp936(app_texts::kRestoreQuestion).c_str(), checked.made.c_str(), contents.c_str());
  // LetGoOfData is asked only after a Yes. A No, or a refusal to let go, throws away what the
  // check wrote beside Data.
  if (ui_.Ask(Buttons::YesNo, question) != Answer::Yes || !view_.LetGoOfData()) {
    if (operations_.discard) operations_.discard();
    return;
  }
  // Cleared only at the end of RestoreEnded, so Busy stays true through the restore and the reread
  // of Data.
  restoring_ = true;
  // The restore window cannot be cancelled and keeps the user from the rest of the program until
  // CloseProgress.
  view_.OpenProgress(Cp936(app_texts::kRestoring), false, true);
  job_.Start(
      [this, backup](const BackgroundJob::Progress& progress) -> std::function<void()> {
        BackupOperations::Restored restored = operations_.restore(backup, progress);
        return [this, restored] { RestoreEnded(restored); };
      },
      Progress());
}

// Data is read again also when the restore touched nothing: it was let go all the same.
void BackupCommands::RestoreEnded(const BackupOperations::Restored& restored) {
  view_.CloseProgress();
  // Runs while restoring_ is still true, so commands asked for meanwhile are refused as during the
  // restore.
  view_.ReadDataAgain();
  restoring_ = false;
  if (restored.restored) {
    ui_.Notice(Format(Cp936(app_texts::kRestoreDone).c_str(), restored.movedTo.c_str()));
  } else {
    ui_.Notice(Format(Cp936(app_texts::kRestoreFailed).c_str(), restored.reason.c_str()));
  }
}

void BackupCommands::VerifyAll() {
  if (RefusedWhileBusy(false)) return;
  view_.OpenProgress(Cp936(app_texts::kVerifying), true, false);
  job_.Start(
      [this](const BackgroundJob::Progress& progress) -> std::function<void()> {
        BackupOperations::Verified verified = operations_.verify(progress);
        return [this, verified] { VerifyEnded(verified); };
      },
      Progress());
}

void BackupCommands::VerifyEnded(const BackupOperations::Verified& verified) {
  view_.CloseProgress();
  if (verified.cancelled) return;
  std::string summary;
  // Damage takes precedence over the file count: 2 damaged files out of 4 read reports 2.
  if (!verified.damaged.empty()) {
    summary = Format(Cp936(app_texts::kVerifiedDamaged).c_str(), static_cast<int>(verified.damaged.size()));
  } else if (verified.filesRead == 0) {
    summary = Cp936(app_texts::kVerifiedNothing);
  } else {
    summary = Format(Cp936(app_texts::kVerifiedWhole).c_str(), static_cast<unsigned long long>(verified.filesRead));
  }
  view_.ShowVerification(summary, verified.damaged);
}

}  // namespace folvane
