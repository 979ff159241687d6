#include "notebook/reminders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "system/posix/native_disk_serial.h"
#include "tests/support/fake_clock.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

// Records what the scan shows, in order; popups answer through a script.
class FakeReminderView final : public ReminderView {
 public:
  void PlayReminderSound() override { log.push_back("sound"); }
  ReminderAnswer ShowNoteInfo(const std::string& name, const std::string& content) override {
    log.push_back("popup " + name + ":" + content);
    return onPopup ? onPopup(name) : ReminderAnswer::Again;
  }
  void SetTrayTooltip(const std::string& text) override { tooltip = text; }
  void ClearTrayBalloon() override { log.push_back("balloon cleared"); }
  void ModifyTrayIcon(TrayRecord record) override {
    static constexpr const char* kNames[] = {"icon base", "icon lit", "icon dark"};
    log.push_back(kNames[static_cast<int>(record)]);
  }
  void ShowMissedReminders(const std::vector<MissedReminder>& list) override {
    std::string names;
    for (const MissedReminder& item : list) names += (names.empty() ? "" : ",") + item.name;
    log.push_back("missed " + names);
    if (onMissed) onMissed();
  }

  std::vector<std::string> log;
  std::string tooltip = "old";
  std::function<ReminderAnswer(const std::string& name)> onPopup;
  std::function<void()> onMissed;
};

class RemindersTest : public testing::Test {
 protected:
  RemindersTest() {
    SetNativeDiskSerial("LOCAL-DISK");
    clock_.now = LocalTime{2024, 3, 5, 12, 0, 30};
    clock_.ticks = 1000000;
  }
  ~RemindersTest() override { SetNativeDiskSerial(""); }

  // Due now, with remind on and a one-minute interval.
  NoteEvent& AddDue(const std::string& name, std::uint32_t interval = 60000) {
    auto event = std::make_unique<NoteEvent>();
    AssignEvent(*event, name, "text of " + name, {2024, 3, 5, 8, 0}, {2024, 3, 5, 18, 0}, kWholePeriod, interval,
                static_cast<std::uint32_t>(events_.Count()), clock_);
    return events_.Append(std::move(event));
  }

  bool Saved() { return files_.files.count(kEventsFile) > 0; }

  MemoryFiles files_;
  ScriptedUserInterface ui_;
  FakeClock clock_;
  EventsStore store_{files_, ui_, clock_};
  EventList events_;
  FakeReminderView view_;
  Reminders reminders_{events_, store_, clock_, view_};
};

TEST_F(RemindersTest, NothingDueShowsTheIconWithAnEmptyTooltip) {
  NoteEvent& later = AddDue("later");
  later.start = {2024, 3, 5, 13, 0};
  NoteEvent& off = AddDue("off");
  off.remind = false;

  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(view_.log, (std::vector<std::string>{"balloon cleared", "icon lit"}));
  EXPECT_EQ(view_.tooltip, "");
  EXPECT_EQ(reminders_.PendingReminders(), 0);
  EXPECT_FALSE(Saved());
  view_.log.clear();
  reminders_.BlinkStep();
  EXPECT_TRUE(view_.log.empty());
}

TEST_F(RemindersTest, TwoDueEventsComeInListOrderAndAStopIsSaved) {
  AddDue("A");
  AddDue("B");
  view_.onPopup = [](const std::string& name) {
    return name == "B" ? ReminderAnswer::StopRemind : ReminderAnswer::Again;
  };
  reminders_.ReminderScan(ScanTrigger::Request);

  EXPECT_EQ(view_.tooltip, "\r\nA\r\nB");
  EXPECT_EQ(view_.log, (std::vector<std::string>{"balloon cleared", "sound", "popup A:text of A", "sound",
                                                 "popup B:text of B", "icon lit"}));
  EXPECT_TRUE(events_.At(0).remind);
  EXPECT_FALSE(events_.At(1).remind);
  EXPECT_EQ(reminders_.PendingReminders(), 1);
  EXPECT_FALSE(reminders_.ReminderBusy());
  ASSERT_TRUE(Saved());
  EXPECT_EQ(files_.files[kEventsFile], EncodeEventsFile(StampOfSerial("LOCAL-DISK"), events_));

  // Pending reminders blink: dark first, then lit.
  view_.log.clear();
  reminders_.BlinkStep();
  reminders_.BlinkStep();
  reminders_.BlinkStep();
  EXPECT_EQ(view_.log, (std::vector<std::string>{"icon dark", "icon lit", "icon dark"}));
}

