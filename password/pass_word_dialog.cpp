/*
 * Implements the PassWord login dialog and RunLoginGate. RunLoginGate runs the archive login with
 * dialogs that have no owner window, and offers recovery only when the data folder holds an
 * encrypted archive.
 */
#include "password/pass_word_dialog.h"

#include "password/login_dialogs.h"
#include "password/password_field.h"
#include "resources/resource_ids.h"
#include "system/archive_layout.h"
#include "system/crypto.h"
#include "vault/key_header.h"

namespace folvane {

PassWord::PassWord(bool offerRecovery) : Dialog(IDD_PASSWORD), offerRecovery_(offerRecovery) {}

PassWord::~PassWord() { WipeString(text); }

void PassWord::OnOK() {
  text = TakePasswordField(Handle(), IDE_LOGIN_PASSWORD);
  End(IDOK);
}

void PassWord::OnCancel() {
  text = TakePasswordField(Handle(), IDE_LOGIN_PASSWORD);
  End(IDCANCEL);
}

bool PassWord::OnInit() {
  if (!offerRecovery_) ShowWindow(Item(IDB_FORGOT_PASSWORD), SW_HIDE);
  return true;
}

bool PassWord::OnCommand(int code, int id) {
  // Other commands return false and keep the default handling. The forgotten button ends with
  // IDCANCEL without reading the field, so text stays empty.
  if (id != IDB_FORGOT_PASSWORD || code != BN_CLICKED) return false;
  forgotten = true;
  End(IDCANCEL);
  return true;
}

LoginResult RunLoginGate(FileAccess& files, UserInterface& ui) {
  return RunArchiveLogin(files, ui, MakeLoginDialogs(ui, nullptr, IsEncryptedArchive(files, kDataFolder)));
}

}  // namespace folvane
