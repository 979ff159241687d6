#include "entry/entry_package.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "entry/entry_texts.h"
#include "system/codepage.h"
#include "system/format.h"
#include "system/posix/native_disk_serial.h"
#include "system/program_folder.h"
#include "tests/support/faulty_file_access.h"
#include "tests/support/forwarding_file_access.h"
#include "tests/support/memory_files.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/recording_history.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/test_machines.h"

namespace folvane {
namespace {

constexpr const char* kContainer = "Data\\e.dpg";
constexpr FileTime kTime2011 = 129438076290000000ull;

struct Record {
  RecordHead head;
  std::string data;
};

std::string ContainerBytes(const OwnerStamp& stamp, const std::vector<Record>& records) {
  std::string bytes = EncodeContainerHeader(stamp);
  for (const Record& record : records) bytes += EncodeRecordHead(record.head) + record.data;
  return bytes;
}

Record Whole(std::string name, std::string data, FileTime time = kTime2011) {
  std::uint32_t size = static_cast<std::uint32_t>(data.size());
  return Record{{std::move(name), size, size, time}, std::move(data)};
}

// Each test runs in a fresh program folder of its own, which is also the working
// directory. Native paths keep their backslashes: "Data\e.dpg" is one file name there.
class EntryPackageTest : public testing::Test {
 protected:
  std::unique_ptr<EntryPackage> Open(FileAccess& files) { return EntryPackage::OpenEntry("e", files, ui_); }
  std::unique_ptr<EntryPackage> Open() { return Open(files_); }
  // Files in memory, whose working directory is the program folder.
  static MemoryFiles Memory() {
    MemoryFiles memory;
    memory.workingDirectory = ProgramFolder();
    return memory;
  }

  static void Write(const std::string& path, const std::string& bytes, FileTime time = kTime2011) {
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_TRUE(SystemFileAccess().SetLastWriteTime(path, time).ok());
  }
  static void Sparse(const std::string& path, std::uint64_t size) {
    std::ofstream(path, std::ios::binary).close();
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  static FileTime TimeOf(const std::string& path) {
    return SystemFileAccess().OpenForReading(path, ReadSharing::ReadersOnly).value()->LastWriteTime().value();
  }

  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const ScriptedUserInterface::Shown& shown : ui_.shown) texts.push_back(shown.text);
    return texts;
  }

  // The names of the stored files, as a fresh open lists them.
  std::vector<std::string> StoredNames() {
    ScriptedUserInterface quiet;
    EntryPackage entry("e", files_, quiet);
    std::vector<std::string> names;
    for (int i = 0; i < entry.FileCount(); ++i) names.push_back(entry.FileName(i));
    return names;
  }

  const OwnerStamp local_ = StampOfSerial("LOCAL-DISK");
  FileAccess& files_ = SystemFileAccess();
  ScriptedUserInterface ui_;
  NativeProgramFolder folder_{"entry"};
};

TEST_F(EntryPackageTest, ANewNameCreatesAnEmptyStampedContainer) {
  Open().reset();
  EXPECT_EQ(Read(kContainer), "DPG2" + std::string("LOCAL-DISK") + std::string(246, '\0'));
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(files_.Exists("Data\\e.dpg.bk"));

  std::unique_ptr<EntryPackage> entry = Open();
  EXPECT_EQ(entry->FileCount(), 0);
  EXPECT_EQ(entry->EntryName(), "e");
}

// The files of the platform, whose reads of the container fail from one offset on as
// bytes that fail their check do, or whose open of it fails so.
class FailingCheckFiles final : public ForwardingFileAccess {
 public:
  explicit FailingCheckFiles(FileAccess& real) : ForwardingFileAccess(real) {}
  bool failOpen = false;
  std::uint64_t failFrom = UINT64_MAX;
  FileError error = DamagedDataError();

  FileResult<std::unique_ptr<File>> OpenForReading(const std::string& path, ReadSharing sharing) override {
    if (path != kContainer) return ForwardingFileAccess::OpenForReading(path, sharing);
    if (failOpen) return error;
    FileResult<std::unique_ptr<File>> opened = ForwardingFileAccess::OpenForReading(path, sharing);
    if (!opened.ok()) return opened;
    std::unique_ptr<File> file = std::make_unique<Failing>(*this, std::move(opened.value()));
    return file;
  }

 private:
  class Failing final : public File {
   public:
    Failing(FailingCheckFiles& owner, std::unique_ptr<File> real) : owner_(owner), real_(std::move(real)) {}
    FileResult<std::size_t> Read(std::uint64_t offset, void* buffer, std::size_t size) override {
      if (offset + size > owner_.failFrom) return owner_.error;
      return real_->Read(offset, buffer, size);
    }
    FileStatus Write(const void* data, std::size_t size) override { return real_->Write(data, size); }
    FileStatus WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
      return real_->WriteAt(offset, data, size);
    }
    FileStatus Flush() override { return real_->Flush(); }
    FileStatus Close() override { return real_->Close(); }
    FileResult<std::uint64_t> Size() override { return real_->Size(); }
    FileResult<FileTime> LastWriteTime() override { return real_->LastWriteTime(); }
    FileResult<FileIdentity> Identity() override { return real_->Identity(); }

   private:
    FailingCheckFiles& owner_;
    std::unique_ptr<File> real_;
  };
};

// Bytes of a container that fail their check as they are read (a sealed container that
// does not authenticate, wherever that is found) refuse the entry with its name: none of
// its files is listed, none can be added, and the container is never replaced. Another
// read error in the middle still ends the listing there, as the end of the file does.
TEST_F(EntryPackageTest, AContainerThatFailsItsCheckIsRefusedByName) {
  const std::string big(100 * 1024, 'b');
  const std::string bytes = ContainerBytes(local_, {Whole("big.bin", big), Whole("small.txt", "s")});
  const std::uint64_t secondHead = kContainerHeaderSize + EncodeRecordHead({"big.bin", 0, 0, 0}).size() + big.size();
  const std::string named = Format(Cp936(entry_texts::kEntryDamaged).c_str(), "e");
  struct Case {
    const char* why;
    bool failOpen;
    std::uint64_t failFrom;
    FileError error;
    std::vector<std::string> listed;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"at the open", true, UINT64_MAX, DamagedDataError(), {}, {named, named}},
      {"in the header", false, 10, DamagedDataError(), {}, {named, named}},
      {"at the second record", false, secondHead + 1, DamagedDataError(), {}, {named, named}},
      // Listed as a record cut off by the end of the file: its head read as zeros.
      {"another error at the second record", false, secondHead + 1, FileError{EIO}, {"big.bin", ""}, {}},
  };
  Write("src\\new.txt", "new");
  for (const Case& c : cases) {
    Write(kContainer, bytes);
    FailingCheckFiles files(files_);
    files.failOpen = c.failOpen;
    files.failFrom = c.failFrom;
    files.error = c.error;
    ui_.shown.clear();
    std::vector<std::string> listed;
    {
      std::unique_ptr<EntryPackage> entry = Open(files);
      for (int i = 0; i < entry->FileCount(); ++i) listed.push_back(entry->FileName(i));
      if (!c.told.empty()) {
        EXPECT_FALSE(entry->AddFile("src\\new.txt")) << c.why;
      }
    }
    EXPECT_EQ(listed, c.listed) << c.why;
    EXPECT_EQ(Shown(), c.told) << c.why;
    EXPECT_EQ(Read(kContainer), bytes) << c.why;
  }
}

