/*
 * Checks on the real system file access that converting an archive folder between plain and
 * encrypted keeps its contents whole. The fixture makes fresh data keys and a header wrapped under
 * a password and a new recovery code, and writes a small plain archive with staggered write times.
 * It reads the archive back either as plain files or through an unlocked vault, so both states
 * compare as one tree tagged with how it was read. Each test converts, then checks the tree and
 * that only one folder starting with Data is left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "system/codepage.h"
#include "tests/support/archive_tree.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/step_fault_file_access.h"
#include "vault/conversion.h"
#include "vault/key_header.h"
#include "vault/recovery_code.h"
#include "vault/vault_file_access.h"

// The conversion on the Windows file functions and CNG: folders renamed while the
// program has just read them, sealed files timed through their physical names, Chinese
// names in code page 936.
namespace folvane {
namespace {

class ConversionOnWindows : public testing::Test {
 protected:
  // Every test encrypts to this one target; a failed assert here ends the test before its body
  // runs.
  void SetUp() override {
    std::optional<std::string> code = NewRecoveryCode();
    // Both the code and the keys must exist before wrapping, since the next line dereferences the
    // code.
    ASSERT_TRUE(code && MakeDataKeys(target_.keys));
    // Only 1000 derivation rounds, which keeps each of the many conversions quick.
    ASSERT_TRUE(WrapKeys(target_.keys, "password", *code, target_.header, 1000));
    target_.kind = ConversionTarget::Kind::Encrypted;
  }

  void WritePlainArchive() {
    // Removes whatever an earlier round left, so this can be called again inside a loop.
    files_.RemoveTree("Data");
    ASSERT_TRUE(files_.CreateFolder("Data"));
    ASSERT_TRUE(files_.CreateFolder("Data\\History"));
    // 3 * 2^20 / 2 = 1,572,864 bytes of one letter, so one file is far larger than the others.
    std::string big(3 * (1 << 20) / 2, 'b');
    // The pre-increment below gives the first file base + 10,000,000 and the fourth base +
    // 40,000,000, so every file has a time of its own and a lost time shows in the compared tree.
    FileTime time = 0x01D9'1234'5678'0000;
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {Cp936("旅行") + ".dpg", big}, {"a.dpg", "a"}, {"Pass", "password"}, {"History\\Index.dat", "index"}}) {
      FileResult<std::unique_ptr<File>> created = files_.CreateForWriting("Data\\" + name);
      ASSERT_TRUE(created.ok()) << name;
      ASSERT_TRUE(created.value()->Write(bytes.data(), bytes.size()).ok());
      ASSERT_TRUE(created.value()->Close().ok());
      // Set after Close, so that writing the bytes cannot move the time afterwards.
      ASSERT_TRUE(files_.SetLastWriteTime("Data\\" + name, time += 10'000'000).ok());
    }
  }

  // The tag keeps a plain tree from ever equalling an encrypted one with the same files, and a
  // vault that will not unlock gives a one-entry tree that matches neither expected state.
  ArchiveTree Read() {
    if (!IsEncryptedArchive(files_, "Data")) {
      ArchiveTree tree = ArchiveTreeOf(files_, "Data");
      tree["(read)"] = "plain";
      return tree;
    }
    VaultFileAccess vault(files_, "Data");
    NoProgress unwatched;
    if (!vault.Unlock(target_.keys, unwatched).ok()) return {{"(read)", "not unlocked"}};
    ArchiveTree tree = ArchiveTreeOf(vault, "Data");
    tree["(read)"] = "encrypted";
    return tree;
  }

  // Sorted, so that leftover work folders such as Data-converting show up beside Data and the
  // comparison does not depend on listing order.
  std::vector<std::string> ArchiveFolders() {
    std::vector<std::string> names;
    for (const FolderItem& item : files_.List("*")) {
      if (item.folder && item.name.starts_with("Data")) names.push_back(item.name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared first, so it is built before the other members and destroyed after them.
  ScratchFolder scratch_;
  FileAccess& files_ = SystemFileAccess();
  ConversionTarget target_;
};

// There and back: no plain name on the disk while encrypted, every file, folder and time
// as it was when plain again, the password left behind.
TEST_F(ConversionOnWindows, EncryptsAndDecryptsWithEveryNameHiddenMeanwhile) {
  WritePlainArchive();
  ArchiveTree plain = ArchiveTreeOf(files_, "Data");
  // Encryption does not carry the password file over, so the expected tree leaves it out.
  plain.erase("Pass");
  NoProgress unwatched;
  ConversionResult encrypted = ConvertArchive(files_, files_, "Data", target_, unwatched);
  ASSERT_TRUE(encrypted.status.ok()) << encrypted.failedPath << " " << encrypted.status.error().code;
  // Each entry left must be a sealed file, a key header or a names index, and never a folder, so
  // History and every plain name are gone.
  for (const FolderItem& item : files_.List("Data\\*")) {
    if (item.name == "." || item.name == "..") continue;
    bool own = item.name.ends_with(kSealedExtension) || item.name == kKeyHeaderName ||
               item.name == kSecondKeyHeaderName || item.name == kNamesIndexName || item.name == kSecondNamesIndexName;
    EXPECT_TRUE(own && !item.folder) << item.name;
  }
  {
    VaultFileAccess vault(files_, "Data");
    ASSERT_TRUE(vault.Unlock(target_.keys, unwatched).ok());
    EXPECT_EQ(ArchiveTreeOf(vault, "Data"), plain);
    // Reads through the vault and writes plainly; a default-built target asks for the plain form.
    ConversionResult decrypted = ConvertArchive(vault, files_, "Data", ConversionTarget{}, unwatched);
    ASSERT_TRUE(decrypted.status.ok()) << decrypted.failedPath << " " << decrypted.status.error().code;
  }
  EXPECT_EQ(ArchiveTreeOf(files_, "Data"), plain);
  EXPECT_EQ(ArchiveFolders(), std::vector<std::string>{"Data"});
}

// Every step of encrypting fails in turn, and in turn is the last before the program is
// killed: after the next start's repair the archive is the plain one or the encrypted
// one, whole.
TEST_F(ConversionOnWindows, AFaultOrAKillAtEveryStepLeavesOneWholeArchive) {
  WritePlainArchive();
  // The two allowed end states: the plain tree, and below it the encrypted tree from a clean run.
  ArchiveTree before = Read();
  StepFaultFileAccess faulty(files_);
  NoProgress unwatched;
  // With nothing armed this run only counts and logs the steps that are later failed one by one.
  ASSERT_TRUE(ConvertArchive(faulty, faulty, "Data", target_, unwatched).status.ok());
  ArchiveTree after = Read();
  ASSERT_EQ(after.at("(read)"), "encrypted");
  // One entry fewer than before, the password file, since both trees carry the (read) tag.
  ASSERT_EQ(after.size() + 1, before.size()) << "all but the password";
  int steps = faulty.Steps();
  // Each step from 1 to the counted total is failed, then stopped after, giving 2 × steps
  // conversions.
  for (bool killed : {false, true}) {
    for (int n = 1; n <= steps; ++n) {
      // Each round starts from the same plain state with no work folders from the last round.
      files_.RemoveTree("Data-converting");
      files_.RemoveTree("Data-unconverted");
      WritePlainArchive();
      killed ? faulty.StopAfter(n) : faulty.FailAt(n);
      ConversionResult result = ConvertArchive(faulty, faulty, "Data", target_, unwatched);
      std::string step =
          (killed ? "killed after step " : "fault at step ") + std::to_string(n) + " (" + faulty.Log()[n - 1] + ")";
      faulty.Disarm();
      // Repair runs on the system access, as the next start of the program would.
      FinishInterruptedConversion(files_, "Data");
      ArchiveTree now = Read();
      EXPECT_TRUE(now == before || now == after) << step;
      // A run that reported success must have reached the encrypted state, not left the plain one.
      if (result.status.ok()) {
        EXPECT_EQ(now, after) << step;
      }
      EXPECT_EQ(ArchiveFolders(), std::vector<std::string>{"Data"}) << step;
    }
  }
}

}  // namespace
}  // namespace folvane
