/*
 * Drives BackupCommands with a recording view, a scripted user interface, a fake clock and a queue
 * of posted tasks that plays the window's thread. The fixture's operations note each call and
 * return whatever the test set in written_, checked_, restored_ and verified_. Each case sets
 * those, calls a command and runs the posted tasks until the job ends. It then compares the view's
 * log, the operation calls and the messages shown with what it expects. Expected texts are written
 * in UTF-8 and converted with Cp936 before they are compared.
 */
#include "app/backup_commands.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "app/app_texts.h"
#include "system/codepage.h"
#include "system/format.h"
#include "tests/support/fake_clock.h"
#include "tests/support/posted_tasks.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

using Written = BackupOperations::Written;
using Checked = BackupOperations::Checked;
using Restored = BackupOperations::Restored;
using Verified = BackupOperations::Verified;

// The windows' part: every call in one log, in order, and the dialogs' answers.
class RecordingView final : public BackupView {
 public:
  // Every view call in order, with the progress window's text turned back to UTF-8 and its flags
  // appended. One comparison thus checks order and options together.
  std::vector<std::string> log;
  // What ChooseBackupTarget returns; left empty, it acts as a cancelled dialog.
  std::optional<BackupTarget> target;
  std::optional<std::string> backupToRestore;
  // What LetGoOfData answers; false acts as some part of the program that cannot let go now.
  bool lettingGo = true;
  std::string offeredName;
  std::string summary;
  std::vector<DamagedFile> damaged;

  std::optional<BackupTarget> ChooseBackupTarget(const std::string& defaultName) override {
    offeredName = defaultName;
    log.push_back("choose target");
    return target;
  }
  std::optional<std::string> ChooseBackupToRestore() override {
    log.push_back("choose backup");
    return backupToRestore;
  }
  void OpenProgress(const std::string& text, bool cancellable, bool blocking) override {
    log.push_back(Utf8FromCp936(text) + (cancellable ? " cancellable" : "") + (blocking ? " blocking" : ""));
  }
  void ShowProgress(std::uint64_t done, std::uint64_t total) override {
    log.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
  }
  void CloseProgress() override { log.push_back("close progress"); }
  bool LetGoOfData() override {
    log.push_back("let go");
    return lettingGo;
  }
  void ReadDataAgain() override { log.push_back("read again"); }
  void ShowVerification(const std::string& text, const std::vector<DamagedFile>& files) override {
    log.push_back("report");
    summary = text;
    damaged = files;
  }
};

class BackupCommandsTest : public testing::Test {
 protected:
  // The model's part: each operation notes its call and gives what the test set.
  BackupOperations Operations() {
    BackupOperations operations;
    operations.defaultName = [](const LocalTime& now) {
      return Format("backup-%d-%02d-%02d", now.year, now.month, now.day);
    };
    // Reports 7 of 10 once, so a backup's log holds exactly one progress 7/10 line between opening
    // and closing the window.
    operations.backUp = [this](const std::string& target, bool withVersions, const BackgroundJob::Progress& progress) {
      calls_.push_back("back up " + target + (withVersions ? " with versions" : ""));
      progress(7, 10);
      return written_;
    };
    // The check and the restore report nothing, so their logs hold no progress line.
    operations.check = [this](const std::string& backup, const BackgroundJob::Progress&) {
      calls_.push_back("check " + backup);
      return checked_;
    };
    operations.restore = [this](const std::string& backup, const BackgroundJob::Progress&) {
      calls_.push_back("restore " + backup);
      return restored_;
    };
    operations.discard = [this] { calls_.push_back("discard"); };
    operations.verify = [this](const BackgroundJob::Progress&) {
      calls_.push_back("verify");
      return verified_;
    };
    return operations;
  }

  // Runs what the job's thread posts, as the window's thread does, until the job ends.
  void RunJob() {
    // Also stops when Restoring turns true, so a restore test can look at the program between the
    // Yes and the restore's end. The cap of 1000 rounds keeps a job that never ends from holding
    // the test forever.
    for (int i = 0; i < 1000 && commands_.Busy() && !commands_.Restoring(); ++i) {
      window_.WaitFor(1, std::chrono::milliseconds(20));
      window_.RunAll();
    }
  }
  // A restore's job runs behind a check's: both end.
  void RunJobs() {
    RunJob();
    // Without the Restoring stop, this goes on through the restore's tasks until Busy turns false.
    for (int i = 0; i < 1000 && commands_.Busy(); ++i) {
      window_.WaitFor(1, std::chrono::milliseconds(20));
      window_.RunAll();
    }
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& shown : ui_.shown) texts.push_back(shown.text);
    return texts;
  }

  ScriptedUserInterface ui_;
  FakeClock clock_;
  RecordingView view_;
  PostedTasks window_;
  std::vector<std::string> calls_;  // on the job's thread, read once it has ended
  Written written_;
  Checked checked_;
  Restored restored_;
  Verified verified_;
  // Declared last, so the fakes and result fields it refers to are built first. The operations
  // read the result fields when each job runs, not when Operations builds them.
  BackupCommands commands_{ui_, clock_, view_, Operations(), window_.Poster()};
};

