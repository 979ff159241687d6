/*
 * Tests the backup and its restore through the real Win32 file access in a scratch folder set as
 * the program folder, with Chinese names in code page 936. One case checks the WriteAt-then-Write
 * pattern that the ZIP writing relies on. The other backs up a container of over 3 MiB under a
 * Chinese name into a Chinese-named target, checks it, changes the file, restores, and compares
 * bytes, the last-write time and the old folder moved aside.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "backup/backup.h"
#include "entry/entry_format.h"
#include "system/codepage.h"
#include "system/file_access.h"
#include "system/owner_stamp.h"
#include "system/program_folder.h"
#include "system/win32/wide_text.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scratch_folder.h"

namespace folvane {
namespace {

// Set as the last-write time of every file Write makes, and expected back after the restore.
constexpr FileTime kTime = 129438076291234567ull;

// The real Win32 files in a scratch program folder, names in Chinese.
class BackupWin : public testing::Test {
 protected:
  void SetUp() override {
    // Points the program folder at the scratch folder before creating Data; TearDown clears it so
    // later tests do not inherit it.
    SetProgramFolder(files_.WorkingDirectory());
    ASSERT_TRUE(files_.CreateFolder("Data"));
  }
  void TearDown() override { SetProgramFolder(""); }

  void Write(const std::string& path, const std::string& bytes) {
    auto file = files_.CreateForWriting(path);
    // One assertion covers create, write and close, so a failure at any step stops the test.
    ASSERT_TRUE(file.ok() && file.value()->Write(bytes.data(), bytes.size()).ok() && file.value()->Close().ok());
    ASSERT_TRUE(files_.SetLastWriteTime(path, kTime).ok());
  }
  std::string Read(const std::string& path) {
    // "<missing>" makes a comparison fail visibly when the file cannot be opened.
    auto file = files_.OpenForReading(path, ReadSharing::ReadersAndWriters);
    if (!file.ok()) return "<missing>";
    std::string bytes(static_cast<std::size_t>(file.value()->Size().value()), '\0');
    file.value()->Read(0, bytes.data(), bytes.size());
    return bytes;
  }
  FileTime TimeOf(const std::string& path) {
    auto file = files_.OpenForReading(path, ReadSharing::ReadersAndWriters);
    // Zero when the file cannot be opened.
    return file.ok() ? file.value()->LastWriteTime().value() : 0;
  }

  ScratchFolder folder_;
  FileAccess& files_ = SystemFileAccess();
  FakeClock clock_;
};

// minizip fills in each local header after the file; the next write goes on at the end.
TEST_F(BackupWin, WriteAtOverwritesAndTheNextWriteAppends) {
  auto file = files_.CreateForWriting("t.bin");
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(file.value()->Write("abcdef", 6).ok());
  // Overwrites bytes 1 and 2, so "abcdef" becomes "aXYdef"; the next Write appends at the end,
  // giving "aXYdefgh".
  ASSERT_TRUE(file.value()->WriteAt(1, "XY", 2).ok());
  ASSERT_TRUE(file.value()->Write("gh", 2).ok());
  ASSERT_TRUE(file.value()->Close().ok());
  EXPECT_EQ(Read("t.bin"), "aXYdefgh");
}

TEST_F(BackupWin, ChineseNamesGoThroughABackupAndItsRestore) {
  std::string entry = "Data\\" + Cp936("旅行照片") + ".dpg";
  std::string body = std::string(3 << 20, 'p') + "end";
  std::string container = EncodeContainerHeader(MakeOwnerStamp()) +
                          EncodeRecordHead({"a.jpg", static_cast<std::uint32_t>(body.size()),
                                            static_cast<std::uint32_t>(body.size()), kTime}) +
                          body;
  Write(entry, container);
  Write("Data\\AddresList.dat", "ADR_ not read by the backup");
  std::string target = Cp936("备份") + ".zip";
  BackupOutcome written = WriteBackup(files_, clock_, {"Data", false, target, {}});
  ASSERT_EQ(written.status, BackupStatus::Written) << written.failedPath << " " << written.error.code;
  // Two files: the container and the address book file.
  EXPECT_EQ(written.files, 2u);
  BackupCheck check = CheckBackup(files_, target, {});
  EXPECT_TRUE(check.ok()) << FaultList(check.faults);
  EXPECT_EQ(check.summary.entries, 1u);

  Write(entry, "changed since");
  OwnerStamp stamp = MakeOwnerStamp();
  RestoreOutcome restored = RestoreBackup(files_, clock_, {target, "Data", OwnStamps{{stamp}, stamp}, {}});
  ASSERT_EQ(restored.status, RestoreStatus::Restored) << restored.failedPath << " " << restored.error.code;
  // The old Data folder goes aside under a name built from the clock's time.
  EXPECT_EQ(restored.movedAside, "Data-before-restore-20240305-080700");
  EXPECT_TRUE(Read(entry) == container);
  // The restore carries the last-write time from the backup back onto the file.
  EXPECT_EQ(TimeOf(entry), kTime);
  EXPECT_EQ(Read(restored.movedAside + "\\" + Cp936("旅行照片") + ".dpg"), "changed since");
}

}  // namespace
}  // namespace folvane
