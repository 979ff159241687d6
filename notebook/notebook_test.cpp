#include "notebook/notebook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "system/posix/native_disk_serial.h"
#include "tests/support/fake_clock.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

class RecordingView final : public ReminderView {
 public:
  void PlayReminderSound() override {}
  ReminderAnswer ShowNoteInfo(const std::string& name, const std::string&) override {
    log.push_back("popup " + name);
    return answer;
  }
  void SetTrayTooltip(const std::string& text) override { log.push_back("tooltip [" + text + "]"); }
  void ClearTrayBalloon() override { log.push_back("balloon cleared"); }
  void ModifyTrayIcon(TrayRecord) override {}
  void ShowMissedReminders(const std::vector<MissedReminder>& missed) override {
    std::string line = "missed";
    for (const MissedReminder& item : missed) line += " " + item.name;
    log.push_back(line);
  }

  std::vector<std::string> log;
  ReminderAnswer answer = ReminderAnswer::Again;
};

class NotebookTest : public testing::Test {
 protected:
  NotebookTest() {
    SetNativeDiskSerial("LOCAL-DISK");
    clock_.now = LocalTime{2024, 3, 5, 12, 0, 30};
    clock_.ticks = 1000000;
  }
  ~NotebookTest() override { SetNativeDiskSerial(""); }

  // Due now, with remind on.
  static std::unique_ptr<NoteEvent> DueEvent(const std::string& name, FakeClock& clock) {
    auto event = std::make_unique<NoteEvent>();
    AssignEvent(*event, name, "", {2024, 3, 5, 8, 0}, {2024, 3, 5, 18, 0}, kWholePeriod, 60000, 0, clock);
    return event;
  }

  // The file as another run of the program left it, with one due event.
  void StoreOneEvent() {
    EventList events;
    events.Append(DueEvent("stored", clock_));
    files_.files[kEventsFile] = EncodeEventsFile(StampOfSerial("LOCAL-DISK"), events);
  }

  std::vector<std::unique_ptr<NoteEvent>> StoredEvents() {
    return DecodeEventsFile(files_.files.at(kEventsFile), StampOfSerial("LOCAL-DISK"), clock_).events;
  }

  MemoryFiles files_;
  ScriptedUserInterface ui_;
  FakeClock clock_;
  RecordingView view_;
  Notebook notebook_{files_, ui_, clock_, view_};
};

// An end of the program before the notebook was read must not replace the user's events
// with an empty list; once read, a save writes back what was read and what was added.
TEST_F(NotebookTest, SavesOnlyOnceLoadedAndWritesBackWhatItRead) {
  StoreOneEvent();
  const std::string original = files_.files[kEventsFile];
  notebook_.Save();
  EXPECT_EQ(files_.files[kEventsFile], original);

  notebook_.Load();
  ASSERT_EQ(notebook_.Events().Count(), 1u);
  EXPECT_EQ(notebook_.Events().At(0).name, "stored");
  notebook_.Save();
  EXPECT_EQ(files_.files[kEventsFile], original);

  notebook_.Events().Append(DueEvent("added", clock_));
  notebook_.Save();
  auto stored = StoredEvents();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1]->name, "added");
  EXPECT_TRUE(ui_.shown.empty());
}

// The scan works on the loaded events and stores a "不再提醒" in the notebook's file.
TEST_F(NotebookTest, AScanRemindsTheLoadedEventAndStoresTheAnswer) {
  StoreOneEvent();
  notebook_.Load();
  view_.answer = ReminderAnswer::StopRemind;
  notebook_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(std::count(view_.log.begin(), view_.log.end(), "popup stored"), 1);
  EXPECT_FALSE(notebook_.Events().At(0).remind);
  auto stored = StoredEvents();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_FALSE(stored[0]->remind);
}

// Closing the dialog saves what it changed and leaves the tooltip and balloon empty for
// the scan that follows.
TEST_F(NotebookTest, ClosingTheDialogSavesAndEmptiesTheTooltip) {
  notebook_.Load();
  notebook_.Events().Append(DueEvent("new", clock_));
  view_.log.clear();
  notebook_.DialogClosed();
  EXPECT_EQ(view_.log, (std::vector<std::string>{"tooltip []", "balloon cleared"}));
  auto stored = StoredEvents();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->name, "new");
}

