/*
 * Tests the PassWord dialog by queuing a step with DialogScript::Then before calling Run; the step
 * receives the open dialog's window, checks or fills it, and then closes it so that Run can
 * return. The first test checks the template: title, button texts, the password edit's styles,
 * control places in pixels, the default button and the initial focus. The others close the dialog
 * by each route and check dialog.text, which must hold the typed text. The last test checks the
 * 63-byte limit in code page 936.
 */
#include "password/pass_word_dialog.h"

#include <gtest/gtest.h>

#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"

namespace folvane {
namespace {

// A control's place in pixels, converted from dialog units as the dialog manager does:
// position and size each on their own.
RECT DialogUnits(HWND dialog, int x, int y, int width, int height) {
  RECT units{x, y, width, height};
  MapDialogRect(dialog, &units);
  // MapDialogRect treated the right and bottom fields as width and height, so the right and bottom
  // edges come from adding the mapped size to the mapped position.
  return RECT{units.left, units.top, units.left + units.right, units.top + units.bottom};
}

// Returns an AssertionResult so that a failing check prints both rectangles, not just false.
testing::AssertionResult SameRect(const RECT& a, const RECT& b) {
  if (a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << a.left << "," << a.top << "," << a.right << "," << a.bottom << " is not "
                                     << b.left << "," << b.top << "," << b.right << "," << b.bottom;
}

TEST(PassWord, HasItsTemplate) {
  DialogScript script;
  script.Then([](HWND dialog) {
    // Expected texts go through Cp936 and then Widen, so they are compared as the wide text that
    // the window holds.
    EXPECT_EQ(TextOf(dialog), Widen(Cp936("登陆")));
    HWND field = GetDlgItem(dialog, IDE_LOGIN_PASSWORD);
    LONG style = GetWindowLongW(field, GWL_STYLE);
    EXPECT_TRUE(style & ES_PASSWORD);
    EXPECT_TRUE(style & ES_AUTOHSCROLL);
    EXPECT_FALSE(style & ES_MULTILINE);
    // The edit's place must match the template's 7, 22, 201, 12 dialog units after conversion to
    // pixels.
    EXPECT_TRUE(SameRect(ClientRectOf(field), DialogUnits(dialog, 7, 22, 201, 12)));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDOK)), Widen(Cp936("确定")));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDCANCEL)), Widen(Cp936("取消")));
    // BS_TYPEMASK keeps only the button type bits, so other style bits cannot hide whether OK is
    // the default button.
    EXPECT_EQ(GetWindowLongW(GetDlgItem(dialog, IDOK), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_TRUE(SameRect(ClientRectOf(GetDlgItem(dialog, IDCANCEL)), DialogUnits(dialog, 171, 37, 50, 14)));
    bool labelFound = false;
    // The label is looked up by its text, so every child window is visited.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (TextOf(child) == Widen(Cp936("输入登陆密码"))) labelFound = true;
    }
    EXPECT_TRUE(labelFound);
    EXPECT_EQ(GetFocus(), field);
    // Each step ends by closing the dialog; Run below returns only after that.
    Click(dialog, IDCANCEL);
  });
  PassWord dialog;
  dialog.Run(nullptr);
}

// However the dialog is closed, what was typed is taken.
TEST(PassWord, TakesTheTypedTextHoweverItIsClosed) {
  struct Case {
    const char* how;
    void (*close)(HWND dialog);
    INT_PTR result;
  };
  // Enter and Esc are posted as key presses to the focused control, so the dialog's own key
  // handling picks the result; WM_CLOSE stands for the close box.
  const Case cases[] = {
      {"OK", [](HWND d) { Click(d, IDOK); }, IDOK},
      {"Enter", [](HWND) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0); }, IDOK},
      {"Cancel", [](HWND d) { Click(d, IDCANCEL); }, IDCANCEL},
      {"Esc", [](HWND) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL},
      {"close box", [](HWND d) { PostMessageW(d, WM_CLOSE, 0, 0); }, IDCANCEL},
  };
  // Leading and trailing spaces and double-byte characters make any trimming or lossy conversion
  // show up in the comparison.
  const std::string typed = Cp936("Ab 密码 ");
  for (const Case& c : cases) {
    DialogScript script;
    // Captures by reference are safe because the step runs inside Run within this same iteration.
    script.Then([&](HWND dialog) {
      SetDlgItemTextW(dialog, IDE_LOGIN_PASSWORD, Widen(typed).c_str());
      c.close(dialog);
    });
    PassWord dialog;
    EXPECT_EQ(dialog.Run(nullptr), c.result) << c.how;
    // Even when the dialog is cancelled, text must hold what was typed.
    EXPECT_EQ(dialog.text, typed) << c.how;
  }
}

// 63 bytes are taken, and a double-byte character that would end past them is left out.
TEST(PassWord, TakesAtMost63Bytes) {
  std::string chinese;
  // Each character is two bytes in code page 936, so this makes 64 bytes.
  for (int i = 0; i < 32; ++i) chinese += Cp936("密");
  struct Case {
    std::string typed;
    std::string taken;
  };
  // 62 bytes plus "ab" keep "a" as the 63rd byte; 64 bytes of Chinese drop the 32nd character
  // whole, because it would fill bytes 63 and 64; 70 single bytes keep 63; empty stays empty.
  const Case cases[] = {
      {chinese.substr(0, 62) + "ab", chinese.substr(0, 62) + "a"},
      {chinese, chinese.substr(0, 62)},
      {std::string(70, 'x'), std::string(63, 'x')},
      {"", ""},
  };
  for (const Case& c : cases) {
    DialogScript script;
    script.Then([&](HWND dialog) {
      SetDlgItemTextW(dialog, IDE_LOGIN_PASSWORD, Widen(c.typed).c_str());
      Click(dialog, IDOK);
    });
    PassWord dialog;
    dialog.Run(nullptr);
    // The typed size in the message identifies the failing case.
    EXPECT_EQ(dialog.text, c.taken) << c.typed.size();
  }
}

}  // namespace
}  // namespace folvane
