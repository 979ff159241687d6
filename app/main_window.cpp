#include "app/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <utility>

#include "addressbook/addres_list_dialog.h"
#include "app/information_dialog.h"
#include "app/session_end_losses.h"
#include "app/vault_backup.h"
#include "framework/application.h"
#include "framework/window_icon.h"
#include "imaging/decode_picture.h"
#include "notebook/note_event_list_dialog.h"
#include "password/change_password_dialog.h"
#include "resources/product_identity.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/program_folder.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

constexpr UINT kReminderPeriod = 10000;
constexpr UINT kBlinkPeriod = 500;
constexpr UINT kStartShowDelay = 200;

// Every pixel figure of the window is a figure at 96 DPI, scaled by the window's DPI.
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;

// Layout: the lists and the preview frame start 70 pixels down; the right-hand buttons
// hang below the square preview frame at these offsets.
constexpr int kListsTop = 70;
constexpr int kListsBottomMargin = 80;
constexpr int kPreviewRightMargin = 20;
constexpr int kEntriesLeft = 5;
constexpr int kEntriesWidth = 300;
constexpr int kFilesLeft = 310;
constexpr int kFilesRightMargin = 340;
constexpr std::array<std::pair<int, int>, 8> kButtonOffsets{{
    {IDB_EXPORT_FILE, 20},
    {IDB_SAVE_CHANGES, 60},
    {IDB_ADDRESS_BOOK, 100},
    {IDB_NOTEBOOK, 140},
    {IDB_PASSWORD, 180},
    {IDB_EXPORT_ENTRY, 260},
    {IDB_STATISTICS, 300},
    {IDB_INSTRUCTIONS, 340},
}};

// The rows above the lists, at their template places in pixels at 96 DPI: the dialog
// manager would place them by the dialog font's width, which can push the right end of
// the row out of the window. The progress bar runs on to the right margin.
struct Placement {
  int id;
  RECT rect;  // left, top, right, bottom
};
constexpr std::array<Placement, 10> kTopRows{{
    {IDN_SEARCH_LABEL, {9, 15, 49, 32}},
    {IDE_SEARCH, {51, 12, 562, 34}},
    {IDN_RESULTS_LABEL, {12, 45, 98, 62}},
    {IDB_NEW_ENTRY, {100, 41, 160, 63}},
    {IDB_RENAME_ENTRY, {164, 41, 224, 63}},
    {IDB_DELETE_ENTRY, {228, 41, 300, 63}},
    {IDN_FILES_LABEL, {313, 45, 403, 62}},
    {IDB_IMPORT_FILES, {480, 41, 572, 63}},
    {IDB_REMOVE_FILES, {576, 41, 668, 63}},
    {IDB_EXIT_COMPLETELY, {672, 41, 764, 63}},
}};
constexpr RECT kProgress{576, 12, 0, 36};  // the right end is the margin's
constexpr int kRightMargin = 12;

// Posted after a DPI change: lays the window out again once the dialog manager has
// rescaled the controls of the template.
constexpr UINT kRelayoutMessage = WM_APP + 1;

void MoveAndShow(HWND control, int x, int y, int width, int height) {
  MoveWindow(control, x, y, width, height, TRUE);
  ShowWindow(control, SW_SHOW);
}

// The text after the program's own name on the command line.
std::wstring CommandLineArguments() {
  const wchar_t* text = GetCommandLineW();
  if (*text == L'"') {
    ++text;
    while (*text && *text != L'"') ++text;
    if (*text == L'"') ++text;
  } else {
    while (*text && *text != L' ' && *text != L'\t') ++text;
  }
  while (*text == L' ' || *text == L'\t') ++text;
  return text;
}

}  // namespace

CFolvaneDlg::CFolvaneDlg(VaultFileAccess& vault, UserInterface& ui)
    : CFolvaneDlg(vault, ui, VaultBackupOperations(vault)) {}

