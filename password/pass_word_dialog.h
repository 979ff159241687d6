#pragma once

#include <string>

#include "framework/dialog.h"
#include "password/archive_keys.h"
#include "system/file_access.h"
#include "system/user_interface.h"

namespace folvane {

// The login dialog: one masked field. However it is closed (OK, Cancel, Esc, the close
// box), the text typed so far is taken; the login gate decides what it is worth.
// "忘记密码…" ends it as forgotten, with no text: the recovery code takes over. A plain
// archive has no recovery code, and its login no such button.
class PassWord final : public Dialog {
 public:
  explicit PassWord(bool offerRecovery = true);
  ~PassWord() override;

  // The text of the password field when the dialog closed, at most 63 bytes.
  std::string text;
  bool forgotten = false;

 protected:
  void OnOK() override;
  void OnCancel() override;
  bool OnInit() override;
  bool OnCommand(int code, int id) override;

 private:
  bool offerRecovery_;
};

// The login at start-up, before the main window exists: whether the program may go on,
// and the keys of an encrypted archive.
LoginResult RunLoginGate(FileAccess& files, UserInterface& ui);

}  // namespace folvane
