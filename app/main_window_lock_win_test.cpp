#include <windows.h>

#include <wtsapi32.h>

#include <gtest/gtest.h>

#include <algorithm>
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
#include "system/format.h"
#include "system/owner_stamp.h"
#include "system/program_folder.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/vault_files.h"
#include "vault/key_header.h"
#include "vault/recovery_code.h"

namespace folvane {
namespace {

constexpr UINT kTrayCallback = 1124;
constexpr LPARAM kLeftButtonUp = WM_LBUTTONUP;
constexpr LPARAM kScanRequest = 520;
const char kPassword[] = "pw";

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

// The lock closes one window a step: the messages run until it has finished.
void RunUntilLocked(const CFolvaneDlg& window) {
  for (int i = 0; i < 200 && window.LockPending(); ++i) RunMessagesFor(20);
  EXPECT_FALSE(window.LockPending());
}

// The dialogs of this thread besides the main window, hidden ones too.
int OtherDialogs(HWND main) {
  struct Count {
    HWND main;
    int found = 0;
  } count{main};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) {
        auto& count = *reinterpret_cast<Count*>(data);
        wchar_t name[16] = {};
        GetClassNameW(window, name, 16);
        if (window != count.main && std::wstring_view(name) == L"#32770" && IsWindowVisible(window)) ++count.found;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&count));
  return count.found;
}

int EntryRows(HWND window) { return static_cast<int>(SendDlgItemMessageW(window, IDL_ENTRIES, LB_GETCOUNT, 0, 0)); }

// The state of the lock's item in the icon's menu, read while the menu is open.
UINT lockItemState = 0;
void CALLBACK LookAtLockItem(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND popup = FindWindowW(L"#32768", nullptr);
  if (!popup) return;
  auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
  lockItemState = GetMenuState(menu, IDM_LOCK, MF_BYCOMMAND);
  EndMenu();
}

UINT LockItemStateOfTrayMenu(HWND window) {
  lockItemState = static_cast<UINT>(-1);
  UINT_PTR timer = SetTimer(nullptr, 0, 300, &LookAtLockItem);
  SendMessageW(window, kTrayCallback, 132, WM_RBUTTONUP);
  KillTimer(nullptr, timer);
  return lockItemState;
}

// A step that types the password into the login and presses OK.
DialogScript::Step LogIn(const char* password, bool* seenLocked = nullptr, VaultFileAccess* vault = nullptr) {
  return [=](HWND login) {
    EXPECT_EQ(TextOf(login), Widen(Cp936("登陆")));
    if (seenLocked && vault) *seenLocked = vault->Locked();
    SetDlgItemTextW(login, IDE_LOGIN_PASSWORD, Widen(password).c_str());
    Click(login, IDOK);
  };
}

// A program folder whose Data is an encrypted archive of the password, with two
// entries and, when asked for, an event due all day and every ten seconds.
class MainWindowLock : public testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(scratch_.Path());
    ASSERT_TRUE(CreateDirectoryW(L"Data", nullptr));
    std::optional<std::string> code = NewRecoveryCode();
    ASSERT_TRUE(code);
    KeyHeader header;
    ASSERT_TRUE(WrapKeys(keys_, kPassword, *code, header, 1000));
    ASSERT_TRUE(WriteKeyHeaders(SystemFileAccess(), kDataFolder, header).ok());
    NoProgress progress;
    ASSERT_TRUE(vault_.Unlock(keys_, progress).ok());
    for (const char* name : {"甲方合同", "乙方"}) {
      ASSERT_TRUE(WriteWholeFile(vault_, "Data\\" + Cp936(name) + ".dpg", "x").ok());
    }
  }
  void TearDown() override { SetProgramFolder(""); }

  void WriteDueEvent(const std::string& name) {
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
    ASSERT_TRUE(WriteWholeFile(vault_, kEventsFile, EncodeEventsFile(MakeOwnerStamp(), events)).ok());
  }

  // The step adds the steps of the dialogs that it opens to the script, each just
  // before it opens one: the main window's own activations take a step too.
  INT_PTR RunWindow(const std::function<void(HWND, CFolvaneDlg&, DialogScript&)>& step) {
    DialogScript script;
    script.Then([](HWND agreement) { Click(agreement, IDOK); });
    CFolvaneDlg window(vault_, ui_);
    script.Then([&](HWND handle) {
      RunMessagesFor(300);
      step(handle, window, script);
    });
    INT_PTR code = window.Run(nullptr);
    EXPECT_TRUE(script.Done());
    return code;
  }

  void Quit(HWND window) {
    ui_.answers.push_back(Answer::Yes);
    PostMessageW(window, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
  }

  ScratchFolder scratch_;
  ScriptedUserInterface ui_;
  DataKeys keys_ = TestVaultKeys();
  VaultFileAccess vault_{SystemFileAccess(), kDataFolder};
};