CFolvaneDlg::CFolvaneDlg(VaultFileAccess& vault, UserInterface& ui, BackupOperations backups)
    : Dialog(IDD_MAIN),
      vault_(vault),
      files_(vault),
      ui_(ui),
      archive_(files_, ui, *this, {MakeFrameDecoderForThisThread, tasks_.MakePoster()}),
      autoBackup_(files_, SystemClock(), ui, *this, backup_, ProgramFolder() + "\\" + kSettingsFile),
      backup_(ui, SystemClock(), *this, std::move(backups), tasks_.MakePoster()) {
  archive_.KeepHistoryIn(&versions_);
  archive_.ShowVersionsFrom(&versions_);
  archive_.TellOfPlainExportsWhile([this] { return vault_.Encrypted(); });
  icon_ = LoadSharedIcon(IDI_PROGRAM, SM_CXICON);
}

// The events are written at every end of the program; the icon goes only after the
// timers that modify it have stopped.
CFolvaneDlg::~CFolvaneDlg() {
  notebook_.Save();
  if (Handle()) {
    KillTimer(Handle(), kReminderTimer);
    KillTimer(Handle(), kBlinkTimer);
    KillTimer(Handle(), kAutoBackupTimer);
    KillTimer(Handle(), kLockTimer);
    StopSessionNotifications();
  }
  if (trayIconAdded_) trayIcon_.Remove();
}

bool CFolvaneDlg::OnInit() {
  SetMainWindow(Handle());
  CreateEntriesList();
  tooltip_.Create(Handle());
  // Before the reminder timers start. The file's last write is where the last run
  // stopped reminding: the first scan lists what was missed since.
  notebook_.Load(LocalTimeOfFile);
  ReportSessionEndLosses(files_, ui_);
  SetTimer(Handle(), kReminderTimer, kReminderPeriod, nullptr);
  SetTimer(Handle(), kBlinkTimer, kBlinkPeriod, nullptr);
  SetWindowTextW(Handle(), product::kMainWindowTitle);
  AddArchiveCommandsToSystemMenu();
  // Declining the agreement ends the window before the user can use it; the rest of
  // the set-up still runs, and the window goes as soon as it returns.
  Information agreement;
  agreement_ = &agreement;
  bool agreed = agreement.Run(Handle()) != IDCANCEL;
  agreement_ = nullptr;
  if (!agreed) End(IDCANCEL);
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  // Before any entry is opened, so before anything can write a copy into Tmp or clear
  // it, and before the icon's menu can start another command meanwhile. Without the
  // agreement the user is not asked anything: the copies wait for the next start.
  if (agreed) archive_.OfferLeftoverCopies();
  startingUp_ = false;
  AddTrayIcon();
  ReadAutoLockSetting();
  StartSessionNotifications();
  archive_.FillEntriesAtStart();
  SetUpFileList();
  SetUpPreviewFrame();
  tooltip_.AddTool(entries_.Handle());
  tooltip_.AddTool(Item(IDL_FILES));
  // The controls do not take files, so the shell hands a drop on any of them to the window.
  DragAcceptFiles(Handle(), TRUE);
  PlaceWindow();
  SetTimer(Handle(), kStartShowTimer, kStartShowDelay, nullptr);
  return true;
}

// 800 by 600 pixels (at 96 DPI) in the middle of the desktop, at the top of the z-order.
// Never smaller than the template, which the dialog manager has just sized from the
// dialog font: where that font is wider than the one the figures were made with, the
// controls at the template's right edge would otherwise be cut off.
void CFolvaneDlg::PlaceWindow() {
  RECT desktop = ScreenRect(GetDesktopWindow());
  RECT window = ScreenRect(Handle());
  int width = std::max(Scaled(kWindowWidth), static_cast<int>(window.right - window.left));
  int height = std::max(Scaled(kWindowHeight), static_cast<int>(window.bottom - window.top));
  SetWindowPos(Handle(), HWND_TOP, desktop.right / 2 - width / 2, desktop.bottom / 2 - height / 2, width, height, 0);
  // When the template's size won, the size did not change and no size message came.
  LayOutAgain();
}

