/*
 * Tests the automatic backup's pure pieces case by case (names, rotation, due times, settings,
 * away seconds and folders of paths), then AutoBackup end to end on in-memory files, a fake clock
 * and a scripted user interface. The fixture is itself the AutoBackupView and collects balloons.
 * Its fake backUp records each target and returns written_, which a test sets to make a run
 * succeed or fail. RunJob pumps the window's posted tasks until the commands stop being busy, so
 * each job has finished before the checks that follow it.
 */
#include "app/auto_backup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backup/backup.h"
#include "system/codepage.h"
#include "tests/support/fake_clock.h"
#include "tests/support/memory_files.h"
#include "tests/support/posted_tasks.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

// Defaults to 03:00 with second 0, matching the names, which carry no seconds.
LocalTime At(int year, int month, int day, int hour = 3, int minute = 0) { return {year, month, day, hour, minute, 0}; }

std::string Auto(int year, int month, int day, int hour = 3, int minute = 0) {
  return AutomaticBackupName(At(year, month, day, hour, minute));
}

// The time is 2026-12-18 03:45. Each "other" name is refused for one reason: no mark, upper-case
// ending, month 13, Feb 30, hour 24 with minute 60, another prefix, a dash moved, an extra ending,
// or empty.
TEST(AutomaticBackupName, IsTheModelsNameMarkedAndReadBack) {
  const LocalTime time = At(2026, 12, 18, 3, 45);
  const std::string name = AutomaticBackupName(time);
  EXPECT_EQ(Utf8FromCp936(name), "Vantrelle备份-20261218-0345-自动.zip");
  EXPECT_EQ(Utf8FromCp936(DefaultBackupName(time)), "Vantrelle备份-20261218-0345.zip");
  std::optional<LocalTime> read = AutomaticBackupTime(name);
  ASSERT_TRUE(read);
  EXPECT_EQ(std::tuple(read->year, read->month, read->day, read->hour, read->minute), std::tuple(2026, 12, 18, 3, 45));
  // The user's own files, also those of the model's default name, are not automatic.
  for (std::string other :
       {DefaultBackupName(time), Cp936("Vantrelle备份-20261218-0345-自动.ZIP"),
        Cp936("Vantrelle备份-20261318-0345-自动.zip"), Cp936("Vantrelle备份-20260230-0345-自动.zip"),
        Cp936("Vantrelle备份-20261218-2460-自动.zip"), Cp936("x-20261218-0345-自动.zip"),
        Cp936("Vantrelle备份-2026121-80345-自动.zip"), name + ".txt", std::string("")}) {
    EXPECT_FALSE(AutomaticBackupTime(other)) << Utf8FromCp936(other);
  }
}

