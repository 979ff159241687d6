#include "setup/uninstaller.h"

#include "setup/setup_texts.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/format.h"

namespace folvane {
namespace {

// A file that is not there counts as removed: an uninstall that stopped half-way, or a
// shortcut the user deleted, must not keep the rest from going.
bool RemoveFile(FileAccess& files, const std::string& path) {
  if (!files.Exists(path)) return true;
  files.MakeWritable(path);
  return files.Delete(path).ok();
}

class Messages {
 public:
  Messages(UserInterface& ui, bool silent) : ui_(ui), silent_(silent) {}
  void Show(const std::string& text) {
    if (!silent_) ui_.Notice(text);
  }

 private:
  UserInterface& ui_;
  bool silent_;
};

}  // namespace

UninstallOutcome Uninstall(const UninstallRequest& request, FileAccess& files, InstallerPlatform& platform,
                           UserInterface& ui) {
  const std::string& folder = request.programFolder;
  const std::string program = folder + "\\Folvane.exe";
  const std::string data = folder + "\\" + kDataFolder;
  const bool removeData = request.removeData && !request.silent;
  Messages messages(ui, request.silent);

  if (removeData && ui.Ask(Buttons::YesNoDefaultNo,
                           Format(Cp936(setup_texts::kRemoveDataQuestion).c_str(), data.c_str())) != Answer::Yes) {
    return UninstallOutcome::Declined;
  }
  if (platform.StateOf(program) == ProgramFileState::InUse) {
    if (request.silent) return UninstallOutcome::ProgramRunning;
    if (platform.EndRunningProgram() == ProgramEnd::StillRunning) {
      messages.Show(Cp936(setup_texts::kProgramNotEnded));
      return UninstallOutcome::ProgramNotEnded;
    }
  }
  if (!RemoveFile(files, program)) {
    messages.Show(Format(Cp936(setup_texts::kFileNotRemoved).c_str(), program.c_str()));
    return UninstallOutcome::ProgramNotRemoved;
  }
  std::string desktop = platform.DesktopFolder();
  if (!desktop.empty()) {
    std::string link = ShortcutFor(folder, desktop).linkPath;
    if (!RemoveFile(files, link)) {
      messages.Show(Format(Cp936(setup_texts::kFileNotRemoved).c_str(), link.c_str()));
      return UninstallOutcome::ShortcutNotRemoved;
    }
  }
  if (!platform.RemoveRegistration()) {
    messages.Show(Cp936(setup_texts::kRegistrationNotRemoved));
    return UninstallOutcome::RegistrationNotRemoved;
  }

  UninstallOutcome outcome = UninstallOutcome::Uninstalled;
  if (removeData) {
    // Tmp holds copies of the data's files opened for editing: they go with it.
    bool removed = files.RemoveTree(data).ok() && files.RemoveTree(folder + "\\" + kCopiesFolder).ok();
    if (!removed) outcome = UninstallOutcome::DataNotRemoved;
  }
  platform.RemoveUninstaller(folder);

  if (outcome == UninstallOutcome::DataNotRemoved) {
    messages.Show(Format(Cp936(setup_texts::kDataNotRemoved).c_str(), data.c_str()));
  } else if (!removeData && files.Exists(data)) {
    messages.Show(Format(Cp936(setup_texts::kUninstalledDataKept).c_str(), data.c_str()));
  } else {
    messages.Show(Cp936(setup_texts::kUninstalled));
  }
  return outcome;
}

}  // namespace folvane
