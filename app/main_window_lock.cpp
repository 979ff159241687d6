// The lock of an encrypted archive: what closes before it, what is wiped, what the
// reminders do meanwhile, and the login that brings the window back.
#include <windows.h>

#include <wtsapi32.h>

#include <optional>
#include <string>
#include <utility>

#include "app/app_texts.h"
#include "app/main_window.h"
#include "framework/progress_window.h"
#include "notebook/missed_reminders_dialog.h"
#include "notebook/note_info_dialog.h"
#include "password/auto_lock_setting.h"
#include "password/login_dialogs.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/format.h"
#include "system/program_folder.h"

namespace folvane {
namespace {

// Windows that the lock does not close: the reminders' own, whose Cancel would turn an
// event's reminders off, and the progress of work that must finish first.
bool WaitsForItsOwnEnd(HWND window) {
  Dialog* dialog = Dialog::FromHandle(window);
  return dialog && (dynamic_cast<NoteInfo*>(dialog) || dynamic_cast<MissedReminders*>(dialog) ||
                    dynamic_cast<ProgressWindow*>(dialog));
}

// The dialogs of this thread besides the main window (message boxes and the system's
// file dialogs are of the same class). An ended dialog is hidden but exists until its
// loop has unwound, and code after it has run.
struct WindowsOver {
  HWND main;
  HWND idleProgress;
  bool any = false;
  HWND closable = nullptr;
};

BOOL CALLBACK NoteWindowOver(HWND window, LPARAM data) {
  auto& found = *reinterpret_cast<WindowsOver*>(data);
  wchar_t name[16] = {};
  GetClassNameW(window, name, static_cast<int>(std::size(name)));
  if (std::wstring_view(name) != L"#32770" || window == found.main) return TRUE;
  if (window == found.idleProgress && !IsWindowVisible(window)) return TRUE;
  found.any = true;
  // The innermost modal window is the one left enabled: its owners wait for it.
  if (!found.closable && IsWindowVisible(window) && IsWindowEnabled(window) && !WaitsForItsOwnEnd(window)) {
    found.closable = window;
  }
  return TRUE;
}

}  // namespace

void CFolvaneDlg::ReadAutoLockSetting() { autoLock_.SetMinutes(ReadAutoLockMinutes(files_)); }

// From the icon's menu only the window's own commands need no unlock first: the rest
// read or write Data.
bool CFolvaneDlg::RefusedWhileLocked(int id) {
  if (!vault_.Locked()) return false;
  switch (id) {
    case IDM_SHOW_MAIN_WINDOW:
    case IDM_LOCK:
    case IDM_EXIT_COMPLETELY: return false;
    default: return !Unlock();
  }
}

void CFolvaneDlg::StartSessionNotifications() {
  sessionNotifications_ = WTSRegisterSessionNotification(Handle(), NOTIFY_FOR_THIS_SESSION) != FALSE;
}

void CFolvaneDlg::StopSessionNotifications() {
  if (std::exchange(sessionNotifications_, false)) WTSUnRegisterSessionNotification(Handle());
}

// The windows over the main window close first, one a step, each as its Cancel closes
// it, so that each saves what it holds as on a close by the user; the rest waits until
// every one of them has gone and whatever followed it has run.
void CFolvaneDlg::Lock(LockReason reason) {
  if (startingUp_ || lockPending_ || unlocking_ || !vault_.Encrypted() || vault_.Locked()) return;
  // A conversion reads the archive through the vault's keys to its end: the lock waits
  // for it, and comes once it is over (ConvertArchiveNow).
  if (converting_) {
    lockAfterConversion_ = true;
    return;
  }
  if (backup_.Restoring()) {
    if (reason == LockReason::User) ui_.Notice(Cp936(app_texts::kRestoreRunning));
    return;
  }
  // The opened copies are the user's work in other programs: no lock while they are open
  // (the auto-lock tries again at its next tick, without a word).
  if (archive_.HasOpenedFiles()) {
    if (reason == LockReason::User) archive_.OpenedFilesGuard();
    return;
  }
  lockPending_ = true;
  SetTimer(Handle(), kLockTimer, kLockStep, nullptr);
  OnLockTimer();
}

void CFolvaneDlg::OnLockTimer() {
  if (!lockPending_) {
    KillTimer(Handle(), kLockTimer);
    return;
  }
  if (CloseAWindowForLock() || backup_.Busy()) return;
  FinishLock();
}

bool CFolvaneDlg::CloseAWindowForLock() {
  WindowsOver found{Handle(), progress_.Handle()};
  EnumThreadWindows(GetCurrentThreadId(), NoteWindowOver, reinterpret_cast<LPARAM>(&found));
  if (found.closable) SendMessageW(found.closable, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  return found.any;
}

// The entry is written and closed as before a restore; the names go from memory and
// from the lists, the events keep only their times, and only then the vault forgets
// the keys.
//
// The lock counts as pending until the end: a question about a changed copy of the entry
// runs a loop of its own, in which the auto-lock must not start a second lock.
void CFolvaneDlg::FinishLock() {
  KillTimer(Handle(), kLockTimer);
  files_.SetWorkingDirectory(ProgramFolder());
  const bool letGo = archive_.LetGoOfData();
  lockPending_ = false;
  if (!letGo) return;
  archive_.ClearTmpFolder();
  archive_.ForgetData();
  notebook_.Lock();
  ShowWindow(Handle(), SW_HIDE);
  lockedKeyId_ = vault_.UnlockedKeyId();
  vault_.Lock();
  keys_.reset();
  autoLock_.Reset();
  lockedRemindersTold_ = 0;
}

void CFolvaneDlg::UnlockAndShow() {
  if (vault_.Locked() && !Unlock()) return;
  ShowMainWindow();
}

// The key header is read from the platform's files: the vault refuses every path of
// Data while locked. A login given up leaves everything locked as it was.
bool CFolvaneDlg::Unlock() {
  if (!vault_.Locked()) return true;
  if (unlocking_) return false;
  unlocking_ = true;
  std::optional<DataKeys> keys =
      lockedKeyId_ ? UnlockAgain(vault_.platform(), ui_, MakeLoginDialogs(ui_, nullptr), *lockedKeyId_)
                   : UnlockAgain(vault_.platform(), ui_, MakeLoginDialogs(ui_, nullptr));
  unlocking_ = false;
  if (!keys) return false;
  DelayedProgressWindow progress(nullptr, Cp936(app_texts::kUnlockCaption), Cp936(app_texts::kUnlockLabel), false);
  FileStatus unlocked = vault_.Unlock(*keys, progress);
  if (unlocked.ok()) keys_ = *keys;
  keys->Wipe();
  progress.Finished();
  if (!unlocked.ok()) {
    ui_.Notice(Format(Cp936(app_texts::kUnlockFailed).c_str(), files_.ErrorMessage(unlocked.error()).c_str()));
    return false;
  }
  files_.SetWorkingDirectory(ProgramFolder());
  notebook_.Unlock();
  archive_.ReadDataAgain();
  autoLock_.Reset();
  lockedRemindersTold_ = 0;
  // What fell due while locked shows now, as a scan shows it.
  OnTrayCallback(TrayIcon::kIdentifier, kTrayScanRequest);
  return true;
}

// While unlocked the tick counts the hidden minutes; while locked it tells of the
// reminders that fell due, once for each new count (a click on the icon asks again).
void CFolvaneDlg::OnLockTick(ScanTrigger trigger) {
  if (!vault_.Encrypted()) return;
  if (!vault_.Locked()) {
    if (trigger == ScanTrigger::Request && autoLock_.Tick(!IsWindowVisible(Handle()), GetTickCount())) {
      Lock(LockReason::Auto);
    }
    return;
  }
  AskForLockedReminders(trigger);
}

void CFolvaneDlg::AskForLockedReminders(ScanTrigger trigger) {
  if (unlocking_) return;
  const int due = notebook_.DueWhileLocked(trigger);
  if (due == 0) return;
  if (trigger != ScanTrigger::Click && due <= lockedRemindersTold_) return;
  lockedRemindersTold_ = due;
  unlocking_ = true;
  Answer answer = ui_.Ask(Buttons::OkCancel, Format(Cp936(app_texts::kLockedRemindersDue).c_str(), due));
  unlocking_ = false;
  if (answer == Answer::Ok) Unlock();
}

// The session locked by the user or the system (Win+L, the screen saver's lock): the
// archive locks with it, unless the setting says never.
//
// Shown from outside while locked (a second start brings the running program forward),
// the window stays hidden and asks for the password first.
bool CFolvaneDlg::OnLockMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  switch (message) {
    case WM_WTSSESSION_CHANGE:
      if (wParam == WTS_SESSION_LOCK && autoLock_.Minutes() != 0) Lock(LockReason::Auto);
      result = 0;
      return true;
    case WM_WINDOWPOSCHANGING: {
      auto& position = *reinterpret_cast<WINDOWPOS*>(lParam);
      if (!vault_.Locked() || !(position.flags & SWP_SHOWWINDOW)) return false;
      position.flags = (position.flags & ~SWP_SHOWWINDOW) | SWP_NOACTIVATE;
      PostMessageW(Handle(), kUnlockMessage, 0, 0);
      return false;
    }
    case kUnlockMessage:
      UnlockAndShow();
      result = 0;
      return true;
    default: return false;
  }
}

}  // namespace folvane
