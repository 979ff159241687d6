/*
 * Reads and writes the auto-lock minutes kept in the settings file of the program folder. Stored
 * or typed text counts only as one to four ASCII digits, so 0 to 9999; anything else reads as the
 * default. Setting clamps the value to 0..kMaxAutoLockMinutes, and writing reads the file, sets
 * this key and writes the result back.
 */
#include "password/auto_lock_setting.h"

#include "system/program_folder.h"

namespace folvane {

std::optional<int> ParseAutoLockMinutes(std::string_view typed) {
  // "0042" gives 42, while "12345" and "-5" are refused; the four-digit limit keeps the sum far
  // inside int.
  if (typed.empty() || typed.size() > 4) return std::nullopt;
  int minutes = 0;
  for (char c : typed) {
    if (c < '0' || c > '9') return std::nullopt;
    minutes = minutes * 10 + (c - '0');
  }
  return minutes;
}

int AutoLockMinutes(const Settings& settings) {
  std::optional<std::string> value = settings.Get(kAutoLockMinutesKey);
  if (!value) return kDefaultAutoLockMinutes;
  return ParseAutoLockMinutes(*value).value_or(kDefaultAutoLockMinutes);
}

void SetAutoLockMinutes(Settings& settings, int minutes) {
  if (minutes < 0) minutes = 0;
  if (minutes > kMaxAutoLockMinutes) minutes = kMaxAutoLockMinutes;
  settings.Set(kAutoLockMinutesKey, std::to_string(minutes));
}

std::string SettingsPathOfProgram() { return ProgramFolder() + "\\" + kSettingsFile; }

int ReadAutoLockMinutes(FileAccess& files) { return AutoLockMinutes(ReadSettings(files, SettingsPathOfProgram())); }

FileStatus WriteAutoLockMinutes(FileAccess& files, int minutes) {
  const std::string path = SettingsPathOfProgram();
  Settings settings = ReadSettings(files, path);
  SetAutoLockMinutes(settings, minutes);
  return WriteSettings(files, path, settings);
}

}  // namespace folvane