TEST_F(BackupCommandsTest, ABackupOffersTheDefaultNameAndEndsWithOneMessage) {
  struct Case {
    const char* what;
    Written written;
    std::string message;  // UTF-8
  };
  // 5243392 bytes is 5120.5 KB, then about 5.0005 MB, so the text shows 5.0 MB with the exact
  // count. 300 stays under 1024 and shows bytes only.
  const std::vector<Case> cases{
      {"written",
       {Written::Outcome::Written, 5 * 1024 * 1024 + 512, ""},
       "备份已完成。\r\n备份文件：D:\\b.zip\r\n大小：5.0 MB（5243392 字节）"},
      {"small", {Written::Outcome::Written, 300, ""}, "备份已完成。\r\n备份文件：D:\\b.zip\r\n大小：300 字节"},
      {"cancelled", {Written::Outcome::Cancelled, 0, ""}, "备份已取消，没有留下备份文件。"},
      {"failed",
       {Written::Outcome::Failed, 0, Cp936("磁盘已满")},
       "备份没有完成：磁盘已满\r\n没有留下备份文件，资料没有改动。"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    view_.log.clear();
    calls_.clear();
    ui_.shown.clear();
    view_.target = BackupTarget{"D:\\b.zip", true};
    written_ = test.written;
    commands_.BackUpAll();
    // The job counts as running until its end task runs here in RunJob, however quickly the work
    // itself finishes.
    EXPECT_TRUE(commands_.Busy());
    RunJob();
    EXPECT_FALSE(commands_.Busy());
    // The name comes from the fake clock's date through the fixture's defaultName.
    EXPECT_EQ(view_.offeredName, "backup-2024-03-05");
    EXPECT_EQ(calls_, std::vector<std::string>{"back up D:\\b.zip with versions"});
    EXPECT_EQ(view_.log, (std::vector<std::string>{"choose target", "正在备份全部资料… cancellable", "progress 7/10",
                                                   "close progress"}));
    EXPECT_EQ(Texts(), std::vector<std::string>{Cp936(test.message)});
  }

  // Cancelled at the options or the save dialog: nothing runs.
  view_.log.clear();
  calls_.clear();
  ui_.shown.clear();
  // No target acts as a cancelled dialog, so no job starts and nothing is shown.
  view_.target.reset();
  commands_.BackUpAll();
  EXPECT_FALSE(commands_.Busy());
  EXPECT_EQ(view_.log, std::vector<std::string>{"choose target"});
  EXPECT_TRUE(calls_.empty());
  EXPECT_TRUE(ui_.shown.empty());
}

// One job at a time: while a backup runs, a second one is refused in its own words, the
// restore and the verification in general ones; none of them asks for a file.
TEST_F(BackupCommandsTest, WhileABackupRunsEveryOtherCommandIsRefused) {
  view_.target = BackupTarget{"b.zip", false};
  // The backup's end is only posted, not run, until RunJob, so Busy stays true for the three calls
  // below.
  commands_.BackUpAll();
  ASSERT_TRUE(commands_.Busy());
  view_.log.clear();
  commands_.BackUpAll();
  commands_.RestoreFromBackup();
  commands_.VerifyAll();
  // No dialog or progress window opens for any refused command.
  EXPECT_TRUE(view_.log.empty());
  EXPECT_EQ(Texts(), (std::vector<std::string>{Cp936(app_texts::kBackupRunning), Cp936(app_texts::kOtherJobRunning),
                                               Cp936(app_texts::kOtherJobRunning)}));
  RunJob();
  EXPECT_EQ(calls_, std::vector<std::string>{"back up b.zip"});
}

// A backup that fails its check is refused with the names of the files that failed, and
// nothing is let go or touched; one that passes asks first, naming its date and what it
// holds, and only a Yes lets go of Data.
TEST_F(BackupCommandsTest, NothingIsTouchedBeforeTheCheckHasPassedAndTheUserSaidYes) {
  struct Case {
    const char* what;
    Checked checked;
    std::deque<Answer> answers;
    std::vector<std::string> calls;
    std::vector<std::string> log;  // after the check's progress has closed
    std::vector<std::string> texts;
  };
  // Damaged files with no reason, against a reason with no files: both give the same refusal,
  // followed by the list or by the reason.
  Checked damaged;
  damaged.failed = {{"a.dpg", Cp936("大小不符")}, {"Events.dat", Cp936("SHA-256 不符")}};
  Checked unreadable;
  unreadable.reason = Cp936("不是 ZIP 文件");
  Checked cancelled;
  cancelled.cancelled = true;
  Checked whole;
  whole.whole = true;
  whole.made = "2024-03-01 09:30";
  whole.entries = 3;
  whole.contacts = 2;
  whole.events = 1;
  whole.versions = 12;
  // Encrypted with contacts and events counted, the question wraps their text in the encrypted
  // wording; the copy with both at zero names the encrypted data alone.
  Checked encrypted;
  encrypted.whole = true;
  encrypted.encrypted = true;
  encrypted.made = "2024-03-01 09:30";
  encrypted.contacts = 2;
  encrypted.events = 1;
  Checked encryptedUncounted = encrypted;
  encryptedUncounted.contacts = 0;
  encryptedUncounted.events = 0;
  // Built from ContentsText of 3, 2, 1 and 12, all of them above zero.
  const std::string question =
      "这个备份做于 2024-03-01 09:30，其中有 3 个条目、2 个联系人、1 件记事、12 个历史版本。\r\n是否用它恢复全部资料？"
      "现在的资料会先整个移到程序文件夹中的另一个文件夹里。";
  const std::vector<Case> cases{
      {"damaged files",
       damaged,
       {},
       {"check x.zip"},
       {},
       {"这个备份文件没有通过检查，没有恢复任何资料，现在的资料没有改动。\r\n有问题的文件：\r\na.dpg：大小不符"
        "\r\nEvents.dat：SHA-256 不符"}},
      {"unreadable",
       unreadable,
       {},
       {"check x.zip"},
       {},
       {"这个备份文件没有通过检查，没有恢复任何资料，现在的资料没有改动。\r\n有问题的文件：\r\n不是 ZIP 文件"}},
      {"check cancelled", cancelled, {}, {"check x.zip"}, {}, {}},
      // What the check wrote beside Data goes once the restore is not wanted.
      {"answered no", whole, {Answer::No}, {"check x.zip", "discard"}, {}, {question}},
      {"encrypted, answered no",
       encrypted,
       {Answer::No},
       {"check x.zip", "discard"},
       {},
       {"这个备份做于 2024-03-01 09:30，其中有 加密的资料（2 个联系人、1 件记事）。\r\n是否用它恢复全部资料？"
        "现在的资料会先整个移到程序文件夹中的另一个文件夹里。"}},
      {"encrypted and nothing counted, answered no",
       encryptedUncounted,
       {Answer::No},
       {"check x.zip", "discard"},
       {},
       {"这个备份做于 2024-03-01 09:30，其中有 加密的资料。\r\n是否用它恢复全部资料？"
        "现在的资料会先整个移到程序文件夹中的另一个文件夹里。"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    view_.log.clear();
    calls_.clear();
    ui_.shown.clear();
    view_.backupToRestore = "x.zip";
    // Each case replaces the whole check result and the scripted answers.
    checked_ = test.checked;
    ui_.answers = test.answers;
    commands_.RestoreFromBackup();
    // No case answers Yes, so RunJobs ends after the check.
    RunJobs();
    EXPECT_EQ(calls_, test.calls);
    // Every case opens and closes the check's cancellable window first. The cases add nothing
    // after it, so none lets go of Data.
    std::vector<std::string> expectedLog{"choose backup", "正在检查备份文件… cancellable", "close progress"};
    expectedLog.insert(expectedLog.end(), test.log.begin(), test.log.end());
    EXPECT_EQ(view_.log, expectedLog);
    std::vector<std::string> texts;
    for (const std::string& text : test.texts) texts.push_back(Cp936(text));
    EXPECT_EQ(Texts(), texts);
  }
}

TEST_F(BackupCommandsTest, ARestoreLetsGoOfDataFirstAndReadsItAgainAfterwards) {
  struct Case {
    const char* what;
    bool lettingGo;
    Restored restored;
    std::vector<std::string> calls;
    std::vector<std::string> log;  // after the Yes
    std::string message;           // after the question; UTF-8, empty for none
  };
  const std::vector<Case> cases{
      {"restored",
       true,
       {true, "D:\\Folvane\\Data-before-restore-20240305-080700", ""},
       {"check x.zip", "restore x.zip"},
       {"let go", "正在从备份恢复全部资料… blocking", "close progress", "read again"},
       "已从备份恢复全部资料。\r\n原来的资料已移到：D:\\Folvane\\Data-before-restore-20240305-080700"},
      {"restore failed",
       true,
       {false, "", Cp936("无法改名")},
       {"check x.zip", "restore x.zip"},
       {"let go", "正在从备份恢复全部资料… blocking", "close progress", "read again"},
       "没有恢复：无法改名\r\n现在的资料没有改动。"},
      {"not let go", false, {}, {"check x.zip", "discard"}, {"let go"}, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    view_.log.clear();
    calls_.clear();
    ui_.shown.clear();
    view_.backupToRestore = "x.zip";
    view_.lettingGo = test.lettingGo;
    // Each test gets a fresh fixture, so the counts stay at zero; only the question's buttons are
    // compared, not its text.
    checked_.whole = true;
    restored_ = test.restored;
    ui_.answers = {Answer::Yes};
    commands_.RestoreFromBackup();
    // Stops right after the Yes when Data was let go, with the restore started.
    RunJob();
    // From the Yes until Data is read again, the restore counts as running.
    if (test.lettingGo) {
      EXPECT_TRUE(commands_.Restoring());
      std::size_t shown = ui_.shown.size();
      // restoring_ takes precedence in the refusal, so the verification gets the restore's words.
      // The message is removed so the counts below hold for every case.
      commands_.VerifyAll();
      ASSERT_EQ(ui_.shown.size(), shown + 1);
      EXPECT_EQ(ui_.shown.back().text, Cp936(app_texts::kRestoreRunning));
      ui_.shown.pop_back();
    }
    // Runs the restore to its end; when Data was not let go, nothing is left to run.
    RunJobs();
    EXPECT_FALSE(commands_.Busy());
    EXPECT_EQ(calls_, test.calls);
    std::vector<std::string> expectedLog{"choose backup", "正在检查备份文件… cancellable", "close progress"};
    expectedLog.insert(expectedLog.end(), test.log.begin(), test.log.end());
    EXPECT_EQ(view_.log, expectedLog);
    // The question comes first, then one message, except when Data was not let go, which
    // LetGoOfData reports itself.
    ASSERT_EQ(ui_.shown.size(), test.message.empty() ? 1u : 2u);
    EXPECT_EQ(ui_.shown[0].buttons, Buttons::YesNo);
    if (!test.message.empty()) {
      EXPECT_EQ(ui_.shown[1].text, Cp936(test.message));
    }
  }
}

TEST_F(BackupCommandsTest, TheVerificationShowsWhatIsDamagedOrThatAllIsWhole) {
  struct Case {
    const char* what;
    Verified verified;
    std::string summary;  // UTF-8
    bool report;
  };
  Verified damaged;
  // Two damaged files out of four read: the summary counts the damaged ones, not the files read.
  damaged.damaged = {{"trip.dpg", Cp936("记录 3 被截断")}, {"Addres.dat", Cp936("无法读取")}};
  damaged.filesRead = 4;
  Verified whole;
  whole.filesRead = 3;
  Verified cancelled;
  cancelled.cancelled = true;
  // The empty result means no files read and none damaged, which gives the nothing-to-verify
  // summary.
  const std::vector<Case> cases{
      {"damaged", damaged, "发现 2 处损坏，请看下面的列表：", true},
      {"whole", whole, "全部资料完好：3 个文件都能完整读出。", true},
      {"nothing there", {}, "数据文件夹中还没有需要校验的资料。", true},
      {"cancelled", cancelled, "", false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    view_.log.clear();
    view_.summary.clear();
    view_.damaged.clear();
    verified_ = test.verified;
    commands_.VerifyAll();
    RunJob();
    std::vector<std::string> log{"正在校验全部资料… cancellable", "close progress"};
    if (test.report) log.push_back("report");
    EXPECT_EQ(view_.log, log);
    EXPECT_EQ(view_.summary, test.report ? Cp936(test.summary) : "");
    ASSERT_EQ(view_.damaged.size(), test.verified.damaged.size());
    for (std::size_t i = 0; i < view_.damaged.size(); ++i) {
      EXPECT_EQ(view_.damaged[i].name, test.verified.damaged[i].name);
      EXPECT_EQ(view_.damaged[i].problem, test.verified.damaged[i].problem);
    }
  }
  // The verification reports only through the view, never through a message.
  EXPECT_TRUE(ui_.shown.empty());
}

TEST(BackupContentsText, NamesOnlyTheCountsAboveZeroJoinedInChinese) {
  struct Case {
    std::uint64_t entries, contacts, events, versions;
    const char* text;  // UTF-8
  };
  // 5000000000 is more than 32 bits hold, so the full count must reach Format.
  const std::vector<Case> cases{
      {3, 2, 1, 0, "3 个条目、2 个联系人、1 件记事"},
      {1, 0, 5, 7, "1 个条目、5 件记事、7 个历史版本"},
      {0, 40000, 0, 0, "40000 个联系人"},
      {5000000000ull, 0, 0, 0, "5000000000 个条目"},
      {0, 0, 0, 0, "没有资料"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(ContentsText(test.entries, test.contacts, test.events, test.versions), Cp936(test.text)) << test.text;
  }
}

}  // namespace
}  // namespace folvane