void CFolvaneDlg::LayOutAgain() {
  if (IsIconic(Handle())) return;
  RECT client;
  GetClientRect(Handle(), &client);
  OnSize(SIZE_RESTORED, client.right, client.bottom);
}

// The pixel figures follow the new DPI, and the window takes the size that the system
// proposes.
void CFolvaneDlg::OnDpiChanged(int /*previousDpi*/, const RECT& suggested) {
  if (entries_.Handle()) entries_.List().SetItemHeight(Scaled(COwnerListBox::kItemHeight));
  SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  PostMessageW(Handle(), kRelayoutMessage, 0, 0);
  AskForPreviewAgain();
}

bool CFolvaneDlg::OnCommand(int code, int id) {
  if (id == IDE_SEARCH) {
    if (code == EN_CHANGE) OnSearchChanged();
    return true;
  }
  if (code != BN_CLICKED) return false;
  // The icon's menu stays open to the user while the archive is converted: nothing of it
  // may touch Data then.
  if (converting_) return true;
  if (RefusedWhileRestoring(id) || RefusedWhileLocked(id)) return true;
  switch (id) {
    case IDB_NEW_ENTRY: archive_.NewEntry(); return true;
    case IDB_RENAME_ENTRY: archive_.RenameEntry(entries_.Selection()); return true;
    case IDB_DELETE_ENTRY: archive_.DeleteEntry(entries_.Selection()); return true;
    case IDB_IMPORT_FILES: archive_.ImportFiles(entries_.Selection()); return true;
    case IDB_REMOVE_FILES: archive_.RemoveFiles(entries_.Selection(), fileList_.SelectedRows()); return true;
    case IDB_EXPORT_FILE: archive_.ExportSelectedFiles(fileList_.SelectedRows()); return true;
    case IDB_SAVE_CHANGES: archive_.SaveFileChanges(entries_.Selection()); return true;
    case IDB_EXPORT_ENTRY: archive_.ExportEntry(); return true;
    case IDB_STATISTICS: archive_.ShowStatistics(); return true;
    case IDB_INSTRUCTIONS: ShowInstructions(); return true;
    case IDB_ADDRESS_BOOK: OpenAddressBook(); return true;
    case IDM_VIEW_ADDRESS_BOOK: OpenAddressBook(); return true;
    case IDB_NOTEBOOK: OpenNotebook(); return true;
    case IDM_VIEW_NOTEBOOK: OpenNotebook(); return true;
    case IDB_PASSWORD: RunPasswordDialog(); return true;
    case IDM_SHOW_MAIN_WINDOW: UnlockAndShow(); return true;
    case IDM_LOCK: Lock(LockReason::User); return true;
    case IDB_EXIT_COMPLETELY: ExitCompletely(); return true;
    case IDM_EXIT_COMPLETELY: ExitAfterQuestion(); return true;
    case IDM_FILE_HISTORY: archive_.ShowFileHistory(fileList_.SelectedRow()); return true;
    case IDM_ENTRY_HISTORY: archive_.ShowEntryHistory(entries_.Selection()); return true;
    case IDM_BACKUP_ALL: backup_.BackUpAll(); return true;
    case IDM_RESTORE_BACKUP: backup_.RestoreFromBackup(); return true;
    case IDM_VERIFY_ALL: backup_.VerifyAll(); return true;
    default: return false;
  }
}

bool CFolvaneDlg::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.idFrom != IDL_FILES) return false;
  result = 0;
  switch (header.code) {
    case LVN_ITEMCHANGED: AskForPreview(); return true;
    case LVN_ITEMACTIVATE: archive_.OpenFileOfRow(reinterpret_cast<const NMITEMACTIVATE&>(header).iItem); return true;
    default: return false;
  }
}

