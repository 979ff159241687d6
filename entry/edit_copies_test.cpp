#include "entry/edit_copies.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "entry/entry_format.h"
#include "entry/entry_package.h"
#include "entry/entry_texts.h"
#include "system/codepage.h"
#include "system/format.h"
#include "tests/support/faulty_file_access.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/recording_history.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/slash_file_access.h"

namespace folvane {
namespace {

constexpr FileTime kStoredTime = 129438076290000000ull;  // 2011-03-05
constexpr FileTime kEditedTime = 132223104000000000ull;  // 2020-01-01

struct Record {
  std::string name;
  std::string data;
  FileTime time = kStoredTime;
};

std::string ContainerBytes(const OwnerStamp& stamp, const std::vector<Record>& records) {
  std::string bytes = EncodeContainerHeader(stamp);
  for (const Record& record : records) {
    auto size = static_cast<std::uint32_t>(record.data.size());
    bytes += EncodeRecordHead(RecordHead{record.name, size, size, record.time}) + record.data;
  }
  return bytes;
}

enum class Container { Local, Missing, Foreign, WrongMagic };

// A program folder of its own with Data and Tmp; the copies are native files with the
// folders that Windows would have, so the listing, the times and the save are real.
class EditCopiesTest : public testing::Test {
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
      case Container::Foreign:
        bytes = "DPG2" + std::string(256, 'F') + ContainerBytes(kZeroStamp, records).substr(260);
        break;
      case Container::WrongMagic: bytes = "DPG1" + ContainerBytes(kZeroStamp, records).substr(4); break;
    }
    Write("Data/" + entry + ".dpg", bytes, kStoredTime);
  }

  // Tmp goes once nothing is left in it.
  void MakeCopy(const std::string& entry, const std::string& name, const std::string& bytes, FileTime time) {
    mkdir("Tmp", 0777);
    mkdir(("Tmp/" + entry).c_str(), 0777);
    Write(CopyPath(entry, name), bytes, time);
  }

  static std::string CopyPath(const std::string& entry, const std::string& name) { return "Tmp/" + entry + "/" + name; }
  static void Write(const std::string& path, const std::string& bytes, FileTime time) {
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_TRUE(SystemFileAccess().SetLastWriteTime(path, time).ok());
  }
  static std::optional<std::string> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  // The records of a container this machine accepts, with their bytes.
  std::vector<Record> Stored(const std::string& entry) {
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
  static bool Exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
  }
  // Everything under Tmp, as relative paths; links as "name -> target".
  static std::vector<std::string> TmpContents() {
    std::vector<std::string> contents;
    std::string listing;
    FILE* pipe = popen(
        "cd Tmp 2>/dev/null && (find . -mindepth 1 ! -type l -printf '%P\\n'; "
        "find . -mindepth 1 -type l -printf '%P -> %l\\n') | sort",
        "r");
    char line[512];
    while (pipe && fgets(line, sizeof line, pipe)) {
      std::string text = line;
      if (!text.empty() && text.back() == '\n') text.pop_back();
      contents.push_back(text);
    }
    if (pipe) pclose(pipe);
    return contents;
  }

  NativeProgramFolder folder_{"edit-copies"};
  SlashFileAccess files_;
  ScriptedUserInterface ui_;
};

bool operator==(const Record& a, const Record& b) { return a.name == b.name && a.data == b.data && a.time == b.time; }

void PrintTo(const Record& record, std::ostream* out) {
  *out << record.name << " \"" << record.data << "\" " << record.time;
}

// One decision for each choice, in order; an export goes to `exportPath`.
std::vector<CopyDecision> Decisions(std::initializer_list<CopyChoice> choices, const std::string& exportPath = "") {
  std::vector<CopyDecision> decisions;
  for (CopyChoice choice : choices) decisions.push_back({choice, choice == CopyChoice::Export ? exportPath : ""});
  return decisions;
}

std::vector<CopyChoice> Allowed(const LeftCopy& copy) {
  std::vector<CopyChoice> allowed;
  for (CopyChoice choice : {CopyChoice::Save, CopyChoice::Discard, CopyChoice::Keep, CopyChoice::Export}) {
    if (CopyAllows(copy, choice)) allowed.push_back(choice);
  }
  return allowed;
}

