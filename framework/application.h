#pragma once

#include <windows.h>

#include <string>

// What the framework knows of the running program: its module, its name and its
// main window.
namespace folvane {

// The program file's full path.
std::wstring ProgramFilePath();

// The program file's base name without extension ("Folvane" for Folvane.exe): the
// title of every message box of the program.
std::wstring ApplicationName();

// The window that owns the program's message boxes; null until the main window exists.
void SetMainWindow(HWND window);
HWND MainWindow();

}  // namespace folvane
