#include "app/main_window.h"

#include <commctrl.h>

#include <array>
#include <utility>

#include <shellapi.h>

#include "addressbook/addres_list_dialog.h"
#include "app/information_dialog.h"
#include "catalogue/new_info_dialog.h"
#include "framework/application.h"
#include "framework/file_dialogs.h"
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
constexpr int kTipNameCapacity = 1024;
// Texts read back from the search box and the file list: at most 299 bytes.
constexpr std::size_t kTextCapacity = 300;

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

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

CFolvaneDlg::CFolvaneDlg(FileAccess& files, UserInterface& ui) : Dialog(IDD_MAIN), ui_(ui), model_(files, ui, *this) {
  icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_PROGRAM));
}

CFolvaneDlg::~CFolvaneDlg() = default;

bool CFolvaneDlg::OnInit() {
  SetMainWindow(Handle());
  CreateEntriesList();
  tooltip_.Create(Handle());
  SetTimer(Handle(), kReminderTimer, kReminderPeriod, nullptr);
  SetTimer(Handle(), kBlinkTimer, kBlinkPeriod, nullptr);
  SetWindowTextW(Handle(), kMainWindowTitle);
  // Declining the agreement ends the window before the user can use it; the rest of
  // the set-up still runs, and the window goes as soon as it returns.
  Information agreement;
  if (agreement.Run(Handle()) == IDCANCEL) End(IDCANCEL);
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
  model_.FillEntriesAtStart();
  SetUpFileList();
  tooltip_.AddTool(entries_.Handle());
  tooltip_.AddTool(Item(IDL_FILES));
  PlaceWindow();
  SetTimer(Handle(), kStartShowTimer, kStartShowDelay, nullptr);
  return true;
}

// Made before the first layout, which gives it its real place. It sends no selection
// notifications: PreTranslateMessage turns a mouse release over it into SelectEntry.
void CFolvaneDlg::CreateEntriesList() {
  entries_.Create(Handle(), IDL_ENTRIES, RECT{5, 70, 300, 500});
  SetWindowPos(entries_.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CFolvaneDlg::SetUpFileList() {
  files_ = ListView(Item(IDL_FILES));
  if (!files_.Handle()) return;
  files_.SetColours(kFileListColour, kFileListColour);
  files_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  files_.AddColumn(0, Cp936("文件名"), 200);
  files_.AddColumn(1, Cp936("类型"), 50);
  files_.AddColumn(2, Cp936("修改日期"), 80);
  files_.AddColumn(3, Cp936("文件大小"), 80);
}

// 800 by 600 pixels in the middle of the desktop, at the top of the z-order.
void CFolvaneDlg::PlaceWindow() {
  RECT desktop = WindowRect(GetDesktopWindow());
  SetWindowPos(Handle(), HWND_TOP, desktop.right / 2 - kWindowWidth / 2, desktop.bottom / 2 - kWindowHeight / 2,
               kWindowWidth, kWindowHeight, 0);
}

bool CFolvaneDlg::OnCommand(int code, int id) {
  if (id == IDE_SEARCH) {
    if (code == EN_CHANGE) model_.FilterEntries();
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDB_NEW_ENTRY: model_.NewEntry(); return true;
    case IDB_RENAME_ENTRY: model_.RenameEntry(); return true;
    case IDB_DELETE_ENTRY: model_.DeleteEntry(); return true;
    case IDB_IMPORT_FILES: model_.ImportFiles(); return true;
    case IDB_REMOVE_FILES: model_.RemoveFiles(); return true;
    case IDB_EXPORT_FILE: model_.ExportSelectedFiles(); return true;
    case IDB_SAVE_CHANGES: model_.SaveFileChanges(); return true;
    case IDB_EXPORT_ENTRY: model_.ExportEntry(); return true;
    case IDB_STATISTICS: model_.ShowStatistics(); return true;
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
    case LVN_ITEMACTIVATE: {
      const auto& activated = reinterpret_cast<const NMITEMACTIVATE&>(header);
      if (model_.CurrentEntry()) model_.OpenStoredFile(files_.CellText(activated.iItem, 0, kTextCapacity));
      return true;
    }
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

// The address book runs with this window as its owner; its result means nothing here.
void CFolvaneDlg::OpenAddressBook() {
  AddresList addressBook(SystemFileAccess(), ui_);
  addressBook.Run(Handle());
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
  if (entries_.Handle()) MoveAndShow(entries_.Handle(), 5, kListsTop, 300, height - 80);
  if (HWND files = Item(IDL_FILES)) MoveAndShow(files, 310, kListsTop, width - side - 340, height - 80);
}

bool CFolvaneDlg::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& result) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item->CtlID != IDL_ENTRIES) return false;
      COwnerListBox::Measure(*item);
      result = TRUE;
      return true;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID != IDL_ENTRIES) return false;
      COwnerListBox::Draw(*item);
      result = TRUE;
      return true;
    }
    case WM_QUERYDRAGICON: result = reinterpret_cast<INT_PTR>(icon_); return true;
    default: return false;
  }
}