TEST(AutomaticBackupRotation, KeepsSevenDailyAndFourWeeklyOfItsOwnFilesOnly) {
  struct Case {
    const char* what;
    std::vector<std::string> folder;
    std::vector<std::string> removed;
  };
  // 2026-12-14 is a Monday.
  std::vector<std::string> tenDays;
  // One automatic backup at 03:00 on each day from Dec 9 to Dec 18.
  for (int day = 9; day <= 18; ++day) tenDays.push_back(Auto(2026, 12, day));
  // In the weekly case, Dec 12 to 18 are the daily ones and take the weeks of Dec 14 and Dec 7.
  // Dec 5 takes the third week and removes Dec 1; Nov 24 takes the fourth and removes Nov 23, so
  // Nov 16 finds the weeks full. In the foreign case, the 03:00 backup is the newer of Dec 18 and
  // the 01:00 one goes; every unmarked name stays.
  const std::vector<Case> cases{
      {"nothing", {}, {}},
      {"seven days: all kept", {tenDays.begin() + 3, tenDays.end()}, {}},
      // Dec 12 to 18 are the seven days; Dec 13 is also the newest of the week of Dec 7,
      // so Dec 11 of that week goes with the two before it.
      {"ten days in a row", tenDays, {Auto(2026, 12, 9), Auto(2026, 12, 10), Auto(2026, 12, 11)}},
      {"two of one day: the older goes",
       {Auto(2026, 12, 18, 3, 0), Auto(2026, 12, 18, 15, 30)},
       {Auto(2026, 12, 18, 3, 0)}},
      {"weekly beyond the daily: one per ISO week, the newest of it",
       {Auto(2026, 12, 18), Auto(2026, 12, 17), Auto(2026, 12, 16), Auto(2026, 12, 15), Auto(2026, 12, 14),
        Auto(2026, 12, 13), Auto(2026, 12, 12),
        // Older than the seven days: the week of Nov 30 to Dec 6, and that of Nov 23.
        Auto(2026, 12, 5), Auto(2026, 12, 1), Auto(2026, 11, 24), Auto(2026, 11, 23),
        // A fifth week is one too many.
        Auto(2026, 11, 16)},
       // Weeks kept: Dec 14 (by Dec 18), Dec 7 (by Dec 13), Nov 30 (by Dec 5), Nov 23
       // (by Nov 24).
       {Auto(2026, 12, 1), Auto(2026, 11, 23), Auto(2026, 11, 16)}},
      // 2027-01-04 is a Monday; 2026-12-29 to 2027-01-03 are one ISO week.
      {"a week across the year's end is one ISO week",
       {Auto(2027, 1, 10), Auto(2027, 1, 9), Auto(2027, 1, 8), Auto(2027, 1, 7), Auto(2027, 1, 6), Auto(2027, 1, 5),
        Auto(2027, 1, 4), Auto(2027, 1, 3), Auto(2027, 1, 1), Auto(2026, 12, 29), Auto(2026, 12, 27),
        Auto(2026, 12, 20), Auto(2026, 12, 13)},
       // Weeks kept: Jan 4 (by Jan 10), Dec 28 (by Jan 3), Dec 21, Dec 14; Dec 13 is a
       // fifth week.
       {Auto(2027, 1, 1), Auto(2026, 12, 29), Auto(2026, 12, 13)}},
      {"foreign files stay, whatever their names",
       {Auto(2026, 12, 18), Auto(2026, 12, 18, 1), DefaultBackupName(At(2026, 12, 18, 1)), Cp936("我的备份.zip"),
        Cp936("Vantrelle备份-20261218-0100-自动.zip.bak"), "notes.txt"},
       {Auto(2026, 12, 18, 1)}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> removed = AutomaticBackupsToRemove(c.folder);
    std::vector<std::string> expected = c.removed;
    // Both lists are sorted, so removal order is not part of the checks.
    std::sort(removed.begin(), removed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected) << c.what;
  }
}

TEST(AutomaticBackupDue, OnceADayWhenIdleAndAnHourAfterAFailure) {
  struct Case {
    const char* what;
    AutoBackupState state;
    LocalTime now;
    bool idle;
    bool due;
  };
  // The last run is 12-17 03:00; a day is 1440 minutes from it and a retry after failure "x" is
  // 60.
  const LocalTime last = At(2026, 12, 17, 3, 0);
  // The month-end case runs 11-30 23:00 to 12-01 23:00, exactly 1440 minutes, so minutes are
  // counted across months and not by day of the month.
  const std::vector<Case> cases{
      {"no folder", {"", false, std::nullopt, ""}, At(2026, 12, 18), true, false},
      {"never ran", {"D:\\B", false, std::nullopt, ""}, At(2026, 12, 18), true, true},
      {"never ran, user busy", {"D:\\B", false, std::nullopt, ""}, At(2026, 12, 18), false, false},
      {"a minute short of a day", {"D:\\B", false, last, ""}, At(2026, 12, 18, 2, 59), true, false},
      {"a day", {"D:\\B", false, last, ""}, At(2026, 12, 18, 3, 0), true, true},
      {"a day, user busy", {"D:\\B", false, last, ""}, At(2026, 12, 18, 3, 0), false, false},
      {"across a month's end", {"D:\\B", false, At(2026, 11, 30, 23, 0), ""}, At(2026, 12, 1, 23, 0), true, true},
      {"failed 59 minutes ago", {"D:\\B", false, last, "x"}, At(2026, 12, 17, 3, 59), true, false},
      {"failed an hour ago", {"D:\\B", false, last, "x"}, At(2026, 12, 17, 4, 0), true, true},
      {"clock set back", {"D:\\B", false, last, ""}, At(2026, 12, 16, 3, 0), true, true},
  };
  for (const Case& c : cases) EXPECT_EQ(AutoBackupDue(c.state, c.now, c.idle), c.due) << c.what;
}

TEST(AutomaticBackupSettings, RoundTripAndWhatAnOddFileMeans) {
  Settings settings;
  settings.Set("Other.Key", "kept");
  const AutoBackupState state{Cp936("E:\\备份"), true, At(2026, 12, 18, 3, 4), Cp936("磁盘已满")};
  StoreAutoBackupState(state, settings);
  // The state passes through the file's text form and back unchanged, Code page 936 folder and
  // reason included.
  EXPECT_EQ(AutoBackupStateOf(ParseSettings(EncodeSettings(settings))), state);
  EXPECT_EQ(settings.Get("Other.Key"), "kept");
  // Storing the empty state erases every automatic-backup key, leaving only "Other.Key".
  StoreAutoBackupState({}, settings);
  EXPECT_EQ(settings.Values().size(), 1u) << "stopping removes every key of its own";

  // In the file text the backslash is doubled, and reading gives a single one. Month 13 makes
  // LastRun unreadable, and the missing Versions key reads as false.
  Settings odd = ParseSettings("AutoBackup.Folder=D:\\\\B\r\nAutoBackup.LastRun=2026-13-01 00:00:00\r\n");
  AutoBackupState read = AutoBackupStateOf(odd);
  EXPECT_EQ(read.folder, "D:\\B");
  EXPECT_FALSE(read.lastRun) << "a time that is none makes the backup due";
  EXPECT_FALSE(read.withVersions);
}

TEST(AutomaticBackupSettings, AwaySecondsAreTwoMinutesUnlessASensibleFigureIsSet) {
  // 1 and 86400 are the bounds. Every other case is refused and gives the two minutes.
  const std::pair<const char*, std::uint32_t> cases[] = {
      {"", kDefaultAwaySeconds},
      {"AutoBackup.AwaySeconds=1", 1},
      {"AutoBackup.AwaySeconds=86400", 86400},
      {"AutoBackup.AwaySeconds=0", 120},
      {"AutoBackup.AwaySeconds=86401", 120},
      {"AutoBackup.AwaySeconds=-5", 120},
      {"AutoBackup.AwaySeconds=5x", 120},
      {"AutoBackup.AwaySeconds=99999999999", 120},
      {"AutoBackup.AwaySeconds=", 120},
  };
  for (const auto& [file, seconds] : cases) EXPECT_EQ(AwaySecondsOf(ParseSettings(file)), seconds) << file;
}

TEST(AutomaticBackupFolder, IsTheChosenFilesFolder) {
  // The case with C5 5C keeps that pair as one character. In "a" followed by C5 5C and "b.zip" the
  // only separator is the root's, so the folder is "D:\\".
  const std::pair<std::string, std::string> cases[] = {
      {"D:\\B\\x.zip", "D:\\B"},
      {"D:\\x.zip", "D:\\"},
      {"\\\\server\\share\\x.zip", "\\\\server\\share"},
      // The second byte of C5 5C is a backslash, not a separator.
      {"D:\\\xC5\x5C\\x.zip", "D:\\\xC5\x5C"},
      {"D:\\a\xC5\x5C"
       "b.zip",
       "D:\\"},
      {"x.zip", ""},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(FolderOfPath(path), folder) << path;
}

// The automatic backup on the backup commands' job, with the settings file in memory.
class AutoBackupTest : public testing::Test, public AutoBackupView {
 protected:
  // Stores the text as UTF-8 so expectations can be written as readable literals.
  void ShowBackupBalloon(const std::string& text) override { balloons_.push_back(Utf8FromCp936(text)); }

  BackupOperations Operations() {
    BackupOperations operations;
    operations.defaultName = DefaultBackupName;
    // Records the target with " with versions" when asked, and returns written_ as it is at the
    // call, so a test that changes written_ before a Tick sets that run's outcome.
    operations.backUp = [this](const std::string& target, bool withVersions, const BackgroundJob::Progress&) {
      targets_.push_back(target + (withVersions ? " with versions" : ""));
      return written_;
    };
    return operations;
  }
  void RunJob() {
    // At most 1000 rounds of up to 20 ms each, so a job that never ends fails the test instead of
    // hanging it.
    for (int i = 0; i < 1000 && commands_.Busy(); ++i) {
      window_.WaitFor(1, std::chrono::milliseconds(20));
      window_.RunAll();
    }
  }
  // Reads the settings file afresh from files_, showing what was written rather than the object's
  // memory.
  AutoBackupState Stored() { return AutoBackupStateOf(ReadSettings(files_, kSettingsFile)); }
  // A new AutoBackup reads the settings file again, as at the program's next start.
  std::unique_ptr<AutoBackup> Started() {
    return std::make_unique<AutoBackup>(files_, clock_, ui_, *this, commands_, kSettingsFile);
  }

  class NoView final : public BackupView {
    std::optional<BackupTarget> ChooseBackupTarget(const std::string&) override { return std::nullopt; }
    std::optional<std::string> ChooseBackupToRestore() override { return std::nullopt; }
    // A quiet backup must open no progress window; any call fails the test.
    void OpenProgress(const std::string&, bool, bool) override { ADD_FAILURE() << "no progress window"; }
    void ShowProgress(std::uint64_t, std::uint64_t) override {}
    void CloseProgress() override {}
    bool LetGoOfData() override { return false; }
    void ReadDataAgain() override {}
    void ShowVerification(const std::string&, const std::vector<DamagedFile>&) override {}
  };

  MemoryFiles files_;
  FakeClock clock_;
  ScriptedUserInterface ui_;
  NoView view_;
  PostedTasks window_;
  std::vector<std::string> targets_;
  std::vector<std::string> balloons_;
  BackupOperations::Written written_{BackupOperations::Written::Outcome::Written, 10, ""};
  // Declared last, so the objects it uses and the written_ that Operations' callback reads are
  // already built.
  BackupCommands commands_{ui_, clock_, view_, Operations(), window_.Poster()};
};

// The first Tick finds no folder. After Choose, a busy user still gets nothing and an idle one
// gets the backup at 03:00 with versions. At 02:59 next day only 1439 minutes have passed. A fresh
// instance at 03:00 reads the stored last run and backs up again. Unticking clears the stored
// state, so a week later nothing runs.
TEST_F(AutoBackupTest, TheChosenFolderIsBackedUpOnceADayAndTheChoiceUndone) {
  clock_.now = At(2026, 12, 18, 3, 0);
  auto automatic = Started();
  automatic->Tick(true);
  EXPECT_TRUE(targets_.empty()) << "nothing chosen yet";

  automatic->Choose({"D:\\B\\mine.zip", true}, true);
  EXPECT_EQ(Stored().folder, "D:\\B");
  automatic->Tick(false);
  EXPECT_TRUE(targets_.empty()) << "not while the user works";
  automatic->Tick(true);
  RunJob();
  ASSERT_EQ(targets_.size(), 1u);
  EXPECT_EQ(Utf8FromCp936(targets_[0]), "D:\\B\\Vantrelle备份-20261218-0300-自动.zip with versions");
  EXPECT_TRUE(balloons_.empty());
  EXPECT_TRUE(ui_.shown.empty()) << "a quiet backup shows no message";

  clock_.now = At(2026, 12, 19, 2, 59);
  automatic->Tick(true);
  RunJob();
  EXPECT_EQ(targets_.size(), 1u);
  // The next start knows the last run.
  automatic = Started();
  clock_.now = At(2026, 12, 19, 3, 0);
  automatic->Tick(true);
  RunJob();
  EXPECT_EQ(targets_.size(), 2u);

  automatic->Choose({"D:\\B\\other.zip", false}, false);
  EXPECT_EQ(Stored(), AutoBackupState{});
  clock_.now = At(2026, 12, 25);
  automatic->Tick(true);
  RunJob();
  EXPECT_EQ(targets_.size(), 2u);
}

TEST_F(AutoBackupTest, AFailureIsShownInTheBalloonAndAtTheNextStartUntilABackupSucceeds) {
  clock_.now = At(2026, 12, 18, 3, 0);
  auto automatic = Started();
  automatic->Choose({"F:\\gone\\x.zip", false}, true);
  // A failed outcome with a reason, which the balloon and the next start's message both show.
  written_ = {BackupOperations::Written::Outcome::Failed, 0, Cp936("F:\\gone\r\n找不到路径。")};
  automatic->Tick(true);
  RunJob();
  ASSERT_EQ(balloons_.size(), 1u);
  EXPECT_EQ(balloons_[0], "自动备份没有完成：F:\\gone\r\n找不到路径。");

  // The next start tells it once.
  automatic = Started();
  automatic->TellRememberedFailure();
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(Utf8FromCp936(ui_.shown[0].text),
            "上次自动备份没有完成：F:\\gone\r\n找不到路径。\r\n"
            "程序空闲时会再试一次；也可以用“备份全部资料…”重新选择文件夹。");

  // The failed run started at 03:00 and lastRun took that time, so 04:00 is the hour before a
  // retry.
  clock_.now = At(2026, 12, 18, 4, 0);
  written_ = {BackupOperations::Written::Outcome::Written, 10, ""};
  automatic->Tick(true);
  RunJob();
  EXPECT_EQ(targets_.size(), 2u) << "tried again an hour later";
  EXPECT_EQ(Stored().failure, "");
  automatic = Started();
  automatic->TellRememberedFailure();
  // The success cleared the stored failure, so the new instance has nothing to tell and the count
  // stays at 1.
  EXPECT_EQ(ui_.shown.size(), 1u) << "told no more once a backup succeeded";
}

TEST_F(AutoBackupTest, WaitsForTheJobThatRunsAndStartsNoSecond) {
  clock_.now = At(2026, 12, 18, 3, 0);
  auto automatic = Started();
  automatic->Choose({"D:\\B\\x.zip", false}, true);
  // The second Tick comes before the job ends and finds running_ set, so it starts nothing.
  automatic->Tick(true);
  automatic->Tick(true);
  RunJob();
  EXPECT_EQ(targets_.size(), 1u);
}

}  // namespace
}  // namespace folvane
