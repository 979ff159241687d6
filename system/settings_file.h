#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "system/file_access.h"

// The program's own settings: a small text file of key=value lines, code page 936
// (docs/formats/settings.md). It lives in the program folder beside Data, not inside it:
// what it holds belongs to this installation (where this computer backs up to, what
// went wrong there), while Data is what a backup carries to another computer and what a
// restore replaces whole. A setting kept in Data would travel with a backup and be
// thrown away by a restore.
namespace folvane {

inline constexpr char kSettingsFile[] = "Settings.txt";
// A longer file is not the program's: it is read as if it were not there.
inline constexpr std::size_t kMaxSettingsBytes = 64 * 1024;
inline constexpr std::size_t kMaxSettingsKeyBytes = 64;

// ASCII letters, digits and '.', 1 to kMaxSettingsKeyBytes of them.
bool IsSettingsKey(std::string_view key);

// The values in the order of the file; a key once. Keys the program does not know are
// kept and written back, so that a later version's settings survive an earlier one.
class Settings {
 public:
  std::optional<std::string> Get(std::string_view key) const;
  // False, and nothing changes, for a key that IsSettingsKey refuses.
  bool Set(std::string_view key, std::string value);
  void Erase(std::string_view key);
  const std::vector<std::pair<std::string, std::string>>& Values() const { return values_; }
  friend bool operator==(const Settings&, const Settings&) = default;

 private:
  std::vector<std::pair<std::string, std::string>> values_;
};

// A line that is not a key, '=' and a value of known escapes is passed over; of a key
// given twice the last value counts.
Settings ParseSettings(std::string_view bytes);
std::string EncodeSettings(const Settings& settings);

// A file that is missing, unreadable or too long reads as no settings.
Settings ReadSettings(FileAccess& files, const std::string& path);
// Crash-safe: the old file stays whole until the new one replaces it.
FileStatus WriteSettings(FileAccess& files, const std::string& path, const Settings& settings);

}  // namespace folvane