void CFolvaneDlg::OnTimer(UINT_PTR id) {
  // The reminders and the daily backup read and write Data: they wait for the end of a
  // conversion, which pumps this window's messages.
  if (converting_ && (id == kReminderTimer || id == kAutoBackupTimer)) return;
  switch (id) {
    case kReminderTimer: OnTrayCallback(TrayIcon::kIdentifier, kTrayScanRequest); break;
    case kBlinkTimer: notebook_.BlinkStep(); break;
    case kStartShowTimer: ShowAtStart(); break;
    case kProgressShowTimer: OpenProgressNow(); break;
    case kAutoBackupTimer: OnAutoBackupTimer(); break;
    case kLockTimer: OnLockTimer(); break;
    default: break;
  }
}

// The start option "-min" (the whole command line, case-sensitive) starts minimised,
// which hides the window.
void CFolvaneDlg::ShowAtStart() {
  ShowWindow(Handle(), Narrow(CommandLineArguments()) == "-min" ? SW_MINIMIZE : SW_SHOWNORMAL);
  KillTimer(Handle(), kStartShowTimer);
  // What was missed while the program was not running shows with the window, before the
  // first scan's popups.
  notebook_.MissedScan();
  autoBackup_.TellRememberedFailure();
  SetTimer(Handle(), kAutoBackupTimer, std::min<UINT>(kAutoBackupPeriod, autoBackup_.AwaySeconds() * 1000), nullptr);
}

// Run with the window as owner; declining the agreement here ends the program.
void CFolvaneDlg::ShowInstructions() {
  Information information;
  if (information.Run(Handle()) == IDCANCEL) End(IDCANCEL);
}

// The notebook works on the window's own events: asked for again while it is open, the
// one open notebook comes forward. Closing it saves the notebook whether or not anything
// changed. One that has ended but whose loop still unwinds under a popup has done its
// work, so a new one may open. The scan after closing is asked for also while a
// reminder's popup is open: then the scan itself is refused, and the icon keeps its
// blinking until the next one.
void CFolvaneDlg::OpenNotebook() {
  if (notebookDialog_ && !notebookDialog_->Ended()) {
    BringForward(*notebookDialog_);
    return;
  }
  if (!notebook_.LoadAgainIfUnavailable()) return;
  NoteEventList dialog(notebook_.Events(), ui_, SystemClock());
  NoteEventList* outer = std::exchange(notebookDialog_, &dialog);
  dialog.Run(Handle());
  notebookDialog_ = outer;
  if (std::exchange(notebookLetGo_, false)) return;
  notebook_.DialogClosed();
  OnTrayCallback(TrayIcon::kIdentifier, kTrayScanRequest);
}

// The address book runs with this window as its owner; its result means nothing here.
// It loads the file when it opens and writes it when it closes, so the one open book
// comes forward when it is asked for again.
void CFolvaneDlg::OpenAddressBook() {
  if (addressBook_ && !addressBook_->Ended()) {
    BringForward(*addressBook_);
    return;
  }
  AddresList addressBook(files_, ui_);
  AddresList* outer = std::exchange(addressBook_, &addressBook);
  addressBook.Run(Handle());
  addressBook_ = outer;
}

// Windows hides the dialogs that a window owns when it is minimised (Wine leaves them
// shown); they come back when the window is shown again. What comes to the front is the
// dialog's own last active pop-up, such as a contact or a message open over it.
void CFolvaneDlg::BringForward(const Dialog& dialog) {
  if (!IsWindowVisible(dialog.Handle())) ShowMainWindow();
  SetForegroundWindow(GetLastActivePopup(dialog.Handle()));
}

