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
#include "tests/support/byte_file.h"
#include "tests/support/fake_clock.h"
#include "tests/support/faulty_file_access.h"
#include "tests/support/forwarding_file_access.h"
#include "tests/support/memory_files.h"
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

// A changed copy taken back is a modification; the bytes it replaced are the earlier row.
TEST_F(VersionStoreTest, ATakenBackCopyIsAModification) {
  Import("a.txt", "stored");
  After(10);
  {
    std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry("e", files_, ui_);
    entry->KeepHistoryIn(&store_);
    std::string copy;
    entry->ExtractAndOpen("a.txt", [&](const std::string& path) { copy = path; });
    ASSERT_FALSE(copy.empty());
    Write(copy, "edited");
    ASSERT_TRUE(files_.SetLastWriteTime(copy, 129438076290000000ull + 1).ok());
    entry->CloseEntry();
  }
  EXPECT_EQ(Stored("a.txt"), "edited");
  EXPECT_EQ(Rows(store_.VersionsOfFile("e", "a.txt")),
            (std::vector<std::string>{"a.txt modified:*", "a.txt imported:stored"}));
}

// Bytes the entry held before it had a history are kept too, as its earlier version;
// on the ladder each version counts from when it was replaced, so the bytes a save
// replaced and those it stored never share one slot.
TEST_F(VersionStoreTest, BytesFromBeforeTheHistoryAreKeptAsEarlier) {
  Import("a.txt", "old");
  std::remove(kHistoryIndexPath);
  After(10);
  Import("a.txt", "new");
  EXPECT_EQ(Rows(store_.VersionsOfFile("e", "a.txt")),
            (std::vector<std::string>{"a.txt imported:*", "a.txt earlier:old"}));
  After(10);
  Import("a.txt", "newer");
  EXPECT_EQ(Rows(store_.VersionsOfFile("e", "a.txt")),
            (std::vector<std::string>{"a.txt imported:*", "a.txt imported:new", "a.txt earlier:old"}));
}

// Counts the bytes read from the entry's container.
class CountingReads final : public ForwardingFileAccess {
 public:
  using ForwardingFileAccess::ForwardingFileAccess;
  std::uint64_t read = 0;
  FileResult<std::unique_ptr<File>> OpenForReading(const std::string& path, ReadSharing sharing) override {
    FileResult<std::unique_ptr<File>> opened = ForwardingFileAccess::OpenForReading(path, sharing);
    if (!opened.ok() || path != "Data\\e.dpg") return opened;
    std::unique_ptr<File> counted = std::make_unique<Counted>(*this, std::move(opened.value()));
    return counted;
  }

 private:
  class Counted final : public File {
   public:
    Counted(CountingReads& owner, std::unique_ptr<File> real) : owner_(owner), real_(std::move(real)) {}
    FileResult<std::size_t> Read(std::uint64_t offset, void* buffer, std::size_t size) override {
      FileResult<std::size_t> got = real_->Read(offset, buffer, size);
      if (got.ok()) owner_.read += got.value();
      return got;
    }
    FileStatus Write(const void* data, std::size_t size) override { return real_->Write(data, size); }
    FileStatus Flush() override { return real_->Flush(); }
    FileStatus Close() override { return real_->Close(); }
    FileResult<std::uint64_t> Size() override { return real_->Size(); }
    FileResult<FileTime> LastWriteTime() override { return real_->LastWriteTime(); }
    FileResult<FileIdentity> Identity() override { return real_->Identity(); }

   private:
    CountingReads& owner_;
    std::unique_ptr<File> real_;
  };
};

