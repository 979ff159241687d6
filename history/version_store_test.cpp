#include "history/version_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "entry/entry_package.h"
#include "history/history_texts.h"
#include "history/thinning.h"
#include "system/codepage.h"
#include "tests/support/fake_clock.h"
#include "tests/support/faulty_file_access.h"
#include "tests/support/forwarding_file_access.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

// Fails every write into the version store (creating a file there, or putting one in
// place), and nothing else: the entry's own files go through.
class FailingStore final : public ForwardingFileAccess {
 public:
  using ForwardingFileAccess::ForwardingFileAccess;
  FileResult<std::unique_ptr<File>> CreateForWriting(const std::string& path) override {
    if (InStore(path)) return FileError{28};
    return ForwardingFileAccess::CreateForWriting(path);
  }
  FileStatus Replace(const std::string& from, const std::string& to) override {
    if (InStore(to)) return FileError{28};
    return ForwardingFileAccess::Replace(from, to);
  }

 private:
  static bool InStore(const std::string& path) { return path.starts_with(kHistoryFolder); }
};

// Each test runs in a program folder of its own: native paths keep their backslashes,
// so "Data\History\Index.dat" is one file name there.
class VersionStoreTest : public testing::Test {
 protected:
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Imports one file of these bytes under `name` into entry "e", answering Yes to the
  // overwrite question when the name is taken.
  void Import(const std::string& name, const std::string& bytes, FileAccess* files = nullptr,
              VersionStore* store = nullptr) {
    FileAccess& through = files ? *files : files_;
    Write("src\\" + name, bytes);
    std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry("e", through, ui_);
    entry->KeepHistoryIn(store ? store : &store_);
    for (int i = 0; i < entry->FileCount(); ++i) {
      if (SameFileName(entry->FileName(i), name)) ui_.answers.push_back(Answer::Yes);
    }
    entry->AddFile("src\\" + name);
    entry->CloseEntry();
  }
  void Remove(const std::string& name) {
    std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry("e", files_, ui_);
    entry->KeepHistoryIn(&store_);
    entry->RemoveFile(name, true);
    entry->CloseEntry();
  }
  std::string Stored(const std::string& name) {
    std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry("e", files_, ui_);
    std::optional<std::vector<std::uint8_t>> bytes = entry->ReadStoredFile(name);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<not stored>";
  }
  std::string BytesOf(const FileVersion& version) {
    std::vector<std::uint8_t> bytes;
    FileError error;
    VersionRead read = store_.ReadVersion(version, bytes, error);
    if (read != VersionRead::Read) return "<read " + std::to_string(static_cast<int>(read)) + ">";
    return std::string(bytes.begin(), bytes.end());
  }
  // Each version as "change:bytes" (current ones as "change:*"), newest first.
  std::vector<std::string> Rows(const std::vector<FileVersion>& versions) {
    std::vector<std::string> rows;
    for (const FileVersion& version : versions) {
      static const char* const kChanges[] = {"?", "imported", "modified", "removed", "earlier"};
      rows.push_back(version.fileName + " " + kChanges[static_cast<int>(version.change)] + ":" +
                     (version.current ? "*" : BytesOf(version)));
    }
    return rows;
  }
  void After(int minutes) {
    HistorySecond now = HistorySecondOf(clock_.now.year, clock_.now.month, clock_.now.day, clock_.now.hour,
                                        clock_.now.minute, clock_.now.second) +
                        minutes * 60;
    HistoryCalendarTime time = CalendarTimeOf(now);
    clock_.now = {time.year, time.month, time.day, time.hour, time.minute, time.second};
  }
  std::set<std::string> Blobs() {
    std::set<std::string> names;
    for (const FolderItem& item : files_.List("*")) {
      if (item.name.starts_with(std::string(kHistoryBlobsFolder) + "\\")) names.insert(item.name);
    }
    return names;
  }

  NativeProgramFolder folder_{"versions"};
  FileAccess& files_ = SystemFileAccess();
  ScriptedUserInterface ui_;
  FakeClock clock_;
  VersionStore store_{files_, ui_, clock_};
};

// An import overwritten by a second import: two rows, the current one and the first
// bytes, which read back whole.
TEST_F(VersionStoreTest, AnOverwritingImportKeepsTheFirstBytes) {
  Import("a.txt", "first");
  After(10);
  Import("a.txt", "second");
  std::vector<FileVersion> versions = store_.VersionsOfFile("e", "A.TXT");
  EXPECT_EQ(Rows(versions), (std::vector<std::string>{"a.txt imported:*", "a.txt imported:first"}));
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(versions[0].state.size, 6u);
  EXPECT_EQ(versions[1].time.minute, clock_.now.minute - 10);
  EXPECT_EQ(Stored("a.txt"), "second");
  EXPECT_EQ(Blobs(), (std::set<std::string>{BlobPathOf(*Sha256Of("first"))}));
  EXPECT_TRUE(ui_.answers.empty());
}

