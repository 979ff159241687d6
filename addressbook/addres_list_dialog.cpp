#include "addressbook/addres_list_dialog.h"

#include <commctrl.h>

#include <array>
#include <string>
#include <utility>

#include "addressbook/address_book_file.h"
#include "addressbook/address_dialog.h"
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

// The names' one column has no heading.
constexpr std::array<ListColumn, 1> kColumns{{{"", 550}}};
// The search text is read into a buffer of 256 bytes: at most 255.
constexpr std::size_t kSearchCapacity = 256;

}  // namespace

AddresList::AddresList(FileAccess& files, UserInterface& ui) : Dialog(IDD_ADDRES_LIST), files_(files), ui_(ui) {}

AddresList::~AddresList() {
  if (font_) DeleteObject(font_);
}

bool AddresList::OnInit() {
  SetUpList();
  LoadedAddressBook loaded = LoadAddressBook(files_, ui_);
  if (loaded.unavailable) {
    // Ended here, it is never shown, and no close writes an empty book over the file.
    End(IDCANCEL);
    return true;
  }
  book_ = AddressBookList(std::move(loaded.contacts));
  fileKept_ = loaded.fileKept;
  FillRows();
  return true;
}

void AddresList::SetUpList() {
  rows_ = ListView(Item(IDL_CONTACTS));
  rows_.AddColumns(kColumns, Dpi());
  rows_.Clear();
  rows_.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  font_ = CreatePointFont(Widen(Cp936(addressbook_texts::kListFace)).c_str(), kFontPoints);
  SetItemFont(IDL_CONTACTS, font_);
  rows_.SetColours(kBackground, kBackground);
  rows_.SetTextColour(kTextColour);
}

// Removing all rows also drops the selection and scrolls back to the top.
void AddresList::FillRows() {
  rows_.Clear();
  rows_.SetRowCount(static_cast<int>(book_.RowCount()));
}

void AddresList::GiveRowText(NMLVDISPINFOW& request) {
  LVITEMW& item = request.item;
  if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
  item.pszText[0] = L'\0';
  if (item.iItem < 0 || static_cast<std::size_t>(item.iItem) >= book_.RowCount() || item.iSubItem != 0) return;
  std::wstring name = Widen(book_.ContactOfRow(static_cast<std::size_t>(item.iItem)).name);
  lstrcpynW(item.pszText, name.c_str(), item.cchTextMax);
}

void AddresList::Refilter() {
  book_.Filter(ItemText(IDE_CONTACT_SEARCH, kSearchCapacity));
  FillRows();
}

bool AddresList::OnCommand(int code, int id) {
  if (id == IDE_CONTACT_SEARCH && code == EN_CHANGE) {
    Refilter();
    return true;
  }
  if (code != BN_CLICKED) return false;
  switch (id) {
    case IDB_ADD_CONTACT: AddContact(); return true;
    case IDB_DELETE_CONTACT: DeleteSelected(); return true;
    default: return false;
  }
}

bool AddresList::OnNotify(const NMHDR& header, LRESULT& result) {
  if (header.idFrom != IDL_CONTACTS) return false;
  result = 0;
  switch (header.code) {
    // The answer goes into the structure that the list sent.
    case LVN_GETDISPINFOW: GiveRowText(reinterpret_cast<NMLVDISPINFOW&>(const_cast<NMHDR&>(header))); return true;
    case LVN_ITEMACTIVATE: OpenActivated(reinterpret_cast<const NMITEMACTIVATE&>(header).iItem); return true;
    default: return false;
  }
}

// Whatever the contact dialog ends with, the search is cleared and all contacts listed.
void AddresList::OnOK() {
  int row = rows_.SelectedRow();
  if (row < 0 || static_cast<std::size_t>(row) >= book_.RowCount()) return;
  Address contact(&book_.ContactOfRow(static_cast<std::size_t>(row)), ui_);
  contact.Run(Handle());
  SetItemText(IDE_CONTACT_SEARCH, {});
}

// Only the activated row is drawn again, with the contact's new name; the filter is not
// run again.
void AddresList::OpenActivated(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= book_.RowCount()) return;
  Contact& shown = book_.ContactOfRow(static_cast<std::size_t>(row));
  Address contact(&shown, ui_);
  contact.Run(Handle());
  rows_.RedrawRow(row);
}

void AddresList::AddContact() {
  Address contact(nullptr, ui_);
  if (contact.Run(Handle()) != IDOK) return;
  book_.Append(contact.TakeWorkingCopy());
  SetItemText(IDE_CONTACT_SEARCH, {});
  book_.ShowAll();
  FillRows();
}

// The search field keeps its text, but all contacts are listed again.
void AddresList::DeleteSelected() {
  int row = rows_.SelectedRow();
  if (row < 0 || static_cast<std::size_t>(row) >= book_.RowCount()) return;
  if (ui_.Ask(Buttons::YesNo, Cp936(addressbook_texts::kDeleteQuestion)) != Answer::Yes) return;
  book_.RemoveContactOfRow(static_cast<std::size_t>(row));
  FillRows();
}

// Once written, the file in place is this book's own: a later save replaces it rather
// than putting it aside as the kept file.
bool AddresList::SaveAtSessionEnd() {
  AddressBookSave outcome = WriteAddressBook(files_, book_.Contacts(), fileKept_).outcome;
  if (outcome == AddressBookSave::Written) fileKept_ = false;
  return outcome != AddressBookSave::Failed;
}

// A failed save has been reported already; the contacts live only here, so the book
// stays open for another try unless the user explicitly gives them up.
void AddresList::OnCancel() {
  AddressBookSave outcome = SaveAddressBook(files_, ui_, book_.Contacts(), fileKept_);
  if (outcome == AddressBookSave::Written) fileKept_ = false;
  if (outcome == AddressBookSave::Failed &&
      ui_.Ask(Buttons::YesNoDefaultNo, Cp936(addressbook_texts::kCloseWithoutSavingQuestion)) != Answer::Yes) {
    return;
  }
  End(IDCANCEL);
}

}  // namespace folvane
