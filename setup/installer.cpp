#include "setup/installer.h"

#include "setup/install_target.h"
#include "setup/setup_texts.h"
#include "system/codepage.h"

namespace folvane {
namespace {

constexpr const char* kProgramFileName = "\\Folvane.exe";
constexpr const char* kShortcutFileName = "\\Vantrelle.lnk";
constexpr const char* kShortcutDescription = "Vantrelle";
// The new program file is written under this name beside the old one.
constexpr const char* kNewFileSuffix = ".new";

FileStatus WriteWhole(FileAccess& files, const std::string& path, const std::string& bytes) {
  FileResult<std::unique_ptr<File>> created = files.CreateForWriting(path);
  if (!created.ok()) return created.error();
  File& file = *created.value();
  FileStatus status = file.Write(bytes.data(), bytes.size());
  if (status.ok()) status = file.Flush();
  FileStatus closed = file.Close();
  return status.ok() ? closed : status;
}

}  // namespace

ProgramWrite WriteProgramFile(FileAccess& files, InstallerPlatform& platform, const std::string& path,
                              const std::string& image) {
  if (image.empty()) return ProgramWrite::Failed;
  switch (platform.StateOf(path)) {
    case ProgramFileState::InUse: return ProgramWrite::InUse;
    case ProgramFileState::ReadOnly: return ProgramWrite::Failed;
    case ProgramFileState::Replaceable: break;
  }
  std::string newFile = path + kNewFileSuffix;
  if (!WriteWhole(files, newFile, image).ok()) {
    files.Delete(newFile);
    return ProgramWrite::Failed;
  }
  if (!files.Replace(newFile, path).ok()) {
    files.Delete(newFile);
    return platform.StateOf(path) == ProgramFileState::InUse ? ProgramWrite::InUse : ProgramWrite::Failed;
  }
  return ProgramWrite::Written;
}

Shortcut ShortcutFor(const std::string& targetFolder, const std::string& desktopFolder) {
  Shortcut shortcut;
  shortcut.linkPath = desktopFolder + kShortcutFileName;
  shortcut.target = targetFolder + kProgramFileName;
  shortcut.description = kShortcutDescription;
  shortcut.workingDirectory = targetFolder;
  shortcut.iconPath = shortcut.target;
  shortcut.iconIndex = 0;
  return shortcut;
}

InstallOutcome Install(const std::string& targetFolder, FileAccess& files, InstallerPlatform& platform) {
  if (IsOnWindowsDrive(targetFolder, platform.WindowsFolder())) return InstallOutcome::OnWindowsDrive;
  if (!MakeTargetFolders(files, targetFolder)) return InstallOutcome::FolderRefused;
  switch (WriteProgramFile(files, platform, targetFolder + kProgramFileName, platform.ProgramImage())) {
    case ProgramWrite::Failed: return InstallOutcome::ProgramNotWritten;
    case ProgramWrite::InUse: return InstallOutcome::ProgramInUse;
    case ProgramWrite::Written: break;
  }
  std::string desktop = platform.DesktopFolder();
  if (desktop.empty() || !platform.CreateShortcut(ShortcutFor(targetFolder, desktop))) {
    return InstallOutcome::ShortcutNotCreated;
  }
  return InstallOutcome::Installed;
}

std::string MessageOf(InstallOutcome outcome) {
  switch (outcome) {
    case InstallOutcome::Installed: return Cp936(setup_texts::kInstalled);
    case InstallOutcome::OnWindowsDrive: return Cp936(setup_texts::kOnWindowsDrive);
    case InstallOutcome::FolderRefused: return Cp936(setup_texts::kFolderRefused);
    case InstallOutcome::ProgramInUse: return Cp936(setup_texts::kProgramInUse);
    case InstallOutcome::ProgramNotWritten:
    case InstallOutcome::ShortcutNotCreated: break;
  }
  return Cp936(setup_texts::kInstallFailed);
}

}  // namespace folvane