// One copy of a.txt in Tmp\notes\, against the entry's container as it stands: whether
// the start lists it, as what, and what the user may do with it.
TEST_F(EditCopiesTest, EachCopyIsListedByTheRule) {
  const Record stored{"a.txt", "stored", kStoredTime};
  const Record other{"keep.bin", "other", kStoredTime};
  const Record edited{"a.txt", "edited copy", kEditedTime};
  using C = CopyChoice;
  const std::vector<C> all = {C::Save, C::Discard, C::Keep, C::Export};
  struct Case {
    const char* what;
    Container container;
    std::vector<Record> records;
    Record copy;
    bool listed;
    CopyEntry state;
    std::vector<C> allowed;
    C first;
    const char* stateText;
    const char* saveText;
  };
  const std::vector<Case> cases = {
      {"same time: deleted unasked",
       Container::Local,
       {stored, other},
       {"a.txt", "other bytes", kStoredTime},
       false,
       CopyEntry::There,
       {},
       C::Save,
       "",
       ""},
      {"other time",
       Container::Local,
       {stored, other},
       edited,
       true,
       CopyEntry::There,
       all,
       C::Save,
       entry_texts::kLeftEntryThere,
       entry_texts::kChoiceSave},
      {"no longer stored",
       Container::Local,
       {other},
       edited,
       true,
       CopyEntry::There,
       all,
       C::Save,
       entry_texts::kLeftEntryThere,
       entry_texts::kChoiceSave},
      {"entry gone: saved as a new entry",
       Container::Missing,
       {},
       edited,
       true,
       CopyEntry::Gone,
       all,
       C::Save,
       entry_texts::kLeftEntryGone,
       entry_texts::kChoiceSaveAsNewEntry},
      {"foreign container: export only",
       Container::Foreign,
       {stored},
       edited,
       true,
       CopyEntry::Unreadable,
       {C::Discard, C::Keep, C::Export},
       C::Keep,
       entry_texts::kLeftEntryUnreadable,
       entry_texts::kChoiceSave},
      {"container of another format",
       Container::WrongMagic,
       {stored},
       edited,
       true,
       CopyEntry::Unreadable,
       {C::Discard, C::Keep, C::Export},
       C::Keep,
       entry_texts::kLeftEntryUnreadable,
       entry_texts::kChoiceSave},
      {"empty copy: not stored, not saved by default",
       Container::Local,
       {stored},
       {"a.txt", "", kEditedTime},
       true,
       CopyEntry::There,
       {C::Discard, C::Keep, C::Export},
       C::Discard,
       entry_texts::kLeftCopyEmpty,
       entry_texts::kChoiceSave},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_EQ(std::system("rm -rf Data/* Tmp"), 0);
    MakeContainer("notes", test.container, test.records);
    const std::optional<std::string> containerBefore = Read("Data/notes.dpg");
    MakeCopy("notes", test.copy.name, test.copy.data, test.copy.time);
    EditCopies copies(files_, ui_);

    std::vector<LeftCopy> found = copies.FindLeftCopies();

    EXPECT_TRUE(ui_.shown.empty()) << "nothing is said while the copies are looked at";
    EXPECT_EQ(Read("Data/notes.dpg"), containerBefore) << "the container is untouched, or still not there";
    if (!test.listed) {
      EXPECT_TRUE(found.empty());
      EXPECT_FALSE(Exists("Tmp")) << "the unchanged copy and its folders are gone";
      continue;
    }
    ASSERT_EQ(found.size(), 1u);
    const LeftCopy& copy = found[0];
    EXPECT_EQ(copy.entry, "notes");
    EXPECT_EQ(copy.file, "a.txt");
    EXPECT_EQ(copy.writeTime, test.copy.time);
    EXPECT_EQ(copy.size, test.copy.data.size());
    EXPECT_EQ(copy.entryState, test.state);
    EXPECT_TRUE(copy.readable);
    EXPECT_EQ(Allowed(copy), test.allowed);
    EXPECT_EQ(FirstChoice(copy), test.first);
    EXPECT_EQ(LeftCopyRowTexts(copy, C::Save), (std::vector<std::string>{"notes", "a.txt", "2020-1-1:0:0:0",
                                                                         Cp936(test.stateText), Cp936(test.saveText)}));
    EXPECT_EQ(Read(CopyPath("notes", "a.txt")), test.copy.data) << "the copy is untouched";
    EXPECT_TRUE(copies.Kept("notes", "a.txt"));
    copies.Clear();
    EXPECT_EQ(Read(CopyPath("notes", "a.txt")), test.copy.data) << "no clear deletes a listed copy";
  }
}

