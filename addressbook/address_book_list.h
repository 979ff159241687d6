#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/contact.h"

// The contacts of the open address book and the rows of its list: each row shows one
// contact, and the row map says which, because a search shows only some of them.
namespace folvane {

class AddressBookList {
 public:
  explicit AddressBookList(std::vector<Contact> contacts = {});

  const std::vector<Contact>& Contacts() const { return contacts_; }
  // The contact index of each row.
  const std::vector<std::size_t>& RowMap() const { return rowMap_; }
  std::size_t RowCount() const { return rowMap_.size(); }
  // The row must be below RowCount().
  Contact& ContactOfRow(std::size_t row) { return contacts_[rowMap_[row]]; }
  const Contact& ContactOfRow(std::size_t row) const { return contacts_[rowMap_[row]]; }

  // One row for each contact whose name passes the search text, in list order. Letters
  // match in either case.
  void Filter(std::string_view searchText);
  // One row for each contact.
  void ShowAll();
  // Adds the contact at the end; the rows stay until the caller lists them again.
  void Append(Contact contact);
  // Removes the contact that the row shows, then shows all contacts.
  void RemoveContactOfRow(std::size_t row);

 private:
  std::vector<Contact> contacts_;
  std::vector<std::size_t> rowMap_;
};

}  // namespace folvane
