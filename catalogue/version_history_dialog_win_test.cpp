/*
 * Drives the real Win32 version-history window over a scratch program folder. The fixture imports
 * a.txt twice and 旅行计划.txt once, then removes the latter, with each step keeping its versions in
 * one VersionStore under a fake clock. Each test builds a VersionHistory presenter and queues a
 * DialogScript step. That step inspects the running dialog's caption, columns, cells and button
 * states, restores the selected row and closes. The run must end with IDCANCEL, and the `checked`
 * flag proves the step ran. The first callback given to the presenter only records the version's
 * file name, and the restore clicks are checked against that list.
 */
#include "catalogue/version_history_dialog.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/program_folder.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/fake_clock.h"
#include "tests/support/list_columns.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

// The literals are UTF-8. Passing them through Cp936 and then Widen gives wide strings that
// compare with what the controls return.
std::wstring W(const char* utf8) { return Widen(Cp936(utf8)); }

// Index -1 clears selected and focused from every item, then a row of 0 or more gets both. A
// negative row leaves nothing selected, which is how the test reaches the no-selection state.
// SendMessage is synchronous, so the window has handled the list's change notification before the
// button checks that follow.
void SelectRow(HWND list, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = 0;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
  if (row < 0) return;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

bool Enabled(HWND window, int id) { return IsWindowEnabled(GetDlgItem(window, id)) != FALSE; }

// Every control lies inside the dialog's client area.
void ExpectControlsInside(HWND window) {
  // GetClientRect always gives left and top of 0, so each control's client-relative rectangle must
  // start at or after 0 and end within right and bottom.
  RECT client;
  GetClientRect(window, &client);
  for (int id : {IDL_VERSIONS, IDB_VERSION_RESTORE, IDB_VERSION_SAVE_AS, IDCANCEL}) {
    RECT rect = ClientRectOf(GetDlgItem(window, id));
    EXPECT_TRUE(rect.left >= 0 && rect.top >= 0 && rect.right <= client.right && rect.bottom <= client.bottom)
        << "control " << id;
  }
}

// The entry "notes" with a.txt imported twice and 旅行计划.txt imported and removed, its
// versions kept in the store.
class VersionHistoryWindowTest : public testing::Test {
 protected:
  // Imports happen at minutes 9, 10 and 11, and the removal at 17. The a.txt window therefore
  // shows 08:10 and 08:09. The entry window shows 08:17 (删除), 08:11, 08:10 and 08:09.
  void SetUp() override {
    SetProgramFolder(scratch_.Path());
    CreateDirectoryW(L"Data", nullptr);
    Save("a.txt", "first", 9);
    Save("a.txt", "second", 10, true);
    Save(Cp936("旅行计划.txt"), "plan", 11);
    // In a five-minute slot of its own, so that thinning keeps the import before it.
    clock_.now.minute = 17;
    // Each step opens the entry anew and points it at store_ before changing it. Without
    // KeepHistoryIn, the removal would leave no version behind.
    auto entry = EntryPackage::OpenEntry("notes", SystemFileAccess(), ui_);
    entry->KeepHistoryIn(&store_);
    entry->RemoveFile(Cp936("旅行计划.txt"), true);
  }
  void TearDown() override { SetProgramFolder(""); }

  // Sets the minute the version will carry, writes the bytes to a file of that name in the scratch
  // folder, and imports it into "notes". When replacing, one Yes is queued for the overwrite
  // question.
  void Save(const std::string& name, const std::string& bytes, int minute, bool replacing = false) {
    clock_.now.minute = minute;
    const std::filesystem::path source = scratch_.WidePath() + L"\\" + Widen(name);
    { std::ofstream(source, std::ios::binary) << bytes; }
    auto entry = EntryPackage::OpenEntry("notes", SystemFileAccess(), ui_);
    entry->KeepHistoryIn(&store_);
    if (replacing) ui_.answers = {Answer::Yes};
    ASSERT_TRUE(entry->AddFile(Narrow(source.wstring())));
  }

  ScratchFolder scratch_;
  ScriptedUserInterface ui_;
  FakeClock clock_;
  // Declared after ui_ and clock_ because members are built in declaration order, and the store
  // takes both.
  VersionStore store_{SystemFileAccess(), ui_, clock_};
  std::vector<std::string> restored;
  // Only the first callback records anything. The other two return no bytes and no versions.
  HistoryEntryAccess Access() {
    return {[this](const FileVersion& version, std::vector<std::uint8_t>, WhenNameTaken) {
              restored.push_back(version.fileName);
            },
            [](const std::string&) { return std::optional<std::vector<std::uint8_t>>(); },
            [] { return std::vector<FileVersion>(); }};
  }
};

// One file's window: caption, its three columns at their 96-DPI widths scaled for the
// screen, a row per version, and the buttons; "恢复" is greyed on the current version
// and both buttons with no row selected.
TEST_F(VersionHistoryWindowTest, AFilesVersionsInThreeColumns) {
  // A file name gives one file's window. std::nullopt, as in the next test, gives the entry's
  // history.
  VersionHistory history(store_, SystemFileAccess(), ui_, "notes", "a.txt", Access());
  bool checked = false;
  DialogScript script;
  script.Then([&](HWND window) {
    EXPECT_EQ(TextOf(window), W("历史版本"));
    EXPECT_EQ(TextOf(GetDlgItem(window, IDB_VERSION_RESTORE)), W("恢复"));
    EXPECT_EQ(TextOf(GetDlgItem(window, IDB_VERSION_SAVE_AS)), W("另存为…"));
    EXPECT_EQ(TextOf(GetDlgItem(window, IDCANCEL)), W("关闭"));
    HWND list = GetDlgItem(window, IDL_VERSIONS);
    const std::vector<std::wstring> headings = {W("时间"), W("大小"), W("操作")};
    // These are 96-DPI widths, compared after ScaledForDpi at the screen's DPI.
    const std::vector<int> widths = {150, 110, 90};
    EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(list)), 3);
    for (int column = 0; column < 3; ++column) {
      EXPECT_EQ(ListViewHeading(list, column), headings[column]);
      EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0), ScaledForDpi(widths[column], ScreenDpi()));
    }
    // The six bytes of "second" still show as "1 KB".
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(ListViewCell(list, 0, 0), L"2024-03-05 08:10");
    EXPECT_EQ(ListViewCell(list, 0, 1), L"1 KB");
    EXPECT_EQ(ListViewCell(list, 0, 2), W("导入"));
    EXPECT_EQ(ListViewCell(list, 1, 0), L"2024-03-05 08:09");
    std::vector<CutText> cut = CutColumnTexts(list);
    EXPECT_TRUE(cut.empty()) << "at " << ScreenDpi() << " DPI:\n" << Describe(cut);
    ExpectControlsInside(window);

    // The window starts on row 1, the older version, since row 0 is the current one and cannot be
    // restored.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    EXPECT_TRUE(Enabled(window, IDB_VERSION_RESTORE));
    SelectRow(list, 0);
    EXPECT_FALSE(Enabled(window, IDB_VERSION_RESTORE));
    EXPECT_TRUE(Enabled(window, IDB_VERSION_SAVE_AS));
    SelectRow(list, -1);
    EXPECT_FALSE(Enabled(window, IDB_VERSION_RESTORE));
    EXPECT_FALSE(Enabled(window, IDB_VERSION_SAVE_AS));
    SelectRow(list, 1);
    // With row 1 selected, the click hands that version to the presenter, whose callback records
    // "a.txt".
    Click(window, IDB_VERSION_RESTORE);
    EXPECT_EQ(restored, std::vector<std::string>{"a.txt"});
    checked = true;
    Click(window, IDCANCEL);
  });
  VersionHistoryWindow window(history);
  EXPECT_EQ(window.Run(nullptr), IDCANCEL);
  EXPECT_TRUE(checked);
}

