#pragma once

#include <string>

#include "framework/dialog.h"
#include "system/file_access.h"
#include "system/user_interface.h"

namespace folvane {

// The login dialog: one masked field. However it is closed (OK, Cancel, Esc, the close
// box), the text typed so far is taken; the login gate decides what it is worth.
class PassWord final : public Dialog {
 public:
  PassWord();
  ~PassWord() override;

  // The text of the password field when the dialog closed, at most 63 bytes.
  std::string text;

 protected:
  void OnOK() override;
  void OnCancel() override;
};

// The login at start-up, before the Data folder and the main window exist: true when
// the program may go on.
bool RunLoginGate(FileAccess& files, UserInterface& ui);

}  // namespace folvane
