#include "setup/registration.h"

namespace folvane {
namespace {

RegistryValue Text(const char* name, std::string text) { return {name, RegistryType::Text, std::move(text), 0}; }

RegistryValue Number(const char* name, std::uint32_t number) { return {name, RegistryType::Number, {}, number}; }

}  // namespace

// The uninstaller is quoted because the folder may hold spaces; the quiet form is what
// the system runs to remove the program without questions.
std::vector<RegistryValue> RegistrationValues(const std::string& programFolder, std::uint64_t installedBytes) {
  std::string uninstaller = "\"" + programFolder + "\\" + kUninstallerFileName + "\"";
  std::uint64_t kibibytes = (installedBytes + 1023) / 1024;
  return {
      Text("DisplayName", product::kDisplayName),
      Text("DisplayIcon", programFolder + "\\" + product::kProgramFile),
      Text("DisplayVersion", kProgramVersion),
      Text("Publisher", product::kDisplayName),
      Text("InstallLocation", programFolder),
      Text("UninstallString", uninstaller),
      Text("QuietUninstallString", uninstaller + " /S"),
      Number("NoModify", 1),
      Number("NoRepair", 1),
      Number("EstimatedSize", static_cast<std::uint32_t>(kibibytes > UINT32_MAX ? UINT32_MAX : kibibytes)),
  };
}

}  // namespace folvane
