// The main window's life in the notification area: the icon and its menu, showing and
// hiding the window, closing and quitting, and the reminders' popups and icon.
#include <windows.h>

#include "addressbook/addres_list_dialog.h"
#include "app/app_texts.h"
#include "app/information_dialog.h"
#include "app/main_window.h"
#include "app/session_end_losses.h"
#include "framework/window_icon.h"
#include "notebook/missed_reminders_dialog.h"
#include "notebook/note_info_dialog.h"
#include "resources/resource_ids.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/program_folder.h"

namespace folvane {
namespace {

constexpr UINT kLeftButtonUp = 514;
constexpr UINT kLeftDoubleClick = 515;
constexpr UINT kRightButtonUp = 517;
static_assert(kLeftButtonUp == WM_LBUTTONUP && kLeftDoubleClick == WM_LBUTTONDBLCLK && kRightButtonUp == WM_RBUTTONUP);
// The middle button released on the icon asks for the same scan as the program's own
// request.
static_assert(CFolvaneDlg::kTrayScanRequest == WM_MBUTTONUP);

}  // namespace

// The balloon shows once, with the icon; the tooltip says the program's name until the
// first reminder scan.
void CFolvaneDlg::AddTrayIcon() {
  taskbarCreatedMessage_ = RegisterWindowMessageW(L"TaskbarCreated");
  trayIcon_.Fill(Handle(), LoadSharedIcon(IDI_TRAY, SM_CXICON));
  trayIconAdded_ = true;
  trayIcon_.Add();
}

// A restarted shell has forgotten every icon: a window hidden in the background would
// have no way back without this one.
void CFolvaneDlg::OnTaskbarCreated() {
  if (trayIconAdded_) trayIcon_.Add();
}

// The menu resource is loaded first for every code, so that without it not even a
// reminder scan runs.
void CFolvaneDlg::OnTrayCallback(UINT identifier, UINT code) {
  if (identifier != TrayIcon::kIdentifier) return;
  if (code != kLeftButtonUp && code != kLeftDoubleClick && code != kRightButtonUp && code != kTrayScanRequest) return;
  // A restore is about to replace the events that a scan would remind of and save.
  if (backup_.Restoring() && (code == kLeftButtonUp || code == kTrayScanRequest)) return;
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU));
  if (!menu) return;
  HMENU popup = GetSubMenu(menu, 0);
  if (popup) {
    switch (code) {
      case kRightButtonUp: ShowTrayMenu(popup); break;
      // The first click of the double click has run a scan already.
      case kLeftDoubleClick: SendMessageW(Handle(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(popup, 0), 0), 0); break;
      case kLeftButtonUp:
        notebook_.ReminderScan(ScanTrigger::Click);
        OnLockTick(ScanTrigger::Click);
        break;
      default:
        notebook_.ReminderScan(ScanTrigger::Request);
        OnLockTick(ScanTrigger::Request);
        break;
    }
  }
  DestroyMenu(menu);
}

// The window comes to the foreground first, or the menu would not close when the user
// clicks elsewhere; the null message afterwards lets a second right click open it again.
void CFolvaneDlg::ShowTrayMenu(HMENU menu) {
  SetMenuDefaultItem(menu, 0, TRUE);
  // Only an encrypted archive has a lock, and a locked one is locked already.
  EnableMenuItem(menu, IDM_LOCK, MF_BYCOMMAND | (vault_.Encrypted() && !vault_.Locked() ? MF_ENABLED : MF_GRAYED));
  POINT cursor{};
  GetCursorPos(&cursor);
  SetForegroundWindow(Handle());
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, cursor.x, cursor.y, 0, Handle(), nullptr);
  PostMessageW(Handle(), WM_NULL, 0, 0);
}

// Also brings it back from minimised.
void CFolvaneDlg::ShowMainWindow() {
  ShowWindow(Handle(), SW_SHOW);
  ShowWindow(Handle(), SW_SHOWNORMAL);
}

// Closing does not end the program unless the user says so: the open entry is written
// and Tmp emptied before the question, whatever the answer. Before start-up is over the
// window cannot be closed by the user, so a close then comes from outside and is a quit.
void CFolvaneDlg::OnCancel() {
  if (startingUp_) {
    EndLeavingTmp();
    return;
  }
  // The close writes the entry and the program's end the notebook, into the Data that a
  // restore is replacing.
  if (RefusedWhileRestoring(IDCANCEL)) return;
  if (archive_.OpenedFilesGuard()) return;
  archive_.SaveOpenEntry(entries_.Selection());
  archive_.ClearTmpFolder();
  switch (ui_.Ask(Buttons::YesNoCancel, Cp936(app_texts::kRunInBackgroundQuestion))) {
    case Answer::Yes:
      ui_.Notice(Cp936(app_texts::kTurnedToBackground));
      ShowWindow(Handle(), SW_HIDE);
      break;
    case Answer::No:
      ui_.Notice(Cp936(app_texts::kQuittingCompletely));
      End(IDCANCEL);
      break;
    default: break;
  }
}

