#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "system/file_access.h"

namespace folvane {
namespace {

class PosixFiles : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/folvane-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { ASSERT_EQ(system(("rm -rf " + folder_).c_str()), 0); }

  void Write(const std::string& path, const std::string& bytes) {
    FileResult<std::unique_ptr<File>> file = files_.CreateForWriting(path);
    ASSERT_TRUE(file.ok());
    ASSERT_TRUE(file.value()->Write(bytes.data(), bytes.size()).ok());
    ASSERT_TRUE(file.value()->Flush().ok());
    ASSERT_TRUE(file.value()->Close().ok());
  }

  std::string Read(const std::string& path) {
    FileResult<std::unique_ptr<File>> file = files_.OpenForReading(path, ReadSharing::ReadersOnly);
    if (!file.ok()) return "<missing>";
    std::string bytes(static_cast<std::size_t>(file.value()->Size().value()), '\0');
    EXPECT_EQ(file.value()->Read(0, bytes.data(), bytes.size()).value(), bytes.size());
    return bytes;
  }

  FileAccess& files_ = SystemFileAccess();
  std::string folder_;
};

TEST_F(PosixFiles, ReadsAtOffsetsAndStopsAtTheEnd) {
  Write(folder_ + "/a", "0123456789");
  FileResult<std::unique_ptr<File>> file = files_.OpenForReading(folder_ + "/a", ReadSharing::ReadersAndWriters);
  ASSERT_TRUE(file.ok());
  char buffer[8] = {};
  EXPECT_EQ(file.value()->Read(7, buffer, sizeof buffer).value(), 3u);
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(file.value()->Read(10, buffer, sizeof buffer).value(), 0u);
  EXPECT_EQ(file.value()->Read(1ull << 40, buffer, sizeof buffer).value(), 0u);
}

TEST_F(PosixFiles, ReplaceAndDeleteAndMissingFiles) {
  Write(folder_ + "/old", "old");
  Write(folder_ + "/new", "new");
  EXPECT_TRUE(files_.Replace(folder_ + "/new", folder_ + "/old").ok());
  EXPECT_EQ(Read(folder_ + "/old"), "new");
  EXPECT_FALSE(files_.Exists(folder_ + "/new"));

  EXPECT_TRUE(files_.Delete(folder_ + "/old").ok());
  FileResult<std::unique_ptr<File>> missing = files_.OpenForReading(folder_ + "/old", ReadSharing::ReadersOnly);
  ASSERT_FALSE(missing.ok());
  EXPECT_FALSE(files_.ErrorMessage(missing.error()).empty());
  EXPECT_FALSE(files_.Delete(folder_ + "/old").ok());
  EXPECT_FALSE(files_.Replace(folder_ + "/old", folder_ + "/other").ok());
}

// The errors that a layer over the files reports of its own are the platform's for the
// same cause.
TEST_F(PosixFiles, PlatformErrorsOfProblemsAreThoseOfTheSameCause) {
  Write(folder_ + "/a", "a");
  Write(folder_ + "/b", "b");
  ASSERT_EQ(mkdir((folder_ + "/full").c_str(), 0777), 0);
  Write(folder_ + "/full/c", "c");
  EXPECT_EQ(files_.OpenForReading(folder_ + "/none", ReadSharing::ReadersOnly).error().code,
            PlatformErrorOf(FileProblem::FileNotFound).code);
  EXPECT_EQ(files_.CreateForWriting(folder_ + "/none/x").error().code, PlatformErrorOf(FileProblem::PathNotFound).code);
  EXPECT_EQ(files_.Move(folder_ + "/a", folder_ + "/b").error().code, PlatformErrorOf(FileProblem::AlreadyExists).code);
  EXPECT_EQ(files_.RemoveFolder(folder_ + "/full").error().code, PlatformErrorOf(FileProblem::FolderNotEmpty).code);
  if (geteuid() != 0) {
    ASSERT_EQ(chmod((folder_ + "/full").c_str(), 0), 0);
    EXPECT_EQ(files_.OpenForReading(folder_ + "/full/c", ReadSharing::ReadersOnly).error().code,
              PlatformErrorOf(FileProblem::AccessDenied).code);
    ASSERT_EQ(chmod((folder_ + "/full").c_str(), 0777), 0);
  }
}

// There is no bin here: it refuses, and the file stays where it was, so that the
// program asks before deleting it for good; a missing file is not there to refuse.
TEST_F(PosixFiles, TheBinRefusesAndLeavesTheFile) {
  Write(folder_ + "/e.dpg", "DPG2");
  RecycleResult recycled = files_.MoveToRecycleBin(folder_ + "/e.dpg");
  EXPECT_EQ(recycled.outcome, RecycleOutcome::Refused);
  EXPECT_EQ(recycled.error.code, static_cast<std::uint32_t>(ENOTSUP));
  EXPECT_EQ(Read(folder_ + "/e.dpg"), "DPG2");
  RecycleResult missing = files_.MoveToRecycleBin(folder_ + "/gone.dpg");
  EXPECT_EQ(missing.outcome, RecycleOutcome::Refused);
  EXPECT_EQ(missing.error.code, static_cast<std::uint32_t>(ENOENT));
}

TEST_F(PosixFiles, LastWriteTimeRoundTripsIn100NanosecondUnits) {
  Write(folder_ + "/t", "x");
  const FileTime times[] = {
      116444736000000000ull,  // 1970-01-01
      129438076290000000ull,  // 2011-03-05 14:07:09
      133000000001234567ull,  // with a fraction of a second
      113288544000000000ull,  // 1960-01-01, before the POSIX epoch
  };
  for (FileTime time : times) {
    ASSERT_TRUE(files_.SetLastWriteTime(folder_ + "/t", time).ok());
    FileResult<std::unique_ptr<File>> file = files_.OpenForReading(folder_ + "/t", ReadSharing::ReadersOnly);
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.value()->LastWriteTime().value(), time);
  }
}

