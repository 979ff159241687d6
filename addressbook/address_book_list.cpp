#include "addressbook/address_book_list.h"

#include <utility>

#include "addressbook/contact_search.h"
#include "system/codepage.h"
#include "system/pinyin.h"

namespace folvane {

AddressBookList::AddressBookList(std::vector<Contact> contacts) : contacts_(std::move(contacts)) { ShowAll(); }

// The contacts that the initials rule finds come first, in their order; then, for a query
// of letters, those that it reads over in pinyin.
void AddressBookList::Filter(std::string_view searchText) {
  std::string query = FoldAsciiCaseByCharacter(searchText);
  rowMap_.clear();
  std::vector<bool> shown(contacts_.size(), false);
  for (std::size_t i = 0; i < contacts_.size(); ++i) {
    if (ContactMatches(FoldAsciiCaseByCharacter(contacts_[i].name), query)) {
      rowMap_.push_back(i);
      shown[i] = true;
    }
  }
  if (!IsPinyinQuery(searchText)) return;
  PinyinMatcher pinyin(searchText);
  for (std::size_t i = 0; i < contacts_.size(); ++i) {
    if (!shown[i] && pinyin.Matches(contacts_[i].name)) rowMap_.push_back(i);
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
