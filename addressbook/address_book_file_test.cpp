#include "addressbook/address_book_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "addressbook/addressbook_texts.h"
#include "system/byte_codec.h"
#include "system/codepage.h"
#include "system/posix/native_disk_serial.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/test_machines.h"

namespace folvane {
namespace {

using namespace std::string_literals;

constexpr char kSerial[] = "LOCAL-DISK";
const std::string kFile = kAddressBookFile;

std::string StampBytes(const OwnerStamp& stamp) { return std::string(stamp.begin(), stamp.end()); }
std::string LocalHeader() { return "ADR_"s + StampBytes(StampOfSerial(kSerial)); }
std::string Count(std::int32_t count) {
  std::string out;
  AppendLittleEndian(out, static_cast<std::uint32_t>(count), 4);
  return out;
}
std::string Text(const std::string& text) {
  std::string out;
  AppendLenString(out, text);
  return out;
}
// A contact record with the given key and value pairs.
std::string Record(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out = Text(name) + Count(static_cast<std::int32_t>(fields.size()));
  for (const auto& [key, value] : fields) out += Text(key) + Text(value);
  return out;
}

std::vector<std::string> Values(const Contact& contact) {
  std::vector<std::string> values;
  for (const ContactField& field : contact.fields) values.push_back(field.value);
  return values;
}

class AddressBookFileTest : public testing::Test {
 protected:
  AddressBookFileTest() { SetNativeDiskSerial(kSerial); }
  ~AddressBookFileTest() override { SetNativeDiskSerial(""); }

  LoadedAddressBook Load() { return LoadAddressBook(files_, ui_); }
  AddressBookSave Save(const std::vector<Contact>& contacts, bool kept) {
    return SaveAddressBook(files_, ui_, contacts, kept);
  }

