#include "password/change_password_dialog.h"

#include <optional>
#include <string>
#include <string_view>

#include "framework/message_box.h"
#include "framework/point_font.h"
#include "password/auto_lock_setting.h"
#include "password/change_password.h"
#include "password/password_field.h"
#include "password/password_texts.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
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

ChangePassword::ChangePassword(FileAccess& files, UserInterface& ui, bool encrypted)
    : Dialog(IDD_CHANGE_PASSWORD), files_(files), ui_(ui), encrypted_(encrypted) {}

ChangePassword::~ChangePassword() {
  if (noteFont_) DeleteObject(noteFont_);
  WipeString(newPassword);
}

// A plain archive offers its encryption, ticked; an encrypted one shows that it is
// encrypted and offers new keys instead, which only it can have.
bool ChangePassword::OnInit() {
  noteFont_ = CreateNoteFont(kNoteFace, kNotePoints);
  if (noteFont_) SetItemFont(IDN_PASSWORD_NOTE, noteFont_);
  CheckItem(IDC_ENCRYPT_ALL, true);
  EnableWindow(Item(IDC_ENCRYPT_ALL), !encrypted_);
  CheckItem(IDC_CHANGE_KEYS, false);
  ShowWindow(Item(IDC_CHANGE_KEYS), encrypted_ ? SW_SHOW : SW_HIDE);
  SendItem(IDE_AUTO_LOCK_MINUTES, EM_LIMITTEXT, 4);
  shownMinutes_ = ReadAutoLockMinutes(files_);
  autoLockMinutes = shownMinutes_;
  SetItemText(IDE_AUTO_LOCK_MINUTES, std::to_string(shownMinutes_));
  return true;
}

void ChangePassword::OnOK() {
  if (!TakeAutoLockMinutes()) return;
  if (OnlyMinutesChanged()) {
    EndWithOK();
    return;
  }
  TypedTexts typed{TakePasswordField(Handle(), IDE_OLD_PASSWORD), TakePasswordField(Handle(), IDE_NEW_PASSWORD),
                   TakePasswordField(Handle(), IDE_REPEAT_PASSWORD)};
  if (!SetPassword(files_, ui_, typed.oldText, typed.newText, typed.repeated)) return;
  encryptRequested = !encrypted_ && IsItemChecked(IDC_ENCRYPT_ALL);
  rekeyRequested = encrypted_ && IsItemChecked(IDC_CHANGE_KEYS);
  if (encryptRequested || rekeyRequested) newPassword = typed.newText;
  EndWithOK();
}

bool ChangePassword::TakeAutoLockMinutes() {
  std::optional<int> minutes = ParseAutoLockMinutes(ItemText(IDE_AUTO_LOCK_MINUTES, 8));
  if (!minutes) {
    ui_.Notice(Cp936(password_texts::kAutoLockMinutesMissing));
    SetFocus(Item(IDE_AUTO_LOCK_MINUTES));
    return false;
  }
  autoLockMinutes = *minutes;
  return true;
}

// Changing only the minutes needs no password: the fields stay empty, and the password
// checks would refuse an empty new one.
bool ChangePassword::OnlyMinutesChanged() const {
  if (autoLockMinutes == shownMinutes_) return false;
  for (int id : {IDE_OLD_PASSWORD, IDE_NEW_PASSWORD, IDE_REPEAT_PASSWORD}) {
    if (GetWindowTextLengthW(Item(id)) != 0) return false;
  }
  return true;
}

void ChangePassword::EndWithOK() {
  if (autoLockMinutes != shownMinutes_) {
    FileStatus written = WriteAutoLockMinutes(files_, autoLockMinutes);
    if (!written.ok()) ui_.ShowFileError(SettingsPathOfProgram() + "\r\n" + files_.ErrorMessage(written.error()));
  }
  End(IDOK);
}

bool ChangePassword::OnCommand(int code, int id) {
  if (id != IDB_REMOVE_PASSWORD || code != BN_CLICKED) return false;
  OnRemove();
  return true;
}

// An encrypted archive's removal is a decryption, done by the caller once the user has
// agreed to it; No keeps the dialog open as it is.
void ChangePassword::OnRemove() {
  if (!TakeAutoLockMinutes()) return;
  TypedTexts typed{TakePasswordField(Handle(), IDE_OLD_PASSWORD), {}, {}};
  if (!RemovePassword(files_, ui_, typed.oldText)) return;
  if (encrypted_) {
    if (ui_.Ask(Buttons::YesNoDefaultNo, Cp936(password_texts::kDecryptQuestion)) != Answer::Yes) return;
    removeRequested = true;
  }
  EndWithOK();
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
