#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "setup/installer.h"

namespace folvane {

// The installer's view of a real Windows machine: the Windows folder, the program image
// in this program's resources, the desktop folder, shortcuts made by the shell, the
// registration under the current user's key, and the running program found by its
// window as its own second start finds it.
class WindowsInstallerPlatform final : public InstallerPlatform {
 public:
  std::string WindowsFolder() override;
  std::string ProgramImage() override;
  std::string DesktopFolder() override;
  ProgramFileState StateOf(const std::string& path) override;
  bool CreateShortcut(const Shortcut& shortcut) override;
  std::string InstallerImage() override;
  bool WriteRegistration(const std::vector<RegistryValue>& values) override;
  bool RemoveRegistration() override;
  std::string RegisteredLocation() override;
  ProgramEnd EndRunningProgram() override;
  ProgramNames ProgramNamesOf(const std::string& path) override;
  std::optional<std::uint64_t> FolderSize(const std::string& path) override;
  void RemoveUninstaller(const std::string& programFolder) override;
};

// The uninstaller's file cannot go while it runs: a copy of it in the temporary folder
// waits on the uninstaller's process through the handle it inherited, then removes
// `path` and its folder when that is empty. Returns the exit code of that copy.
int RemoveAfterExit(std::uint32_t processHandle, const std::wstring& path);

}  // namespace folvane
