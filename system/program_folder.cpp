#include "system/program_folder.h"

#include <utility>

#include "system/codepage.h"

namespace folvane {
namespace {

std::string& ProgramFolderText() {
  static std::string folder;
  return folder;
}

}  // namespace

// Walks the path character by character: the second byte of a double-byte character
// may be 0x5C, which is no separator.
std::string FolderOfProgramFile(std::string_view programPath) {
  std::size_t lastSlash = std::string_view::npos;
  for (std::size_t i = 0; i < programPath.size(); i += Cp936CharacterLength(programPath, i)) {
    if (programPath[i] == '\\') lastSlash = i;
  }
  if (lastSlash == std::string_view::npos) return {};
  return std::string(programPath.substr(0, lastSlash));
}

void SetProgramFolder(std::string folder) { ProgramFolderText() = std::move(folder); }

const std::string& ProgramFolder() { return ProgramFolderText(); }

void RestoreProgramFolder(FileSystem& fileSystem, UserInterface& ui) {
  if (fileSystem.WorkingDirectory() != ProgramFolder()) ui.Notice("Hit");
  fileSystem.SetWorkingDirectory(ProgramFolder());
}

}  // namespace folvane
