#pragma once

#include <windows.h>

#include <string>

// What the framework knows of the running program: its module, its name and its
// main window.
namespace folvane {

// The program file's full path.
std::wstring ProgramFilePath();

// The running program file's base name without extension: the title of every message
// box of the program (FOLVANE_PROGRAM_NAME of resources/product_identity.h for the
// installed program, "Setup" for the installer).
std::wstring ApplicationName();

// The window that owns the program's message boxes; null until the main window exists.
void SetMainWindow(HWND window);
HWND MainWindow();

}  // namespace folvane
