// The whole archive's commands in the main window: their place in the system menu, the
// dialogs and the progress window they show, and the window's hold on Data, which a
// restore takes away and gives back.
#include <windows.h>

#include <array>
#include <utility>

#include "addressbook/addres_list_dialog.h"
#include "app/app_texts.h"
#include "app/backup_options_dialog.h"
#include "app/main_window.h"
#include "app/verify_report_dialog.h"
#include "framework/file_dialogs.h"
#include "notebook/note_event_list_dialog.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/program_folder.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

constexpr std::array<UINT, 3> kArchiveCommands{IDM_BACKUP_ALL, IDM_RESTORE_BACKUP, IDM_VERIFY_ALL};

// What may still be asked for while a restore runs: the window itself, and the whole
// archive's commands, which refuse themselves.
bool AllowedWhileRestoring(int id) {
  if (id == IDM_SHOW_MAIN_WINDOW) return true;
  for (UINT command : kArchiveCommands) {
    if (static_cast<int>(command) == id) return true;
  }
  return false;
}

}  // namespace

// The items say what the notification area's menu says: its resource is their one home.
void CFolvaneDlg::AddArchiveCommandsToSystemMenu() {
  HMENU system = GetSystemMenu(Handle(), FALSE);
  HMENU tray = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU));
  if (!system || !tray) {
    if (tray) DestroyMenu(tray);
    return;
  }
  AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
  for (UINT command : kArchiveCommands) {
    wchar_t text[64] = {};
    GetMenuStringW(tray, command, text, static_cast<int>(std::size(text)), MF_BYCOMMAND);
    AppendMenuW(system, MF_STRING, command, text);
  }
  DestroyMenu(tray);
}

// The system keeps the low four bits of its own commands; ours are compared whole, as
// the menu gives them.
bool CFolvaneDlg::OnSystemCommand(WPARAM command) {
  for (UINT own : kArchiveCommands) {
    if (command == own) return OnCommand(BN_CLICKED, static_cast<int>(own));
  }
  return false;
}

bool CFolvaneDlg::RefusedWhileRestoring(int id) {
  if (!backup_.Restoring() || AllowedWhileRestoring(id)) return false;
  ui_.Notice(Cp936(app_texts::kRestoreRunning));
  return true;
}