// A blob per distinct content: bytes that come back are not stored again, and other
// entries' files of equal bytes share the blob.
TEST_F(VersionStoreTest, EqualBytesAreStoredOnce) {
  for (const char* bytes : {"A", "B", "A", "B", "A"}) {
    Import("f", bytes);
    After(10);
  }
  EXPECT_EQ(Blobs(), (std::set<std::string>{BlobPathOf(*Sha256Of("A")), BlobPathOf(*Sha256Of("B"))}));
  EXPECT_EQ(Rows(store_.VersionsOfFile("e", "f")),
            (std::vector<std::string>{"f imported:*", "f imported:B", "f imported:A", "f imported:B", "f imported:A"}));
}

TEST_F(VersionStoreTest, ARemovedFileStaysInTheEntrysHistory) {
  Import("gone.txt", "bytes of gone");
  Import("kept.txt", "kept");
  After(10);
  Remove("gone.txt");
  EXPECT_EQ(Rows(store_.HistoryOfEntry("E")),
            (std::vector<std::string>{"gone.txt removed:bytes of gone", "kept.txt imported:*",
                                      "gone.txt imported:bytes of gone"}));
  // The unchanged file was never copied into the store.
  EXPECT_EQ(Blobs(), (std::set<std::string>{BlobPathOf(*Sha256Of("bytes of gone"))}));
}

// A history that cannot be written costs the entry nothing: the save goes through, one
// box says the earlier versions were not kept, and the history stays as it was.
TEST_F(VersionStoreTest, AFailedHistoryNeverFailsTheSave) {
  Import("a.txt", "first");
  const std::string index = Read(kHistoryIndexPath);
  FailingStore failing(files_);
  VersionStore store(failing, ui_, clock_);
  ui_.shown.clear();
  Import("a.txt", "second", &failing, &store);
  EXPECT_EQ(Stored("a.txt"), "second");
  ASSERT_EQ(ui_.shown.size(), 2u);  // the overwrite question, then the one box
  EXPECT_EQ(ui_.shown[1].text, Cp936(history_texts::kVersionsNotKept));
  EXPECT_EQ(Read(kHistoryIndexPath), index);
  EXPECT_TRUE(Blobs().empty());
}

// A fault at every write of a save that keeps a version: the index is the old one or
// the new one, whole, and every blob it names is whole.
TEST_F(VersionStoreTest, AFaultAtAnyWriteLeavesTheHistoryWhole) {
  Import("a.txt", "first");
  After(10);
  Import("b.txt", "other");
  for (auto operation : {FaultyFileAccess::Operation::Write, FaultyFileAccess::Operation::Flush,
                         FaultyFileAccess::Operation::Close, FaultyFileAccess::Operation::Replace}) {
    for (int n = 1;; ++n) {
      // Bytes the store has never seen, so that the save writes a blob as well as the index.
      const std::string first = "first " + std::to_string(n) + " " + std::to_string(static_cast<int>(operation));
      After(10);
      Import("a.txt", first);
      FaultyFileAccess faulty(files_);
      VersionStore store(faulty, ui_, clock_);
      faulty.FailNth(operation, n);
      After(10);
      Import("a.txt", "second " + std::to_string(n), &faulty, &store);
      HistoryIndex index = DecodeHistoryIndex(Read(kHistoryIndexPath));
      EXPECT_EQ(index.verdict, HistoryIndexVerdict::Whole) << n;
      EXPECT_GE(index.records.size(), 3u) << n;
      EXPECT_TRUE(store_.VerifyAll().damage.empty()) << n;
      // Every version it lists reads back; the entry is the old one or the new one.
      for (const std::string& row : Rows(store_.HistoryOfEntry("e"))) EXPECT_EQ(row.find("<read"), row.npos) << n;
      const std::string stored = Stored("a.txt");
      EXPECT_TRUE(stored == first || stored == "second " + std::to_string(n)) << n << " " << stored;
      if (faulty.Calls() < n) break;
    }
  }
}

// The index names the blob's hash: a blob that lost or changed bytes is found, and is
// never handed out as the version.
TEST_F(VersionStoreTest, VerificationFindsADamagedOrMissingBlob) {
  Import("a.txt", "first");
  Import("a.txt", "second");
  Import("b.txt", "bee");
  Import("b.txt", "bee two");
  EXPECT_EQ(store_.VerifyAll().wholeBlobs, 2u);
  EXPECT_TRUE(store_.VerifyAll().damage.empty());
  Write(BlobPathOf(*Sha256Of("first")), "firsT");
  std::remove(BlobPathOf(*Sha256Of("bee")).c_str());
  StoreCheck check = store_.VerifyAll();
  ASSERT_EQ(check.damage.size(), 2u);
  std::map<std::string, StoreDamage::Problem> problems;
  for (const StoreDamage& damage : check.damage) problems[damage.path] = damage.problem;
  EXPECT_EQ(problems[BlobPathOf(*Sha256Of("first"))], StoreDamage::Problem::BlobWrongContent);
  EXPECT_EQ(problems[BlobPathOf(*Sha256Of("bee"))], StoreDamage::Problem::BlobMissing);
  FileVersion damaged{"a.txt", {}, FileChange::Imported, {*Sha256Of("first"), 5, 0}, false};
  EXPECT_EQ(BytesOf(damaged), "<read 3>");
  Write(kHistoryIndexPath, "FVH1\x01");
  EXPECT_EQ(store_.VerifyAll().damage.at(0).problem, StoreDamage::Problem::IndexWrongFormat);
}

}  // namespace
}  // namespace folvane
