/*
 * Starts the built program in scratch folders through the e2e driver and checks what happens at
 * start-up. First a splash, then the Data folder and the agreement dialog, with the main window
 * already created but hidden behind it. Declining ends the process with exit code 0 without the
 * main window ever being seen, and accepting shows the main window with every expected control. A
 * second start of the same folder ends silently after bringing the first instance forward.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "resources/resource_ids.h"
#include "tests/e2e/driver.h"

namespace folvane::e2e {
namespace {

// "#32770" is the standard dialog class; WS_CAPTION is two style bits, so a dialog lacking either
// of them counts as the splash, and one with a full caption does not.
bool IsSplash(HWND window) {
  return ClassOf(window) == L"#32770" && (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) != WS_CAPTION;
}

TEST(Startup, SplashThenAgreementAndDecliningEndsBeforeTheMainWindowIsUsable) {
  ScratchProgramFolder folder(L"decline");
  // Started from elsewhere: the program makes its own folder the working directory.
  std::filesystem::path elsewhere = folder.Path() / L"elsewhere";
  // The working directory is a subfolder, so the check below can show that Data is made beside the
  // program and not in the working directory.
  std::filesystem::create_directory(elsewhere);
  RunningProgram program(folder.Program(), L"", elsewhere);

  HWND splash = WaitForWindow(program.Id(), IsSplash);
  ASSERT_NE(splash, nullptr) << "no splash";
  RECT rect;
  GetWindowRect(splash, &rect);
  EXPECT_GT(rect.right - rect.left, 500);
  // Checked while the splash is still up: the Data folder must not exist yet.
  EXPECT_FALSE(std::filesystem::exists(folder.Data())) << "Data is made after the splash";

  // The agreement is the dialog whose title is the default "Dialog"; its OK and Cancel buttons
  // carry the accept and decline texts.
  HWND agreement = WaitForDialogTitled(program.Id(), L"Dialog");
  ASSERT_NE(agreement, nullptr) << "no agreement";
  EXPECT_FALSE(IsWindow(splash) && IsWindowVisible(splash)) << "the splash closes before the agreement";
  EXPECT_EQ(ItemText(agreement, IDOK), Wide("我完全接受协议"));
  EXPECT_EQ(ItemText(agreement, IDCANCEL), Wide("不接受"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Data()));
  EXPECT_FALSE(std::filesystem::exists(elsewhere / L"Data"));
  HWND main = FindMainWindow(program.Id());
  ASSERT_NE(main, nullptr) << "the main window exists, hidden, behind the agreement";
  EXPECT_FALSE(IsWindowVisible(main));

  Press(agreement, IDCANCEL);
  bool shown = false;
  // Visibility is sampled on each poll until the process ends, and a single visible sample sets
  // shown.
  ASSERT_TRUE(WaitUntil([&] {
    if (IsWindow(main) && IsWindowVisible(main)) shown = true;
    return !program.Running();
  }));
  EXPECT_FALSE(shown) << "the main window was shown after the agreement was declined";
  // Declining still ends with exit code 0.
  EXPECT_EQ(program.ExitCode(), 0u);
}

TEST(Startup, AcceptingShowsTheMainWindowWithItsControls) {
  // A program folder with a Chinese name: paths pass through code page 936.
  ScratchProgramFolder folder(Wide("档案 程序"));
  // Here the program folder itself is the working directory, and its name is not ASCII.
  RunningProgram program(folder.Program(), L"", folder.Path());
  HWND main = AcceptAgreementForMainWindow(program);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(std::filesystem::is_directory(folder.Data()));

  struct Control {
    int id;
    const wchar_t* className;
    const char* text;
  };
  // Each row gives a control id, its expected window class and its text; an empty text means the
  // control shows none.
  const Control controls[] = {
      {IDE_SEARCH, L"Edit", ""},
      {IDL_FILES, L"SysListView32", ""},
      {IDL_ENTRIES, L"ListBox", ""},
      {IDB_NEW_ENTRY, L"Button", "新建条目"},
      {IDB_RENAME_ENTRY, L"Button", "重命名"},
      {IDB_DELETE_ENTRY, L"Button", "删除选中"},
      {IDB_IMPORT_FILES, L"Button", "导入文件"},
      {IDB_REMOVE_FILES, L"Button", "移除选中文件"},
      {IDB_EXIT_COMPLETELY, L"Button", "完全退出"},
      {IDP_IMPORT_PROGRESS, L"msctls_progress32", ""},
      {IDF_PREVIEW, L"Static", ""},
      {IDB_EXPORT_FILE, L"Button", "导出选中文件"},
      {IDB_SAVE_CHANGES, L"Button", "保存文件更改"},
      {IDB_ADDRESS_BOOK, L"Button", "通讯录"},
      {IDB_NOTEBOOK, L"Button", "记事本"},
      {IDB_PASSWORD, L"Button", "设置密码"},
      {IDB_EXPORT_ENTRY, L"Button", "导出当前条目"},
      {IDB_STATISTICS, L"Button", "统计信息"},
      {IDB_INSTRUCTIONS, L"Button", "说明"},
  };
  for (const Control& control : controls) {
    HWND item = GetDlgItem(main, control.id);
    // ASSERT stops at the first missing control because the later checks need its handle; the
    // streamed id names the control that failed.
    ASSERT_NE(item, nullptr) << control.id;
    EXPECT_EQ(ClassOf(item), control.className) << control.id;
    EXPECT_EQ(TextOf(item), Wide(control.text)) << control.id;
    EXPECT_TRUE(IsWindowVisible(item)) << control.id;
  }

  EXPECT_TRUE(CloseAndQuit(program.Id(), main));
  EXPECT_TRUE(program.WaitForExit());
}

// A second start finds the first by its window title, shows it and ends without a
// window of its own, also when the first runs hidden.
TEST(Startup, SecondStartBringsTheFirstForward) {
  ScratchProgramFolder folder(L"single");
  RunningProgram first(folder.Program(), L"", folder.Path());
  HWND main = AcceptAgreementForMainWindow(first);
  ASSERT_NE(main, nullptr);

  // Two rounds against the same first instance: once as it is, once after SW_HIDE. The second
  // start must find the first even when it is invisible.
  for (bool hidden : {false, true}) {
    SCOPED_TRACE(hidden ? "first hidden" : "first shown");
    if (hidden) {
      ShowWindow(main, SW_HIDE);
      ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(main); }));
    }
    RunningProgram second(folder.Program(), L"", folder.Path());
    bool secondShowedAWindow = false;
    // Any visible window of the second process, seen on any poll before it exits, fails the round.
    ASSERT_TRUE(WaitUntil([&] {
      for (HWND window : WindowsOf(second.Id())) {
        if (IsWindowVisible(window)) secondShowedAWindow = true;
      }
      return !second.Running();
    }));
    EXPECT_FALSE(secondShowedAWindow);
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_TRUE(WaitUntil([&] { return IsWindowVisible(main) != FALSE; }));
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == main; }));
  }

  // After both rounds the first instance must still be running; only the explicit close ends it.
  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(CloseAndQuit(first.Id(), main));
  EXPECT_TRUE(first.WaitForExit());
}

}  // namespace
}  // namespace folvane::e2e
