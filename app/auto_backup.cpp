/*
 * Names, rotates, schedules and records the automatic backup, and drives it through the backup
 * commands. The free functions keep no state: AutomaticBackupName and AutomaticBackupTime write
 * and read the marked file name, AutomaticBackupsToRemove picks what the rotation deletes,
 * AutoBackupDue decides from the state and the clock, and AutoBackupStateOf and
 * StoreAutoBackupState map the state to and from four settings keys. AutoBackup reads the settings
 * once when built. Tick then starts a quiet backup, and Ended records its outcome, writes the
 * settings and, after a success, deletes old backups. Choose changes or drops the folder, and
 * running_ and startedAt_ tie each Tick to its Ended.
 */
#include "app/auto_backup.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <tuple>
#include <utility>

#include "app/app_texts.h"
#include "backup/backup.h"
#include "notebook/calendar.h"
#include "system/codepage.h"
#include "system/file_names.h"
#include "system/format.h"

namespace folvane {
namespace {

// The settings keys of the state; StoreAutoBackupState erases each one whose value is absent
// rather than storing an empty value.
constexpr char kFolderKey[] = "AutoBackup.Folder";
constexpr char kVersionsKey[] = "AutoBackup.Versions";
constexpr char kLastRunKey[] = "AutoBackup.LastRun";
constexpr char kFailureKey[] = "AutoBackup.Failure";

constexpr std::string_view kZip = ".zip";
// What follows the model's name of a time, before ".zip".
std::string AutomaticMark() { return Cp936(app_texts::kAutomaticBackupMark); }

// The model's name up to its time: its name of any time, less the time's 13 characters.
std::string ModelPrefix() {
  // The date is arbitrary, since only the name's length matters. The name ends in 13 characters of
  // time ("YYYYMMDD-HHMM") plus ".zip", so cutting 17 characters leaves the fixed text before the
  // time.
  std::string name = DefaultBackupName({2000, 1, 1, 0, 0, 0});
  constexpr std::size_t kTimeAndZip = std::string_view("20000101-0000.zip").size();
  return name.substr(0, name.size() - kTimeAndZip);
}

// Reads exactly `digits` decimal digits starting at `at`. It fails when they run past the end or
// any byte is not a digit, so a sign, a space or a letter is refused. On failure `number` may hold
// a partial value, and callers discard it.
bool ReadNumber(std::string_view text, std::size_t at, std::size_t digits, int& number) {
  if (at + digits > text.size()) return false;
  number = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + (text[i] - '0');
  }
  return true;
}

// ReadNumber never yields a negative, so hour, minute and second need only an upper bound.
// DaysInMonth refuses days such as Feb 30 and needs the year for leap years.
bool IsRealTime(const LocalTime& t) {
  return t.year >= 1970 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= DaysInMonth(t.year, t.month) &&
         t.hour < 24 && t.minute < 60 && t.second < 60;
}

// The 19-character form that TimeOfText reads back, zero-padded so the field positions are fixed.
std::string TimeText(const LocalTime& t) {
  return Format("%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// "YYYY-MM-DD HH:MM:SS" and nothing else.
std::optional<LocalTime> TimeOfText(std::string_view text) {
  LocalTime t;
  // Separators are checked at fixed offsets before any digits are read. "2026-13-01 00:00:00"
  // passes this shape, but IsRealTime then refuses month 13.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  if (!ReadNumber(text, 0, 4, t.year) || !ReadNumber(text, 5, 2, t.month) || !ReadNumber(text, 8, 2, t.day) ||
      !ReadNumber(text, 11, 2, t.hour) || !ReadNumber(text, 14, 2, t.minute) || !ReadNumber(text, 17, 2, t.second))
    return std::nullopt;
  if (!IsRealTime(t)) return std::nullopt;
  return t;
}

// A folder may be a drive's root, "D:\\", which ends in its separator already.
std::string InFolder(const std::string& folder, const std::string& name) {
  // "D:\\" plus a name gives "D:\\name"; "D:\\B" plus a name gives "D:\\B\\name".
  if (!folder.empty() && IsPathSeparator(folder.back())) return folder + name;
  return folder + "\\" + name;
}

// A day number, used as a set key by the rotation: two times on the same date give the same key.
std::int64_t DayOf(const LocalTime& t) { return DayNumber(t.year, t.month, t.day); }

// An ISO week is known by its Monday.
std::int64_t WeekOf(const LocalTime& t) { return DayOf(t) - (DayOfWeek(t) + 6) % 7; }

// Compares field by field from year down to second, so the newest sorts last.
bool Earlier(const LocalTime& a, const LocalTime& b) {
  auto key = [](const LocalTime& t) { return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second); };
  return key(a) < key(b);
}

}  // namespace

