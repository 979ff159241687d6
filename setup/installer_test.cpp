/*
 * Drives Install, InstallOverRunningProgram and MessageOf against an in-memory disk (FolderTree)
 * and a scripted platform, then checks which folders, files, shortcuts and registrations result.
 * Each case sets up a failure before the call: the platform's queue of StateOf answers, its
 * images, desktop and failure flags, or the disk's failCreate, failWrite and failReplace sets.
 * Most cases then compare the whole file map, so a leftover file beside the program fails them.
 * InstallOverRunningProgram cases also script the user's answer and record the platform's steps,
 * so the order of question, ending and install can be checked.
 */
#include "setup/installer.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>

#include "setup/scripted_installer_platform.h"
#include "system/codepage.h"
#include "tests/support/folder_tree.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

const std::string kTarget = "D:\\Brinmoor\\Folvane";
const std::string kProgram = kTarget + "\\Folvane.exe";
// The file beside the program that receives the new bytes before it replaces the old one; cases
// make its creation or writing fail.
const std::string kNewProgram = kProgram + ".new";
// The desktop the scripted platform reports unless a case clears it, as the shortcut's link path
// shows.
const std::string kDesktop = "C:\\users\\person\\Desktop";

const std::string kUninstaller = kTarget + "\\Uninstall.exe";

using ScriptedPlatform = ScriptedInstallerPlatform;

TEST(Installer, InstallsTheProgramAndItsDesktopShortcut) {
  FolderTree disk;
  ScriptedPlatform platform;
  ASSERT_EQ(Install(kTarget, disk, platform), InstallOutcome::Installed);

  // `made` lists the folders created, in order: the parent before the target.
  EXPECT_EQ(disk.made, (std::vector<std::string>{"D:\\Brinmoor", kTarget}));
  EXPECT_EQ(disk.files.files,
            (std::map<std::string, std::string>{{kProgram, platform.image}, {kUninstaller, platform.installerImage}}));
  ASSERT_EQ(platform.registrations.size(), 1u);
  // The registration carries the installed size: the program image's bytes plus the uninstaller's.
  EXPECT_EQ(platform.registrations[0],
            RegistrationValues(kTarget, platform.image.size() + platform.installerImage.size()));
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
  // Both folders exist already, so `made` must stay empty; the old program is longer than the new
  // one, so any tail of it left behind would show in the map comparison.
  disk.folders = {"D:\\Brinmoor", kTarget};
  disk.files.files[kProgram] = "an older program, longer than the new one";
  disk.files.files[kUninstaller] = "an older uninstaller";
  ScriptedPlatform platform;
  ASSERT_EQ(Install(kTarget, disk, platform), InstallOutcome::Installed);
  EXPECT_EQ(disk.files.files,
            (std::map<std::string, std::string>{{kProgram, platform.image}, {kUninstaller, platform.installerImage}}));
  EXPECT_TRUE(disk.made.empty());
}

TEST(Installer, RefusalsComeBeforeAnythingIsWritten) {
  struct Case {
    std::string target;
    InstallOutcome expected;
    std::vector<std::string> expectedMade;
  };
  for (const Case& c : {
           // The Windows drive is matched without regard to case: both spellings are refused
           // before any folder is made.
           Case{"C:\\Brinmoor\\Folvane", InstallOutcome::OnWindowsDrive, {}},
           Case{"c:\\Folvane", InstallOutcome::OnWindowsDrive, {}},
           Case{"D:\\Brinmoor\\Folvane.exe\\Folvane", InstallOutcome::FolderRefused, {"D:\\Brinmoor"}},
       }) {
    FolderTree disk;
    // A file sits where a folder of the third target must go: D:\Brinmoor is made, the next folder
    // is refused, and `made` keeps only the first.
    disk.files.files["D:\\Brinmoor\\Folvane.exe"] = "a file where a folder should be";
    ScriptedPlatform platform;
    EXPECT_EQ(Install(c.target, disk, platform), c.expected) << c.target;
    EXPECT_EQ(disk.made, c.expectedMade) << c.target;
    // The only file is the one placed above, so nothing was written.
    EXPECT_EQ(disk.files.files.size(), 1u) << c.target;
    EXPECT_TRUE(platform.shortcuts.empty()) << c.target;
    EXPECT_TRUE(platform.registrations.empty()) << c.target;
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
         // StateOf answers in order: Replaceable before the write, then InUse once the replace
         // fails, so the outcome is ProgramInUse instead of ProgramNotWritten.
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
    // The `.new` file is gone and the installed program keeps its bytes, whichever step failed.
    EXPECT_EQ(disk.files.files, (std::map<std::string, std::string>{{kProgram, installed}})) << c.name;
    EXPECT_TRUE(platform.shortcuts.empty()) << c.name;
    EXPECT_TRUE(platform.registrations.empty()) << c.name;
  }
}

