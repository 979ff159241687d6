#pragma once

#include <string>

#include "framework/dialog.h"
#include "password/archive_keys.h"
#include "system/user_interface.h"

namespace folvane {

// "使用恢复码": the code as the user typed it, at most 40 characters (the code with its
// dashes and a few spaces); the login makes it canonical.
class RecoveryCodeEntry final : public Dialog {
 public:
  RecoveryCodeEntry();
  ~RecoveryCodeEntry() override;

  // After OK.
  std::string code;

 protected:
  bool OnInit() override;
  void OnOK() override;
};

// The new password after the recovery code: typed twice, refused when empty or when the
// repetition differs, with the messages of the change-password dialog.
class NewPasswordEntry final : public Dialog {
 public:
  explicit NewPasswordEntry(UserInterface& ui);
  ~NewPasswordEntry() override;

  // After OK; the caller wipes it once used.
  std::string password;

 protected:
  void OnOK() override;

 private:
  UserInterface& ui_;
};

// The login's three dialogs, owned by owner (none at start-up); without offerRecovery
// (a plain archive) the login has no "忘记密码…".
LoginDialogs MakeLoginDialogs(UserInterface& ui, HWND owner, bool offerRecovery = true);

}  // namespace folvane
