#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "resources/resource_ids.h"
#include "tests/e2e/driver.h"

namespace folvane::e2e {
namespace {

constexpr UINT kTrayCallback = WM_USER + 100;
constexpr WPARAM kTrayIdentifier = 132;

const std::wstring kBackgroundQuestion = Wide("是否允许程序在后台运行以提示日程消息？");
const std::wstring kTurnedToBackground = Wide("程序已转向后台运行，在系统托盘中右键点击程序图标可恢复软件窗口。");
const std::wstring kQuitting =
    Wide("程序将完全退出，您将不能接收到日程提醒的消息，如果您需要提醒功能，请重新启动软件。");
const std::wstring kQuitQuestion = Wide("你确定要完全退出么？这将使您无法收到事件提醒！");

// The main window once its start-up timer has shown it, 200 ms after the agreement:
// a window hidden before that tick would be shown again by it.
HWND StartedMainWindow(const RunningProgram& program) {
  HWND main = AcceptAgreementForMainWindow(program);
  Sleep(500);
  return main;
}

bool Shown(HWND window) { return IsWindowVisible(window) && !IsIconic(window); }

// The menu's quit, confirmed: the way out of a program that runs in the background.
void QuitFromTheMenu(RunningProgram& program, HWND main) {
  PostMessageW(main, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
  EXPECT_TRUE(Answer(program.Id(), kQuitQuestion, IDYES));
  EXPECT_TRUE(program.WaitForExit());
}

void LeaveAFileInTmp(const ScratchProgramFolder& folder) {
  std::filesystem::create_directories(folder.Path() / L"Tmp");
  std::ofstream(folder.Path() / L"Tmp" / L"left.txt") << "left";
}

// "-min" hides the window a moment after it came; the icon's first command brings it
// back, and so does a double click on the icon. Any other spelling shows it.
TEST(Tray, MinStartsHiddenAndTheIconBringsTheWindowBack) {
  ScratchProgramFolder folder(L"tray-min");
  RunningProgram program(folder.Program(), L"-min", folder.Path());
  HWND agreement = WaitForDialogTitled(program.Id(), L"Dialog");
  ASSERT_NE(agreement, nullptr);
  Press(agreement, IDOK);
  HWND main = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (main = FindMainWindow(program.Id())) != nullptr; }));
  ASSERT_TRUE(WaitUntil([&] { return IsIconic(main) && !IsWindowVisible(main); }));

  PostMessageW(main, WM_COMMAND, IDM_SHOW_MAIN_WINDOW, 0);
  EXPECT_TRUE(WaitUntil([&] { return Shown(main); }));

  ShowWindow(main, SW_MINIMIZE);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(main); }));
  PostMessageW(main, kTrayCallback, kTrayIdentifier, WM_LBUTTONDBLCLK);
  EXPECT_TRUE(WaitUntil([&] { return Shown(main); }));
  QuitFromTheMenu(program, main);
}

TEST(Tray, MinInCapitalsShowsTheWindow) {
  ScratchProgramFolder folder(L"tray-min-capitals");
  RunningProgram program(folder.Program(), L"-MIN", folder.Path());
  HWND main = StartedMainWindow(program);
  ASSERT_NE(main, nullptr);
  Sleep(1000);
  EXPECT_TRUE(Shown(main));
  QuitFromTheMenu(program, main);
}

// Yes: the window goes, the program stays with its icon; Tmp is gone before the question.
TEST(Tray, ClosingWithYesRunsOnInTheBackground) {
  ScratchProgramFolder folder(L"tray-close-yes");
  LeaveAFileInTmp(folder);
  RunningProgram program(folder.Program(), L"", folder.Path());
  HWND main = StartedMainWindow(program);
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_NE(WaitForMessageBox(program.Id(), kBackgroundQuestion), nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / L"Tmp"));
  ASSERT_TRUE(Answer(program.Id(), kBackgroundQuestion, IDYES));
  ASSERT_TRUE(Answer(program.Id(), kTurnedToBackground, IDOK));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(main); }));
  Sleep(1000);
  EXPECT_TRUE(program.Running());
  EXPECT_FALSE(IsWindowVisible(main));

  PostMessageW(main, WM_COMMAND, IDM_SHOW_MAIN_WINDOW, 0);
  EXPECT_TRUE(WaitUntil([&] { return Shown(main); }));
  QuitFromTheMenu(program, main);
  EXPECT_TRUE(std::filesystem::exists(folder.Data() / L"Events.dat"));
}

TEST(Tray, ClosingWithCancelKeepsTheWindowAndNoEndsTheProgram) {
  ScratchProgramFolder folder(L"tray-close-no");
  LeaveAFileInTmp(folder);
  RunningProgram program(folder.Program(), L"", folder.Path());
  HWND main = StartedMainWindow(program);
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Answer(program.Id(), kBackgroundQuestion, IDCANCEL));
  Sleep(500);
  EXPECT_TRUE(Shown(main));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / L"Tmp"));
  EXPECT_EQ(ShownMessageBoxes(program.Id()), L"no message box");

  PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Answer(program.Id(), kBackgroundQuestion, IDNO));
  ASSERT_TRUE(Answer(program.Id(), kQuitting, IDOK));
  EXPECT_TRUE(program.WaitForExit());
  EXPECT_TRUE(std::filesystem::exists(folder.Data() / L"Events.dat"));
}

// The menu's quit asks first and leaves Tmp alone; the button asks nothing and clears it.
TEST(Tray, TheTwoQuitsEndTheProgram) {
  {
    ScratchProgramFolder folder(L"tray-menu-quit");
    LeaveAFileInTmp(folder);
    RunningProgram program(folder.Program(), L"", folder.Path());
    HWND main = StartedMainWindow(program);
    ASSERT_NE(main, nullptr);
    PostMessageW(main, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
    ASSERT_TRUE(Answer(program.Id(), kQuitQuestion, IDNO));
    Sleep(500);
    EXPECT_TRUE(program.Running());
    QuitFromTheMenu(program, main);
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / L"Tmp" / L"left.txt"));
  }
  {
    ScratchProgramFolder folder(L"tray-button-quit");
    LeaveAFileInTmp(folder);
    RunningProgram program(folder.Program(), L"", folder.Path());
    HWND main = StartedMainWindow(program);
    ASSERT_NE(main, nullptr);
    Press(main, IDB_EXIT_COMPLETELY);
    ASSERT_TRUE(Answer(program.Id(), kQuitting, IDOK));
    EXPECT_TRUE(program.WaitForExit());
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / L"Tmp"));
  }
}

}  // namespace
}  // namespace folvane::e2e
