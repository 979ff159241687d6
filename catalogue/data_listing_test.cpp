#include "catalogue/data_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "system/codepage.h"
#include "tests/support/native_program_folder.h"
#include "tests/support/slash_file_access.h"

namespace folvane {
namespace {

using Names = std::vector<std::string>;

void Touch(const std::string& path) { std::ofstream(path, std::ios::binary) << "DPG2"; }

// Entries of the listing as the search shows them, sorted: the file system's order is
// its own.
Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

// With the platform's own watch: every change of Data between two keystrokes is in the
// listing of the second.
TEST(CFileList, ChangesFromOutsideAreListedAtTheNextRefresh) {
  NativeProgramFolder folder("listing");
  ASSERT_EQ(mkdir("Data", 0777), 0);
  Touch("Data/alpha.dpg");
  Touch("Data/beta.DPG");
  SlashFileAccess files;
  CFileList listing("Data", files);
  ASSERT_EQ(Sorted(listing.EntryNames()), (Names{"alpha", "beta"}));

  struct Step {
    const char* what;
    std::function<void()> change;
    Names listed;
  };
  const Step steps[] = {
      {"nothing changed", [] {}, {"alpha", "beta"}},
      {"a container dropped in", [] { Touch("Data/gamma.dpg"); }, {"alpha", "beta", "gamma"}},
      {"one removed", [] { std::remove("Data/alpha.dpg"); }, {"beta", "gamma"}},
      {"one renamed", [] { std::rename("Data/beta.DPG", "Data/delta.dpg"); }, {"delta", "gamma"}},
      {"renamed to no entry", [] { std::rename("Data/gamma.dpg", "Data/gamma.dpg.bak"); }, {"delta"}},
      {"a folder that looks like an entry", [] { mkdir("Data/folder.dpg", 0777); }, {"delta"}},
      {"the version store's folder, its blobs named like entries",
       [] {
         mkdir("Data/History", 0777);
         mkdir("Data/History/Blobs", 0777);
         Touch("Data/History/Index.dat");
         Touch("Data/History/Blobs/0123.dpg");
       },
       {"delta"}},
      {"Data replaced by another folder",
       [] {
         std::rename("Data", "Old");
         mkdir("Data", 0777);
         Touch("Data/fresh.dpg");
       },
       {"fresh"}},
      {"a container dropped into the new Data", [] { Touch("Data/later.dpg"); }, {"fresh", "later"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    listing.RefreshIfChanged();
    EXPECT_EQ(Sorted(listing.EntryNames()), step.listed);
  }
}

// A watch whose answers the test gives.
struct WatchScript {
  bool folderChanged = false;
  bool parentChanged = false;
};

class ScriptedWatch final : public FolderWatch {
 public:
  explicit ScriptedWatch(bool& changed) : changed_(changed) {}
  bool Changed() override { return std::exchange(changed_, false); }

 private:
  bool& changed_;
};

// The real folder, with the watches scripted and the listings counted.
class ScriptedWatchFiles final : public ForwardingFileAccess {
 public:
  explicit ScriptedWatchFiles(FileAccess& real) : ForwardingFileAccess(real) {}

  WatchScript script;
  bool canWatch = true;
  bool platformWatches = false;  // the platform's own watches instead of scripted ones
  int listings = 0;
  // Runs inside a listing once the names are read, as a change made by another program
  // meanwhile.
  std::function<void()> duringListing;

  std::vector<FolderItem> List(const std::string& pattern) override {
    ++listings;
    std::vector<FolderItem> items = ForwardingFileAccess::List(pattern);
    if (duringListing) std::exchange(duringListing, nullptr)();
    return items;
  }
  std::unique_ptr<FolderWatch> WatchFolder(const std::string& path) override {
    if (!canWatch) return nullptr;
    if (platformWatches) return ForwardingFileAccess::WatchFolder(path);
    return std::make_unique<ScriptedWatch>(path == "Data" ? script.folderChanged : script.parentChanged);
  }
};

class CFileListWatch : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir("Data", 0777), 0);
    Touch("Data/one.dpg");
  }