// Dialogs and message boxes are all of the dialog class.
bool CFolvaneDlg::AnotherWindowOpen() const {
  struct Search {
    std::array<HWND, 4> allowed;
    bool found = false;
  } search{{Handle(), addressBook_ && !addressBook_->Ended() ? addressBook_->Handle() : nullptr,
            notebookDialog_ && !notebookDialog_->Ended() ? notebookDialog_->Handle() : nullptr, progress_.Handle()}};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) {
        auto& search = *reinterpret_cast<Search*>(data);
        wchar_t name[16] = {};
        GetClassNameW(window, name, static_cast<int>(std::size(name)));
        if (std::wstring_view(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
        for (HWND allowed : search.allowed) {
          if (window == allowed) return TRUE;
        }
        search.found = true;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The boxes start as the user left them last time; with a daily backup, the save dialog
// starts in its folder.
std::optional<BackupTarget> CFolvaneDlg::ChooseBackupTarget(const std::string& defaultName) {
  const AutoBackupState& daily = autoBackup_.State();
  BackupOptions options;
  options.daily = !daily.folder.empty();
  options.withVersions = options.daily ? daily.withVersions : backupWithVersions_;
  if (options.Run(Handle()) != IDOK) return std::nullopt;
  backupWithVersions_ = options.withVersions;
  std::string offered = defaultName;
  if (options.daily && !daily.folder.empty())
    offered = daily.folder + (daily.folder.ends_with("\\") ? "" : "\\") + offered;
  std::optional<std::string> path =
      ChooseFileToSave(Handle(), offered, "zip", Cp936(app_texts::kBackupFileType), "*.zip");
  // The dialog may have moved the working directory.
  files_.SetWorkingDirectory(ProgramFolder());
  if (!path) return std::nullopt;
  BackupTarget target{*path, options.withVersions};
  autoBackup_.Choose(target, options.daily);
  return target;
}

void CFolvaneDlg::ShowBackupBalloon(const std::string& text) {
  trayIcon_.ShowWarning(Cp936(app_texts::kAutoBackupBalloonTitle), text);
}

// Away: no key or mouse input anywhere for a while, and no window of the program open
// over the main one (a question waits, or an entry's save asks something). The jobs
// that run and a restore are the commands' own to refuse.
void CFolvaneDlg::OnAutoBackupTimer() {
  LASTINPUTINFO input{sizeof input, 0};
  const bool userAway = GetLastInputInfo(&input) && GetTickCount() - input.dwTime >= autoBackup_.AwaySeconds() * 1000;
  autoBackup_.Tick(userAway && !startingUp_ && !AnotherWindowOpen());
}

std::optional<std::string> CFolvaneDlg::ChooseBackupToRestore() {
  ChosenPaths chosen = ChooseFileToOpen(Handle(), Cp936(app_texts::kBackupFileType), "*.zip");
  files_.SetWorkingDirectory(ProgramFolder());
  if (!chosen.unspellable.empty()) {
    ui_.NoticeUtf8(app_texts::kUnspellableBackupPath + std::string("\r\n") + chosen.unspellable[0]);
  }
  if (chosen.paths.empty()) return std::nullopt;
  return chosen.paths[0];
}

// The main window is held at once; the progress window follows when the work takes
// longer than a moment.
void CFolvaneDlg::OpenProgress(const std::string& text, bool cancellable, bool blocking) {
  progressShown_ = {true, text, cancellable, 0, 0};
  progressBlocks_ = blocking;
  if (blocking) EnableWindow(Handle(), FALSE);
  SetTimer(Handle(), kProgressShowTimer, kProgressShowDelay, nullptr);
}

// Not titled with the program's name: the main window is found by that title.
void CFolvaneDlg::OpenProgressNow() {
  KillTimer(Handle(), kProgressShowTimer);
  if (!std::exchange(progressShown_.pending, false)) return;
  progress_.WhenCancelled([this] { backup_.Cancel(); });
  progress_.Open(Handle(), Cp936(app_texts::kPleaseWait), progressShown_.text, progressShown_.cancellable);
  progress_.SetProgress(progressShown_.done, progressShown_.total);
}

void CFolvaneDlg::ShowProgress(std::uint64_t done, std::uint64_t total) {
  progressShown_.done = done;
  progressShown_.total = total;
  progress_.SetProgress(done, total);
}

// The main window is given back before the progress window goes, so that the activation
// returns to it and not to another program.
void CFolvaneDlg::CloseProgress() {
  KillTimer(Handle(), kProgressShowTimer);
  progressShown_.pending = false;
  if (std::exchange(progressBlocks_, false)) EnableWindow(Handle(), TRUE);
  progress_.Close();
}

// As closing each would: the open entry's changes go back into it, the address book is
// written, the notebook's events are saved. A failed save of the address book that the
// user does not give up keeps the book open, and then nothing is let go.
bool CFolvaneDlg::LetGoOfData() {
  if (AnotherWindowOpen()) {
    ui_.Notice(Cp936(app_texts::kCloseOtherWindowsFirst));
    return false;
  }
  if (!archive_.LetGoOfData()) return false;
  if (addressBook_ && !addressBook_->Ended()) {
    SendMessageW(addressBook_->Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (!addressBook_->Ended()) {
      archive_.ReadDataAgain();
      return false;
    }
  }
  if (notebookDialog_ && !notebookDialog_->Ended()) {
    SendMessageW(notebookDialog_->Handle(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    notebook_.DialogClosed();
    notebookLetGo_ = true;
  }
  return true;
}

// The address book holds nothing once closed: it reads the restored file when it opens.
void CFolvaneDlg::ReadDataAgain() {
  UnlockRestoredArchive();
  ReadListsAgain();
}

void CFolvaneDlg::ReadListsAgain() {
  archive_.ReadDataAgain();
  notebook_.ReadAgain();
}

void CFolvaneDlg::ShowVerification(const std::string& summary, const std::vector<DamagedFile>& damaged) {
  VerifyReport report(summary, damaged);
  report.Run(Handle());
}

}  // namespace folvane
