/*
 * Runs the dialog for one contact. OnInit fills the name box and the field list from the working
 * copy, then hides the value editor and moves it into the list. Selection notices drive
 * FollowSelection, which either shows the value below the list or places the editor over the value
 * cell; each edit goes into that cell and the working copy. Save checks the name and copies the
 * working copy into the listed contact, if there is one. The list's subclass keeps the editor on
 * its row while the list scrolls.
 */
#include "addressbook/address_dialog.h"

#include <commctrl.h>

#include <array>
#include <string>
#include <utility>

#include "addressbook/addressbook_look.h"
#include "addressbook/addressbook_texts.h"
#include "framework/point_font.h"
#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

using addressbook_look::kBackground;
using addressbook_look::kFontPoints;
using addressbook_look::kTextColour;

constexpr std::array<ListColumn, 2> kColumns{{
    {addressbook_texts::kItemColumn, 110},
    {addressbook_texts::kContentColumn, 350},
}};
constexpr int kValueColumn = 1;
constexpr UINT_PTR kFieldListSubclass = 1;
// Texts are read into buffers of 256 bytes: at most kLongestContactText.
constexpr std::size_t kTextCapacity = kLongestContactText + 1;

// Asks for the length first, so the buffer holds the whole text and its terminator; the resize
// drops whatever GetWindowTextW did not fill. The result is cut by Cp936Prefix to at most capacity
// - 1 bytes.
std::string WindowText(HWND window, std::size_t capacity) {
  int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return std::string(Cp936Prefix(Narrow(text), capacity - 1));
}

}  // namespace

// A listed contact is copied, so it changes only through Save; a new contact starts in editing
// with ten empty fields.
Address::Address(Contact* listed, UserInterface& ui)
    : Dialog(IDD_ADDRESS),
      ui_(ui),
      listed_(listed),
      working_(listed ? *listed : NewContact({})),
      editing_(listed == nullptr) {}

Address::~Address() {
  if (font_) DeleteObject(font_);
}

Contact Address::TakeWorkingCopy() { return std::move(working_); }

bool Address::OnInit() {
  font_ = CreatePointFont(Widen(Cp936(addressbook_texts::kListFace)).c_str(), kFontPoints);
  SetItemText(IDE_CONTACT_NAME, working_.name);
  SetItemFont(IDE_CONTACT_NAME, font_);
  valueEditor_ = Item(IDE_FIELD_VALUE);
  ShowWindow(valueEditor_, SW_HIDE);
  SetItemFont(IDE_FIELD_VALUE, font_);
  SetUpFieldList();
  // Moved into the list after the list is set up, the editor is placed with the list's own cell
  // rectangles.
  SetParent(valueEditor_, fields_.Handle());
  SetEditing(editing_);
  for (const ContactField& field : working_.fields) fields_.AppendRow({field.key, field.value});
  return true;
}

