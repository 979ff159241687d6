/*
 * Tests the uninstaller against a scripted machine: a FolderTree for the disk, a
 * ScriptedInstallerPlatform that logs each step it is asked for, and a ScriptedUserInterface that
 * answers questions from a list. Each test builds a fresh Machine, changes the request or the
 * machine, and calls Uninstall or FolderToUninstall. It then checks the outcome, the logged steps
 * in order, which files are left and every text shown. The disk writes its tree removals into the
 * platform's log, so one list shows how platform steps and folder removals interleave.
 */
#include "setup/uninstaller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>

#include "setup/scripted_installer_platform.h"
#include "system/codepage.h"
#include "tests/support/folder_tree.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

// The installed copy: the program file and one data file inside the program folder, and a shortcut
// outside it; the tests check which of these three survive.
const std::string kFolder = "D:\\Brinmoor\\Folvane";
const std::string kProgram = kFolder + "\\Folvane.exe";
const std::string kData = kFolder + "\\Data";
const std::string kContacts = kData + "\\Addr.dat";
const std::string kLink = "C:\\users\\person\\Desktop\\Vantrelle.lnk";

struct Machine {
  FolderTree disk;
  ScriptedInstallerPlatform platform;
  ScriptedUserInterface ui;

  // Data is given 8 bytes, so the data question names it with that size; a folder missing from
  // folderSizes is not named in the question.
  Machine() {
    disk.folders = {"D:\\Brinmoor", kFolder, kData};
    disk.files.files = {{kProgram, "program"}, {kContacts, "contacts"}, {kLink, "link"}};
    platform.folderSizes = {{kData, 8}};
    // The pointer refers to this Machine's own platform, so a copied Machine would still log into
    // the source's steps; each test builds its Machine in place.
    disk.removals = &platform.steps;
  }
  // Only files are checked, not folders: a removed tree is seen through the files it held.
  bool Has(const std::string& path) { return disk.files.files.count(path) > 0; }
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    // The interface receives code page 936 bytes; converting them lets expectations be written as
    // UTF-8 literals.
    for (const auto& shown : ui.shown) texts.push_back(Utf8FromCp936(shown.text));
    return texts;
  }
};

const std::string kKeptMessage = "Vantrelle 已卸载。您的数据仍保留在：\n" + kData;
// The 8 in the question comes from the folder size set in Machine().
const std::string kDataQuestion = "将永久删除以下文件夹及其中的所有文件：\n" + kData + "（8 字节）\n是否继续？";

