/*
 * Drives the real Win32 login dialogs through DialogScript. Each Then step is handed a window the
 * code under test shows, in registration order; it inspects that window and types or clicks. Done
 * reports whether every step ran. The tests check titles, labels, styles and layout, then the
 * values handed back: the recovery code shown read-only, the 40-character cap on the typed code,
 * the refusals of the new-password entry, the forgotten-password button, and what
 * MakeLoginDialogs' callables return.
 */
#include "password/login_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/message_box.h"
#include "password/pass_word_dialog.h"
#include "password/recovery_code_dialog.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"

namespace folvane {
namespace {

// Goes through CP936 so that the wide text matches what the dialogs display from the program's
// narrow strings.
std::wstring W(const char* utf8) { return Widen(Cp936(utf8)); }

const char kCode[] = "7K3M-QX9D-A2B4-C6E8-FGHJ-KMNP-QRST";

// The text of a message box's static child with text.
std::wstring MessageText(HWND box) {
  // Returns the first Static child with non-empty text and skips Static children that have none.
  // The 16-character class buffer is enough for "Static".
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (std::wstring_view(name) == L"Static" && !TextOf(child).empty()) return TextOf(child);
  }
  return {};
}

// The step checks the box's text and then presses OK, so the script can move on to the next
// window.
DialogScript::Step Expect(std::wstring text) {
  return [text](HWND box) {
    EXPECT_EQ(MessageText(box), text);
    Click(box, IDOK);
  };
}

// Compares each visible child's rectangle with the client area. Hidden controls, such as the
// forgot button of a plain archive, are skipped.
void ExpectControlsInside(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT at = ClientRectOf(child);
    EXPECT_TRUE(at.left >= 0 && at.top >= 0 && at.right <= client.right && at.bottom <= client.bottom)
        << Narrow(TextOf(child));
  }
}

bool HasLabel(HWND dialog, const std::wstring& text) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (TextOf(child) == text) return true;
  }
  return false;
}

TEST(RecoveryCodeDialog, ShowsTheCodeReadOnlyInAFixedPitchFaceWithTheWarning) {
  DialogScript script;
  script.Then([](HWND dialog) {
    EXPECT_EQ(TextOf(dialog), W("恢复码"));
    HWND warning = GetDlgItem(dialog, IDN_RECOVERY_WARNING);
    const std::wstring text = TextOf(warning);
    // The warning only has to contain these phrases, in any order and with any wording around
    // them.
    for (const char* part : {"忘记密码", "无法恢复", "纸上", "电脑以外"}) {
      EXPECT_NE(text.find(W(part)), std::wstring::npos) << part;
    }
    HWND edit = GetDlgItem(dialog, IDE_RECOVERY_CODE_SHOWN);
    EXPECT_EQ(TextOf(edit), Widen(kCode));
    EXPECT_TRUE(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY);
    // The code's own face: fixed pitch (the flag is named the other way round) and
    // larger than the dialog's.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
    HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    ASSERT_NE(font, dialogFont);
    HDC dc = CreateCompatibleDC(nullptr);
    TEXTMETRICW code{}, normal{};
    SelectObject(dc, dialogFont);
    GetTextMetricsW(dc, &normal);
    SelectObject(dc, font);
    GetTextMetricsW(dc, &code);
    EXPECT_FALSE(code.tmPitchAndFamily & TMPF_FIXED_PITCH);
    EXPECT_GT(code.tmHeight, normal.tmHeight);
    // The whole code fits the edit.
    SIZE extent{};
    const std::wstring wide = Widen(kCode);
    // dc still has the code's font selected. EM_GETRECT gives the edit's formatting rectangle, so
    // the code must fit there without scrolling.
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
    DeleteDC(dc);
    RECT editRect{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&editRect));
    EXPECT_LE(extent.cx, editRect.right - editRect.left);

    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDOK)), W("我已记下"));
    EXPECT_EQ(GetDlgItem(dialog, IDCANCEL), nullptr);
    ExpectControlsInside(dialog);
    // Esc (the dialog manager's IDCANCEL) and a close leave it open: only the button
    // ends it, and the result below would be IDCANCEL otherwise.
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindowVisible(dialog));
    Click(dialog, IDOK);
  });
  RecoveryCodeDialog dialog(kCode);
  EXPECT_EQ(dialog.Run(nullptr), IDOK);
  EXPECT_TRUE(script.Done());
}

TEST(RecoveryCodeEntry, TakesAtMostFortyCharactersOnOkAndNothingOnCancel) {
  struct Case {
    std::wstring typed;
    int close;
    INT_PTR result;
    std::string code;
  };
  // The second case types 50 characters and gets back 40, because the limit drops the rest. Cancel
  // yields an empty code even after typing.
  const Case cases[] = {
      {Widen(kCode), IDOK, IDOK, kCode},
      {std::wstring(50, L'A'), IDOK, IDOK, std::string(40, 'A')},
      {Widen(kCode), IDCANCEL, IDCANCEL, ""},
  };
  for (const Case& c : cases) {
    DialogScript script;
    script.Then([&](HWND dialog) {
      EXPECT_EQ(TextOf(dialog), W("使用恢复码"));
      ExpectControlsInside(dialog);
      // Typed, not set: the limit holds for what the keyboard gives.
      HWND edit = GetDlgItem(dialog, IDE_RECOVERY_CODE_TYPED);
      for (wchar_t ch : c.typed) SendMessageW(edit, WM_CHAR, ch, 0);
      Click(dialog, c.close);
    });
    RecoveryCodeEntry dialog;
    EXPECT_EQ(dialog.Run(nullptr), c.result);
    EXPECT_EQ(dialog.code, c.code);
  }
}