// Drops the default name's ".zip" when present, then puts the mark before a new ".zip":
// "...-20261218-0345.zip" becomes "...-20261218-0345" followed by the mark and ".zip".
std::string AutomaticBackupName(const LocalTime& time) {
  std::string name = DefaultBackupName(time);
  if (name.ends_with(kZip)) name.resize(name.size() - kZip.size());
  return name + AutomaticMark() + std::string(kZip);
}

std::optional<LocalTime> AutomaticBackupTime(std::string_view name) {
  const std::string prefix = ModelPrefix();
  const std::string suffix = AutomaticMark() + std::string(kZip);
  constexpr std::size_t kTime = std::string_view("20000101-0000").size();
  // The exact length, the fixed text before the time and the case-sensitive ending must all match,
  // so the default name without the mark, ".ZIP" or a trailing ".txt" gives none.
  if (name.size() != prefix.size() + kTime + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix))
    return std::nullopt;
  std::string_view time = name.substr(prefix.size(), kTime);
  LocalTime t;
  // The time is "YYYYMMDD-HHMM" with its dash at offset 8. "2026121-80345" has the right length
  // but the dash in the wrong place, so it is refused.
  if (time[8] != '-' || !ReadNumber(time, 0, 4, t.year) || !ReadNumber(time, 4, 2, t.month) ||
      !ReadNumber(time, 6, 2, t.day) || !ReadNumber(time, 9, 2, t.hour) || !ReadNumber(time, 11, 2, t.minute))
    return std::nullopt;
  if (!IsRealTime(t)) return std::nullopt;
  return t;
}

// Only names that parse as automatic backups enter the list, so the user's own files are never
// returned.
std::vector<std::string> AutomaticBackupsToRemove(const std::vector<std::string>& names) {
  std::vector<std::pair<LocalTime, std::string>> backups;
  for (const std::string& name : names) {
    if (std::optional<LocalTime> time = AutomaticBackupTime(name)) backups.emplace_back(*time, name);
  }
  // Newest first, so the first backup met for any day or week is that day's or week's newest.
  std::sort(backups.begin(), backups.end(), [](const auto& a, const auto& b) { return Earlier(b.first, a.first); });
  std::set<std::int64_t> days;
  std::set<std::int64_t> weeks;
  std::vector<std::string> removed;
  for (const auto& [time, name] : backups) {
    bool kept = false;
    // Both checks run for every backup, so one kept as a daily also takes its week's place. In ten
    // days Dec 9–18, Dec 13 keeps the week of Dec 7, and Dec 11, 10 and 9 of that week then find
    // it taken and are removed. Once 7 days are held, no older backup is kept by day again.
    if (days.size() < kDailyBackupsKept && days.insert(DayOf(time)).second) kept = true;
    // Once 4 weeks are held, the only backups still kept are the newest of days already in the
    // first 7; anything older goes.
    if (weeks.size() < kWeeklyBackupsKept && weeks.insert(WeekOf(time)).second) kept = true;
    if (!kept) removed.push_back(name);
  }
  return removed;
}

// An empty lastRun maps to a tuple flagged false, so two empty ones compare equal; when present,
// seconds count too.
bool operator==(const AutoBackupState& a, const AutoBackupState& b) {
  auto key = [](const std::optional<LocalTime>& t) {
    return t ? std::tuple(true, t->year, t->month, t->day, t->hour, t->minute, t->second)
             : std::tuple(false, 0, 0, 0, 0, 0, 0);
  };
  return a.folder == b.folder && a.withVersions == b.withVersions && key(a.lastRun) == key(b.lastRun) &&
         a.failure == b.failure;
}

