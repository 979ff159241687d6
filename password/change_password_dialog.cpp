#include "password/change_password_dialog.h"

#include <string>

#include "framework/message_box.h"
#include "framework/point_font.h"
#include "password/change_password.h"
#include "password/password_field.h"
#include "resources/resource_ids.h"
#include "system/crypto.h"
#include "system/file_access.h"

namespace folvane {
namespace {

constexpr wchar_t kNoteFace[] = L"华文行楷";
constexpr int kNotePoints = 10;
constexpr COLORREF kNoteColour = RGB(255, 0, 0);

// The texts of the password fields, wiped however the press ends.
struct TypedTexts {
  std::string oldText, newText, repeated;
  ~TypedTexts() {
    WipeString(oldText);
    WipeString(newText);
    WipeString(repeated);
  }
};

}  // namespace

ChangePassword::ChangePassword() : Dialog(IDD_CHANGE_PASSWORD) {}

ChangePassword::~ChangePassword() {
  if (noteFont_) DeleteObject(noteFont_);
}

bool ChangePassword::OnInit() {
  noteFont_ = CreatePointFont(kNoteFace, kNotePoints);
  if (noteFont_)
    SendDlgItemMessageW(Handle(), IDN_PASSWORD_NOTE, WM_SETFONT, reinterpret_cast<WPARAM>(noteFont_), TRUE);
  return true;
}

void ChangePassword::OnOK() {
  TypedTexts typed{TakePasswordField(Handle(), IDE_OLD_PASSWORD), TakePasswordField(Handle(), IDE_NEW_PASSWORD),
                   TakePasswordField(Handle(), IDE_REPEAT_PASSWORD)};
  MessageBoxInterface messages;
  if (SetPassword(SystemFileAccess(), messages, typed.oldText, typed.newText, typed.repeated)) End(IDOK);
}

bool ChangePassword::OnCommand(int code, int id) {
  if (id != IDB_REMOVE_PASSWORD || code != BN_CLICKED) return false;
  RemovePassword();
  return true;
}

void ChangePassword::RemovePassword() {
  TypedTexts typed{TakePasswordField(Handle(), IDE_OLD_PASSWORD), {}, {}};
  MessageBoxInterface messages;
  if (folvane::RemovePassword(SystemFileAccess(), messages, typed.oldText)) End(IDOK);
}

// The note keeps the dialog's usual background and brush, with red text in its font.
bool ChangePassword::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  if (message != WM_CTLCOLORSTATIC || GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) != IDN_PASSWORD_NOTE) return false;
  result = static_cast<INT_PTR>(DefWindowProcW(Handle(), message, wParam, lParam));
  HDC dc = reinterpret_cast<HDC>(wParam);
  SetTextColor(dc, kNoteColour);
  if (noteFont_) SelectObject(dc, noteFont_);
  return true;
}

}  // namespace folvane
