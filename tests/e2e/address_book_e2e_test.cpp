/*
 * End-to-end checks of the address book dialog, run against the started program in a scratch
 * folder and confirmed by reading the address book file directly. AddressBookBytes writes the same
 * layout that ReadAddressBook parses: "ADR_", the owner stamp, a four-byte contact count, then for
 * each contact a length-prefixed name, a four-byte field count and length-prefixed key and value
 * pairs. AddressBookWindow opens the dialog through the main window's button and wraps its list,
 * search box, contact dialogs and closing. It keeps a reference to its ArchiveSession, so the
 * session must outlive it. Files are read back only after the book has closed and saved.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "system/owner_stamp.h"
#include "tests/e2e/archive_session.h"
#include "tests/e2e/container_file.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/remote_controls.h"

namespace folvane::e2e {
namespace {

// An address book as the tests make and check it from outside the program.
struct StoredContact {
  // Raw bytes as stored in the file, not wide text; FromCp936 turns them back for comparison with
  // the dialog's rows.
  std::string name;                                         // code page 936
  std::vector<std::pair<std::string, std::string>> fields;  // key and value, code page 936
};

// Little-endian: the low byte comes first, so 258 gives the bytes 02 01 00 00.
std::string Int32(std::uint32_t value) {
  return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
          static_cast<char>(value >> 24)};
}
// A two-byte little-endian length before the bytes, so a four-byte name gets the prefix 04 00.
std::string Text(const std::string& text) {
  return std::string{static_cast<char>(text.size()), static_cast<char>(text.size() >> 8)} + text;
}
// The stamp this machine's program writes, so a seeded file is opened as local rather than refused
// as another machine's.
std::string LocalStamp() {
  OwnerStamp stamp = MakeOwnerStamp();
  return std::string(stamp.begin(), stamp.end());
}

// The stamp is inserted as given, which lets a test build a file that carries a foreign stamp.
std::string AddressBookBytes(const std::string& stamp, const std::vector<StoredContact>& contacts) {
  std::string bytes = "ADR_" + stamp + Int32(static_cast<std::uint32_t>(contacts.size()));
  for (const StoredContact& contact : contacts) {
    bytes += Text(contact.name) + Int32(static_cast<std::uint32_t>(contact.fields.size()));
    for (const auto& [key, value] : contact.fields) bytes += Text(key) + Text(value);
  }
  return bytes;
}

// The contacts of a file this program wrote; empty when it is not one.
std::vector<StoredContact> ReadAddressBook(const std::filesystem::path& path) {
  const std::string bytes = ReadBytes(path);
  // The stamp is skipped unchecked; only the four magic bytes are compared, further down.
  std::size_t at = 4 + kStampSize;
  // Fails without moving the cursor when fewer than count bytes remain, so any truncated record
  // makes the whole read return empty.
  auto take = [&](std::size_t count, std::string& out) {
    if (at + count > bytes.size()) return false;
    out = bytes.substr(at, count);
    at += count;
    return true;
  };
  // Builds the value from the last byte down to the first, so raw bytes 02 01 give 1 * 256 + 2 =
  // 258.
  auto number = [&](std::size_t width, std::uint32_t& value) {
    std::string raw;
    if (!take(width, raw)) return false;
    value = 0;
    for (std::size_t i = width; i-- > 0;) value = value * 256 + static_cast<unsigned char>(raw[i]);
    return true;
  };
  auto text = [&](std::string& out) {
    std::uint32_t length = 0;
    return number(2, length) && take(length, out);
  };
  std::vector<StoredContact> contacts;
  std::uint32_t count = 0;
  // On a file shorter than four bytes, substr returns fewer characters, so the magic test fails
  // and the result is empty.
  if (bytes.substr(0, 4) != "ADR_" || !number(4, count)) return {};
  for (std::uint32_t i = 0; i < count; ++i) {
    StoredContact contact;
    std::uint32_t fields = 0;
    if (!text(contact.name) || !number(4, fields)) return {};
    for (std::uint32_t j = 0; j < fields; ++j) {
      std::string key, value;
      if (!text(key) || !text(value)) return {};
      contact.fields.emplace_back(key, value);
    }
    contacts.push_back(contact);
  }
  // Bytes left over after the last contact also count as a bad file, so extra data written by the
  // program shows up as an empty result.
  return at == bytes.size() ? contacts : std::vector<StoredContact>{};
}

std::filesystem::path AddressBookFile(const ScratchProgramFolder& folder) { return folder.Data() / L"AddresList.dat"; }

// The address book's dialog, opened from the main window's button.
class AddressBookWindow {
 public:
  // Handle() is null when the dialog never appears, which is why every caller checks it before
  // going on.
  explicit AddressBookWindow(const ArchiveSession& session) : session_(session) {
    session.Press(IDB_ADDRESS_BOOK);
    dialog_ = WaitForDialogTitled(session.Id(), Wide("通讯录"));
  }
  HWND Handle() const { return dialog_; }
  HWND List() const { return GetDlgItem(dialog_, IDL_CONTACTS); }
  // Reads one column per row, so each entry is the contact's name as the list shows it.
  std::vector<std::wstring> Rows() const {
    std::vector<std::wstring> names;
    for (const auto& row : ListViewRows(List(), 1)) names.push_back(row.at(0));
    return names;
  }
  void Search(const std::wstring& text) const {
    SetItemText(dialog_, IDE_CONTACT_SEARCH, text);
    // Waits for the program to apply the filter before anyone reads Rows().
    session_.Settle();
  }
  // Presses a button that opens the contact dialog; null when it does not come.
  HWND OpenContact(int button) const {
    Press(dialog_, button);
    return WaitForDialogTitled(session_.Id(), Wide("联系人"));
  }
  // "关闭": the address book is saved and closes.
  bool Close() const {
    Press(dialog_, IDCANCEL);
    // True only once the dialog is gone and the program has gone idle, so the save has finished
    // before the file is read.
    return WaitUntil([&] { return !IsWindow(dialog_); }) && session_.Settle();
  }

 private:
  const ArchiveSession& session_;
  HWND dialog_ = nullptr;
};

HWND FieldList(HWND contact) { return GetDlgItem(contact, IDL_CONTACT_FIELDS); }

// Selects a field row while editing and types into the value editor over it.
void TypeValue(HWND contact, int row, const std::wstring& value) {
  // The row is selected first so that the value editor belongs to that field; the editor is looked
  // up as a child of the field list.
  SelectListViewRow(FieldList(contact), row);
  SetItemText(FieldList(contact), IDE_FIELD_VALUE, value);
}

bool PressAndWaitGone(HWND dialog, int button) {
  Press(dialog, button);
  // Returns false when the dialog stays open, for example after a save that the program did not
  // accept.
  return WaitUntil([&] { return !IsWindow(dialog); });
}

// Every address book window of the process, shown or hidden.
std::vector<HWND> AddressBookWindows(DWORD processId) {
  std::vector<HWND> books;
  for (HWND window : WindowsOf(processId)) {
    // "#32770" is the standard dialog class; the title tells the address book apart from the
    // program's other dialogs.
    if (ClassOf(window) == L"#32770" && TextOf(window) == Wide("通讯录")) books.push_back(window);
  }
  return books;
}

// Adds a contact of this name through the book's "添加联系人" and "保存".
bool AddContact(const AddressBookWindow& book, const std::wstring& name) {
  // False if either the contact dialog never opens or it does not close after "保存".
  HWND contact = book.OpenContact(IDB_ADD_CONTACT);
  if (!contact) return false;
  SetItemText(contact, IDE_CONTACT_NAME, name);
  return PressAndWaitGone(contact, IDB_MODIFY_CONTACT);
}

// Added through the dialogs, found by its initials, edited in place, saved on closing and
// found again after a new start.
TEST(AddressBook, AddFindEditSaveAndFindAgainAfterARestart) {
  ScratchProgramFolder folder(L"address-book");
  const std::wstring zhangSan = Wide("张三"), liSi = Wide("李四");
  {
    ArchiveSession session(folder);
    ASSERT_TRUE(session.Started());
    AddressBookWindow book(session);
    ASSERT_NE(book.Handle(), nullptr);
    EXPECT_TRUE(book.Rows().empty());

    // Each new contact gets a phone number in the first field row; the file check later finds it
    // under "手机".
    for (const std::wstring& name : {zhangSan, liSi}) {
      HWND contact = book.OpenContact(IDB_ADD_CONTACT);
      ASSERT_NE(contact, nullptr);
      EXPECT_EQ(ItemText(contact, IDB_MODIFY_CONTACT), Wide("保存"));
      SetItemText(contact, IDE_CONTACT_NAME, name);
      TypeValue(contact, 0, name == zhangSan ? L"13800000000" : L"13900000000");
      ASSERT_TRUE(PressAndWaitGone(contact, IDB_MODIFY_CONTACT));
    }
    EXPECT_EQ(book.Rows(), (std::vector<std::wstring>{zhangSan, liSi}));

    // "zs" matches 张三 by the initials of its reading, and does not match 李四.
    book.Search(L"zs");
    ASSERT_EQ(book.Rows(), std::vector<std::wstring>{zhangSan});
    SelectListViewRow(book.List(), 0);
    // IDOK opens the selected contact for viewing, where the button reads "修改" until it is
    // pressed.
    HWND contact = book.OpenContact(IDOK);
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(ItemText(contact, IDE_CONTACT_NAME), zhangSan);
    EXPECT_EQ(ItemText(contact, IDB_MODIFY_CONTACT), Wide("修改"));
    // The first press switches the dialog to editing, so the label turns into "保存"; the second
    // press saves and turns it back.
    Press(contact, IDB_MODIFY_CONTACT);
    EXPECT_TRUE(WaitUntil([&] { return ItemText(contact, IDB_MODIFY_CONTACT) == Wide("保存"); }));
    // Row 5 is the email field, stored under the key "邮箱".
    TypeValue(contact, 5, L"z@example.org");
    EXPECT_TRUE(WaitUntil([&] { return ListViewRows(FieldList(contact), 2).at(5).at(1) == L"z@example.org"; }));
    Press(contact, IDB_MODIFY_CONTACT);
    EXPECT_TRUE(WaitUntil([&] { return ItemText(contact, IDB_MODIFY_CONTACT) == Wide("修改"); }));
    ASSERT_TRUE(PressAndWaitGone(contact, IDCANCEL));
    // Closing the contact dialog clears the search, which lists every contact again.
    EXPECT_TRUE(WaitUntil([&] { return ItemText(book.Handle(), IDE_CONTACT_SEARCH).empty(); }));
    EXPECT_EQ(book.Rows(), (std::vector<std::wstring>{zhangSan, liSi}));
    ASSERT_TRUE(book.Close());
  }

  // Read only after the session's scope has ended, so the file holds what closing the book saved.
  std::vector<StoredContact> stored = ReadAddressBook(AddressBookFile(folder));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(FromCp936(stored[0].name), zhangSan);
  // Ten fields are stored even though only two were filled in.
  ASSERT_EQ(stored[0].fields.size(), 10u);
  EXPECT_EQ(FromCp936(stored[0].fields[0].first), Wide("手机"));
  // Compared as raw bytes, because ASCII digits have the same bytes in code page 936.
  EXPECT_EQ(stored[0].fields[0].second, "13800000000");
  EXPECT_EQ(FromCp936(stored[0].fields[5].first), Wide("邮箱"));
  EXPECT_EQ(stored[0].fields[5].second, "z@example.org");
  EXPECT_EQ(FromCp936(stored[1].name), liSi);

  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  AddressBookWindow book(session);
  ASSERT_NE(book.Handle(), nullptr);
  // Upper-case initials match as well, so the search ignores case.
  book.Search(L"ZS");
  ASSERT_EQ(book.Rows(), std::vector<std::wstring>{zhangSan});
  // Activating a row opens the contact directly, without any button.
  ActivateListViewRow(book.List(), 0);
  HWND contact = WaitForDialogTitled(session.Id(), Wide("联系人"));
  ASSERT_NE(contact, nullptr);
  auto fields = ListViewRows(FieldList(contact), 2);
  ASSERT_EQ(fields.size(), 10u);
  EXPECT_EQ(fields[0].at(1), L"13800000000");
  EXPECT_EQ(fields[5].at(1), L"z@example.org");
  ASSERT_TRUE(PressAndWaitGone(contact, IDCANCEL));
  EXPECT_TRUE(book.Close());
}

// Deleting while the list is filtered removes the contact of the selected row; then all
// are listed while the search keeps its text.
TEST(AddressBook, DeleteWhileFilteredRemovesTheSelectedRowsContact) {
  ScratchProgramFolder folder(L"address-book-delete");
  std::vector<StoredContact> contacts;
  // Of these four names, only 张三 and 赵四 have the initials "zs"; "Zhang" and 李 are filtered out.
  for (const char* name : {"张三", "Zhang", "赵四", "李"}) contacts.push_back({Cp936(Wide(name)), {}});
  WriteBytes(AddressBookFile(folder), AddressBookBytes(LocalStamp(), contacts));

  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  AddressBookWindow book(session);
  ASSERT_NE(book.Handle(), nullptr);
  book.Search(L"zs");
  ASSERT_EQ(book.Rows(), (std::vector<std::wstring>{Wide("张三"), Wide("赵四")}));
  // Filtered row 1 is 赵四, which is the third contact of the full list, so the delete has to map
  // the shown row back to the right contact.
  SelectListViewRow(book.List(), 1);
  Press(book.Handle(), IDB_DELETE_CONTACT);
  ASSERT_TRUE(Answer(session.Id(), Wide("确定删除当前选中联系人么？"), IDYES));
  // After the delete, all remaining contacts are listed while the search box keeps "zs".
  EXPECT_TRUE(WaitUntil([&] { return book.Rows().size() == 3; }));
  EXPECT_EQ(book.Rows(), (std::vector<std::wstring>{Wide("张三"), L"Zhang", Wide("李")}));
  EXPECT_EQ(ItemText(book.Handle(), IDE_CONTACT_SEARCH), L"zs");
  ASSERT_TRUE(book.Close());

  std::vector<std::wstring> names;
  for (const StoredContact& contact : ReadAddressBook(AddressBookFile(folder)))
    names.push_back(FromCp936(contact.name));
  // The stored order is the original order, minus the deleted contact.
  EXPECT_EQ(names, (std::vector<std::wstring>{Wide("张三"), L"Zhang", Wide("李")}));
}

// Asked for again from the notification area's menu, the open address book comes to the
// front: a second copy would have loaded the file without the contact added in the
// first, and written it when it closed.
TEST(AddressBook, AskedForAgainTheOpenBookComesForward) {
  ScratchProgramFolder folder(L"address-book-once");
  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  AddressBookWindow book(session);
  ASSERT_NE(book.Handle(), nullptr);
  const std::vector<HWND> one{book.Handle()};

  // A top-level window of the test process takes the foreground, so the check below can tell
  // whether the book is raised.
  HWND elsewhere = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                   nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(elsewhere, nullptr);
  SetForegroundWindow(elsewhere);
  ASSERT_TRUE(Becomes([] { return GetForegroundWindow(); }, elsewhere));
  // Sends the same command that the notification area's menu item sends.
  PostMessageW(session.Main(), WM_COMMAND, IDM_VIEW_ADDRESS_BOOK, 0);
  EXPECT_TRUE(Becomes([] { return GetForegroundWindow(); }, book.Handle()));
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(AddressBookWindows(session.Id()), one);
  DestroyWindow(elsewhere);

  const std::wstring zhangSan = Wide("张三");
  ASSERT_TRUE(AddContact(book, zhangSan));
  EXPECT_EQ(book.Rows(), std::vector<std::wstring>{zhangSan});
  // Still one window after the add, so no hidden second book exists that could overwrite the file
  // later.
  EXPECT_EQ(AddressBookWindows(session.Id()), one);
  ASSERT_TRUE(book.Close());
  EXPECT_TRUE(AddressBookWindows(session.Id()).empty());

  std::vector<StoredContact> stored = ReadAddressBook(AddressBookFile(folder));
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(FromCp936(stored[0].name), zhangSan);
}

// Another program holds the file without sharing, so the save fails: after the system's
// reason and No to giving the changes up, the book is still open with every contact.
// Once the file is free, closing saves them.
TEST(AddressBook, AFailedSaveKeepsTheBookOpenWithItsContacts) {
  ScratchProgramFolder folder(L"address-book-held");
  const std::wstring liSi = Wide("李四"), zhangSan = Wide("张三");
  WriteBytes(AddressBookFile(folder), AddressBookBytes(LocalStamp(), {{Cp936(liSi), {}}}));
  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  AddressBookWindow book(session);
  ASSERT_NE(book.Handle(), nullptr);
  ASSERT_EQ(book.Rows(), std::vector<std::wstring>{liSi});

  // Share mode 0 keeps the program from opening the file for writing while this handle is held.
  HANDLE held = CreateFileW(AddressBookFile(folder).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(AddContact(book, zhangSan));
  // Closing is what triggers the save that fails.
  Press(book.Handle(), IDCANCEL);
  HWND error = WaitForWindow(session.Id(), [](HWND window) {
    // The error text starts with the data file's relative path and a line break, and the system's
    // reason follows.
    return ClassOf(window) == L"#32770" && MessageBoxText(window).starts_with(L"Data/AddresList.dat\r\n");
  });
  ASSERT_NE(error, nullptr) << ShownMessageBoxes(session.Id());
  ASSERT_TRUE(PressAndWaitGone(error, IDOK));
  HWND question = WaitForMessageBox(session.Id(), Wide("通讯录未能保存。是否放弃本次的更改并关闭？"));
  ASSERT_NE(question, nullptr) << ShownMessageBoxes(session.Id());
  // No is the default button, so pressing Enter keeps the changes instead of discarding them.
  EXPECT_EQ(GetWindowLongW(GetDlgItem(question, IDNO), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongW(GetDlgItem(question, IDYES), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  ASSERT_TRUE(PressAndWaitGone(question, IDNO));
  ASSERT_TRUE(session.Settle());
  EXPECT_TRUE(IsWindowVisible(book.Handle()));
  EXPECT_EQ(book.Rows(), (std::vector<std::wstring>{liSi, zhangSan}));
  // No further box follows the No; the book simply stays open.
  EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box");
  CloseHandle(held);
  // The file still holds only the seeded contact while the handle was held.
  EXPECT_EQ(ReadAddressBook(AddressBookFile(folder)).size(), 1u);

  ASSERT_TRUE(book.Close());
  std::vector<std::wstring> names;
  for (const StoredContact& contact : ReadAddressBook(AddressBookFile(folder)))
    names.push_back(FromCp936(contact.name));
  EXPECT_EQ(names, (std::vector<std::wstring>{liSi, zhangSan}));
  // No file with the ".new" suffix remains after the later save succeeds.
  EXPECT_FALSE(std::filesystem::exists(folder.Data() / L"AddresList.dat.new"));
}

// A file from another machine is refused as the dialog opens, and closing the empty
// address book leaves its bytes as they were.
TEST(AddressBook, AnotherMachinesFileIsRefusedAndSurvivesTheClosing) {
  ScratchProgramFolder folder(L"address-book-foreign");
  // A stamp of the right size that cannot equal this machine's, because its first 15 bytes spell
  // out text.
  std::string otherStamp(kStampSize, '\0');
  otherStamp.replace(0, 15, "ANOTHER-MACHINE");
  const std::string refused = AddressBookBytes(otherStamp, {{Cp936(Wide("张三")), {{"QQ", "12345"}}}});
  WriteBytes(AddressBookFile(folder), refused);

  // IDNO answers the take-over question at start-up, so the foreign file stays refused.
  ArchiveSession session(folder, IDNO);  // its take-over declined at the start
  ASSERT_TRUE(session.Started());
  session.Press(IDB_ADDRESS_BOOK);
  // The refusal appears before the dialog, which then opens with no contacts.
  ASSERT_TRUE(Answer(session.Id(), Wide("通讯录文件用户权限错误！"), IDOK)) << ShownMessageBoxes(session.Id());
  HWND book = WaitForDialogTitled(session.Id(), Wide("通讯录"));
  ASSERT_NE(book, nullptr);
  EXPECT_TRUE(ListViewRows(GetDlgItem(book, IDL_CONTACTS), 1).empty());
  ASSERT_TRUE(PressAndWaitGone(book, IDCANCEL));
  EXPECT_TRUE(session.Settle());
  // Closing the empty book did not overwrite the refused file, and no ".refused" copy was left
  // beside it.
  EXPECT_EQ(ReadBytes(AddressBookFile(folder)), refused);
  EXPECT_FALSE(std::filesystem::exists(folder.Data() / L"AddresList.dat.refused"));
}

}  // namespace
}  // namespace folvane::e2e