AutoBackupState AutoBackupStateOf(const Settings& settings) {
  AutoBackupState state;
  // Missing keys give an empty folder, no versions and no failure. Versions is on only for exactly
  // "1".
  state.folder = settings.Get(kFolderKey).value_or("");
  state.withVersions = settings.Get(kVersionsKey).value_or("") == "1";
  // A LastRun that does not parse, such as month 13, leaves lastRun empty, which makes a backup
  // due at once.
  if (std::optional<std::string> last = settings.Get(kLastRunKey)) state.lastRun = TimeOfText(*last);
  state.failure = settings.Get(kFailureKey).value_or("");
  return state;
}

void StoreAutoBackupState(const AutoBackupState& state, Settings& settings) {
  // Writes the key when `present`, else erases it, so settings keys other than these four stay as
  // they are.
  auto put = [&](const char* key, bool present, std::string value) {
    if (present) {
      settings.Set(key, std::move(value));
    } else {
      settings.Erase(key);
    }
  };
  put(kFolderKey, !state.folder.empty(), state.folder);
  // Versions is tied to the folder, so storing an empty state erases all four keys.
  put(kVersionsKey, !state.folder.empty(), state.withVersions ? "1" : "0");
  put(kLastRunKey, state.lastRun.has_value(), state.lastRun ? TimeText(*state.lastRun) : "");
  put(kFailureKey, !state.failure.empty(), state.failure);
}

std::uint32_t AwaySecondsOf(const Settings& settings) {
  std::optional<std::string> text = settings.Get("AutoBackup.AwaySeconds");
  int seconds = 0;
  // Only 1 to 5 digits are read, which rejects "", "-5", "5x" and an 11-digit figure and keeps the
  // int from overflowing. The range check then rejects 0 and 86401, and every rejection gives
  // kDefaultAwaySeconds.
  if (!text || text->empty() || text->size() > 5 || !ReadNumber(*text, 0, text->size(), seconds) || seconds < 1 ||
      seconds > 24 * 60 * 60)
    return kDefaultAwaySeconds;
  return static_cast<std::uint32_t>(seconds);
}

bool AutoBackupDue(const AutoBackupState& state, const LocalTime& now, bool idle) {
  // The order matters: no folder or a busy user is never due, even without a last run.
  if (state.folder.empty() || !idle) return false;
  if (!state.lastRun) return true;
  const std::int64_t since = MinutesBetween(*state.lastRun, now);
  // A clock set back before the last run gives a negative count and makes a backup due now rather
  // than waiting for the clock to catch up.
  if (since < 0) return true;
  // With last run 12-17 03:00, 12-18 02:59 is 1439 minutes (not due) and 03:00 is 1440 (due).
  // After a failure, 60 minutes suffice.
  return since >= (state.failure.empty() ? kMinutesBetweenBackups : kMinutesBeforeRetry);
}

std::string FolderOfPath(std::string_view path) {
  std::size_t last = std::string_view::npos;
  // Steps by whole characters, so the second byte of a double-byte character that equals a
  // backslash is never taken for a separator. The max with 1 keeps the loop moving if a length of
  // 0 comes back.
  for (std::size_t i = 0; i < path.size(); i += std::max<std::size_t>(1, Cp936CharacterLength(path, i))) {
    if (IsPathSeparator(path[i])) last = i;
  }
  if (last == std::string_view::npos) return "";
  // "D:\x.zip": the folder is the drive's root, which keeps its backslash.
  if (last == 2 && path[1] == ':') return std::string(path.substr(0, 3));
  // "D:\\B\\x.zip" gives "D:\\B", and "\\\\server\\share\\x.zip" gives "\\\\server\\share".
  return std::string(path.substr(0, last));
}