void TypeNew(HWND dialog, const std::string& password, const std::string& repeated) {
  SetDlgItemTextW(dialog, IDE_NEW_PASSWORD, Widen(password).c_str());
  SetDlgItemTextW(dialog, IDE_REPEAT_PASSWORD, Widen(repeated).c_str());
}

// The refusals of the change-password dialog, in its order; the dialog stays open after
// each.
TEST(NewPasswordEntry, RefusesAnEmptyOrDifferingPasswordAndTakesTheRepeatedOne) {
  DialogScript script;
  script.Then([](HWND dialog) {
    EXPECT_EQ(TextOf(dialog), W("设置新密码"));
    for (int id : {IDE_NEW_PASSWORD, IDE_REPEAT_PASSWORD}) {
      EXPECT_TRUE(GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & ES_PASSWORD) << id;
    }
    EXPECT_TRUE(HasLabel(dialog, W("新密码")));
    EXPECT_TRUE(HasLabel(dialog, W("确认新密码")));
    ExpectControlsInside(dialog);
    // An empty new password with a non-empty repeat: the empty message must come first, not the
    // differing one.
    TypeNew(dialog, "", "x");
    Click(dialog, IDOK);
  });
  script.Then(Expect(W("密码不能为空！")));
  script.Then([](HWND dialog) {
    // Same length, differing in one character only.
    TypeNew(dialog, Cp936("新密码"), Cp936("新密吗"));
    Click(dialog, IDOK);
  });
  script.Then(Expect(W("新密码重复输入不同，请确认后重新输入！")));
  script.Then([](HWND dialog) {
    TypeNew(dialog, Cp936("新密码"), Cp936("新密码"));
    Click(dialog, IDOK);
  });
  // The notices appear as real message boxes, which the Expect steps read and close.
  MessageBoxInterface messages;
  NewPasswordEntry dialog(messages);
  EXPECT_EQ(dialog.Run(nullptr), IDOK);
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(dialog.password, Cp936("新密码"));
}

TEST(PassWord, ForgottenPasswordEndsTheDialogWithoutItsText) {
  DialogScript script;
  script.Then([](HWND dialog) {
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDB_FORGOT_PASSWORD)), W("忘记密码…"));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDB_FORGOT_PASSWORD)));
    ExpectControlsInside(dialog);
    // Text typed before the button must not come back. OnCommand ends the dialog without reading
    // the field.
    SetDlgItemTextW(dialog, IDE_LOGIN_PASSWORD, L"half");
    Click(dialog, IDB_FORGOT_PASSWORD);
  });
  PassWord dialog;
  dialog.Run(nullptr);
  EXPECT_TRUE(dialog.forgotten);
  EXPECT_EQ(dialog.text, "");
}

// A plain archive's login has no recovery to offer.
TEST(PassWord, APlainArchivesLoginHasNoForgottenPassword) {
  DialogScript script;
  script.Then([](HWND dialog) {
    // OnInit hides the control but does not remove it; OK then closes the dialog normally.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDB_FORGOT_PASSWORD)));
    Click(dialog, IDOK);
  });
  MessageBoxInterface messages;
  LoginDialogs dialogs = MakeLoginDialogs(messages, nullptr, false);
  EXPECT_FALSE(dialogs.login().forgotten);
  EXPECT_TRUE(script.Done());
}

// What the login's model gets from each dialog, however it was answered.
TEST(LoginDialogs, GiveTheLoginWhatTheDialogsWereAnswered) {
  MessageBoxInterface messages;
  // One set of callables serves all six runs; each block's script answers one dialog.
  LoginDialogs dialogs = MakeLoginDialogs(messages, nullptr);
  {
    DialogScript script;
    script.Then([](HWND dialog) {
      SetDlgItemTextW(dialog, IDE_LOGIN_PASSWORD, L"typed");
      Click(dialog, IDOK);
    });
    LoginAnswer answer = dialogs.login();
    EXPECT_EQ(answer.password, "typed");
    EXPECT_FALSE(answer.forgotten);
  }
  {
    DialogScript script;
    script.Then([](HWND dialog) { Click(dialog, IDB_FORGOT_PASSWORD); });
    EXPECT_TRUE(dialogs.login().forgotten);
  }
  {
    DialogScript script;
    script.Then([](HWND dialog) {
      SetDlgItemTextW(dialog, IDE_RECOVERY_CODE_TYPED, Widen(kCode).c_str());
      Click(dialog, IDOK);
    });
    EXPECT_EQ(dialogs.recoveryCode(), std::optional<std::string>(kCode));
  }
  {
    DialogScript script;
    script.Then([](HWND dialog) { Click(dialog, IDCANCEL); });
    EXPECT_EQ(dialogs.recoveryCode(), std::nullopt);
  }
  {
    DialogScript script;
    script.Then([](HWND dialog) {
      TypeNew(dialog, "abc", "abc");
      Click(dialog, IDOK);
    });
    EXPECT_EQ(dialogs.newPassword(), std::optional<std::string>("abc"));
  }
  {
    DialogScript script;
    // Closing the window, not pressing Cancel, must also yield no password.
    script.Then([](HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); });
    EXPECT_EQ(dialogs.newPassword(), std::nullopt);
  }
}

}  // namespace
}  // namespace folvane