// The program is written first; the uninstaller, the shortcut and the registration
// follow, and a step that fails keeps the later ones from being made.
TEST(Installer, ALaterStepThatFailsKeepsTheProgramAndMakesNothingAfterIt) {
  struct Case {
    const char* name;
    std::function<void(FolderTree&, ScriptedPlatform&)> arrange;
    InstallOutcome expected;
    bool uninstallerWritten;
    std::size_t shortcutsTried;
  };
  const Case cases[] = {
      {"no installer image", [](FolderTree&, ScriptedPlatform& p) { p.installerImage.clear(); },
       InstallOutcome::ProgramNotWritten, false, 0},
      {"uninstaller not written",
       [](FolderTree& d, ScriptedPlatform&) { d.files.failCreate = {kUninstaller + ".new"}; },
       InstallOutcome::ProgramNotWritten, false, 0},
      {"uninstaller running",
       [](FolderTree&, ScriptedPlatform& p) {
         // The program's check passes and the uninstaller's finds it in use; that refusal is
         // reported as ProgramNotWritten, not ProgramInUse.
         p.states = {ProgramFileState::Replaceable, ProgramFileState::InUse};
       },
       InstallOutcome::ProgramNotWritten, false, 0},
      {"no desktop", [](FolderTree&, ScriptedPlatform& p) { p.desktop.clear(); }, InstallOutcome::ShortcutNotCreated,
       true, 0},
      {"shortcut fails", [](FolderTree&, ScriptedPlatform& p) { p.shortcutFails = true; },
       InstallOutcome::ShortcutNotCreated, true, 1},
      {"registration fails", [](FolderTree&, ScriptedPlatform& p) { p.registrationFails = true; },
       InstallOutcome::RegistrationNotWritten, true, 1},
  };
  for (const Case& c : cases) {
    FolderTree disk;
    ScriptedPlatform platform;
    c.arrange(disk, platform);
    EXPECT_EQ(Install(kTarget, disk, platform), c.expected) << c.name;
    EXPECT_EQ(disk.files.files[kProgram], platform.image) << c.name;
    EXPECT_EQ(disk.files.files.count(kUninstaller), c.uninstallerWritten ? 1u : 0u) << c.name;
    // No file is left beside the uninstaller, whether or not it was written.
    EXPECT_EQ(disk.files.files.count(kUninstaller + ".new"), 0u) << c.name;
    EXPECT_EQ(platform.shortcuts.size(), c.shortcutsTried) << c.name;
    // A registration is tried only when the shortcut was made, that is, only in the last case.
    std::size_t registrationsTried = c.expected == InstallOutcome::RegistrationNotWritten ? 1u : 0u;
    EXPECT_EQ(platform.registrations.size(), registrationsTried) << c.name;
    // All three failure outcomes share one message.
    EXPECT_EQ(MessageOf(c.expected), Cp936("安装失败！")) << c.name;
  }
}

