#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "system/file_access.h"
#include "system/settings_file.h"

// After how many minutes with the main window hidden an encrypted archive locks itself,
// kept in the settings file beside Data (docs/formats/settings.md): it is this
// installation's habit, not part of the archive.
namespace folvane {

inline constexpr char kAutoLockMinutesKey[] = "Lock.AutoMinutes";
inline constexpr int kDefaultAutoLockMinutes = 15;
// Four digits in the field: about a week.
inline constexpr int kMaxAutoLockMinutes = 9999;

// 0 means never. Absent, or anything but 1 to 4 digits: the default.
int AutoLockMinutes(const Settings& settings);
void SetAutoLockMinutes(Settings& settings, int minutes);

// The figure typed into the field: 1 to 4 digits, leading zeros allowed; none otherwise.
std::optional<int> ParseAutoLockMinutes(std::string_view typed);

// The settings file of the program folder.
std::string SettingsPathOfProgram();
int ReadAutoLockMinutes(FileAccess& files);
// Only the one key changes; the file's other settings stay as they are.
FileStatus WriteAutoLockMinutes(FileAccess& files, int minutes);

}  // namespace folvane