// The choices of one offer over several entries: the saved copies of an entry go in with
// one save, a gone entry is made anew, the export lands with the copy's bytes and time,
// and only the copy the user chose to keep is left, to be listed again at the next start.
TEST_F(EditCopiesTest, ApplyDoesWhatTheUserChoseForEachCopy) {
  MakeContainer("notes", Container::Local, {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}, {"d.txt", "d"}});
  MakeContainer("alien", Container::Foreign, {{"f.txt", "f"}});
  MakeCopy("notes", "a.txt", "a new", kEditedTime);
  MakeCopy("notes", "b.txt", "b", kStoredTime);  // unchanged
  MakeCopy("notes", "c.txt", "c new", kEditedTime);
  MakeCopy("notes", "d.txt", "d new", kEditedTime);
  MakeCopy("notes", "e.txt", "e new", kEditedTime + 5);
  MakeCopy("gone", "g.txt", "g", kEditedTime + 1);
  MakeCopy("alien", "f.txt", "f new", kEditedTime + 2);
  // Nothing that the program does not write as a copy is listed or touched.
  Write("Tmp/loose.txt", "loose", kEditedTime);
  ASSERT_EQ(mkdir("Tmp/notes/sub", 0777), 0);
  Write("Tmp/notes/sub/x.txt", "x", kEditedTime);
  EditCopies copies(files_, ui_);

  std::vector<LeftCopy> found = copies.FindLeftCopies();

  std::vector<std::string> listed;
  for (const LeftCopy& copy : found) listed.push_back(copy.entry + "\\" + copy.file);
  ASSERT_EQ(listed, (std::vector<std::string>{"alien\\f.txt", "gone\\g.txt", "notes\\a.txt", "notes\\c.txt",
                                              "notes\\d.txt", "notes\\e.txt"}));
  EXPECT_FALSE(Exists("Tmp/notes/b.txt")) << "the unchanged copy is gone";
  using C = CopyChoice;
  // alien\f.txt cannot be saved into its refused container: it is kept.
  copies.Apply(found, Decisions({C::Save, C::Save, C::Save, C::Discard, C::Keep, C::Export}, "exported.txt"));

  EXPECT_EQ(Stored("notes"),
            (std::vector<Record>{{"b.txt", "b"}, {"c.txt", "c"}, {"d.txt", "d"}, {"a.txt", "a new", kEditedTime}}));
  EXPECT_EQ(Stored("gone"), (std::vector<Record>{{"g.txt", "g", kEditedTime + 1}}));
  EXPECT_EQ(Read("exported.txt"), "e new");
  auto exported = files_.OpenForReading("exported.txt", ReadSharing::ReadersOnly);
  ASSERT_TRUE(exported.ok());
  EXPECT_EQ(exported.value()->LastWriteTime().value(), kEditedTime + 5);
  EXPECT_EQ(TmpContents(), (std::vector<std::string>{"alien", "alien/f.txt", "loose.txt", "notes", "notes/d.txt",
                                                     "notes/sub", "notes/sub/x.txt"}));
  ASSERT_EQ(ui_.shown.size(), 1u) << "one message for the copy that could not be done";
  EXPECT_EQ(ui_.shown[0].text, Cp936(entry_texts::kLeftCopiesNotDone) + "\nTmp\\alien\\f.txt");

  copies.Clear();
  EXPECT_EQ(TmpContents(), (std::vector<std::string>{"alien", "alien/f.txt", "notes", "notes/d.txt"}));
  EXPECT_FALSE(copies.Kept("notes", "a.txt"));
  EXPECT_TRUE(copies.Kept("notes", "d.txt"));

  EditCopies nextStart(files_, ui_);
  std::vector<LeftCopy> again = nextStart.FindLeftCopies();
  ASSERT_EQ(again.size(), 2u) << "what was kept is listed again";
  EXPECT_EQ(again[0].file, "f.txt");
  EXPECT_EQ(again[1].file, "d.txt");
}

