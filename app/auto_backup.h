#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/backup_commands.h"
#include "system/clock.h"
#include "system/file_access.h"
#include "system/settings_file.h"

// The daily backup into a folder the user chose once in the backup's dialog: when it is
// due, the names it writes, which of them it keeps, and what it remembers in the
// settings file (where it goes, when it last ran, why it last failed).
namespace folvane {

// The model's name of a backup at that time, marked as automatic before ".zip", so that
// the rotation tells its own files from those the user wrote into the same folder.
std::string AutomaticBackupName(const LocalTime& time);
// The time in an automatic backup's name; none for any other name.
std::optional<LocalTime> AutomaticBackupTime(std::string_view name);

inline constexpr int kDailyBackupsKept = 7;
inline constexpr int kWeeklyBackupsKept = 4;

// Of the names in the backup's folder, the automatic backups to delete: every one but
// the newest of each of the newest 7 days, and the newest of each of the newest 4 ISO
// weeks (Monday to Sunday). Any other name is never among them.
std::vector<std::string> AutomaticBackupsToRemove(const std::vector<std::string>& names);

// What the settings file says of the automatic backup.
struct AutoBackupState {
  // Code page 936; empty when there is no automatic backup.
  std::string folder;
  bool withVersions = false;
  // The last run, whether it succeeded or not.
  std::optional<LocalTime> lastRun;
  // Why the last run failed; empty once one has succeeded.
  std::string failure;
};
bool operator==(const AutoBackupState& a, const AutoBackupState& b);

AutoBackupState AutoBackupStateOf(const Settings& settings);
void StoreAutoBackupState(const AutoBackupState& state, Settings& settings);

// How long the user must have left the machine alone before a backup starts, from the
// settings file's AutoBackup.AwaySeconds (1 to a day), two minutes without it: long
// enough that a pause to read is not taken for absence, short enough that any break is.
inline constexpr std::uint32_t kDefaultAwaySeconds = 2 * 60;
std::uint32_t AwaySecondsOf(const Settings& settings);

// A failed run is tried again after an hour: the folder may have been a disk that was
// away for a while. A clock set back before the last run makes one due at once.
inline constexpr int kMinutesBetweenBackups = 24 * 60;
inline constexpr int kMinutesBeforeRetry = 60;
bool AutoBackupDue(const AutoBackupState& state, const LocalTime& now, bool idle);

// The folder of a chosen backup file, code page 936 (a trail byte may be a backslash).
std::string FolderOfPath(std::string_view path);

// Where the automatic backup tells of a failure: the notification icon's balloon while
// the program runs, a message at the start for a failure it remembers.
class AutoBackupView {
 public:
  virtual ~AutoBackupView() = default;
  virtual void ShowBackupBalloon(const std::string& text) = 0;
};

// The one owner of the automatic backup's settings while the program runs.
class AutoBackup {
 public:
  AutoBackup(FileAccess& files, Clock& clock, UserInterface& ui, AutoBackupView& view, BackupCommands& commands,
             std::string settingsPath);

  const AutoBackupState& State() const { return state_; }
  std::uint32_t AwaySeconds() const { return AwaySecondsOf(settings_); }
  // The backup's dialog: ticked, the chosen file's folder becomes the automatic
  // backup's; unticked, the automatic backup stops.
  void Choose(const BackupTarget& target, bool automatic);
  // Once, after the start: the failure the last run left, if any.
  void TellRememberedFailure();
  // Now and then from the window: starts a backup when one is due and the user is away.
  void Tick(bool idle);

 private:
  void Ended(const BackupOperations::Written& written);
  void RemoveOldBackups();
  void Store();

  FileAccess& files_;
  Clock& clock_;
  UserInterface& ui_;
  AutoBackupView& view_;
  BackupCommands& commands_;
  std::string settingsPath_;
  Settings settings_;
  AutoBackupState state_;
  bool running_ = false;
  LocalTime startedAt_;
};

}  // namespace folvane