  MemoryFiles files_;
  ScriptedUserInterface ui_;
};

// The keys are spelled in code page 936 bytes here, so a typo in the texts cannot pass.
TEST(ContactKeys, AreTheTenKeysInTheirOrder) {
  const std::vector<std::string> expected = {"\xCA\xD6\xBB\xFA",
                                             "\xBC\xD2\xCD\xA5\xD7\xF9\xBB\xFA",
                                             "\xB0\xEC\xB9\xAB\xCA\xD2",
                                             "\xB4\xAB\xD5\xE6",
                                             "QQ",
                                             "\xD3\xCA\xCF\xE4",
                                             "\xB5\xD8\xD6\xB7",
                                             "\xB1\xB8\xD7\xA2",
                                             "\xD6\xB0\xCE\xF1",
                                             "\xD6\xB0\xD2\xB5"};
  const auto& keys = DefaultContactKeys();
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.end()), expected);
  Contact contact = NewContact("n");
  ASSERT_EQ(contact.fields.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(contact.fields[i].key, expected[i]);
  EXPECT_EQ(Values(contact), std::vector<std::string>(10));
}

TEST_F(AddressBookFileTest, AnEmptyBookIs264BytesAndReadsBackEmpty) {
  ASSERT_EQ(Save({}, false), AddressBookSave::Written);
  EXPECT_EQ(files_.files.at(kFile), LocalHeader() + "\x00\x00\x00\x00"s);
  EXPECT_EQ(files_.files.at(kFile).size(), 264u);
  EXPECT_FALSE(files_.Exists(kFile + ".new"));

  LoadedAddressBook loaded = Load();
  EXPECT_TRUE(loaded.contacts.empty());
  EXPECT_FALSE(loaded.fileKept);
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(AddressBookFileTest, WritesEveryContactWithItsTenFieldsInOrder) {
  Contact zhang = NewContact("\xD5\xC5\xC8\xFD");
  zhang.fields[0].value = "13800000000";
  zhang.fields[5].value = "z@example.org";
  const std::string expected = LocalHeader() + "\x01\x00\x00\x00"s + "\x04\x00\xD5\xC5\xC8\xFD"s + "\x0A\x00\x00\x00"s +
                               "\x04\x00\xCA\xD6\xBB\xFA\x0B\x00"
                               "13800000000"s +
                               "\x08\x00\xBC\xD2\xCD\xA5\xD7\xF9\xBB\xFA\x00\x00"s +
                               "\x06\x00\xB0\xEC\xB9\xAB\xCA\xD2\x00\x00"s + "\x04\x00\xB4\xAB\xD5\xE6\x00\x00"s +
                               "\x02\x00QQ\x00\x00"s + "\x04\x00\xD3\xCA\xCF\xE4\x0D\x00z@example.org"s +
                               "\x04\x00\xB5\xD8\xD6\xB7\x00\x00"s + "\x04\x00\xB1\xB8\xD7\xA2\x00\x00"s +
                               "\x04\x00\xD6\xB0\xCE\xF1\x00\x00"s + "\x04\x00\xD6\xB0\xD2\xB5\x00\x00"s;
  EXPECT_EQ(EncodeAddressBook({zhang}, StampOfSerial(kSerial)), expected);

  ASSERT_EQ(Save({zhang, NewContact("b")}, false), AddressBookSave::Written);
  LoadedAddressBook loaded = Load();
  ASSERT_EQ(loaded.contacts.size(), 2u);
  EXPECT_EQ(loaded.contacts[0].name, zhang.name);
  EXPECT_EQ(Values(loaded.contacts[0]), Values(zhang));
  EXPECT_EQ(loaded.contacts[1].name, "b");
}

// Fields are found by key, in any order; a key of no field is dropped and gone after the
// next save; of a key that comes twice the later value wins.
TEST_F(AddressBookFileTest, FieldsAreTakenByKeyAndWrittenBackAsTheTen) {
  const std::string email = "\xD3\xCA\xCF\xE4", mobile = "\xCA\xD6\xBB\xFA";
  files_.files[kFile] = LocalHeader() + Count(2) + Record("a", {{email, "a@b"}}) +
                        Record("b", {{"Unknown", "x"}, {mobile, "1"}, {email, "e"}, {mobile, "2"}});
  LoadedAddressBook loaded = Load();
  EXPECT_TRUE(ui_.shown.empty());
  EXPECT_FALSE(loaded.fileKept);
  ASSERT_EQ(loaded.contacts.size(), 2u);
  std::vector<std::string> a(10), b(10);
  a[5] = "a@b";
  b[0] = "2";
  b[5] = "e";
  EXPECT_EQ(Values(loaded.contacts[0]), a);
  EXPECT_EQ(Values(loaded.contacts[1]), b);

  ASSERT_EQ(Save(loaded.contacts, loaded.fileKept), AddressBookSave::Written);
  Contact expectedA = NewContact("a"), expectedB = NewContact("b");
  expectedA.fields[5].value = "a@b";
  expectedB.fields[0].value = "2";
  expectedB.fields[5].value = "e";
  EXPECT_EQ(files_.files.at(kFile), EncodeAddressBook({expectedA, expectedB}, StampOfSerial(kSerial)));
  EXPECT_EQ(files_.files.at(kFile).find("Unknown"), std::string::npos);
}

// What the reader makes of files that this program did not write whole.
TEST(DecodeAddressBook, RefusedAndDamagedFiles) {
  const OwnerStamp local = StampOfSerial(kSerial);
  const std::string header = LocalHeader();
  const std::string one = Record("one", {{"QQ", "1"}});
  const std::string two = Record("two", {});
  OwnerStamp trailing = local;
  trailing[200] = 'x';  // the serial's text is equal, a byte after it is not
  struct Case {
    const char* what;
    std::string bytes;
    AddressBookRead outcome;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"empty file", "", AddressBookRead::WrongMagic, {}},
      {"three bytes", "ADR", AddressBookRead::WrongMagic, {}},
      {"another magic", "EVE_" + StampBytes(local) + Count(0), AddressBookRead::WrongMagic, {}},
      {"small letters", "adr_" + StampBytes(local) + Count(0), AddressBookRead::WrongMagic, {}},
      {"another machine",
       "ADR_" + StampBytes(StampOfSerial("OTHER")) + Count(1) + one,
       AddressBookRead::ForeignStamp,
       {}},
      {"empty stamp", "ADR_" + StampBytes(kZeroStamp) + Count(0), AddressBookRead::ForeignStamp, {}},
      {"byte after the serial", "ADR_" + StampBytes(trailing) + Count(0), AddressBookRead::ForeignStamp, {}},
      {"stamp cut", header.substr(0, 100), AddressBookRead::Damaged, {}},
      {"count cut", header + "\x01\x00"s, AddressBookRead::Damaged, {}},
      {"no record for the count", header + Count(1), AddressBookRead::Damaged, {}},
      {"fewer records than counted", header + Count(3) + one + two, AddressBookRead::Damaged, {"one", "two"}},
      {"largest count", header + Count(0x7FFFFFFF) + one, AddressBookRead::Damaged, {"one"}},
      {"name runs past the end", header + Count(1) + "\xFF\xFF"s + "abc", AddressBookRead::Damaged, {}},
      {"field count past the data",
       header + Count(2) + one + Text("x") + Count(0x7FFFFFFF) + Text("QQ") + Text("1"),
       AddressBookRead::Damaged,
       {"one"}},
      {"value cut",
       header + Count(1) + Text("x") + Count(1) + Text("QQ") + "\x05\x00ab"s,
       AddressBookRead::Damaged,
       {}},
      {"bytes after the records", header + Count(1) + one + "\x00"s, AddressBookRead::Damaged, {"one"}},
      {"negative count", header + Count(-5), AddressBookRead::Whole, {}},
      {"negative count before records", header + Count(-1) + one, AddressBookRead::Damaged, {}},
      {"negative field count", header + Count(1) + Text("n") + Count(-3), AddressBookRead::Whole, {"n"}},
      {"zero byte ends a name", header + Count(1) + Text("ab\0cd"s) + Count(0), AddressBookRead::Whole, {"ab"}},
      {"half a character ends a name", header + Count(1) + Text("a\xD5") + Count(0), AddressBookRead::Whole, {"a\xD5"}},
  };
  for (const Case& c : cases) {
    DecodedAddressBook decoded = DecodeAddressBook(c.bytes, local);
    EXPECT_EQ(decoded.outcome, c.outcome) << c.what;
    std::vector<std::string> names;
    for (const Contact& contact : decoded.contacts) {
      names.push_back(contact.name);
      EXPECT_EQ(contact.fields.size(), 10u) << c.what;
    }
    EXPECT_EQ(names, c.names) << c.what;
  }
}

// Every cut of a sound file yields only contacts that were whole in it, in order.
TEST(DecodeAddressBook, EveryTruncationGivesAPrefixOfTheContacts) {
  const OwnerStamp local = StampOfSerial(kSerial);
  Contact first = NewContact("first"), second = NewContact("\xD5\xC5");
  first.fields[9].value = "v";
  const std::string whole = EncodeAddressBook({first, second}, local);
  // Where the first record ends: the file of it alone, whose count differs only in value.
  const std::size_t firstEnd = EncodeAddressBook({first}, local).size();
  for (std::size_t size = 0; size < whole.size(); ++size) {
    DecodedAddressBook decoded = DecodeAddressBook(std::string_view(whole).substr(0, size), local);
    EXPECT_NE(decoded.outcome, AddressBookRead::Whole) << size;
    ASSERT_EQ(decoded.contacts.size(), size >= firstEnd ? 1u : 0u) << size;
    if (!decoded.contacts.empty()) {
      EXPECT_EQ(Values(decoded.contacts[0]), Values(first));
    }
  }
  EXPECT_EQ(DecodeAddressBook(whole, local).contacts.size(), 2u);
}

// What was read is written back byte for byte, also a name that ends in half a
// character; only a text too long for its count is cut, at a character boundary.
TEST(EncodeAddressBook, KeepsTextsAndCutsOnlyTheTooLong) {
  const OwnerStamp local = StampOfSerial(kSerial);
  Contact halfCharacter = NewContact("a\xD5");
  Contact tooLong = NewContact(std::string(kLongestLenString - 1, 'x') + "\xD5\xC5");
  DecodedAddressBook decoded = DecodeAddressBook(EncodeAddressBook({halfCharacter, tooLong}, local), local);
  EXPECT_EQ(decoded.outcome, AddressBookRead::Whole);
  ASSERT_EQ(decoded.contacts.size(), 2u);
  EXPECT_EQ(decoded.contacts[0].name, "a\xD5");
  EXPECT_EQ(decoded.contacts[1].name, std::string(kLongestLenString - 1, 'x'));
}

// Six bytes make the smallest record, so a large file of them stops at the limit.
TEST(DecodeAddressBook, StopsAtTheMostContacts) {
  std::string bytes = LocalHeader() + Count(0x7FFFFFFF);
  const std::string tiny = Text("") + Count(0);
  bytes.reserve(bytes.size() + (kMostContacts + 1) * tiny.size());
  for (std::size_t i = 0; i <= kMostContacts; ++i) bytes += tiny;
  DecodedAddressBook decoded = DecodeAddressBook(bytes, StampOfSerial(kSerial));
  EXPECT_EQ(decoded.outcome, AddressBookRead::Damaged);
  EXPECT_EQ(decoded.contacts.size(), kMostContacts);
}

TEST_F(AddressBookFileTest, AnAbsentFileIsAnEmptyBookSilentlyAndTheSaveCreatesIt) {
  files_.workingDirectory = "elsewhere";
  LoadedAddressBook loaded = Load();
  EXPECT_TRUE(loaded.contacts.empty());
  EXPECT_FALSE(loaded.fileKept);
  // The working directory was put back to the program folder first, with its notice.
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, "Hit");
  EXPECT_EQ(files_.workingDirectory, "");
  ASSERT_EQ(Save({NewContact("x")}, loaded.fileKept), AddressBookSave::Written);
  EXPECT_TRUE(files_.Exists(kFile));
}

