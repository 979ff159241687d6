// The readers and writers of the data files, unchanged, over the vault: each one's files
// come back whole, and nothing of them is on the disk in the clear.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "addressbook/address_book_file.h"
#include "catalogue/data_listing.h"
#include "catalogue/interrupted_recycling.h"
#include "entry/entry_package.h"
#include "history/version_store.h"
#include "notebook/events_file.h"
#include "system/codepage.h"
#include "system/progress.h"
#include "tests/support/fake_clock.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/slash_file_access.h"
#include "tests/support/vault_files.h"
#include "vault/vault_file_access.h"

namespace folvane {
namespace {

using Names = std::vector<std::string>;

// A code page 936 text as UTF-8 and as UTF-16 (little-endian) bytes: the other shapes in
// which a text could leak.
std::string Utf16Of(const std::string& cp936) {
  // Converts the text to UTF-8, then decodes each UTF-8 sequence from its lead byte and writes the
  // code point as two bytes, low byte first. For example, 'A' (0x41) becomes 0x41 0x00.
  const std::string utf8 = Utf8FromCp936(cp936);
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    std::uint32_t code = byte;
    std::size_t length = 1;
    // Lead bytes are tested from the largest range down. A byte below 0xC0 keeps length 1 and its
    // own value as the code.
    if (byte >= 0xF0) {
      code = byte & 0x07;
      length = 4;
    } else if (byte >= 0xE0) {
      code = byte & 0x0F;
      length = 3;
    } else if (byte >= 0xC0) {
      code = byte & 0x1F;
      length = 2;
    }
    // Each continuation byte adds its low 6 bits. The size bound stops a sequence cut short at the
    // end of the string.
    for (std::size_t i = 1; i < length && at + i < utf8.size(); ++i) code = (code << 6) | (utf8[at + i] & 0x3F);
    at += length;
    // Only the low 16 bits are written, so a four-byte sequence does not become a surrogate pair.
    out.push_back(static_cast<char>(code & 0xFF));
    out.push_back(static_cast<char>(code >> 8));
  }
  return out;
}

class VaultReadersTest : public testing::Test {
 protected:
  // These are relative paths in the fresh folder that folder_ made the working directory. "src"
  // holds the files to import. The vault is unlocked before any test uses it.
  void SetUp() override {
    ASSERT_EQ(mkdir("Data", 0777), 0);
    ASSERT_EQ(mkdir("src", 0777), 0);
    ASSERT_TRUE(vault_.Unlock(keys_, progress_).ok());
  }

  // Opens a second access over the same "Data" folder with the same keys, as a later start of the
  // program would. It sees only what reached the disk.
  std::unique_ptr<VaultFileAccess> NextStart() {
    auto fresh = std::make_unique<VaultFileAccess>(platform_, "Data");
    EXPECT_TRUE(fresh->Unlock(keys_, progress_).ok());
    return fresh;
  }

  // When the entry already holds a file of this name, adding it again asks before overwriting. One
  // Yes is queued for each such name, so the scripted interface answers instead of failing the
  // test.
  void Import(FileAccess& files, VersionStore& store, const std::string& bytes) {
    std::ofstream("src/" + fileName_, std::ios::binary) << bytes;
    std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry(entryName_, files, ui_);
    entry->KeepHistoryIn(&store);
    for (int i = 0; i < entry->FileCount(); ++i) {
      if (entry->FileName(i) == fileName_) ui_.answers.push_back(Answer::Yes);
    }
    // The path is named the Windows way; platform_ turns the backslash into "/".
    ASSERT_TRUE(entry->AddFile("src\\" + fileName_));
    ASSERT_TRUE(entry->CloseEntry().written);
  }

  // The two marker strings show, in a failed comparison, whether the entry or the file was
  // missing.
  std::string Stored(FileAccess& files) {
    std::unique_ptr<EntryPackage> entry = EntryPackage::OpenExistingEntry(entryName_, files, ui_);
    if (!entry) return "<no entry>";
    std::optional<std::vector<std::uint8_t>> bytes = entry->ReadStoredFile(fileName_);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<not stored>";
  }

