#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/product_identity.h"

// The entry that lists the installed program among the user's programs, so that it can
// be removed from the system's settings. It lives under the current user's key only: the
// installer runs with the user's own rights and never asks for more.
namespace folvane {

// Below HKEY_CURRENT_USER.
inline constexpr char kRegistrationKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" FOLVANE_DISPLAY_NAME;

// The version the installer registers; the program file carries the same in its version
// resource (resources/folvane.rc).
inline constexpr char kProgramVersion[] = FOLVANE_VERSION;

inline constexpr char kUninstallerFileName[] = "Uninstall.exe";

enum class RegistryType { Text, Number };

struct RegistryValue {
  std::string name;
  RegistryType type = RegistryType::Text;
  std::string text;  // code page 936, for Text
  std::uint32_t number = 0;
  friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

// The values for a program installed in `programFolder` whose files take
// `installedBytes` together; the system shows the size in KiB, rounded up.
std::vector<RegistryValue> RegistrationValues(const std::string& programFolder, std::uint64_t installedBytes);

}  // namespace folvane