void CFolvaneDlg::OnSize(UINT type, int width, int height) {
  if (type == SIZE_MINIMIZED) {
    ShowWindow(Handle(), SW_HIDE);
    return;
  }
  HWND preview = Item(IDF_PREVIEW);
  if (!preview) return;
  RECT frame = ScreenRect(preview);
  int side = frame.right - frame.left;
  RECT window = ScreenRect(Handle());
  int outerWidth = window.right - window.left;

  const int top = Scaled(kListsTop);
  const int listsHeight = height - Scaled(kListsBottomMargin);

  MoveAndShow(preview, outerWidth - side - Scaled(kPreviewRightMargin), top, side, side);
  for (auto [id, offset] : kButtonOffsets) {
    HWND button = Item(id);
    if (!button) continue;
    RECT rect = ScreenRect(button);
    MoveAndShow(button, outerWidth - side, top + side + Scaled(offset), rect.right - rect.left, rect.bottom - rect.top);
  }
  if (entries_.Handle()) MoveAndShow(entries_.Handle(), Scaled(kEntriesLeft), top, Scaled(kEntriesWidth), listsHeight);
  if (HWND files = Item(IDL_FILES)) {
    MoveAndShow(files, Scaled(kFilesLeft), top, width - side - Scaled(kFilesRightMargin), listsHeight);
  }
  for (const Placement& placement : kTopRows) {
    if (HWND control = Item(placement.id)) {
      const RECT& r = placement.rect;
      MoveAndShow(control, Scaled(r.left), Scaled(r.top), Scaled(r.right - r.left), Scaled(r.bottom - r.top));
    }
  }
  if (HWND progress = Item(IDP_IMPORT_PROGRESS)) {
    int left = Scaled(kProgress.left);
    MoveAndShow(progress, left, Scaled(kProgress.top), std::max(0, width - Scaled(kRightMargin) - left),
                Scaled(kProgress.bottom - kProgress.top));
  }
}

bool CFolvaneDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  return OnDrawingMessage(message, lParam, result) || OnPowerMessage(message, wParam, result) ||
         OnSessionEndMessage(message, wParam, result) || OnLockMessage(message, wParam, lParam, result) ||
         OnWindowMessage(message, wParam, lParam, result);
}

bool CFolvaneDlg::OnDrawingMessage(UINT message, LPARAM lParam, INT_PTR& result) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item->CtlID != IDL_ENTRIES) return false;
      COwnerListBox::Measure(*item, Scaled(COwnerListBox::kItemHeight));
      result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID == IDF_PREVIEW) {
        preview_.Draw(*item, Dpi());
      } else if (item->CtlID == IDL_ENTRIES) {
        COwnerListBox::Draw(*item);
      } else {
        return false;
      }
      result = TRUE;
      return true;
    }
    // The window hides itself when minimised, so its icon is seldom seen.
    case WM_PAINT: result = TRUE; return PaintMinimisedIcon(Handle(), icon_);
    case WM_QUERYDRAGICON: result = reinterpret_cast<INT_PTR>(icon_); return true;
    default: return false;
  }
}

bool CFolvaneDlg::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
  if (message == taskbarCreatedMessage_ && message != 0) {
    OnTaskbarCreated();
    return false;
  }
  switch (message) {
    case TrayIcon::kCallbackMessage:
      OnTrayCallback(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
      result = 0;
      return true;
    case kRelayoutMessage:
      LayOutAgain();
      result = 0;
      return true;
    case kPreviewRowMessage:
      PreviewSelectedRow();
      result = 0;
      return true;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      result = 0;
      return true;
    case WM_CONTEXTMENU:
      if (!OnContextMenu(reinterpret_cast<HWND>(wParam), lParam)) return false;
      result = 0;
      return true;
    case WM_SYSCOMMAND:
      if (!OnSystemCommand(wParam)) return false;
      result = 0;
      return true;
    default: return tasks_.OnMessage(Handle(), message);
  }
}

bool CFolvaneDlg::PreTranslateMessage(MSG& message) {
  if (tooltip_.Handle()) {
    // The item under the pointer is looked up when the mouse moves or clicks: those are
    // the messages on which the tooltip shows or hides its tip.
    if (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST) UpdateTipTexts();
    tooltip_.Relay(message);
  }
  // Enter never closes the window or presses a button.
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) return true;
  // The list's selection has moved on the press already; this is the only way a
  // selection in the entries list opens an entry.
  if (message.message == WM_LBUTTONUP && message.hwnd == entries_.Handle()) {
    archive_.SelectEntry(entries_.Selection());
  }
  return Dialog::PreTranslateMessage(message);
}

}  // namespace folvane
