#pragma once

// Who the product is, said once for both programs and their resource scripts. The
// macros serve the scripts (windres runs the C preprocessor over them) and the texts that
// join the name to other words; the code uses the constants below them.
//
// A copy of the program that is already installed, and its folder, are recognised by
// these names: changing one of them is changing what an older Setup.exe or Uninstall.exe
// finds.

#include "resources/resource_ids.h"

// The name the user sees: the main window's title, the shortcut, the version resource,
// the entry in the system's list of installed programs.
#define FOLVANE_DISPLAY_NAME "Vantrelle"
// The program file, whose base name titles every message box of the program.
#define FOLVANE_PROGRAM_NAME "Folvane"
#define FOLVANE_PROGRAM_FILE "Folvane.exe"
// The version the installer registers and a backup's manifest names; the version
// resource of the program file carries the same (resources/folvane.rc).
#define FOLVANE_VERSION "1.0.0"

#ifndef RC_INVOKED
namespace folvane::product {

inline constexpr char kDisplayName[] = FOLVANE_DISPLAY_NAME;
inline constexpr char kProgramName[] = FOLVANE_PROGRAM_NAME;
inline constexpr char kProgramFile[] = FOLVANE_PROGRAM_FILE;
inline constexpr char kShortcutFile[] = FOLVANE_DISPLAY_NAME ".lnk";
inline constexpr char kVersion[] = FOLVANE_VERSION;

// The protocol between Setup.exe and a running Folvane.exe, and between two starts of
// the program: the running one is found by its main window's title, hidden or not, and
// Setup asks it to quit by clicking its 完全退出 button, so that it runs its own guard of
// the opened files and its own goodbye.
inline constexpr wchar_t kMainWindowTitle[] = L"" FOLVANE_DISPLAY_NAME;
inline constexpr int kQuitButtonId = IDB_EXIT_COMPLETELY;

}  // namespace folvane::product
#endif