TEST_F(EntryPackageTest, RefusedContainersAreShownAndNeverReplaced) {
  const std::string local = EncodeContainerHeader(local_);
  struct Case {
    std::string bytes;
    std::string message;
    bool takesFiles;
  };
  const Case cases[] = {
      {local.substr(0, 256), Cp936(entry_texts::kDamaged), true},
      {local.substr(0, 258), Cp936(entry_texts::kDamaged), true},
      {"DPG1" + local.substr(4) + EncodeRecordHead({"kept.txt", 1, 1, 0}) + "k", Cp936(entry_texts::kWrongFormat),
       false},
      // Another machine's: the refusal says where it came from and what to do.
      {ContainerBytes(StampOfSerial("OTHER"), {Whole("theirs.txt", "theirs")}),
       Cp936(entry_texts::kForeignOwner) + "\r\n" + Cp936(entry_texts::kTakeOverAtNextStart), false},
  };
  Write("src\\new.txt", "new");
  for (const Case& c : cases) {
    Write(kContainer, c.bytes);
    ui_.shown.clear();
    {
      std::unique_ptr<EntryPackage> entry = Open();
      EXPECT_EQ(entry->FileCount(), 0);
      EXPECT_EQ(entry->AddFile("src\\new.txt"), c.takesFiles);
      entry->RemoveFile("theirs.txt", true);
    }
    std::vector<std::string> expected = {c.message};
    if (!c.takesFiles) expected.push_back(c.message);  // told again when a file is added
    EXPECT_EQ(Shown(), expected) << c.message;
    if (c.takesFiles) {
      // A damaged container holds nothing to keep; the save makes it whole.
      EXPECT_EQ(StoredNames(), std::vector<std::string>{"new.txt"});
    } else {
      EXPECT_EQ(Read(kContainer), c.bytes) << c.message;
    }
  }
}

// Opened where the take-over is offered, an entry of another computer or disk asks
// once, with the refusal as its first line: Yes restamps it (only the stamp changes)
// and it opens; No, or a take-over that fails, leaves it byte for byte as it was.
TEST_F(EntryPackageTest, AForeignEntryIsOfferedForTakeOverWhereItOpens) {
  const std::string theirs = ContainerBytes(StampOfSerial("OTHER"), {Whole("theirs.txt", "theirs")});
  const std::string question = Cp936(entry_texts::kForeignOwner) + "\r\n" + Cp936(entry_texts::kTakeOverQuestion);
  struct Case {
    const char* what;
    Answer answer;
    bool replaceFails;
    bool opens;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"yes", Answer::Yes, false, true, {question}},
      {"no", Answer::No, false, false, {question}},
      {"yes, but the replace fails",
       Answer::Yes,
       true,
       false,
       {question, Cp936(entry_texts::kTakeOverFailed) + "\r\nerror 28"}},
  };
  for (const Case& c : cases) {
    Write(kContainer, theirs, kTime2011);
    ui_.shown.clear();
    ui_.answers = {c.answer};
    FaultyFileAccess faulty(files_);
    if (c.replaceFails) faulty.FailNth(FaultyFileAccess::Operation::Replace, 1);
    {
      std::unique_ptr<EntryPackage> entry =
          EntryPackage::OpenExistingEntry("e", faulty, ui_, EntryPackage::WhenForeign::OfferTakeOver);
      ASSERT_TRUE(entry) << c.what;
      EXPECT_EQ(entry->Readable(), c.opens) << c.what;
      EXPECT_EQ(entry->RefusedForOwner(), !c.opens) << c.what;
      ASSERT_EQ(entry->FileCount(), c.opens ? 1 : 0) << c.what;
      if (c.opens) {
        EXPECT_EQ(entry->FileName(0), "theirs.txt");
      }
    }
    EXPECT_EQ(Shown(), c.shown) << c.what;
    if (c.opens) {
      EXPECT_EQ(Read(kContainer), ContainerBytes(local_, {Whole("theirs.txt", "theirs")})) << c.what;
      EXPECT_EQ(TimeOf(kContainer) / 10'000'000, kTime2011 / 10'000'000) << c.what;
    } else {
      EXPECT_EQ(Read(kContainer), theirs) << c.what;
    }
    EXPECT_EQ(Read("Data\\e.dpg.new"), "<missing>") << c.what;
  }
}

TEST_F(EntryPackageTest, AZeroStampIsReadAndTheNextSaveStampsIt) {
  Write(kContainer, ContainerBytes(kZeroStamp, {Whole("old.txt", "old")}));
  Write("src\\new.txt", "new", kTime2011 + 1);
  {
    std::unique_ptr<EntryPackage> entry = Open();
    ASSERT_EQ(entry->FileCount(), 1);
    EXPECT_TRUE(entry->AddFile("src\\new.txt"));
  }
  EXPECT_EQ(Read(kContainer),
            ContainerBytes(local_, {Whole("old.txt", "old"), Whole("new.txt", "new", kTime2011 + 1)}));
  EXPECT_TRUE(Shown().empty());
}

// Which stamps a container takes on a machine of two disks, while the disks are not
// known yet and on one without a serial, and which stamp the save after it writes. The
// zero stamp of an exported entry is taken everywhere; while the disks are not known
// nothing is refused and the container keeps its stamp.
TEST_F(EntryPackageTest, TheStampsItTakesAndTheStampTheSaveWrites) {
  const OwnerStamp card = StampOfSerial("USB-CARD");
  const OwnerStamp other = StampOfSerial("OTHER");
  struct Case {
    const char* what;
    MachineStamps machine;
    OwnerStamp stamp;
    bool refused;
    OwnerStamp saved;
  };
  const Case cases[] = {
      {"the program's disk", TwoDiskMachine(), local_, false, local_},
      {"the other disk", TwoDiskMachine(), card, false, local_},
      {"the zero stamp", TwoDiskMachine(), kZeroStamp, false, local_},
      {"another machine", TwoDiskMachine(), other, true, other},
      {"not known yet: this disk's", PendingMachine(), local_, false, local_},
      {"not known yet: another machine's", PendingMachine(), other, false, other},
      {"no serial: the zero stamp", NoSerialMachine(), kZeroStamp, false, kZeroStamp},
      {"no serial: a disk's", NoSerialMachine(), local_, true, local_},
  };
  Write("src\\new.txt", "new", kTime2011 + 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetNativeMachine(c.machine);
    ui_.shown.clear();
    const std::string stored = ContainerBytes(c.stamp, {Whole("old.txt", "old")});
    Write(kContainer, stored);
    {
      std::unique_ptr<EntryPackage> entry = Open();
      EXPECT_EQ(entry->FileCount(), c.refused ? 0 : 1);
      EXPECT_EQ(entry->AddFile("src\\new.txt"), !c.refused);
    }
    if (c.refused) {
      // The way out is told only where a take-over can give this machine's stamp.
      std::string refusal = Cp936(entry_texts::kForeignOwner);
      if (c.machine.state == MachineStamps::State::Known) refusal += "\r\n" + Cp936(entry_texts::kTakeOverAtNextStart);
      EXPECT_EQ(Shown(), std::vector<std::string>(2, refusal));
      EXPECT_EQ(Read(kContainer), stored);
    } else {
      EXPECT_TRUE(Shown().empty());
      EXPECT_EQ(Read(kContainer),
                ContainerBytes(c.saved, {Whole("old.txt", "old"), Whole("new.txt", "new", kTime2011 + 1)}));
    }
  }
}

TEST_F(EntryPackageTest, StoredFilesListWithTheirTypesSizesAndTimes) {
  Write(kContainer, ContainerBytes(local_, {Whole("report.final.doc", "doc", 1), Whole("README", "", 2),
                                            Whole(".profile", "p", 3)}));
  Write("src\\queued.txt", "12345", kTime2011 + 4);
  std::unique_ptr<EntryPackage> entry = Open();
  ASSERT_TRUE(entry->AddFile("src\\queued.txt"));
  struct Expected {
    const char* name;
    const char* type;
    std::uint32_t size;
    FileTime time;
  };
  const Expected expected[] = {{"report.final.doc", "doc", 3, 1},
                               {"README", "", 0, 2},
                               {".profile", "profile", 1, 3},
                               {"queued.txt", "txt", 5, kTime2011 + 4}};
  ASSERT_EQ(entry->FileCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(entry->FileName(i), expected[i].name);
    EXPECT_EQ(entry->FileType(i), expected[i].type);
    EXPECT_EQ(entry->FileSize(i), expected[i].size);
    EXPECT_EQ(entry->FileStoredSize(i), expected[i].size);
    EXPECT_EQ(entry->FileWriteTime(i), expected[i].time);
  }
  for (int outside : {-1, 4, 100}) {
    EXPECT_EQ(entry->FileName(outside), "");
    EXPECT_EQ(entry->FileType(outside), "");
    EXPECT_EQ(entry->FileSize(outside), 0u);
    EXPECT_EQ(entry->FileStoredSize(outside), 0u);
    EXPECT_EQ(entry->FileWriteTime(outside), std::nullopt);
  }
  entry->RemoveFile("queued.txt", false);
}

