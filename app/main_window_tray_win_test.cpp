#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_texts.h"
#include "app/main_window.h"
#include "notebook/events_file.h"
#include "resources/resource_ids.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/owner_stamp.h"
#include "system/program_folder.h"
#include "tests/support/dialog_script.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

constexpr UINT kTrayCallback = 1124;

// Runs the window's own messages for a while, so that its start-up timer has shown it.
void RunMessagesFor(DWORD milliseconds) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < milliseconds) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  }
}

// What a thread timer found of the popup menu that the icon's right click opened.
struct MenuSeen {
  bool open = false;
  std::vector<UINT> ids;
  UINT defaultItem = static_cast<UINT>(-1);
};
MenuSeen menuSeen;

void CALLBACK LookAtMenuAndDismissIt(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND popup = FindWindowW(L"#32768", nullptr);
  if (!popup || !IsWindowVisible(popup)) return;
  auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
  menuSeen.open = true;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) menuSeen.ids.push_back(GetMenuItemID(menu, i));
  menuSeen.defaultItem = GetMenuDefaultItem(menu, TRUE, 0);
  EndMenu();
}

// Answers the due event's popups with "确定", noting which row of a table raised them.
const char* rowRunning = nullptr;
std::vector<std::string> popupsSeen;

void CALLBACK AnswerPopups(HWND, UINT, UINT_PTR, DWORD) {
  HWND popup = FindWindowW(L"#32770", L"dentist");
  if (!popup || !IsWindowVisible(popup)) return;
  EXPECT_EQ(GetWindowLongW(popup, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
  popupsSeen.push_back(rowRunning);
  Click(popup, IDOK);
}

class MainWindowTray : public testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(scratch_.Path());
    CreateDirectoryW(L"Data", nullptr);
    CreateDirectoryW(L"Tmp", nullptr);
    std::ofstream("Tmp/left.txt") << "x";
  }
  void TearDown() override { SetProgramFolder(""); }

  // A notebook of one event that is due all day today and every ten seconds.
  static void WriteDueEvent(const std::string& name) {
    LocalTime now = SystemClock().Now();
    EventList events;
    auto event = std::make_unique<NoteEvent>();
    EventTime start{static_cast<std::uint16_t>(now.year), static_cast<std::uint16_t>(now.month),
                    static_cast<std::uint16_t>(now.day), 0, 0};
    EventTime end = start;
    end.hour = 23;
    end.minute = 59;
    AssignEvent(*event, name, "", start, end, kWholePeriod, 10000, 0, SystemClock());
    events.Append(std::move(event));
    std::ofstream(kEventsFile, std::ios::binary) << EncodeEventsFile(MakeOwnerStamp(), events);
  }

  // Accepts the agreement and runs the step in the shown window; the dialogs that the
  // step opens take the nested steps. Returns the window's end code.
  INT_PTR RunWindow(const std::function<void(HWND, CFolvaneDlg&)>& step,
                    const std::vector<DialogScript::Step>& nested = {}) {
    DialogScript script;
    script.Then([](HWND agreement) { Click(agreement, IDOK); });
    VaultFileAccess vault(SystemFileAccess(), kDataFolder);
    CFolvaneDlg window(vault, ui_);
    script.Then([&](HWND handle) {
      RunMessagesFor(300);
      step(handle, window);
    });
    for (const DialogScript::Step& next : nested) script.Then(next);
    return window.Run(nullptr);
  }

  static bool TmpExists() { return std::filesystem::exists("Tmp"); }

  std::vector<std::string> ShownTexts() const {
    std::vector<std::string> texts;
    for (const auto& shown : ui_.shown) texts.push_back(shown.text);
    return texts;
  }

  ScratchFolder scratch_;
  ScriptedUserInterface ui_;
};

// Each row is sent to the hidden window; only a scan shows the due event's popup.
TEST_F(MainWindowTray, CallbackRoutesEachCodeOfItsOwnIcon) {
  WriteDueEvent("dentist");
  struct Row {
    const char* what;
    WPARAM identifier;
    LPARAM code;
    bool menu;
    bool shown;
    bool popup;
  };
  // The scan request comes before the left click: a scan request admits an event only
  // once its interval has passed, a left click every due event.
  const Row rows[] = {
      {"another icon", 131, 515, false, false, false},       {"unknown code", 132, 513, false, false, false},
      {"middle button down", 132, 519, false, false, false}, {"right button up", 132, 517, true, false, false},
      {"double click", 132, 515, false, true, false},        {"scan request", 132, 520, false, false, true},
      {"scan request again", 132, 520, false, false, false}, {"left button up", 132, 514, false, false, true},
  };
  popupsSeen.clear();
  RunWindow([&](HWND window, CFolvaneDlg&) {
    UINT_PTR answering = SetTimer(nullptr, 0, 50, &AnswerPopups);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      rowRunning = row.what;
      ShowWindow(window, SW_HIDE);
      menuSeen = {};
      UINT_PTR timer = SetTimer(nullptr, 0, 300, &LookAtMenuAndDismissIt);
      SendMessageW(window, kTrayCallback, row.identifier, row.code);
      KillTimer(nullptr, timer);
      EXPECT_EQ(menuSeen.open, row.menu);
      EXPECT_EQ(IsWindowVisible(window) != FALSE, row.shown);
      if (row.menu) {
        EXPECT_EQ(menuSeen.ids, (std::vector<UINT>{32772, 32773, 32774, 0, 32775, 32795, 0, 32792, 32793, 32794}));
        EXPECT_EQ(menuSeen.defaultItem, 0u);
      }
    }
    KillTimer(nullptr, answering);
    ui_.answers.push_back(Answer::Yes);
    PostMessageW(window, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
  });
  EXPECT_EQ(popupsSeen, (std::vector<std::string>{"scan request", "left button up"}));
}