// Reminders are not stored: the first scan after loading reminds every due event,
// however long its interval and whatever the tick count, even right after the machine
// started; from then on the interval counts, across the wrap of the tick count too.
TEST_F(RemindersTest, TheFirstScanAfterLoadingRemindsAndTheIntervalCountsFromIt) {
  constexpr std::uint32_t kHalfHour = 1800000;
  struct Case {
    const char* what;
    std::uint32_t firstScan;
  };
  const std::vector<Case> cases = {
      {"five seconds after the machine started", 5000},
      {"at tick 0", 0},
      {"ten seconds before the tick count wraps", 0xFFFFFFFFu - 9999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventList written;
    auto event = std::make_unique<NoteEvent>();
    AssignEvent(*event, "half hour", "", {2024, 3, 5, 8, 0}, {2024, 3, 5, 18, 0}, kWholePeriod, kHalfHour, 0, clock_);
    written.Append(std::move(event));
    files_.files[kEventsFile] = EncodeEventsFile(StampOfSerial("LOCAL-DISK"), written);
    EventsStore store(files_, ui_, clock_);
    EventList events;
    store.LoadEvents(events);
    FakeReminderView view;
    Reminders reminders(events, store, clock_, view);

    clock_.ticks = c.firstScan;
    reminders.ReminderScan(ScanTrigger::Request);
    EXPECT_EQ(reminders.PendingReminders(), 1);
    EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "popup half hour:"), 1);

    clock_.ticks += kHalfHour;
    reminders.ReminderScan(ScanTrigger::Request);
    EXPECT_EQ(reminders.PendingReminders(), 0) << "not again within the interval";
    clock_.ticks += 1;
    reminders.ReminderScan(ScanTrigger::Request);
    EXPECT_EQ(reminders.PendingReminders(), 1);
    EXPECT_EQ(std::count(view.log.begin(), view.log.end(), "popup half hour:"), 2);
  }
  EXPECT_TRUE(ui_.shown.empty());
}

// Nobody saw a popup that could not be made: the event keeps reminding, stays pending
// (the icon blinks on) and comes again at the very next scan, before its interval.
TEST_F(RemindersTest, APopupThatCouldNotBeShownTurnsNothingOffAndComesAgain) {
  AddDue("A", 1800000);
  AddDue("B", 1800000);
  view_.onPopup = [](const std::string& name) {
    return name == "A" ? ReminderAnswer::NotShown : ReminderAnswer::Again;
  };
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_TRUE(events_.At(0).remind);
  EXPECT_EQ(reminders_.PendingReminders(), 2);
  DecodedEvents saved = DecodeEventsFile(files_.files[kEventsFile], StampOfSerial("LOCAL-DISK"), clock_);
  ASSERT_EQ(saved.events.size(), 2u);
  EXPECT_TRUE(saved.events[0]->remind);

  clock_.ticks += 10000;
  view_.onPopup = nullptr;
  view_.log.clear();
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(view_.log, (std::vector<std::string>{"balloon cleared", "sound", "popup A:text of A", "icon lit"}));
  EXPECT_EQ(reminders_.PendingReminders(), 1);

  // Shown now: the interval holds it back again.
  clock_.ticks += 10000;
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(reminders_.PendingReminders(), 0);
}

TEST_F(RemindersTest, TheIntervalHoldsBackATimerScanButNotALeftClick) {
  AddDue("five minutes", 300000);
  reminders_.ReminderScan(ScanTrigger::Request);
  ASSERT_EQ(reminders_.PendingReminders(), 1);

  clock_.ticks += 120000;
  view_.log.clear();
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(reminders_.PendingReminders(), 0);
  EXPECT_EQ(view_.log, (std::vector<std::string>{"balloon cleared", "icon lit"}));

  view_.log.clear();
  reminders_.ReminderScan(ScanTrigger::Click);
  EXPECT_EQ(reminders_.PendingReminders(), 1);
  EXPECT_EQ(view_.log.size(), 4u);
  EXPECT_EQ(view_.log[2], "popup five minutes:text of five minutes");

  // The click admitted the event without restarting its interval, which had not
  // passed: it still counts from the first reminder.
  clock_.ticks += 180000;
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(reminders_.PendingReminders(), 0);
  clock_.ticks += 1;
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(reminders_.PendingReminders(), 1);
}