// A file held by another program at the start keeps the notebook empty but never
// reaches the file, whichever save comes: the program's end, the session's end or a
// closed dialog. Opening the notebook tries the file again.
TEST_F(NotebookTest, AFileHeldAtTheStartIsReadAgainWhenTheNotebookOpens) {
  StoreOneEvent();
  const std::string original = files_.files[kEventsFile];
  files_.failOpen = {kEventsFile};
  notebook_.Load();
  EXPECT_EQ(notebook_.Events().Count(), 0u);
  ASSERT_EQ(ui_.shown.size(), 1u);
  EXPECT_FALSE(notebook_.LoadAgainIfUnavailable());
  EXPECT_EQ(ui_.shown.size(), 2u);
  notebook_.Save();
  EXPECT_TRUE(notebook_.SaveAtSessionEnd());
  notebook_.DialogClosed();
  EXPECT_EQ(files_.files, (std::map<std::string, std::string>{{kEventsFile, original}}));

  files_.failOpen.clear();
  EXPECT_TRUE(notebook_.LoadAgainIfUnavailable());
  ASSERT_EQ(notebook_.Events().Count(), 1u);
  EXPECT_EQ(notebook_.Events().At(0).name, "stored");
  EXPECT_TRUE(notebook_.LoadAgainIfUnavailable());
  EXPECT_EQ(ui_.shown.size(), 2u);
  notebook_.Events().Append(DueEvent("added", clock_));
  notebook_.Save();
  EXPECT_EQ(StoredEvents().size(), 2u);
}

// The reminder scans read a held file again without a word, so that the reminders start
// as soon as the other program lets go, also when the notebook is never opened.
TEST_F(NotebookTest, TheReminderScansReadAHeldFileQuietlyOnceItIsFree) {
  StoreOneEvent();
  files_.failOpen = {kEventsFile};
  notebook_.Load();
  ASSERT_EQ(ui_.shown.size(), 1u);
  notebook_.ReminderScan(ScanTrigger::Request);
  notebook_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(notebook_.Events().Count(), 0u);
  EXPECT_EQ(ui_.shown.size(), 1u) << "told once, at the load";

  files_.failOpen.clear();
  notebook_.ReminderScan(ScanTrigger::Request);
  ASSERT_EQ(notebook_.Events().Count(), 1u);
  EXPECT_EQ(notebook_.Events().At(0).name, "stored");
  EXPECT_TRUE(notebook_.LoadAgainIfUnavailable());
}

// The session end's save tells nothing and says whether it wrote.
TEST_F(NotebookTest, TheSessionEndSaveSaysWhetherItWrote) {
  EXPECT_TRUE(notebook_.SaveAtSessionEnd());
  EXPECT_TRUE(files_.files.empty());
  notebook_.Load();
  notebook_.Events().Append(DueEvent("new", clock_));
  files_.failCreate = {kEventsFile + std::string(".new")};
  EXPECT_FALSE(notebook_.SaveAtSessionEnd());
  EXPECT_FALSE(files_.Exists(kEventsFile));
  files_.failCreate.clear();
  EXPECT_TRUE(notebook_.SaveAtSessionEnd());
  EXPECT_EQ(StoredEvents().size(), 1u);
  EXPECT_TRUE(ui_.shown.empty());
}

// A restore replaces the file under the running notebook: what it reads again is the new
// file's, and what it found out about the old file (refused, to be moved aside at the
// first save) does not touch the new one. No file after the restore is no events.
TEST_F(NotebookTest, AFileReplacedUnderItIsReadAgainAndNothingOfTheOldOneIsSaved) {
  EventList foreign;
  foreign.Append(DueEvent("foreign", clock_));
  files_.files[kEventsFile] = EncodeEventsFile(StampOfSerial("OTHER-DISK"), foreign);
  notebook_.Load();
  ASSERT_EQ(notebook_.Events().Count(), 0u);
  ASSERT_EQ(ui_.shown.size(), 1u) << "the foreign file is refused";

  StoreOneEvent();
  notebook_.ReadAgain();
  ASSERT_EQ(notebook_.Events().Count(), 1u);
  EXPECT_EQ(notebook_.Events().At(0).name, "stored");
  notebook_.Events().Append(DueEvent("added", clock_));
  notebook_.Save();
  EXPECT_EQ(StoredEvents().size(), 2u);
  EXPECT_EQ(files_.files.size(), 1u) << "nothing was moved aside";

  files_.files.clear();
  notebook_.ReadAgain();
  EXPECT_EQ(notebook_.Events().Count(), 0u);
  EXPECT_EQ(notebook_.Events().reservedWord, 0u);
  notebook_.Save();
  EXPECT_TRUE(StoredEvents().empty());
  EXPECT_EQ(ui_.shown.size(), 1u);
}

