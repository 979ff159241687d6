/*
 * Exercises the take-over against real files in a Data folder created for each test. The fixture
 * writes each file natively and remembers its bytes in written_, so a test can afterwards compare
 * every file with its old bytes or with WithStamp of them. Two local disk stamps and one foreign
 * stamp drive the cases. ScriptedUserInterface supplies answers and records what was shown,
 * RecordedProgress records steps and can cancel after a set number, and FaultyFileAccess fails the
 * n-th call of one operation. Together they check which files are found, the question's text,
 * byte-exact restamping, behaviour under faults and cancels, and the order of progress and
 * messages.
 */
#include "takeover/data_takeover.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "addressbook/address_book_file.h"
#include "entry/entry_format.h"
#include "notebook/events_file.h"
#include "system/codepage.h"
#include "system/restamp.h"
#include "system/stamped_header.h"
#include "tests/support/faulty_file_access.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/slash_file_access.h"

namespace folvane {
namespace {

// Three distinct serials. kDiskB counts as local but is never the stamp written; kOtherPc is the
// foreign stamp every file of WriteForeignArchive carries.
const OwnerStamp kDiskA = StampOfSerial("DISK-A");
const OwnerStamp kDiskB = StampOfSerial("DISK-B  ");
const OwnerStamp kOtherPc = StampOfSerial("OTHER-PC");
// Two disks attached; the stamp written is the first's.
const OwnStamps kStamps{{kDiskA, kDiskB}, kDiskA};

// Container header, then one record named a.txt whose two size fields both equal the body's length
// and which has a fixed time value, then the body.
std::string Container(const OwnerStamp& stamp, const std::string& body) {
  std::string bytes = EncodeContainerHeader(stamp);
  bytes += EncodeRecordHead({"a.txt", static_cast<std::uint32_t>(body.size()), static_cast<std::uint32_t>(body.size()),
                             0x01D9'0000'0000'0000});
  return bytes + body;
}

// An address book holding one contact, stamped as given.
std::string AddressBook(const OwnerStamp& stamp) { return EncodeAddressBook({NewContact(Cp936("张三"))}, stamp); }

// An empty notebook, stamped as given.
std::string Notebook(const OwnerStamp& stamp) { return EncodeEventsFile(stamp, EventList{}); }

// The file as another stamp would have made it: only bytes 4 to 259 differ.
std::string WithStamp(std::string bytes, const OwnerStamp& stamp) {
  std::copy(stamp.begin(), stamp.end(), bytes.begin() + kMagicSize);
  return bytes;
}

class DataTakeOverTest : public testing::Test {
 protected:
  // Fails the test when a Data folder is already there.
  void SetUp() override { ASSERT_EQ(mkdir("Data", 0777), 0); }

  void Write(const std::string& path, const std::string& bytes) {
    // Backslashes become '/' only for the native stream. written_ keeps the path as given, so its
    // keys match the paths the scan reports.
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    std::ofstream(native, std::ios::binary) << bytes;
    written_[path] = bytes;
  }
  static std::string Read(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    std::ifstream in(native, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // Names in Data other than . and .., sorted. A count above written_.size() would mean a restamp
  // copy was left behind.
  std::vector<std::string> DataNames() {
    std::vector<std::string> names;
    for (const FolderItem& item : files_.List("Data\\*")) {
      if (item.name != "." && item.name != "..") names.push_back(item.name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Three entries, the address book and the notebook, all from another computer.
  void WriteForeignArchive() {
    Write("Data\\a.dpg", Container(kOtherPc, "first"));
    // A non-ASCII name, and a body of 3 << 20 = 3,145,728 bytes of 'x' plus "end". That is larger
    // than RestampFiles' 1 MiB buffer, so it is copied in several passes.
    Write("Data\\" + Cp936("旅行") + ".dpg", Container(kOtherPc, std::string(3 << 20, 'x') + "end"));
    // Capital extension and an empty body: still an entry to take over.
    Write("Data\\c.DPG", Container(kOtherPc, ""));
    Write(kAddressBookFile, AddressBook(kOtherPc));
    Write(kEventsFile, Notebook(kOtherPc));
  }

  NativeProgramFolder folder_{"takeover"};
  SlashFileAccess files_;
  ScriptedUserInterface ui_;
  NoProgress progress_;
  // Every file a test wrote, with its bytes.
  std::map<std::string, std::string> written_;
};

class RecordedProgress final : public Progress {
 public:
  void Advance(std::uint64_t done, std::uint64_t total) override { steps.push_back({done, total}); }
  // Cancels once the recorded steps reach cancelAfter, and never with the default SIZE_MAX. With
  // cancelAfter 2, the third check sees two steps and stops.
  bool Cancelled() override { return steps.size() >= cancelAfter; }
  void Finished() override { finished = true; }
  bool finished = false;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> steps;
  std::size_t cancelAfter = SIZE_MAX;
};

// Sorted so the comparison does not depend on the scan's order.
std::vector<std::string> PathsOf(const std::vector<DataFile>& found) {
  std::vector<std::string> paths;
  for (const DataFile& file : found) paths.push_back(file.path);
  std::sort(paths.begin(), paths.end());
  return paths;
}

// What is refused here for its stamp, and only that: a zero stamp is an exported entry,
// which opens anywhere, but an address book or notebook with it does not open.
TEST_F(DataTakeOverTest, FindsWhatTheReadersRefuseForItsStamp) {
  struct Case {
    const char* what;
    std::string path;
    std::string bytes;
    bool found;
  };
  const Case cases[] = {
      {"entry of the first disk", "Data\\a.dpg", Container(kDiskA, "x"), false},
      {"entry of the second disk", "Data\\a.dpg", Container(kDiskB, "x"), false},
      {"exported entry", "Data\\a.dpg", Container(kZeroStamp, "x"), false},
      {"entry of another computer", "Data\\a.dpg", Container(kOtherPc, "x"), true},
      {"entry in capitals", "Data\\A.DPG", Container(kOtherPc, "x"), true},
      {"entry without records", "Data\\a.dpg", EncodeContainerHeader(kOtherPc), true},
      {"stamp off by its last byte", "Data\\a.dpg",
       [] {
         std::string bytes = Container(kDiskA, "x");
         // One changed byte must be enough to make the stamp foreign, because stamps are compared
         // whole.
         bytes[kMagicSize + kOwnerStampSize - 1] = 1;
         return bytes;
       }(),
       true},
      {"container of another format", "Data\\a.dpg", Container(kOtherPc, "x").replace(0, 4, "DPG1"), false},
      {"container cut inside its stamp", "Data\\a.dpg", Container(kOtherPc, "x").substr(0, 100), false},
      {"not an entry", "Data\\a.dpg.new", Container(kOtherPc, "x"), false},
      {"address book of the first disk", kAddressBookFile, AddressBook(kDiskA), false},
      {"address book of the second disk", kAddressBookFile, AddressBook(kDiskB), false},
      {"address book with zeros", kAddressBookFile, AddressBook(kZeroStamp), true},
      {"address book of another computer", kAddressBookFile, AddressBook(kOtherPc), true},
      {"address book with the notebook's magic", kAddressBookFile, Notebook(kOtherPc), false},
      {"notebook of the second disk", kEventsFile, Notebook(kDiskB), false},
      {"notebook with zeros", kEventsFile, Notebook(kZeroStamp), true},
      {"notebook of another computer", kEventsFile, Notebook(kOtherPc), true},
      {"notebook cut inside its stamp", kEventsFile, Notebook(kOtherPc).substr(0, kStampedHeaderSize - 1), false},
  };
  // Each case is written alone and deleted after its scan, so each scan sees at most that file.
  // The absent address book or notebook is never listed.
  for (const Case& c : cases) {
    Write(c.path, c.bytes);
    std::vector<std::string> expected;
    if (c.found) expected.push_back(c.path);
    // A found file must come back with its path exactly as written, backslashes included.
    EXPECT_EQ(PathsOf(FindForeignFiles(files_, "Data", kStamps)), expected) << c.what;
    // Must succeed, or the next case would also see this file.
    ASSERT_TRUE(files_.Delete(c.path).ok()) << c.what;
  }
}

// An encrypted archive's start reads its containers only on a machine whose whole scan
// has not found it clean: the address book and the notebook are always looked at.
TEST_F(DataTakeOverTest, AScanOfTheAddressBookAndNotebookLeavesTheContainersUnread) {
  WriteForeignArchive();
  // With AddressBookAndNotebook the three foreign entries go unread, leaving the two files that
  // are always candidates.
  EXPECT_EQ(PathsOf(FindForeignFiles(files_, "Data", kStamps, progress_, ScanScope::AddressBookAndNotebook)),
            (std::vector<std::string>{kAddressBookFile, kEventsFile}));
  EXPECT_EQ(FindForeignFiles(files_, "Data", kStamps, progress_, ScanScope::Everything).size(), 5u);
}

TEST(ScopeOfEncryptedScan, TheContainersAreReadAgainOnlyOnAnotherMachineOrAfterAnIntake) {
  // A fresh Settings holds no scanned machine, so the first call scans everything.
  Settings settings;
  EXPECT_EQ(ScopeOfEncryptedScan(settings, kDiskA, false), ScanScope::Everything) << "never scanned";
  RememberScannedMachine(settings, kDiskA);
  EXPECT_EQ(ScopeOfEncryptedScan(settings, kDiskA, false), ScanScope::AddressBookAndNotebook);
  EXPECT_EQ(ScopeOfEncryptedScan(settings, kDiskA, true), ScanScope::Everything) << "plain containers taken in";
  EXPECT_EQ(ScopeOfEncryptedScan(settings, kDiskB, false), ScanScope::Everything) << "another disk";
  // Only a digest is kept: the settings file does not give the disk's serial away.
  const std::string kept = settings.Get(kScannedMachineKey).value_or("");
  // 64 hex characters: the SHA-256 digest of the stamp.
  EXPECT_EQ(kept.size(), 64u);
  EXPECT_EQ(kept.find("DISK"), std::string::npos);
}

// Pending: what is local cannot be told yet. No serial: the zero stamp would be given,
// which every machine reads as its own.
TEST(OwnStampsOf, OnlyAMachineThatKnowsItsDisksHasStampsToGive) {
  using State = MachineStamps::State;
  // Fields in the order state, written stamp, local stamps.
  EXPECT_FALSE(OwnStampsOf({State::Pending, {}, {}}));
  EXPECT_FALSE(OwnStampsOf({State::NoSerial, kZeroStamp, {kZeroStamp}}));
  std::optional<OwnStamps> known = OwnStampsOf({State::Known, kDiskA, {kDiskA, kDiskB}});
  ASSERT_TRUE(known);
  EXPECT_EQ(known->written, kDiskA);
  EXPECT_EQ(known->local, (std::vector<OwnerStamp>{kDiskA, kDiskB}));
}

TEST_F(DataTakeOverTest, NothingIsFoundWhenTheStampToGiveIsZero) {
  WriteForeignArchive();
  EXPECT_EQ(FindForeignFiles(files_, "Data", kStamps).size(), 5u);
  // The same foreign archive yields nothing once the stamp to give is zero.
  EXPECT_TRUE(FindForeignFiles(files_, "Data", OwnStamps{{kZeroStamp}, kZeroStamp}).empty());
}

TEST_F(DataTakeOverTest, AFolderNamedLikeAnEntryIsNoFileToTakeOver) {
  // A directory whose name ends like an entry must not be listed.
  ASSERT_EQ(mkdir("Data/folder.dpg", 0777), 0);
  EXPECT_TRUE(FindForeignFiles(files_, "Data", kStamps).empty());
}

TEST(TakeOverQuestion, NamesTheCountsOfWhatIsThere) {
  struct Case {
    int entries;
    bool addressBook;
    bool notebook;
    const char* expected;
  };
  // The address book and the notebook count once each in the total: 12 entries plus the notebook
  // give 13.
  const Case cases[] = {
      {3, true, true,
       "数据文件夹中有 5 个文件来自另一台电脑或另一块硬盘（3 个条目、通讯录、记事本）。"
       "是否接管这些资料，让这台电脑可以打开它们？"},
      {1, false, false,
       "数据文件夹中有 1 个文件来自另一台电脑或另一块硬盘（1 个条目）。是否接管这些资料，让这台电脑可以打开它们？"},
      {0, true, false,
       "数据文件夹中有 1 个文件来自另一台电脑或另一块硬盘（通讯录）。是否接管这些资料，让这台电脑可以打开它们？"},
      {0, true, true,
       "数据文件夹中有 2 "
       "个文件来自另一台电脑或另一块硬盘（通讯录、记事本）。是否接管这些资料，让这台电脑可以打开它们？"},
      {12, false, true,
       "数据文件夹中有 13 个文件来自另一台电脑或另一块硬盘（12 个条目、记事本）。"
       "是否接管这些资料，让这台电脑可以打开它们？"},
  };
  for (const Case& c : cases) {
    std::vector<DataFile> found;
    // The notebook first: the text follows its own order, not the scan's.
    if (c.notebook) found.push_back({DataFileKind::Notebook, kEventsFile});
    for (int i = 0; i < c.entries; ++i) found.push_back({DataFileKind::Entry, "Data\\" + std::to_string(i) + ".dpg"});
    if (c.addressBook) found.push_back({DataFileKind::AddressBook, kAddressBookFile});
    EXPECT_EQ(TakeOverQuestion(found), Cp936(c.expected)) << c.expected;
  }
}

TEST(TakeOverQuestion, IsCodePage936) {
  // "接管" as code page 936 bytes.
  EXPECT_NE(TakeOverQuestion({{DataFileKind::Entry, "Data\\a.dpg"}}).find("\xBD\xD3\xB9\xDC"), std::string::npos);
}

TEST_F(DataTakeOverTest, YesGivesEveryFileTheWrittenStampAndChangesNothingElse) {
  WriteForeignArchive();
  // A local entry of the second disk, an exported entry and a file that is not an entry must all
  // come through unchanged.
  Write("Data\\local.dpg", Container(kDiskB, "mine"));
  Write("Data\\exported.dpg", Container(kZeroStamp, "anyone's"));
  // Only eight bytes, too short to hold a stamp, so the comparison below finds it not foreign and
  // expects it unchanged.
  Write("Data\\Pass", std::string("\x04\0\0\0abcd", 8));
  ui_.answers = {Answer::Yes};

  // The one scripted Yes answers the only question asked.
  EXPECT_EQ(OfferTakeOver(files_, ui_, kStamps, progress_), TakeOverAnswer::TakenOver);

  ASSERT_EQ(ui_.shown.size(), 1u) << "only the question, no failure";
  EXPECT_EQ(ui_.shown[0].buttons, Buttons::YesNo);
  EXPECT_EQ(ui_.shown[0].text, Cp936("数据文件夹中有 5 个文件来自另一台电脑或另一块硬盘（3 个条目、通讯录、记事本）。"
                                     "是否接管这些资料，让这台电脑可以打开它们？"));
  for (const auto& [path, bytes] : written_) {
    // A file is foreign when its kOwnerStampSize bytes after the magic equal kOtherPc. Such a file
    // must read back as WithStamp with kDiskA, and every other file exactly as written.
    bool foreign = bytes.compare(kMagicSize, kOwnerStampSize, std::string(kOtherPc.begin(), kOtherPc.end())) == 0;
    EXPECT_EQ(Read(path), foreign ? WithStamp(bytes, kDiskA) : bytes) << path;
  }
  EXPECT_EQ(DataNames().size(), written_.size()) << "no copy left beside the files";
  // A new scan finds nothing left to take over.
  EXPECT_TRUE(FindForeignFiles(files_, "Data", kStamps).empty());
}

TEST_F(DataTakeOverTest, TheTakenOverFilesAreReadAsLocal) {
  WriteForeignArchive();
  ui_.answers = {Answer::Yes};
  OfferTakeOver(files_, ui_, kStamps, progress_);

  auto container = files_.OpenForReading("Data\\a.dpg", ReadSharing::ReadersAndWriters);
  ASSERT_TRUE(container.ok());
  // Read with kDiskA as the reader's stamp, the restamped container is Readable and its one record
  // is intact.
  ContainerIndex index = ReadContainerIndex(*container.value(), kDiskA);
  EXPECT_EQ(index.verdict, ContainerVerdict::Readable);
  ASSERT_EQ(index.records.size(), 1u);
  EXPECT_EQ(index.records[0].head.name, "a.txt");
  EXPECT_EQ(DecodeAddressBook(Read(kAddressBookFile), kDiskA).outcome, AddressBookRead::Whole);
  EXPECT_EQ(DecodeAddressBook(Read(kAddressBookFile), kDiskA).contacts[0].name, Cp936("张三"));
}

TEST_F(DataTakeOverTest, NoWritesNothingAndTheNextStartAsksAgain) {
  WriteForeignArchive();
  // Two No answers for two starts: the same question must come both times, and every file must
  // stay byte for byte.
  ui_.answers = {Answer::No, Answer::No};

  EXPECT_EQ(OfferTakeOver(files_, ui_, kStamps, progress_), TakeOverAnswer::Declined);
  EXPECT_EQ(OfferTakeOver(files_, ui_, kStamps, progress_), TakeOverAnswer::Declined);

  ASSERT_EQ(ui_.shown.size(), 2u);
  EXPECT_EQ(ui_.shown[1].text, ui_.shown[0].text);
  for (const auto& [path, bytes] : written_) EXPECT_EQ(Read(path), bytes) << path;
  EXPECT_EQ(DataNames().size(), written_.size());
}

TEST_F(DataTakeOverTest, NothingToTakeOverAsksNothing) {
  Write("Data\\a.dpg", Container(kDiskA, "x"));
  Write(kAddressBookFile, AddressBook(kDiskB));
  // The kDiskA entry and the kDiskB address book are both local, so nothing is found and nothing
  // is shown.
  EXPECT_EQ(OfferTakeOver(files_, ui_, kStamps, progress_), TakeOverAnswer::NothingFound);
  EXPECT_TRUE(ui_.shown.empty());
}

// A process that ends at any write leaves each file old or new, byte for byte; a write
// that fails leaves its file old, names it, and the next start asks for what is left.
TEST_F(DataTakeOverTest, AFaultAtEveryWriteLeavesEachFileOldOrNew) {
  using Operation = FaultyFileAccess::Operation;
  // For each operation, the first call fails, then the second, and so on. Each round rewrites the
  // foreign archive, until a round no longer reaches the n-th call.
  for (Operation operation : {Operation::Write, Operation::Flush, Operation::Close, Operation::Replace}) {
    for (int n = 1;; ++n) {
      WriteForeignArchive();
      FaultyFileAccess faulty(files_);
      faulty.FailNth(operation, n);
      ui_.shown.clear();
      ui_.answers = {Answer::Yes};

      OfferTakeOver(faulty, ui_, kStamps, progress_);
      // Fewer calls than n means the fault never fired, so every failing position of this
      // operation has been tried.
      if (faulty.Calls() < n) break;

      std::vector<std::string> old;
      for (const auto& [path, bytes] : written_) {
        std::string now = Read(path);
        if (now == bytes) {
          old.push_back(path);
        } else {
          EXPECT_EQ(now, WithStamp(bytes, kDiskA)) << path << " is neither old nor new";
        }
      }
      // One fault fails exactly one file. RestampFiles goes on with the rest, and each of those
      // must read back new.
      ASSERT_EQ(old.size(), 1u) << "one failure, one file left as it was";
      // The question and one failure notice.
      ASSERT_EQ(ui_.shown.size(), 2u);
      EXPECT_NE(ui_.shown[1].text.find(Cp936("以下文件没有接管")), std::string::npos);
      // In the notice the failed path is followed by CRLF, as TakeOverFailures lays it out.
      EXPECT_NE(ui_.shown[1].text.find(old[0] + "\r\n"), std::string::npos) << ui_.shown[1].text;
      EXPECT_NE(ui_.shown[1].text.find("error 28"), std::string::npos);
      EXPECT_EQ(DataNames().size(), written_.size()) << "no copy left beside the files";

      // The next scan finds only the file left old, so the next start offers it again.
      std::vector<DataFile> left = FindForeignFiles(files_, "Data", kStamps);
      ASSERT_EQ(left.size(), 1u);
      EXPECT_EQ(left[0].path, old[0]);
    }
  }
}

TEST_F(DataTakeOverTest, RestampKeepsTheLastWriteTime) {
  WriteForeignArchive();
  // Set before the restamp. Compared below only after integer division by 10,000,000, so values
  // that truncate alike pass.
  const FileTime time = 0x01D8'1234'5678'9A00;
  ASSERT_TRUE(files_.SetLastWriteTime(kEventsFile, time).ok());
  std::vector<std::uint8_t> buffer(4096);
  ASSERT_TRUE(RestampFile(files_, kEventsFile, "EVE_", kDiskA, buffer).ok());
  auto opened = files_.OpenForReading(kEventsFile, ReadSharing::ReadersAndWriters);
  ASSERT_TRUE(opened.ok());
  ASSERT_TRUE(opened.value()->LastWriteTime().ok());
  EXPECT_EQ(opened.value()->LastWriteTime().value() / 10'000'000, time / 10'000'000);
}

TEST_F(DataTakeOverTest, RestampStreamsALargeContainerThroughASmallBuffer) {
  std::string body;
  // The numbers 0 to 199,999 written one after another: a body far larger than the 777-byte
  // buffer.
  for (int i = 0; i < 200'000; ++i) body += std::to_string(i);
  Write("Data\\big.dpg", Container(kOtherPc, body));
  std::vector<std::uint8_t> buffer(777);
  ASSERT_TRUE(RestampFile(files_, "Data\\big.dpg", kContainerMagic, kDiskA, buffer).ok());
  // RestampFile must not resize the buffer it is given.
  EXPECT_EQ(buffer.size(), 777u);
  EXPECT_EQ(Read("Data\\big.dpg"), WithStamp(written_["Data\\big.dpg"], kDiskA));
}

TEST_F(DataTakeOverTest, RestampLeavesAFileOfAnotherFormatAsItIs) {
  Write("Data\\a.dpg", "DPG1" + std::string(300, 'x'));
  std::vector<std::uint8_t> buffer;
  // Even with an empty buffer, the mismatched magic gives NotStamped; the bytes stay as they were,
  // and no restamp copy remains.
  EXPECT_EQ(RestampFile(files_, "Data\\a.dpg", kContainerMagic, kDiskA, buffer).outcome, RestampOutcome::NotStamped);
  EXPECT_EQ(Read("Data\\a.dpg"), written_["Data\\a.dpg"]);
  EXPECT_FALSE(files_.Exists(RestampCopyOf("Data\\a.dpg")));
}

// For a Data folder restored from a backup: no question, and every refused file is local
// afterwards.
TEST_F(DataTakeOverTest, RestampDataFolderAsksNothing) {
  WriteForeignArchive();
  Write("Data\\exported.dpg", Container(kZeroStamp, "anyone's"));
  // Restamps the five foreign files without asking, while the exported entry keeps its zero stamp.
  TakeOverReport report = RestampDataFolder(files_, "Data", kStamps, progress_);
  EXPECT_TRUE(ui_.shown.empty());
  EXPECT_TRUE(report.failed.empty());
  EXPECT_EQ(report.restamped.size(), 5u);
  EXPECT_TRUE(FindForeignFiles(files_, "Data", kStamps).empty());
  EXPECT_EQ(Read("Data\\exported.dpg"), written_["Data\\exported.dpg"]);
}

// The message that names a failed file does not show under the progress window.
TEST_F(DataTakeOverTest, TheProgressIsOverBeforeTheFailuresAreTold) {
  WriteForeignArchive();
  RecordedProgress progress;
  // Records, for each Ask with Ok buttons, whether the progress had Finished by then. Every Ask
  // answers Yes, which starts the take-over.
  class Watching final : public UserInterface {
   public:
    explicit Watching(RecordedProgress& progress) : progress_(progress) {}
    Answer Ask(Buttons buttons, const std::string&) override {
      if (buttons == Buttons::Ok) finishedWhenTold.push_back(progress_.finished);
      return Answer::Yes;
    }
    void ShowFileError(const std::string&) override {}
    std::vector<bool> finishedWhenTold;

   private:
    RecordedProgress& progress_;
  } ui(progress);
  FaultyFileAccess faulty(files_);
  // The second Replace fails, so one file fails and one notice follows the work.
  faulty.FailNth(FaultyFileAccess::Operation::Replace, 2);
  OfferTakeOver(faulty, ui, kStamps, progress);
  // Exactly one Ok dialog, and it comes after Finished.
  EXPECT_EQ(ui.finishedWhenTold, std::vector<bool>{true});
}

TEST_F(DataTakeOverTest, AStoppedScanEndsWithWhatItFoundSoFar) {
  WriteForeignArchive();
  RecordedProgress all;
  // Five candidates give five Advance steps; the scan sends no closing step.
  EXPECT_EQ(FindForeignFiles(files_, "Data", kStamps, all).size(), 5u);
  EXPECT_EQ(all.steps.size(), 5u);
  RecordedProgress stopped;
  // Cancelled turns true once two steps are recorded: files 0 and 1 are read, both are foreign,
  // and the scan stops.
  stopped.cancelAfter = 2;
  EXPECT_EQ(FindForeignFiles(files_, "Data", kStamps, stopped).size(), 2u);
}

TEST_F(DataTakeOverTest, ProgressCountsFilesAndACancelLeavesTheRestAsItWas) {
  WriteForeignArchive();
  RecordedProgress all;
  // The scan inside RestampDataFolder uses NoProgress, so these steps are only the restamp's: (0,
  // 5) first and (5, 5) from the closing Advance.
  RestampDataFolder(files_, "Data", kStamps, all);
  using Step = std::pair<std::uint64_t, std::uint64_t>;
  EXPECT_EQ(all.steps.front(), Step(0, 5));
  EXPECT_EQ(all.steps.back(), Step(5, 5));

  WriteForeignArchive();
  RecordedProgress stopped;
  // Two restamps, then Cancelled stops the loop. The three untouched files stay foreign for the
  // next scan.
  stopped.cancelAfter = 2;
  TakeOverReport report = RestampDataFolder(files_, "Data", kStamps, stopped);
  EXPECT_TRUE(report.cancelled);
  EXPECT_EQ(report.restamped.size(), 2u);
  EXPECT_EQ(FindForeignFiles(files_, "Data", kStamps).size(), 3u);
}

}  // namespace
}  // namespace folvane
