#pragma once

#include "setup/installer.h"

namespace folvane {

// The installer's view of a real Windows machine: the Windows folder, the program image
// in this program's resources, the desktop folder, and shortcuts made by the shell.
class WindowsInstallerPlatform final : public InstallerPlatform {
 public:
  std::string WindowsFolder() override;
  std::string ProgramImage() override;
  std::string DesktopFolder() override;
  ProgramFileState StateOf(const std::string& path) override;
  bool CreateShortcut(const Shortcut& shortcut) override;
};

}  // namespace folvane
