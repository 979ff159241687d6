#include "app/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include "catalogue/catalogue_texts.h"
#include "catalogue/left_copies_dialog.h"
#include "catalogue/new_info_dialog.h"
#include "catalogue/version_history_dialog.h"
#include "framework/context_menu.h"
#include "framework/dropped_files.h"
#include "framework/file_dialogs.h"
#include "framework/progress_bar.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"

// The entries list, the file list and their tips: the window's side of the archive
// commands (ArchiveView).
namespace folvane {
namespace {

constexpr std::array<ListColumn, 4> kFileColumns{{
    {"文件名", 200},
    {"类型", 50},
    {"修改日期", 80},
    {"文件大小", 80},
}};

constexpr COLORREF kFileListColour = RGB(125, 240, 180);
constexpr int kTipNameCapacity = 1024;
// The search box's text as the presenter is given it: at most 299 bytes.
constexpr std::size_t kTextCapacity = 300;

}  // namespace

// Made before the first layout, which gives it its real place. It sends no selection
// notifications: PreTranslateMessage turns a mouse release over it into SelectEntry.
void CFolvaneDlg::CreateEntriesList() {
  entries_.Create(Handle(), IDL_ENTRIES, RECT{Scaled(5), Scaled(70), Scaled(300), Scaled(500)});
  SetWindowPos(entries_.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A drop onto an entry's row goes into that entry; anywhere else, into the open one.
void CFolvaneDlg::OnDropFiles(HDROP drop) {
  DroppedFiles dropped = TakeDroppedFiles(drop);
  POINT inEntries = dropped.point;
  MapWindowPoints(Handle(), entries_.Handle(), &inEntries, 1);
  RECT entriesArea;
  GetClientRect(entries_.Handle(), &entriesArea);
  int row = PtInRect(&entriesArea, inEntries) ? entries_.List().ItemFromPoint(inEntries) : -1;
  if (row >= 0) {
    archive_.ImportDroppedFilesInto(row, dropped.files, dropped.folders, dropped.unspellable);
  } else {
    archive_.ImportDroppedFiles(entries_.Selection(), dropped.files, dropped.folders, dropped.unspellable);
  }
}

void CFolvaneDlg::SetUpFileList() {
  fileList_ = ListView(Item(IDL_FILES));
  if (!fileList_.Handle()) return;
  fileList_.SetColours(kFileListColour, kFileListColour);
  fileList_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  fileList_.AddColumns(kFileColumns, Dpi());
}

// The file list has selected the row under the pointer itself. The entries list has not:
// a right click on an entry chooses it first, as a left click does, so that the menu is
// about the entry the user pointed at.
bool CFolvaneDlg::OnContextMenu(HWND control, LPARAM at) {
  RECT item{};
  if (control == fileList_.Handle() && control) {
    const int row = fileList_.SelectedRow();
    if (row >= 0) fileList_.RowRect(row, item);
    ShowContextMenu(Handle(), ContextMenuPoint(control, at, item),
                    {{IDM_FILE_HISTORY, Cp936(catalogue_texts::kFileHistoryCommand), row >= 0}});
    return true;
  }
  if (control != entries_.Handle() || !control) return false;
  if (at != -1) {
    POINT inList = ContextMenuPoint(control, at, item);
    ScreenToClient(control, &inList);
    const int pointed = entries_.List().ItemFromPoint(inList);
    if (pointed >= 0 && pointed != entries_.Selection()) {
      entries_.Select(pointed);
      archive_.SelectEntry(pointed);
    }
  }
  const int row = entries_.Selection();
  if (row >= 0) entries_.List().ItemRect(row, item);
  ShowContextMenu(Handle(), ContextMenuPoint(control, at, item),
                  {{IDM_ENTRY_HISTORY, Cp936(catalogue_texts::kEntryHistoryCommand), row >= 0}});
  return true;
}

namespace {
// Whether the pointer lies within the window's rectangle, and where, from its top-left
// corner.
bool PointerWithin(HWND window, POINT cursor, POINT& at) {
  if (!window) return false;
  RECT rect = ScreenRect(window);
  if (!PtInRect(&rect, cursor)) return false;
  at = POINT{cursor.x - rect.left, cursor.y - rect.top};
  return true;
}

}  // namespace

// The tip over each list is the text under the pointer: the entry's name, or the file
// name of the row, or no text over no item. The tip of a list changes only while the
// pointer lies within the list, and positions are taken relative to the list's window
// rectangle rather than its client area.
void CFolvaneDlg::UpdateTipTexts() {
  POINT cursor;
  GetCursorPos(&cursor);
  POINT at;
  if (PointerWithin(entries_.Handle(), cursor, at)) {
    int item = entries_.List().ItemFromPoint(at);
    tooltip_.SetText(entries_.Handle(), entriesTip_, item < 0 ? std::wstring() : Widen(entries_.Text(item)));
  }
  if (PointerWithin(fileList_.Handle(), cursor, at)) {
    int row = fileList_.RowFromPoint(at);
    tooltip_.SetText(fileList_.Handle(), filesTip_,
                     row < 0 ? std::wstring() : Widen(fileList_.CellText(row, 0, kTipNameCapacity)));
  }
}

void CFolvaneDlg::OnSearchChanged() {
  if (!showingSearchText_) archive_.FilterEntries(ItemText(IDE_SEARCH, kTextCapacity));
}

void CFolvaneDlg::ShowSearchText(const std::string& text) {
  showingSearchText_ = true;
  SetItemText(IDE_SEARCH, text);
  showingSearchText_ = false;
}

void CFolvaneDlg::ShowEntries(const std::vector<std::string>& names, int selected) {
  entries_.SetItems(names);
  if (selected >= 0) entries_.Select(selected);
}

void CFolvaneDlg::SelectEntryRow(int row) { entries_.Select(row); }

// Drawing is held off while the rows change: the list view otherwise redraws its scroll
// bars and rows at each step, which made a keystroke's file list of one row cost as much
// as filtering 50,000 entries.
void CFolvaneDlg::ShowFiles(const std::vector<FileRow>& rows) {
  SendMessageW(fileList_.Handle(), WM_SETREDRAW, FALSE, 0);
  fileList_.Clear();
  for (const FileRow& row : rows) fileList_.AppendRow({row.name, row.type, row.time, row.size});
  SendMessageW(fileList_.Handle(), WM_SETREDRAW, TRUE, 0);
  InvalidateRect(fileList_.Handle(), nullptr, TRUE);
}

void CFolvaneDlg::SetProgressRange(int count) { ProgressBar(Item(IDP_IMPORT_PROGRESS)).SetRange(0, count); }

void CFolvaneDlg::SetProgress(int position) { ProgressBar(Item(IDP_IMPORT_PROGRESS)).SetPosition(position); }

std::optional<std::string> CFolvaneDlg::AskEntryName(const std::string& caption) {
  NewInfo dialog(caption, ui_);
  if (dialog.Run(Handle()) != IDOK) return std::nullopt;
  return dialog.Name();
}

FilesToImport CFolvaneDlg::ChooseFilesToImport() {
  ChosenPaths chosen = ChooseFilesToOpen(Handle());
  return {std::move(chosen.paths), std::move(chosen.unspellable)};
}

std::optional<std::string> CFolvaneDlg::ChooseSavePath(const std::string& initialName,
                                                       const std::string& defaultExtension) {
  return ChooseFileToSave(Handle(), initialName, defaultExtension);
}

// The shell starts the application and returns at once; what it reports is not looked
// at: a type without an application gets the shell's own message.
void CFolvaneDlg::OpenWithAssociatedApplication(const std::string& path) {
  ShellExecuteW(nullptr, nullptr, Widen(path).c_str(), nullptr, L"", SW_SHOWNORMAL);
}

std::vector<CopyChoice> CFolvaneDlg::ChooseForLeftCopies(const std::vector<LeftCopy>& copies) {
  LeftCopiesWindow window(copies);
  window.Run(Handle());
  return window.Choices();
}

void CFolvaneDlg::ShowVersionHistory(VersionHistory& history) {
  VersionHistoryWindow window(history);
  window.Run(Handle());
}

}  // namespace folvane