// The history reads only the file that changed, never the unchanged ones: twice (its
// hash, then its blob) for bytes it has not seen, once for bytes it holds already.
TEST_F(VersionStoreTest, OnlyTheReplacedFileIsReadForTheHistory) {
  Import("big.bin", std::string(300000, 'b'));
  Import("other.bin", std::string(200000, 'o'));
  Import("small.txt", "one");
  const auto bytesReadBySave = [&](const std::string& bytes, bool keeping) {
    CountingReads counting(files_);
    VersionStore store(counting, ui_, clock_);
    Write("src\\small.txt", bytes);
    std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry("e", counting, ui_);
    entry->KeepHistoryIn(keeping ? &store : nullptr);
    ui_.answers.push_back(Answer::Yes);
    entry->AddFile("src\\small.txt");
    counting.read = 0;
    entry->CloseEntry();
    return counting.read;
  };
  const std::uint64_t without = bytesReadBySave("two", false);
  After(10);
  EXPECT_EQ(bytesReadBySave("one", true), without + 2 * 3);  // "two" is new to the store
  After(10);
  EXPECT_EQ(bytesReadBySave("two", true), without + 2 * 3);  // and so is "one"
  After(10);
  EXPECT_EQ(bytesReadBySave("one", true), without + 1 * 3);  // "two" has its blob already
}

// A bin that answers as the test says.
class BinThatSays final : public ForwardingFileAccess {
 public:
  BinThatSays(FileAccess& real, std::optional<bool> holds) : ForwardingFileAccess(real), holds_(holds) {}
  std::optional<bool> RecycleBinHolds(const std::string&) override { return holds_; }

 private:
  std::optional<bool> holds_;
};

// A deleted entry's history stays until its Recycle Bin copy is gone or for 30 days,
// whichever is later; an entry made again under its name (in any letter case) shows it,
// with none of the old rows current.
TEST_F(VersionStoreTest, ADeletedEntrysHistoryOutlivesTheEntry) {
  struct Case {
    int days;
    std::optional<bool> binHolds;
    bool kept;
  };
  const Case cases[] = {{29, false, true}, {31, true, true}, {31, std::nullopt, true}, {31, false, false}};
  for (const Case& c : cases) {
    std::remove(kHistoryIndexPath);
    Import("a.txt", "first");
    After(10);
    Import("a.txt", "second");
    store_.EntryDeleted("e");
    ASSERT_EQ(std::remove("Data\\e.dpg"), 0);
    for (int day = 0; day < c.days; ++day) After(24 * 60);
    BinThatSays bin(files_, c.binHolds);
    VersionStore store(bin, ui_, clock_);
    store.Maintain();
    const std::vector<std::string> kept = {"a.txt imported:first"};
    EXPECT_EQ(Rows(store_.HistoryOfEntry("E")), c.kept ? kept : std::vector<std::string>{}) << c.days;
  }
  Import("b.txt", "new entry");
  EXPECT_EQ(Rows(store_.HistoryOfEntry("e")), (std::vector<std::string>{"b.txt imported:*"}));
}

// Only once an entry was deleted: while a container of its name is back, nothing goes.
TEST_F(VersionStoreTest, ARecreatedEntryKeepsTheHistoryOfTheDeletedOne) {
  Import("a.txt", "first");
  After(10);
  Import("a.txt", "second");
  store_.EntryDeleted("e");
  ASSERT_EQ(std::remove("Data\\e.dpg"), 0);
  Import("b.txt", "new entry");
  for (int day = 0; day < 40; ++day) After(24 * 60);
  BinThatSays bin(files_, false);
  VersionStore store(bin, ui_, clock_);
  store.Maintain();
  EXPECT_EQ(Rows(store_.HistoryOfEntry("E")), (std::vector<std::string>{"b.txt imported:*", "a.txt imported:first"}));
}

// A rename takes the history along.
TEST_F(VersionStoreTest, ARenamedEntryTakesItsHistory) {
  Import("a.txt", "first");
  After(10);
  Import("a.txt", "second");
  store_.EntryRenamed("E", "renamed");
  EXPECT_TRUE(store_.HistoryOfEntry("e").empty());
  EXPECT_EQ(Rows(store_.HistoryOfEntry("RENAMED")),
            (std::vector<std::string>{"a.txt imported:*", "a.txt imported:first"}));
}

