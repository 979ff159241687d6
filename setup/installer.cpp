#include "setup/installer.h"

#include "resources/product_identity.h"
#include "setup/install_target.h"
#include "setup/setup_texts.h"
#include "system/codepage.h"
#include "system/file_writer.h"

namespace folvane {
namespace {

constexpr const char* kProgramFileName = "\\" FOLVANE_PROGRAM_FILE;

}  // namespace

ProgramWrite WriteProgramFile(FileAccess& files, InstallerPlatform& platform, const std::string& path,
                              const std::string& image) {
  if (image.empty()) return ProgramWrite::Failed;
  switch (platform.StateOf(path)) {
    case ProgramFileState::InUse: return ProgramWrite::InUse;
    case ProgramFileState::ReadOnly: return ProgramWrite::Failed;
    case ProgramFileState::Replaceable: break;
  }
  // Written beside the old program and put in its place in one step: a failed or short
  // write never leaves a damaged program where a working one was.
  if (!WriteFileReplacing(files, path, image).ok()) {
    return platform.StateOf(path) == ProgramFileState::InUse ? ProgramWrite::InUse : ProgramWrite::Failed;
  }
  return ProgramWrite::Written;
}

Shortcut ShortcutFor(const std::string& targetFolder, const std::string& desktopFolder) {
  Shortcut shortcut;
  shortcut.linkPath = desktopFolder + "\\" + product::kShortcutFile;
  shortcut.target = targetFolder + kProgramFileName;
  shortcut.description = product::kDisplayName;
  shortcut.workingDirectory = targetFolder;
  shortcut.iconPath = shortcut.target;
  shortcut.iconIndex = 0;
  return shortcut;
}

// The uninstaller is written after the program: should it fail, the program that was
// just written still runs, and the next install writes both again.
InstallOutcome Install(const std::string& targetFolder, FileAccess& files, InstallerPlatform& platform) {
  if (IsOnWindowsDrive(targetFolder, platform.WindowsFolder())) return InstallOutcome::OnWindowsDrive;
  if (!MakeTargetFolders(files, targetFolder)) return InstallOutcome::FolderRefused;
  std::string program = platform.ProgramImage();
  switch (WriteProgramFile(files, platform, targetFolder + kProgramFileName, program)) {
    case ProgramWrite::Failed: return InstallOutcome::ProgramNotWritten;
    case ProgramWrite::InUse: return InstallOutcome::ProgramInUse;
    case ProgramWrite::Written: break;
  }
  std::string uninstaller = platform.InstallerImage();
  if (WriteProgramFile(files, platform, targetFolder + "\\" + kUninstallerFileName, uninstaller) !=
      ProgramWrite::Written) {
    return InstallOutcome::ProgramNotWritten;
  }
  std::string desktop = platform.DesktopFolder();
  if (desktop.empty() || !platform.CreateShortcut(ShortcutFor(targetFolder, desktop))) {
    return InstallOutcome::ShortcutNotCreated;
  }
  if (!platform.WriteRegistration(RegistrationValues(targetFolder, program.size() + uninstaller.size()))) {
    return InstallOutcome::RegistrationNotWritten;
  }
  return InstallOutcome::Installed;
}

// Only a program that holds its file is asked to quit; when no program window answers,
// the file is held by something else and the second install says so.
InstallOutcome InstallOverRunningProgram(const std::string& targetFolder, FileAccess& files,
                                         InstallerPlatform& platform, UserInterface& ui) {
  InstallOutcome outcome = Install(targetFolder, files, platform);
  if (outcome != InstallOutcome::ProgramInUse) return outcome;
  if (ui.Ask(Buttons::YesNo, Cp936(setup_texts::kEndRunningProgramQuestion)) != Answer::Yes) {
    return InstallOutcome::Declined;
  }
  if (platform.EndRunningProgram() == ProgramEnd::StillRunning) return InstallOutcome::ProgramNotEnded;
  return Install(targetFolder, files, platform);
}

std::string MessageOf(InstallOutcome outcome) {
  switch (outcome) {
    case InstallOutcome::Installed: return Cp936(setup_texts::kInstalled);
    case InstallOutcome::OnWindowsDrive: return Cp936(setup_texts::kOnWindowsDrive);
    case InstallOutcome::FolderRefused: return Cp936(setup_texts::kFolderRefused);
    case InstallOutcome::ProgramInUse: return Cp936(setup_texts::kProgramInUse);
    case InstallOutcome::ProgramNotEnded: return Cp936(setup_texts::kProgramNotEnded);
    case InstallOutcome::Declined: return {};
    case InstallOutcome::ProgramNotWritten:
    case InstallOutcome::ShortcutNotCreated:
    case InstallOutcome::RegistrationNotWritten: break;
  }
  return Cp936(setup_texts::kInstallFailed);
}

}  // namespace folvane