TEST_F(EntryPackageTest, ASaveWritesStoredThenQueuedRecords) {
  Write(kContainer, ContainerBytes(local_, {Whole("a.txt", "AAA"), Whole("b.bin", "BB")}));
  Write("src\\c.txt", "CCCC", kTime2011 + 5);
  {
    std::unique_ptr<EntryPackage> entry = Open();
    entry->RemoveFile("a.txt", false);
    EXPECT_TRUE(entry->AddFile("src\\c.txt"));
    EXPECT_TRUE(entry->HasChanges());
  }
  EXPECT_EQ(Read(kContainer), ContainerBytes(local_, {Whole("b.bin", "BB"), Whole("c.txt", "CCCC", kTime2011 + 5)}));
  EXPECT_FALSE(files_.Exists("Data\\e.dpg.bk"));
}

TEST_F(EntryPackageTest, ClosingWithoutChangesLeavesTheContainerAlone) {
  const std::string bytes = ContainerBytes(local_, {Whole("a.txt", "AAA")});
  Write(kContainer, bytes, kTime2011 - 77);
  {
    std::unique_ptr<EntryPackage> entry = Open();
    entry->RemoveFile("not-there.txt", true);
    EXPECT_FALSE(entry->HasChanges());
  }
  EXPECT_EQ(Read(kContainer), bytes);
  EXPECT_EQ(TimeOf(kContainer), kTime2011 - 77);
}

// What a close reports is what the container on disk holds afterwards: the names of
// the files it took, and those it could not take with the reason.
TEST_F(EntryPackageTest, ClosingSaysWhatTheSaveWroteAndLeftOut) {
  using Operation = FaultyFileAccess::Operation;
  struct Case {
    const char* why;
    std::vector<std::string> queue;  // paths under src\, in order
    const char* openedCopy;          // a changed copy in Tmp\e\ to take back, or null
    Operation failure;
    bool written;
    std::vector<std::string> stored;
    std::vector<std::string> leftOut;
  };
  Write("src\\c.txt", "CCCC", kTime2011 + 5);
  Write("src\\d.txt", "DD", kTime2011 + 6);
  Sparse("src\\empty.txt", 0);
  Write("Tmp\\e\\a.txt", "new a", kTime2011 + 1);
  Write("Tmp\\e\\b.txt", "", kTime2011 + 2);
  const Case cases[] = {
      {"nothing to save", {}, nullptr, Operation::None, false, {}, {}},
      {"queued files", {"src\\c.txt", "src\\d.txt"}, nullptr, Operation::None, true, {"c.txt", "d.txt"}, {}},
      {"a copy taken back", {"src\\c.txt"}, "a.txt", Operation::None, true, {"c.txt", "a.txt"}, {}},
      {"an empty copy keeps its stored version", {}, "b.txt", Operation::None, true, {}, {"Tmp\\e\\b.txt"}},
      {"an empty file", {"src\\empty.txt"}, nullptr, Operation::None, true, {}, {"src\\empty.txt"}},
      {"the replace fails", {"src\\c.txt"}, "a.txt", Operation::Replace, false, {}, {}},
      {"a write fails", {"src\\c.txt"}, nullptr, Operation::Write, false, {}, {}},
  };
  for (const Case& c : cases) {
    const std::string old = ContainerBytes(local_, {Whole("a.txt", "old a"), Whole("b.txt", "old b")});
    Write(kContainer, old);
    FaultyFileAccess faulty(files_);
    ScriptedUserInterface quiet;
    std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry("e", faulty, quiet);
    for (const std::string& path : c.queue) ASSERT_TRUE(entry->AddFile(path)) << c.why;
    if (c.openedCopy) {
      ASSERT_TRUE(entry->RecordOpened(c.openedCopy)) << c.why;
    }
    faulty.FailNth(c.failure, 1);
    SaveOutcome outcome = entry->CloseEntry();

    EXPECT_EQ(outcome.written, c.written) << c.why;
    EXPECT_EQ(outcome.stored, c.stored) << c.why;
    std::vector<std::string> leftOut;
    for (const LeftOutFile& file : outcome.leftOut) {
      leftOut.push_back(file.path);
      EXPECT_FALSE(file.reason.empty()) << c.why;
    }
    EXPECT_EQ(leftOut, c.leftOut) << c.why;
    if (!c.written) {
      EXPECT_EQ(Read(kContainer), old) << c.why;
    }
    // Every name said to be stored is in the container, with the bytes of its source.
    for (const std::string& name : c.stored) {
      EntryPackage reopened("e", files_, quiet);
      reopened.ExportFile(name, "exported");
      const std::string source = name == "a.txt" ? "Tmp\\e\\a.txt" : "src\\" + name;
      EXPECT_EQ(Read("exported"), Read(source)) << c.why << " " << name;
    }
    EXPECT_EQ(entry->CloseEntry().written, false) << "a closed entry has nothing more to save";
    if (files_.Exists("Data\\e.dpg.bk")) {
      ASSERT_EQ(remove("Data\\e.dpg.bk"), 0);
    }
  }
}

TEST_F(EntryPackageTest, CapacityCountsStoredAndQueuedSizes) {
  struct Case {
    std::uint64_t alreadyQueued;
    bool queued;
  };
  Write("src\\small.txt", "s");
  Write("other\\small2.txt", "s");
  for (const Case& c : {Case{1073741823, true}, Case{1073741824, false}}) {
    Sparse("src\\big.bin", c.alreadyQueued - 1);
    ui_.shown.clear();
    {
      std::unique_ptr<EntryPackage> entry = Open();
      ASSERT_TRUE(entry->AddFile("src\\big.bin"));
      ASSERT_TRUE(entry->AddFile("src\\small.txt"));  // 1 byte: the sum is now c.alreadyQueued
      EXPECT_EQ(entry->AddFile("other\\small2.txt"), c.queued);
      EXPECT_EQ(entry->FileCount(), c.queued ? 3 : 2);
      entry->RemoveFile("big.bin", false);  // keeps the save small
    }
    std::vector<std::string> expected;
    if (!c.queued) expected.push_back(Cp936(entry_texts::kCapacityReached));
    EXPECT_EQ(Shown(), expected);
    ASSERT_EQ(remove(kContainer), 0);
  }
}

// A file that is empty or too big is left out on its own: the files queued around it
// are stored, and one message names every file left out.
TEST_F(EntryPackageTest, SizeLimitsApplyAtTheSaveToEachFileAlone) {
  struct Case {
    std::vector<std::uint64_t> sizes;  // of src\f0.bin, src\f1.bin, ... in queue order
    std::vector<std::string> stored;
  };
  const Case cases[] = {
      {{268435455}, {"f0.bin"}},       {{268435456}, {}}, {{0}, {}}, {{5, 0, 7}, {"f0.bin", "f2.bin"}},
      {{0, 268435456, 3}, {"f2.bin"}},
  };
  const std::string tooBig = Cp936(entry_texts::kTooBigOrEmptyReason);
  for (const Case& c : cases) {
    Write(kContainer, ContainerBytes(local_, {Whole("old.txt", "old")}));
    std::vector<LeftOutFile> expectedLeftOut;
    ui_.shown.clear();
    {
      std::unique_ptr<EntryPackage> entry = Open();
      for (std::size_t i = 0; i < c.sizes.size(); ++i) {
        const std::string path = "src\\f" + std::to_string(i) + ".bin";
        Sparse(path, c.sizes[i]);
        ASSERT_TRUE(entry->AddFile(path));
        if (c.sizes[i] == 0 || c.sizes[i] > kLargestStoredFile) expectedLeftOut.push_back({path, tooBig});
      }
    }
    std::vector<std::string> expectedNames = {"old.txt"};
    expectedNames.insert(expectedNames.end(), c.stored.begin(), c.stored.end());
    EXPECT_EQ(StoredNames(), expectedNames);
    std::vector<std::string> expectedShown;
    if (!expectedLeftOut.empty()) expectedShown.push_back(LeftOutMessage(expectedLeftOut));
    EXPECT_EQ(Shown(), expectedShown);
  }
}