// Names that come, go or change in the folder are seen once each; what happens inside
// a file or in a subfolder is no change of the folder's names.
TEST_F(PosixFiles, FolderWatchSeesNamesComeAndGoOnceEach) {
  std::unique_ptr<FolderWatch> watch = files_.WatchFolder(folder_);
  ASSERT_NE(watch, nullptr);
  EXPECT_FALSE(watch->Changed());

  struct Step {
    const char* what;
    std::function<void()> change;
    bool seen;
  };
  const std::string file = folder_ + "/a.dpg";
  const std::string inner = folder_ + "/inner";
  const Step steps[] = {
      {"a file made", [&] { Write(file, "x"); }, true},
      {"its bytes rewritten", [&] { Write(file, "yy"); }, false},
      {"renamed", [&] { ASSERT_TRUE(files_.Move(file, folder_ + "/b.dpg").ok()); }, true},
      {"deleted", [&] { ASSERT_TRUE(files_.Delete(folder_ + "/b.dpg").ok()); }, true},
      {"a folder made", [&] { ASSERT_TRUE(files_.CreateFolder(inner)); }, true},
      {"a file made in the subfolder", [&] { Write(inner + "/c.dpg", "z"); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(watch->Changed(), step.seen);
    EXPECT_FALSE(watch->Changed()) << "each change is reported once";
  }
  EXPECT_EQ(files_.WatchFolder(folder_ + "/missing"), nullptr);
}

// A tree with links out of it: a link to a folder and one to a file go as links, the
// folder and file they point to stay whole; read-only files and folders go too.
TEST_F(PosixFiles, RemoveTreeUnlinksLinksAndNeverGoesThroughThem) {
  const std::string outside = folder_ + "/outside";
  const std::string tree = folder_ + "/tree";
  ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
  Write(outside + "/precious.txt", "precious");
  ASSERT_EQ(mkdir(tree.c_str(), 0777), 0);
  ASSERT_EQ(mkdir((tree + "/sub").c_str(), 0777), 0);
  Write(tree + "/sub/copy.txt", "copy");
  ASSERT_EQ(chmod((tree + "/sub/copy.txt").c_str(), 0444), 0);
  ASSERT_EQ(chmod((tree + "/sub").c_str(), 0555), 0);
  ASSERT_EQ(symlink(outside.c_str(), (tree + "/folder-link").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/precious.txt").c_str(), (tree + "/file-link").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), (tree + "/sub/deep-link").c_str()), 0);
  ASSERT_EQ(symlink((folder_ + "/nowhere").c_str(), (tree + "/dangling").c_str()), 0);

  struct Listed {
    bool folder;
    bool link;
  };
  const std::map<std::string, Listed> expected = {
      {"sub", {true, false}}, {"folder-link", {true, true}}, {"file-link", {false, true}}, {"dangling", {false, true}}};
  std::map<std::string, Listed> listed;
  for (const FolderItem& item : files_.List(tree + "\\*.*")) {
    if (item.name != "." && item.name != "..") listed[item.name] = {item.folder, item.link};
  }
  ASSERT_EQ(listed.size(), expected.size());
  for (const auto& [name, want] : expected) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(listed.count(name));
    EXPECT_EQ(listed[name].folder, want.folder);
    EXPECT_EQ(listed[name].link, want.link);
  }

  EXPECT_TRUE(files_.RemoveTree(tree).ok());
  struct stat status;
  EXPECT_NE(lstat(tree.c_str(), &status), 0) << "the tree is gone";
  EXPECT_EQ(Read(outside + "/precious.txt"), "precious");
  EXPECT_TRUE(files_.RemoveTree(tree).ok()) << "nothing there is success";
}

// A link given as the tree itself is unlinked; what it points to stays.
TEST_F(PosixFiles, RemoveTreeOfALinkRemovesOnlyTheLink) {
  const std::string outside = folder_ + "/outside";
  ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
  Write(outside + "/precious.txt", "precious");
  ASSERT_EQ(symlink(outside.c_str(), (folder_ + "/Tmp").c_str()), 0);
  EXPECT_TRUE(files_.RemoveTree(folder_ + "/Tmp").ok());
  EXPECT_FALSE(files_.Exists(folder_ + "/Tmp"));
  EXPECT_EQ(Read(outside + "/precious.txt"), "precious");
}

// The store's cap is a share of the free space: a folder that exists answers, and a path
// that does not fails rather than answering zero.
TEST_F(PosixFiles, TellsTheFreeSpaceOfTheDiskOfAnExistingPath) {
  Write(folder_ + "/file", "x");
  for (const std::string& path : {folder_, folder_ + "/file"}) {
    FileResult<std::uint64_t> free = files_.FreeSpace(path);
    ASSERT_TRUE(free.ok()) << path;
    EXPECT_GT(free.value(), 0u) << path;
  }
  FileResult<std::uint64_t> missing = files_.FreeSpace(folder_ + "/missing/folder");
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, static_cast<std::uint32_t>(ENOENT));
}

}  // namespace
}  // namespace folvane
