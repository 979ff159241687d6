#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "resources/resource_ids.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/program_folder.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scripted_user_interface.h"

// The address book and the notebook, each open at most once: asking for an open one
// again, from its button or from the notification area's menu, brings it forward.
namespace folvane {
namespace {

// The dialogs of this thread with this caption, shown or hidden.
std::vector<HWND> DialogsTitled(const std::wstring& caption) {
  struct Search {
    std::wstring caption;
    std::vector<HWND> found;
  } search{caption, {}};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) {
        auto& search = *reinterpret_cast<Search*>(data);
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (std::wstring_view(name) == L"#32770" && TextOf(window) == search.caption) search.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A second copy that opened despite the first is closed again, so that the test fails
// instead of waiting in its loop.
std::wstring watchedCaption;
HWND firstCopy = nullptr;
int secondCopies = 0;
void CALLBACK CloseSecondCopies(HWND, UINT, UINT_PTR, DWORD) {
  for (HWND copy : DialogsTitled(watchedCaption)) {
    if (copy == firstCopy || !IsWindowVisible(copy)) continue;
    ++secondCopies;
    Click(copy, IDCANCEL);
  }
}

struct Request {
  const char* what;
  int command;
};

enum class MainState { Shown, InTheBackground, Minimised };

class MainWindowDialogs : public testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(scratch_.Path());
    CreateDirectoryW(L"Data", nullptr);
    other_ = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                             nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(other_);
    SetProgramFolder("");
  }

  // Opens the dialog with the first request, then for each state of the main window
  // and each request: another window takes the foreground, the main window goes into
  // that state, and the request comes again. The one dialog is then in front.
  void AskAgainWhileOpen(const char* caption, const std::vector<Request>& requests) {
    watchedCaption = Widen(Cp936(caption));
    secondCopies = 0;
    DialogScript script;
    script.Then([](HWND agreement) { Click(agreement, IDOK); });
    VaultFileAccess vault(SystemFileAccess(), kDataFolder);
    CFolvaneDlg window(vault, ui_);
    script.Then([&](HWND main) { SendMessageW(main, WM_COMMAND, requests[0].command, 0); });
    script.Then([&](HWND dialog) {
      firstCopy = dialog;
      EXPECT_EQ(TextOf(dialog), watchedCaption);
      HWND main = window.Handle();
      UINT_PTR closer = SetTimer(nullptr, 0, 100, &CloseSecondCopies);
      for (MainState state : {MainState::Shown, MainState::InTheBackground, MainState::Minimised}) {
        for (const Request& request : requests) {
          SCOPED_TRACE(testing::Message() << request.what << ", main window state " << static_cast<int>(state));
          SetForegroundWindow(other_);
          if (state == MainState::InTheBackground) ShowWindow(main, SW_HIDE);
          if (state == MainState::Minimised) ShowWindow(main, SW_MINIMIZE);
          EXPECT_NE(GetForegroundWindow(), dialog);
          SendMessageW(main, WM_COMMAND, request.command, 0);
          EXPECT_EQ(DialogsTitled(watchedCaption), std::vector<HWND>{dialog});
          EXPECT_TRUE(IsWindowVisible(dialog));
          EXPECT_EQ(GetForegroundWindow(), dialog);
          ShowWindow(main, SW_SHOWNORMAL);
        }
      }
      KillTimer(nullptr, closer);
      Click(dialog, IDCANCEL);
      ui_.answers.push_back(Answer::Yes);
      PostMessageW(main, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
    });
    window.Run(nullptr);
    EXPECT_EQ(secondCopies, 0);
  }

  ScratchFolder scratch_;
  ScriptedUserInterface ui_;
  HWND other_ = nullptr;
};

TEST_F(MainWindowDialogs, TheOpenAddressBookComesForward) {
  AskAgainWhileOpen("通讯录", {{"button", IDB_ADDRESS_BOOK}, {"menu", IDM_VIEW_ADDRESS_BOOK}});
}

TEST_F(MainWindowDialogs, TheOpenNotebookComesForward) {
  AskAgainWhileOpen("记事本", {{"button", IDB_NOTEBOOK}, {"menu", IDM_VIEW_NOTEBOOK}});
}

}  // namespace
}  // namespace folvane