// One file left out keeps the fixed text that names it; more files, or other reasons,
// make one list with a line of reason under each path.
TEST_F(EntryPackageTest, TheMessageOfLeftOutFilesNamesEachWithItsReason) {
  const std::string tooBig = Cp936(entry_texts::kTooBigOrEmptyReason);
  const std::string unreadable = Cp936(entry_texts::kSourceUnreadable);
  const std::string heading = Cp936(entry_texts::kFilesLeftOut);
  EXPECT_EQ(LeftOutMessage({{"C:\\v\\big.mp4", tooBig}}), Cp936("文件 C:\\v\\big.mp4 太大或为空，不能加入条目！"));
  EXPECT_EQ(LeftOutMessage({{"C:\\gone.txt", unreadable}}), heading + "\r\nC:\\gone.txt\r\n    " + unreadable);
  EXPECT_EQ(LeftOutMessage({{"a", tooBig}, {"b", unreadable}}),
            heading + "\r\na\r\n    " + tooBig + "\r\nb\r\n    " + unreadable);
  std::vector<LeftOutFile> many;
  for (std::size_t i = 0; i < kLeftOutFilesListed + 3; ++i) many.push_back({"f" + std::to_string(i), tooBig});
  const std::string text = LeftOutMessage(many);
  EXPECT_NE(text.find("f" + std::to_string(kLeftOutFilesListed - 1) + "\r\n"), std::string::npos);
  EXPECT_EQ(text.find("f" + std::to_string(kLeftOutFilesListed) + "\r\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\r\n" + Format(Cp936(entry_texts::kMoreFilesLeftOut).c_str(), 3))) << text;
}

// Dropping or importing files that cannot be read stores the others; what was left out
// comes back from the close with the system's reason.
TEST_F(EntryPackageTest, FilesThatCannotBeReadAreLeftOutAndNamed) {
  MemoryFiles memory = Memory();
  memory.files["src\\a.txt"] = "a";
  memory.files["src\\c.txt"] = "c";
  const std::string longName = "src\\" + std::string(kLongestRecordName + 1, 'n');
  memory.files[longName] = "n";
  std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry("e", memory, ui_);
  for (const char* path : {"src\\a.txt", "src\\gone.txt", "src\\c.txt"}) EXPECT_TRUE(entry->AddFile(path));
  EXPECT_TRUE(entry->AddFile(longName));
  SaveOutcome outcome = entry->CloseEntry();
  EXPECT_TRUE(outcome.written);
  EXPECT_EQ(outcome.stored, (std::vector<std::string>{"a.txt", "c.txt"}));
  ASSERT_EQ(outcome.leftOut.size(), 2u);
  EXPECT_EQ(outcome.leftOut[0].path, "src\\gone.txt");
  EXPECT_EQ(outcome.leftOut[0].reason, memory.ErrorMessage(MemoryFiles::kInjectedError));
  EXPECT_EQ(outcome.leftOut[1].path, longName);
  EXPECT_EQ(outcome.leftOut[1].reason, Cp936(entry_texts::kNameTooLongForRecord));
  EXPECT_TRUE(Shown().empty()) << "the caller tells, in one message";
}

// Two files of one name in one import would be two rows that every command takes for
// the first: the second one is asked about, naming both folders.
TEST_F(EntryPackageTest, ASecondFileOfOneNameInOneImportIsAskedAbout) {
  Write("x\\a.txt", "from x");
  Write("y\\A.TXT", "from y", kTime2011 + 3);
  for (Answer answer : {Answer::No, Answer::Yes}) {
    Write(kContainer, ContainerBytes(local_, {}));
    ui_.shown.clear();
    ui_.answers = {answer};
    {
      std::unique_ptr<EntryPackage> entry = Open();
      EXPECT_TRUE(entry->AddFile("x\\a.txt"));
      EXPECT_TRUE(entry->AddFile("y\\A.TXT"));
      EXPECT_EQ(entry->FileCount(), 1);
    }
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].buttons, Buttons::YesNo);
    EXPECT_EQ(ui_.shown[0].text, Cp936("文件 a.txt 已经存在（来自 x），是否用 y 中的同名文件覆盖？"));
    EXPECT_EQ(Read(kContainer), answer == Answer::No
                                    ? ContainerBytes(local_, {Whole("a.txt", "from x")})
                                    : ContainerBytes(local_, {Whole("A.TXT", "from y", kTime2011 + 3)}));
  }
}