TEST_F(RemindersTest, TooltipLinesStopAt64BytesAndNeverOverflowTheField) {
  const std::string hundred(100, 'h');
  AddDue(hundred);
  AddDue("second");
  reminders_.ReminderScan(ScanTrigger::Request);
  // The first 63 bytes of the name; the tooltip then holds 65 bytes, and the second
  // event gets its popup but no line.
  EXPECT_EQ(view_.tooltip, "\r\n" + hundred.substr(0, 63));
  EXPECT_EQ(reminders_.PendingReminders(), 2);
  EXPECT_EQ(view_.log[4], "popup second:text of second");

  // A line after exactly 63 bytes is cut to fill the 127 bytes of the field, and never
  // through the middle of a double-byte character.
  struct Case {
    std::size_t first;
    std::string next;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {61, std::string(63, 'n'), 127},
      // 63 bytes would end inside a character: 62 are taken.
      {60, std::string(80, '\xB0'), 126},
  };
  for (const Case& c : cases) {
    events_.Clear();
    AddDue(std::string(c.first, 'f'));
    AddDue(c.next);
    reminders_.ReminderScan(ScanTrigger::Click);
    EXPECT_EQ(view_.tooltip, "\r\n" + std::string(c.first, 'f') + "\r\n" + c.next.substr(0, c.length - c.first - 4));
    EXPECT_EQ(view_.tooltip.size(), c.length);
  }
}

TEST_F(RemindersTest, AScanDuringThePopupsDoesNothing) {
  AddDue("A");
  AddDue("B");
  int nested = 0;
  view_.onPopup = [&](const std::string&) {
    std::size_t before = view_.log.size();
    reminders_.ReminderScan(ScanTrigger::Click);
    EXPECT_TRUE(reminders_.ReminderBusy());
    EXPECT_EQ(view_.log.size(), before);
    EXPECT_EQ(reminders_.PendingReminders(), 2);
    ++nested;
    return ReminderAnswer::Again;
  };
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(nested, 2);
  EXPECT_FALSE(reminders_.ReminderBusy());
  EXPECT_EQ(view_.tooltip, "\r\nA\r\nB");
}

TEST_F(RemindersTest, EventsDeletedDuringAPopupAreNeverTouched) {
  AddDue("A");
  AddDue("B");
  AddDue("C");
  // While A's popup is open the notebook deletes A itself and B.
  view_.onPopup = [&](const std::string& name) {
    if (name == "A") {
      events_.Remove(1);
      events_.Remove(0);
    }
    return ReminderAnswer::StopRemind;
  };
  reminders_.ReminderScan(ScanTrigger::Request);
  // B's id is gone: the scan ends there, C is not shown, nothing is saved, and the
  // icon keeps blinking.
  EXPECT_EQ(view_.log, (std::vector<std::string>{"balloon cleared", "sound", "popup A:text of A", "icon base"}));
  EXPECT_EQ(reminders_.PendingReminders(), 2);
  EXPECT_FALSE(reminders_.ReminderBusy());
  EXPECT_FALSE(Saved());
  ASSERT_EQ(events_.Count(), 1u);
  EXPECT_TRUE(events_.At(0).remind);

  // The next scan starts afresh.
  view_.onPopup = nullptr;
  view_.log.clear();
  reminders_.ReminderScan(ScanTrigger::Click);
  EXPECT_EQ(view_.log, (std::vector<std::string>{"balloon cleared", "sound", "popup C:text of C", "icon lit"}));
}

TEST_F(RemindersTest, EqualIdsAreMadeUniqueSoAPopupAnswersForItsOwnEvent) {
  // Loaded at 12:00:30 with positions 0 and 1; the new event is confirmed a second later.
  AddDue("loaded 0");
  AddDue("loaded 1");
  clock_.now.second = 31;
  auto confirmed = std::make_unique<NoteEvent>();
  AssignEvent(*confirmed, "confirmed", "", {2024, 3, 5, 8, 0}, {2024, 3, 5, 18, 0}, kWholePeriod, 60000, 0, clock_);
  ASSERT_EQ(confirmed->id, events_.At(1).id);
  NoteEvent& appended = events_.Append(std::move(confirmed));
  EXPECT_EQ(appended.id, events_.At(1).id + 1);

  view_.onPopup = [](const std::string& name) {
    return name == "confirmed" ? ReminderAnswer::StopRemind : ReminderAnswer::Again;
  };
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(reminders_.PendingReminders(), 2);
  EXPECT_TRUE(events_.At(1).remind);
  EXPECT_FALSE(events_.At(2).remind);
}

}  // namespace
}  // namespace folvane
