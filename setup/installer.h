#pragma once

#include <string>

#include "system/file_access.h"

// The installer's steps, in the order that makes a refusal change as little as possible:
// the Windows drive first, then the folders, then the program file, then the shortcut.
namespace folvane {

// The desktop shortcut that starts the installed program.
struct Shortcut {
  std::string linkPath;
  std::string target;
  std::string arguments;
  std::string description;
  std::string workingDirectory;
  std::string iconPath;
  int iconIndex = 0;
};

// How an existing program file stands before it is replaced.
enum class ProgramFileState { Replaceable, ReadOnly, InUse };

// What the installer needs from the machine besides its files. Paths are code page 936.
class InstallerPlatform {
 public:
  virtual ~InstallerPlatform() = default;
  virtual std::string WindowsFolder() = 0;
  // The program file that the installer carries; empty when it is missing.
  virtual std::string ProgramImage() = 0;
  // The user's desktop folder; empty when there is none.
  virtual std::string DesktopFolder() = 0;
  // A missing file is Replaceable. InUse means another process holds the file, as the
  // system does while the installed program runs.
  virtual ProgramFileState StateOf(const std::string& path) = 0;
  virtual bool CreateShortcut(const Shortcut& shortcut) = 0;
};

enum class InstallOutcome {
  Installed,
  OnWindowsDrive,
  FolderRefused,
  ProgramNotWritten,
  ProgramInUse,
  ShortcutNotCreated,
};

enum class ProgramWrite { Written, Failed, InUse };

// Writes the program image as `path`: the bytes go into a file beside it, reach the disk,
// and only then take the place of the old file in one step. Whatever fails, the old file
// stays as it was and the file beside it is removed.
ProgramWrite WriteProgramFile(FileAccess& files, InstallerPlatform& platform, const std::string& path,
                              const std::string& image);

// The desktop shortcut for a program installed in `targetFolder`.
Shortcut ShortcutFor(const std::string& targetFolder, const std::string& desktopFolder);

// Installs the program into the target folder. Leaves the working directory in the
// deepest folder of the target that it reached.
InstallOutcome Install(const std::string& targetFolder, FileAccess& files, InstallerPlatform& platform);

// The message that tells the user the outcome, code page 936.
std::string MessageOf(InstallOutcome outcome);

}  // namespace folvane