std::vector<std::uint8_t> BytesOf(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Earlier bytes from the history go in under their name by the save, as an imported
// file does: beside the other files, or in the place of a stored one of that name, which
// the user is asked about only where the caller says so.
TEST_F(EntryPackageTest, RestoredBytesAreSavedUnderTheirNameWithTheirTime) {
  struct Case {
    const char* name;
    WhenNameTaken whenTaken;
    std::deque<Answer> answers;
    bool queued;
    bool asked;
    std::vector<Record> after;
  };
  const Record kept = Whole("kept.txt", "kept");
  const Record current = Whole("notes.txt", "second");
  const Record restored = Whole("notes.txt", "first", kTime2011 - 50);
  const Record restoredAsNamed = Whole("NOTES.TXT", "first", kTime2011 - 50);
  const Case cases[] = {
      {"notes.txt", WhenNameTaken::Replace, {}, true, false, {kept, restored}},
      {"NOTES.TXT", WhenNameTaken::Replace, {}, true, false, {kept, restoredAsNamed}},
      {"notes.txt", WhenNameTaken::Ask, {Answer::No}, false, true, {kept, current}},
      {"notes.txt", WhenNameTaken::Ask, {Answer::Yes}, true, true, {kept, restored}},
      {"gone.txt", WhenNameTaken::Ask, {}, true, false, {kept, current, Whole("gone.txt", "first", kTime2011 - 50)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(kContainer, ContainerBytes(local_, {kept, current}));
    ui_.shown.clear();
    ui_.answers = c.answers;
    {
      std::unique_ptr<EntryPackage> entry = Open();
      EXPECT_EQ(entry->AddRestoredFile(c.name, BytesOf("first"), kTime2011 - 50, c.whenTaken), c.queued);
      EXPECT_EQ(entry->HasChanges(), c.queued);
    }
    EXPECT_EQ(Read(kContainer), ContainerBytes(local_, c.after));
    std::vector<std::string> expectedShown;
    if (c.asked) expectedShown.push_back(Format(Cp936(entry_texts::kOverwriteQuestion).c_str(), c.name));
    EXPECT_EQ(Shown(), expectedShown);
  }
}

// The rules of an import hold for bytes from the history too: the capacity counts them,
// an empty file is not stored, and a refused container takes nothing.
TEST_F(EntryPackageTest, RestoredBytesKeepTheCapacityAndSizeRules) {
  Write(kContainer, ContainerBytes(local_, {Whole("kept.txt", "kept")}));
  Sparse("src\\big.bin", kEntryCapacity - 4);
  {
    std::unique_ptr<EntryPackage> entry = Open();
    ASSERT_TRUE(entry->AddFile("src\\big.bin"));
    EXPECT_FALSE(entry->AddRestoredFile("late.txt", BytesOf("late"), kTime2011, WhenNameTaken::Ask));
    entry->RemoveFile("big.bin", false);
    EXPECT_FALSE(entry->HasChanges());
  }
  EXPECT_EQ(Shown(), std::vector<std::string>{Cp936(entry_texts::kCapacityReached)});

  ui_.shown.clear();
  {
    std::unique_ptr<EntryPackage> entry = Open();
    EXPECT_TRUE(entry->AddRestoredFile("empty.txt", {}, kTime2011, WhenNameTaken::Ask));
  }
  EXPECT_EQ(Read(kContainer), ContainerBytes(local_, {Whole("kept.txt", "kept")}));
  EXPECT_EQ(Shown(),
            std::vector<std::string>{LeftOutMessage({{"empty.txt", Cp936(entry_texts::kTooBigOrEmptyReason)}})});

  const std::string foreign = ContainerBytes(StampOfSerial("OTHER-DISK"), {Whole("kept.txt", "kept")});
  Write(kContainer, foreign);
  ui_.shown.clear();
  {
    std::unique_ptr<EntryPackage> entry = Open();
    EXPECT_FALSE(entry->AddRestoredFile("late.txt", BytesOf("late"), kTime2011, WhenNameTaken::Ask));
  }
  EXPECT_EQ(Read(kContainer), foreign);
  const std::string refusal = Cp936(entry_texts::kForeignOwner) + "\r\n" + Cp936(entry_texts::kTakeOverAtNextStart);
  EXPECT_EQ(Shown(), (std::vector<std::string>{refusal, refusal}));
}

// Windows takes capitals and small letters of one name for one file, also the
// full-width, Greek, Cyrillic and Roman-numeral ones of code page 936; a second byte of
// a double-byte character is never a letter of its own.
TEST(SameFileName, FoldsCaseAsWindowsNamesCompare) {
  struct Case {
    const char* left;
    const char* right;
    bool same;
  };
  const Case cases[] = {
      {"Photo.JPG", "photo.jpg", true},   {"a.txt", "a.txt ", false}, {"a.txt", "b.txt", false},
      {"ＡＢＣ.txt", "ａｂｃ.TXT", true}, {"ΑΒΓ", "αβγ", true},       {"ДОМ", "дом", true},
      {"Ⅷ.txt", "ⅷ.txt", true},           {"中文A", "中文a", true},   {"中文", "中斘", false},
  };
  // The key that indexes names by that rule tells the same pairs apart.
  for (const Case& c : cases) {
    EXPECT_EQ(SameFileName(Cp936(c.left), Cp936(c.right)), c.same) << c.left;
    EXPECT_EQ(FileNameKey(Cp936(c.left)) == FileNameKey(Cp936(c.right)), c.same) << c.left;
  }
  // 0x81 0x41 ("丂") and 0x81 0x61 ("乤") differ only where an ASCII fold would act.
  EXPECT_FALSE(SameFileName("\x81\x41", "\x81\x61"));
  EXPECT_FALSE(SameFileName("\xA3\xC1", "\xA3\xC1x"));
  EXPECT_NE(FileNameKey("\x81\x41"), FileNameKey("\x81\x61"));
  // A lead byte at the very end is a character of its own, never read past.
  EXPECT_EQ(FileNameKey("A\x81"), FileNameKey("a\x81"));
}

// Every kind of save hands the history the bytes it replaces or removes, read from the
// old container, and the hashes of what it stores; files copied unchanged are neither
// read for it nor named.
TEST_F(EntryPackageTest, EverySaveTellsTheHistoryWhatItReplaced) {
  struct Case {
    const char* what;
    std::function<void(EntryPackage&)> change;
    std::vector<std::string> earlier;
    // name, change, bytes before (or "-"), bytes after (or "-")
    std::vector<std::vector<std::string>> ended;
  };
  const auto state = [](const std::optional<FileState>& bytes, const std::map<Sha256Digest, std::string>& known) {
    if (!bytes) return std::string("-");
    auto found = known.find(bytes->hash);
    return found == known.end() ? std::string("?") : found->second;
  };
  Write("src\\a.txt", "new a");
  Write("src\\c.txt", "new c");
  const Case cases[] = {
      {"a new file", [](EntryPackage& entry) { entry.AddFile("src\\c.txt"); }, {}, {{"c.txt", "1", "-", "new c"}}},
      {"an overwriting import",
       [&](EntryPackage& entry) {
         ui_.answers.push_back(Answer::Yes);
         entry.AddFile("src\\a.txt");
       },
       {"old a"},
       {{"a.txt", "1", "old a", "new a"}}},
      {"a removal",
       [](EntryPackage& entry) { entry.RemoveFile("b.txt", true); },
       {"old b"},
       {{"b.txt", "3", "old b", "-"}}},
      {"a version put back over its file",
       [&](EntryPackage& entry) {
         ui_.answers.push_back(Answer::Yes);
         entry.AddFile("src\\a.txt", FileChange::Modified);
       },
       {"old a"},
       {{"a.txt", "2", "old a", "new a"}}},
      {"a copy taken back",
       [&](EntryPackage& entry) {
         std::string copy;
         entry.ExtractAndOpen("a.txt", [&](const std::string& path) { copy = path; });
         Write(copy, "edited a", kTime2011 + 5);
       },
       {"old a"},
       {{"a.txt", "2", "old a", "edited a"}}},
  };
  const std::map<Sha256Digest, std::string> known = {
      {*Sha256Of("old a"), "old a"}, {*Sha256Of("old b"), "old b"},       {*Sha256Of("new a"), "new a"},
      {*Sha256Of("new c"), "new c"}, {*Sha256Of("edited a"), "edited a"},
  };
  for (const Case& c : cases) {
    Write(kContainer, ContainerBytes(local_, {Whole("a.txt", "old a"), Whole("b.txt", "old b")}));
    RecordingHistory history;
    {
      std::unique_ptr<EntryPackage> entry = Open();
      entry->KeepHistoryIn(&history);
      c.change(*entry);
      entry->CloseEntry();
    }
    EXPECT_EQ(history.earlier, c.earlier) << c.what;
    EXPECT_TRUE(history.replaced) << c.what;
    std::vector<std::vector<std::string>> ended;
    for (const ChangedFile& file : history.ended) {
      ended.push_back({file.name, std::to_string(static_cast<int>(file.change)), state(file.before, known),
                       state(file.after, known)});
    }
    EXPECT_EQ(ended, c.ended) << c.what;
  }
}

// A save that cannot replace the container tells the history so: nothing is recorded.
TEST_F(EntryPackageTest, AFailedSaveEndsTheHistoryUnreplaced) {
  Write(kContainer, ContainerBytes(local_, {Whole("a.txt", "old a")}));
  Write("src\\a.txt", "new a");
  FaultyFileAccess faulty(files_);
  faulty.FailNth(FaultyFileAccess::Operation::Replace, 1);
  RecordingHistory history;
  {
    std::unique_ptr<EntryPackage> entry = Open(faulty);
    entry->KeepHistoryIn(&history);
    ui_.answers.push_back(Answer::Yes);
    entry->AddFile("src\\a.txt");
    EXPECT_FALSE(entry->CloseEntry().written);
  }
  EXPECT_EQ(history.earlier, std::vector<std::string>{"old a"});
  EXPECT_FALSE(history.replaced);
}

TEST_F(EntryPackageTest, OverwriteQuestionMatchesWithoutRegardToCase) {
  Write("src\\Photo.JPG", "new photo", kTime2011 + 9);
  for (Answer answer : {Answer::No, Answer::Yes}) {
    Write(kContainer, ContainerBytes(local_, {Whole("photo.jpg", "old photo"), Whole("other", "x")}));
    ui_.shown.clear();
    ui_.answers = {answer};
    {
      std::unique_ptr<EntryPackage> entry = Open();
      EXPECT_TRUE(entry->AddFile("src\\Photo.JPG"));
    }
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].buttons, Buttons::YesNo);
    EXPECT_EQ(ui_.shown[0].text, Cp936("文件 Photo.JPG 已经存在，是否覆盖？"));
    if (answer == Answer::No) {
      EXPECT_EQ(Read(kContainer), ContainerBytes(local_, {Whole("photo.jpg", "old photo"), Whole("other", "x")}));
    } else {
      EXPECT_EQ(Read(kContainer),
                ContainerBytes(local_, {Whole("other", "x"), Whole("Photo.JPG", "new photo", kTime2011 + 9)}));
    }
  }
}

// After a failure at any write, flush, close or replace of a save, the container on disk
// is the old one, whole; when nothing failed that mattered, it is the new one, whole.
TEST_F(EntryPackageTest, AFailedSaveLeavesTheOldContainerWhole) {
  const std::string old = ContainerBytes(local_, {Whole("a.txt", std::string(3000000, 'a')), Whole("b.txt", "bb")});
  const std::string saved = ContainerBytes(local_, {Whole("a.txt", std::string(3000000, 'a')), Whole("b.txt", "bb"),
                                                    Whole("c.txt", std::string(2500000, 'c'))});
  Write("src\\c.txt", std::string(2500000, 'c'));
  using Operation = FaultyFileAccess::Operation;
  for (Operation operation : {Operation::Write, Operation::Flush, Operation::Close, Operation::Replace}) {
    int failures = 0;
    for (int n = 1;; ++n) {
      Write(kContainer, old);
      FaultyFileAccess faulty(files_);
      ui_.shown.clear();
      {
        std::unique_ptr<EntryPackage> entry = Open(faulty);
        ASSERT_TRUE(entry->AddFile("src\\c.txt"));
        faulty.FailNth(operation, n);
      }
      if (faulty.Calls() < n) break;  // the save makes fewer calls than n
      if (Shown() == std::vector<std::string>{"error 28"}) {
        ++failures;
        EXPECT_EQ(Read(kContainer), old) << static_cast<int>(operation) << " " << n;
      } else {
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(Read(kContainer), saved) << static_cast<int>(operation) << " " << n;
      }
      // Only a backup that is complete stays, beside the container it could not replace.
      if (operation == Operation::Replace) {
        EXPECT_EQ(Read("Data\\e.dpg.bk"), saved);
        ASSERT_EQ(remove("Data\\e.dpg.bk"), 0);
      } else {
        EXPECT_FALSE(files_.Exists("Data\\e.dpg.bk"));
      }
    }
    EXPECT_GT(failures, 0) << static_cast<int>(operation);
  }
}

TEST_F(EntryPackageTest, UnchangedCopiesAreForgottenAndChangedOnesTakenBack) {
  Write(kContainer, ContainerBytes(local_, {Whole("a.txt", "old a"), Whole("b.txt", "old b"), Whole("c.txt", "c")}));
  Write("Tmp\\e\\a.txt", "new a", kTime2011 + 1);
  Write("Tmp\\e\\b.txt", "old b", kTime2011);
  {
    std::unique_ptr<EntryPackage> entry = Open();
    ASSERT_TRUE(entry->RecordOpened("a.txt"));
    ASSERT_TRUE(entry->RecordOpened("b.txt"));
    ASSERT_TRUE(entry->RecordOpened("c.txt"));
    entry->DiscardOpened(2);  // the user declined to take c.txt back
    EXPECT_TRUE(entry->HasChanges());
    EXPECT_EQ(entry->OpenedCount(), 3) << "asking forgets nothing";
    entry->ForgetUnchangedCopies();
    EXPECT_TRUE(entry->HasChanges());
    EXPECT_EQ(entry->OpenedCount(), 2);
    EXPECT_EQ(entry->OpenedName(0), "a.txt");
    EXPECT_EQ(entry->OpenedName(1), "");
    EXPECT_EQ(entry->OpenedName(-1), "");
    EXPECT_EQ(entry->OpenedName(2), "");
    entry->DiscardOpened(7);
  }
  EXPECT_EQ(Read(kContainer), ContainerBytes(local_, {Whole("b.txt", "old b"), Whole("c.txt", "c"),
                                                      Whole("a.txt", "new a", kTime2011 + 1)}));
}

// A changed copy that the save cannot take keeps the stored version of its file, and the
// user is told which copy stayed out.
TEST_F(EntryPackageTest, AChangedCopyThatCannotBeStoredKeepsTheStoredVersion) {
  enum class Copy { Missing, Empty, Changed };
  struct Case {
    const char* why;
    Copy copy;
    std::uint64_t blocker;  // a sparse file of this size queued before the save; 0: none
    bool entryFull;
    bool copyStored;  // the copy goes in all the same
  };
  const std::string blockerPath = "src\\blocker.bin";
  const std::string tooBig = Cp936(entry_texts::kTooBigOrEmpty);
  const Case cases[] = {
      {"no copy", Copy::Missing, 0, false, false},
      {"empty copy", Copy::Empty, 0, false, false},
      {"behind a file too big, which is left out alone", Copy::Changed, 268435456, false, true},
      {"entry full", Copy::Changed, 0, true, false},
  };
  for (const Case& c : cases) {
    std::vector<Record> records = {Whole("a.txt", "old a"), Whole("z.txt", "z")};
    // A record that claims 1 GiB fills the entry without a gigabyte on the disk.
    if (c.entryFull) records.push_back(Record{{"full", 0x40000000, 1, 0}, "f"});
    Write(kContainer, ContainerBytes(local_, records));
    ASSERT_EQ(system("rm -f 'Tmp\\e\\a.txt'"), 0);
    if (c.copy != Copy::Missing) Write("Tmp\\e\\a.txt", c.copy == Copy::Empty ? "" : "new a", 5);
    if (c.blocker) Sparse("src\\blocker.bin", c.blocker);
    ui_.shown.clear();
    {
      std::unique_ptr<EntryPackage> entry = Open();
      if (c.blocker) {
        ASSERT_TRUE(entry->AddFile(blockerPath));
      }
      ASSERT_TRUE(entry->RecordOpened("a.txt"));
    }
    std::vector<std::string> expectedShown;
    if (c.copy == Copy::Missing) {
      expectedShown.push_back(LeftOutMessage({{"Tmp\\e\\a.txt", files_.ErrorMessage(FileError{ENOENT})}}));
    }
    if (c.copy == Copy::Empty) expectedShown.push_back(Format(tooBig.c_str(), "Tmp\\e\\a.txt"));
    if (c.blocker) expectedShown.push_back(Format(tooBig.c_str(), blockerPath.c_str()));
    if (c.entryFull) expectedShown.push_back(Cp936(entry_texts::kCapacityReached));
    EXPECT_EQ(Shown(), expectedShown) << c.why;

    std::vector<std::string> names = StoredNames();
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expectedNames =
        c.entryFull ? std::vector<std::string>{"a.txt", "full", "z.txt"} : std::vector<std::string>{"a.txt", "z.txt"};
    EXPECT_EQ(names, expectedNames) << c.why;
    ScriptedUserInterface quiet;
    EntryPackage reopened("e", files_, quiet);
    reopened.ExportFile("a.txt", "exported");
    EXPECT_EQ(Read("exported"), c.copyStored ? "new a" : "old a") << c.why;
  }
}

TEST_F(EntryPackageTest, NamesThatLeaveTheirFolderAreNeverOpenedCopies) {
  Write(kContainer, ContainerBytes(local_, {Whole("..", "1"), Whole("..\\up.txt", "2"), Whole("C:x", "3")}));
  std::unique_ptr<EntryPackage> entry = Open();
  ASSERT_EQ(entry->FileCount(), 3);  // still listed, and kept by a save
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(entry->RecordOpened(entry->FileName(i))) << entry->FileName(i);
  EXPECT_EQ(entry->OpenedCount(), 0);
  EXPECT_FALSE(entry->HasChanges());
}

TEST_F(EntryPackageTest, DataPastTheEndOfTheFileIsNeverRead) {
  // b.bin claims 100 bytes but the file ends after 4 of them; c.bin holds more than its size.
  std::string bytes =
      ContainerBytes(local_, {Record{{"c.bin", 2, 5, 7}, "12345"}}) + EncodeRecordHead({"b.bin", 100, 100, 8}) + "BBBB";
  Write(kContainer, bytes);
  Write("src\\new.txt", "n");
  {
    std::unique_ptr<EntryPackage> entry = Open();
    ASSERT_EQ(entry->FileCount(), 2);
    EXPECT_EQ(entry->FileSize(1), 100u);
    entry->ExportFile("b.bin", "b.out");
    entry->ExportFile("c.bin", "c.out");
    EXPECT_TRUE(entry->AddFile("src\\new.txt"));
  }
  EXPECT_EQ(Read("b.out"), "BBBB" + std::string(96, '\0'));
  EXPECT_EQ(Read("c.out"), "12");
  // The rewritten record says how much it holds, so the new container can be walked.
  EXPECT_EQ(Read(kContainer), ContainerBytes(local_, {Record{{"c.bin", 2, 5, 7}, "12345"},
                                                      Record{{"b.bin", 100, 4, 8}, "BBBB"}, Whole("new.txt", "n")}));
}

// The preview reads a stored file into memory: only the first file of the name, only
// what the container holds of it, and never more than its size.
TEST_F(EntryPackageTest, StoredFilesAreReadIntoMemoryAsFarAsTheContainerHoldsThem) {
  std::string bytes =
      ContainerBytes(local_, {Whole("a.PNG", "first"), Whole("a.PNG", "second"), Record{{"c.bin", 2, 5, 7}, "12345"}}) +
      EncodeRecordHead({"b.tga", 100, 100, 8}) + "BBBB";
  Write(kContainer, bytes);
  Write("src\\q.png", "queued");
  std::unique_ptr<EntryPackage> entry = Open();
  ASSERT_TRUE(entry->AddFile("src\\q.png"));
  struct Case {
    std::string name;
    std::optional<std::string> type;
    std::optional<std::string> read;
  };
  const Case cases[] = {
      {"a.PNG", "PNG", "first"},
      {"c.bin", "bin", "12"},
      {"b.tga", "tga", "BBBB"},
      {"A.png", std::nullopt, std::nullopt},
      {"q.png", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(entry->StoredFileType(c.name), c.type);
    std::optional<std::vector<std::uint8_t>> read = entry->ReadStoredFile(c.name);
    ASSERT_EQ(read.has_value(), c.read.has_value());
    if (read) {
      EXPECT_EQ(std::string(read->begin(), read->end()), *c.read);
    }
  }
  // The container went away or shrank while the entry was open.
  Write(kContainer, bytes.substr(0, bytes.size() - 2));
  std::optional<std::vector<std::uint8_t>> shortened = entry->ReadStoredFile("b.tga");
  ASSERT_TRUE(shortened);
  EXPECT_EQ(std::string(shortened->begin(), shortened->end()), "BB");
  ASSERT_EQ(std::remove(kContainer), 0);
  EXPECT_FALSE(entry->ReadStoredFile("a.PNG"));
  EXPECT_TRUE(Shown().empty());
  entry->DiscardChanges();
}

TEST_F(EntryPackageTest, ExportedEntriesCarryTheZeroStamp) {
  const std::vector<Record> records = {Whole("a.txt", "AAA", 1), Whole("\xCE\xC4.doc", "doc", 2)};
  Write(kContainer, ContainerBytes(local_, records));
  struct Case {
    std::string target;
    std::string written;
  };
  const Case cases[] = {{"backup", "backup.dpg"}, {"x.DPG", "x.DPG"}, {".dpg", ".dpg.dpg"}, {"ab.dp", "ab.dp.dpg"}};
  std::unique_ptr<EntryPackage> entry = Open();
  for (const Case& c : cases) {
    entry->ExportContainer(c.target);
    EXPECT_EQ(Read(c.written), ContainerBytes(kZeroStamp, records)) << c.target;
  }
  EXPECT_EQ(Read(kContainer), ContainerBytes(local_, records));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(EntryPackageTest, ExportedFilesKeepTheirBytesAndTime) {
  Write(kContainer, ContainerBytes(local_, {Whole("a.txt", "first", kTime2011 + 11), Whole("a.txt", "second", 22)}));
  std::unique_ptr<EntryPackage> entry = Open();
  entry->ExportFile("a.txt", "out.txt");
  EXPECT_EQ(Read("out.txt"), "first");
  EXPECT_EQ(TimeOf("out.txt"), kTime2011 + 11);
  entry->ExportFile("A.TXT", "none.txt");  // names match exactly here
  entry->ExportFile("a.txt", "no-such-folder/out.txt");
  EXPECT_FALSE(files_.Exists("none.txt"));
  EXPECT_TRUE(Shown().empty());
}

TEST_F(EntryPackageTest, AFailedExportLeavesNoPartialFile) {
  Write(kContainer, ContainerBytes(local_, {Whole("a.txt", std::string(5000, 'a'))}));
  FaultyFileAccess faulty(files_);
  std::unique_ptr<EntryPackage> entry = Open(faulty);
  faulty.FailNth(FaultyFileAccess::Operation::Write, 1);
  entry->ExportFile("a.txt", "out.txt");
  faulty.FailNth(FaultyFileAccess::Operation::Write, 2);
  entry->ExportContainer("copy.dpg");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"error 28", "error 28"}));
  EXPECT_FALSE(files_.Exists("out.txt"));
  EXPECT_FALSE(files_.Exists("copy.dpg"));
}