// 锁定 closes the address book open over the window (as its own close does), empties
// the lists and hides the window before the vault forgets its keys; 显示主界面 then
// asks for the password before anything shows, and the lists come back.
TEST_F(MainWindowLock, LockingClosesTheWindowsAndTheLoginComesBeforeTheWindow) {
  bool lockedAtLogin = false;
  RunWindow([&](HWND window, CFolvaneDlg& dialog, DialogScript& script) {
    EXPECT_EQ(EntryRows(window), 2);
    EXPECT_EQ(LockItemStateOfTrayMenu(window) & MF_GRAYED, 0u);
    // The address book runs modally; its step locks from inside it.
    script.Then([&](HWND addressBook) {
      EXPECT_NE(GetDlgItem(addressBook, IDL_CONTACTS), nullptr);
      SendMessageW(GetWindow(addressBook, GW_OWNER), WM_COMMAND, IDM_LOCK, 0);
    });
    PostMessageW(window, WM_COMMAND, IDB_ADDRESS_BOOK, 0);
    RunMessagesFor(300);
    RunUntilLocked(dialog);
    EXPECT_TRUE(vault_.Locked());
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(EntryRows(window), 0);
    EXPECT_EQ(TextOf(GetDlgItem(window, IDE_SEARCH)), L"");
    EXPECT_EQ(OtherDialogs(window), 0);
    EXPECT_EQ(LockItemStateOfTrayMenu(window) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));

    script.Then(LogIn(kPassword, &lockedAtLogin, &vault_));
    SendMessageW(window, WM_COMMAND, IDM_SHOW_MAIN_WINDOW, 0);
    EXPECT_FALSE(vault_.Locked());
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(EntryRows(window), 2);
    // The address book closed as on its own close, which writes its file.
    EXPECT_TRUE(ReadWholeFile(vault_, "Data\\AddresList.dat"));
    Quit(window);
  });
  EXPECT_TRUE(lockedAtLogin) << "the login comes while everything is still locked";
}

// A dialog over a dialog: the event editor open inside the notebook closes first (its
// new event not confirmed, so not kept), then the notebook, which writes its events as
// on its own close; the lock finishes once both have gone.
TEST_F(MainWindowLock, NestedDialogsCloseInnermostFirst) {
  std::vector<std::wstring> closedInTurn;
  RunWindow([&](HWND window, CFolvaneDlg& dialog, DialogScript& script) {
    HWND notebook = nullptr;
    script.Then([&](HWND opened) {
      notebook = opened;
      EXPECT_NE(GetDlgItem(opened, IDL_EVENTS), nullptr);
      PostMessageW(opened, WM_COMMAND, MAKEWPARAM(IDB_NEW_EVENT, BN_CLICKED), 0);
    });
    script.Then([&](HWND editor) {
      EXPECT_NE(GetDlgItem(editor, IDE_EVENT_NAME), nullptr);
      SetDlgItemTextW(editor, IDE_EVENT_NAME, L"unconfirmed");
      SendMessageW(window, WM_COMMAND, IDM_LOCK, 0);
      closedInTurn.push_back(IsWindowVisible(editor) ? L"editor open" : L"editor closed");
      closedInTurn.push_back(IsWindowVisible(notebook) ? L"notebook open" : L"notebook closed");
    });
    PostMessageW(window, WM_COMMAND, IDB_NOTEBOOK, 0);
    RunMessagesFor(300);
    RunUntilLocked(dialog);
    EXPECT_TRUE(vault_.Locked());
    EXPECT_EQ(OtherDialogs(window), 0);
    EXPECT_FALSE(IsWindowVisible(window));

    script.Then(LogIn(kPassword));
    SendMessageW(window, WM_COMMAND, IDM_SHOW_MAIN_WINDOW, 0);
    ASSERT_FALSE(vault_.Locked());
    std::optional<std::string> events = ReadWholeFile(vault_, kEventsFile);
    ASSERT_TRUE(events) << "the notebook's close wrote its events";
    EXPECT_EQ(events->find("unconfirmed"), std::string::npos);
    Quit(window);
  });
  // The first step closed only the innermost window.
  EXPECT_EQ(closedInTurn, (std::vector<std::wstring>{L"editor closed", L"notebook open"}));
}

// A login given up leaves the archive locked and the window hidden.
TEST_F(MainWindowLock, AFailedLoginLeavesItLocked) {
  RunWindow([&](HWND window, CFolvaneDlg& dialog, DialogScript& script) {
    SendMessageW(window, WM_COMMAND, IDM_LOCK, 0);
    RunUntilLocked(dialog);
    ASSERT_TRUE(vault_.Locked());
    ui_.answers.push_back(Answer::Cancel);
    script.Then(LogIn("wrong"));
    SendMessageW(window, WM_COMMAND, IDM_SHOW_MAIN_WINDOW, 0);
    EXPECT_TRUE(vault_.Locked());
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(EntryRows(window), 0);
    Quit(window);
  });
  ASSERT_FALSE(ui_.shown.empty());
  EXPECT_EQ(ui_.shown[0].text, Cp936("密码错误！"));
}

