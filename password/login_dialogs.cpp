/*
 * Implements the recovery-code and new-password dialogs, and MakeLoginDialogs, which wraps them
 * and the PassWord login dialog in three callables. Each callable builds its dialog on the spot,
 * runs it modally under owner, and moves the typed text out before the dialog's destructor wipes
 * its own member.
 */
#include "password/login_dialogs.h"

#include <utility>

#include "password/pass_word_dialog.h"
#include "password/password_field.h"
#include "password/password_texts.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/crypto.h"

namespace folvane {
namespace {

constexpr int kRecoveryCodeCharacters = 40;

}  // namespace

RecoveryCodeEntry::RecoveryCodeEntry() : Dialog(IDD_ENTER_RECOVERY_CODE) {}

RecoveryCodeEntry::~RecoveryCodeEntry() { WipeString(code); }

bool RecoveryCodeEntry::OnInit() {
  // EM_LIMITTEXT caps what the keyboard can enter at 40 characters.
  SendItem(IDE_RECOVERY_CODE_TYPED, EM_LIMITTEXT, kRecoveryCodeCharacters);
  return true;
}

void RecoveryCodeEntry::OnOK() {
  code = TakePasswordField(Handle(), IDE_RECOVERY_CODE_TYPED);
  End(IDOK);
}

NewPasswordEntry::NewPasswordEntry(UserInterface& ui) : Dialog(IDD_NEW_PASSWORD), ui_(ui) {}

NewPasswordEntry::~NewPasswordEntry() { WipeString(password); }

void NewPasswordEntry::OnOK() {
  std::string typed = TakePasswordField(Handle(), IDE_NEW_PASSWORD);
  std::string repeated = TakePasswordField(Handle(), IDE_REPEAT_PASSWORD);
  // Empty is checked before the repeat. On either refusal End is not called, so the dialog stays
  // open for another try.
  if (typed.empty()) {
    ui_.Notice(Cp936(password_texts::kEmptyNewPassword));
  } else if (typed != repeated) {
    ui_.Notice(Cp936(password_texts::kRepeatDiffers));
  } else {
    password = std::move(typed);
    End(IDOK);
  }
  WipeString(typed);
  WipeString(repeated);
}

LoginDialogs MakeLoginDialogs(UserInterface& ui, HWND owner, bool offerRecovery) {
  LoginDialogs dialogs;
  dialogs.login = [owner, offerRecovery] {
    PassWord dialog(offerRecovery);
    dialog.Run(owner);
    return LoginAnswer{std::move(dialog.text), dialog.forgotten};
  };
  dialogs.recoveryCode = [owner]() -> std::optional<std::string> {
    RecoveryCodeEntry dialog;
    if (dialog.Run(owner) != IDOK) return std::nullopt;
    return std::move(dialog.code);
  };
  // ui is captured by reference, so it must outlive the returned LoginDialogs.
  dialogs.newPassword = [&ui, owner]() -> std::optional<std::string> {
    NewPasswordEntry dialog(ui);
    if (dialog.Run(owner) != IDOK) return std::nullopt;
    return std::move(dialog.password);
  };
  return dialogs;
}

}  // namespace folvane