// Creating a target empties it, so the container being read must never be the target,
// whichever path names it: its own, one with another letter case (a second link here,
// as a file system that ignores case would give), a relative one, a symbolic link.
TEST_F(EntryPackageTest, AnExportOntoItsOwnContainerIsRefusedAndWritesNothing) {
  const std::vector<Record> records = {Whole("a.txt", "AAA"), Whole("b.txt", "BB")};
  const std::string bytes = ContainerBytes(local_, records);
  Write(kContainer, bytes);
  ASSERT_EQ(link(kContainer, "data\\E.DPG"), 0);
  ASSERT_EQ(symlink(kContainer, "pointer.dpg"), 0);
  const std::string refusal = Cp936(entry_texts::kTargetIsContainer);
  // "目标文件就是当前条目自身，不能导出到这里，请另选文件名！"
  EXPECT_EQ(refusal.substr(0, 8), "\xC4\xBF\xB1\xEA\xCE\xC4\xBC\xFE");
  EXPECT_EQ(refusal.size(), 56u);

  std::unique_ptr<EntryPackage> entry = Open();
  const std::vector<std::string> spelledWhole = {kContainer, "data\\E.DPG", "./Data\\e.dpg",
                                                 folder_.Path() + "/Data\\e.dpg", "pointer.dpg"};
  std::vector<std::string> containerTargets = spelledWhole;
  containerTargets.insert(containerTargets.end(), {"Data\\e", "pointer"});  // ".dpg" is added
  for (const std::string& target : containerTargets) {
    ui_.shown.clear();
    entry->ExportContainer(target);
    EXPECT_EQ(Shown(), std::vector<std::string>{refusal}) << target;
    EXPECT_EQ(Read(kContainer), bytes) << target;
  }
  for (const std::string& target : spelledWhole) {
    ui_.shown.clear();
    entry->ExportFile("b.txt", target);
    EXPECT_EQ(Shown(), std::vector<std::string>{refusal}) << target;
    EXPECT_EQ(Read(kContainer), bytes) << target;
  }
  EXPECT_EQ(entry->FileCount(), 2);
}

