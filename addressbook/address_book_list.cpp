#include "addressbook/address_book_list.h"

#include <utility>

#include "addressbook/contact_search.h"
#include "system/codepage.h"

namespace folvane {

AddressBookList::AddressBookList(std::vector<Contact> contacts) : contacts_(std::move(contacts)) { ShowAll(); }

void AddressBookList::Filter(std::string_view searchText) {
  std::string query = FoldAsciiCaseByCharacter(searchText);
  rowMap_.clear();
  for (std::size_t i = 0; i < contacts_.size(); ++i) {
    if (ContactMatches(FoldAsciiCaseByCharacter(contacts_[i].name), query)) rowMap_.push_back(i);
  }
}

void AddressBookList::ShowAll() {
  rowMap_.resize(contacts_.size());
  for (std::size_t i = 0; i < rowMap_.size(); ++i) rowMap_[i] = i;
}

void AddressBookList::Append(Contact contact) { contacts_.push_back(std::move(contact)); }

void AddressBookList::RemoveContactOfRow(std::size_t row) {
  contacts_.erase(contacts_.begin() + static_cast<std::ptrdiff_t>(rowMap_[row]));
  ShowAll();
}

}  // namespace folvane
