/*
 * Drives LeftCopiesWindow through a scripted dialog. One test checks the captions, headings and
 * cells of each row, then how the all-row and selected-row buttons change the choice column, and
 * then presses OK. The other test changes every choice, cancels, and checks that all choices fell
 * back to Keep. The four sample copies are an entry that is there, one that is gone, an unreadable
 * one and an empty copy, so each rule of what a copy allows is met.
 */
#include "catalogue/left_copies_dialog.h"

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

// One last-write time shared by all four copies; row 0 checks its formatted text in the time
// column.
constexpr FileTime kEdited = 132223104000000000ull;  // 2020-01-01

// Expected texts go from UTF-8 to code page 936 and are then widened, the same path the dialog's
// own texts take.
std::wstring W(const char* utf8) { return Widen(Cp936(utf8)); }

// Only these rows selected.
void SelectOnly(HWND list, const std::vector<int>& rows) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED;
  item.state = 0;
  // Index -1 applies the cleared state to every row first, so rows selected earlier do not stay
  // selected alongside the wanted ones.
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  item.state = LVIS_SELECTED;
  for (int row : rows) SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

std::vector<std::wstring> ChoiceColumn(HWND list) {
  std::vector<std::wstring> texts;
  int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  // Column 4 is the dialog's choice column.
  for (int row = 0; row < count; ++row) texts.push_back(ListViewCell(list, row, 4));
  return texts;
}

// A copy of each kind: its entry there, gone, refused; an empty copy.
std::vector<LeftCopy> Copies() {
  return {
      {"notes", "a.txt", kEdited, 5, CopyEntry::There, true},
      {Cp936("旅行"), Cp936("一个名字很长很长的文件，记录了整个夏天的行程安排和每一笔花费.xlsx"), kEdited, 9,
       CopyEntry::Gone, true},
      {"alien", "f.txt", kEdited, 3, CopyEntry::Unreadable, true},
      {"notes", "empty.txt", kEdited, 0, CopyEntry::There, true},
  };
}

// The rows show entry, file, time, state and choice; the buttons set the choice of the
// selected rows or of all, never one that a copy does not allow; OK gives the choices.
TEST(LeftCopiesWindow, ListsEveryCopyAndTakesTheChoices) {
  bool checked = false;
  DialogScript script;
  script.Then([&](HWND window) {
    EXPECT_EQ(TextOf(window), W("上次未保存的修改"));
    EXPECT_EQ(TextOf(GetDlgItem(window, IDOK)), W("确定"));
    EXPECT_EQ(TextOf(GetDlgItem(window, IDB_LEFT_SAVE_ALL)), W("全部保存"));
    EXPECT_EQ(TextOf(GetDlgItem(window, IDB_LEFT_DISCARD_ALL)), W("全部不保存"));
    HWND list = GetDlgItem(window, IDL_LEFT_COPIES);
    const std::vector<std::wstring> headings = {W("条目"), W("文件"), W("修改时间"), W("状态"), W("处理方式")};
    for (int column = 0; column < 5; ++column) EXPECT_EQ(ListViewHeading(list, column), headings[column]);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(ListViewCell(list, 0, 0), L"notes");
    EXPECT_EQ(ListViewCell(list, 0, 1), L"a.txt");
    EXPECT_EQ(ListViewCell(list, 0, 2), L"2020-1-1:0:0:0");
    EXPECT_EQ(ListViewCell(list, 0, 3), W("条目仍在"));
    EXPECT_EQ(ListViewCell(list, 1, 0), W("旅行"));
    EXPECT_EQ(ListViewCell(list, 1, 3), W("条目已不存在"));
    EXPECT_EQ(ListViewCell(list, 2, 3), W("条目无法读取，只能导出"));
    EXPECT_EQ(ListViewCell(list, 3, 3), W("副本为空，不能存入条目"));
    // Each copy starts at its own first choice, and the four kinds give four different starting
    // texts.
    EXPECT_EQ(ChoiceColumn(list),
              (std::vector<std::wstring>{W("保存"), W("保存为新条目"), W("下次启动再问"), W("不保存")}));

    Click(window, IDB_LEFT_DISCARD_ALL);
    EXPECT_EQ(ChoiceColumn(list), (std::vector<std::wstring>(4, W("不保存"))));
    Click(window, IDB_LEFT_SAVE_ALL);
    // After Discard All and then Save All, rows 2 and 3 still show Discard: Save is not allowed
    // for them, so Choose leaves them as they were.
    EXPECT_EQ(ChoiceColumn(list), (std::vector<std::wstring>{W("保存"), W("保存为新条目"), W("不保存"), W("不保存")}))
        << "the refused entry and the empty copy cannot be saved";
    // Export on rows 1 and 2, then Keep on row 3. Row 0 keeps the Save it got from Save All, which
    // shows that these buttons touch only the selected rows.
    SelectOnly(list, {1, 2});
    Click(window, IDB_LEFT_EXPORT);
    SelectOnly(list, {3});
    Click(window, IDB_LEFT_KEEP);
    EXPECT_EQ(ChoiceColumn(list), (std::vector<std::wstring>{W("保存"), W("导出"), W("导出"), W("下次启动再问")}));
    checked = true;
    // checked is set before OK, so a script that stopped early makes the test fail after Run.
    Click(window, IDOK);
  });
  LeftCopiesWindow window(Copies());
  EXPECT_EQ(window.Run(nullptr), IDOK);
  EXPECT_TRUE(checked);
  // Choices() after OK must match the column last read, in row order.
  EXPECT_EQ(window.Choices(),
            (std::vector<CopyChoice>{CopyChoice::Save, CopyChoice::Export, CopyChoice::Export, CopyChoice::Keep}));
}

// Closed without OK, whatever was chosen meanwhile, every copy waits for the next start.
TEST(LeftCopiesWindow, ClosedWithoutOkKeepsEveryCopy) {
  DialogScript script;
  script.Then([&](HWND window) {
    Click(window, IDB_LEFT_DISCARD_ALL);
    // Sends the same cancel command that Escape sends; Discard All has already changed every
    // choice.
    SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
  });
  LeftCopiesWindow window(Copies());
  EXPECT_EQ(window.Run(nullptr), IDCANCEL);
  EXPECT_EQ(window.Choices(), (std::vector<CopyChoice>(4, CopyChoice::Keep)));
}

}  // namespace
}  // namespace folvane
