/*
 * Runs the dialog that lists the copies a previous run left changed and collects one choice for
 * each copy. The constructor starts each copy at its FirstChoice, and OnInit fills the texts, the
 * columns and one row per copy. Button clicks go through Choose, which updates both choices_ and
 * the row's choice cell. choices_ keeps the length and order of copies_, so row i, copy i and
 * choice i always belong together, and cancelling resets every choice to Keep.
 */
#include "catalogue/left_copies_dialog.h"

#include <array>
#include <numeric>
#include <utility>

#include "catalogue/catalogue_texts.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

struct Column {
  const char* heading;
  int share;  // of the list's width, in hundredths
};
// The shares add up to 99, so once the scroll bar's width is taken off, the columns leave a little
// slack rather than overflow the list.
constexpr std::array<Column, 5> kColumns{{
    {catalogue_texts::kLeftColumnEntry, 15},
    {catalogue_texts::kLeftColumnFile, 25},
    {catalogue_texts::kLeftColumnTime, 17},
    {catalogue_texts::kLeftColumnState, 25},
    {catalogue_texts::kLeftColumnChoice, 17},
}};
// Index of the choice column, both in kColumns and in the texts that LeftCopyRowTexts returns;
// Choose rewrites only this cell.
constexpr int kChoiceColumn = 4;

struct Label {
  int id;
  const char* text;
};
constexpr std::array<Label, 9> kLabels{{
    {IDN_LEFT_COPIES_NOTE, catalogue_texts::kLeftCopiesNote},
    {IDN_LEFT_SELECTED_LABEL, catalogue_texts::kLeftSelectedLabel},
    {IDB_LEFT_SAVE, catalogue_texts::kLeftSave},
    {IDB_LEFT_DISCARD, catalogue_texts::kLeftDiscard},
    {IDB_LEFT_KEEP, catalogue_texts::kLeftKeep},
    {IDB_LEFT_EXPORT, catalogue_texts::kLeftExport},
    {IDB_LEFT_SAVE_ALL, catalogue_texts::kLeftSaveAll},
    {IDB_LEFT_DISCARD_ALL, catalogue_texts::kLeftDiscardAll},
    {IDOK, catalogue_texts::kOk},
}};

}  // namespace

LeftCopiesWindow::LeftCopiesWindow(std::vector<LeftCopy> copies) : Dialog(IDD_LEFT_COPIES), copies_(std::move(copies)) {
  for (const LeftCopy& copy : copies_) choices_.push_back(FirstChoice(copy));
}

// The columns share the list's width as the template, in dialog units, sets it for the
// display's DPI.
bool LeftCopiesWindow::OnInit() {
  SetWindowTextW(Handle(), Widen(Cp936(catalogue_texts::kLeftCopiesCaption)).c_str());
  for (const Label& label : kLabels) SetItemText(label.id, Cp936(label.text));
  rows_ = ListView(Item(IDL_LEFT_COPIES));
  RECT client{};
  GetClientRect(rows_.Handle(), &client);
  // The scroll bar's width is taken off the list's width. For example, a 500-pixel client less a
  // 17-pixel bar leaves 483, and the file column gets 483 * 25 / 100 = 120.
  const int width = client.right - client.left - GetSystemMetrics(SM_CXVSCROLL);
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    rows_.AddColumn(static_cast<int>(i), Cp936(kColumns[i].heading), width * kColumns[i].share / 100);
  }
  // A name cut at the column's edge shows whole under the pointer.
  rows_.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
  for (std::size_t i = 0; i < copies_.size(); ++i) rows_.AppendRow(LeftCopyRowTexts(copies_[i], choices_[i]));
  rows_.SelectRow(0);
  SetFocus(Item(IDOK));
  return false;
}

bool LeftCopiesWindow::OnCommand(int code, int id) {
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDB_LEFT_SAVE: Choose(rows_.SelectedRows(), CopyChoice::Save); return true;
    case IDB_LEFT_DISCARD: Choose(rows_.SelectedRows(), CopyChoice::Discard); return true;
    case IDB_LEFT_KEEP: Choose(rows_.SelectedRows(), CopyChoice::Keep); return true;
    case IDB_LEFT_EXPORT: Choose(rows_.SelectedRows(), CopyChoice::Export); return true;
    case IDB_LEFT_SAVE_ALL: AllRows(CopyChoice::Save); return true;
    case IDB_LEFT_DISCARD_ALL: AllRows(CopyChoice::Discard); return true;
    default: return false;
  }
}

// A close without OK leaves every copy at Keep, whatever was chosen before, and still one choice
// per copy.
void LeftCopiesWindow::OnCancel() {
  choices_.assign(copies_.size(), CopyChoice::Keep);
  End(IDCANCEL);
}

void LeftCopiesWindow::Choose(const std::vector<int>& rows, CopyChoice choice) {
  for (int row : rows) {
    // Indices outside the copies are skipped, so a selection that lists no valid row changes
    // nothing.
    if (row < 0 || static_cast<std::size_t>(row) >= copies_.size()) continue;
    const LeftCopy& copy = copies_[static_cast<std::size_t>(row)];
    // A choice the copy does not allow leaves both its stored choice and its cell unchanged. For
    // example, Save All leaves an empty copy at whatever it held before.
    if (!CopyAllows(copy, choice)) continue;
    choices_[static_cast<std::size_t>(row)] = choice;
    rows_.SetCellText(row, kChoiceColumn, LeftCopyRowTexts(copy, choice)[kChoiceColumn]);
  }
}

void LeftCopiesWindow::AllRows(CopyChoice choice) {
  std::vector<int> rows(copies_.size());
  // Builds rows 0 to n-1, so the all-row buttons pass through the same allowance check as the
  // selected-row ones.
  std::iota(rows.begin(), rows.end(), 0);
  Choose(rows, choice);
}

}  // namespace folvane
