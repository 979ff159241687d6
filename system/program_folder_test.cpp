#include "system/program_folder.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

TEST(FolderOfProgramFile, CutsAtTheLastBackslash) {
  struct Case {
    std::string path;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {"C:\\Program Files\\Folvane\\Folvane.exe", "C:\\Program Files\\Folvane"},
      {"D:\\Folvane.exe", "D:"},  // a drive's root: no backslash after the colon
      {"\\\\server\\share\\Folvane.exe", "\\\\server\\share"},
      {"Folvane.exe", ""},
      {"", ""},
      // 0x95 0x5C is one character whose second byte is a backslash.
      {"D:\\Apps\\\x95\x5C"
       "Folvane.exe",
       "D:\\Apps"},
      {"D:\\\xB5\xB5\xB0\xB8\\Folvane.exe", "D:\\\xB5\xB5\xB0\xB8"},
  };
  for (const Case& c : cases) EXPECT_EQ(FolderOfProgramFile(c.path), c.folder) << c.path;
}

class FakeFileSystem final : public FileSystem {
 public:
  std::string workingDirectory;
  std::vector<std::string> directoriesSet;

  std::string WorkingDirectory() override { return workingDirectory; }
  bool SetWorkingDirectory(const std::string& path) override {
    directoriesSet.push_back(path);
    workingDirectory = path;
    return true;
  }
  bool CreateFolder(const std::string&) override { return true; }
};

TEST(RestoreProgramFolder, SaysHitOnlyWhenTheBytesDiffer) {
  struct Case {
    std::string programFolder;
    std::string workingDirectory;
    bool hit;
  };
  const std::vector<Case> cases = {
      {"C:\\Folvane", "C:\\Folvane", false},
      {"C:\\Folvane", "C:\\Users", true},
      {"C:\\Folvane", "c:\\folvane", true},    // case matters
      {"C:\\Folvane", "C:\\Folvane\\", true},  // so does a trailing separator
      {"D:", "D:\\", true},                    // a program in a drive's root always moves
      {"", "C:\\", true},
  };
  for (const Case& c : cases) {
    SetProgramFolder(c.programFolder);
    FakeFileSystem fileSystem;
    fileSystem.workingDirectory = c.workingDirectory;
    ScriptedUserInterface ui;

    RestoreProgramFolder(fileSystem, ui);

    if (c.hit) {
      ASSERT_EQ(ui.shown.size(), 1u) << c.workingDirectory;
      EXPECT_EQ(ui.shown[0].text, "Hit");
      EXPECT_EQ(ui.shown[0].buttons, Buttons::Ok);
    } else {
      EXPECT_TRUE(ui.shown.empty()) << c.workingDirectory;
    }
    // The working directory is set back in every case.
    EXPECT_EQ(fileSystem.directoriesSet, std::vector<std::string>{c.programFolder});
  }
  SetProgramFolder("");
}

}  // namespace
}  // namespace folvane