// The shell forgets its icons when it restarts and tells every top-level window. At the
// end of the program the icon goes.
TEST_F(MainWindowTray, TaskbarCreatedAddsTheIconAgain) {
  NOTIFYICONDATAW lit{};
  RunWindow([&](HWND window, CFolvaneDlg& dialog) {
    NOTIFYICONDATAW base = dialog.Tray().Record(TrayRecord::Base);
    lit = dialog.Tray().Record(TrayRecord::Lit);
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &lit)) << "the icon is there from the start";
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &base));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &lit));
    SendMessageW(window, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &lit));
    ui_.answers.push_back(Answer::Yes);
    PostMessageW(window, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
  });
  EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &lit));
}

// Tmp goes before the question whatever the answer; only No ends the program.
TEST_F(MainWindowTray, ClosingAsksWhetherToRunInTheBackground) {
  struct Case {
    Answer answer;
    std::vector<const char*> messages;
    bool shown;
    bool ends;
  };
  const std::string question = Cp936(app_texts::kRunInBackgroundQuestion);
  for (const Case& c :
       {Case{Answer::Yes, {app_texts::kRunInBackgroundQuestion, app_texts::kTurnedToBackground}, false, false},
        Case{Answer::Cancel, {app_texts::kRunInBackgroundQuestion}, true, false},
        Case{Answer::No, {app_texts::kRunInBackgroundQuestion, app_texts::kQuittingCompletely}, false, true}}) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    ui_.shown.clear();
    CreateDirectoryW(L"Tmp", nullptr);
    std::ofstream("Tmp/left.txt") << "x";
    bool ended = false;
    INT_PTR code = RunWindow([&](HWND window, CFolvaneDlg& dialog) {
      ui_.answers.push_back(c.answer);
      PostMessageW(window, WM_CLOSE, 0, 0);
      RunMessagesFor(200);
      ended = dialog.Ended();
      EXPECT_FALSE(TmpExists());
      std::vector<std::string> expected;
      for (const char* text : c.messages) expected.push_back(Cp936(text));
      EXPECT_EQ(ShownTexts(), expected);
      EXPECT_EQ(ui_.shown[0].buttons, Buttons::YesNoCancel);
      if (!ended) {
        EXPECT_EQ(IsWindowVisible(window) != FALSE, c.shown);
        ui_.answers.push_back(Answer::Yes);
        PostMessageW(window, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
      }
    });
    EXPECT_EQ(ended, c.ends);
    EXPECT_EQ(code, IDCANCEL);
  }
}

TEST_F(MainWindowTray, ExitButtonClearsTmpAndEndsAfterItsMessage) {
  INT_PTR code = RunWindow([&](HWND window, CFolvaneDlg&) { Click(window, IDB_EXIT_COMPLETELY); });
  EXPECT_EQ(code, IDCANCEL);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{Cp936(app_texts::kQuittingCompletely)});
  EXPECT_FALSE(TmpExists());
}

// The menu's quit leaves Tmp and the entry as they are.
TEST_F(MainWindowTray, MenuQuitEndsOnlyWhenConfirmed) {
  INT_PTR code = RunWindow([&](HWND window, CFolvaneDlg& dialog) {
    ui_.answers.push_back(Answer::No);
    SendMessageW(window, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
    EXPECT_FALSE(dialog.Ended());
    ui_.answers.push_back(Answer::Yes);
    SendMessageW(window, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
    EXPECT_TRUE(dialog.Ended());
  });
  EXPECT_EQ(code, IDCANCEL);
  const std::string question = Cp936(app_texts::kQuitCompletelyQuestion);
  EXPECT_EQ(ShownTexts(), (std::vector<std::string>{question, question}));
  EXPECT_EQ(ui_.shown[0].buttons, Buttons::YesNo);
  EXPECT_TRUE(TmpExists());
}

// A window hidden by minimising comes back normal through the menu's first command.
TEST_F(MainWindowTray, ShowMainWindowRestoresAMinimisedWindow) {
  RunWindow([&](HWND window, CFolvaneDlg&) {
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_FALSE(IsWindowVisible(window));
    SendMessageW(window, WM_COMMAND, IDM_SHOW_MAIN_WINDOW, 0);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(IsIconic(window));
    ui_.answers.push_back(Answer::Yes);
    PostMessageW(window, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
  });
}

// The session may end while a file dialog has moved the working directory. The window
// agrees to the end; only an end that really comes writes the notebook, into Data and
// without a box that would hold the session up. Tmp stays, and the window runs on until
// Windows ends the process.
TEST_F(MainWindowTray, SessionEndWritesTheNotebookAndLeavesTmp) {
  const std::wstring events = scratch_.WidePath() + L"\\Data\\Events.dat";
  RunWindow([&](HWND window, CFolvaneDlg& dialog) {
    ASSERT_TRUE(SetCurrentDirectoryW(L"Tmp"));
    EXPECT_EQ(SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    SendMessageW(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_FALSE(std::filesystem::exists(events)) << "the end was called off";
    SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_TRUE(std::filesystem::exists(events));
    EXPECT_TRUE(ui_.shown.empty());
    EXPECT_FALSE(dialog.Ended());
    EXPECT_TRUE(TmpExists());
    ui_.answers.push_back(Answer::Yes);
    PostMessageW(window, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
  });
}

}  // namespace
}  // namespace folvane
