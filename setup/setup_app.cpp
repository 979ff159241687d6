/*
 * Decides from the running file's name and its switches what this start of the program does. It
 * either waits for a process and removes an uninstaller, or uninstalls silently or through the
 * uninstall dialog, or shows the install dialog. Each path sets exitCode_, which main returns
 * after InitInstance.
 */
#include "setup/setup_app.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "framework/application.h"
#include "framework/message_box.h"
#include "setup/installer_platform_win32.h"
#include "setup/setup_command_line.h"
#include "setup/setup_dialog.h"
#include "setup/setup_texts.h"
#include "setup/uninstall_dialog.h"
#include "setup/uninstaller.h"
#include "system/codepage.h"
#include "system/file_access.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

// Skips argv[0], the program's own path, so that the parser sees only switches. If the system
// cannot split the command line, the list is empty and the mode comes from the file name alone.
std::vector<std::string> Arguments() {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!words) return arguments;
  for (int at = 1; at < count; ++at) arguments.push_back(Narrow(words[at]));
  LocalFree(words);
  return arguments;
}

// With no backslash, the whole path counts as the file name.
std::wstring FileNameOf(const std::wstring& path) {
  std::size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool CSetupApp::InitInstance() {
  std::wstring ownPath = ProgramFilePath();
  SetupCommand command = ParseSetupCommand(Narrow(FileNameOf(ownPath)), Arguments());
  // The removal after exit is handled before the common controls are set up, because it shows no
  // window.
  if (command.mode == SetupMode::RemoveAfterExit) {
    exitCode_ = RemoveAfterExit(command.processHandle, Widen(command.path));
    return false;
  }

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  // An uninstall reports 0 or 1 through exitCode_; the install path leaves it at 0 even when the
  // user quits.
  if (command.mode == SetupMode::Uninstall) {
    exitCode_ = Uninstall(command.silent);
    return false;
  }
  WindowsInstallerPlatform platform;
  MessageBoxInterface ui;
  CSetupDlg dialog(SystemFileAccess(), platform, ui);
  dialog.Run(nullptr);
  // Clears the main window that the dialog's OnInit set, since that window has closed.
  SetMainWindow(nullptr);
  return false;
}

// Uninstall.exe removes the program of its own folder; Setup.exe /uninstall the one
// that the registration names, when that folder holds the program.
int CSetupApp::Uninstall(bool silent) {
  WindowsInstallerPlatform platform;
  MessageBoxInterface ui;
  // Uninstall.exe takes its own folder; any other name takes the registered folder, but only if
  // that folder holds the program. Otherwise the result is empty.
  std::string folder = FolderToUninstall(Narrow(ProgramFilePath()), platform);
  if (folder.empty()) {
    if (!silent) ui.Notice(Cp936(setup_texts::kNotInstalled));
    return 1;
  }
  if (silent) {
    // The silent request has data removal off and silent on. Uninstall would also turn data
    // removal off for a silent request.
    UninstallRequest request{folder, false, true};
    // Only a full Uninstalled gives 0. DataNotRemoved and the other failures give 1.
    return folvane::Uninstall(request, SystemFileAccess(), platform, ui) == UninstallOutcome::Uninstalled ? 0 : 1;
  }
  CUninstallDlg dialog(folder, SystemFileAccess(), platform, ui);
  dialog.Run(nullptr);
  SetMainWindow(nullptr);
  return dialog.Outcome() == UninstallOutcome::Uninstalled ? 0 : 1;
}

}  // namespace folvane