// Whatever write, flush, close or replace of the save fails, the container is the old
// one, whole, and the copy stays, said so, for the next start, which lists it again;
// when nothing that mattered failed, the copy is in and gone from Tmp.
TEST_F(EditCopiesTest, FailedSaveKeepsContainerAndCopy) {
  using Operation = FaultyFileAccess::Operation;
  const std::vector<Record> stored = {{"a.txt", "stored"}, {"keep.bin", std::string(300000, 'k')}};
  const std::vector<Record> after = {{"keep.bin", std::string(300000, 'k')}, {"a.txt", "edited copy", kEditedTime}};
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
      EditCopies copies(faulty, ui_);
      std::vector<LeftCopy> found = copies.FindLeftCopies();
      ASSERT_EQ(found.size(), 1u);

      copies.Apply(found, Decisions({CopyChoice::Save}));

      if (faulty.Calls() < n) break;
      if (Read("Data/notes.dpg") == before) {
        ++failures;
        EXPECT_EQ(Read("Tmp/notes/a.txt"), "edited copy");
        EXPECT_TRUE(copies.Kept("notes", "a.txt"));
        ASSERT_FALSE(ui_.shown.empty());
        EXPECT_EQ(ui_.shown.back().text, Cp936(entry_texts::kLeftCopiesNotDone) + "\nTmp\\notes\\a.txt");

        EditCopies nextStart(files_, ui_);
        std::vector<LeftCopy> again = nextStart.FindLeftCopies();
        ASSERT_EQ(again.size(), 1u) << "the next start lists it again";
        nextStart.Apply(again, Decisions({CopyChoice::Save}));
      } else {
        EXPECT_FALSE(copies.Kept("notes", "a.txt"));
      }
      EXPECT_EQ(Stored("notes"), after);
      EXPECT_FALSE(Read("Tmp/notes/a.txt"));
    }
    EXPECT_GT(failures, 0) << static_cast<int>(operation);
  }
}

// Whether a copy went in is what the save says it stored: a copy that the save leaves
// out (too big for an entry) stays, while the other copy of the same save goes in.
// The left-over offer saves through the entry, so its history learns what was replaced:
// the stored bytes of the copy taken back, and nothing of the file left alone.
TEST_F(EditCopiesTest, ASavedCopyHandsTheBytesItReplacesToTheHistory) {
  MakeContainer("notes", Container::Local, {{"a.txt", "a old"}, {"b.txt", "unchanged"}});
  MakeCopy("notes", "a.txt", "a new", kEditedTime);
  EditCopies copies(files_, ui_);
  RecordingHistory history;
  copies.KeepHistoryIn(&history);
  std::vector<LeftCopy> found = copies.FindLeftCopies();
  ASSERT_EQ(found.size(), 1u);
  copies.Apply(found, Decisions({CopyChoice::Save}));

  EXPECT_EQ(history.earlier, std::vector<std::string>{"a old"});
  EXPECT_TRUE(history.replaced);
  ASSERT_EQ(history.ended.size(), 1u);
  const ChangedFile& changed = history.ended[0];
  EXPECT_EQ(changed.name, "a.txt");
  EXPECT_EQ(changed.change, FileChange::Modified);
  ASSERT_TRUE(changed.before && changed.after);
  EXPECT_EQ(*changed.before, (FileState{*Sha256Of("a old"), 5, kStoredTime}));
  EXPECT_EQ(*changed.after, (FileState{*Sha256Of("a new"), 5, kEditedTime}));
}

