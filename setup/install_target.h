#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "system/file_system.h"

// The target folder of the installer: how a picked folder becomes the target, which
// targets are refused, and how its folders are made. Paths are code page 936 bytes with
// backslashes; every rule walks them character by character, because the second byte of
// a double-byte character may equal a backslash or an ASCII letter.
namespace folvane {

// The folder the program goes into when the user picked `picked`: the program's own
// folder inside it. "E:\Apps" gives "E:\Apps\Folvane", the root "E:\" gives "E:\Folvane".
std::string ProgramFolderInPicked(std::string_view picked);

// A target split at its backslashes: the root before the first one ("D:"), then the
// folder names from the top down.
struct TargetPath {
  std::string root;
  std::vector<std::string> folders;
};
TargetPath SplitTargetPath(std::string_view target);

// True when the target lies on the drive that holds the Windows folder, whatever the
// letter case: the program is never installed next to the system.
bool IsOnWindowsDrive(std::string_view target, std::string_view windowsFolder);

// Makes the missing folders of the target from the top down, entering each one, and
// stops at the first that cannot be made or entered. The folders made before stay.
// True when the working directory is the target afterwards.
bool MakeTargetFolders(FileSystem& fileSystem, std::string_view target);

}  // namespace folvane