// Versions on the ladder and under the cap, through the store: what goes takes its blob
// with it.
TEST_F(VersionStoreTest, ThinningRemovesVersionsAndTheirBlobs) {
  for (const char* bytes : {"v1", "v2", "v3", "v4"}) Import("a.txt", bytes);
  // All in one five-minute slot: the newest earlier version alone stays.
  EXPECT_EQ(Rows(store_.VersionsOfFile("e", "a.txt")),
            (std::vector<std::string>{"a.txt imported:*", "a.txt imported:v3"}));
  EXPECT_EQ(Blobs(), (std::set<std::string>{BlobPathOf(*Sha256Of("v3"))}));

  for (const char* bytes : {"v5 longer", "v6"}) {
    After(10);
    Import("b.txt", bytes);
  }
  VersionStore fresh(files_, ui_, clock_);
  fresh.SetCap(std::string("v3").size() + std::string("v5 longer").size());
  fresh.Maintain();
  EXPECT_EQ(Blobs(), (std::set<std::string>{BlobPathOf(*Sha256Of("v3")), BlobPathOf(*Sha256Of("v5 longer"))}));
  EXPECT_EQ(fresh.VerifyAll().wholeBlobs, 2u);
  // Under a cap that holds only one of them, the older goes, though it is a.txt's newest.
  fresh.SetCap(std::string("v5 longer").size());
  fresh.Maintain();
  EXPECT_EQ(Blobs(), (std::set<std::string>{BlobPathOf(*Sha256Of("v5 longer"))}));
  EXPECT_EQ(Rows(fresh.HistoryOfEntry("e")),
            (std::vector<std::string>{"b.txt imported:*", "b.txt imported:v5 longer", "a.txt imported:*"}));
}

// Blobs that no record names (a save that died after its blob, a blob left half-written)
// go at the first maintenance of a run; a save that fails after its blob takes the blob
// back at once.
TEST(VersionStoreBlobs, BlobsThatNoRecordNamesAreCollected) {
  MemoryFiles files;
  ScriptedUserInterface ui;
  FakeClock clock;
  const Sha256Digest named = *Sha256Of("named");
  const HistorySecond now = HistorySecondOf(2024, 3, 5, 8, 7, 0);
  files.files[kHistoryIndexPath] = EncodeHistoryIndex(
      {{HistoryRecordKind::Save, now - 600, "e", {{"a", FileChange::Earlier, {named, 5, 0}}}},
       {HistoryRecordKind::Save, now - 600, "e", {{"a", FileChange::Imported, {*Sha256Of("now"), 3, 0}}}}});
  files.files[BlobPathOf(named)] = "named";
  files.files[BlobPathOf(*Sha256Of("stray"))] = "stray";
  files.files[BlobPathOf(*Sha256Of("half")) + ".new"] = "ha";
  files.files["Data\\e.dpg"] = "not a blob";
  VersionStore store(files, ui, clock);
  store.Maintain();
  std::set<std::string> left;
  for (const auto& [path, bytes] : files.files) left.insert(path);
  EXPECT_EQ(left, (std::set<std::string>{kHistoryIndexPath, BlobPathOf(named), "Data\\e.dpg"}));

  // The old container of a save whose new container never took its place.
  ByteFile old("earlier bytes");
  std::optional<Sha256Digest> kept = store.KeepEarlier(old, 0, 13);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(files.Exists(BlobPathOf(*kept)));
  store.SaveEnded("e", false, {});
  EXPECT_FALSE(files.Exists(BlobPathOf(*kept)));
  EXPECT_TRUE(files.Exists(BlobPathOf(named)));
  EXPECT_TRUE(ui.shown.empty());
}

}  // namespace
}  // namespace folvane
