#pragma once

#include <string>
#include <string_view>

#include "framework/dialog.h"
#include "system/file_access.h"
#include "system/user_interface.h"

namespace folvane {

// The note's font: the face when it is installed with simplified Chinese glyphs,
// otherwise an installed Kai face, otherwise whichever face the font mapper picks for
// the GB2312 character set; so the note never shows empty boxes.
HFONT CreateNoteFont(std::wstring_view face, int points);

// Sets, changes or removes the program's password; the new password counts from the
// next start. OK sets or changes it, "取消密码" removes it; the dialog ends with OK once
// either has worked and stays open after every refusal. The buttons' checks and the
// password's own file are SetPassword's and RemovePassword's.
//
// It converts nothing itself: what the archive is to become (encrypted, under new keys,
// plain again) it only reports, and its caller does the work once it has ended.
// Beside the password it holds the minutes after which an encrypted archive locks
// itself, kept in the settings file whenever the dialog ends with OK.
class ChangePassword final : public Dialog {
 public:
  // encrypted: whether the archive is an encrypted one now.
  ChangePassword(FileAccess& files, UserInterface& ui, bool encrypted = false);
  ~ChangePassword() override;

  // After OK. encryptRequested: the plain archive is to be encrypted under newPassword
  // (which SetPassword has also set as its gate, so a conversion that fails still leaves
  // the password the user chose). rekeyRequested: the encrypted archive, its password
  // changed to newPassword, is to be sealed again under new keys. removeRequested: the
  // encrypted archive is to be made plain again (the user has confirmed it). The caller
  // wipes newPassword (WipeString) once done with it.
  bool encryptRequested = false;
  bool rekeyRequested = false;
  bool removeRequested = false;
  std::string newPassword;
  // The auto-lock's minutes as shown and, after OK, as kept; 0 means never.
  int autoLockMinutes = 15;

 protected:
  bool OnInit() override;
  void OnOK() override;
  bool OnCommand(int code, int id) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  void OnRemove();
  // The minutes of the field; none, with a message, when the field holds no figure.
  bool TakeAutoLockMinutes();
  // OK with all three password fields empty: only the minutes changed.
  bool OnlyMinutesChanged() const;
  void EndWithOK();

  FileAccess& files_;
  UserInterface& ui_;
  const bool encrypted_;
  int shownMinutes_ = 15;
  HFONT noteFont_ = nullptr;
};

}  // namespace folvane
