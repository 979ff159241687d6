#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "setup/registration.h"
#include "system/file_access.h"
#include "system/user_interface.h"

// The installer's steps, in the order that makes a refusal change as little as possible:
// the Windows drive first, then the folders, then the program file and the uninstaller,
// then the shortcut, and last the registration, which promises that all the rest is there.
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

// What a program file says of itself in its version resource; empty texts when it has
// none.
struct ProgramNames {
  std::string productName;
  std::string originalFilename;
};

// What became of a request to the running program to quit.
enum class ProgramEnd { Ended, NotFound, StillRunning };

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

  // This installer's own file, which goes into the program folder as its uninstaller;
  // empty when it cannot be read.
  virtual std::string InstallerImage() = 0;
  // Writes the registration anew, replacing the values of an earlier install.
  virtual bool WriteRegistration(const std::vector<RegistryValue>& values) = 0;
  // True when no registration is left, also when there was none.
  virtual bool RemoveRegistration() = 0;
  // The program folder that the registration names; empty when there is none.
  virtual std::string RegisteredLocation() = 0;

  // Asks the running program to quit the way its own quit command does, with its own
  // questions, and waits until its process has ended or a person has had ample time to
  // answer them.
  virtual ProgramEnd EndRunningProgram() = 0;
  // The names in the version resource of a program file (code page 936).
  virtual ProgramNames ProgramNamesOf(const std::string& path) = 0;
  // The bytes of the files in a folder and its subfolders; none when there is no such
  // folder. A link, junction or mount point inside is not followed and counts nothing:
  // its removal takes only the link.
  virtual std::optional<std::uint64_t> FolderSize(const std::string& path) = 0;
  // Removes the uninstaller of the program folder, and the folder itself when nothing
  // else is left in it. The uninstaller that runs is removed once its process has ended.
  virtual void RemoveUninstaller(const std::string& programFolder) = 0;
};

enum class InstallOutcome {
  Installed,
  OnWindowsDrive,
  FolderRefused,
  ProgramNotWritten,
  ProgramInUse,
  ShortcutNotCreated,
  RegistrationNotWritten,
  // The user chose not to end the running program: nothing is said, nothing changed.
  Declined,
  ProgramNotEnded,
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
// deepest folder of the target that it reached. A running program is never replaced.
InstallOutcome Install(const std::string& targetFolder, FileAccess& files, InstallerPlatform& platform);

// Installs, and when the installed program runs, offers to end it first and installs once
// it has ended. Data and Tmp beside the program are never touched.
InstallOutcome InstallOverRunningProgram(const std::string& targetFolder, FileAccess& files,
                                         InstallerPlatform& platform, UserInterface& ui);

// The message that tells the user the outcome, code page 936; empty for Declined.
std::string MessageOf(InstallOutcome outcome);

}  // namespace folvane
