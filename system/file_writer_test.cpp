#include "system/file_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_files.h"

namespace folvane {
namespace {

constexpr char kTarget[] = "Data/AddresList.dat";
constexpr char kNew[] = "Data/AddresList.dat.new";

TEST(WriteFileReplacing, PutsTheNewContentInPlaceAndLeavesNothingBeside) {
  MemoryFiles files;
  files.files[kTarget] = "old";
  EXPECT_TRUE(WriteFileReplacing(files, kTarget, "new content").ok());
  EXPECT_EQ(files.files[kTarget], "new content");
  EXPECT_FALSE(files.Exists(kNew));
}

// Whichever step fails, the old file is whole and no half-written file stays behind.
TEST(WriteFileReplacing, AFailureAtAnyStepKeepsTheOldFile) {
  struct Case {
    const char* step;
    void (*inject)(MemoryFiles&);
  };
  const Case cases[] = {
      {"create", [](MemoryFiles& f) { f.failCreate = {kNew}; }},
      {"write", [](MemoryFiles& f) { f.failWrite = {kNew}; }},
      {"replace", [](MemoryFiles& f) { f.failReplace = {kTarget}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    MemoryFiles files;
    files.files[kTarget] = "old";
    c.inject(files);
    FileStatus status = WriteFileReplacing(files, kTarget, "new content");
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(status.error().code, MemoryFiles::kInjectedError.code);
    EXPECT_EQ(files.files[kTarget], "old");
    EXPECT_FALSE(files.Exists(kNew));
  }
}

// A container's save keeps a complete new file when only the last step fails, so that
// the next save can still replace it; an incomplete one is removed.
TEST(CommitReplacing, KeepsACompleteNewFileWhenOnlyTheReplaceFails) {
  MemoryFiles files;
  files.files["Data\\x.dpg"] = "old";
  files.failReplace = {"Data\\x.dpg"};
  {
    FileWriter out(files, "Data\\x.dpg.bk");
    out.Write("new");
    EXPECT_FALSE(CommitReplacing(files, out, "Data\\x.dpg").ok());
  }
  EXPECT_EQ(files.files["Data\\x.dpg"], "old");
  EXPECT_EQ(files.files["Data\\x.dpg.bk"], "new");

  files.failReplace.clear();
  files.failWrite = {"Data\\x.dpg.bk"};
  FileWriter out(files, "Data\\x.dpg.bk");
  out.Write("newer");
  out.Write("never written after the first failure");
  EXPECT_FALSE(CommitReplacing(files, out, "Data\\x.dpg").ok());
  EXPECT_EQ(files.files["Data\\x.dpg"], "old");
  EXPECT_FALSE(files.Exists("Data\\x.dpg.bk"));
}

// A writer that could not create its file has nothing of its own to remove: a file of
// that name that someone else holds stays.
TEST(CommitReplacing, NeverDeletesAFileItDidNotCreate) {
  MemoryFiles files;
  files.files["Data\\x.dpg"] = "old";
  files.files["Data\\x.dpg.bk"] = "held by another program";
  files.failCreate = {"Data\\x.dpg.bk"};
  FileWriter out(files, "Data\\x.dpg.bk");
  out.Write("new");
  EXPECT_FALSE(CommitReplacing(files, out, "Data\\x.dpg").ok());
  EXPECT_EQ(files.files["Data\\x.dpg.bk"], "held by another program");
  EXPECT_EQ(files.files["Data\\x.dpg"], "old");
}

}  // namespace
}  // namespace folvane