  // Declared first, so it is built first: the working directory is the temporary folder before
  // platform_, vault_ and SetUp touch any path. It is also destroyed last.
  NativeProgramFolder folder_{"vault-readers"};
  SlashFileAccess platform_;
  DataKeys keys_ = TestVaultKeys();
  NoProgress progress_;
  VaultFileAccess vault_{platform_, "Data"};
  ScriptedUserInterface ui_;
  FakeClock clock_;
  const std::string entryName_ = Cp936("我的日记");
  const std::string fileName_ = Cp936("秘密计划") + ".txt";
};

TEST_F(VaultReadersTest, EveryDataFileRoundTripsAndNothingOfItIsInTheClear) {
  const std::string firstBytes = "first version: " + Cp936("明天去北京");
  const std::string secondBytes = "second version: " + Cp936("改去上海");
  {
    VersionStore store(vault_, ui_, clock_);
    Import(vault_, store, firstBytes);
    // Advancing the clock gives the second import a later time than the first.
    clock_.now.hour += 1;
    Import(vault_, store, secondBytes);
  }
  ASSERT_EQ(ui_.shown.size(), 1u) << "the question before the second import overwrites the first";
  ui_.shown.clear();
  Contact contact = NewContact(Cp936("张小明"));
  contact.fields[0].value = Cp936("北京市海淀区") + "42";
  ASSERT_EQ(SaveAddressBook(vault_, ui_, {contact}, false), AddressBookSave::Written);
  EventList events;
  auto event = std::make_unique<NoteEvent>();
  event->name = Cp936("看牙医");
  event->content = Cp936("带上病历本") + "\r\nRoom 7";
  event->start = {2024, 3, 6, 9, 30};
  event->end = {2024, 3, 6, 10, 0};
  events.Append(std::move(event));
  EventsStore(vault_, ui_, clock_).SaveEvents(events);
  // Locked before the raw disk is read. The reads that follow go through the fresh access from
  // NextStart.
  vault_.Lock();

  // Each secret is looked for in three forms, code page 936, UTF-8 and UTF-16, both in the bytes
  // of every file and in its path under "Data".
  const std::vector<std::string> secrets = {firstBytes,      secondBytes,        entryName_,
                                            fileName_,       contact.name,       contact.fields[0].value,
                                            Cp936("看牙医"), Cp936("带上病历本")};
  const std::map<std::string, std::string> onDisk = FilesOnDisk("Data");
  EXPECT_GE(onDisk.size(), 6u) << "container, address book, notebook, history index and blob, the names";
  for (const auto& [path, bytes] : onDisk) {
    // Every file that reached the disk carries one of the two sealed extensions.
    EXPECT_TRUE(path.ends_with(".fvs") || path.ends_with(".fvn")) << path;
    for (const std::string& secret : secrets) {
      for (const std::string& shape : {secret, Utf8FromCp936(secret), Utf16Of(secret)}) {
        EXPECT_EQ(bytes.find(shape), std::string::npos) << path << " holds " << Utf8FromCp936(secret);
        EXPECT_EQ(path.find(shape), std::string::npos) << path;
      }
    }
  }

  std::unique_ptr<VaultFileAccess> next = NextStart();
  EXPECT_EQ(CFileList("Data", *next).EntryNames(), (Names{entryName_}));
  EXPECT_EQ(Stored(*next), secondBytes);
  LoadedAddressBook book = LoadAddressBook(*next, ui_);
  ASSERT_EQ(book.contacts.size(), 1u);
  EXPECT_EQ(book.contacts[0].name, contact.name);
  EXPECT_EQ(book.contacts[0].fields[0].value, contact.fields[0].value);
  EventList loaded;
  EventsStore(*next, ui_, clock_).LoadEvents(loaded);
  ASSERT_EQ(loaded.Count(), 1u);
  EXPECT_EQ(loaded.At(0).name, Cp936("看牙医"));
  EXPECT_EQ(loaded.At(0).content, Cp936("带上病历本") + "\r\nRoom 7");
  VersionStore store(*next, ui_, clock_);
  std::vector<FileVersion> versions = store.VersionsOfFile(entryName_, fileName_);
  ASSERT_EQ(versions.size(), 2u);
  std::vector<std::uint8_t> earlier;
  FileError error;
  // The test expects the earlier version, from the first import, second in the list.
  ASSERT_EQ(store.ReadVersion(versions[1], earlier, error), VersionRead::Read);
  EXPECT_EQ(std::string(earlier.begin(), earlier.end()), firstBytes);
  StoreCheck check = store.VerifyAll();
  EXPECT_TRUE(check.damage.empty());
  EXPECT_EQ(check.wholeBlobs, 1u);
  // The list was cleared after the expected question, so any message shown since then fails the
  // test and is printed as UTF-8.
  for (const ScriptedUserInterface::Shown& shown : ui_.shown) ADD_FAILURE() << Utf8FromCp936(shown.text);
}

// A delete ended while the Recycle Bin was taking the container: its second name is all
// that is left, or lies beside it. The catalogue's own repair finds it in the encrypted
// folder too, by the plain name it lists.
TEST_F(VaultReadersTest, TheRepairOfAnInterruptedDeleteWorksOnSealedFiles) {
  const std::string lost = Cp936("丢失") + ".dpg";
  const std::string doubled = "doubled.dpg";
  ASSERT_TRUE(WriteWholeFile(vault_, "Data\\" + lost, "lost container").ok());
  ASSERT_TRUE(WriteWholeFile(vault_, "Data\\" + doubled, "doubled container").ok());
  // PhysicalPathOf gives the sealed name on the disk, which only the vault maps back to the plain
  // name.
  const std::string lostPhysical = *vault_.PhysicalPathOf("Data\\" + lost);
  const std::string doubledPhysical = *vault_.PhysicalPathOf("Data\\" + doubled);
  // What the platform's bin had done when the process ended: the second name made, and
  // for one of them the container's own name not yet let go of.
  ASSERT_TRUE(platform_.Move(lostPhysical, lostPhysical + ".recycling").ok());
  // link is a POSIX call that bypasses platform_, so the backslashes are replaced by hand.
  auto slashed = [](std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  };
  // A hard link keeps the container under its own name with the second name beside it. This is the
  // doubled case, unlike the plain move above.
  ASSERT_EQ(link(slashed(doubledPhysical).c_str(), slashed(doubledPhysical + ".recycling").c_str()), 0);

  std::unique_ptr<VaultFileAccess> next = NextStart();
  // Listed through the vault, the names come back plain and sorted bytewise. The code page 936
  // name starts with a high byte, so it sorts after "doubled".
  EXPECT_EQ(ListedNames(*next, "Data\\*.recycling"), (Names{"doubled.dpg.recycling", lost + ".recycling"}));
  ScriptedUserInterface quiet;
  RecyclingRepair repair = RepairInterruptedRecycling(*next, quiet);
  // The container that kept only its second name is put back under its first. For the doubled one,
  // only the extra name is removed.
  EXPECT_EQ(repair.putBack, (Names{Cp936("丢失") + ".dpg"}));
  EXPECT_EQ(repair.removed, (Names{"doubled.dpg.recycling"}));
  EXPECT_TRUE(repair.notPutBack.empty());
  EXPECT_EQ(ReadWholeFile(*next, "Data\\" + lost), "lost container");
  EXPECT_EQ(ReadWholeFile(*next, "Data\\" + doubled), "doubled container");
  // A folder is listed with "\" after it, so "." and ".." appear here as folders.
  EXPECT_EQ(ListedNames(*next, "Data\\*"), (Names{"..\\", ".\\", "doubled.dpg", lost}));
  // Checked on the platform itself: the second physical name is gone from the disk.
  EXPECT_FALSE(platform_.Exists(doubledPhysical + ".recycling"));
}

}  // namespace
}  // namespace folvane
