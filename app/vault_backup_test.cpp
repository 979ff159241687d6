#include "app/vault_backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "addressbook/address_book_file.h"
#include "backup/data_verification.h"
#include "entry/entry_package.h"
#include "system/codepage.h"
#include "system/owner_stamp.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/slash_file_access.h"
#include "tests/support/vault_files.h"
#include "vault/key_header.h"
#include "vault/recovery_code.h"

// The commands of the whole archive on an encrypted archive: what a backup holds, what
// a restore gives back, what the verification names.
namespace folvane {
namespace {

const BackgroundJob::Progress kGoOn = [](std::uint64_t, std::uint64_t) { return true; };

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// An encrypted archive of one entry and an address book of two, written through the
// vault as the program writes them.
class VaultBackupTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir("Data", 0777), 0);
    KeyHeader header;
    std::optional<std::string> code = NewRecoveryCode();
    ASSERT_TRUE(code);
    ASSERT_TRUE(WrapKeys(keys_, "secret", *code, header, 1000));
    ASSERT_TRUE(WriteKeyHeaders(slash_, "Data", header).ok());
    NoProgress progress;
    ASSERT_TRUE(vault_.Unlock(keys_, progress).ok());
    std::ofstream("note.txt", std::ios::binary) << "the stored words";
    ScriptedUserInterface quiet;
    auto entry = EntryPackage::OpenEntry("diary", vault_, quiet);
    ASSERT_TRUE(entry->AddFile(folder_.Path() + "/note.txt"));
    entry.reset();
    const std::string book = EncodeAddressBook({NewContact("Zhang"), NewContact("Li")}, MakeOwnerStamp());
    ASSERT_TRUE(WriteWholeFile(vault_, kAddressBookFile, book).ok());
  }

  // The entry's files as a fresh run reads them through its vault.
  std::vector<std::string> FilesOfEntry(FileAccess& files) {
    ScriptedUserInterface quiet;
    EntryPackage entry("diary", files, quiet);
    std::vector<std::string> names;
    for (int i = 0; i < entry.FileCount(); ++i) names.push_back(entry.FileName(i));
    return names;
  }

  std::string Backup() const { return folder_.Path() + "/b.zip"; }

  NativeProgramFolder folder_{"vault-backup"};
  SlashFileAccess slash_;
  DataKeys keys_ = TestVaultKeys();
  VaultFileAccess vault_{slash_, "Data"};
  BackupOperations operations_ = VaultBackupOperations(vault_);
};

// The backup holds the sealed files, the key header and the index as they lie: nothing
// of the entry, its name or its file is in the clear in it. It checks whole with the
// counts of the address book, and its restore reads again with the same keys.
TEST_F(VaultBackupTest, ABackupHoldsTheSealedFilesAsTheyLieAndRestoresThem) {
  BackupOperations::Written written = operations_.backUp(Backup(), false, kGoOn);
  ASSERT_EQ(written.outcome, BackupOperations::Written::Outcome::Written) << written.reason;
  const std::string zip = ReadBytes(Backup());
  for (const char* own : {kKeyHeaderName, kSecondKeyHeaderName, kNamesIndexName, kSecondNamesIndexName}) {
    EXPECT_NE(zip.find(own), std::string::npos) << own;
  }
  const std::string physical = *vault_.PhysicalPathOf("Data\\diary.dpg");
  EXPECT_NE(zip.find(physical.substr(physical.find('\\') + 1)), std::string::npos);
  for (const char* plain : {"the stored words", "diary", "note.txt", ".dpg", "AddresList", "Zhang"}) {
    EXPECT_EQ(zip.find(plain), std::string::npos) << plain;
  }
  BackupOperations::Checked checked = operations_.check(Backup(), kGoOn);
  EXPECT_TRUE(checked.whole);
  EXPECT_TRUE(checked.encrypted);
  EXPECT_EQ(checked.entries, 0u) << "the sealed files say nothing of what they are";
  EXPECT_EQ(checked.contacts, 2u);

  BackupOperations::Restored restored = operations_.restore(Backup(), kGoOn);
  ASSERT_TRUE(restored.restored) << restored.reason;
  VaultFileAccess again(slash_, "Data");
  NoProgress progress;
  ASSERT_TRUE(again.Unlock(keys_, progress).ok());
  EXPECT_EQ(FilesOfEntry(again), std::vector<std::string>{"note.txt"});
  EXPECT_TRUE(again.DamagedAtUnlock().empty());
}

// One flipped byte in the entry's sealed file: the verification, which reads through
// the vault, names the entry by its own name, and nothing else.
TEST_F(VaultBackupTest, TheVerificationNamesASealedFileThatFailsItsCheckByItsPlainName) {
  BackupOperations::Verified whole = operations_.verify(kGoOn);
  EXPECT_TRUE(whole.damaged.empty());
  EXPECT_EQ(whole.filesRead, 2u);

  std::string physical = *vault_.PhysicalPathOf("Data\\diary.dpg");
  std::replace(physical.begin(), physical.end(), '\\', '/');
  std::string bytes = ReadBytes(physical);
  bytes[bytes.size() - 20] ^= 0x01;
  std::ofstream(physical, std::ios::binary) << bytes;

  BackupOperations::Verified damaged = operations_.verify(kGoOn);
  ASSERT_EQ(damaged.damaged.size(), 1u);
  EXPECT_EQ(damaged.damaged[0].name, "Data\\diary.dpg");
  EXPECT_EQ(damaged.damaged[0].problem, DescribeDamage(DataDamage::FailedCheck));
}

}  // namespace
}  // namespace folvane