// The settings are read once here. state_ is built from settings_, which the header declares
// before it, so that member order must stay. All the referenced objects must outlive this one.
AutoBackup::AutoBackup(FileAccess& files, Clock& clock, UserInterface& ui, AutoBackupView& view,
                       BackupCommands& commands, std::string settingsPath)
    : files_(files),
      clock_(clock),
      ui_(ui),
      view_(view),
      commands_(commands),
      settingsPath_(std::move(settingsPath)),
      settings_(ReadSettings(files_, settingsPath_)),
      state_(AutoBackupStateOf(settings_)) {}

// Choosing the same folder again keeps its last run: the day's backup is not made twice.
void AutoBackup::Choose(const BackupTarget& target, bool automatic) {
  // Starting from a copy keeps lastRun and failure when the same folder is chosen again. A
  // different folder drops them, so a backup is due at once.
  AutoBackupState chosen = state_;
  if (automatic) {
    const std::string folder = FolderOfPath(target.path);
    if (folder != state_.folder) {
      chosen.lastRun.reset();
      chosen.failure.clear();
    }
    chosen.folder = folder;
    chosen.withVersions = target.withVersions;
  } else {
    // Unticked clears everything, lastRun and failure included, and storing an empty state erases
    // all four keys.
    chosen = {};
  }
  // Nothing is written when the choice changes nothing.
  if (chosen == state_) return;
  state_ = chosen;
  Store();
}

void AutoBackup::TellRememberedFailure() {
  if (state_.folder.empty() || state_.failure.empty()) return;
  // The remembered reason is put into the text as is; nothing is shown once no folder is set.
  ui_.Notice(Format(Cp936(app_texts::kAutoBackupFailedBefore).c_str(), state_.failure.c_str()));
}

void AutoBackup::Tick(bool idle) {
  // running_ stops a second start while this one's Ended has not come. Busy also waits for any
  // backup the user started.
  if (running_ || commands_.Busy() || !AutoBackupDue(state_, clock_.Now(), idle)) return;
  const LocalTime now = clock_.Now();
  // The name carries the start minute, so the file and lastRun agree on the time.
  const std::string target = InFolder(state_.folder, AutomaticBackupName(now));
  // BackUpQuietly's result says whether a job started; when none did, running_ stays false and a
  // later Tick tries again.
  running_ = commands_.BackUpQuietly({target, state_.withVersions},
                                     [this](const BackupOperations::Written& written) { Ended(written); });
  // lastRun takes the start time, not the end, so a day is measured from one start to the next.
  if (running_) startedAt_ = now;
}

void AutoBackup::Ended(const BackupOperations::Written& written) {
  // Cleared first, so a Tick after any outcome may start again.
  running_ = false;
  using Outcome = BackupOperations::Written::Outcome;
  // Only the program's end cancels a quiet backup, and then this never runs: the next
  // start makes the backup that did not finish.
  if (written.outcome == Outcome::Cancelled) return;
  // Set on failure as well, so the hour before a retry counts from this start.
  state_.lastRun = startedAt_;
  if (written.outcome == Outcome::Written) {
    state_.failure.clear();
    Store();
    // Rotation runs after the new backup is stored, so the file just written counts as the newest.
    RemoveOldBackups();
    return;
  }
  state_.failure = written.reason;
  Store();
  view_.ShowBackupBalloon(Format(Cp936(app_texts::kAutoBackupFailed).c_str(), written.reason.c_str()));
}

// A file that cannot be deleted now is deleted by a later run.
void AutoBackup::RemoveOldBackups() {
  std::vector<std::string> names;
  // Only plain files matching "*.zip" are listed; folders and links are skipped.
  // AutomaticBackupsToRemove then drops every name without the mark.
  for (const FolderItem& item : files_.List(InFolder(state_.folder, "*.zip"))) {
    if (!item.folder && !item.link) names.push_back(item.name);
  }
  for (const std::string& name : AutomaticBackupsToRemove(names)) files_.Delete(InFolder(state_.folder, name));
}

// A settings file that cannot be written is not worth a message of its own: the backup
// is tried again, and its failure told, at the next start.
void AutoBackup::Store() {
  // The whole settings, other keys included, are written back, so any key read at construction
  // survives.
  StoreAutoBackupState(state_, settings_);
  WriteSettings(files_, settingsPath_, settings_);
}

}  // namespace folvane
