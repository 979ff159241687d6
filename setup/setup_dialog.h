#pragma once

#include <windows.h>

#include "framework/dialog.h"
#include "setup/installer.h"
#include "system/file_access.h"
#include "system/user_interface.h"

namespace folvane {

// The installer's one window: the target folder, changed only through the folder
// picker, and the install command. A successful install ends it with IDOK; after a
// refusal it stays open for another folder.
class CSetupDlg final : public Dialog {
 public:
  CSetupDlg(FileAccess& files, InstallerPlatform& platform, UserInterface& ui);

 protected:
  bool OnInit() override;
  bool OnCommand(int code, int id) override;
  void OnOK() override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  void PickFolder();

  FileAccess& files_;
  InstallerPlatform& platform_;
  UserInterface& ui_;
  HICON largeIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
};

}  // namespace folvane
