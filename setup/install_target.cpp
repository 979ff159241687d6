#include "setup/install_target.h"

#include "resources/product_identity.h"
#include "system/codepage.h"

namespace folvane {
namespace {

constexpr std::string_view kProgramFolderName = product::kProgramName;

bool EndsWithBackslash(std::string_view path) {
  bool last = false;
  for (std::size_t at = 0; at < path.size(); at += Cp936CharacterLength(path, at)) {
    last = Cp936CharacterLength(path, at) == 1 && path[at] == '\\';
  }
  return last;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

std::string ProgramFolderInPicked(std::string_view picked) {
  std::string folder(picked);
  if (!EndsWithBackslash(folder)) folder += '\\';
  folder += kProgramFolderName;
  return folder;
}

TargetPath SplitTargetPath(std::string_view target) {
  TargetPath split;
  std::string* part = &split.root;
  for (std::size_t at = 0; at < target.size();) {
    std::size_t length = Cp936CharacterLength(target, at);
    if (length == 1 && target[at] == '\\') {
      part = &split.folders.emplace_back();
    } else {
      part->append(target.substr(at, length));
    }
    at += length;
  }
  return split;
}

bool IsOnWindowsDrive(std::string_view target, std::string_view windowsFolder) {
  return EqualsFoldingAsciiCase(SplitTargetPath(target).root, windowsFolder.substr(0, 2));
}

// The topmost folder is named from the root, so that the root's own current folder
// (a drive keeps one of its own) does not matter; the others are named from the folder
// entered just before. A folder that exists already, or a file in its place, cannot be
// made; entering a file fails, and the walk stops there.
bool MakeTargetFolders(FileSystem& fileSystem, std::string_view target) {
  TargetPath path = SplitTargetPath(target);
  if (!fileSystem.SetWorkingDirectory(path.root)) return false;
  bool topmost = true;
  for (const std::string& folder : path.folders) {
    std::string name = topmost ? path.root + "\\" + folder : folder;
    topmost = false;
    fileSystem.CreateFolder(name);
    if (!fileSystem.SetWorkingDirectory(name)) break;
    if (!EndsWith(fileSystem.WorkingDirectory(), folder)) break;
  }
  return EqualsFoldingAsciiCase(fileSystem.WorkingDirectory(), target);
}

}  // namespace folvane
