#include "app/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include "catalogue/new_info_dialog.h"
#include "framework/file_dialogs.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"

// The entries list, the file list and their tips: the window's side of the archive
// commands (ArchiveView).
namespace folvane {
namespace {

constexpr std::array<std::pair<const char*, int>, 4> kFileColumns{{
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

void CFolvaneDlg::SetUpFileList() {
  fileList_ = ListView(Item(IDL_FILES));
  if (!fileList_.Handle()) return;
  fileList_.SetColours(kFileListColour, kFileListColour);
  fileList_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  int index = 0;
  for (auto [title, width] : kFileColumns) fileList_.AddColumn(index++, Cp936(title), Scaled(width));
}

// Column widths follow a change of the window's DPI.
void CFolvaneDlg::RescaleFileColumns(int previousDpi) {
  for (int column = 0; column < static_cast<int>(kFileColumns.size()); ++column) {
    fileList_.SetColumnWidth(column, MulDiv(fileList_.ColumnWidth(column), dpi_, previousDpi));
  }
}

// The tip over each list is the text under the pointer: the entry's name, or the file
// name of the row. Positions are taken relative to the list's window rectangle; when
// several items hold the pointer the last one wins.
void CFolvaneDlg::UpdateTipTexts() {
  POINT cursor;
  GetCursorPos(&cursor);
  if (HWND entriesList = entries_.Handle()) {
    RECT list = ScreenRect(entriesList);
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
  HWND files = fileList_.Handle();
  if (!files) return;
  RECT list = ScreenRect(files);
  if (!PtInRect(&list, cursor)) return;
  POINT at{cursor.x - list.left, cursor.y - list.top};
  std::wstring text;
  int count = fileList_.RowCount();
  for (int i = fileList_.TopRow(); i < count; ++i) {
    RECT row{};
    fileList_.RowRect(i, row);
    if (row.top > list.bottom - list.top) break;
    if (PtInRect(&row, at)) text = Widen(fileList_.CellText(i, 0, kTipNameCapacity));
  }
  tooltip_.SetText(files, filesTip_, text);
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

void CFolvaneDlg::ShowFiles(const std::vector<FileRow>& rows) {
  fileList_.Clear();
  for (const FileRow& row : rows) fileList_.AppendRow({row.name, row.type, row.time, row.size});
}

void CFolvaneDlg::SetProgressRange(int count) {
  SendDlgItemMessageW(Handle(), IDP_IMPORT_PROGRESS, PBM_SETRANGE32, 0, count);
}

void CFolvaneDlg::SetProgress(int position) {
  SendDlgItemMessageW(Handle(), IDP_IMPORT_PROGRESS, PBM_SETPOS, position, 0);
}

std::optional<std::string> CFolvaneDlg::AskEntryName(const std::string& caption) {
  NewInfo dialog(caption, ui_);
  if (dialog.Run(Handle()) != IDOK) return std::nullopt;
  return dialog.Name();
}

std::vector<std::string> CFolvaneDlg::ChooseFilesToImport() { return ChooseFilesToOpen(Handle()); }

std::optional<std::string> CFolvaneDlg::ChooseSavePath(const std::string& initialName,
                                                       const std::string& defaultExtension) {
  return ChooseFileToSave(Handle(), initialName, defaultExtension);
}

// The shell starts the application and returns at once; what it reports is not looked
// at: a type without an application gets the shell's own message.
void CFolvaneDlg::OpenWithAssociatedApplication(const std::string& path) {
  ShellExecuteW(nullptr, nullptr, Widen(path).c_str(), nullptr, L"", SW_SHOWNORMAL);
}

}  // namespace folvane
