#include "password/recovery_code_dialog.h"

#include <utility>

#include "resources/resource_ids.h"
#include "system/crypto.h"

namespace folvane {
namespace {

constexpr int kCodePoints = 14;

}  // namespace

// Where the face is missing, the pitch and family make the mapper pick another
// fixed-pitch one.
HFONT CreateCodeFont(int points, int dpi) {
  LOGFONTW font{};
  font.lfHeight = -MulDiv(points, dpi, 72);
  font.lfWeight = FW_BOLD;
  font.lfCharSet = ANSI_CHARSET;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  lstrcpynW(font.lfFaceName, L"Courier New", LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

RecoveryCodeDialog::RecoveryCodeDialog(std::string code) : Dialog(IDD_RECOVERY_CODE), code_(std::move(code)) {}

RecoveryCodeDialog::~RecoveryCodeDialog() {
  WipeString(code_);
  if (codeFont_) DeleteObject(codeFont_);
}

bool RecoveryCodeDialog::OnInit() {
  codeFont_ = CreateCodeFont(kCodePoints, Dpi());
  if (codeFont_) SetItemFont(IDE_RECOVERY_CODE_SHOWN, codeFont_);
  SetItemText(IDE_RECOVERY_CODE_SHOWN, code_);
  // The button has the focus, not the edit, whose text would show selected.
  SetFocus(Item(IDOK));
  return false;
}

}  // namespace folvane
