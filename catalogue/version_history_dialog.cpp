/*
 * A dialog that serves as the HistoryView of a VersionHistory. On init it sets its texts, picks
 * the column set by whether the history names files, and hands itself to the history. The history
 * then fills the list through ShowVersions and sets the buttons through EnableCommands. Button
 * clicks pass the list's selected row to Restore or SaveAs, and selection changes pass it to
 * Select.
 */
#include "catalogue/version_history_dialog.h"

#include <array>

#include "catalogue/catalogue_texts.h"
#include "framework/file_dialogs.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

constexpr std::array<ListColumn, 3> kFileColumns{{
    {catalogue_texts::kHistoryColumnTime, 150},
    {catalogue_texts::kHistoryColumnSize, 110},
    {catalogue_texts::kHistoryColumnHappened, 90},
}};
constexpr std::array<ListColumn, 4> kEntryColumns{{
    {catalogue_texts::kHistoryColumnTime, 120},
    {catalogue_texts::kHistoryColumnFile, 170},
    {catalogue_texts::kHistoryColumnSize, 80},
    {catalogue_texts::kHistoryColumnHappened, 60},
}};

}  // namespace

VersionHistoryWindow::VersionHistoryWindow(VersionHistory& history) : Dialog(IDD_VERSION_HISTORY), history_(history) {}

bool VersionHistoryWindow::OnInit() {
  SetWindowTextW(Handle(), Widen(Cp936(catalogue_texts::kHistoryCaption)).c_str());
  SetItemText(IDB_VERSION_RESTORE, Cp936(catalogue_texts::kRestore));
  SetItemText(IDB_VERSION_SAVE_AS, Cp936(catalogue_texts::kSaveVersionAs));
  SetItemText(IDCANCEL, Cp936(catalogue_texts::kClose));
  rows_ = ListView(Item(IDL_VERSIONS));
  // The entry's history has a file column of its own, so it takes four columns; one file's history
  // takes three.
  if (history_.NamesFiles()) {
    rows_.AddColumns(kEntryColumns, Dpi());
  } else {
    rows_.AddColumns(kFileColumns, Dpi());
  }
  // A name cut at the column's edge shows whole under the pointer.
  rows_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
  // Comes after the columns exist, since Show fills the rows at once through ShowVersions.
  history_.Show(*this);
  SetFocus(rows_.Handle());
  return false;
}

bool VersionHistoryWindow::OnCommand(int code, int id) {
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDB_VERSION_RESTORE: history_.Restore(rows_.SelectedRow()); return true;
    case IDB_VERSION_SAVE_AS: history_.SaveAs(rows_.SelectedRow()); return true;
    default: return false;
  }
}

bool VersionHistoryWindow::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.idFrom != IDL_VERSIONS || header.code != LVN_ITEMCHANGED) return false;
  // Changes made while the rows are rebuilt are not passed on.
  if (!showing_) history_.Select(rows_.SelectedRow());
  result = 0;
  return true;
}

void VersionHistoryWindow::ShowVersions(const std::vector<std::vector<std::string>>& rows, int selected) {
  // Clearing and appending rows raise change notices, which OnNotify ignores while this is set;
  // the history selects the row itself after ShowVersions returns.
  showing_ = true;
  rows_.Clear();
  for (const std::vector<std::string>& row : rows) rows_.AppendRow(row);
  if (selected >= 0) rows_.SelectRow(selected);
  showing_ = false;
}

// A button that is greyed while it has the focus would leave the keyboard nowhere.
void VersionHistoryWindow::EnableCommands(bool restore, bool saveAs) {
  EnableWindow(Item(IDB_VERSION_RESTORE), restore);
  EnableWindow(Item(IDB_VERSION_SAVE_AS), saveAs);
  HWND focus = GetFocus();
  // Only the dialog's own controls are checked; the focus moves to the list.
  if (focus && GetParent(focus) == Handle() && !IsWindowEnabled(focus)) SetFocus(rows_.Handle());
}

std::optional<std::string> VersionHistoryWindow::ChooseVersionPath(const std::string& initialName) {
  return ChooseFileToSave(Handle(), initialName, "");
}

}  // namespace folvane
