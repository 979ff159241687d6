/*
 * Removes an installed program from its folder. The order is: the data question, ending a running
 * program, then removing the program file, the desktop shortcut, the registration, the data and
 * copies folders when asked, and last the uninstaller. A failure before the registration is gone
 * stops at once with its own outcome. A data folder that will not go still counts as uninstalled,
 * but with DataNotRemoved. A silent request never asks, never removes data and shows no message.
 */
#include "setup/uninstaller.h"

#include <iterator>
#include <optional>
#include <vector>

#include "resources/product_identity.h"
#include "setup/registration.h"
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
  // Making the file writable first lets a read-only file be deleted.
  files.MakeWritable(path);
  return files.Delete(path).ok();
}

// Drops every message when the request is silent, so that each step can report without checking
// the mode.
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

// Whole tenths, cut rather than rounded, so that a size never shows more than it is.
std::string SizeText(std::uint64_t bytes) {
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
  // Below 1 KiB the exact byte count is shown.
  if (bytes < 1024)
    return Format("%llu %s", static_cast<unsigned long long>(bytes), Cp936(setup_texts::kBytes).c_str());
  std::uint64_t unit = 1024;
  std::size_t at = 0;
  // The loop climbs one unit while the value in the next one would be at least 1, and stops at TB.
  // For example, 1536 bytes stay in KB since 1536 / 1024 = 1.
  while (at + 1 < std::size(kUnits) && bytes / unit >= 1024) {
    unit *= 1024;
    ++at;
  }
  // For 1536 bytes: 1 * 10 + 512 * 10 / 1024 = 15, shown as "1.5 KB".
  std::uint64_t tenths = bytes / unit * 10 + bytes % unit * 10 / unit;
  return Format("%llu.%llu %s", static_cast<unsigned long long>(tenths / 10),
                static_cast<unsigned long long>(tenths % 10), kUnits[at]);
}

// One line for each of the folders that are there, with its size; empty when neither
// is.
std::string FoldersThatGo(const std::vector<std::string>& folders, InstallerPlatform& platform) {
  std::string lines;
  for (const std::string& folder : folders) {
    std::optional<std::uint64_t> size = platform.FolderSize(folder);
    // FolderSize gives no value for a folder that is not there, so it gets no line.
    if (!size) continue;
    if (!lines.empty()) lines += "\n";
    lines += Format(Cp936(setup_texts::kFolderWithSize).c_str(), folder.c_str(), SizeText(*size).c_str());
  }
  return lines;
}

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// Both the product name and the original file name in the program file's version names must match;
// a file with no version names fails.
bool HoldsThisProgram(const std::string& folder, InstallerPlatform& platform) {
  ProgramNames names = platform.ProgramNamesOf(folder + "\\" + product::kProgramFile);
  return names.productName == product::kDisplayName &&
         EqualsFoldingAsciiCase(names.originalFilename, product::kProgramFile);
}

// An uninstaller takes its own folder without checking it, or an empty folder if the path has no
// backslash. Any other file takes the registered location only when that folder holds this
// program; otherwise it returns empty, meaning nothing is installed.
std::string FolderToUninstall(const std::string& ownPath, InstallerPlatform& platform) {
  std::size_t slash = ownPath.find_last_of('\\');
  std::string ownName = slash == std::string::npos ? ownPath : ownPath.substr(slash + 1);
  if (EqualsFoldingAsciiCase(ownName, kUninstallerFileName)) return FolderOf(ownPath);
  std::string registered = platform.RegisteredLocation();
  if (registered.empty() || !HoldsThisProgram(registered, platform)) return {};
  return registered;
}

UninstallOutcome Uninstall(const UninstallRequest& request, FileAccess& files, InstallerPlatform& platform,
                           UserInterface& ui) {
  const std::string& folder = request.programFolder;
  const std::string program = folder + "\\" + product::kProgramFile;
  const std::string data = folder + "\\" + kDataFolder;
  const std::string copies = folder + "\\" + kCopiesFolder;
  // Silent requests never remove data, whatever they ask.
  const bool removeData = request.removeData && !request.silent;
  Messages messages(ui, request.silent);

  // Asks before anything changes, so a No leaves everything in place. When neither folder is
  // there, no question is asked.
  if (removeData) {
    std::string going = FoldersThatGo({data, copies}, platform);
    if (!going.empty() && ui.Ask(Buttons::YesNoDefaultNo, Format(Cp936(setup_texts::kRemoveDataQuestion).c_str(),
                                                                 going.c_str())) != Answer::Yes) {
      return UninstallOutcome::Declined;
    }
  }
  // A silent uninstall never ends the running program; it gives up with ProgramRunning.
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
  // An empty desktop folder skips the shortcut step.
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

  // Tmp holds copies of the data's files opened for editing: they go with it.
  std::string notRemoved;
  // Copies are tried only after the data folder went. notRemoved names the first folder that
  // failed.
  if (removeData) {
    if (!files.RemoveTree(data).ok()) {
      notRemoved = data;
    } else if (!files.RemoveTree(copies).ok()) {
      notRemoved = copies;
    }
  }
  UninstallOutcome outcome = notRemoved.empty() ? UninstallOutcome::Uninstalled : UninstallOutcome::DataNotRemoved;
  // The uninstaller is removed after both Uninstalled and DataNotRemoved.
  platform.RemoveUninstaller(folder);

  if (outcome == UninstallOutcome::DataNotRemoved) {
    messages.Show(Format(Cp936(setup_texts::kDataNotRemoved).c_str(), notRemoved.c_str()));
  } else if (!removeData && files.Exists(data)) {
    messages.Show(Format(Cp936(setup_texts::kUninstalledDataKept).c_str(), data.c_str()));
  } else {
    messages.Show(Cp936(setup_texts::kUninstalled));
  }
  return outcome;
}

}  // namespace folvane
