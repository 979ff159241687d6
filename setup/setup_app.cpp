#include "setup/setup_app.h"

#include <windows.h>

#include <commctrl.h>

#include "framework/application.h"
#include "framework/message_box.h"
#include "setup/installer_platform_win32.h"
#include "setup/setup_dialog.h"
#include "system/file_access.h"

namespace folvane {

bool CSetupApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);

  WindowsInstallerPlatform platform;
  MessageBoxInterface ui;
  CSetupDlg dialog(SystemFileAccess(), platform, ui);
  dialog.Run(nullptr);
  SetMainWindow(nullptr);
  return false;
}

}  // namespace folvane
