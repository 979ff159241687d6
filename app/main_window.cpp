#include "app/main_window.h"

#include <commctrl.h>

#include <array>
#include <utility>

#include "app/information_dialog.h"
#include "framework/application.h"
#include "password/change_password_dialog.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

constexpr UINT kReminderPeriod = 10000;
constexpr UINT kBlinkPeriod = 500;
constexpr UINT kStartShowDelay = 200;

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;

// Layout, in pixels: the lists and the preview frame start 70 pixels down; the
// right-hand buttons hang below the square preview frame at these offsets.
constexpr int kListsTop = 70;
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

constexpr COLORREF kFileListColour = RGB(125, 240, 180);
constexpr int kEntryHeight = 20;
constexpr int kFileNameCapacity = 1024;

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

void MoveAndShow(HWND control, int x, int y, int width, int height) {
  MoveWindow(control, x, y, width, height, TRUE);
  ShowWindow(control, SW_SHOW);
}

void AddColumn(HWND list, int index, const std::string& title, int width) {
  std::wstring text = Widen(title);
  LVCOLUMNW column{};
  column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = text.data();
  SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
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

CFolvaneDlg::CFolvaneDlg() : Dialog(IDD_MAIN) {
  icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_PROGRAM));
}

CFolvaneDlg::~CFolvaneDlg() = default;

bool CFolvaneDlg::OnInit() {
  SetMainWindow(Handle());
  CreateEntriesList();
  CreateTooltip();
  SetTimer(Handle(), kReminderTimer, kReminderPeriod, nullptr);
  SetTimer(Handle(), kBlinkTimer, kBlinkPeriod, nullptr);
  SetWindowTextW(Handle(), kMainWindowTitle);
  // Declining the agreement ends the window before the user can use it; the rest of
  // the set-up still runs, and the window goes as soon as it returns.
  Information agreement;
  if (agreement.Run(Handle()) == IDCANCEL) End(IDCANCEL);
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  SetUpFileList();
  AddTool(entriesList_);
  AddTool(Item(IDL_FILES));
  PlaceWindow();
  SetTimer(Handle(), kStartShowTimer, kStartShowDelay, nullptr);
  return true;
}

// Made before the first layout, which gives it its real place. It sends no selection
// notifications: PreTranslateMessage turns a mouse release over it into SelectEntry.
void CFolvaneDlg::CreateEntriesList() {
  entriesList_ = CreateWindowExW(
      0, L"LISTBOX", nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 5,
      70, 295, 430, Handle(), reinterpret_cast<HMENU>(IDL_ENTRIES), GetModuleHandleW(nullptr), nullptr);
  SetWindowPos(entriesList_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CFolvaneDlg::CreateTooltip() {
  tooltip_ = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
}

// One tool covering the whole control; PreTranslateMessage replaces its text.
void CFolvaneDlg::AddTool(HWND control) {
  if (!tooltip_ || !control) return;
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = Handle();
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<wchar_t*>(L"");
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void CFolvaneDlg::SetUpFileList() {
  HWND files = Item(IDL_FILES);
  if (!files) return;
  SendMessageW(files, LVM_SETBKCOLOR, 0, kFileListColour);
  SendMessageW(files, LVM_SETTEXTBKCOLOR, 0, kFileListColour);
  SendMessageW(files, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  AddColumn(files, 0, Cp936("文件名"), 200);
  AddColumn(files, 1, Cp936("类型"), 50);
  AddColumn(files, 2, Cp936("修改日期"), 80);
  AddColumn(files, 3, Cp936("文件大小"), 80);
}

// 800 by 600 pixels in the middle of the desktop, at the top of the z-order.
void CFolvaneDlg::PlaceWindow() {
  RECT desktop = WindowRect(GetDesktopWindow());
  SetWindowPos(Handle(), HWND_TOP, desktop.right / 2 - kWindowWidth / 2, desktop.bottom / 2 - kWindowHeight / 2,
               kWindowWidth, kWindowHeight, 0);
}

bool CFolvaneDlg::OnCommand(int code, int id) {
  if (id == IDE_SEARCH) {
    if (code == EN_CHANGE) FilterEntries();
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDB_NEW_ENTRY: NewEntry(); return true;
    case IDB_RENAME_ENTRY: RenameEntry(); return true;
    case IDB_DELETE_ENTRY: DeleteEntry(); return true;
    case IDB_IMPORT_FILES: ImportFiles(); return true;
    case IDB_REMOVE_FILES: RemoveFiles(); return true;
    case IDB_EXPORT_FILE: ExportFile(); return true;
    case IDB_SAVE_CHANGES: SaveFileChanges(); return true;
    case IDB_EXPORT_ENTRY: ExportEntry(); return true;
    case IDB_STATISTICS: ShowStatistics(); return true;
    case IDB_INSTRUCTIONS: ShowInstructions(); return true;
    case IDB_ADDRESS_BOOK: OpenAddressBook(); return true;
    case IDM_VIEW_ADDRESS_BOOK: OpenAddressBook(); return true;
    case IDB_NOTEBOOK: OpenNotebook(); return true;
    case IDM_VIEW_NOTEBOOK: OpenNotebook(); return true;
    case IDB_PASSWORD: ChangePassword(); return true;
    case IDM_SHOW_MAIN_WINDOW: ShowMainWindow(); return true;
    case IDB_EXIT_COMPLETELY: ExitCompletely(); return true;
    case IDM_EXIT_COMPLETELY: ExitAfterQuestion(); return true;
    default: return false;
  }
}

bool CFolvaneDlg::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.idFrom != IDL_FILES) return false;
  result = 0;
  switch (header.code) {
    case LVN_ITEMCHANGED: ShowPreview(); return true;
    case LVN_ITEMACTIVATE: OpenStoredFile(); return true;
    default: return false;
  }
}

void CFolvaneDlg::OnTimer(UINT_PTR id) {
  if (id == kStartShowTimer) ShowAtStart();
}

// The start option "-min" (the whole command line, case-sensitive) starts minimised,
// which hides the window.
void CFolvaneDlg::ShowAtStart() {
  ShowWindow(Handle(), Narrow(CommandLineArguments()) == "-min" ? SW_MINIMIZE : SW_SHOWNORMAL);
  KillTimer(Handle(), kStartShowTimer);
}

// Run with the window as owner; declining the agreement here ends the program.
void CFolvaneDlg::ShowInstructions() {
  Information information;
  if (information.Run(Handle()) == IDCANCEL) End(IDCANCEL);
}

// The new password counts from the next start: nothing here depends on the outcome.
void CFolvaneDlg::ChangePassword() {
  folvane::ChangePassword dialog;
  dialog.Run(Handle());
}

void CFolvaneDlg::OnSize(UINT type, int width, int height) {
  if (type == SIZE_MINIMIZED) {
    ShowWindow(Handle(), SW_HIDE);
    return;
  }
  HWND preview = Item(IDF_PREVIEW);
  if (!preview) return;
  RECT frame = WindowRect(preview);
  int side = frame.right - frame.left;
  RECT window = WindowRect(Handle());
  int outerWidth = window.right - window.left;

  MoveAndShow(preview, outerWidth - side - 20, kListsTop, side, side);
  for (auto [id, offset] : kButtonOffsets) {
    HWND button = Item(id);
    if (!button) continue;
    RECT rect = WindowRect(button);
    MoveAndShow(button, outerWidth - side, kListsTop + side + offset, rect.right - rect.left, rect.bottom - rect.top);
  }
  if (entriesList_) MoveAndShow(entriesList_, 5, kListsTop, 300, height - 80);
  if (HWND files = Item(IDL_FILES)) MoveAndShow(files, 310, kListsTop, width - side - 340, height - 80);
}

bool CFolvaneDlg::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& result) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item->CtlID != IDL_ENTRIES) return false;
      item->itemHeight = kEntryHeight;
      item->itemWidth = 100;
      result = TRUE;
      return true;
    }
    case WM_QUERYDRAGICON: result = reinterpret_cast<INT_PTR>(icon_); return true;
    default: return false;
  }
}