// While locked a due reminder shows no popup: a question says how many are due; Cancel
// leaves it due (asked again only for more, or on a click), the password shows it.
TEST_F(MainWindowLock, RemindersDueWhileLockedAreToldAndShownAfterThePassword) {
  WriteDueEvent("dentist");
  std::vector<std::wstring> popups;
  RunWindow([&](HWND window, CFolvaneDlg& dialog, DialogScript& script) {
    SendMessageW(window, WM_COMMAND, IDM_LOCK, 0);
    RunUntilLocked(dialog);
    ASSERT_TRUE(vault_.Locked());
    const std::string question = Format(Cp936(app_texts::kLockedRemindersDue).c_str(), 1);
    EXPECT_EQ(question, Cp936("有 1 个提醒到期，请输入密码查看。"));

    ui_.answers.push_back(Answer::Cancel);
    SendMessageW(window, kTrayCallback, 132, kScanRequest);
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, question);
    EXPECT_EQ(ui_.shown[0].buttons, Buttons::OkCancel);
    SendMessageW(window, kTrayCallback, 132, kScanRequest);
    EXPECT_EQ(ui_.shown.size(), 1u) << "the same count is not asked about again";

    ui_.answers.push_back(Answer::Ok);
    script.Then(LogIn(kPassword));
    script.Then([&](HWND popup) {
      popups.push_back(TextOf(popup));
      Click(popup, IDOK);
    });
    SendMessageW(window, kTrayCallback, 132, kLeftButtonUp);
    EXPECT_EQ(ui_.shown.size(), 2u);
    EXPECT_FALSE(vault_.Locked());
    EXPECT_FALSE(IsWindowVisible(window)) << "the reminders show; the window stays where it was";
    Quit(window);
  });
  EXPECT_EQ(popups, std::vector<std::wstring>{L"dentist"});
}

// A second start brings the running program forward with ShowWindow: while locked the
// window stays hidden until the password is given.
TEST_F(MainWindowLock, AWindowShownFromOutsideWhileLockedAsksForThePasswordFirst) {
  bool lockedAtLogin = false;
  RunWindow([&](HWND window, CFolvaneDlg& dialog, DialogScript& script) {
    SendMessageW(window, WM_COMMAND, IDM_LOCK, 0);
    RunUntilLocked(dialog);
    ASSERT_TRUE(vault_.Locked());
    ShowWindow(window, SW_SHOWNORMAL);
    EXPECT_FALSE(IsWindowVisible(window));
    // After the show: a window activated takes a step of the script.
    script.Then(LogIn(kPassword, &lockedAtLogin, &vault_));
    for (int i = 0; i < 200 && !IsWindowVisible(window); ++i) RunMessagesFor(20);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(vault_.Locked());
    EXPECT_EQ(EntryRows(window), 2);
    Quit(window);
  });
  EXPECT_TRUE(lockedAtLogin);
}

// The session's lock locks the archive too, unless the setting says never.
TEST_F(MainWindowLock, TheSessionsLockLocksItUnlessTheSettingSaysNever) {
  for (const char* minutes : {"15", "0"}) {
    SCOPED_TRACE(minutes);
    std::ofstream(scratch_.Path() + "\\Settings.txt", std::ios::binary) << "Lock.AutoMinutes=" << minutes << "\r\n";
    bool locked = false;
    RunWindow([&](HWND window, CFolvaneDlg& dialog, DialogScript&) {
      SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
      EXPECT_FALSE(dialog.LockPending() || vault_.Locked()) << "only a lock locks";
      SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
      RunUntilLocked(dialog);
      locked = vault_.Locked();
      Quit(window);
    });
    EXPECT_EQ(locked, std::string(minutes) != "0");
    NoProgress progress;
    if (vault_.Locked()) {
      ASSERT_TRUE(vault_.Unlock(keys_, progress).ok());
    }
  }
}

// A plain archive has no lock: the item is greyed and the command does nothing.
TEST(MainWindowLockPlain, APlainArchiveHasNoLock) {
  ScratchFolder scratch;
  SetProgramFolder(scratch.Path());
  ASSERT_TRUE(CreateDirectoryW(L"Data", nullptr));
  ScriptedUserInterface ui;
  VaultFileAccess vault(SystemFileAccess(), kDataFolder);
  DialogScript script;
  script.Then([](HWND agreement) { Click(agreement, IDOK); });
  CFolvaneDlg window(vault, ui);
  script.Then([&](HWND handle) {
    RunMessagesFor(300);
    EXPECT_EQ(LockItemStateOfTrayMenu(handle) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
    SendMessageW(handle, WM_COMMAND, IDM_LOCK, 0);
    EXPECT_FALSE(window.LockPending());
    EXPECT_FALSE(vault.Locked());
    EXPECT_TRUE(IsWindowVisible(handle));
    ui.answers.push_back(Answer::Yes);
    PostMessageW(handle, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
  });
  window.Run(nullptr);
  SetProgramFolder("");
}

}  // namespace
}  // namespace folvane