// The entry's window names the file of each row, and lists the removed file too.
TEST_F(VersionHistoryWindowTest, AnEntrysHistoryNamesTheFiles) {
  VersionHistory history(store_, SystemFileAccess(), ui_, "notes", std::nullopt, Access());
  bool checked = false;
  DialogScript script;
  script.Then([&](HWND window) {
    EXPECT_EQ(TextOf(window), W("历史版本"));
    HWND list = GetDlgItem(window, IDL_VERSIONS);
    const std::vector<std::wstring> headings = {W("时间"), W("文件名"), W("大小"), W("操作")};
    EXPECT_EQ(Header_GetItemCount(ListView_GetHeader(list)), 4);
    for (int column = 0; column < 4; ++column) EXPECT_EQ(ListViewHeading(list, column), headings[column]);
    // Row 0 is the removal of 旅行计划.txt at 08:17, row 1 its import at 08:11, and rows 2 and 3 the
    // two a.txt imports.
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(ListViewCell(list, 0, 0), L"2024-03-05 08:17");
    EXPECT_EQ(ListViewCell(list, 0, 1), W("旅行计划.txt"));
    EXPECT_EQ(ListViewCell(list, 0, 3), W("删除"));
    EXPECT_EQ(ListViewCell(list, 1, 1), W("旅行计划.txt"));
    EXPECT_EQ(ListViewCell(list, 1, 3), W("导入"));
    EXPECT_EQ(ListViewCell(list, 3, 0), L"2024-03-05 08:09");
    std::vector<CutText> cut = CutColumnTexts(list);
    EXPECT_TRUE(cut.empty()) << "at " << ScreenDpi() << " DPI:\n" << Describe(cut);
    ExpectControlsInside(window);
    // No row is chosen here: the initial selection, row 0 (the removal), can be restored, so the
    // click gives 旅行计划.txt.
    Click(window, IDB_VERSION_RESTORE);
    EXPECT_EQ(restored, std::vector<std::string>{Cp936("旅行计划.txt")});
    checked = true;
    // Sending WM_COMMAND directly ends the dialog just as Click does, and Run still returns
    // IDCANCEL.
    SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
  });
  VersionHistoryWindow window(history);
  EXPECT_EQ(window.Run(nullptr), IDCANCEL);
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace folvane
