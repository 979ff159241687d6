/*
 * Shows the missed reminders in one modal window: a list of name, due time and age, with the
 * selected row's content in an edit box below. OnInit fills the list, selects row 0 and shows its
 * content. OnNotify then follows every list item change through ShowContent. Any row number
 * outside the list clears the content.
 */
#include "notebook/missed_reminders_dialog.h"

#include <array>
#include <utility>

#include "notebook/notebook_texts.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

// Widths in dialog units, scaled by the window's DPI when the columns are added.
constexpr std::array<ListColumn, 3> kColumns{{
    {notebook_texts::kColumnName, 190},
    {notebook_texts::kColumnDue, 130},
    {notebook_texts::kColumnAgo, 115},
}};

}  // namespace

MissedReminders::MissedReminders(std::vector<MissedReminder> missed)
    : Dialog(IDD_MISSED_REMINDERS), missed_(std::move(missed)) {}

// The first row starts selected, so its content shows at once.
bool MissedReminders::OnInit() {
  SetWindowTextW(Handle(), Widen(Cp936(notebook_texts::kMissedCaption)).c_str());
  SetItemText(IDOK, Cp936(notebook_texts::kOk));
  rows_ = ListView(Item(IDL_MISSED));
  rows_.AddColumns(kColumns, Dpi());
  rows_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  for (const MissedReminder& missed : missed_) rows_.AppendRow(MissedRowTexts(missed));
  rows_.SelectRow(0);
  ShowContent(0);
  // Keeps the window above the others without moving or resizing it.
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetFocus(Item(IDOK));
  return false;
}

bool MissedReminders::OnNotify(const NMHDR& header, LRESULT& result) {
  // Only item changes in the missed list matter; every other notification goes to the default
  // handling.
  if (header.idFrom != IDL_MISSED || header.code != LVN_ITEMCHANGED) return false;
  ShowContent(rows_.SelectedRow());
  result = 0;
  return true;
}

void MissedReminders::ShowContent(int row) {
  // The sign is checked before the cast, so a negative row cannot wrap round to a huge index.
  bool valid = row >= 0 && static_cast<std::size_t>(row) < missed_.size();
  SetItemText(IDE_MISSED_CONTENT, valid ? missed_[static_cast<std::size_t>(row)].content : std::string());
}

}  // namespace folvane
