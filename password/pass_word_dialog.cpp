#include "password/pass_word_dialog.h"

#include <utility>

#include "password/login_gate.h"
#include "password/password_field.h"
#include "resources/resource_ids.h"
#include "system/crypto.h"

namespace folvane {

PassWord::PassWord() : Dialog(IDD_PASSWORD) {}

PassWord::~PassWord() { WipeString(text); }

void PassWord::OnOK() {
  text = TakePasswordField(Handle(), IDE_LOGIN_PASSWORD);
  End(IDOK);
}

void PassWord::OnCancel() {
  text = TakePasswordField(Handle(), IDE_LOGIN_PASSWORD);
  End(IDCANCEL);
}

bool RunLoginGate(FileAccess& files, UserInterface& ui) {
  return PassLoginGate(files, ui, [] {
    PassWord dialog;
    dialog.Run(nullptr);
    return std::move(dialog.text);
  });
}

}  // namespace folvane
