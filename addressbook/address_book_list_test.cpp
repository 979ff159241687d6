#include "addressbook/address_book_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace folvane {
namespace {

using Names = std::vector<std::string>;
using Rows = std::vector<std::size_t>;

const std::string kZhangSan = "\xD5\xC5\xC8\xFD", kZhaoSi = "\xD5\xD4\xCB\xC4", kLi = "\xC0\xEE";

// The names the rows show, as stored.
Names RowNames(const AddressBookList& list) {
  Names names;
  for (std::size_t row = 0; row < list.RowCount(); ++row) names.push_back(list.ContactOfRow(row).name);
  return names;
}

AddressBookList ThreeContacts() {
  return AddressBookList({NewContact(kZhangSan), NewContact("Zhang"), NewContact(kZhaoSi), NewContact(kLi)});
}

TEST(AddressBookList, ShowsEveryContactAtFirst) {
  AddressBookList list = ThreeContacts();
  EXPECT_EQ(list.RowMap(), (Rows{0, 1, 2, 3}));
  EXPECT_EQ(RowNames(list), (Names{kZhangSan, "Zhang", kZhaoSi, kLi}));
}

// Names are shown as stored, not lower-cased.
TEST(AddressBookList, FiltersByPrefixAndInitials) {
  AddressBookList list = ThreeContacts();
  list.Filter("Z");
  EXPECT_EQ(RowNames(list), (Names{kZhangSan, "Zhang", kZhaoSi}));
  list.Filter("zs");
  EXPECT_EQ(list.RowMap(), (Rows{0, 2}));
  // The prefix rule's match first, then those read in pinyin: zh(ang) san, zh(ao) si.
  list.Filter("zH");
  EXPECT_EQ(RowNames(list), (Names{"Zhang", kZhangSan, kZhaoSi}));
  list.Filter("zhaos");
  EXPECT_EQ(RowNames(list), (Names{kZhaoSi}));
  list.Filter("\xD5\xC5");
  EXPECT_EQ(list.RowMap(), (Rows{0}));
  list.Filter("q");
  EXPECT_EQ(list.RowCount(), 0u);
  list.Filter("");
  EXPECT_EQ(list.RowMap(), (Rows{0, 1, 2, 3}));
}

TEST(AddressBookList, RowsLeadToTheirContacts) {
  AddressBookList list = ThreeContacts();
  list.Filter("zs");
  EXPECT_EQ(list.ContactOfRow(1).name, kZhaoSi);
  list.ContactOfRow(1).name = "renamed";
  EXPECT_EQ(list.Contacts()[2].name, "renamed");
  // The rows are not filtered again by a change of the contact.
  EXPECT_EQ(list.RowMap(), (Rows{0, 2}));
}

// Deleting while filtered removes the contact of the row, then lists all.
TEST(AddressBookList, DeletingWhileFilteredRemovesTheRowsContact) {
  AddressBookList list = ThreeContacts();
  list.Filter("zs");
  list.RemoveContactOfRow(1);
  EXPECT_EQ(RowNames(list), (Names{kZhangSan, "Zhang", kLi}));
  EXPECT_EQ(list.RowMap(), (Rows{0, 1, 2}));
}

TEST(AddressBookList, AppendedContactsComeLast) {
  AddressBookList list = ThreeContacts();
  list.Filter("l");
  list.Append(NewContact("new"));
  EXPECT_EQ(list.RowMap(), (Rows{3}));
  list.ShowAll();
  EXPECT_EQ(RowNames(list), (Names{kZhangSan, "Zhang", kZhaoSi, kLi, "new"}));
}

}  // namespace
}  // namespace folvane