bool CFolvaneDlg::PreTranslateMessage(MSG& message) {
  if (tooltip_.Handle()) {
    UpdateTipTexts();
    tooltip_.Relay(message);
  }
  // Enter never closes the window or presses a button.
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) return true;
  // The list's selection has moved on the press already; this is the only way a
  // selection in the entries list opens an entry.
  if (message.message == WM_LBUTTONUP && message.hwnd == entries_.Handle()) model_.SelectEntry();
  return Dialog::PreTranslateMessage(message);
}

// The tip over each list is the text under the pointer: the entry's name, or the file
// name of the row. Positions are taken relative to the list's window rectangle; when
// several items hold the pointer the last one wins.
void CFolvaneDlg::UpdateTipTexts() {
  POINT cursor;
  GetCursorPos(&cursor);
  if (HWND entriesList = entries_.Handle()) {
    RECT list = WindowRect(entriesList);
    if (PtInRect(&list, cursor)) {
      POINT at{cursor.x - list.left, cursor.y - list.top};
      std::wstring text;
      int count = entries_.Count();
      for (int i = static_cast<int>(SendMessageW(entriesList, LB_GETTOPINDEX, 0, 0)); i < count; ++i) {
        RECT item{};
        SendMessageW(entriesList, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item));
        if (item.top > list.bottom - list.top) break;
        if (PtInRect(&item, at)) text = Widen(entries_.Text(i));
      }
      tooltip_.SetText(entriesList, entriesTip_, text);
    }
  }
  HWND files = files_.Handle();
  if (!files) return;
  RECT list = WindowRect(files);
  if (!PtInRect(&list, cursor)) return;
  POINT at{cursor.x - list.left, cursor.y - list.top};
  std::wstring text;
  int count = files_.RowCount();
  for (int i = files_.TopRow(); i < count; ++i) {
    RECT row{};
    files_.RowRect(i, row);
    if (row.top > list.bottom - list.top) break;
    if (PtInRect(&row, at)) text = Widen(files_.CellText(i, 0, kTipNameCapacity));
  }
  tooltip_.SetText(files, filesTip_, text);
}

std::string CFolvaneDlg::SearchText() { return ItemText(IDE_SEARCH, kTextCapacity); }

void CFolvaneDlg::SetSearchText(const std::string& text) { SetItemText(IDE_SEARCH, text); }

void CFolvaneDlg::ShowEntries(const std::vector<std::string>& names) { entries_.SetItems(names); }

int CFolvaneDlg::EntryCount() { return entries_.Count(); }

std::string CFolvaneDlg::EntryText(int index) { return entries_.Text(index); }

int CFolvaneDlg::SelectedEntry() { return entries_.Selection(); }

void CFolvaneDlg::SelectEntryItem(int index) { entries_.Select(index); }

void CFolvaneDlg::ClearFiles() { files_.Clear(); }

void CFolvaneDlg::AddFileRow(const FileRow& row) { files_.AppendRow({row.name, row.type, row.time, row.size}); }

// File names as the list gives them back: at most 299 bytes.
std::vector<std::string> CFolvaneDlg::SelectedFileNames() {
  std::vector<std::string> names;
  for (int row : files_.SelectedRows()) names.push_back(files_.CellText(row, 0, kTextCapacity));
  return names;
}

void CFolvaneDlg::SetProgressRange(int count) {
  SendDlgItemMessageW(Handle(), IDP_IMPORT_PROGRESS, PBM_SETRANGE32, 0, count);
}

void CFolvaneDlg::SetProgress(int position) {
  SendDlgItemMessageW(Handle(), IDP_IMPORT_PROGRESS, PBM_SETPOS, position, 0);
}

void CFolvaneDlg::ClearPreview() { InvalidateRect(Item(IDF_PREVIEW), nullptr, TRUE); }

std::optional<std::string> CFolvaneDlg::AskEntryName(const std::string& caption) {
  NewInfo dialog(caption, ui_);
  if (dialog.Run(Handle()) != IDOK) return std::nullopt;
  return dialog.Name();
}

std::vector<std::string> CFolvaneDlg::ChooseFilesToImport() { return ChooseFilesToOpen(Handle()); }

std::optional<std::string> CFolvaneDlg::ChooseSavePath(const std::string& initialName) {
  return ChooseFileToSave(Handle(), initialName);
}

// The shell starts the application and returns at once; what it reports is not looked
// at: a type without an application gets the shell's own message.
void CFolvaneDlg::OpenWithAssociatedApplication(const std::string& path) {
  ShellExecuteW(nullptr, nullptr, Widen(path).c_str(), nullptr, L"", SW_SHOWNORMAL);
}

}  // namespace folvane
