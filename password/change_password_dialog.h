#pragma once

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
// either has worked and stays open after every refusal.
class ChangePassword final : public Dialog {
 public:
  ChangePassword(FileAccess& files, UserInterface& ui);
  ~ChangePassword() override;

 protected:
  bool OnInit() override;
  void OnOK() override;
  bool OnCommand(int code, int id) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  void OnRemove();

  FileAccess& files_;
  UserInterface& ui_;
  HFONT noteFont_ = nullptr;
};

}  // namespace folvane
