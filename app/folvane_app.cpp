#include "app/folvane_app.h"

#include <windows.h>

#include <commctrl.h>

#include "app/main_window.h"
#include "app/start_dialog.h"
#include "catalogue/interrupted_recycling.h"
#include "framework/application.h"
#include "framework/message_box.h"
#include "password/pass_word_dialog.h"
#include "resources/product_identity.h"
#include "system/archive_layout.h"
#include "system/file_access.h"
#include "system/program_folder.h"
#include "system/win32/wide_text.h"

namespace folvane {

bool CFolvaneApp::InitInstance() {
  if (BringRunningInstanceForward()) return false;

  Start splash;
  splash.Run(nullptr);

  FileAccess& fileSystem = SystemFileAccess();
  SetProgramFolder(FolderOfProgramFile(Narrow(ProgramFilePath())));
  fileSystem.SetWorkingDirectory(ProgramFolder());

  MessageBoxInterface ui;
  if (!RunLoginGate(fileSystem, ui)) return false;

  fileSystem.CreateFolder(kDataFolder);
  // Before anything lists Data: an entry whose delete did not finish is back in it.
  RepairInterruptedRecycling(fileSystem, ui);

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // Restart support of the kind "restart only": the system may start the program again
  // after an update or a crash.
  RegisterApplicationRestart(nullptr, 0);

  CFolvaneDlg mainWindow(fileSystem, ui);
  mainWindow.Run(nullptr);
  SetMainWindow(nullptr);
  return false;
}

// A running program is found by its main window's title, hidden windows included; it is
// brought forward with whatever dialog it shows, and this process ends silently.
bool CFolvaneApp::BringRunningInstanceForward() {
  HWND running = FindWindowW(nullptr, product::kMainWindowTitle);
  if (!running) return false;
  HWND popup = GetLastActivePopup(running);
  if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
  ShowWindow(running, SW_SHOWNORMAL);
  SetForegroundWindow(popup);
  return true;
}

}  // namespace folvane