// Every failure stops the steps after it, so that what is left still works or can be
// uninstalled again: the registration (and the uninstaller it names) goes only once
// the program and its shortcut are gone.
TEST(Uninstaller, StepsInOrderAndEveryFailureStopsWithNothingHalfRemoved) {
  struct Case {
    const char* name;
    std::function<void(Machine&, UninstallRequest&)> arrange;
    UninstallOutcome expected;
    // The exact list of logged steps; deleting the program file and the shortcut is never logged,
    // and programLeft and linkLeft show those instead.
    std::vector<std::string> steps;
    bool programLeft;
    bool linkLeft;
    std::vector<std::string> messages;
  };
  // Removing the uninstaller follows the registration in every case that gets past it, and is
  // skipped when the registration stays.
  const std::string removeUninstaller = "remove uninstaller " + kFolder;
  const Case cases[] = {
      {"keeps data",
       [](Machine&, UninstallRequest&) {},
       UninstallOutcome::Uninstalled,
       {"remove registration", removeUninstaller},
       false,
       false,
       {kKeptMessage}},
      {"removes data after the question",
       [](Machine& m, UninstallRequest& r) {
         r.removeData = true;
         m.ui.answers = {Answer::Yes};
       },
       UninstallOutcome::Uninstalled,
       {"remove registration", "remove tree " + kData, "remove tree " + kFolder + "\\Tmp", removeUninstaller},
       false,
       false,
       {kDataQuestion, "Vantrelle 已卸载。"}},
      {"no to the data question",
       [](Machine& m, UninstallRequest& r) {
         r.removeData = true;
         m.ui.answers = {Answer::No};
       },
       UninstallOutcome::Declined,
       {},
       true,
       true,
       {kDataQuestion}},
      {"running program ends",
       [](Machine& m, UninstallRequest&) { m.platform.states = {ProgramFileState::InUse}; },
       UninstallOutcome::Uninstalled,
       {"end program", "remove registration", removeUninstaller},
       false,
       false,
       {kKeptMessage}},
      {"running program does not end",
       [](Machine& m, UninstallRequest&) {
         m.platform.states = {ProgramFileState::InUse};
         m.platform.programEnd = ProgramEnd::StillRunning;
       },
       UninstallOutcome::ProgramNotEnded,
       {"end program"},
       true,
       true,
       {"Vantrelle 没有退出，未做任何更改。"}},
      {"program file cannot be removed",
       [](Machine& m, UninstallRequest&) { m.disk.files.failDelete = {kProgram}; },
       UninstallOutcome::ProgramNotRemoved,
       {},
       true,
       true,
       {"无法删除 " + kProgram + "，卸载未完成。"}},
      {"shortcut cannot be removed",
       [](Machine& m, UninstallRequest&) { m.disk.files.failDelete = {kLink}; },
       UninstallOutcome::ShortcutNotRemoved,
       {},
       false,
       true,
       {"无法删除 " + kLink + "，卸载未完成。"}},
      {"registration cannot be removed",
       [](Machine& m, UninstallRequest&) { m.platform.registrationRemovalFails = true; },
       UninstallOutcome::RegistrationNotRemoved,
       {"remove registration"},
       false,
       false,
       {"无法删除 Vantrelle 的卸载信息，卸载未完成。"}},
      {"data cannot be removed",
       [](Machine& m, UninstallRequest& r) {
         r.removeData = true;
         m.ui.answers = {Answer::Yes};
         m.disk.treeRemovalFails = {kData};
       },
       UninstallOutcome::DataNotRemoved,
       {"remove registration", "remove tree " + kData, removeUninstaller},
       false,
       false,
       {kDataQuestion, "Vantrelle 已卸载，但数据文件夹未能全部删除：\n" + kData}},
      {"a second run after the program and shortcut went",
       [](Machine& m, UninstallRequest&) {
         m.disk.files.files.erase(kProgram);
         m.disk.files.files.erase(kLink);
       },
       UninstallOutcome::Uninstalled,
       {"remove registration", removeUninstaller},
       false,
       false,
       {kKeptMessage}},
      {"silent keeps data and says nothing",
       [](Machine&, UninstallRequest& r) {
         r.silent = true;
         r.removeData = true;
       },
       UninstallOutcome::Uninstalled,
       {"remove registration", removeUninstaller},
       false,
       false,
       {}},
      {"silent never ends a running program",
       [](Machine& m, UninstallRequest& r) {
         r.silent = true;
         m.platform.states = {ProgramFileState::InUse};
       },
       UninstallOutcome::ProgramRunning,
       {},
       true,
       true,
       {}},
      {"silent failure says nothing",
       [](Machine& m, UninstallRequest& r) {
         r.silent = true;
         m.platform.registrationRemovalFails = true;
       },
       UninstallOutcome::RegistrationNotRemoved,
       {"remove registration"},
       false,
       false,
       {}},
  };
  // Every case starts from the full machine and a request with only the folder set, so removeData
  // and silent are false unless arrange sets them.
  for (const Case& c : cases) {
    Machine machine;
    UninstallRequest request{kFolder};
    c.arrange(machine, request);
    EXPECT_EQ(Uninstall(request, machine.disk, machine.platform, machine.ui), c.expected) << c.name;
    EXPECT_EQ(machine.platform.steps, c.steps) << c.name;
    EXPECT_EQ(machine.Has(kProgram), c.programLeft) << c.name;
    EXPECT_EQ(machine.Has(kLink), c.linkLeft) << c.name;
    // The data file is gone only when a Data tree removal was logged and did not fail: in the
    // data-failure case the step is logged but the file stays.
    const bool dataGone = std::count(c.steps.begin(), c.steps.end(), "remove tree " + kData) > 0 &&
                          c.expected != UninstallOutcome::DataNotRemoved;
    EXPECT_EQ(machine.Has(kContacts), !dataGone) << c.name << ": the data goes with its tree only";
    EXPECT_EQ(machine.Shown(), c.messages) << c.name;
  }
}

