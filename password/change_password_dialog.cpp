#include "password/change_password_dialog.h"

#include <string>
#include <string_view>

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

// Kai faces of Windows (new and old names) and of Linux distributions, in order of
// preference: the calligraphic note reads best in a brush-style face.
constexpr const wchar_t* kKaiFaces[] = {L"楷体", L"KaiTi", L"楷体_GB2312", L"AR PL UKai CN"};

int CALLBACK NoteFaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// Whether a face with the simplified Chinese glyphs of the note is installed.
bool HasChineseFace(HDC screen, std::wstring_view face) {
  LOGFONTW wanted{};
  wanted.lfCharSet = GB2312_CHARSET;
  lstrcpynW(wanted.lfFaceName, std::wstring(face).c_str(), LF_FACESIZE);
  bool found = false;
  EnumFontFamiliesExW(screen, &wanted, NoteFaceFound, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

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

HFONT CreateNoteFont(std::wstring_view face, int points) {
  HDC screen = GetDC(nullptr);
  LOGFONTW font{};
  font.lfHeight = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
  font.lfCharSet = GB2312_CHARSET;
  if (HasChineseFace(screen, face)) {
    lstrcpynW(font.lfFaceName, std::wstring(face).c_str(), LF_FACESIZE);
  } else {
    for (const wchar_t* kai : kKaiFaces) {
      if (!HasChineseFace(screen, kai)) continue;
      lstrcpynW(font.lfFaceName, kai, LF_FACESIZE);
      break;
    }
  }
  ReleaseDC(nullptr, screen);
  return CreateFontIndirectW(&font);
}

ChangePassword::ChangePassword(FileAccess& files, UserInterface& ui)
    : Dialog(IDD_CHANGE_PASSWORD), files_(files), ui_(ui) {}

ChangePassword::~ChangePassword() {
  if (noteFont_) DeleteObject(noteFont_);
}

bool ChangePassword::OnInit() {
  noteFont_ = CreateNoteFont(kNoteFace, kNotePoints);
  if (noteFont_) SetItemFont(IDN_PASSWORD_NOTE, noteFont_);
  return true;
}

void ChangePassword::OnOK() {
  TypedTexts typed{TakePasswordField(Handle(), IDE_OLD_PASSWORD), TakePasswordField(Handle(), IDE_NEW_PASSWORD),
                   TakePasswordField(Handle(), IDE_REPEAT_PASSWORD)};
  if (SetPassword(files_, ui_, typed.oldText, typed.newText, typed.repeated)) End(IDOK);
}

bool ChangePassword::OnCommand(int code, int id) {
  if (id != IDB_REMOVE_PASSWORD || code != BN_CLICKED) return false;
  OnRemove();
  return true;
}

void ChangePassword::OnRemove() {
  TypedTexts typed{TakePasswordField(Handle(), IDE_OLD_PASSWORD), {}, {}};
  if (RemovePassword(files_, ui_, typed.oldText)) End(IDOK);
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
