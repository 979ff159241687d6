/*
 * Tests OfferLeftoverCopies on a real folder tree. Each test builds containers in Data and copies
 * in Tmp with chosen bytes and last-write times, then queues the user's answers and runs the
 * offer. It reads containers back through the program's own index reader and copies through plain
 * streams. The cases cover which copies are asked about, what is stored, deleted or kept and
 * reported, and that a save failing at any injected point leaves the old container whole.
 */
#include "entry/leftover_copies.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "entry/entry_format.h"
#include "entry/entry_texts.h"
#include "system/codepage.h"
#include "system/format.h"
#include "tests/support/faulty_file_access.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/slash_file_access.h"

namespace folvane {
namespace {

constexpr FileTime kStoredTime = 129438076290000000ull;  // 2011-03-05
constexpr FileTime kEditedTime = 132223104000000000ull;  // 2020-01-01

// A stored file as the tests write and read it; the default time lets {name, data} stand for a
// file stored at kStoredTime.
struct Record {
  std::string name;
  std::string data;
  FileTime time = kStoredTime;
};

// The header for the stamp, then each record's head followed by its data, with the data's length
// passed as both sizes of the head.
std::string ContainerBytes(const OwnerStamp& stamp, const std::vector<Record>& records) {
  std::string bytes = EncodeContainerHeader(stamp);
  for (const Record& record : records) {
    auto size = static_cast<std::uint32_t>(record.data.size());
    bytes += EncodeRecordHead(RecordHead{record.name, size, size, record.time}) + record.data;
  }
  return bytes;
}

// How MakeContainer builds an entry's container: for this machine, not at all, with another
// owner's stamp, or under another format's leading bytes.
enum class Container { Local, Missing, Foreign, WrongMagic };

// A program folder of its own with Data and Tmp; the copies are native files with the
// folders that Windows would have, so the listing, the times and the save are real.
class LeftoverCopiesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir("Data", 0777), 0);
    ASSERT_EQ(mkdir("Tmp", 0777), 0);
  }

  void MakeContainer(const std::string& entry, Container kind, const std::vector<Record>& records) {
    std::string bytes;
    switch (kind) {
      case Container::Local: bytes = ContainerBytes(MakeOwnerStamp(), records); break;
      case Container::Missing: return;
      // Keeps the "DPG2" tag but fills the 256 stamp bytes with 'F', so only the owner check can
      // refuse it; substr(260) drops the header that ContainerBytes built.
      case Container::Foreign:
        bytes = "DPG2" + std::string(256, 'F') + ContainerBytes(kZeroStamp, records).substr(260);
        break;
      case Container::WrongMagic: bytes = "DPG1" + ContainerBytes(kZeroStamp, records).substr(4); break;
    }
    Write("Data/" + entry + ".dpg", bytes, kStoredTime);
  }

  // Tmp goes once nothing is left in it.
  void MakeCopy(const std::string& entry, const std::string& name, const std::string& bytes, FileTime time) {
    // Failures are ignored, since Tmp or the entry's folder may already exist from an earlier
    // copy.
    mkdir("Tmp", 0777);
    mkdir(("Tmp/" + entry).c_str(), 0777);
    Write(CopyPath(entry, name), bytes, time);
  }

  static std::string CopyPath(const std::string& entry, const std::string& name) { return "Tmp/" + entry + "/" + name; }
  static void Write(const std::string& path, const std::string& bytes, FileTime time) {
    std::ofstream(path, std::ios::binary) << bytes;
    // The temporary stream was destroyed at the end of the previous statement, so the file is
    // written and closed before its time is set, and that time stays.
    ASSERT_TRUE(SystemFileAccess().SetLastWriteTime(path, time).ok());
  }
  // nullopt for a missing file keeps it apart from an empty one, which the empty-copy test relies
  // on.
  static std::optional<std::string> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The records of a container this machine accepts, with their bytes.
  std::vector<Record> Stored(const std::string& entry) {
    // Each record's bytes are cut from the raw file at its data offset; a container that cannot be
    // opened gives no records.
    std::vector<Record> records;
    auto container = files_.OpenForReading("Data\\" + entry + ".dpg", ReadSharing::ReadersOnly);
    if (!container.ok()) return records;
    ContainerIndex index = ReadContainerIndex(*container.value(), MakeOwnerStamp());
    std::string bytes = *Read("Data/" + entry + ".dpg");
    for (const StoredRecord& record : index.records) {
      records.push_back({record.head.name, bytes.substr(record.dataOffset, record.head.size), record.head.writeTime});
    }
    return records;
  }
  // The exact text the offer shows for a copy, built the same way the program builds it.
  static std::string Question(const std::string& entry, const std::string& name) {
    return Format(Cp936(entry_texts::kLeftoverCopyQuestion).c_str(), entry.c_str(), name.c_str());
  }
  // Only Yes/No prompts count, so reports of a failed save are left out.
  std::vector<std::string> Questions() const {
    std::vector<std::string> texts;
    for (const auto& shown : ui_.shown) {
      if (shown.buttons == Buttons::YesNo) texts.push_back(shown.text);
    }
    return texts;
  }

  NativeProgramFolder folder_{"leftover"};
  SlashFileAccess files_;
  ScriptedUserInterface ui_;
};

