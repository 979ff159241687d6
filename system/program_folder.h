#pragma once

#include <string>
#include <string_view>

#include "system/file_system.h"
#include "system/user_interface.h"

// Every data file is addressed relative to the working directory, which must always be
// the program's folder. ProgramFolder is fixed once at start-up; RestoreProgramFolder
// puts the working directory back to it before data files are touched.
namespace folvane {

// The folder that holds a program file: its full path up to, not including, the last
// backslash; the empty text when the path has none. A program in a drive's root gives
// the drive alone ("D:").
std::string FolderOfProgramFile(std::string_view programPath);

// Set once during start-up, before the main window exists.
void SetProgramFolder(std::string folder);
const std::string& ProgramFolder();

// Compares the working directory with ProgramFolder byte for byte (no case, separator
// or short-name normalisation), shows "Hit" when they differ, and in every case sets
// the working directory to ProgramFolder.
void RestoreProgramFolder(FileSystem& fileSystem, UserInterface& ui);

}  // namespace folvane