// A running program is asked to quit only after the user said Yes, and the install
// goes through once it has ended; any other turn leaves the installed program whole.
TEST(Installer, ARunningProgramIsEndedOnlyWithTheUsersWord) {
  const std::string installed = "the installed program";
  struct Case {
    const char* name;
    Answer answer;
    ProgramEnd end;
    // StateOf answers after the first install found the program in use.
    std::deque<ProgramFileState> laterStates;
    InstallOutcome expected;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"yes, program ends", Answer::Yes, ProgramEnd::Ended, {}, InstallOutcome::Installed, {"end program"}},
      {"no", Answer::No, ProgramEnd::Ended, {}, InstallOutcome::Declined, {}},
      {"yes, program declines to end",
       Answer::Yes,
       ProgramEnd::StillRunning,
       {},
       InstallOutcome::ProgramNotEnded,
       {"end program"}},
      {"yes, file held by another program",
       Answer::Yes,
       ProgramEnd::NotFound,
       {ProgramFileState::InUse},
       InstallOutcome::ProgramInUse,
       {"end program"}},
  };
  for (const Case& c : cases) {
    FolderTree disk;
    // A data file beside the program must come through every case unchanged.
    disk.folders = {"D:\\Brinmoor", kTarget, kTarget + "\\Data"};
    disk.files.files[kProgram] = installed;
    disk.files.files[kTarget + "\\Data\\Addr.dat"] = "contacts";
    ScriptedPlatform platform;
    // The first StateOf answer finds the program in use, which brings up the question; the case's
    // later answers are queued behind it for the install after the program has ended.
    platform.states = {ProgramFileState::InUse};
    platform.states.insert(platform.states.end(), c.laterStates.begin(), c.laterStates.end());
    platform.programEnd = c.end;
    ScriptedUserInterface ui;
    // One answer is scripted, so the user is asked once.
    ui.answers = {c.answer};

    EXPECT_EQ(InstallOverRunningProgram(kTarget, disk, platform, ui), c.expected) << c.name;
    ASSERT_FALSE(ui.shown.empty()) << c.name;
    EXPECT_EQ(ui.shown[0].buttons, Buttons::YesNo) << c.name;
    EXPECT_EQ(Utf8FromCp936(ui.shown[0].text), "Vantrelle 正在运行，是否关闭它并继续安装？") << c.name;
    // "end program" is recorded only after a Yes; a No changes nothing and asks the program
    // nothing.
    EXPECT_EQ(platform.steps, c.steps) << c.name;
    bool installedNow = c.expected == InstallOutcome::Installed;
    // Only the Installed case replaces the program; every other case keeps the installed bytes.
    EXPECT_EQ(disk.files.files[kProgram], installedNow ? platform.image : installed) << c.name;
    EXPECT_EQ(disk.files.files[kTarget + "\\Data\\Addr.dat"], "contacts") << c.name;
    EXPECT_EQ(platform.registrations.size(), installedNow ? 1u : 0u) << c.name;
  }
}

TEST(Installer, NothingIsAskedWhenTheProgramDoesNotRun) {
  FolderTree disk;
  ScriptedPlatform platform;
  ScriptedUserInterface ui;
  // The platform's default StateOf lets the first check pass, so no question is shown and no step
  // is recorded.
  EXPECT_EQ(InstallOverRunningProgram(kTarget, disk, platform, ui), InstallOutcome::Installed);
  EXPECT_TRUE(ui.shown.empty());
  EXPECT_TRUE(platform.steps.empty());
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
           Case{InstallOutcome::RegistrationNotWritten, "安装失败！"},
           Case{InstallOutcome::ProgramNotEnded, "Vantrelle 没有退出，未做任何更改。"},
           Case{InstallOutcome::Declined, ""},
           Case{InstallOutcome::ProgramInUse,
                "目标目录中的Folvane.exe正在运行，无法覆盖。请先完全退出该程序，再重新安装！"},
       }) {
    // MessageOf returns code page 936 text; it is converted to UTF-8 to compare with these
    // literals.
    EXPECT_EQ(Utf8FromCp936(MessageOf(c.outcome)), c.text);
  }
}

}  // namespace
}  // namespace folvane