bool CFolvaneDlg::PreTranslateMessage(MSG& message) {
  if (tooltip_) {
    UpdateTipTexts();
    SendMessageW(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&message));
  }
  // Enter never closes the window or presses a button.
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) return true;
  // The list's selection has moved on the press already; this is the only way a
  // selection in the entries list opens an entry.
  if (message.message == WM_LBUTTONUP && message.hwnd == entriesList_) SelectEntry();
  return Dialog::PreTranslateMessage(message);
}

// The tip over each list is the text under the pointer: the entry's name, or the file
// name of the row. Positions are taken relative to the list's window rectangle; when
// several items hold the pointer the last one wins.
void CFolvaneDlg::UpdateTipTexts() {
  POINT cursor;
  GetCursorPos(&cursor);
  if (entriesList_) {
    RECT list = WindowRect(entriesList_);
    if (PtInRect(&list, cursor)) {
      POINT at{cursor.x - list.left, cursor.y - list.top};
      std::wstring text;
      int count = static_cast<int>(SendMessageW(entriesList_, LB_GETCOUNT, 0, 0));
      for (int i = static_cast<int>(SendMessageW(entriesList_, LB_GETTOPINDEX, 0, 0)); i < count; ++i) {
        RECT item{};
        SendMessageW(entriesList_, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item));
        if (item.top > list.bottom - list.top) break;
        if (!PtInRect(&item, at)) continue;
        int length = static_cast<int>(SendMessageW(entriesList_, LB_GETTEXTLEN, i, 0));
        text.assign(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, L'\0');
        SendMessageW(entriesList_, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
      }
      SetTipText(entriesList_, entriesTip_, text);
    }
  }
  HWND files = Item(IDL_FILES);
  if (!files) return;
  RECT list = WindowRect(files);
  if (!PtInRect(&list, cursor)) return;
  POINT at{cursor.x - list.left, cursor.y - list.top};
  std::wstring text;
  int count = static_cast<int>(SendMessageW(files, LVM_GETITEMCOUNT, 0, 0));
  for (int i = static_cast<int>(SendMessageW(files, LVM_GETTOPINDEX, 0, 0)); i < count; ++i) {
    RECT row{};
    row.left = LVIR_BOUNDS;
    SendMessageW(files, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&row));
    if (row.top > list.bottom - list.top) break;
    if (!PtInRect(&row, at)) continue;
    wchar_t name[kFileNameCapacity] = {};
    LVITEMW item{};
    item.iSubItem = 0;
    item.pszText = name;
    item.cchTextMax = kFileNameCapacity;
    SendMessageW(files, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
    text = Widen(Cp936Prefix(Narrow(name), kFileNameCapacity - 1));
  }
  SetTipText(files, filesTip_, text);
}

void CFolvaneDlg::SetTipText(HWND control, std::wstring& shown, const std::wstring& text) {
  if (shown == text) return;
  shown = text;
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = Handle();
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = shown.data();
  SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace folvane
