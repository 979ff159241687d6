#include "catalogue/interrupted_recycling.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "system/codepage.h"
#include "system/recycling_name.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/scripted_user_interface.h"
#include "tests/support/slash_file_access.h"

namespace folvane {
namespace {

TEST(RecyclingName, EverySecondNameLeadsBackToItsFile) {
  for (int attempt : {0, 1, 9, 10, 99}) {
    EXPECT_EQ(OriginalOfRecyclingName(RecyclingNameOf(Cp936("旅行.dpg"), attempt)), Cp936("旅行.dpg")) << attempt;
  }
  struct Case {
    const char* name;
    const char* original;
  };
  const Case cases[] = {
      {"a.dpg.RECYCLING2", "a.dpg"},  // names are found in any letter case
      {"a.dpg", ""},
      {"a.dpg.recycling0", ""},  // never made: the first has no number
      {"a.dpg.recycling01", ""},
      {"a.dpg.recyclingx", ""},
      {"a.dpg.recycled", ""},
      {".recycling", ""},
      {"recycling", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(OriginalOfRecyclingName(c.name), c.original) << c.name;
}

// Data of a program folder of its own, seen through the Windows spelling of its paths.
class InterruptedRecyclingTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mkdir("Data", 0777), 0); }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  bool Has(const std::string& path) { return files_.Exists(path); }

  NativeProgramFolder folder_{"recycling"};
  SlashFileAccess files_;
  ScriptedUserInterface ui_;
};

// What the step finds is all that a delete cut short can leave: only the second name
// (the bin took the file or the process ended before the shell ran), or both names of
// one file (the process ended before the second name went).
TEST_F(InterruptedRecyclingTest, SecondNamesAreRepairedByWhatTheyName) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::vector<std::string> putBack;
    std::vector<std::string> removed;
    // What Data holds afterwards, name and bytes.
    std::vector<std::pair<std::string, std::string>> after;
  };
  const std::string trip = Cp936("旅行.dpg");
  const Case cases[] = {
      {"only the second name: put back",
       [&] { Write("Data/" + trip + ".recycling", "DPG2 trip"); },
       {trip},
       {},
       {{trip, "DPG2 trip"}}},
      {"a numbered second name in other letter case: put back",
       [] { Write("Data/a.DPG.Recycling3", "DPG2 a"); },
       {"a.DPG"},
       {},
       {{"a.DPG", "DPG2 a"}}},
      {"both names of one file: the second goes",
       [] {
         Write("Data/b.dpg", "DPG2 b");
         ASSERT_EQ(link("Data/b.dpg", "Data/b.dpg.recycling"), 0);
       },
       {},
       {"b.dpg.recycling"},
       {{"b.dpg", "DPG2 b"}}},
      {"two second names of one file: one comes back, the other goes",
       [] {
         Write("Data/c.dpg.recycling", "DPG2 c");
         ASSERT_EQ(link("Data/c.dpg.recycling", "Data/c.dpg.recycling1"), 0);
       },
       {"c.dpg"},
       {"c.dpg.recycling1"},
       {{"c.dpg", "DPG2 c"}}},
      {"another file beside the container: both stay",
       [] {
         Write("Data/d.dpg", "DPG2 new d");
         Write("Data/d.dpg.recycling", "DPG2 old d");
       },
       {},
       {},
       {{"d.dpg", "DPG2 new d"}, {"d.dpg.recycling", "DPG2 old d"}}},
      {"names that belong to no container: untouched",
       [] {
         Write("Data/Events.dat.recycling", "EVE_");
         Write("Data/e.dpg.recycling0", "DPG2 e");
         ASSERT_EQ(mkdir("Data/f.dpg.recycling", 0777), 0);
       },
       {},
       {},
       {{"Events.dat.recycling", "EVE_"}, {"e.dpg.recycling0", "DPG2 e"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(std::system("rm -rf Data && mkdir Data"), 0);
    c.arrange();
    RecyclingRepair repair = RepairInterruptedRecycling(files_, ui_);
    EXPECT_EQ(repair.putBack, c.putBack);
    EXPECT_EQ(repair.removed, c.removed);
    EXPECT_TRUE(repair.notPutBack.empty());
    EXPECT_TRUE(ui_.shown.empty());
    std::vector<std::pair<std::string, std::string>> after;
    for (const FolderItem& item : files_.List("Data\\*")) {
      if (!item.folder) after.emplace_back(item.name, Read("Data/" + item.name));
    }
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, c.after);
  }
}

// A Move that fails on the second names, as when another program holds them.
class StuckFiles final : public ForwardingFileAccess {
 public:
  explicit StuckFiles(FileAccess& real) : ForwardingFileAccess(real) {}
  FileStatus Move(const std::string&, const std::string&) override { return FileError{EBUSY}; }
};

// An entry that cannot come back is named, with where it is and why, in one message.
TEST_F(InterruptedRecyclingTest, AnEntryThatCannotComeBackIsNamed) {
  Write("Data/a.dpg.recycling", "DPG2 a");
  Write("Data/b.dpg.recycling2", "DPG2 b");
  StuckFiles stuck(files_);
  RecyclingRepair repair = RepairInterruptedRecycling(stuck, ui_);
  std::sort(repair.notPutBack.begin(), repair.notPutBack.end());
  EXPECT_EQ(repair.notPutBack, (std::vector<std::string>{"a.dpg", "b.dpg"}));
  ASSERT_EQ(ui_.shown.size(), 1u);
  const std::string& text = ui_.shown[0].text;
  EXPECT_EQ(text.rfind(Cp936("以下条目上次删除时未完成，未能恢复到列表中："), 0), 0u) << text;
  EXPECT_NE(text.find("\r\nData\\a.dpg.recycling\r\n" + files_.ErrorMessage(FileError{EBUSY})), std::string::npos);
  EXPECT_NE(text.find("\r\nData\\b.dpg.recycling2\r\n"), std::string::npos);
  EXPECT_EQ(Read("Data/a.dpg.recycling"), "DPG2 a");
}

}  // namespace
}  // namespace folvane
