#include "app/archive_encryption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_texts.h"
#include "entry/entry_package.h"
#include "password/change_password.h"
#include "system/codepage.h"
#include "system/format.h"
#include "tests/support/faulty_file_access.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/slash_file_access.h"

namespace folvane {
namespace {

// Few rounds of the derivation: the tests are about the conversion, not its cost.
constexpr std::uint32_t kTestIterations = 1000;

// A plain archive with a password and one entry of one file, in a program folder of its
// own; the vault over it reads it as the program does.
class ArchiveEncryptionTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(slash_.CreateFolder("Data"));
    ASSERT_TRUE(SetPassword(slash_, ui_, "", "old secret", "old secret"));
    std::ofstream("note.txt", std::ios::binary) << "the stored words";
    auto entry = EntryPackage::OpenEntry("diary", slash_, ui_);
    ASSERT_TRUE(entry->AddFile(folder_.Path() + "/note.txt"));
    entry.reset();
    ui_.shown.clear();
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // The names in Data as the platform lists them.
  std::vector<std::string> Physical() {
    std::vector<std::string> names;
    for (const FolderItem& item : slash_.List("Data\\*")) {
      if (item.name != "." && item.name != "..") names.push_back(item.name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // The entry's one file as the vault reads it.
  std::vector<std::string> FilesOfEntry(FileAccess& files) {
    ScriptedUserInterface quiet;
    EntryPackage entry("diary", files, quiet);
    std::vector<std::string> names;
    for (int i = 0; i < entry.FileCount(); ++i) names.push_back(entry.FileName(i));
    return names;
  }

  // The message of text, whose "%s" holds the path that failed and the fault's reason.
  static void ExpectFailureOf(const char* text, const std::string& failure) {
    const std::string whole = Cp936(text);
    const std::size_t field = whole.find("%s");
    EXPECT_TRUE(failure.starts_with(whole.substr(0, field)) && failure.ends_with(whole.substr(field + 2))) << failure;
    EXPECT_NE(failure.find("Data"), std::string::npos) << failure;
    EXPECT_NE(failure.find("\r\nerror 28"), std::string::npos) << failure;
  }

  EncryptionOutcome Change(VaultFileAccess& vault, EncryptionChange change, std::string_view password) {
    NoProgress progress;
    return ChangeArchiveEncryption(vault, change, password, progress, kTestIterations);
  }

  NativeProgramFolder folder_{"encryption"};
  SlashFileAccess slash_;
  ScriptedUserInterface ui_;
};

TEST_F(ArchiveEncryptionTest, AnEncryptedArchiveOpensWithThePasswordAndWithTheCodeAndHoldsNoPlainFile) {
  VaultFileAccess vault(slash_, "Data");

  EncryptionOutcome outcome = Change(vault, EncryptionChange::Encrypt, "old secret");

  ASSERT_TRUE(outcome.converted);
  EXPECT_EQ(outcome.failure, "");
  ASSERT_TRUE(outcome.keys);
  EXPECT_TRUE(vault.Encrypted());
  EXPECT_FALSE(vault.Locked());
  EXPECT_EQ(FilesOfEntry(vault), std::vector<std::string>{"note.txt"});
  // Neither the entry's file nor the password file is left in the clear.
  EXPECT_EQ(Read("Data/diary.dpg"), "<missing>");
  EXPECT_EQ(Read("Data/Pass"), "<missing>");
  for (const std::string& name : Physical()) {
    EXPECT_EQ(Read("Data/" + name).find("the stored words"), std::string::npos) << name;
    EXPECT_EQ(name.find("diary"), std::string::npos) << name;
  }
  StoredKeyHeader stored = ReadKeyHeaders(slash_, "Data");
  ASSERT_EQ(stored.state, StoredKeyHeader::State::Whole);
  std::optional<DataKeys> byPassword = UnwrapWithPassword(stored.header, "old secret");
  std::optional<DataKeys> byCode = UnwrapWithRecoveryCode(stored.header, outcome.recoveryCode);
  ASSERT_TRUE(byPassword);
  ASSERT_TRUE(byCode);
  EXPECT_EQ(byPassword->id, outcome.keys->id);
  EXPECT_EQ(byCode->id, outcome.keys->id);
  // Another run of the program, unlocked by what the login unwraps, reads it alike.
  VaultFileAccess again(slash_, "Data");
  NoProgress progress;
  ASSERT_TRUE(again.Unlock(*byCode, progress).ok());
  EXPECT_EQ(FilesOfEntry(again), std::vector<std::string>{"note.txt"});
}

TEST_F(ArchiveEncryptionTest, NewKeysSealEveryFileAgainAndTheOldCodeNoLongerOpens) {
  VaultFileAccess vault(slash_, "Data");
  EncryptionOutcome first = Change(vault, EncryptionChange::Encrypt, "old secret");
  ASSERT_TRUE(first.converted);
  const std::vector<std::string> before = Physical();

  EncryptionOutcome second = Change(vault, EncryptionChange::ChangeKeys, "new secret");

  ASSERT_TRUE(second.converted);
  EXPECT_EQ(second.failure, "");
  ASSERT_TRUE(second.keys);
  EXPECT_NE(second.keys->id, first.keys->id);
  EXPECT_NE(second.recoveryCode, first.recoveryCode);
  EXPECT_EQ(FilesOfEntry(vault), std::vector<std::string>{"note.txt"});
  StoredKeyHeader stored = ReadKeyHeaders(slash_, "Data");
  EXPECT_FALSE(UnwrapWithRecoveryCode(stored.header, first.recoveryCode));
  EXPECT_FALSE(UnwrapWithPassword(stored.header, "old secret"));
  EXPECT_TRUE(UnwrapWithPassword(stored.header, "new secret"));
  EXPECT_TRUE(UnwrapWithRecoveryCode(stored.header, second.recoveryCode));
  // The sealed files' names come from the names key, which is new as well.
  for (const std::string& name : Physical()) {
    if (name.ends_with(kSealedExtension)) {
      EXPECT_EQ(std::count(before.begin(), before.end(), name), 0) << name;
    }
  }
}

TEST_F(ArchiveEncryptionTest, DecryptingGivesThePlainFilesBackWithoutAPassword) {
  const std::string plainEntry = Read("Data/diary.dpg");
  VaultFileAccess vault(slash_, "Data");
  ASSERT_TRUE(Change(vault, EncryptionChange::Encrypt, "old secret").converted);

  EncryptionOutcome outcome = Change(vault, EncryptionChange::Decrypt, "");

  ASSERT_TRUE(outcome.converted);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_EQ(outcome.recoveryCode, "");
  EXPECT_FALSE(outcome.keys);
  EXPECT_FALSE(vault.Encrypted());
  EXPECT_EQ(Physical(), std::vector<std::string>{"diary.dpg"});
  EXPECT_EQ(Read("Data/diary.dpg"), plainEntry);
  EXPECT_FALSE(IsEncryptedArchive(slash_, "Data"));
  EXPECT_EQ(FilesOfEntry(vault), std::vector<std::string>{"note.txt"});
}

// A conversion that fails at its first new file says which and why, and leaves the
// archive as it was: plain with its password, or encrypted under the keys it had.
TEST_F(ArchiveEncryptionTest, AFailedConversionNamesItsFileAndLeavesTheArchiveAsItWas) {
  FaultyFileAccess faulty(slash_);
  VaultFileAccess vault(faulty, "Data");
  const std::vector<std::string> plain = Physical();
  const std::string password = Read("Data/Pass");

  faulty.FailNth(FaultyFileAccess::Operation::Create, 1);
  EncryptionOutcome encrypt = Change(vault, EncryptionChange::Encrypt, "old secret");

  EXPECT_FALSE(encrypt.converted);
  EXPECT_FALSE(encrypt.keys);
  EXPECT_EQ(encrypt.recoveryCode, "");
  ExpectFailureOf(app_texts::kEncryptionFailed, encrypt.failure);
  EXPECT_FALSE(vault.Encrypted());
  EXPECT_EQ(Physical(), plain);
  EXPECT_EQ(Read("Data/Pass"), password);
  EXPECT_TRUE(SetPassword(slash_, ui_, "old secret", "old secret", "old secret")) << "the old password still holds";

  faulty.FailNth(FaultyFileAccess::Operation::None, 0);
  EncryptionOutcome encrypted = Change(vault, EncryptionChange::Encrypt, "old secret");
  ASSERT_TRUE(encrypted.converted);
  const std::vector<std::string> sealed = Physical();
  for (EncryptionChange change : {EncryptionChange::ChangeKeys, EncryptionChange::Decrypt}) {
    faulty.FailNth(FaultyFileAccess::Operation::Create, 1);
    EncryptionOutcome failed = Change(vault, change, "new secret");
    EXPECT_FALSE(failed.converted);
    ExpectFailureOf(change == EncryptionChange::Decrypt ? app_texts::kDecryptionFailed : app_texts::kKeyChangeFailed,
                    failed.failure);
    EXPECT_TRUE(vault.Encrypted());
    EXPECT_EQ(vault.UnlockedKeyId(), encrypted.keys->id);
    EXPECT_EQ(Physical(), sealed);
    EXPECT_EQ(FilesOfEntry(vault), std::vector<std::string>{"note.txt"});
  }
}

}  // namespace
}  // namespace folvane
