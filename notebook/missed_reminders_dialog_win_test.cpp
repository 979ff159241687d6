/*
 * Drives the real missed-reminders dialog. The DialogScript callback runs once the window is up,
 * inspects it through Win32 messages and closes it with OK, so Run returns IDOK. The first test
 * checks the caption, the topmost style, the headings, each cell and how the content follows the
 * selection. The second test fills the list with the widest texts and asserts that no heading or
 * cell is cut at the screen's current scaling.
 */
#include "notebook/missed_reminders_dialog.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/list_columns.h"

namespace folvane {
namespace {

// Converts through code page 936 to wide text, the same path the dialog uses for its own texts.
std::wstring W(const char* utf8) { return Widen(Cp936(utf8)); }

// Selecting and focusing the row raises the list's item-change notification, which the dialog
// answers by showing that row's content.
void SelectRow(HWND list, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// One window for all of them, topmost: a row each with name, when due and how long ago,
// the selected row's content below, and "确定" to close it.
TEST(MissedReminders, ListsEveryRowAndShowsTheSelectedContent) {
  // 60 minutes gives "1 小时 0 分钟前". 4 × 1440 + 12 × 60 + 1 minutes gives "4 天 12 小时前", with the
  // single leftover minute dropped.
  std::vector<MissedReminder> missed = {
      {Cp936("牙医"), "two o'clock\r\nbring the card", LocalTime{2024, 3, 5, 11, 0, 0}, 60},
      {"standup", "room 4", LocalTime{2024, 3, 1, 23, 59, 0}, 4 * 1440 + 12 * 60 + 1},
  };
  // Set only inside the callback, so a dialog that closed without running the script fails the
  // test.
  bool checked = false;
  DialogScript script;
  script.Then([&](HWND window) {
    EXPECT_EQ(TextOf(window), W("错过的提醒"));
    EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(TextOf(GetDlgItem(window, IDOK)), W("确定"));
    HWND list = GetDlgItem(window, IDL_MISSED);
    EXPECT_EQ(ListViewHeading(list, 0), W("名称"));
    EXPECT_EQ(ListViewHeading(list, 1), W("到期时间"));
    EXPECT_EQ(ListViewHeading(list, 2), W("已过去"));
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(ListViewCell(list, 0, 0), W("牙医"));
    EXPECT_EQ(ListViewCell(list, 0, 1), L"2024-03-05 11:00");
    EXPECT_EQ(ListViewCell(list, 0, 2), W("1 小时 0 分钟前"));
    EXPECT_EQ(ListViewCell(list, 1, 0), L"standup");
    EXPECT_EQ(ListViewCell(list, 1, 1), L"2024-03-01 23:59");
    EXPECT_EQ(ListViewCell(list, 1, 2), W("4 天 12 小时前"));
    // The first row's content shows without any click, because OnInit selects row 0.
    EXPECT_EQ(TextOf(GetDlgItem(window, IDE_MISSED_CONTENT)), L"two o'clock\r\nbring the card");
    SelectRow(list, 1);
    EXPECT_EQ(TextOf(GetDlgItem(window, IDE_MISSED_CONTENT)), L"room 4");
    checked = true;
    Click(window, IDOK);
  });
  MissedReminders window(missed);
  EXPECT_EQ(window.Run(nullptr), IDOK);
  EXPECT_TRUE(checked);
}

// The display-scaling end-to-end test runs this at 150 and 200 %: every heading and
// every cell shows whole, the longest of how long ago too.
TEST(MissedReminders, EveryHeadingAndCellShowsWholeAtTheScreensScaling) {
  // The widest case for each column: a long name, 59 minutes (the longest minutes-only text), 23 h
  // 59 min (the longest hours text) and 29 days 23 hours (two-digit days and hours).
  std::vector<MissedReminder> missed = {
      {Cp936("给王老师打电话约下周的家长会"), "", LocalTime{2024, 12, 31, 23, 59, 0}, 59},
      {"standup", "", LocalTime{2024, 3, 1, 23, 59, 0}, 23 * 60 + 59},
      {Cp936("续费"), "", LocalTime{2024, 3, 1, 8, 0, 0}, 29 * 1440 + 23 * 60},
  };
  DialogScript script;
  script.Then([&](HWND window) {
    std::vector<CutText> cut = CutColumnTexts(GetDlgItem(window, IDL_MISSED));
    // On failure, the message gives the DPI and each cut text.
    EXPECT_TRUE(cut.empty()) << "at " << ScreenDpi() << " DPI:\n" << Describe(cut);
    Click(window, IDOK);
  });
  MissedReminders window(missed);
  EXPECT_EQ(window.Run(nullptr), IDOK);
}

}  // namespace
}  // namespace folvane