// The dialog asked about the name it gave; the extension added here makes another name,
// which is asked about before it is replaced.
TEST_F(EntryPackageTest, AnExportThatAddsTheExtensionAsksBeforeReplacingAnotherFile) {
  const std::vector<Record> records = {Whole("a.txt", "AAA")};
  Write(kContainer, ContainerBytes(local_, records));
  Write("Data\\other.dpg", "other entry");
  std::unique_ptr<EntryPackage> entry = Open();

  ui_.answers = {Answer::No};
  entry->ExportContainer("Data\\other");
  EXPECT_EQ(Shown(),
            std::vector<std::string>{Format(Cp936(entry_texts::kOverwriteQuestion).c_str(), "Data\\other.dpg")});
  EXPECT_EQ(Read("Data\\other.dpg"), "other entry");

  ui_.answers = {Answer::Yes};
  entry->ExportContainer("Data\\other");
  EXPECT_EQ(Read("Data\\other.dpg"), ContainerBytes(kZeroStamp, records));

  // Named whole, the dialog has asked already.
  ui_.shown.clear();
  Write("Data\\other.dpg", "other entry");
  entry->ExportContainer("Data\\other.dpg");
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Read("Data\\other.dpg"), ContainerBytes(kZeroStamp, records));
}

// One failure, one box: the fixed text, then the system's reason.
TEST_F(EntryPackageTest, AContainerThatCannotBeMadeIsReportedOnce) {
  MemoryFiles memory = Memory();
  memory.failCreate = {"Data\\e.dpg.bk"};
  memory.files["src\\a.txt"] = "a";
  const std::string creationFailed = Cp936(entry_texts::kCreationFailed) + "\r\nerror 5";
  {
    std::unique_ptr<EntryPackage> entry = Open(memory);
    EXPECT_FALSE(entry->ContainerAvailable());
    EXPECT_EQ(Shown(), std::vector<std::string>{creationFailed});
    EXPECT_FALSE(entry->AddFile("src\\a.txt"));  // nothing is queued into it
  }
  EXPECT_EQ(Shown(), (std::vector<std::string>{creationFailed, creationFailed}));
  EXPECT_FALSE(memory.Exists(kContainer));
  EXPECT_FALSE(memory.Exists("Data\\e.dpg.bk"));
}

