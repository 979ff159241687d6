#include "system/folder_times_watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace folvane {
namespace {

constexpr FileTime kSecond = 10000000;
constexpr FileTime kLongAgo = 1000 * kSecond;

// A folder whose times, and the clock, the test sets.
struct ScriptedFolder {
  std::optional<FolderTimes> times = FolderTimes{kLongAgo, kLongAgo, false};
  FileTime now = kLongAgo + 3600 * kSecond;

  std::unique_ptr<FolderWatch> Watch() {
    return FolderTimesWatch::Make([this] { return times; }, [this] { return now; });
  }
  void NameAdded() { times->written = now; }
  void Wait(FileTime seconds) { now += seconds * kSecond; }
};

TEST(FolderTimesWatch, AQuietFolderIsUnchangedAndANewNameIsSeen) {
  ScriptedFolder folder;
  std::unique_ptr<FolderWatch> watch = folder.Watch();
  ASSERT_NE(watch, nullptr);
  EXPECT_FALSE(watch->Changed());
  folder.Wait(10);
  folder.NameAdded();
  EXPECT_TRUE(watch->Changed());
  // Changed within the coarsest tick of the last look: it still counts as changed once.
  EXPECT_TRUE(watch->Changed());
  folder.Wait(10);
  watch->Changed();
  EXPECT_FALSE(watch->Changed());
}

// Times that cannot be read, and the own times of a link, say nothing of the names in
// the folder: there is no watch, or one that reports a change at every look.
TEST(FolderTimesWatch, TimesThatCannotBeTrustedMeanAChangeAtEveryLook) {
  ScriptedFolder unreadable;
  unreadable.times.reset();
  EXPECT_EQ(unreadable.Watch(), nullptr);

  ScriptedFolder link;
  link.times->link = true;
  EXPECT_EQ(link.Watch(), nullptr);

  struct Case {
    const char* what;
    void (*spoil)(ScriptedFolder&);
  };
  const Case cases[] = {
      {"times no longer readable", [](ScriptedFolder& folder) { folder.times.reset(); }},
      {"made a link in place of the folder, with the same times",
       [](ScriptedFolder& folder) { folder.times->link = true; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedFolder folder;
    std::unique_ptr<FolderWatch> watch = folder.Watch();
    ASSERT_NE(watch, nullptr);
    EXPECT_FALSE(watch->Changed());
    c.spoil(folder);
    for (int look = 0; look < 3; ++look) {
      folder.Wait(10);
      EXPECT_TRUE(watch->Changed()) << look;
    }
  }
}

}  // namespace
}  // namespace folvane
