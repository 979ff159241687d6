#include "setup/installer.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

#include "system/codepage.h"
#include "tests/support/folder_tree.h"

namespace folvane {
namespace {

const std::string kTarget = "D:\\Brinmoor\\Folvane";
const std::string kProgram = kTarget + "\\Folvane.exe";
const std::string kNewProgram = kProgram + ".new";
const std::string kDesktop = "C:\\users\\person\\Desktop";

class ScriptedPlatform final : public InstallerPlatform {
 public:
  std::string image = std::string("MZ\0\x90program", 11);
  std::string desktop = kDesktop;
  // Answers of StateOf in turn; Replaceable once they are used up.
  std::deque<ProgramFileState> states;
  bool shortcutFails = false;
  std::vector<Shortcut> shortcuts;

  std::string WindowsFolder() override { return "C:\\windows"; }
  std::string ProgramImage() override { return image; }
  std::string DesktopFolder() override { return desktop; }
  ProgramFileState StateOf(const std::string&) override {
    if (states.empty()) return ProgramFileState::Replaceable;
    ProgramFileState state = states.front();
    states.pop_front();
    return state;
  }
  bool CreateShortcut(const Shortcut& shortcut) override {
    shortcuts.push_back(shortcut);
    return !shortcutFails;
  }
};

TEST(Installer, InstallsTheProgramAndItsDesktopShortcut) {
  FolderTree disk;
  ScriptedPlatform platform;
  ASSERT_EQ(Install(kTarget, disk, platform), InstallOutcome::Installed);

  EXPECT_EQ(disk.made, (std::vector<std::string>{"D:\\Brinmoor", kTarget}));
  EXPECT_EQ(disk.files.files, (std::map<std::string, std::string>{{kProgram, platform.image}}));
  ASSERT_EQ(platform.shortcuts.size(), 1u);
  const Shortcut& shortcut = platform.shortcuts[0];
  EXPECT_EQ(shortcut.linkPath, kDesktop + "\\Vantrelle.lnk");
  EXPECT_EQ(shortcut.target, kProgram);
  EXPECT_EQ(shortcut.arguments, "");
  EXPECT_EQ(shortcut.description, "Vantrelle");
  EXPECT_EQ(shortcut.workingDirectory, kTarget);
  EXPECT_EQ(shortcut.iconPath, kProgram);
  EXPECT_EQ(shortcut.iconIndex, 0);
}

TEST(Installer, ASecondInstallReplacesTheProgramWithoutAsking) {
  FolderTree disk;
  disk.folders = {"D:\\Brinmoor", kTarget};
  disk.files.files[kProgram] = "an older program, longer than the new one";
  ScriptedPlatform platform;
  ASSERT_EQ(Install(kTarget, disk, platform), InstallOutcome::Installed);
  EXPECT_EQ(disk.files.files, (std::map<std::string, std::string>{{kProgram, platform.image}}));
  EXPECT_TRUE(disk.made.empty());
}

TEST(Installer, RefusalsComeBeforeAnythingIsWritten) {
  struct Case {
    std::string target;
    InstallOutcome expected;
    std::vector<std::string> expectedMade;
  };
  for (const Case& c : {
           Case{"C:\\Brinmoor\\Folvane", InstallOutcome::OnWindowsDrive, {}},
           Case{"c:\\Folvane", InstallOutcome::OnWindowsDrive, {}},
           Case{"D:\\Brinmoor\\Folvane.exe\\Folvane", InstallOutcome::FolderRefused, {"D:\\Brinmoor"}},
       }) {
    FolderTree disk;
    disk.files.files["D:\\Brinmoor\\Folvane.exe"] = "a file where a folder should be";
    ScriptedPlatform platform;
    EXPECT_EQ(Install(c.target, disk, platform), c.expected) << c.target;
    EXPECT_EQ(disk.made, c.expectedMade) << c.target;
    EXPECT_EQ(disk.files.files.size(), 1u) << c.target;
    EXPECT_TRUE(platform.shortcuts.empty()) << c.target;
  }
}

// Whatever stops the program file, the one already installed stays whole, nothing is
// left beside it, and no shortcut is made.
TEST(Installer, AFailedProgramWriteLeavesTheInstalledProgramAsItWas) {
  const std::string installed = "the installed program";
  struct Case {
    const char* name;
    std::function<void(FolderTree&, ScriptedPlatform&)> arrange;
    InstallOutcome expected;
  };
  const Case cases[] = {
      {"no program image", [](FolderTree&, ScriptedPlatform& p) { p.image.clear(); },
       InstallOutcome::ProgramNotWritten},
      {"read-only program file", [](FolderTree&, ScriptedPlatform& p) { p.states = {ProgramFileState::ReadOnly}; },
       InstallOutcome::ProgramNotWritten},
      {"program running", [](FolderTree&, ScriptedPlatform& p) { p.states = {ProgramFileState::InUse}; },
       InstallOutcome::ProgramInUse},
      {"new file cannot be made", [](FolderTree& d, ScriptedPlatform&) { d.files.failCreate = {kNewProgram}; },
       InstallOutcome::ProgramNotWritten},
      {"short write", [](FolderTree& d, ScriptedPlatform&) { d.files.failWrite = {kNewProgram}; },
       InstallOutcome::ProgramNotWritten},
      {"replace fails", [](FolderTree& d, ScriptedPlatform&) { d.files.failReplace = {kProgram}; },
       InstallOutcome::ProgramNotWritten},
      {"program started meanwhile",
       [](FolderTree& d, ScriptedPlatform& p) {
         d.files.failReplace = {kProgram};
         p.states = {ProgramFileState::Replaceable, ProgramFileState::InUse};
       },
       InstallOutcome::ProgramInUse},
  };
  for (const Case& c : cases) {
    FolderTree disk;
    disk.folders = {"D:\\Brinmoor", kTarget};
    disk.files.files[kProgram] = installed;
    ScriptedPlatform platform;
    c.arrange(disk, platform);
    EXPECT_EQ(Install(kTarget, disk, platform), c.expected) << c.name;
    EXPECT_EQ(disk.files.files, (std::map<std::string, std::string>{{kProgram, installed}})) << c.name;
    EXPECT_TRUE(platform.shortcuts.empty()) << c.name;
  }
}

TEST(Installer, AShortcutThatCannotBeMadeFailsAfterTheProgramIsWritten) {
  for (bool noDesktop : {false, true}) {
    FolderTree disk;
    ScriptedPlatform platform;
    if (noDesktop) {
      platform.desktop.clear();
    } else {
      platform.shortcutFails = true;
    }
    EXPECT_EQ(Install(kTarget, disk, platform), InstallOutcome::ShortcutNotCreated);
    EXPECT_EQ(disk.files.files, (std::map<std::string, std::string>{{kProgram, platform.image}}));
    EXPECT_EQ(platform.shortcuts.size(), noDesktop ? 0u : 1u);
  }
}

TEST(Installer, EveryOutcomeHasItsMessage) {
  struct Case {
    InstallOutcome outcome;
    const char* text;
  };
  for (const Case& c : {
           Case{InstallOutcome::Installed, "安装完成！"},
           Case{InstallOutcome::OnWindowsDrive, "请勿将软件安装到系统路径！"},
           Case{InstallOutcome::FolderRefused, "该目录不能安装本软件，请另外选择路径！"},
           Case{InstallOutcome::ProgramNotWritten, "安装失败！"},
           Case{InstallOutcome::ShortcutNotCreated, "安装失败！"},
           Case{InstallOutcome::ProgramInUse,
                "目标目录中的Folvane.exe正在运行，无法覆盖。请先完全退出该程序，再重新安装！"},
       }) {
    EXPECT_EQ(Utf8FromCp936(MessageOf(c.outcome)), c.text);
  }
}

}  // namespace
}  // namespace folvane
