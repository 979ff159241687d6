#pragma once

#include <string>

#include "framework/dialog.h"

namespace folvane {

// Shows the recovery code once, when an archive gets its keys, with the warning that
// the data is lost without it and the password. Only "我已记下" closes it: Esc does
// not, so the code is not dismissed unread. The code is in a large fixed-pitch face,
// so that it is copied onto paper without a slip.
class RecoveryCodeDialog final : public Dialog {
 public:
  explicit RecoveryCodeDialog(std::string code);
  ~RecoveryCodeDialog() override;

 protected:
  bool OnInit() override;
  void OnCancel() override {}

 private:
  std::string code_;
  HFONT codeFont_ = nullptr;
};

// The fixed-pitch face of the code, at points for a monitor of the DPI.
HFONT CreateCodeFont(int points, int dpi);

}  // namespace folvane