// The editor keeps sending its notifications to the dialog, the parent it was made
// with; the list is watched only so that the editor follows its row when it scrolls.
void Address::SetUpFieldList() {
  fields_ = ListView(Item(IDL_CONTACT_FIELDS));
  SetItemFont(IDL_CONTACT_FIELDS, font_);
  fields_.SetColours(kBackground, kBackground);
  fields_.SetTextColour(kTextColour);
  fields_.AddColumns(kColumns, Dpi());
  fields_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  SetWindowSubclass(fields_.Handle(), &Address::FieldListProcedure, kFieldListSubclass,
                    reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK Address::FieldListProcedure(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                             DWORD_PTR data) {
  auto* dialog = reinterpret_cast<Address*>(data);
  if (message == WM_NCDESTROY) RemoveWindowSubclass(list, &Address::FieldListProcedure, kFieldListSubclass);
  LRESULT result = DefSubclassProc(list, message, wParam, lParam);
  // The default procedure has already scrolled the list, so the editor moves to where its row is
  // now.
  if (message == WM_VSCROLL || message == WM_HSCROLL || message == WM_MOUSEWHEEL) dialog->MoveValueEditor();
  return result;
}

void Address::SetEditing(bool editing) {
  editing_ = editing;
  SendItem(IDE_CONTACT_NAME, EM_SETREADONLY, editing ? FALSE : TRUE);
  SetItemText(IDB_MODIFY_CONTACT, Cp936(editing ? addressbook_texts::kSave : addressbook_texts::kModify));
  // The editor's last text stays in its cell and in the working copy.
  if (!editing) ShowWindow(valueEditor_, SW_HIDE);
}

bool Address::OnCommand(int code, int id) {
  if (id == IDB_MODIFY_CONTACT && code == BN_CLICKED) {
    if (editing_) {
      Save();
    } else {
      SetEditing(true);
    }
    return true;
  }
  // PlaceValueEditor's SetWindowTextW also arrives here, and it writes the selected row's own text
  // back unchanged.
  if (id == IDE_FIELD_VALUE && code == EN_CHANGE) {
    TakeEditedValue();
    return true;
  }
  return false;
}

bool Address::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.idFrom != IDL_CONTACT_FIELDS) return false;
  // LVN_ITEMCHANGED also comes when a row is deselected, and SelectedRow then gives -1.
  if (header.code != LVN_ITEMCHANGED && header.code != LVN_ITEMACTIVATE) return false;
  FollowSelection();
  result = 0;
  return true;
}

void Address::OnOK() {
  if (editing_) Save();
}

void Address::FollowSelection() {
  int row = fields_.SelectedRow();
  if (editing_) {
    if (row >= 0) PlaceValueEditor(row);
  } else {
    SetItemText(IDE_VALUE_VIEW, row >= 0 ? fields_.CellText(row, kValueColumn, kTextCapacity) : std::string());
  }
}

void Address::PlaceValueEditor(int row) {
  RECT cell{};
  if (!fields_.CellRect(row, kValueColumn, cell)) return;
  // The editor's width is taken from the column width, not from the cell's right edge.
  int width = static_cast<int>(SendMessageW(fields_.Handle(), LVM_GETCOLUMNWIDTH, kValueColumn, 0));
  MoveWindow(valueEditor_, cell.left, cell.top, width, cell.bottom - cell.top, TRUE);
  ShowWindow(valueEditor_, SW_SHOW);
  SetWindowTextW(valueEditor_, Widen(fields_.CellText(row, kValueColumn, kTextCapacity)).c_str());
}

void Address::MoveValueEditor() {
  int row = fields_.SelectedRow();
  RECT cell{};
  // SWP_NOSIZE keeps the width that PlaceValueEditor set.
  if (!IsWindowVisible(valueEditor_) || row < 0 || !fields_.CellRect(row, kValueColumn, cell)) return;
  SetWindowPos(valueEditor_, nullptr, cell.left, cell.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Address::TakeEditedValue() {
  std::string text = WindowText(valueEditor_, kTextCapacity);
  int row = fields_.SelectedRow();
  // The value view is updated even when no field row is selected.
  if (row >= 0 && static_cast<std::size_t>(row) < working_.fields.size()) {
    fields_.SetCellText(row, kValueColumn, text);
    working_.fields[static_cast<std::size_t>(row)].value = text;
  }
  SetItemText(IDE_VALUE_VIEW, text);
}

void Address::Save() {
  working_.name = ItemText(IDE_CONTACT_NAME, kTextCapacity);
  // With an empty name, nothing is copied and the dialog stays in editing.
  if (working_.name.empty()) {
    ui_.Notice(Cp936(addressbook_texts::kEmptyName));
    return;
  }
  if (listed_) *listed_ = working_;
  SetEditing(false);
  // A listed contact goes back to viewing; a new one ends with OK, so the caller can take the
  // working copy.
  if (!listed_) End(IDOK);
}

}  // namespace folvane
