#pragma once

#include "framework/dialog.h"

namespace folvane {

// Sets, changes or removes the program's password; the new password counts from the
// next start. OK sets or changes it, "取消密码" removes it; the dialog ends with OK once
// either has worked and stays open after every refusal.
class ChangePassword final : public Dialog {
 public:
  ChangePassword();
  ~ChangePassword() override;

 protected:
  bool OnInit() override;
  void OnOK() override;
  bool OnCommand(int code, int id) override;
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

 private:
  void RemovePassword();

  // The note's font. A face that the system lacks is replaced by the font mapper, so
  // the note always shows.
  HFONT noteFont_ = nullptr;
};

}  // namespace folvane