void CFolvaneDlg::ExitCompletely() {
  if (startingUp_) {
    EndLeavingTmp();
    return;
  }
  if (archive_.OpenedFilesGuard()) return;
  archive_.ClearTmpFolder();
  ui_.Notice(Cp936(app_texts::kQuittingCompletely));
  End(IDCANCEL);
}

// From the icon's menu the program ends at once: the entry and Tmp are left as they are,
// and the next start offers the changed copies back.
void CFolvaneDlg::ExitAfterQuestion() {
  if (ui_.Ask(Buttons::YesNo, Cp936(app_texts::kQuitCompletelyQuestion)) != Answer::No) EndLeavingTmp();
}

// A quit during start-up (Setup's upgrade or uninstall posts 完全退出 as soon as the
// window has its title) ends the program at once rather than waiting for the start-up to
// finish: Setup gives up after two minutes, and a user who walked away from the
// agreement would see the upgrade fail. Nothing is lost by ending now: no entry is open
// yet, and the copies in Tmp stay for the offer at the next start. The agreement closes
// as declined, which skips the offer. A quit while the offer asks its question ends the
// window too, but the offer finishes first: each answer there is the user's own word
// about a copy.
void CFolvaneDlg::EndLeavingTmp() {
  if (agreement_) agreement_->End(IDCANCEL);
  End(IDCANCEL);
}

// Windows may end the process as soon as this returns, and at any point after it, so
// what the user has confirmed is written now, each file in one step that an end half-way
// leaves whole: the contacts of an open address book (a contact's own dialog writes into
// it when its change is saved) and the notebook's events, which its open list edits in
// place. Input not confirmed yet (a new contact, an event in its editor) is not: it has
// not passed its checks. The open entry is not written either: its changed copies need
// the user's word, and they stay in Tmp, where the next start offers them back. No box
// may hold the session up: the working directory is set back without the "Hit" box, and
// a failure is told at the next start. The program is not ended here; should it run on,
// its own end saves once more, with what it holds then.
void CFolvaneDlg::OnSessionEnd() {
  files_.SetWorkingDirectory(ProgramFolder());
  // A restore has closed the address book and will read the events again: what this
  // window holds belongs to the Data being replaced.
  if (backup_.Restoring()) return;
  if (addressBook_ && !addressBook_->Ended() && !addressBook_->SaveAtSessionEnd()) {
    RememberSessionEndLoss(files_, SessionEndLoss::AddressBook);
  }
  if (!notebook_.SaveAtSessionEnd()) RememberSessionEndLoss(files_, SessionEndLoss::Notebook);
}

// Back from sleep: a due reminder does not wait for the next tick, and the gap since the
// last scan lists what was missed. Posted, so that the broadcast returns at once.
bool CFolvaneDlg::OnPowerMessage(UINT message, WPARAM wParam, INT_PTR& result) {
  if (message != WM_POWERBROADCAST) return false;
  if (wParam == PBT_APMRESUMEAUTOMATIC) {
    PostMessageW(Handle(), TrayIcon::kCallbackMessage, TrayIcon::kIdentifier, kTrayScanRequest);
  }
  SetWindowLongPtrW(Handle(), DWLP_MSGRESULT, TRUE);
  result = TRUE;
  return true;
}

bool CFolvaneDlg::OnSessionEndMessage(UINT message, WPARAM wParam, INT_PTR& result) {
  switch (message) {
    case WM_QUERYENDSESSION:
      // Nothing here may hold the session up: what is not saved yet stays in Tmp.
      SetWindowLongPtrW(Handle(), DWLP_MSGRESULT, TRUE);
      result = TRUE;
      return true;
    case WM_ENDSESSION:
      if (wParam) OnSessionEnd();
      SetWindowLongPtrW(Handle(), DWLP_MSGRESULT, 0);
      result = TRUE;
      return true;
    default: return false;
  }
}

void CFolvaneDlg::PlayReminderSound() { folvane::PlayReminderSound(); }

ReminderAnswer CFolvaneDlg::ShowNoteInfo(const std::string& name, const std::string& content) {
  NoteInfo popup(name, content);
  return popup.Ask(Handle());
}

// Above every other window, like the popups, also while this window is hidden.
void CFolvaneDlg::ShowMissedReminders(const std::vector<MissedReminder>& missed) {
  MissedReminders window(missed);
  window.Run(Handle());
}

std::optional<LocalTime> CFolvaneDlg::LocalTimeOfFile(FileTime time) {
  FILETIME utc{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  SYSTEMTIME universal{};
  SYSTEMTIME local{};
  if (!FileTimeToSystemTime(&utc, &universal) || !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
    return std::nullopt;
  }
  return LocalTime{local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

void CFolvaneDlg::SetTrayTooltip(const std::string& text) { trayIcon_.SetTooltip(text); }

void CFolvaneDlg::ClearTrayBalloon() { trayIcon_.ClearBalloon(); }

void CFolvaneDlg::ModifyTrayIcon(TrayRecord record) {
  if (trayIconAdded_) trayIcon_.Modify(record);
}

}  // namespace folvane