// The messages are spelled in code page 936 bytes, so a typo in the texts cannot pass.
TEST_F(AddressBookFileTest, ARefusedFileIsReportedOnceAndNeverOverwritten) {
  const std::string unavailable =
      "\xCD\xA8\xD1\xB6\xC2\xBC\xB2\xBB\xBF\xC9\xD3\xC3\xA3\xAC\xCA\xFD\xBE\xDD\xBF\xC9\xC4\xDC\xCB\xF0\xBB\xB5\xA3"
      "\xA1";
  const std::string foreign =
      "\xCD\xA8\xD1\xB6\xC2\xBC\xCE\xC4\xBC\xFE\xD3\xC3\xBB\xA7\xC8\xA8\xCF\xDE\xB4\xED\xCE\xF3\xA3\xA1";
  EXPECT_EQ(Cp936(addressbook_texts::kUnavailable), unavailable);
  EXPECT_EQ(Cp936(addressbook_texts::kForeignOwner), foreign);
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
    std::size_t contacts;
  };
  const std::vector<Case> cases = {
      {"wrong magic", "DPG2" + LocalHeader().substr(4) + Count(0), unavailable, 0},
      {"another machine", "ADR_" + StampBytes(StampOfSerial("OTHER")) + Count(1) + Record("a", {}), foreign, 0},
      {"damaged", LocalHeader() + Count(2) + Record("a", {}), unavailable, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files_ = MemoryFiles();
    ui_.shown.clear();
    files_.files[kFile] = c.bytes;
    LoadedAddressBook loaded = Load();
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, c.message);
    EXPECT_TRUE(loaded.fileKept);
    EXPECT_EQ(loaded.contacts.size(), c.contacts);

    // Closing with nothing to keep writes nothing: the file stays in its place.
    EXPECT_EQ(Save({}, loaded.fileKept), AddressBookSave::Untouched);
    EXPECT_EQ(files_.files.at(kFile), c.bytes);
    EXPECT_EQ(files_.files.size(), 1u);

    // Closing with contacts puts the file aside first.
    std::vector<Contact> contacts = loaded.contacts;
    contacts.push_back(NewContact("new"));
    EXPECT_EQ(Save(contacts, loaded.fileKept), AddressBookSave::Written);
    EXPECT_EQ(files_.files.at(kFile + ".refused"), c.bytes);
    EXPECT_EQ(files_.files.at(kFile), EncodeAddressBook(contacts, StampOfSerial(kSerial)));
    EXPECT_EQ(ui_.shown.size(), 1u);
  }
}