TEST_F(EditCopiesTest, ACopyTheSaveLeavesOutStays) {
  MakeContainer("notes", Container::Local, {{"a.txt", "a"}});
  MakeCopy("notes", "a.txt", "a new", kEditedTime);
  MakeCopy("notes", "z.bin", "", kEditedTime);
  // Sparse: as big as the save refuses, without the disk space.
  ASSERT_EQ(truncate(CopyPath("notes", "z.bin").c_str(), static_cast<off_t>(kLargestStoredFile + 1)), 0);
  ASSERT_TRUE(SystemFileAccess().SetLastWriteTime(CopyPath("notes", "z.bin"), kEditedTime).ok());
  EditCopies copies(files_, ui_);
  std::vector<LeftCopy> found = copies.FindLeftCopies();
  ASSERT_EQ(found.size(), 2u);

  copies.Apply(found, Decisions({CopyChoice::Save, CopyChoice::Save}));

  EXPECT_EQ(Stored("notes"), (std::vector<Record>{{"a.txt", "a new", kEditedTime}}));
  EXPECT_FALSE(Exists("Tmp/notes/a.txt"));
  EXPECT_TRUE(Exists("Tmp/notes/z.bin"));
  EXPECT_TRUE(copies.Kept("notes", "z.bin"));
  ASSERT_FALSE(ui_.shown.empty());
  EXPECT_EQ(ui_.shown.back().text, Cp936(entry_texts::kLeftCopiesNotDone) + "\nTmp\\notes\\z.bin");
}

// Links in Tmp, made as real symbolic links: none is listed, read or deleted through,
// and the clear removes each link itself while what it leads to stays whole.
TEST_F(EditCopiesTest, LinksInTmpAreNeverFollowed) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  auto outside = [] {
    ASSERT_EQ(mkdir("outside", 0777), 0);
    Write("outside/a.txt", "precious", kEditedTime);
  };
  const std::vector<Case> cases = {
      {"Tmp itself",
       [&] {
         outside();
         ASSERT_EQ(rmdir("Tmp"), 0);
         ASSERT_EQ(symlink("outside", "Tmp"), 0);
       }},
      {"an entry's folder",
       [&] {
         outside();
         ASSERT_EQ(symlink("../outside", "Tmp/notes"), 0);
       }},
      {"a copy",
       [&] {
         outside();
         ASSERT_EQ(mkdir("Tmp/notes", 0777), 0);
         ASSERT_EQ(symlink("../../outside/a.txt", "Tmp/notes/a.txt"), 0);
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_EQ(std::system("rm -rf Data/* Tmp outside && mkdir Tmp"), 0);
    MakeContainer("notes", Container::Local, {{"a.txt", "stored"}});
    test.arrange();
    EditCopies copies(files_, ui_);

    EXPECT_TRUE(copies.FindLeftCopies().empty());
    EXPECT_EQ(Read("outside/a.txt"), "precious");
    EXPECT_TRUE(Exists("Tmp")) << "the link is still there";

    copies.Clear();
    EXPECT_FALSE(Exists("Tmp"));
    EXPECT_EQ(Read("outside/a.txt"), "precious");
    EXPECT_EQ(Stored("notes"), (std::vector<Record>{{"a.txt", "stored"}}));
  }
}

// A clear with kept copies walks only the folders that hold them: a link beside them,
// or in their folder, goes as a link.
TEST_F(EditCopiesTest, ClearKeepsTheKeptCopiesAndUnlinksTheRest) {
  MakeContainer("notes", Container::Local, {{"a.txt", "stored"}});
  MakeCopy("notes", "a.txt", "edited", kEditedTime);
  EditCopies copies(files_, ui_);
  std::vector<LeftCopy> found = copies.FindLeftCopies();
  ASSERT_EQ(found.size(), 1u);
  copies.Apply(found, Decisions({CopyChoice::Keep}));
  ASSERT_EQ(mkdir("outside", 0777), 0);
  Write("outside/b.txt", "precious", kEditedTime);
  ASSERT_EQ(symlink("../outside", "Tmp/elsewhere"), 0);
  ASSERT_EQ(symlink("../../outside", "Tmp/notes/inner"), 0);
  ASSERT_EQ(symlink("../../outside/b.txt", "Tmp/notes/b.txt"), 0);
  MakeCopy("work", "w.txt", "w", kEditedTime);
  ASSERT_EQ(chmod(CopyPath("work", "w.txt").c_str(), 0444), 0);

  copies.Clear();

  EXPECT_EQ(TmpContents(), (std::vector<std::string>{"notes", "notes/a.txt"}));
  EXPECT_EQ(Read("outside/b.txt"), "precious");
  EXPECT_TRUE(ui_.shown.empty()) << "the user chose to keep it: nothing to say";
}

}  // namespace
}  // namespace folvane