// Lets EXPECT_EQ compare Record vectors; PrintTo is the hook gtest uses to print them when they
// differ.
bool operator==(const Record& a, const Record& b) { return a.name == b.name && a.data == b.data && a.time == b.time; }

void PrintTo(const Record& record, std::ostream* out) {
  *out << record.name << " \"" << record.data << "\" " << record.time;
}

// One copy of a.txt in Tmp\notes\, against the entry's container as it stands.
TEST_F(LeftoverCopiesTest, EachCopyIsOfferedAndStoredByTheRule) {
  const Record stored{"a.txt", "stored", kStoredTime};
  const Record other{"keep.bin", "other", kStoredTime};
  const Record edited{"a.txt", "edited copy", kEditedTime};
  struct Case {
    const char* what;
    Container container;
    std::vector<Record> records;  // of the container before
    Record copy;
    std::optional<Answer> answer;  // none: not offered
    bool copyStays;
    std::vector<Record> after;  // of the container after
  };
  // The first copy has other bytes but the stored time and is deleted unasked, so bytes alone do
  // not make a copy changed. A copy taken in ends up after keep.bin. A copy whose container is
  // missing, foreign or of another format is neither asked about nor touched.
  const std::vector<Case> cases = {
      {"same time: not offered",
       Container::Local,
       {stored, other},
       {"a.txt", "other bytes", kStoredTime},
       std::nullopt,
       false,
       {stored, other}},
      {"other time, Yes: stored", Container::Local, {stored, other}, edited, Answer::Yes, false, {other, edited}},
      {"other time, No: stored version kept",
       Container::Local,
       {stored, other},
       edited,
       Answer::No,
       false,
       {stored, other}},
      {"no longer stored, Yes: added", Container::Local, {other}, edited, Answer::Yes, false, {other, edited}},
      {"no longer stored, No", Container::Local, {other}, edited, Answer::No, false, {other}},
      {"entry gone", Container::Missing, {}, edited, std::nullopt, true, {}},
      {"foreign container", Container::Foreign, {stored}, edited, std::nullopt, true, {}},
      {"container of another format", Container::WrongMagic, {stored}, edited, std::nullopt, true, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_EQ(std::system("rm -rf Data/* Tmp"), 0);
    ui_.shown.clear();
    MakeContainer("notes", test.container, test.records);
    const std::optional<std::string> containerBefore = Read("Data/notes.dpg");
    MakeCopy("notes", test.copy.name, test.copy.data, test.copy.time);
    // An answer is queued only where a question is expected; the later check that none is left
    // shows the question was asked.
    if (test.answer) ui_.answers.push_back(*test.answer);

    std::set<std::string> kept = OfferLeftoverCopies(files_, ui_);

    if (test.answer) {
      EXPECT_EQ(Questions(), std::vector<std::string>{Question("notes", test.copy.name)});
    } else {
      EXPECT_TRUE(Questions().empty());
    }
    EXPECT_TRUE(ui_.answers.empty());
    EXPECT_EQ(Read(CopyPath("notes", test.copy.name)).has_value(), test.copyStays);
    if (test.copyStays) {
      EXPECT_EQ(kept, std::set<std::string>{"Tmp\\notes\\" + test.copy.name});
      EXPECT_EQ(Read(CopyPath("notes", test.copy.name)), test.copy.data) << "the copy is untouched";
      EXPECT_EQ(Read("Data/notes.dpg"), containerBefore) << "the container is untouched, or still not there";
    } else {
      EXPECT_TRUE(kept.empty());
      EXPECT_EQ(Stored("notes"), test.after);
      struct stat status;
      EXPECT_NE(stat("Tmp", &status), 0) << "Tmp is removed once it is empty";
    }
  }
}

// The copies of one entry are asked about one by one, in name order, and taken in with
// one save; other entries' copies are judged on their own containers.
TEST_F(LeftoverCopiesTest, SeveralCopiesAndEntries) {
  MakeContainer("notes", Container::Local, {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
  MakeContainer("work", Container::Local, {{"w.doc", "w"}});
  MakeCopy("notes", "c.txt", "c new", kEditedTime);
  MakeCopy("notes", "a.txt", "a new", kEditedTime);
  MakeCopy("notes", "b.txt", "b", kStoredTime);
  MakeCopy("work", "w.doc", "w new", kEditedTime + 1);
  MakeCopy("gone", "g.txt", "g", kEditedTime);
  // Nothing that the program does not write as a copy is touched.
  Write("Tmp/loose.txt", "loose", kEditedTime);
  // A folder inside an entry's copies folder is not a copy and is left alone.
  ASSERT_EQ(mkdir("Tmp/work/sub", 0777), 0);
  Write("Tmp/work/sub/x.txt", "x", kEditedTime);
  // The answers go to a.txt, c.txt and w.doc in turn: b.txt's copy has the stored time and is
  // deleted unasked, and the copy of the entry that is gone is never asked about.
  ui_.answers = {Answer::Yes, Answer::No, Answer::Yes};

  std::set<std::string> kept = OfferLeftoverCopies(files_, ui_);

  EXPECT_EQ(Questions(), (std::vector<std::string>{Question("notes", "a.txt"), Question("notes", "c.txt"),
                                                   Question("work", "w.doc")}));
  // The new a.txt ends up last, after the records the save left in place.
  EXPECT_EQ(Stored("notes"), (std::vector<Record>{{"b.txt", "b"}, {"c.txt", "c"}, {"a.txt", "a new", kEditedTime}}));
  EXPECT_EQ(Stored("work"), (std::vector<Record>{{"w.doc", "w new", kEditedTime + 1}}));
  EXPECT_EQ(kept, std::set<std::string>{"Tmp\\gone\\g.txt"});
  EXPECT_FALSE(Read("Tmp/notes/a.txt") || Read("Tmp/notes/b.txt") || Read("Tmp/notes/c.txt") || Read("Tmp/work/w.doc"));
  EXPECT_EQ(Read("Tmp/gone/g.txt"), "g");
  EXPECT_EQ(Read("Tmp/loose.txt"), "loose");
  EXPECT_EQ(Read("Tmp/work/sub/x.txt"), "x");
  EXPECT_FALSE(SystemFileAccess().Exists("Data/gone.dpg")) << "no container is made for a copy";
}

// Whatever write, flush, close or replace of the store fails, the container is the old
// one, whole, and the copy stays for the next start, which offers it again; when nothing
// that mattered failed, the copy is in and gone from Tmp.
TEST_F(LeftoverCopiesTest, FailedStoreKeepsContainerAndCopy) {
  using Operation = FaultyFileAccess::Operation;
  const std::vector<Record> stored = {{"a.txt", "stored"}, {"keep.bin", std::string(300000, 'k')}};
  const std::vector<Record> after = {{"keep.bin", std::string(300000, 'k')}, {"a.txt", "edited copy", kEditedTime}};
  // For each kind of operation, the nth call of that kind fails, for n = 1, 2 and on, until
  // faulty.Calls() is below n, a run in which the nth call never came.
  for (Operation operation : {Operation::Write, Operation::Flush, Operation::Close, Operation::Replace}) {
    int failures = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(operation) << " " << n);
      ASSERT_EQ(std::system("rm -rf Data/* Tmp"), 0);
      MakeContainer("notes", Container::Local, stored);
      const std::optional<std::string> before = Read("Data/notes.dpg");
      MakeCopy("notes", "a.txt", "edited copy", kEditedTime);
      FaultyFileAccess faulty(files_);
      faulty.FailNth(operation, n);
      ui_.shown.clear();
      ui_.answers = {Answer::Yes};

      std::set<std::string> kept = OfferLeftoverCopies(faulty, ui_);

      if (faulty.Calls() < n) break;
      // An unchanged container means the fault hit the save: the copy stays and is named in the
      // result. A clean second run then asks again and stores it; ui_.shown is not cleared, so the
      // two questions counted are this run's and the next's.
      if (Read("Data/notes.dpg") == before) {
        ++failures;
        EXPECT_EQ(Read("Tmp/notes/a.txt"), "edited copy");
        EXPECT_EQ(kept, std::set<std::string>{"Tmp\\notes\\a.txt"});
        EXPECT_EQ(ui_.shown.size(), 2u) << "the failure is reported after the question";

        ui_.answers = {Answer::Yes};
        EXPECT_TRUE(OfferLeftoverCopies(files_, ui_).empty());
        EXPECT_EQ(Questions().size(), 2u) << "the next start asks again";
      } else {
        EXPECT_TRUE(kept.empty());
        EXPECT_FALSE(Read("Tmp/notes/a.txt"));
      }
      // Either way, the container ends up holding the edited a.txt after keep.bin.
      EXPECT_EQ(Stored("notes"), after);
      EXPECT_FALSE(Read("Tmp/notes/a.txt"));
    }
    // Each kind of operation must have made at least one save fail, so the failure path was
    // exercised.
    EXPECT_GT(failures, 0) << static_cast<int>(operation);
  }
}

// An empty copy cannot be stored: the save says so, the stored version stays, and so
// does the copy, to be asked about again.
TEST_F(LeftoverCopiesTest, CopyThatTheSaveRefusesStays) {
  MakeContainer("notes", Container::Local, {{"a.txt", "stored"}});
  MakeCopy("notes", "a.txt", "", kEditedTime);
  ui_.answers = {Answer::Yes};

  std::set<std::string> kept = OfferLeftoverCopies(files_, ui_);

  EXPECT_EQ(kept, std::set<std::string>{"Tmp\\notes\\a.txt"});
  EXPECT_EQ(Stored("notes"), (std::vector<Record>{{"a.txt", "stored"}}));
  // Read returns "" and not nullopt, so the empty copy is still there.
  EXPECT_EQ(Read("Tmp/notes/a.txt"), "");
  ASSERT_EQ(ui_.shown.size(), 2u);
  // The second message is the save's own refusal, naming the copy by its Tmp path.
  EXPECT_EQ(ui_.shown[1].text, Format(Cp936(entry_texts::kTooBigOrEmpty).c_str(), "Tmp\\notes\\a.txt"));
}

}  // namespace
}  // namespace folvane
