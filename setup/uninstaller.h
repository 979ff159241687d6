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
  // Data (and Tmp, the copies of its files) go too, after a question that names each
  // with its size; never in a silent uninstall.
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

// True when the folder holds this program's file, of any version: its version resource
// names the product and the program file (ProductName and OriginalFilename, from
// resources/product_identity.h). The registration can be changed by
// any program of the user, and a folder that it names may hold another program's Data
// or the user's own files: the uninstaller acts only on a folder that this test
// vouches for.
bool HoldsThisProgram(const std::string& folder, InstallerPlatform& platform);

// The program folder that an uninstall started from `ownPath` acts on: its own folder
// for Uninstall.exe, which an install put there; for any other file (Setup.exe
// /uninstall) the registered folder when it holds this program. Empty when there is
// no installed copy to remove.
std::string FolderToUninstall(const std::string& ownPath, InstallerPlatform& platform);

UninstallOutcome Uninstall(const UninstallRequest& request, FileAccess& files, InstallerPlatform& platform,
                           UserInterface& ui);

}  // namespace folvane
