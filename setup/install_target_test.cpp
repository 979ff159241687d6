/*
 * Tests the installer's target-folder rules through the functions of setup/install_target.h: how a
 * picked folder gains the program folder, how a target splits into root and folders, which targets
 * lie on the Windows drive, and how MakeTargetFolders builds and enters the folders. The
 * folder-making tests run against a FolderTree, seeded with existing folders or with a file
 * standing where a folder should be. After each run they check the folders it recorded as made
 * and, when making succeeds, its working directory.
 */
#include "setup/install_target.h"

#include <gtest/gtest.h>

#include "tests/support/folder_tree.h"

namespace folvane {
namespace {

// A double-byte character whose second byte is a backslash.
constexpr const char* kBackslashTrail = "\x81\x5C";  // 乗

TEST(InstallTarget, PickedFolderGetsTheProgramFolderInside) {
  struct Case {
    std::string picked;
    std::string expected;
  };
  // The last byte of this path is 0x5C, but it is the second byte of one character.
  // EndsWithBackslash walks character by character, so it finds no trailing separator and adds one
  // before the program folder name.
  const std::string chinese = std::string("D:\\") + kBackslashTrail;
  for (const Case& c : {
           Case{"E:\\Apps", "E:\\Apps\\Folvane"},
           Case{"E:\\", "E:\\Folvane"},
           Case{"E:\\Apps\\", "E:\\Apps\\Folvane"},
           Case{"\\\\server\\share", "\\\\server\\share\\Folvane"},
           // Its last byte is a backslash, yet it is no separator.
           Case{chinese, chinese + "\\Folvane"},
       }) {
    EXPECT_EQ(ProgramFolderInPicked(c.picked), c.expected) << c.picked;
  }
}

TEST(InstallTarget, SplitsAtBackslashesOnly) {
  TargetPath path = SplitTargetPath("D:\\Brinmoor\\Folvane");
  EXPECT_EQ(path.root, "D:");
  EXPECT_EQ(path.folders, (std::vector<std::string>{"Brinmoor", "Folvane"}));

  // A byte-wise split would cut at the trail byte 0x5C and give "a\x81" and "b". The character
  // walk keeps "a", the whole character and "b" as one folder name.
  path = SplitTargetPath(std::string("E:\\a") + kBackslashTrail + "b\\c");
  EXPECT_EQ(path.root, "E:");
  EXPECT_EQ(path.folders, (std::vector<std::string>{std::string("a") + kBackslashTrail + "b", "c"}));

  // With no backslash the whole string is the root and no folders follow.
  path = SplitTargetPath("E:");
  EXPECT_EQ(path.root, "E:");
  EXPECT_TRUE(path.folders.empty());
}

TEST(InstallTarget, EveryFolderOnTheWindowsDriveIsRefusedInAnyLetterCase) {
  struct Case {
    std::string target;
    std::string windowsFolder;
    bool refused;
  };
  for (const Case& c : {
           Case{"C:\\Apps\\Folvane", "C:\\windows", true},
           Case{"c:\\Folvane", "C:\\windows", true},
           Case{"C:\\Folvane", "c:\\WINDOWS", true},
           Case{"C:\\Program Files\\Folvane", "C:\\Windows", true},
           Case{"D:\\Brinmoor\\Folvane", "C:\\windows", false},
           Case{"D:\\Windows\\Folvane", "C:\\windows", false},
           Case{"C:\\Folvane", "E:\\WINNT", false},
           Case{"\\\\server\\c$\\Folvane", "C:\\windows", false},
       }) {
    EXPECT_EQ(IsOnWindowsDrive(c.target, c.windowsFolder), c.refused) << c.target << " / " << c.windowsFolder;
  }
}

TEST(InstallTarget, MakesTheMissingFoldersTopDownAndEntersTheTarget) {
  struct Case {
    const char* name;
    std::vector<std::string> folders;
    std::vector<std::string> expectedMade;
  };
  for (const Case& c : {
           Case{"fresh drive", {}, {"D:\\Brinmoor", "D:\\Brinmoor\\Folvane"}},
           Case{"upper level exists", {"D:\\Brinmoor"}, {"D:\\Brinmoor\\Folvane"}},
           Case{"all exist", {"D:\\Brinmoor", "D:\\Brinmoor\\Folvane"}, {}},
           Case{"exists in another case", {"D:\\brinmoor", "D:\\BRINMOOR\\folvane"}, {}},
       }) {
    FolderTree tree;
    tree.folders = c.folders;
    EXPECT_TRUE(MakeTargetFolders(tree, "D:\\Brinmoor\\Folvane")) << c.name;
    EXPECT_EQ(tree.made, c.expectedMade) << c.name;
    EXPECT_EQ(tree.WorkingDirectory(), "D:\\Brinmoor\\Folvane") << c.name;
  }
}

TEST(InstallTarget, StopsAtALevelThatCannotBeAFolderAndKeepsTheLevelsAbove) {
  struct Case {
    std::string target;
    std::string file;
    std::vector<std::string> expectedMade;
  };
  for (const Case& c : {
           Case{"D:\\Brinmoor\\Folvane", "D:\\Brinmoor", {}},
           Case{"D:\\Brinmoor\\Folvane", "D:\\Brinmoor\\Folvane", {"D:\\Brinmoor"}},
           Case{"D:\\A\\B\\C", "D:\\A\\B", {"D:\\A"}},
           // The level above bears the same name as the file: entering it must not pass.
           Case{"D:\\Folvane\\Folvane", "D:\\Folvane\\Folvane", {"D:\\Folvane"}},
           Case{"E:\\Folvane", "", {}},  // no drive E
       }) {
    FolderTree tree;
    if (!c.file.empty()) tree.files.files[c.file] = "not a folder";
    EXPECT_FALSE(MakeTargetFolders(tree, c.target)) << c.target;
    EXPECT_EQ(tree.made, c.expectedMade) << c.target;
  }
}

}  // namespace
}  // namespace folvane