// Locked, the events keep their times but not their texts: nothing is shown, counted as
// reminded or written; the unlock reads the texts again and the schedule goes on where
// it was, so what fell due meanwhile shows then and nothing reminds twice.
TEST_F(NotebookTest, LockedItCountsWhatFallsDueAndShowsItOnlyAfterTheUnlock) {
  EventList events;
  events.Append(DueEvent("due", clock_));
  auto later = std::make_unique<NoteEvent>();
  AssignEvent(*later, "later", "secret content", {2024, 3, 5, 13, 0}, {2024, 3, 5, 18, 0}, kWholePeriod, 60000, 1,
              clock_);
  events.Append(std::move(later));
  files_.files[kEventsFile] = EncodeEventsFile(StampOfSerial("LOCAL-DISK"), events);
  notebook_.Load();
  notebook_.ReminderScan(ScanTrigger::Request);
  ASSERT_EQ(std::count(view_.log.begin(), view_.log.end(), "popup due"), 1);

  notebook_.Lock();
  const std::string written = files_.files[kEventsFile];
  EXPECT_TRUE(notebook_.Locked());
  for (std::size_t i = 0; i < notebook_.Events().Count(); ++i) {
    EXPECT_EQ(notebook_.Events().At(i).name, "") << i;
    EXPECT_EQ(notebook_.Events().At(i).content, "") << i;
  }
  EXPECT_EQ(view_.log.back(), "balloon cleared");

  // "due" was just reminded: a timer's scan waits for its interval, a click does not.
  EXPECT_EQ(notebook_.DueWhileLocked(ScanTrigger::Request), 0);
  EXPECT_EQ(notebook_.DueWhileLocked(ScanTrigger::Click), 1);
  clock_.now = LocalTime{2024, 3, 5, 13, 0, 10};
  clock_.ticks += 60001;
  EXPECT_EQ(notebook_.DueWhileLocked(ScanTrigger::Request), 2);
  // Counting marks nothing: the count stays, and neither a scan nor a save while
  // locked shows or writes anything.
  notebook_.DialogClosed();
  view_.log.clear();
  notebook_.ReminderScan(ScanTrigger::Request);
  notebook_.MissedScan();
  notebook_.Save();
  EXPECT_TRUE(notebook_.SaveAtSessionEnd());
  EXPECT_EQ(notebook_.DueWhileLocked(ScanTrigger::Request), 2);
  EXPECT_TRUE(view_.log.empty());
  EXPECT_EQ(files_.files[kEventsFile], written);

  notebook_.Unlock();
  EXPECT_FALSE(notebook_.Locked());
  ASSERT_EQ(notebook_.Events().Count(), 2u);
  EXPECT_EQ(notebook_.Events().At(1).content, "secret content");
  notebook_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(std::count(view_.log.begin(), view_.log.end(), "popup due"), 1);
  EXPECT_EQ(std::count(view_.log.begin(), view_.log.end(), "popup later"), 1);
}

// The schedule of before the lock holds after it: an event reminded just before is not
// reminded again at once after the unlock.
TEST_F(NotebookTest, TheUnlockKeepsWhenEachEventWasLastReminded) {
  StoreOneEvent();
  notebook_.Load();
  notebook_.ReminderScan(ScanTrigger::Request);
  ASSERT_EQ(std::count(view_.log.begin(), view_.log.end(), "popup stored"), 1);
  notebook_.Lock();
  clock_.ticks += 1000;
  notebook_.Unlock();
  view_.log.clear();
  notebook_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(std::count(view_.log.begin(), view_.log.end(), "popup stored"), 0);
  clock_.ticks += 60000;
  notebook_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(std::count(view_.log.begin(), view_.log.end(), "popup stored"), 1);
}

}  // namespace
}  // namespace folvane
