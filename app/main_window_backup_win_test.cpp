/*
 * Drives the real main window through scripted dialogs to test the whole archive's commands. Each
 * test builds a CFolvaneDlg over a scratch program folder with an empty Data, clicks the
 * agreement's OK through DialogScript, and then acts on the main window. Thread timers with no
 * window poll for dialogs by class and caption, answer them, and end the run by queuing a Yes for
 * the scripted user interface and posting IDM_EXIT_COMPLETELY. The callbacks get no user data, so
 * the global pointers watch and backupWatch carry the test's state; each is set before Run and
 * cleared after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_texts.h"
#include "app/main_window.h"
#include "resources/resource_ids.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/program_folder.h"
#include "tests/support/dialog_script.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scripted_user_interface.h"

// The whole archive's commands in the main window: the same three in the system menu as
// in the notification area's menu, each opening the same window from either.
namespace folvane {
namespace {

// Defaulted equality lets whole lists of items be compared with one EXPECT_EQ.
struct MenuItem {
  UINT id;
  std::wstring text;
  bool operator==(const MenuItem&) const = default;
};

// Reads items by position; a separator comes out as id 0 with empty text. The 64-character buffer
// matches the one AddArchiveCommandsToSystemMenu copies the texts through.
std::vector<MenuItem> ItemsOf(HMENU menu) {
  std::vector<MenuItem> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
    items.push_back({GetMenuItemID(menu, i), text});
  }
  return items;
}

// The separator that AddArchiveCommandsToSystemMenu appends, then the three commands, with the
// texts that both menus must show.
const std::vector<MenuItem> kArchiveItems{
    {0, L""},
    {IDM_BACKUP_ALL, L"备份全部资料…"},
    {IDM_RESTORE_BACKUP, L"从备份恢复…"},
    {IDM_VERIFY_ALL, L"校验全部资料"},
};

// The windows that the commands open, by caption, noted and closed as they come.
std::vector<std::wstring> windowsSeen;
// Each visible and enabled dialog with a known caption is recorded and dismissed by a posted
// click. "Open" and "打开" are the same file-open dialog in two languages.
void CALLBACK NoteAndCloseCommandWindows(HWND, UINT, UINT_PTR, DWORD) {
  const std::pair<const wchar_t*, int> closing[] = {
      {L"备份全部资料", IDCANCEL}, {L"校验全部资料", IDOK}, {L"Open", IDCANCEL}, {L"打开", IDCANCEL}};
  for (auto [caption, button] : closing) {
    HWND window = FindWindowW(L"#32770", caption);
    if (!window || !IsWindowVisible(window) || !IsWindowEnabled(window)) continue;
    windowsSeen.push_back(caption);
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  }
}

// The scratch folder becomes the program folder, so the relative "Data" is created inside it;
// TearDown resets the program folder.
class MainWindowBackup : public testing::Test {
 protected:
  void SetUp() override {
    SetProgramFolder(scratch_.Path());
    CreateDirectoryW(L"Data", nullptr);
  }
  void TearDown() override { SetProgramFolder(""); }

  // Run returns once the window has ended. The step runs on the main window after the agreement,
  // then the Yes that the exit asks for is queued before the exit command is posted.
  void RunWindow(const std::function<void(HWND)>& step) {
    DialogScript script;
    script.Then([](HWND agreement) { Click(agreement, IDOK); });
    VaultFileAccess vault(SystemFileAccess(), kDataFolder);
    CFolvaneDlg window(vault, ui_);
    script.Then([&](HWND handle) {
      step(handle);
      ui_.answers.push_back(Answer::Yes);
      PostMessageW(handle, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
    });
    window.Run(nullptr);
  }

  ScratchFolder scratch_;
  ScriptedUserInterface ui_;
};

TEST_F(MainWindowBackup, TheSystemMenuEndsWithTheCommandsOfTheTrayMenu) {
  HMENU tray = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU));
  ASSERT_NE(tray, nullptr);
  std::vector<MenuItem> trayItems = ItemsOf(GetSubMenu(tray, 0));
  DestroyMenu(tray);
  ASSERT_GE(trayItems.size(), kArchiveItems.size());
  // The tray resource's first submenu must end with the same four items that the window appends to
  // its system menu.
  EXPECT_EQ(std::vector<MenuItem>(trayItems.end() - 4, trayItems.end()), kArchiveItems);

  RunWindow([](HWND window) {
    std::vector<MenuItem> items = ItemsOf(GetSystemMenu(window, FALSE));
    ASSERT_GT(items.size(), kArchiveItems.size());
    EXPECT_EQ(std::vector<MenuItem>(items.end() - 4, items.end()), kArchiveItems);
    // AppendMenuW adds after the system's items, so SC_RESTORE stays first.
    EXPECT_EQ(items.front().id, static_cast<UINT>(SC_RESTORE)) << "the system's own items stay first";
  });
}

// The system menu sends its command as WM_SYSCOMMAND, the icon's menu as WM_COMMAND:
// both reach the one handler, which opens the command's first window.
TEST_F(MainWindowBackup, EitherMenuOpensTheSameWindowOfEachCommand) {
  // A command and the caption of the first window it opens; the restore starts with the file-open
  // dialog.
  struct Row {
    UINT command;
    std::wstring window;
  };
  const std::vector<Row> rows{
      {IDM_BACKUP_ALL, L"备份全部资料"},
      {IDM_RESTORE_BACKUP, L"Open"},
      {IDM_VERIFY_ALL, L"校验全部资料"},
  };
  windowsSeen.clear();
  std::vector<std::wstring> expected;
  RunWindow([&](HWND window) {
    // A timer with no window fires from any message loop of this thread, including the modal loops
    // running inside SendMessageW, so it can close the windows a command opens.
    UINT_PTR closer = SetTimer(nullptr, 0, 50, &NoteAndCloseCommandWindows);
    for (const Row& row : rows) {
      // Each command is sent twice, once as WM_SYSCOMMAND and once as WM_COMMAND, so six captions
      // are expected in order.
      for (UINT message : {WM_SYSCOMMAND, WM_COMMAND}) {
        SCOPED_TRACE(testing::Message() << row.command << " by " << message);
        std::size_t seen = windowsSeen.size();
        SendMessageW(window, message, row.command, 0);
        // The verification's report comes once its job on the other thread has ended.
        for (DWORD start = GetTickCount(); windowsSeen.size() == seen && GetTickCount() - start < 20000;) {
          MSG queued;
          while (PeekMessageW(&queued, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&queued);
          Sleep(10);
        }
        expected.push_back(row.window);
      }
    }
    KillTimer(nullptr, closer);
  });
  // Wine names its open dialog in the language of the prefix.
  for (std::wstring& caption : windowsSeen) {
    if (caption == L"打开") caption = L"Open";
  }
  EXPECT_EQ(windowsSeen, expected);
}

// While the restore replaces Data, the main window is held, and nothing that would read
// or write Data runs, from whichever way it is asked for: the icon's menu, Setup's quit,
// the close box. Once it has ended, the window is given back and says where the old Data
// went.
struct RestoreWatch {
  CFolvaneDlg* window = nullptr;
  ScriptedUserInterface* ui = nullptr;
  // Atomic because the fake restore reads it on the backup's thread.
  std::atomic<bool> release{false};
  bool lookedDuring = false;
  bool lookedAfter = false;
  // Set when the progress window shows while no restore runs, that is, during the check.
  bool progressOfTheCheck = false;
  int Refusals() const {
    const std::string refused = Cp936(app_texts::kRestoreRunning);
    return static_cast<int>(std::count_if(ui->shown.begin(), ui->shown.end(),
                                          [&](const ScriptedUserInterface::Shown& s) { return s.text == refused; }));
  }
};
RestoreWatch* watch = nullptr;

// First phase: waits until a restore runs with its progress window visible. It checks the label,
// the hidden Cancel and the disabled main window, then sends five commands that touch Data and
// expects one refusal each, and then a sixth from the restore itself before it releases the
// restore. Second phase: once nothing is busy, it checks that the window is given back and the
// final message, then exits.
void CALLBACK LookAtTheRestore(HWND, UINT, UINT_PTR id, DWORD) {
  HWND main = watch->window->Handle();
  if (!watch->lookedDuring) {
    HWND progress = FindWindowW(L"#32770", L"请稍候");
    bool shown = progress && IsWindowVisible(progress);
    // The check ends at once: its window never shows.
    if (shown && !watch->window->Backups().Restoring()) watch->progressOfTheCheck = true;
    if (!watch->window->Backups().Restoring() || !shown) return;
    watch->lookedDuring = true;
    EXPECT_EQ(TextOf(GetDlgItem(progress, IDN_PROGRESS_LABEL)), L"正在从备份恢复全部资料…");
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(progress, IDCANCEL))) << "a restore cannot stop half-way";
    EXPECT_FALSE(IsWindowEnabled(main));
    for (UINT command :
         {IDM_VIEW_NOTEBOOK, IDM_VIEW_ADDRESS_BOOK, IDM_EXIT_COMPLETELY, IDB_EXIT_COMPLETELY, IDCANCEL}) {
      SendMessageW(main, WM_COMMAND, command, 0);
    }
    // Five, because no refusal came before and each command gives exactly one.
    EXPECT_EQ(watch->Refusals(), 5);
    EXPECT_FALSE(watch->window->Ended());
    SendMessageW(main, WM_COMMAND, IDM_RESTORE_BACKUP, 0);
    EXPECT_EQ(watch->Refusals(), 6) << "the restore itself says so too";
    watch->release = true;
    return;
  }
  if (watch->window->Backups().Busy()) return;
  KillTimer(nullptr, id);
  watch->lookedAfter = true;
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(FindWindowW(L"#32770", L"请稍候"), nullptr);
  EXPECT_EQ(watch->ui->shown.back().text,
            Cp936("已从备份恢复全部资料。\r\n原来的资料已移到：C:\\Folvane\\Data-before-restore-1"));
  watch->ui->answers.push_back(Answer::Yes);
  PostMessageW(main, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
}

TEST_F(MainWindowBackup, WhileTheRestoreRunsNothingElseTouchesData) {
  // A file the open dialog can accept. The fake operations never read it.
  std::ofstream("b.zip") << "a backup";
  RestoreWatch seen;
  std::atomic<int> restores{0};
  BackupOperations operations;
  // The check returns at once, well within kProgressShowDelay, so its progress window must never
  // open.
  operations.check = [](const std::string&, const BackgroundJob::Progress&) {
    BackupOperations::Checked checked;
    checked.whole = true;
    checked.entries = 1;
    return checked;
  };
  // Holds the backup's thread until the timer has looked at everything during the restore.
  operations.restore = [&](const std::string&, const BackgroundJob::Progress&) {
    ++restores;
    while (!seen.release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return BackupOperations::Restored{true, "C:\\Folvane\\Data-before-restore-1", ""};
  };
  VaultFileAccess vault(SystemFileAccess(), kDataFolder);
  CFolvaneDlg window(vault, ui_, operations);
  seen.window = &window;
  seen.ui = &ui_;
  watch = &seen;
  DialogScript script;
  script.Then([](HWND agreement) { Click(agreement, IDOK); });
  script.Then([](HWND main) { PostMessageW(main, WM_COMMAND, IDM_RESTORE_BACKUP, 0); });
  // The Yes answers the question the restore asks before it replaces Data. 1148 is the file-name
  // field, as in VisibleFileDialog.
  script.Then([&](HWND open) {
    ui_.answers.push_back(Answer::Yes);
    SetTimer(nullptr, 0, 20, &LookAtTheRestore);
    SetDlgItemTextW(open, 1148, L"b.zip");
    Click(open, IDOK);
  });
  window.Run(nullptr);
  watch = nullptr;
  EXPECT_TRUE(seen.lookedDuring);
  EXPECT_TRUE(seen.lookedAfter);
  EXPECT_FALSE(seen.progressOfTheCheck);
  // Exactly one restore: the request sent during the restore was refused.
  EXPECT_EQ(restores, 1);
}

// The progress window's cancel reaches the backup on its thread, which stops there; the
// one message says so. Each window is answered as it comes: the options (with the
// versions), the save dialog, the progress window.
struct BackupWatch {
  CFolvaneDlg* window = nullptr;
  ScriptedUserInterface* ui = nullptr;
  // Advanced by AnswerTheBackup as each window is found and answered.
  enum class Step { Options, Save, Progress, End } step = Step::Options;
};
BackupWatch* backupWatch = nullptr;

HWND VisibleDialog(const wchar_t* caption) {
  HWND found = FindWindowW(L"#32770", caption);
  return found && IsWindowVisible(found) ? found : nullptr;
}

// The common file dialog is the one with the file-name field.
HWND VisibleFileDialog() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) {
        if (!IsWindowVisible(window) || !GetDlgItem(window, 1148)) return TRUE;
        *reinterpret_cast<HWND*>(data) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Each tick handles only the current step and moves on once its window is there. Clicks are posted
// so that the dialog handles them after the callback returns.
void CALLBACK AnswerTheBackup(HWND, UINT, UINT_PTR id, DWORD) {
  BackupWatch& watch = *backupWatch;
  switch (watch.step) {
    case BackupWatch::Step::Options:
      if (HWND options = VisibleDialog(L"备份全部资料")) {
        // With no daily folder, the box starts from backupWithVersions_, which is false in a new
        // window, so this click turns the versions on; the test checks withVersions afterwards.
        SendMessageW(GetDlgItem(options, IDC_BACKUP_VERSIONS), BM_CLICK, 0, 0);
        PostMessageW(options, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        watch.step = BackupWatch::Step::Save;
      }
      return;
    case BackupWatch::Step::Save:
      if (HWND save = VisibleFileDialog()) {
        SetDlgItemTextW(save, 1148, L"b2.zip");
        PostMessageW(save, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        watch.step = BackupWatch::Step::Progress;
      }
      return;
    case BackupWatch::Step::Progress:
      if (HWND progress = VisibleDialog(L"请稍候")) {
        EXPECT_EQ(TextOf(GetDlgItem(progress, IDN_PROGRESS_LABEL)), L"正在备份全部资料…");
        // A backup opens its progress without blocking, so the main window stays enabled.
        EXPECT_TRUE(IsWindowEnabled(watch.window->Handle())) << "the program stays usable meanwhile";
        PostMessageW(progress, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        watch.step = BackupWatch::Step::End;
      }
      return;
    case BackupWatch::Step::End:
      // Waits for the backup's thread to see the cancel and end.
      if (watch.window->Backups().Busy()) return;
      KillTimer(nullptr, id);
      EXPECT_EQ(VisibleDialog(L"请稍候"), nullptr);
      EXPECT_EQ(watch.ui->shown.back().text, Cp936(app_texts::kBackupCancelled));
      watch.ui->answers.push_back(Answer::Yes);
      PostMessageW(watch.window->Handle(), WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
      return;
  }
}

TEST_F(MainWindowBackup, TheProgressWindowsCancelStopsTheBackup) {
  std::atomic<bool> stopped{false};
  std::string target;
  bool withVersions = false;
  BackupOperations operations;
  // The save dialog is given b2.zip instead, so a target ending in b2.zip shows that the path
  // comes from the dialog.
  operations.defaultName = [](const LocalTime&) { return std::string("b1.zip"); };
  operations.backUp = [&](const std::string& path, bool versions, const BackgroundJob::Progress& progress) {
    target = path;
    withVersions = versions;
    // Reports progress until the callback returns false after the cancel; done cycles through 0 to
    // 999 so the work never finishes by itself.
    for (std::uint64_t done = 0; progress(done, 1000); done = (done + 1) % 1000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    stopped = true;
    return BackupOperations::Written{BackupOperations::Written::Outcome::Cancelled, 0, ""};
  };
  VaultFileAccess vault(SystemFileAccess(), kDataFolder);
  CFolvaneDlg window(vault, ui_, operations);
  BackupWatch watch{&window, &ui_};
  backupWatch = &watch;
  DialogScript script;
  script.Then([](HWND agreement) { Click(agreement, IDOK); });
  script.Then([](HWND main) {
    SetTimer(nullptr, 0, 20, &AnswerTheBackup);
    PostMessageW(main, WM_COMMAND, IDM_BACKUP_ALL, 0);
  });
  window.Run(nullptr);
  backupWatch = nullptr;
  EXPECT_EQ(watch.step, BackupWatch::Step::End);
  EXPECT_TRUE(stopped);
  EXPECT_TRUE(withVersions);
  EXPECT_TRUE(target.ends_with("b2.zip")) << target;
}

}  // namespace
}  // namespace folvane