  NativeProgramFolder folder_{"listing-watch"};
  SlashFileAccess real_;
  ScriptedWatchFiles files_{real_};
};

TEST_F(CFileListWatch, ListsAgainOnlyWhenTheFolderMayHaveChanged) {
  CFileList listing("Data", files_);
  ASSERT_EQ(files_.listings, 1);
  struct Step {
    const char* what;
    std::function<void()> before;
    int listings;
  };
  const Step steps[] = {
      {"no notification", [] {}, 1},
      {"no notification again", [] {}, 1},
      {"Data notified", [&] { files_.script.folderChanged = true; }, 2},
      {"that notification is used up", [] {}, 2},
      {"the program folder notified", [&] { files_.script.parentChanged = true; }, 3},
      {"the working directory moved", [] { ASSERT_EQ(chdir("Data"), 0); }, 4},
      {"and moved back", [] { ASSERT_EQ(chdir(".."), 0); }, 5},
      {"settled again", [] {}, 5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.before();
    listing.RefreshIfChanged();
    EXPECT_EQ(files_.listings, step.listings);
  }
  listing.Refresh();
  EXPECT_EQ(files_.listings, 6) << "an explicit refresh always lists";
}

// The watch is emptied before the folder is read: a change while it is read shows at
// the next keystroke, not never.
TEST_F(CFileListWatch, AChangeWhileListingIsSeenNextTime) {
  CFileList listing("Data", files_);
  files_.script.folderChanged = true;
  files_.duringListing = [&] {
    Touch(folder_.Path() + "/Data/two.dpg");
    files_.script.folderChanged = true;
  };
  listing.RefreshIfChanged();
  EXPECT_EQ(Sorted(listing.EntryNames()), (Names{"one"}));
  listing.RefreshIfChanged();
  EXPECT_EQ(Sorted(listing.EntryNames()), (Names{"one", "two"}));
}

TEST_F(CFileListWatch, WithoutAWatchEveryRefreshLists) {
  files_.canWatch = false;
  CFileList listing("Data", files_);
  Touch("Data/two.dpg");
  listing.RefreshIfChanged();
  listing.RefreshIfChanged();
  EXPECT_EQ(files_.listings, 3);
  EXPECT_EQ(Sorted(listing.EntryNames()), (Names{"one", "two"}));
}

// A link's own times and notifications say nothing of the folder behind it: Data
// reached through a link, or inside a program folder that is one, is listed every time.
TEST(CFileList, AFolderReachedThroughALinkIsListedEveryTime) {
  for (const char* linked : {"Data", "Program"}) {
    SCOPED_TRACE(linked);
    NativeProgramFolder folder("listing-link");
    ASSERT_EQ(mkdir("Real", 0777), 0);
    std::string data = std::string(linked) == "Data" ? "Data" : "Program/Data";
    if (data == "Data") {
      ASSERT_EQ(symlink("Real", "Data"), 0);
    } else {
      ASSERT_EQ(symlink("Real", "Program"), 0);
      ASSERT_EQ(mkdir("Real/Data", 0777), 0);
    }
    Touch(data + "/one.dpg");
    SlashFileAccess real;
    ScriptedWatchFiles files(real);
    files.platformWatches = true;
    CFileList listing(data, files);
    listing.RefreshIfChanged();
    listing.RefreshIfChanged();
    EXPECT_EQ(files.listings, 3);
  }
}

TEST(CFileList, MatchingFoldsLettersAndKeepsListingOrder) {
  NativeProgramFolder folder("listing-match");
  ASSERT_EQ(mkdir("Data", 0777), 0);
  for (const char* name : {"xaby.dpg", "XAB1.DPG", "other.dpg", "ab", "Events.dat"}) Touch(std::string("Data/") + name);
  SlashFileAccess files;
  CFileList listing("Data", files);
  Names all = listing.EntryNames();
  Names expected;
  for (const std::string& name : all) {
    if (name != "other") expected.push_back(name);
  }
  EXPECT_EQ(listing.EntriesMatching("ab"), expected);
  EXPECT_EQ(listing.EntriesMatching(""), all);
  EXPECT_TRUE(listing.HasEntry("XAB1"));
  EXPECT_FALSE(listing.HasEntry("xab1"));
}

// The names that hold the text come first, in listing order; then those that the text
// reads over in pinyin, with any reading of a character.
TEST(CFileList, PinyinMatchesFollowTheNamesThatHoldTheText) {
  NativeProgramFolder folder("listing-pinyin");
  ASSERT_EQ(mkdir("Data", 0777), 0);
  // Names on this file system are bytes: the code page's, as Windows gives them.
  for (const char* name : {"张三日记", "zsrj notes", "音乐", "其他"}) Touch("Data/" + Cp936(name) + ".dpg");
  SlashFileAccess files;
  CFileList listing("Data", files);
  EXPECT_EQ(listing.EntriesMatching("zsrj"), (Names{"zsrj notes", Cp936("张三日记")}));
  EXPECT_EQ(listing.EntriesMatching("yl"), Names{Cp936("音乐")});
  EXPECT_EQ(listing.EntriesMatching("yinyue"), Names{Cp936("音乐")});
  EXPECT_TRUE(listing.EntriesMatching("zz").empty());
}

}  // namespace
}  // namespace folvane
