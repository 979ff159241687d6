/*
 * Exercises the operations from ModelBackupOperations on a real Data folder in a program folder
 * made for each test. Files are reached through SlashFileAccess, so the program's backslash names
 * work on a native file system. SetUp writes two entry containers, an address book of two contacts
 * and an events file with one event. The check therefore counts 2 entries, 2 contacts and 1 event,
 * and the verification reads 4 files. The tests run back up, check, restore, discard and verify in
 * the orders the commands use, and stop jobs through a progress callback that returns false.
 */
#include "app/backup_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "addressbook/address_book_file.h"
#include "backup/data_verification.h"
#include "entry/entry_format.h"
#include "notebook/events_file.h"
#include "system/codepage.h"
#include "system/owner_stamp.h"
#include "tests/support/fake_clock.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/slash_file_access.h"

// The commands' view of the backup's model on a real Data: what each operation gives
// back, in the words and names that the messages show.
namespace folvane {
namespace {

// Binary mode keeps the bytes unchanged, and the temporary stream flushes and closes at the end of
// the statement.
void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A header with this machine's owner stamp, then one record head for a.txt whose two sizes both
// equal the body, then the body; a 7-byte body gives sizes 7 and 7.
std::string Container(const std::string& body) {
  return EncodeContainerHeader(MakeOwnerStamp()) +
         EncodeRecordHead({"a.txt", static_cast<std::uint32_t>(body.size()), static_cast<std::uint32_t>(body.size()),
                           0x01D9'0000'0000'0000}) +
         body;
}

// A progress that answers false asks a job to stop at its first report.
const BackgroundJob::Progress kGoOn = [](std::uint64_t, std::uint64_t) { return true; };
const BackgroundJob::Progress kStop = [](std::uint64_t, std::uint64_t) { return false; };

class BackupOperationsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The relative path relies on the working directory that holds when SetUp runs, after all
    // members, folder_ among them, are constructed; a Data already there fails this assert.
    ASSERT_EQ(mkdir("Data", 0777), 0);
    WriteBytes("Data/trip.dpg", Container("the first entry's only file"));
    WriteBytes("Data/work.dpg", Container("another"));
    WriteBytes("Data/AddresList.dat",
               EncodeAddressBook({NewContact(Cp936("张三")), NewContact(Cp936("李四"))}, MakeOwnerStamp()));
    EventList events;
    auto event = std::make_unique<NoteEvent>();
    FakeClock clock;
    // A single event, so that the check's event count is 1.
    AssignEvent(*event, "dentist", "", {2020, 1, 2, 15, 0}, {2020, 1, 2, 16, 0}, kWholePeriod, 60000, 0, clock);
    events.Append(std::move(event));
    WriteBytes("Data/Events.dat", EncodeEventsFile(MakeOwnerStamp(), events));
  }

  std::string Backup() const { return folder_.Path() + "/b.zip"; }

  NativeProgramFolder folder_{"backup-operations"};
  SlashFileAccess files_;
  // Members are built in declaration order, so files_ exists before the operations that keep a
  // reference to it.
  BackupOperations operations_ = ModelBackupOperations(files_);
};

TEST_F(BackupOperationsTest, ABackupIsWrittenWithItsSizeAndCheckedWithItsCounts) {
  BackupOperations::Written written = operations_.backUp(Backup(), false, kGoOn);
  ASSERT_EQ(written.outcome, BackupOperations::Written::Outcome::Written) << written.reason;
  // The reported size must equal the bytes actually on disk.
  EXPECT_EQ(written.size, ReadBytes(Backup()).size());

  BackupOperations::Checked checked = operations_.check(Backup(), kGoOn);
  EXPECT_TRUE(checked.whole);
  // The date comes from the system clock at backup time, so only its shape is checked.
  EXPECT_TRUE(std::regex_match(checked.made, std::regex("20[0-9]{2}-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]")))
      << checked.made;
  EXPECT_EQ(checked.entries, 2u);
  EXPECT_EQ(checked.contacts, 2u);
  EXPECT_EQ(checked.events, 1u);
  EXPECT_EQ(checked.versions, 0u);
  EXPECT_TRUE(checked.failed.empty());
  EXPECT_FALSE(checked.cancelled);
  EXPECT_TRUE(operations_.check(Backup(), kStop).cancelled);
  // The minute is the finest field in the name; the 5 seconds do not appear.
  EXPECT_EQ(operations_.defaultName({2026, 12, 18, 3, 4, 5}), Cp936("Vantrelle备份-20261218-0304.zip"));
}

// A stopped backup leaves no file; a backup that cannot be written says where and why.
TEST_F(BackupOperationsTest, AStoppedOrFailedBackupSaysSoAndLeavesNoFile) {
  BackupOperations::Written stopped = operations_.backUp(Backup(), false, kStop);
  EXPECT_EQ(stopped.outcome, BackupOperations::Written::Outcome::Cancelled);
  EXPECT_FALSE(files_.Exists(Backup()));

  // A target in a folder that does not exist cannot be created, so the backup fails with a reason
  // and no file.
  const std::string nowhere = folder_.Path() + "/no such folder/b.zip";
  BackupOperations::Written failed = operations_.backUp(nowhere, false, kGoOn);
  EXPECT_EQ(failed.outcome, BackupOperations::Written::Outcome::Failed);
  EXPECT_FALSE(failed.reason.empty());
  EXPECT_FALSE(files_.Exists(nowhere));
}

// One changed byte of a file's data: the check names that file, and the restore touches
// nothing; the backup as written restores, with the old Data moved aside under the name
// the message gives.
TEST_F(BackupOperationsTest, AChangedBackupIsRefusedByNameAndAWholeOneRestoredAfterItsCheck) {
  ASSERT_EQ(operations_.backUp(Backup(), false, kGoOn).outcome, BackupOperations::Written::Outcome::Written);
  std::string bytes = ReadBytes(Backup());
  // The assert needs the body to appear verbatim in the archive's bytes, so that one letter can be
  // changed in place.
  std::size_t at = bytes.find("the first entry's only file");
  ASSERT_NE(at, std::string::npos);
  bytes[at] = 'T';
  const std::string changed = folder_.Path() + "/changed.zip";
  WriteBytes(changed, bytes);

  BackupOperations::Checked checked = operations_.check(changed, kGoOn);
  EXPECT_FALSE(checked.whole);
  ASSERT_EQ(checked.failed.size(), 1u);
  EXPECT_NE(checked.failed[0].name.find("trip.dpg"), std::string::npos) << checked.failed[0].name;
  EXPECT_FALSE(checked.failed[0].problem.empty());
  // The refused check left nothing written beside Data, so nothing can be restored.
  EXPECT_FALSE(files_.Exists("Data-restoring"));
  // A restore after a refused check is refused as well, and trip.dpg keeps what SetUp wrote.
  BackupOperations::Restored refused = operations_.restore(changed, kGoOn);
  EXPECT_FALSE(refused.restored);
  EXPECT_FALSE(refused.reason.empty());
  EXPECT_EQ(ReadBytes("Data/trip.dpg"), Container("the first entry's only file"));

  // Data changes after the backup so that the restored file and the moved-aside copy can be told
  // apart.
  WriteBytes("Data/work.dpg", Container("changed since the backup"));
  // A whole backup checked and then not wanted: what its check wrote goes, Data stays.
  ASSERT_TRUE(operations_.check(Backup(), kGoOn).whole);
  EXPECT_TRUE(files_.Exists("Data-restoring"));
  operations_.discard();
  EXPECT_FALSE(files_.Exists("Data-restoring"));
  EXPECT_EQ(ReadBytes("Data/work.dpg"), Container("changed since the backup"));

  ASSERT_TRUE(operations_.check(Backup(), kGoOn).whole);
  BackupOperations::Restored restored = operations_.restore(Backup(), kGoOn);
  ASSERT_TRUE(restored.restored) << restored.reason;
  EXPECT_EQ(ReadBytes("Data/work.dpg"), Container("another"));
  std::string aside = restored.movedTo;
  // movedTo may carry backslashes; they are turned into slashes to compare with the native folder
  // path.
  std::replace(aside.begin(), aside.end(), '\\', '/');
  EXPECT_TRUE(aside.starts_with(folder_.Path() + "/Data-before-restore-")) << restored.movedTo;
  EXPECT_EQ(ReadBytes(aside + "/work.dpg"), Container("changed since the backup"));
}

// The damaged files are named as the user finds them below the program folder.
TEST_F(BackupOperationsTest, TheVerificationNamesTheDamagedFilesBelowTheProgramFolder) {
  BackupOperations::Verified whole = operations_.verify(kGoOn);
  EXPECT_TRUE(whole.damaged.empty());
  EXPECT_EQ(whole.filesRead, 4u);
  EXPECT_FALSE(whole.cancelled);

  std::string container = Container("a file cut short");
  // Dropping the last 3 bytes cuts the container short, which the verification reports as Damaged.
  WriteBytes("Data/work.dpg", container.substr(0, container.size() - 3));
  BackupOperations::Verified damaged = operations_.verify(kGoOn);
  ASSERT_EQ(damaged.damaged.size(), 1u);
  // The shown name keeps the program's backslash and is relative to the program folder.
  EXPECT_EQ(damaged.damaged[0].name, "Data\\work.dpg");
  EXPECT_EQ(damaged.damaged[0].problem, DescribeDamage(DataDamage::Damaged));

  EXPECT_TRUE(operations_.verify(kStop).cancelled);
}

}  // namespace
}  // namespace folvane
