/*
 * Runs the version store on the real Win32 file system inside a scratch folder. Each test points
 * the program folder at that folder and makes Data and src. It imports files into an entry through
 * EntryPackage with a VersionStore attached, then looks at the files listed in the blob folder.
 * One test checks that an overwritten file's earlier bytes become one blob file, named by the hex
 * of their SHA-256, that reads back whole. The other checks that a new store's first Maintain
 * deletes blob files no record names, including a leftover ".new" file.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "entry/entry_package.h"
#include "history/version_store.h"
#include "system/codepage.h"
#include "system/file_access.h"
#include "system/program_folder.h"
#include "system/win32/wide_text.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

// The store on the real Win32 files: Data\History and its Blobs are folders, the blobs
// files in them, and the sweep finds what a crashed run left by listing them.
class VersionStoreWin : public testing::Test {
 protected:
  // Relative paths such as Data\History resolve against the program folder, so it is set to the
  // scratch working directory; src is made here because Import writes its sources there.
  void SetUp() override {
    SetProgramFolder(files_.WorkingDirectory());
    ASSERT_TRUE(files_.CreateFolder("Data"));
    ASSERT_TRUE(files_.CreateFolder("src"));
  }
  // Cleared so that a later test does not resolve paths against this test's folder.
  void TearDown() override { SetProgramFolder(""); }

  // The write goes through FileAccess, not a stream, and every step is asserted, so a failed
  // create, write or close is reported where it happened.
  void Write(const std::string& path, const std::string& bytes) {
    FileResult<std::unique_ptr<File>> file = files_.CreateForWriting(path);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file.value()->Write(bytes.data(), bytes.size()).ok());
    ASSERT_TRUE(file.value()->Close().ok());
  }
  // Imports these bytes as the entry's file of this name, Yes to the overwrite question.
  void Import(const std::string& entryName, const std::string& name, const std::string& bytes, VersionStore& store) {
    Write("src\\" + name, bytes);
    std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry(entryName, files_, ui_);
    entry->KeepHistoryIn(&store);
    // Each test imports a single name per entry, so any file already present is that name and the
    // add will ask to overwrite; one Yes is queued for it.
    if (entry->FileCount() > 0) ui_.answers.push_back(Answer::Yes);
    entry->AddFile("src\\" + name);
    entry->CloseEntry();
    // Each import gets a later time than the one before.
    clock_.now.minute += 6;
  }
  std::set<std::string> Blobs() {
    std::set<std::string> names;
    for (const FolderItem& item : files_.List(std::string(kHistoryBlobsFolder) + "\\*")) {
      // Only files count; any folder in the listing is skipped.
      if (!item.folder) names.insert(item.name);
    }
    return names;
  }

  ScratchFolder folder_;
  FileAccess& files_ = SystemFileAccess();
  ScriptedUserInterface ui_;
  FakeClock clock_;
};

TEST_F(VersionStoreWin, KeepsTheEarlierBytesInBlobFilesOfTheStoresFolders) {
  VersionStore store(files_, ui_, clock_);
  // Non-ASCII entry and file names in code page 936 check that the store handles names beyond
  // ASCII on the real file system.
  const std::string entry = Cp936("档案");
  const std::string file = Cp936("报告.txt");
  Import(entry, file, "first", store);
  Import(entry, file, "second", store);
  EXPECT_NE(GetFileAttributesW(L"Data\\History\\Blobs"), INVALID_FILE_ATTRIBUTES);
  // Only "first" is a blob; the current "second" stays in the entry and is not copied into the
  // store.
  EXPECT_EQ(Blobs(), std::set<std::string>{HexOfDigest(*Sha256Of("first"))});

  std::vector<FileVersion> versions = store.VersionsOfFile(entry, file);
  ASSERT_EQ(versions.size(), 2u);
  // Newest first: index 0 is the entry's current file, index 1 the earlier bytes kept in the blob.
  EXPECT_TRUE(versions[0].current);
  std::vector<std::uint8_t> bytes;
  FileError error;
  ASSERT_EQ(store.ReadVersion(versions[1], bytes, error), VersionRead::Read);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first");
  EXPECT_TRUE(store.VerifyAll().damage.empty());
  // An empty queue shows the queued Yes was taken by the overwrite question.
  EXPECT_TRUE(ui_.answers.empty());
}

TEST_F(VersionStoreWin, TheFirstMaintenanceOfARunRemovesWhatNoRecordNames) {
  {
    VersionStore store(files_, ui_, clock_);
    Import("e", "a.txt", "first", store);
    Import("e", "a.txt", "second", store);
  }
  const std::string stray = HexOfDigest(*Sha256Of("stray"));
  Write(std::string(kHistoryBlobsFolder) + "\\" + stray, "stray");
  // A blob named rightly for its content but named by no record, plus a ".new" file holding three
  // of its five bytes, as an unfinished write would leave.
  Write(std::string(kHistoryBlobsFolder) + "\\" + stray + ".new", "str");
  VersionStore nextRun(files_, ui_, clock_);
  nextRun.Maintain();
  // Only the blob the index records name survives the sweep.
  EXPECT_EQ(Blobs(), std::set<std::string>{HexOfDigest(*Sha256Of("first"))});
}

}  // namespace
}  // namespace folvane