// Which stamps the book takes on a machine of two disks, while the disks are not known
// yet and on one without a serial, and which stamp the save after it writes. While the
// disks are not known nothing is refused or put aside, and the file keeps its stamp.
TEST_F(AddressBookFileTest, TheStampsItTakesAndTheStampTheSaveWrites) {
  const OwnerStamp local = StampOfSerial(kSerial);
  const OwnerStamp card = StampOfSerial("USB-CARD");
  const OwnerStamp other = StampOfSerial("OTHER");
  struct Case {
    const char* what;
    MachineStamps machine;
    OwnerStamp stamp;
    bool refused;
    OwnerStamp saved;
  };
  const Case cases[] = {
      {"the program's disk", TwoDiskMachine(), local, false, local},
      {"the other disk", TwoDiskMachine(), card, false, local},
      {"the zero stamp", TwoDiskMachine(), kZeroStamp, true, local},
      {"another machine", TwoDiskMachine(), other, true, local},
      {"not known yet: this disk's", PendingMachine(), local, false, local},
      {"not known yet: the other disk's", PendingMachine(), card, false, card},
      {"not known yet: another machine's", PendingMachine(), other, false, other},
      {"no serial: the zero stamp", NoSerialMachine(), kZeroStamp, false, kZeroStamp},
      {"no serial: a disk's", NoSerialMachine(), local, true, kZeroStamp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetNativeMachine(c.machine);
    files_ = MemoryFiles();
    ui_.shown.clear();
    const std::string stored = EncodeAddressBook({NewContact("mine")}, c.stamp);
    files_.files[kFile] = stored;
    LoadedAddressBook loaded = Load();
    EXPECT_EQ(loaded.fileKept, c.refused);
    EXPECT_EQ(loaded.contacts.size(), c.refused ? 0u : 1u);
    EXPECT_EQ(ui_.shown.size(), c.refused ? 1u : 0u);

    std::vector<Contact> contacts = loaded.contacts;
    contacts.push_back(NewContact("new"));
    ASSERT_EQ(Save(contacts, loaded.fileKept), AddressBookSave::Written);
    EXPECT_EQ(files_.files.at(kFile), EncodeAddressBook(contacts, c.saved));
    if (c.refused) {
      EXPECT_EQ(files_.files.at(kFile + ".refused"), stored);
    } else {
      EXPECT_FALSE(files_.Exists(kFile + ".refused"));
    }
  }
}

// A book made while the disks are not known yet gets the zero stamp (nothing answers
// natively); the run still reads it once it knows them, and its next save stamps it.
TEST_F(AddressBookFileTest, ABookMadeBeforeTheDisksAreKnownStaysReadableInThatRun) {
  SetNativeMachine(PendingMachine());
  ASSERT_EQ(Save({NewContact("early")}, false), AddressBookSave::Written);
  EXPECT_EQ(files_.files.at(kFile), EncodeAddressBook({NewContact("early")}, kZeroStamp));

  SettleNativeMachine(TwoDiskMachine());
  LoadedAddressBook loaded = Load();
  EXPECT_FALSE(loaded.fileKept);
  ASSERT_EQ(loaded.contacts.size(), 1u);
  EXPECT_TRUE(ui_.shown.empty());
  loaded.contacts.push_back(NewContact("later"));
  ASSERT_EQ(Save(loaded.contacts, loaded.fileKept), AddressBookSave::Written);
  EXPECT_EQ(files_.files.at(kFile), EncodeAddressBook(loaded.contacts, StampOfSerial(kSerial)));
  EXPECT_EQ(files_.files.size(), 1u);
}

TEST_F(AddressBookFileTest, AKeptFileTakesTheFirstFreeName) {
  const std::string refused = "XXXX";
  files_.files[kFile] = refused;
  files_.files[kFile + ".refused"] = "older";
  files_.files[kFile + ".refused2"] = "older still";
  ASSERT_EQ(Save({NewContact("a")}, true), AddressBookSave::Written);
  EXPECT_EQ(files_.files.at(kFile + ".refused"), "older");
  EXPECT_EQ(files_.files.at(kFile + ".refused2"), "older still");
  EXPECT_EQ(files_.files.at(kFile + ".refused3"), refused);
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(AddressBookFileTest, AKeptFileThatCannotBePutAsideIsNotReplaced) {
  files_.files[kFile] = "XXXX";
  for (int attempt = 1; attempt <= kKeptNameAttempts; ++attempt) files_.files[KeptAddressBookName(attempt)] = "x";
  EXPECT_EQ(Save({NewContact("a")}, true), AddressBookSave::Failed);
  EXPECT_EQ(files_.files.at(kFile), "XXXX");
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_TRUE(ui_.shown[0].fileError);
}

// A file that exists but cannot be opened (another program holds it without sharing) or
// read is no refused file: the book is not opened over it, and no save reaches it.
TEST_F(AddressBookFileTest, AFileThatCannotBeReadNowIsReportedAndLeftAsItIs) {
  EXPECT_EQ(
      Cp936(addressbook_texts::kCannotOpenNow),
      "\xcd\xa8\xd1\xb6\xc2\xbc\xcf\xd6\xd4\xda\xce\xde\xb7\xa8\xb4\xf2\xbf\xaa\xa3\xac\xce\xc4\xbc\xfe\xbf\xc9\xc4"
      "\xdc\xd5\xfd\xb1\xbb\xc6\xe4\xcb\xfb\xb3\xcc\xd0\xf2\xca\xb9\xd3\xc3\xa1\xa3\xcd\xa8\xd1\xb6\xc2\xbc\xce\xc4"
      "\xbc\xfe\xb1\xa3\xb3\xd6\xd4\xad\xd1\xf9\xa3\xac\xc7\xeb\xc9\xd4\xba\xf3\xd4\xd9\xca\xd4\xa1\xa3"s);
  const std::string stored = EncodeAddressBook({NewContact("a")}, StampOfSerial(kSerial));
  for (auto fail : {&MemoryFiles::failOpen, &MemoryFiles::failRead}) {
    SCOPED_TRACE(fail == &MemoryFiles::failOpen ? "open" : "read");
    files_ = MemoryFiles();
    ui_.shown.clear();
    files_.files[kFile] = stored;
    (files_.*fail).push_back(kFile);
    LoadedAddressBook loaded = Load();
    EXPECT_TRUE(loaded.unavailable);
    EXPECT_FALSE(loaded.fileKept);
    EXPECT_TRUE(loaded.contacts.empty());
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_FALSE(ui_.shown[0].fileError);
    EXPECT_EQ(ui_.shown[0].text, Cp936(addressbook_texts::kCannotOpenNow) + "\r\n" + kFile + "\r\nerror 5");
    EXPECT_EQ(files_.files, (std::map<std::string, std::string>{{kFile, stored}}));

    // Once the other program lets go, the same book opens whole.
    (files_.*fail).clear();
    loaded = Load();
    EXPECT_FALSE(loaded.unavailable);
    EXPECT_FALSE(loaded.fileKept);
    ASSERT_EQ(loaded.contacts.size(), 1u);
    EXPECT_EQ(loaded.contacts[0].name, "a");
  }
}

// The session end's writer tells nothing and says how it went; a failure leaves the
// file as it was, and a kept file goes aside exactly as at an ordinary close.
TEST_F(AddressBookFileTest, TheSilentWriterReportsItsOutcomeInstead) {
  const std::string stored = EncodeAddressBook({NewContact("old")}, StampOfSerial(kSerial));
  const std::vector<Contact> contacts{NewContact("new")};
  files_.files[kFile] = stored;
  files_.failReplace = {kFile};
  AddressBookWrite written = WriteAddressBook(files_, contacts, false);
  EXPECT_EQ(written.outcome, AddressBookSave::Failed);
  EXPECT_EQ(written.error.code, MemoryFiles::kInjectedError.code);
  EXPECT_EQ(files_.files, (std::map<std::string, std::string>{{kFile, stored}}));

  files_.failReplace.clear();
  EXPECT_EQ(WriteAddressBook(files_, {}, true).outcome, AddressBookSave::Untouched);
  EXPECT_EQ(files_.files.at(kFile), stored);
  EXPECT_EQ(WriteAddressBook(files_, contacts, true).outcome, AddressBookSave::Written);
  EXPECT_EQ(files_.files.at(kFile + ".refused"), stored);
  EXPECT_EQ(files_.files.at(kFile), EncodeAddressBook(contacts, StampOfSerial(kSerial)));
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(AddressBookFileTest, AFileLargerThanAnyWeWriteIsNotRead) {
  files_.files[kFile] = LocalHeader() + Count(0) + std::string(kLargestAddressBookFile, '\0');
  LoadedAddressBook loaded = Load();
  EXPECT_TRUE(loaded.fileKept);
  EXPECT_TRUE(loaded.contacts.empty());
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(ui_.shown[0].text, Cp936(addressbook_texts::kUnavailable));
}

// A failed save leaves the stored file as it was, no ".new" behind, and tells the user
// once with the system's reason. Once the cause is gone, the same contacts save, also
// when a kept file was put aside before the write failed.
TEST_F(AddressBookFileTest, AFailedSaveKeepsTheStoredFileAndTellsOnce) {
  const std::string stored = EncodeAddressBook({NewContact("kept")}, StampOfSerial(kSerial));
  const std::vector<Contact> contacts{NewContact("a"), NewContact("b")};
  for (bool kept : {false, true}) {
    for (auto fail : {&MemoryFiles::failCreate, &MemoryFiles::failWrite, &MemoryFiles::failReplace}) {
      SCOPED_TRACE(kept ? "kept file" : "own file");
      files_ = MemoryFiles();
      ui_.shown.clear();
      files_.files[kFile] = stored;
      (files_.*fail).push_back(fail == &MemoryFiles::failReplace ? kFile : kFile + ".new");
      EXPECT_EQ(Save(contacts, kept), AddressBookSave::Failed);
      // A kept file was put aside before the write; it stays there.
      EXPECT_EQ(files_.files.at(kept ? kFile + ".refused" : kFile), stored);
      EXPECT_FALSE(files_.Exists(kFile + ".new"));
      ASSERT_EQ(ui_.shown.size(), 1u);
      EXPECT_TRUE(ui_.shown[0].fileError);
      EXPECT_EQ(ui_.shown[0].text, kFile + "\r\nerror 5");

      (files_.*fail).clear();
      EXPECT_EQ(Save(contacts, kept), AddressBookSave::Written);
      EXPECT_EQ(files_.files.at(kFile), EncodeAddressBook(contacts, StampOfSerial(kSerial)));
      if (kept) {
        EXPECT_EQ(files_.files.at(kFile + ".refused"), stored);
      }
      EXPECT_EQ(ui_.shown.size(), 1u);
    }
  }
}

}  // namespace
}  // namespace folvane