// Removing the data loses it for good: the question names the folder and Enter says No.
TEST(Uninstaller, TheDataQuestionNamesTheFolderAndDefaultsToNo) {
  Machine machine;
  machine.ui.answers = {Answer::No};
  // removeData is true and silent stays false, so the question is asked.
  UninstallRequest request{kFolder, true};
  EXPECT_EQ(Uninstall(request, machine.disk, machine.platform, machine.ui), UninstallOutcome::Declined);
  // After No, nothing else is shown, not even a closing message.
  ASSERT_EQ(machine.ui.shown.size(), 1u);
  EXPECT_EQ(machine.ui.shown[0].buttons, Buttons::YesNoDefaultNo);
  // kData is plain ASCII, so it can be searched for in the code page bytes directly.
  EXPECT_NE(machine.ui.shown[0].text.find(kData), std::string::npos);
}

// The question names each folder that goes, Tmp too, with the bytes it holds; a folder
// that is not there is not named, and with neither there is nothing to ask.
TEST(Uninstaller, TheDataQuestionNamesEveryFolderThatGoesWithItsSize) {
  // Tmp is asked about and removed beside Data; its size decides only whether and how it is named.
  const std::string tmp = kFolder + "\\Tmp";
  const std::string ask = "将永久删除以下文件夹及其中的所有文件：\n";
  struct Case {
    std::map<std::string, std::uint64_t> sizes;
    std::string question;  // empty when none is asked
  };
  // Sizes below 1024 show as bytes; larger ones show with one decimal, cut down rather than
  // rounded: 1535 / 1024 = 1.499 gives 1.4 KB and 5 GB minus one byte gives 4.9 GB, while 1024
  // exactly gives 1.0 KB.
  const Case cases[] = {
      {{{kData, 0}}, ask + kData + "（0 字节）\n是否继续？"},
      {{{kData, 1023}, {tmp, 1024}}, ask + kData + "（1023 字节）\n" + tmp + "（1.0 KB）\n是否继续？"},
      {{{tmp, 1535}}, ask + tmp + "（1.4 KB）\n是否继续？"},
      {{{kData, 10 * 1024 * 1024 + 512 * 1024}}, ask + kData + "（10.5 MB）\n是否继续？"},
      {{{kData, (std::uint64_t{5} << 30) - 1}}, ask + kData + "（4.9 GB）\n是否继续？"},
      {{{kData, std::uint64_t{3} << 40}}, ask + kData + "（3.0 TB）\n是否继续？"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    Machine machine;
    machine.platform.folderSizes = c.sizes;
    // With no question expected, no answer is queued, so a question asked anyway would find none.
    if (!c.question.empty()) machine.ui.answers = {Answer::Yes};
    UninstallRequest request{kFolder, true};
    EXPECT_EQ(Uninstall(request, machine.disk, machine.platform, machine.ui), UninstallOutcome::Uninstalled);
    std::vector<std::string> shown = machine.Shown();
    // A non-silent run always ends with a message, so at least one text is shown.
    ASSERT_FALSE(shown.empty());
    // A question and the closing message make two texts; with only one text shown, the question is
    // taken to be empty.
    EXPECT_EQ(shown.size() == 2 ? shown[0] : "", c.question);
    // The same four steps in every case, even when neither folder was named: the question depends
    // on the sizes, the removal does not.
    EXPECT_EQ(machine.platform.steps,
              (std::vector<std::string>{"remove registration", "remove tree " + kData, "remove tree " + tmp,
                                        "remove uninstaller " + kFolder}));
  }
}

// Tmp that cannot go is the folder named, not Data, which went.
TEST(Uninstaller, AFolderThatStaysIsTheOneNamed) {
  const std::string tmp = kFolder + "\\Tmp";
  Machine machine;
  // Both Data (8 bytes from Machine) and Tmp are named in the question, and Data is removed before
  // Tmp fails.
  machine.platform.folderSizes[tmp] = 4;
  machine.disk.treeRemovalFails = {tmp};
  machine.ui.answers = {Answer::Yes};
  UninstallRequest request{kFolder, true};
  EXPECT_EQ(Uninstall(request, machine.disk, machine.platform, machine.ui), UninstallOutcome::DataNotRemoved);
  ASSERT_EQ(machine.Shown().size(), 2u);
  EXPECT_EQ(machine.Shown()[1], "Vantrelle 已卸载，但数据文件夹未能全部删除：\n" + tmp);
}

// Uninstall.exe trusts its own folder: the file runs from there. Any other start trusts
// the registration only where it names a folder that holds this program, whatever its
// version; a folder of someone else's files, Data and all, is no installed copy.
TEST(Uninstaller, OnlyAFolderHoldingThisProgramIsUninstalled) {
  // A program file counts only when both its product name and its original file name match.
  const ProgramNames ours{"Vantrelle", "Folvane.exe"};
  struct Case {
    const char* name;
    std::string ownPath;
    std::string registered;
    // Version names by program file path; a path missing from the map has none and so holds no
    // program.
    std::map<std::string, ProgramNames> names;
    std::string expected;
  };
  const std::string elsewhere = "E:\\Documents";
  const Case cases[] = {
      {"Uninstall.exe in its folder", kFolder + "\\Uninstall.exe", elsewhere, {}, kFolder},
      {"Uninstall.exe in other letter case", kFolder + "\\UNINSTALL.EXE", "", {}, kFolder},
      {"registered folder holding the program", "C:\\Downloads\\Setup.exe", kFolder, {{kProgram, ours}}, kFolder},
      {"program file named in other letter case",
       "C:\\Downloads\\Setup.exe",
       kFolder,
       {{kProgram, {"Vantrelle", "FOLVANE.EXE"}}},
       kFolder},
      {"registered folder holding only Data", "C:\\Downloads\\Setup.exe", elsewhere, {}, ""},
      {"another program's Folvane.exe",
       "C:\\Downloads\\Setup.exe",
       elsewhere,
       {{elsewhere + "\\Folvane.exe", {"Other", "Folvane.exe"}}},
       ""},
      {"another program file of the product",
       "C:\\Downloads\\Setup.exe",
       elsewhere,
       {{elsewhere + "\\Folvane.exe", {"Vantrelle", "Setup.exe"}}},
       ""},
      {"nothing registered", "C:\\Downloads\\Setup.exe", "", {{"\\Folvane.exe", ours}}, ""},
  };
  // Only the registration and the version names are set; the disk plays no part in choosing the
  // folder.
  for (const Case& c : cases) {
    ScriptedInstallerPlatform platform;
    platform.registeredLocation = c.registered;
    platform.programNames = c.names;
    EXPECT_EQ(FolderToUninstall(c.ownPath, platform), c.expected) << c.name;
  }
}

// A program that never started has no Data folder: the message does not point at one.
TEST(Uninstaller, WithoutDataTheMessageNamesNoFolder) {
  Machine machine;
  // Data is left out of the folders and its one file is erased, as after an install whose program
  // never ran.
  machine.disk.folders = {"D:\\Brinmoor", kFolder};
  machine.disk.files.files.erase(kContacts);
  UninstallRequest request{kFolder};
  EXPECT_EQ(Uninstall(request, machine.disk, machine.platform, machine.ui), UninstallOutcome::Uninstalled);
  EXPECT_EQ(machine.Shown(), std::vector<std::string>{"Vantrelle 已卸载。"});
}

}  // namespace
}  // namespace folvane
