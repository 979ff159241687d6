/*
 * Tests the information dialog through a script run against the open dialog: which text each tab
 * shows, that switching tabs scrolls to the top, and which buttons and keys end it with OK or with
 * Cancel.
 */
#include "app/information_dialog.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include "framework/resource_data.h"
#include "resources/resource_ids.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"

namespace folvane {
namespace {

// Selecting a tab with TCM_SETCURSEL sends no TCN_SELCHANGE, so the notification the dialog reacts
// to is sent by hand, as a user's click would cause.
void SelectTab(HWND dialog, int tab) {
  HWND tabs = GetDlgItem(dialog, IDT_INFORMATION_TABS);
  SendMessageW(tabs, TCM_SETCURSEL, tab, 0);
  NMHDR header{tabs, IDT_INFORMATION_TABS, static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageW(dialog, WM_NOTIFY, IDT_INFORMATION_TABS, reinterpret_cast<LPARAM>(&header));
}

TEST(Information, EachTabShowsItsTextFromTheTop) {
  const std::wstring agreement = Widen(ResourceData(IDR_AGREEMENT_TEXT));
  const std::wstring instructions = Widen(ResourceData(IDR_INSTRUCTIONS_TEXT));
  // Both texts must be long enough to scroll and must differ, or the scrolling and text checks
  // below would prove nothing.
  ASSERT_GT(agreement.size(), 1000u);
  ASSERT_GT(instructions.size(), 1000u);
  ASSERT_NE(agreement, instructions);

  DialogScript script;
  script.Then([&](HWND dialog) {
    HWND tabs = GetDlgItem(dialog, IDT_INFORMATION_TABS);
    HWND edit = GetDlgItem(dialog, IDE_INFORMATION_TEXT);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(TextOf(edit), agreement);
    // Each pass first scrolls 40 lines down, so a first visible line of 0 afterwards proves the
    // switch scrolled back; the order 1, 0, 1 checks both directions and a repeated switch.
    for (int tab : {1, 0, 1}) {
      SendMessageW(edit, EM_LINESCROLL, 0, 40);
      ASSERT_GT(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
      SelectTab(dialog, tab);
      EXPECT_EQ(TextOf(edit), tab == 0 ? agreement : instructions) << tab;
      EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << tab;
    }
    Click(dialog, IDOK);
  });
  Information dialog;
  EXPECT_EQ(dialog.Run(nullptr), IDOK);
}

TEST(Information, EndsWithOkOnAcceptAndEnterAndCancelOtherwise) {
  struct Case {
    const char* name;
    void (*act)(HWND dialog);
    INT_PTR expected;
  };
  const Case cases[] = {
      {"accept button", [](HWND d) { Click(d, IDOK); }, IDOK},
      {"Enter",
       [](HWND d) {
         // Keys go to the focused control, as a real key press would.
         PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
         (void)d;
       },
       IDOK},
      {"decline button", [](HWND d) { Click(d, IDCANCEL); }, IDCANCEL},
      {"Esc",
       [](HWND d) {
         PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);
         (void)d;
       },
       IDCANCEL},
      {"close box", [](HWND d) { PostMessageW(d, WM_CLOSE, 0, 0); }, IDCANCEL},
  };
  // Each case gets a fresh script and dialog, so no case sees another's state.
  for (const Case& c : cases) {
    DialogScript script;
    script.Then(c.act);
    Information dialog;
    EXPECT_EQ(dialog.Run(nullptr), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace folvane
