/*
 * Tests restore end to end on real folders. Each test writes a Data tree, makes b.zip with
 * WriteBackup, replaces Data, and then restores, or prepares and finishes or discards. Trees are
 * compared by size and SHA-256, and the tests check which folders are left beside Data.
 * FaultyFileAccess fails the Nth call of one file operation, to show that every failure leaves the
 * old Data whole. FakeClock fixes the name of the folder moved aside.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "addressbook/address_book_file.h"
#include "backup/backup.h"
#include "entry/entry_format.h"
#include "notebook/events_file.h"
#include "system/codepage.h"
#include "system/crypto.h"
#include "system/owner_stamp.h"
#include "system/stamped_header.h"
#include "tests/support/fake_clock.h"
#include "tests/support/faulty_file_access.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/slash_file_access.h"

namespace folvane {
namespace {

using Tree = std::map<std::string, std::string>;

// What a failure prints of a file: its size and SHA-256, not its bytes.
std::string Digest(const std::string& bytes) {
  // Example: a 3-byte file prints as "3:" followed by its digest in hex, so a mismatch shows sizes
  // and hashes rather than megabytes of bytes.
  return std::to_string(bytes.size()) + ":" + HexOfDigest(*Sha256Of(bytes));
}
Tree Digests(const Tree& tree) {
  Tree digests;
  for (const auto& [name, bytes] : tree) digests[name] = Digest(bytes);
  return digests;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // Creates each parent folder in turn; for a folder that already exists mkdir fails, and that
  // failure is ignored.
  for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0777);
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteTree(const std::string& folder, const Tree& tree) {
  for (const auto& [name, bytes] : tree) WriteBytes(folder + "/" + name, bytes);
}

// Every file under a folder (names without "/", as Data holds them).
Tree TreeOf(const std::string& folder) {
  Tree tree;
  // The listing goes through a temporary file named by the process id, so separate test processes
  // do not share it.
  std::string list = "/tmp/folvane-restore-tree-" + std::to_string(getpid());
  // A folder that cannot be listed, such as one that does not exist, gives an empty tree instead
  // of failing the test.
  if (std::system(("ls -A '" + folder + "' > '" + list + "' 2>/dev/null").c_str()) != 0) return tree;
  std::istringstream names(ReadBytes(list));
  std::remove(list.c_str());
  // Only the top level is read, one name per line of the listing.
  for (std::string name; std::getline(names, name);) tree[name] = ReadBytes(folder + "/" + name);
  return tree;
}

std::vector<std::string> FoldersBeside() {
  std::vector<std::string> names;
  // Lists the items matching "*" and keeps every folder except "." and "..", sorted so the result
  // compares as a vector.
  for (const FolderItem& item : SystemFileAccess().List("*")) {
    if (item.folder && item.name != "." && item.name != "..") names.push_back(item.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Container(const OwnerStamp& stamp, const std::string& body) {
  std::string bytes = EncodeContainerHeader(stamp);
  // Each container holds one record, "a.txt", whose head gives the body's length in both size
  // fields.
  bytes += EncodeRecordHead({"a.txt", static_cast<std::uint32_t>(body.size()), static_cast<std::uint32_t>(body.size()),
                             0x01D9'0000'0000'0000});
  return bytes + body;
}

Tree Archive(const OwnerStamp& stamp, const std::string& word) {
  // The second container is 2 << 20 = 2,097,152 bytes plus the word, more than the reader's 1 MiB
  // read step, so its bytes reach the sink in several pieces. Its name is in code page 936 bytes,
  // as Data holds names.
  return {
      {"a.dpg", Container(stamp, word)},
      {Cp936("旅行") + ".dpg", Container(stamp, std::string(2 << 20, 'x') + word)},
      {"AddresList.dat", EncodeAddressBook({NewContact(Cp936("张三"))}, stamp)},
      {"Events.dat", EncodeEventsFile(stamp, EventList{})},
  };
}

class BackupRestoreTest : public testing::Test {
 protected:
  // Each call builds a fresh OwnStamps from MakeOwnerStamp, the stamp that restored files are
  // expected to carry.
  OwnStamps Local() { return OwnStamps{{MakeOwnerStamp()}, MakeOwnerStamp()}; }

  // The backup's archive is written, backed up and replaced by the current one.
  void MakeBackup(const Tree& backedUp, const Tree& current) {
    WriteTree("Data", backedUp);
    // The backup holds only the first tree. The rm and the second WriteTree then leave the current
    // tree in Data, with no files of the first.
    ASSERT_EQ(WriteBackup(files_, clock_, {"Data", false, "b.zip", {}}).status, BackupStatus::Written);
    ASSERT_EQ(std::system("rm -rf Data"), 0);
    WriteTree("Data", current);
  }

  NativeProgramFolder folder_{"backup-restore"};
  SlashFileAccess files_;
  FakeClock clock_;
};

TEST_F(BackupRestoreTest, RestoreReplacesDataAndKeepsTheOldOneAside) {
  Tree old = Archive(MakeOwnerStamp(), "old");
  old["b.dpg"] = Container(MakeOwnerStamp(), "only in the current data");
  Tree backedUp = Archive(MakeOwnerStamp(), "backed up");
  MakeBackup(backedUp, old);
  // The fake time's fields, formatted by AsideName, give the suffix expected for movedAside below.
  clock_.now = {2026, 12, 18, 3, 4, 5};
  RestoreOutcome outcome = RestoreBackup(files_, clock_, {"b.zip", "Data", Local(), {}});
  ASSERT_EQ(outcome.status, RestoreStatus::Restored) << FaultList(outcome.check.faults);
  EXPECT_EQ(outcome.movedAside, "Data-before-restore-20261218-030405");
  EXPECT_EQ(Digests(TreeOf("Data")), Digests(backedUp));
  EXPECT_EQ(Digests(TreeOf(outcome.movedAside)), Digests(old));
  // Only Data and the aside folder remain, because Data-restoring was moved into place.
  EXPECT_EQ(FoldersBeside(), (std::vector<std::string>{"Data", "Data-before-restore-20261218-030405"}));
}

// The backup is how an archive moves to a new computer: its files come back with this
// machine's stamp, and nothing else of them changes.
TEST_F(BackupRestoreTest, StampsOfAnotherComputerBecomeLocal) {
  OwnerStamp other = StampOfSerial("OTHER-PC");
  // With an empty current tree, Data holds no files before the restore.
  MakeBackup(Archive(other, "moved"), {});
  RestoreOutcome outcome = RestoreBackup(files_, clock_, {"b.zip", "Data", Local(), {}});
  ASSERT_EQ(outcome.status, RestoreStatus::Restored) << FaultList(outcome.check.faults);
  EXPECT_TRUE(outcome.notRestamped.empty());
  // After restamping, the restored files equal the same archive built with the local stamp, so
  // only the stamp changed.
  EXPECT_EQ(Digests(TreeOf("Data")), Digests(Archive(MakeOwnerStamp(), "moved")));
}

TEST_F(BackupRestoreTest, ABackupWithOneChangedByteIsRefusedAndNothingTouched) {
  Tree old = Archive(MakeOwnerStamp(), "old");
  MakeBackup(Archive(MakeOwnerStamp(), "backed up"), old);
  std::string zip = ReadBytes("b.zip");
  // find gives the first place the word appears in the raw ZIP. Flipping bit 0x20 switches the
  // case of that ASCII letter, for example 'b' to 'B', so the length stays the same and the fault
  // is HashWrong, not SizeWrong.
  std::size_t at = zip.find("backed up");
  ASSERT_NE(at, std::string::npos);
  zip[at] ^= 0x20;
  WriteBytes("b.zip", zip);
  RestoreOutcome outcome = RestoreBackup(files_, clock_, {"b.zip", "Data", Local(), {}});
  EXPECT_EQ(outcome.status, RestoreStatus::Refused);
  ASSERT_EQ(outcome.check.faults.size(), 1u) << FaultList(outcome.check.faults);
  EXPECT_EQ(outcome.check.faults[0].name, "a.dpg");
  EXPECT_EQ(outcome.check.faults[0].kind, BackupFaultKind::HashWrong);
  EXPECT_EQ(Digests(TreeOf("Data")), Digests(old));
  // Data-restoring is removed after the refused read, so no folder is left beside Data.
  EXPECT_EQ(FoldersBeside(), (std::vector<std::string>{"Data"}));
}

// The check before the question is the restore's one reading: a changed byte leaves
// nothing written; a whole backup waits beside Data, untouched until the answer, and
// goes on a No; the restore after a Yes puts in place what the check wrote.
TEST_F(BackupRestoreTest, APreparedRestoreWaitsBesideDataUntilItIsFinishedOrDiscarded) {
  Tree old = Archive(MakeOwnerStamp(), "old");
  Tree backedUp = Archive(StampOfSerial("OTHER-PC"), "backed up");
  MakeBackup(backedUp, old);
  std::string zip = ReadBytes("b.zip");
  zip[zip.find("backed up")] ^= 0x20;
  WriteBytes("changed.zip", zip);

  RestoreOutcome refused = PrepareRestore(files_, {"changed.zip", "Data", Local(), {}});
  EXPECT_EQ(refused.status, RestoreStatus::Refused);
  EXPECT_EQ(FaultList(refused.check.faults), FaultList({{"a.dpg", BackupFaultKind::HashWrong}}));
  EXPECT_EQ(FoldersBeside(), (std::vector<std::string>{"Data"}));
  // The refused prepare left no prepared folder, so finishing has nothing to put in place and
  // fails without touching Data.
  EXPECT_EQ(FinishRestore(files_, clock_, {"changed.zip", "Data", Local(), {}}).status, RestoreStatus::Failed);
  EXPECT_EQ(Digests(TreeOf("Data")), Digests(old));

  RestoreOutcome prepared = PrepareRestore(files_, {"b.zip", "Data", Local(), {}});
  ASSERT_EQ(prepared.status, RestoreStatus::Restored) << FaultList(prepared.check.faults);
  // The two .dpg containers from Archive are the entries counted.
  EXPECT_EQ(prepared.check.summary.entries, 2u);
  EXPECT_EQ(FoldersBeside(), (std::vector<std::string>{"Data", "Data-restoring"}));
  EXPECT_EQ(Digests(TreeOf("Data")), Digests(old));
  DiscardPreparedRestore(files_, "Data");
  EXPECT_EQ(FoldersBeside(), (std::vector<std::string>{"Data"}));
  EXPECT_EQ(Digests(TreeOf("Data")), Digests(old));

  ASSERT_EQ(PrepareRestore(files_, {"b.zip", "Data", Local(), {}}).status, RestoreStatus::Restored);
  // The backup is not read again: the restore uses what its check wrote.
  ASSERT_EQ(std::remove("b.zip"), 0);
  // The clock is set just before finishing, because only FinishRestore names the aside folder.
  clock_.now = {2026, 12, 18, 3, 4, 5};
  RestoreOutcome finished = FinishRestore(files_, clock_, {"b.zip", "Data", Local(), {}});
  ASSERT_EQ(finished.status, RestoreStatus::Restored) << finished.failedPath;
  EXPECT_EQ(Digests(TreeOf("Data")), Digests(Archive(MakeOwnerStamp(), "backed up")));
  EXPECT_EQ(Digests(TreeOf(finished.movedAside)), Digests(old));
  EXPECT_EQ(FoldersBeside(), (std::vector<std::string>{"Data", "Data-before-restore-20261218-030405"}));
}

TEST_F(BackupRestoreTest, RestoreIntoAProgramFolderWithoutData) {
  Tree backedUp = Archive(MakeOwnerStamp(), "new computer");
  MakeBackup(backedUp, {});
  // Makes sure there is no Data at all, so there is nothing to move aside and movedAside stays
  // empty.
  ASSERT_EQ(std::system("rm -rf Data"), 0);
  RestoreOutcome outcome = RestoreBackup(files_, clock_, {"b.zip", "Data", Local(), {}});
  ASSERT_EQ(outcome.status, RestoreStatus::Restored);
  EXPECT_EQ(outcome.movedAside, "");
  EXPECT_EQ(Digests(TreeOf("Data")), Digests(backedUp));
}

// Whichever step fails, the program folder holds either the old Data as it was, or the
// new one whole with the old one aside; never a mixture, never a half-written folder.
TEST_F(BackupRestoreTest, AFaultAtEveryStepLeavesOldOrNewDataWhole) {
  Tree old = Archive(MakeOwnerStamp(), "old");
  Tree backedUp = Archive(MakeOwnerStamp(), "backed up");
  MakeBackup(backedUp, old);
  FaultyFileAccess faulty(files_);
  using Operation = FaultyFileAccess::Operation;
  // Each operation in turn is failed at its 1st, 2nd and later calls, until every call a restore
  // makes of it has been struck.
  for (Operation operation :
       {Operation::Create, Operation::Write, Operation::Flush, Operation::Close, Operation::Replace, Operation::Move}) {
    for (int n = 1;; ++n) {
      faulty.FailNth(operation, n);
      RestoreOutcome outcome = RestoreBackup(faulty, clock_, {"b.zip", "Data", Local(), {}});
      // If fewer than n calls were made, no fault was injected and the restore ran whole; that run
      // ends the loop for this operation.
      bool struck = faulty.Calls() >= n;
      std::string step = std::to_string(static_cast<int>(operation)) + " #" + std::to_string(n) + " ended " +
                         std::to_string(static_cast<int>(outcome.status)) + " at " + outcome.failedPath;
      if (outcome.status == RestoreStatus::Restored) {
        EXPECT_EQ(Digests(TreeOf("Data")), Digests(backedUp)) << step;
        EXPECT_EQ(Digests(TreeOf(outcome.movedAside)), Digests(old)) << step;
        // Puts the old Data back and drops the aside folder, so the next run starts from the same
        // state.
        ASSERT_EQ(std::system(("rm -rf Data && mv '" + outcome.movedAside + "' Data").c_str()), 0);
      } else {
        // A failed restore must come only from the injected fault.
        EXPECT_TRUE(struck) << step;
        EXPECT_TRUE(outcome.status == RestoreStatus::Failed || outcome.status == RestoreStatus::NotSwapped) << step;
        EXPECT_EQ(Digests(TreeOf("Data")), Digests(old)) << step;
        // Neither Data-restoring nor an aside folder may remain after a failure.
        EXPECT_EQ(FoldersBeside(), (std::vector<std::string>{"Data"})) << step;
      }
      if (!struck) break;
    }
  }
}

// Each file is flushed and timed behind the writing of the next ones: every one of them
// still comes back with the time it was backed up with, also one restamped after it.
TEST_F(BackupRestoreTest, EveryFileComesBackWithItsLastWriteTime) {
  Tree backedUp = Archive(StampOfSerial("OTHER-PC"), "timed");
  WriteTree("Data", backedUp);
  std::map<std::string, FileTime> times;
  FileTime time = 0x01DA'0000'0000'0000;
  for (const auto& [name, bytes] : backedUp) {
    // Each file gets a time 6,048,000,000,000 units after the previous one, so no two files share
    // a time and a swap between them would show.
    time += 7 * 24 * 3600 * 10'000'000ull;
    ASSERT_TRUE(files_.SetLastWriteTime("Data\\" + name, time).ok()) << name;
    times[name] = time;
  }
  ASSERT_EQ(WriteBackup(files_, clock_, {"Data", false, "b.zip", {}}).status, BackupStatus::Written);
  ASSERT_EQ(std::system("rm -rf Data"), 0);
  RestoreOutcome outcome = RestoreBackup(files_, clock_, {"b.zip", "Data", Local(), {}});
  ASSERT_EQ(outcome.status, RestoreStatus::Restored) << FaultList(outcome.check.faults);
  for (const auto& [name, expected] : times) {
    // The time is read back through an opened file, not taken from anything the restore reports.
    auto opened = files_.OpenForReading("Data\\" + name, ReadSharing::ReadersAndWriters);
    ASSERT_TRUE(opened.ok()) << name;
    auto restored = opened.value()->LastWriteTime();
    ASSERT_TRUE(restored.ok()) << name;
    // The platform may keep the time coarser than the ZIP's NTFS field does.
    EXPECT_LT(restored.value() > expected ? restored.value() - expected : expected - restored.value(), 10'000'000u)
        << name;
  }
}

// A file whose flush fails, while later ones are already being written, is the one the
// failure names, and nothing of the new folder is left. Each file is flushed once, so
// the Nth flush failing names each file in turn.
TEST_F(BackupRestoreTest, AFileThatDoesNotReachTheDiskIsNamedAndNothingIsLeft) {
  Tree old = Archive(MakeOwnerStamp(), "old");
  Tree backedUp = Archive(MakeOwnerStamp(), "backed up");
  MakeBackup(backedUp, old);
  FaultyFileAccess faulty(files_);
  std::set<std::string> named;
  // Each file is flushed once, so one run per file, with a later flush failing each time, strikes
  // every file.
  for (int n = 1; n <= static_cast<int>(backedUp.size()); ++n) {
    faulty.FailNth(FaultyFileAccess::Operation::Flush, n);
    RestoreOutcome outcome = RestoreBackup(faulty, clock_, {"b.zip", "Data", Local(), {}});
    EXPECT_EQ(outcome.status, RestoreStatus::Failed) << n;
    EXPECT_EQ(outcome.error.code, FaultyFileAccess::kInjectedError.code) << n;
    // failedPath lies in the prepared folder, and what follows the prefix is the file's Data name.
    std::string prefix = "Data-restoring\\";
    ASSERT_EQ(outcome.failedPath.substr(0, prefix.size()), prefix) << n << " " << outcome.failedPath;
    named.insert(outcome.failedPath.substr(prefix.size()));
    EXPECT_EQ(Digests(TreeOf("Data")), Digests(old)) << n;
    // Even a flush that fails after later files were written leaves no prepared folder.
    EXPECT_EQ(FoldersBeside(), (std::vector<std::string>{"Data"})) << n;
  }
  std::set<std::string> names;
  for (const auto& [name, bytes] : backedUp) names.insert(name);
  // Every file is named by exactly one of the runs.
  EXPECT_EQ(named, names);
}

TEST_F(BackupRestoreTest, TheVersionStoreComesBackInItsFolders) {
  Tree backedUp = Archive(MakeOwnerStamp(), "with history");
  WriteTree("Data", backedUp);
  // These files lie two folders deep, so the restore has to create History and History/Blobs
  // before writing them.
  WriteBytes("Data/History/Blobs/00ff", "an earlier version");
  WriteBytes("Data/History/Index.dat", "the index");
  // Unlike the call in MakeBackup, this one passes true, and the History files are expected to
  // come back.
  ASSERT_EQ(WriteBackup(files_, clock_, {"Data", true, "b.zip", {}}).status, BackupStatus::Written);
  ASSERT_EQ(std::system("rm -rf Data"), 0);
  RestoreOutcome outcome = RestoreBackup(files_, clock_, {"b.zip", "Data", Local(), {}});
  ASSERT_EQ(outcome.status, RestoreStatus::Restored) << FaultList(outcome.check.faults);
  EXPECT_EQ(ReadBytes("Data/History/Blobs/00ff"), "an earlier version");
  EXPECT_EQ(ReadBytes("Data/History/Index.dat"), "the index");
  EXPECT_EQ(ReadBytes("Data/a.dpg"), backedUp["a.dpg"]);
}

TEST_F(BackupRestoreTest, ACancelledRestoreTouchesNothing) {
  Tree old = Archive(MakeOwnerStamp(), "old");
  MakeBackup(Archive(MakeOwnerStamp(), "backed up"), old);
  RestoreOutcome outcome =
      RestoreBackup(files_, clock_, {"b.zip", "Data", Local(), [](std::uint64_t, std::uint64_t) { return false; }});
  EXPECT_EQ(outcome.status, RestoreStatus::Failed);
  // The cancelled run removed Data-restoring and moved nothing, so Data is as it was.
  EXPECT_EQ(Digests(TreeOf("Data")), Digests(old));
  EXPECT_EQ(FoldersBeside(), (std::vector<std::string>{"Data"}));
}

}  // namespace
}  // namespace folvane
