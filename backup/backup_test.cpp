/*
 * Tests the writing, checking and restoring of a ZIP backup of the Data folder, reading the
 * results back with POSIX calls and the external 7z tool. The fixture writes five data files and
 * two files that are not data. It runs WriteBackup through the plain FileAccess or a
 * fault-injecting wrapper, then inspects the archive through CheckBackup, through 7z and through
 * the decoded manifest. Further cases cover a failure at each nth file operation, cancellation
 * from the progress callback, the data write gate during copies, the version store option and a
 * list of names given by the caller. Every case shares the fixture's clock and folder.
 */
#include "backup/backup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "addressbook/address_book_file.h"
#include "backup/backup_files.h"
#include "backup/backup_manifest.h"
#include "entry/entry_format.h"
#include "notebook/events_file.h"
#include "system/codepage.h"
#include "system/crypto.h"
#include "system/data_write_gate.h"
#include "system/owner_stamp.h"
#include "tests/support/fake_clock.h"
#include "tests/support/faulty_file_access.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/slash_file_access.h"

namespace folvane {
namespace {

using Tree = std::map<std::string, std::string>;

// What a failure prints of a file: its size and SHA-256, not its bytes.
std::string Digest(const std::string& bytes) {
  return std::to_string(bytes.size()) + ":" + HexOfDigest(*Sha256Of(bytes));
}
// Maps every name to its Digest, so EXPECT_EQ on two trees still compares contents and names but
// prints only sizes and hashes.
Tree Digests(const Tree& tree) {
  Tree digests;
  for (const auto& [name, bytes] : tree) digests[name] = Digest(bytes);
  return digests;
}

// Turns Windows separators into slashes, e.g. "Data\\a.dpg" becomes "Data/a.dpg", so paths written
// either way work with the POSIX calls below.
std::string Native(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::string native = Native(path);
  // Creates each parent folder in turn, e.g. "unpacked/ab/cd" makes "unpacked" and then
  // "unpacked/ab"; mkdir failing on a folder that already exists is ignored.
  for (std::size_t slash = native.find('/'); slash != std::string::npos; slash = native.find('/', slash + 1)) {
    mkdir(native.substr(0, slash).c_str(), 0777);
  }
  // Binary mode, so the bytes land unchanged with no newline translation.
  std::ofstream(native, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(Native(path), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// True for anything stat finds, folders included.
bool Exists(const std::string& path) {
  struct stat status {};
  return stat(Native(path).c_str(), &status) == 0;
}

// Every file under a folder, by its path below it with "/" between the parts.
Tree TreeOf(const std::string& folder) {
  Tree tree;
  // The list file is named by the process id, so test processes running at once do not share it.
  std::string list = "/tmp/folvane-backup-tree-" + std::to_string(getpid());
  // -print0 ends each name with a NUL, so names with spaces or code-page-936 bytes come through
  // whole; a missing folder makes cd fail, and the empty tree is returned.
  std::string command = "cd '" + Native(folder) + "' 2>/dev/null && find . -type f -print0 > '" + list + "'";
  if (std::system(command.c_str()) != 0) return tree;
  std::string names = ReadBytes(list);
  std::remove(list.c_str());
  for (std::size_t start = 0; start < names.size();) {
    std::size_t end = names.find('\0', start);
    // find prints each name with a leading "./", which the 2 strips, e.g. "./sub/a.txt" gives
    // "sub/a.txt".
    std::string name = names.substr(start + 2, end - start - 2);
    tree[name] = ReadBytes(Native(folder) + "/" + name);
    start = end + 1;
  }
  return tree;
}

// A one-record container: the header carrying the given stamp, a record head for "a.txt" whose two
// sizes are both the body's length, then the body.
std::string Container(const OwnerStamp& stamp, const std::string& body) {
  std::string bytes = EncodeContainerHeader(stamp);
  bytes += EncodeRecordHead({"a.txt", static_cast<std::uint32_t>(body.size()), static_cast<std::uint32_t>(body.size()),
                             0x01D9'0000'0000'0000});
  return bytes + body;
}

// Captures stdout and stderr together; a nonzero exit fails the test without stopping it, printing
// the command and its output.
std::string Shell(const std::string& command) {
  std::string out = "/tmp/folvane-backup-run-" + std::to_string(getpid());
  int status = std::system((command + " > '" + out + "' 2>&1").c_str());
  std::string text = ReadBytes(out);
  std::remove(out.c_str());
  EXPECT_EQ(status, 0) << command << "\n" << text;
  return text;
}

// A Chinese file name in code page 936 bytes, so names outside ASCII go through the backup.
const std::string kTravel = Cp936("旅行");

class BackupTest : public testing::Test {
 protected:
  // Two containers (one named in Chinese), the address book, the notebook and the
  // password, beside files that are no data of their own.
  Tree WriteArchive(const std::string& body = "first") {
    // This machine's stamp, so the containers and the address book decode as the machine's own.
    OwnerStamp local = MakeOwnerStamp();
    // The second container is 3 << 20 = 3,145,728 bytes plus "end", so its copy takes four 1 MiB
    // steps, the last of 3 bytes.
    Tree data = {
        {"a.dpg", Container(local, body)},
        {kTravel + ".dpg", Container(local, std::string(3 << 20, 'x') + "end")},
        {"AddresList.dat", EncodeAddressBook({NewContact(Cp936("张三")), NewContact("Li")}, local)},
        {"Events.dat", EncodeEventsFile(local, EventList{})},
        {"Pass", std::string(8, '\0')},
    };
    // Only the five data files are returned; the ".new" file and notes.txt lie beside them, and
    // the tests expect the backup to hold exactly data.size() files.
    for (const auto& [name, bytes] : data) WriteBytes("Data/" + name, bytes);
    WriteBytes("Data/a.dpg.new", "a save in flight");
    WriteBytes("Data/notes.txt", "not the program's");
    return data;
  }

  BackupOutcome Backup(FileAccess& files, const std::string& target, BackupProgress progress = {}) {
    // Backs up "Data" without the version store, with an optional progress callback.
    return WriteBackup(files, clock_, {"Data", false, target, std::move(progress)});
  }

  RestoreOutcome Restore(FileAccess& files, const std::string& backup) {
    // This machine's stamp fills both places of OwnStamps.
    return RestoreBackup(files, clock_, {backup, "Data", OwnStamps{{MakeOwnerStamp()}, MakeOwnerStamp()}, {}});
  }

  NativeProgramFolder folder_{"backup"};
  SlashFileAccess files_;
  FakeClock clock_;
};

TEST_F(BackupTest, DefaultNameCarriesTheDisplayNameAndTheMinute) {
  // The seconds (59) are dropped and each field is zero-padded, so 2026-1-9 7:05 gives
  // "-20260109-0705.zip" after the name bytes.
  EXPECT_EQ(DefaultBackupName({2026, 1, 9, 7, 5, 59}), "Vantrelle\xB1\xB8\xB7\xDD-20260109-0705.zip");
}

TEST_F(BackupTest, BackupHoldsDataFilesUnderTheirNamesAndChecksWhole) {
  Tree data = WriteArchive();
  BackupOutcome outcome = Backup(files_, "b.zip");
  ASSERT_EQ(outcome.status, BackupStatus::Written) << outcome.failedPath;
  // Five files, which shows that the ".new" file and notes.txt were skipped.
  EXPECT_EQ(outcome.files, data.size());
  EXPECT_FALSE(Exists("b.zip.writing"));

  BackupCheck check = CheckBackup(files_, "b.zip", {});
  EXPECT_TRUE(check.ok()) << FaultList(check.faults);
  // Two entries for the two .dpg containers and two contacts from the address book, counted by
  // decoding the copied bytes.
  EXPECT_EQ(check.summary.entries, 2u);
  EXPECT_EQ(check.summary.contacts, 2u);
  EXPECT_EQ(check.summary.events, 0u);
  EXPECT_EQ(check.summary.files, data.size());
  // The date is the clock's Now() at the start of the backup, not a time taken from the files.
  EXPECT_EQ(check.summary.date.year, 2024);
  EXPECT_EQ(check.summary.date.minute, 7);
  EXPECT_EQ(check.summary.programVersion, "1.0.0");
}

// 7z, which no one here wrote, tests the ZIP and unpacks every file under its Chinese name.
TEST_F(BackupTest, SevenZipUnpacksEveryFileOfTheBackup) {
  Tree data = WriteArchive();
  ASSERT_EQ(Backup(files_, "b.zip").status, BackupStatus::Written);
  Shell("7z t b.zip");
  Shell("7z x -ounpacked b.zip");
  Tree unpacked = TreeOf("unpacked");
  // The manifest is the one file the backup adds of its own, so it is removed before the
  // comparison.
  ASSERT_TRUE(unpacked.count(kManifestName));
  unpacked.erase(kManifestName);
  Tree expected;
  // The ZIP stores names in UTF-8, so the expected names are converted from code page 936.
  for (const auto& [name, bytes] : data) expected[Utf8FromCp936(name)] = bytes;
  EXPECT_EQ(Digests(unpacked), Digests(expected));
}

TEST_F(BackupTest, ManifestListsEachFileWithSizeAndHash) {
  Tree data = WriteArchive();
  ASSERT_EQ(Backup(files_, "b.zip").status, BackupStatus::Written);
  Shell("7z x -ounpacked b.zip manifest.txt");
  std::optional<Manifest> manifest = DecodeManifest(ReadBytes("unpacked/manifest.txt"));
  ASSERT_TRUE(manifest);
  Tree listed;
  // Each listed file must be a data file with a matching size and hash; comparing listed with data
  // then shows that none is missing.
  for (const ManifestFile& file : manifest->files) {
    ASSERT_TRUE(data.count(file.name)) << file.name;
    EXPECT_EQ(file.size, data[file.name].size());
    EXPECT_EQ(file.sha256, Sha256Of(data[file.name])) << file.name;
    listed[file.name] = data[file.name];
  }
  EXPECT_EQ(listed, data);
}

TEST_F(BackupTest, AnExistingTargetStaysUntilTheNewBackupIsWhole) {
  WriteArchive();
  WriteBytes("b.zip", "the last backup");
  FaultyFileAccess faulty(files_);
  // For each kind of operation, the 1st, 2nd, ... call fails in turn; every such run must fail,
  // leave the old b.zip unchanged and leave no temporary file.
  for (auto operation :
       {FaultyFileAccess::Operation::Write, FaultyFileAccess::Operation::Flush, FaultyFileAccess::Operation::Close,
        FaultyFileAccess::Operation::Replace, FaultyFileAccess::Operation::Create}) {
    for (int n = 1;; ++n) {
      // Rewritten before each run, so every run starts from the same old backup.
      WriteBytes("b.zip", "the last backup");
      faulty.FailNth(operation, n);
      BackupOutcome outcome = Backup(faulty, "b.zip");
      // Ends the loop for this operation once Calls() is below n.
      if (faulty.Calls() < n) break;
      EXPECT_EQ(outcome.status, BackupStatus::Failed) << static_cast<int>(operation) << " " << n;
      EXPECT_TRUE(ReadBytes("b.zip") == "the last backup") << static_cast<int>(operation) << " " << n;
      EXPECT_FALSE(Exists("b.zip.writing")) << static_cast<int>(operation) << " " << n;
    }
  }
}

TEST_F(BackupTest, ACancelledBackupLeavesNothing) {
  WriteArchive();
  int calls = 0;
  // The first progress report continues and the second cancels; neither the target nor the
  // temporary file may remain.
  BackupOutcome outcome = Backup(files_, "b.zip", [&](std::uint64_t, std::uint64_t) { return ++calls < 2; });
  EXPECT_EQ(outcome.status, BackupStatus::Cancelled);
  EXPECT_FALSE(Exists("b.zip"));
  EXPECT_FALSE(Exists("b.zip.writing"));
}

// The backup copies each file while the program's writers wait: a replace cannot come
// between the open and the close of a copy.
TEST_F(BackupTest, WritersWaitWhileAFileIsCopied) {
  WriteArchive();
  std::mutex mutex;
  std::condition_variable changed;
  bool asked = false, answered = false, gateWasFree = true;
  // The backup thread blocks in its first progress report, which is made inside a copy while the
  // gate is held.
  std::thread backup([&] {
    Backup(files_, "b.zip", [&](std::uint64_t, std::uint64_t) {
      std::unique_lock lock(mutex);
      // Later reports pass straight through, so the backup runs to its end.
      if (answered) return true;
      asked = true;
      changed.notify_all();
      changed.wait(lock, [&] { return answered; });
      return true;
    });
  });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return asked; });
    // Taken only if the backup does not hold the gate; released at once so that the backup is not
    // blocked.
    gateWasFree = DataWriteGate().try_lock();
    if (gateWasFree) DataWriteGate().unlock();
    answered = true;
    changed.notify_all();
  }
  backup.join();
  EXPECT_FALSE(gateWasFree);
  // After the backup ends, the gate is free again.
  EXPECT_TRUE(DataWriteGate().try_lock());
  DataWriteGate().unlock();
}

TEST_F(BackupTest, VersionStoreGoesInOnlyWhenAsked) {
  Tree data = WriteArchive();
  // A blob two folders deep in the version store; with versions, both the blob and the index go
  // in, giving versions 2 and data.size() + 2 files.
  std::string blob = std::string(VersionStoreName()) + "/ab/cd";
  WriteBytes("Data/" + IndexOfVersionStore(), "the index");
  WriteBytes("Data/" + blob, "an earlier version");
  ASSERT_EQ(Backup(files_, "without.zip").status, BackupStatus::Written);
  ASSERT_EQ(WriteBackup(files_, clock_, {"Data", true, "with.zip", {}}).status, BackupStatus::Written);
  EXPECT_EQ(CheckBackup(files_, "without.zip", {}).summary.versions, 0u);
  BackupCheck with = CheckBackup(files_, "with.zip", {});
  EXPECT_TRUE(with.ok()) << FaultList(with.faults);
  EXPECT_EQ(with.summary.versions, 2u);
  EXPECT_EQ(with.summary.files, data.size() + 2);
  // The index after the blobs, so that it names no blob that the backup lacks.
  Shell("7z x -ounpacked with.zip manifest.txt");
  std::optional<Manifest> manifest = DecodeManifest(ReadBytes("unpacked/manifest.txt"));
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->files.back().name, IndexOfVersionStore());
}

// A folder whose files lie under other names (an encrypted archive's sealed files) is
// backed up by the names it is given, each asked with the choice of versions: exactly
// those files, byte for byte, in their order, with the counts given for the question
// before a restore; the restore puts them back as they were.
TEST_F(BackupTest, AFolderBackedUpByTheNamesItIsGivenHoldsExactlyThoseAndComesBackAlike) {
  const Tree sealed = {
      {"Key.fvk", std::string(300, 'k')},
      {"0123456789abcdef0123456789abcdef.fvs", std::string(2 << 20, 's') + "end"},
      {"Names.fvn", "the index"},
  };
  for (const auto& [name, bytes] : sealed) WriteBytes("Data/" + name, bytes);
  // Present in Data but absent from the given names, so it must stay out of the backup.
  WriteBytes("Data/fedcba9876543210fedcba9876543210.fvs", "a version, left out");
  const std::vector<std::string> order = {"Key.fvk", "0123456789abcdef0123456789abcdef.fvs", "Names.fvn"};
  std::vector<bool> asked;
  // Records each includeVersions it is asked with and always returns the same order; 3 and 4 are
  // the contact and event counts given for the manifest.
  FilesAsTheyLie asTheyLie{[&](bool includeVersions) {
                             asked.push_back(includeVersions);
                             return order;
                           },
                           3, 4};

  BackupOutcome outcome = WriteBackup(files_, clock_, {"Data", false, "b.zip", {}}, asTheyLie);

  ASSERT_EQ(outcome.status, BackupStatus::Written) << outcome.failedPath;
  EXPECT_EQ(outcome.files, sealed.size());
  // The writer asks once before the first round and again after each round, so there are at least
  // two calls, each expected to pass false.
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked, std::vector<bool>(asked.size(), false));
  BackupCheck check = CheckBackup(files_, "b.zip", {});
  EXPECT_TRUE(check.ok()) << FaultList(check.faults);
  // With given names the writer counts nothing from the files, so the manifest holds the given 3
  // and 4.
  EXPECT_EQ(check.summary.contacts, 3u);
  EXPECT_EQ(check.summary.events, 4u);
  EXPECT_EQ(check.summary.files, sealed.size());
  Shell("7z x -ounpacked b.zip manifest.txt");
  std::optional<Manifest> manifest = DecodeManifest(ReadBytes("unpacked/manifest.txt"));
  ASSERT_TRUE(manifest);
  std::vector<std::string> listed;
  for (const ManifestFile& file : manifest->files) listed.push_back(file.name);
  // The manifest keeps the given order.
  EXPECT_EQ(listed, order);

  // A change made after the backup must be undone by the restore.
  WriteBytes("Data/Key.fvk", "changed since");
  RestoreOutcome restored = Restore(files_, "b.zip");
  ASSERT_EQ(restored.status, RestoreStatus::Restored) << restored.failedPath;
  // An exact comparison: the left-out file is no longer in Data after the restore either.
  EXPECT_EQ(Digests(TreeOf("Data")), Digests(sealed));
}

}  // namespace
}  // namespace folvane
