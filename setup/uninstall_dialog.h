#pragma once

#include <windows.h>

#include <string>

#include "framework/dialog.h"
#include "setup/installer.h"
#include "setup/uninstaller.h"
#include "system/file_access.h"
#include "system/user_interface.h"

namespace folvane {

// The uninstaller's one question: the folder that goes, and whether the data goes too
// (off unless the user ticks it). After a No to removing the data it stays open.
class CUninstallDlg final : public Dialog {
 public:
  CUninstallDlg(std::string programFolder, FileAccess& files, InstallerPlatform& platform, UserInterface& ui);

  // Declined until the uninstall ran; the dialog ends with IDOK when it succeeded.
  UninstallOutcome Outcome() const { return outcome_; }

 protected:
  bool OnInit() override;
  void OnOK() override;

 private:
  std::string programFolder_;
  FileAccess& files_;
  InstallerPlatform& platform_;
  UserInterface& ui_;
  UninstallOutcome outcome_ = UninstallOutcome::Declined;
};

}  // namespace folvane
