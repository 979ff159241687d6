#pragma once

#include <string>

#include "setup/installer.h"
#include "system/file_access.h"
#include "system/user_interface.h"

// The uninstaller's steps, in the order that never leaves a half-removed program: the
// running program is ended first, the program file goes before its shortcut, the
// registration after both, so that a step that fails stops with everything after it
// still in place and the uninstall can be run again from the system's list. The user's
// data goes last, and only when asked for.
namespace folvane {

struct UninstallRequest {
  std::string programFolder;
  // Data (and Tmp, the copies of its files) go too; never in a silent uninstall.
  bool removeData = false;
  // No question and no message: a running program makes the uninstall fail.
  bool silent = false;
};

enum class UninstallOutcome {
  Uninstalled,
  // The user answered No to removing the data: nothing changed.
  Declined,
  ProgramRunning,
  ProgramNotEnded,
  ProgramNotRemoved,
  ShortcutNotRemoved,
  RegistrationNotRemoved,
  DataNotRemoved,
};

UninstallOutcome Uninstall(const UninstallRequest& request, FileAccess& files, InstallerPlatform& platform,
                           UserInterface& ui);

}  // namespace folvane