TEST_F(EntryPackageTest, AnExtractionThatFailsShowsOneBox) {
  MemoryFiles memory = Memory();
  memory.files[kContainer] = ContainerBytes(local_, {Whole("a.txt", "AAA"), Whole("b.txt", "B")});
  std::unique_ptr<EntryPackage> entry = Open(memory);
  memory.failOpen = {kContainer};
  entry->ExtractAndOpen("b.txt", [](const std::string&) { ADD_FAILURE() << "nothing to open"; });
  memory.failOpen.clear();
  memory.failCreate = {"Tmp\\e\\a.txt"};
  entry->ExtractAndOpen("a.txt", [](const std::string&) { ADD_FAILURE() << "nothing to open"; });
  const std::string cannotExtract = Cp936(entry_texts::kCannotExtract) + "\r\nerror 5";
  EXPECT_EQ(Shown(), (std::vector<std::string>{cannotExtract, cannotExtract}));
  EXPECT_FALSE(memory.Exists("Tmp\\e\\a.txt"));
  EXPECT_FALSE(memory.Exists("Tmp\\e\\b.txt"));
  EXPECT_EQ(entry->OpenedCount(), 2);  // asked about at the next save of changes, like any copy
}

// An entry made outside the program may carry a name that is no folder of its own under
// Tmp; a stored file may carry a device's name. Nothing of theirs is written anywhere.
TEST_F(EntryPackageTest, CopiesAreWrittenOnlyAsTheirOwnFileInTheEntrysOwnFolder) {
  struct Case {
    std::string entryName;
    std::string fileName;
    std::string named;  // the name the message gives
  };
  const std::vector<Case> cases = {
      {"..", "a.txt", ".."},         {".", "a.txt", "."},       {"", "a.txt", ""},
      {"abc.", "a.txt", "abc."},     {"abc ", "a.txt", "abc "}, {"CON", "a.txt", "CON"},
      {"lpt1.x", "a.txt", "lpt1.x"}, {"e", "NUL", "NUL"},       {"e", "com3.txt", "com3.txt"},
      {"e", "a.txt.", "a.txt."},     {"e", "..", ".."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("entry \"" + c.entryName + "\", file \"" + c.fileName + "\"");
    MemoryFiles memory = Memory();
    ui_.shown.clear();
    const std::string container = "Data\\" + c.entryName + ".dpg";
    memory.files[container] = ContainerBytes(local_, {Whole(c.fileName, "bytes")});
    std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry(c.entryName, memory, ui_);
    ASSERT_EQ(entry->FileCount(), 1);

    entry->ExtractAndOpen(c.fileName, [](const std::string& path) { ADD_FAILURE() << "opened " << path; });

    EXPECT_EQ(Shown(), std::vector<std::string>{Format(Cp936(entry_texts::kUnusableName).c_str(), c.named.c_str())});
    EXPECT_EQ(memory.files.size(), 1u) << "only the container is there";
    EXPECT_EQ(entry->OpenedCount(), 0);
    EXPECT_FALSE(entry->HasChanges());
  }
  // "名称“..”不能用作文件名或文件夹名，无法打开该文件！"
  EXPECT_EQ(Format(Cp936(entry_texts::kUnusableName).c_str(), ".."),
            "\xC3\xFB\xB3\xC6\xA1\xB0..\xA1\xB1\xB2\xBB\xC4\xDC\xD3\xC3\xD7\xF7\xCE\xC4\xBC\xFE\xC3\xFB\xBB\xF2"
            "\xCE\xC4\xBC\xFE\xBC\xD0\xC3\xFB\xA3\xAC\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xB8\xC3\xCE\xC4\xBC\xFE\xA3\xA1");
}

// A "?" is what the listing gives for a character that code page 936 lacks; no file has
// that name, so nothing is opened or made, and the entry takes no files.
TEST_F(EntryPackageTest, ANameTheListingCouldNotSpellTouchesNoFile) {
  MemoryFiles memory = Memory();
  memory.files["src\\a.txt"] = "a";
  const std::string refusal = Cp936(entry_texts::kUnknownCharacters);
  {
    std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry("caf?", memory, ui_);
    EXPECT_TRUE(entry->NameUnknown());
    EXPECT_EQ(entry->FileCount(), 0);
    EXPECT_TRUE(Shown().empty()) << "the caller decides when to tell";
    EXPECT_FALSE(entry->AddFile("src\\a.txt"));
    entry->ExportContainer("copy");
  }
  const std::string notExported = Format(Cp936(entry_texts::kNotExported).c_str(), "caf?") + "\r\n" + refusal;
  EXPECT_EQ(Shown(), (std::vector<std::string>{refusal, notExported}));
  EXPECT_EQ(memory.files.size(), 1u);
  EXPECT_TRUE(memory.directoriesSet.empty()) << "not even the program folder was needed";
}

TEST_F(EntryPackageTest, RemoveFileDropsStoredQueuedAndOpenedNames) {
  Write(kContainer, ContainerBytes(local_, {Whole("a.txt", "A"), Whole("b.txt", "B")}));
  Write("src\\q.txt", "Q");
  {
    std::unique_ptr<EntryPackage> entry = Open();
    ASSERT_TRUE(entry->AddFile("src\\q.txt"));
    ASSERT_TRUE(entry->RecordOpened("b.txt"));
    entry->RemoveFile("q.txt", false);
    EXPECT_EQ(entry->FileCount(), 2);
    entry->RemoveFile("B.TXT", true);  // letter case counts here
    EXPECT_EQ(entry->FileCount(), 2);
    entry->RemoveFile("b.txt", true);
    EXPECT_EQ(entry->FileCount(), 1);
    EXPECT_EQ(entry->OpenedCount(), 0);
  }
  EXPECT_EQ(Read(kContainer), ContainerBytes(local_, {Whole("a.txt", "A")}));
}

}  // namespace
}  // namespace folvane
