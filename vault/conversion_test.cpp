#include "vault/conversion.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "system/codepage.h"
#include "system/crypto.h"
#include "system/disk_full.h"
#include "tests/support/archive_tree.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/slash_file_access.h"
#include "tests/support/step_fault_file_access.h"
#include "vault/key_header.h"
#include "vault/recovery_code.h"
#include "vault/sealed_file.h"
#include "vault/vault_file_access.h"

namespace folvane {
namespace {

testing::AssertionResult Succeeded(const ConversionResult& result) {
  if (result.status.ok() && !result.cancelled) return testing::AssertionSuccess();
  return testing::AssertionFailure() << (result.cancelled ? "cancelled" : "failed") << " at " << result.failedPath
                                     << " with error " << result.status.error().code;
}

ArchiveTree Without(ArchiveTree tree, const std::string& name) {
  tree.erase(name);
  return tree;
}

// The folders of the program folder that a conversion may leave: only Data, at the end.
std::vector<std::string> ArchiveFolders(FileAccess& files) {
  std::vector<std::string> names;
  for (const FolderItem& item : files.List("*")) {
    if (item.folder && item.name.starts_with("Data")) names.push_back(item.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct RecordedProgress final : Progress {
  void Advance(std::uint64_t done, std::uint64_t total) override {
    steps.push_back({done, total});
    if (cancelAfter && steps.size() >= cancelAfter) cancelled = true;
  }
  bool Cancelled() override { return cancelled; }
  void Finished() override { finished = true; }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
  std::size_t cancelAfter = 0;
  bool cancelled = false;
  bool finished = false;
};

// The free space the platform reports, as a test sets it.
class SetFreeSpace final : public ForwardingFileAccess {
 public:
  SetFreeSpace(FileAccess& real, std::uint64_t free) : ForwardingFileAccess(real), free_(free) {}
  FileResult<std::uint64_t> FreeSpace(const std::string&) override { return free_; }

 private:
  std::uint64_t free_;
};

class ConversionTest : public testing::Test {
 protected:
  // An archive of every kind of thing Data holds: a container with a Chinese name and
  // more than one copy buffer of bytes, an empty file, the version store's nested
  // folders with an empty one, the stored password; each file with a time of its own.
  void WritePlainArchive(const std::string& folder) {
    ASSERT_TRUE(platform_.CreateFolder(folder));
    for (const char* sub : {"History", "History\\blobs", "History\\blobs\\ab", "History\\empty"}) {
      ASSERT_TRUE(platform_.CreateFolder(folder + "\\" + sub));
    }
    FileTime time = 0x01D9'1234'5678'0000;
    for (const auto& [name, bytes] : PlainFiles()) {
      WriteFile(folder + "\\" + name, bytes);
      ASSERT_TRUE(platform_.SetLastWriteTime(folder + "\\" + name, time += 10'000'000).ok());
    }
  }

  static std::vector<std::pair<std::string, std::string>> PlainFiles() {
    std::string big((1 << 20) + 4097, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
    return {
        {"a.dpg", "small container"},
        {Cp936("旅行") + ".dpg", big},
        {"Events.dat", "events"},
        {"empty.dat", ""},
        {"Pass", "stored password"},
        {"History\\Index.dat", "index"},
        {"History\\blobs\\ab\\abcdef", "blob"},
    };
  }

  void WriteFile(const std::string& path, const std::string& bytes) {
    FileResult<std::unique_ptr<File>> created = platform_.CreateForWriting(path);
    ASSERT_TRUE(created.ok()) << path;
    ASSERT_TRUE(created.value()->Write(bytes.data(), bytes.size()).ok());
    ASSERT_TRUE(created.value()->Close().ok());
  }

  // Puts the archive of the test in place again, with nothing beside it.
  void PutBack(const std::string& saved) {
    ASSERT_EQ(std::system(("rm -rf Data Data-converting Data-unconverted && cp -a '" + saved + "' Data").c_str()), 0);
  }

  // The archive in Data as the program reads it: through the platform while it is plain,
  // else through a vault unlocked with whichever of the test's keys its header holds.
  // How it was read is part of what it reads.
  ArchiveTree ArchiveAsRead(const std::vector<const ConversionTarget*>& keys) {
    if (!IsEncryptedArchive(platform_, "Data")) {
      ArchiveTree tree = ArchiveTreeOf(platform_, "Data");
      tree["(read)"] = "plain";
      return tree;
    }
    StoredKeyHeader stored = ReadKeyHeaders(platform_, "Data");
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (stored.state != StoredKeyHeader::State::Whole || stored.header.keyId != keys[i]->keys.id) continue;
      VaultFileAccess vault(platform_, "Data");
      NoProgress unwatched;
      if (!vault.Unlock(keys[i]->keys, unwatched).ok()) return {{"(read)", "not unlocked"}};
      ArchiveTree tree = ArchiveTreeOf(vault, "Data");
      tree["(read)"] = "keys " + std::to_string(i);
      return tree;
    }
    return {{"(read)", "no header of the test's keys"}};
  }

  void WriteEncryptedArchive(const ConversionTarget& target) {
    WritePlainArchive("Data");
    NoProgress unwatched;
    ASSERT_TRUE(Succeeded(ConvertArchive(platform_, platform_, "Data", target, unwatched)));
  }

  NativeProgramFolder folder_{"conversion"};
  SlashFileAccess platform_;
};

ConversionTarget PlainTarget() { return ConversionTarget{}; }

// New keys under a header whose derivation is cheap: the conversion never derives.
ConversionTarget EncryptedTarget(const std::string& password) {
  ConversionTarget target;
  target.kind = ConversionTarget::Kind::Encrypted;
  std::optional<std::string> code = NewRecoveryCode();
  EXPECT_TRUE(code && MakeDataKeys(target.keys));
  EXPECT_TRUE(WrapKeys(target.keys, password, *code, target.header, 1000));
  return target;
}

TEST(RepairOfConversion, RollsBackBeforeTheSwapAndCompletesAfterItsFirstRename) {
  struct Case {
    ConversionFolders present;
    ConversionRepair repair;
  } cases[] = {
      // {archive, converting, unconverted} -> {move converting in, move unconverted back,
      //                                       remove converting, remove unconverted}
      {{false, false, false}, {false, false, false, false}},
      {{true, false, false}, {false, false, false, false}},
      // Cut off while the new archive was written: it may be incomplete.
      {{true, true, false}, {false, false, true, false}},
      // Cut off after the swap, before the old archive was gone.
      {{true, false, true}, {false, false, false, true}},
      {{true, true, true}, {false, false, true, true}},
      // Between the two renames: the new archive was whole before the first.
      {{false, true, true}, {true, false, false, true}},
      // The old archive aside and nothing else: it is all there is.
      {{false, false, true}, {false, true, false, false}},
      // Nothing this program leaves: kept for whoever made it.
      {{false, true, false}, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RepairOfConversion(c.present), c.repair)
        << c.present.archive << c.present.converting << c.present.unconverted;
  }
}

TEST_F(ConversionTest, APlainTargetGetsEveryFileAndFolderWithItsTimeButThePassword) {
  WritePlainArchive("Data");
  ArchiveTree before = ArchiveTreeOf(platform_, "Data");
  ASSERT_EQ(before.count("Pass"), 1u);
  RecordedProgress progress;
  ASSERT_TRUE(Succeeded(ConvertArchive(platform_, platform_, "Data", PlainTarget(), progress)));
  EXPECT_EQ(ArchiveTreeOf(platform_, "Data"), Without(before, "Pass"));
  EXPECT_EQ(ArchiveFolders(platform_), std::vector<std::string>{"Data"});

  // By bytes, never backwards, ending at the whole (the password's bytes not counted).
  std::uint64_t total = 0;
  for (const auto& [name, bytes] : PlainFiles()) total += name == "Pass" ? 0 : bytes.size();
  ASSERT_FALSE(progress.steps.empty());
  EXPECT_TRUE(std::is_sorted(progress.steps.begin(), progress.steps.end()));
  EXPECT_EQ(progress.steps.back(), std::make_pair(total, total));
  EXPECT_TRUE(progress.finished);
}

TEST_F(ConversionTest, AStaleConvertingFolderIsRemovedFirst) {
  WritePlainArchive("Data");
  ArchiveTree before = ArchiveTreeOf(platform_, "Data");
  ASSERT_TRUE(platform_.CreateFolder("Data-converting"));
  WriteFile("Data-converting\\stale.dpg", "of an earlier conversion");
  NoProgress unwatched;
  ASSERT_TRUE(Succeeded(ConvertArchive(platform_, platform_, "Data", PlainTarget(), unwatched)));
  EXPECT_EQ(ArchiveTreeOf(platform_, "Data"), Without(before, "Pass"));
  EXPECT_EQ(ArchiveFolders(platform_), std::vector<std::string>{"Data"});
}

// A link in the archive is not the archive's: the new one leaves it out, and what it
// points to stays untouched when the old archive goes.
TEST_F(ConversionTest, ALinkIsNeitherFollowedNorCopied) {
  WritePlainArchive("Data");
  ArchiveTree before = ArchiveTreeOf(platform_, "Data");
  ASSERT_TRUE(platform_.CreateFolder("Outside"));
  WriteFile("Outside\\precious.txt", "not the archive's");
  ASSERT_EQ(symlink((folder_.Path() + "/Outside").c_str(), "Data/linked"), 0);
  NoProgress unwatched;
  ASSERT_TRUE(Succeeded(ConvertArchive(platform_, platform_, "Data", PlainTarget(), unwatched)));
  EXPECT_EQ(ArchiveTreeOf(platform_, "Data"), Without(before, "Pass"));
  EXPECT_EQ(ArchiveTreeOf(platform_, "Outside").size(), 1u);
  EXPECT_TRUE(platform_.Exists("Outside\\precious.txt"));
}

// The check comes before the first byte: too little room refuses with the platform's
// "disk full", and nothing is written.
TEST_F(ConversionTest, TooLittleFreeSpaceRefusesBeforeAnythingIsWritten) {
  WritePlainArchive("Data");
  ArchiveTree before = ArchiveTreeOf(platform_, "Data");
  std::uint64_t plainBytes = 0;
  for (const auto& [name, bytes] : PlainFiles()) plainBytes += bytes.size();
  // Room for the bare bytes is still too little: the copy needs its margin.
  for (std::uint64_t free : {std::uint64_t{0}, plainBytes}) {
    SetFreeSpace tight(platform_, free);
    NoProgress unwatched;
    ConversionResult result = ConvertArchive(platform_, tight, "Data", PlainTarget(), unwatched);
    ASSERT_FALSE(result.status.ok()) << free;
    EXPECT_EQ(result.status.error().code, DiskFullError().code) << free;
    EXPECT_EQ(ArchiveTreeOf(platform_, "Data"), before) << free;
    EXPECT_EQ(ArchiveFolders(platform_), std::vector<std::string>{"Data"}) << free;
  }
  SetFreeSpace roomy(platform_, std::uint64_t{1} << 40);
  NoProgress unwatched;
  EXPECT_TRUE(Succeeded(ConvertArchive(platform_, roomy, "Data", PlainTarget(), unwatched)));
}

TEST_F(ConversionTest, ACancelBetweenFilesLeavesTheOldArchiveAsItWas) {
  WritePlainArchive("Data");
  ArchiveTree before = ArchiveTreeOf(platform_, "Data");
  RecordedProgress progress;
  progress.cancelAfter = 1;
  ConversionResult result = ConvertArchive(platform_, platform_, "Data", PlainTarget(), progress);
  EXPECT_TRUE(result.cancelled);
  EXPECT_EQ(ArchiveTreeOf(platform_, "Data"), before);
  EXPECT_EQ(ArchiveFolders(platform_), std::vector<std::string>{"Data"});
  EXPECT_TRUE(progress.finished);
}

// One conversion of the fault table: how its archive is made, how it is converted, and
// how the folder reads afterwards (through the platform or a vault with the right keys).
struct FaultCase {
  std::string name;
  std::function<void()> makeArchive;
  std::function<ConversionResult(FileAccess& platform)> convert;
  std::function<ArchiveTree()> read;
};

class ConversionFaultTest : public ConversionTest {
 protected:
  // Every step of the conversion fails in turn, and in turn is the last the program did
  // before it was killed; after the next start's repair the archive reads either as it
  // was or as converted, name for name and byte for byte, with nothing beside it. A
  // conversion that says it succeeded has converted.
  void ExpectBeforeOrAfterAtEveryStep(const FaultCase& c) {
    c.makeArchive();
    ASSERT_EQ(std::system("cp -a Data Saved"), 0);
    ArchiveTree before = c.read();
    StepFaultFileAccess faulty(platform_);
    ASSERT_TRUE(c.convert(faulty).status.ok());
    ArchiveTree after = c.read();
    ASSERT_NE(before, after);
    int steps = faulty.Steps();
    ASSERT_GT(steps, 0);

    for (bool killed : {false, true}) {
      for (int n = 1; n <= steps; ++n) {
        PutBack("Saved");
        killed ? faulty.StopAfter(n) : faulty.FailAt(n);
        ConversionResult result = c.convert(faulty);
        std::string step = c.name + (killed ? ": killed after step " : ": fault at step ") + std::to_string(n) + " (" +
                           faulty.Log()[n - 1] + ")";
        FinishInterruptedConversion(platform_, "Data");
        ArchiveTree now = c.read();
        EXPECT_TRUE(now == before || now == after) << step;
        if (result.status.ok()) {
          EXPECT_EQ(now, after) << step;
        }
        EXPECT_EQ(ArchiveFolders(platform_), std::vector<std::string>{"Data"}) << step;
      }
    }
    faulty.Disarm();
  }
};

TEST_F(ConversionFaultTest, PlainToPlain) {
  ExpectBeforeOrAfterAtEveryStep({
      "plain to plain",
      [&] { WritePlainArchive("Data"); },
      [&](FileAccess& platform) {
        NoProgress unwatched;
        return ConvertArchive(platform, platform, "Data", PlainTarget(), unwatched);
      },
      [&] { return ArchiveTreeOf(platform_, "Data"); },
  });
}

// Decrypts Data under target's keys: the vault over the platform that writes, so that
// whatever it writes of its own is a step too.
ConversionResult Decrypted(FileAccess& platform, const ConversionTarget& keys, const ConversionTarget& target) {
  VaultFileAccess vault(platform, "Data");
  NoProgress unwatched;
  FileStatus unlocked = vault.Unlock(keys.keys, unwatched);
  if (!unlocked.ok()) return ConversionResult{unlocked, "Data", false};
  return ConvertArchive(vault, platform, "Data", target, unwatched);
}

TEST_F(ConversionFaultTest, PlainToEncrypted) {
  ConversionTarget target = EncryptedTarget("new");
  ExpectBeforeOrAfterAtEveryStep({
      "plain to encrypted",
      [&] { WritePlainArchive("Data"); },
      [&](FileAccess& platform) {
        NoProgress unwatched;
        return ConvertArchive(platform, platform, "Data", target, unwatched);
      },
      [&] { return ArchiveAsRead({&target}); },
  });
}

TEST_F(ConversionFaultTest, EncryptedToPlain) {
  ConversionTarget old = EncryptedTarget("old");
  ExpectBeforeOrAfterAtEveryStep({
      "encrypted to plain",
      [&] { WriteEncryptedArchive(old); },
      [&](FileAccess& platform) { return Decrypted(platform, old, PlainTarget()); },
      [&] { return ArchiveAsRead({&old}); },
  });
}

TEST_F(ConversionFaultTest, EncryptedToNewKeys) {
  ConversionTarget old = EncryptedTarget("old");
  ConversionTarget renewed = EncryptedTarget("new");
  ExpectBeforeOrAfterAtEveryStep({
      "encrypted to new keys",
      [&] { WriteEncryptedArchive(old); },
      [&](FileAccess& platform) { return Decrypted(platform, old, renewed); },
      [&] {
        return ArchiveAsRead({&old, &renewed});
      },
  });
}

// Each way there and back gives the same files, folders and times; the password stays
// behind in the plain archive it protected.
TEST_F(ConversionTest, EncryptingAndDecryptingGiveBackEveryFileFolderAndTime) {
  WritePlainArchive("Data");
  ArchiveTree plain = Without(ArchiveTreeOf(platform_, "Data"), "Pass");
  ConversionTarget first = EncryptedTarget("first");
  ConversionTarget second = EncryptedTarget("second");
  NoProgress unwatched;
  ASSERT_TRUE(Succeeded(ConvertArchive(platform_, platform_, "Data", first, unwatched)));
  EXPECT_FALSE(platform_.Exists("Data\\Pass"));
  {
    VaultFileAccess vault(platform_, "Data");
    ASSERT_TRUE(vault.Unlock(first.keys, unwatched).ok());
    EXPECT_EQ(ArchiveTreeOf(vault, "Data"), plain);
  }
  ASSERT_TRUE(Succeeded(Decrypted(platform_, first, second)));
  {
    VaultFileAccess vault(platform_, "Data");
    ASSERT_TRUE(vault.Unlock(second.keys, unwatched).ok());
    EXPECT_EQ(ArchiveTreeOf(vault, "Data"), plain);
  }
  ASSERT_TRUE(Succeeded(Decrypted(platform_, second, PlainTarget())));
  EXPECT_FALSE(IsEncryptedArchive(platform_, "Data"));
  EXPECT_EQ(ArchiveTreeOf(platform_, "Data"), plain);
  EXPECT_EQ(ArchiveFolders(platform_), std::vector<std::string>{"Data"});
}

// Encrypting counts the sealed sizes: the least free space that lets a plain copy of the
// archive begin is too little for sealing it.
TEST_F(ConversionTest, EncryptingNeedsRoomForTheSealedFiles) {
  WritePlainArchive("Data");
  ArchiveTree before = ArchiveTreeOf(platform_, "Data");
  // Cancelled at once, a conversion that passed the check writes nothing either.
  auto refused = [&](const ConversionTarget& target, std::uint64_t free) {
    SetFreeSpace space(platform_, free);
    RecordedProgress cancelling;
    cancelling.cancelled = true;
    ConversionResult result = ConvertArchive(platform_, space, "Data", target, cancelling);
    EXPECT_NE(result.status.ok(), !result.cancelled) << free;
    if (!result.status.ok()) {
      EXPECT_EQ(result.status.error().code, DiskFullError().code) << free;
    }
    return !result.cancelled;
  };
  std::uint64_t low = 0, high = std::uint64_t{1} << 40;
  ASSERT_TRUE(refused(PlainTarget(), low));
  ASSERT_FALSE(refused(PlainTarget(), high));
  while (high - low > 1) {
    std::uint64_t middle = low + (high - low) / 2;
    (refused(PlainTarget(), middle) ? low : high) = middle;
  }
  EXPECT_TRUE(refused(EncryptedTarget("new"), high));
  EXPECT_EQ(ArchiveTreeOf(platform_, "Data"), before);
  EXPECT_EQ(ArchiveFolders(platform_), std::vector<std::string>{"Data"});
}

class TakeInTest : public ConversionTest {
 protected:
  void SetUp() override {
    WriteEncryptedArchive(keys_);
    NoProgress unwatched;
    VaultFileAccess vault(platform_, "Data");
    ASSERT_TRUE(vault.Unlock(keys_.keys, unwatched).ok());
    FileResult<std::unique_ptr<File>> second = vault.CreateForWriting("Data\\a (2).dpg");
    ASSERT_TRUE(second.ok());
    ASSERT_TRUE(second.value()->Write("second", 6).ok());
    ASSERT_TRUE(second.value()->Close().ok());
  }

  ArchiveTree Sealed() {
    VaultFileAccess vault(platform_, "Data");
    NoProgress unwatched;
    EXPECT_TRUE(vault.Unlock(keys_.keys, unwatched).ok());
    return ArchiveTreeOf(vault, "Data");
  }

  // Plain files as a user copies them in: one whose name the archive holds twice over,
  // one of its own in capitals, and what is no container.
  void CopyInPlainFiles() {
    WriteFile("Data\\a.dpg", "exported a");
    ASSERT_TRUE(platform_.SetLastWriteTime("Data\\a.dpg", 0x01DA'0000'0000'0000).ok());
    WriteFile("Data\\B.DPG", "exported b");
    WriteFile("Data\\notes.txt", "not a container");
    ASSERT_TRUE(platform_.CreateFolder("Data\\folder.dpg"));
  }

  ConversionTarget keys_ = EncryptedTarget("password");
};

TEST_F(TakeInTest, PlainContainersAreSealedInUnderAFreeNameAndOnlyThenRemoved) {
  ArchiveTree sealedBefore = Sealed();
  CopyInPlainFiles();
  ArchiveTree plain = ArchiveTreeOf(platform_, "Data");
  VaultFileAccess vault(platform_, "Data");
  NoProgress unwatched;
  ASSERT_TRUE(vault.Unlock(keys_.keys, unwatched).ok());

  std::vector<std::string> taken = TakeInPlainFiles(vault, platform_, "Data");
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken, (std::vector<std::string>{"B.DPG", "a (3).dpg"}));
  ArchiveTree expected = sealedBefore;
  expected["a (3).dpg"] = plain["a.dpg"];
  expected["B.DPG"] = plain["B.DPG"];
  ArchiveTree sealed = Sealed();
  for (const char* kept : {"notes.txt", "folder.dpg"}) sealed.erase(kept);
  EXPECT_EQ(sealed, expected);
  EXPECT_FALSE(platform_.Exists("Data\\a.dpg"));
  EXPECT_FALSE(platform_.Exists("Data\\B.DPG"));
  EXPECT_TRUE(platform_.Exists("Data\\notes.txt"));
  EXPECT_TRUE(platform_.Exists("Data\\folder.dpg"));
  // Nothing is left to take in at the next start.
  EXPECT_TRUE(TakeInPlainFiles(vault, platform_, "Data").empty());
}

// Whichever step fails, a container is either taken in whole and its plain file gone, or
// not taken in at all and its plain file where it was: never both, never neither.
TEST_F(TakeInTest, AFailureAtAnyStepKeepsThePlainFileOfWhatWasNotTakenIn) {
  WriteFile("Data\\c.dpg", "exported c");
  ArchiveTree plain = ArchiveTreeOf(platform_, "Data");
  ASSERT_EQ(std::system("cp -a Data Saved"), 0);
  ArchiveTree sealedBefore = Sealed();
  StepFaultFileAccess faulty(platform_);
  int steps = 0;
  {
    VaultFileAccess vault(faulty, "Data");
    NoProgress unwatched;
    ASSERT_TRUE(vault.Unlock(keys_.keys, unwatched).ok());
    faulty.Disarm();
    ASSERT_EQ(TakeInPlainFiles(vault, faulty, "Data"), std::vector<std::string>{"c.dpg"});
    steps = faulty.Steps();
  }
  for (int n = 1; n <= steps; ++n) {
    PutBack("Saved");
    VaultFileAccess vault(faulty, "Data");
    NoProgress unwatched;
    ASSERT_TRUE(vault.Unlock(keys_.keys, unwatched).ok());
    faulty.FailAt(n);
    std::vector<std::string> taken = TakeInPlainFiles(vault, faulty, "Data");
    std::string step = "fault at step " + std::to_string(n) + " (" + faulty.Log()[n - 1] + ")";
    faulty.Disarm();
    ArchiveTree expected = sealedBefore;
    if (!taken.empty()) expected["c.dpg"] = plain["c.dpg"];
    EXPECT_EQ(Sealed(), expected) << step;
    EXPECT_EQ(platform_.Exists("Data\\c.dpg"), taken.empty()) << step;
  }
}

}  // namespace
}  // namespace folvane
