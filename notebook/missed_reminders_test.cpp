/*
 * Tests how reminders that fell due while no scan ran are found, worded and shown.
 * FindMissedReminders and LastDueMinute are checked against IsDue minute by minute, and
 * MissedRowTexts against one row's texts. Reminders is driven through a fake clock whose local
 * time and tick count the tests move together or apart. The View records popups and missed lists
 * in one log, which each check takes and clears, and answers popups from a script. The last test
 * loads a notebook whose events file reports a chosen last write time, which becomes the start of
 * the first gap.
 */
#include "notebook/missed_reminders.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "notebook/notebook.h"
#include "notebook/reminders.h"
#include "system/codepage.h"
#include "system/posix/native_disk_serial.h"
#include "tests/support/fake_clock.h"
#include "tests/support/forwarding_file_access.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

// Seconds are left out: LocalTime also holds a second, but due minutes are compared only to the
// minute.
bool SameMinute(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute;
}

// Every event gets a one-minute interval (60000 ms) and content built from its name, so a check
// can see that a listed row carries both name and content.
std::unique_ptr<NoteEvent> MakeEvent(const std::string& name, EventTime start, EventTime end, std::int32_t mode,
                                     bool remind = true) {
  auto event = std::make_unique<NoteEvent>();
  event->name = name;
  event->content = "content of " + name;
  event->start = start;
  event->end = end;
  event->repeatMode = mode;
  event->interval = 60000;
  event->remind = remind;
  return event;
}

// 2024-03-05 is a Tuesday; 2024-03-08 a Friday, 03-09 and 03-10 the weekend after it.
TEST(MissedReminders, AreThoseWhoseLastDueMinuteFallsInsideTheGap) {
  // An empty listedAsDue means FindMissedReminders must return nothing. Otherwise it must return
  // exactly this one event, due at that minute and minutesAgo minutes before the minute of now.
  struct Case {
    const char* what;
    EventTime start;
    EventTime end;
    std::int32_t mode;
    bool remind;
    LocalTime gapStart;
    LocalTime now;
    std::optional<LocalTime> listedAsDue;
    std::int64_t minutesAgo;
  };
  // Both bounds carry seconds that play no part, so the gap runs from the minute 10:00 to the
  // minute 12:00. A period ending at either minute is not missed: a scan saw it due at 10:00, and
  // it is still due at 12:00. Only a last due minute strictly between them counts; for example,
  // 11:00 is 60 minutes before 12:00.
  const LocalTime kTen{2024, 3, 5, 10, 0, 40};
  const LocalTime kNoon{2024, 3, 5, 12, 0, 30};
  // The weekend case's 3421 minutes run from Friday 23:59 to Monday 09:00, that is 1 + 48·60 +
  // 9·60. Each 481 is 1 + 8·60 minutes, from 23:59 to 08:00 the next morning.
  const std::vector<Case> cases = {
      {"period ended before the gap",
       {2024, 3, 5, 8, 0},
       {2024, 3, 5, 9, 0},
       kWholePeriod,
       true,
       kTen,
       kNoon,
       std::nullopt,
       0},
      {"period ended inside the gap",
       {2024, 3, 5, 8, 0},
       {2024, 3, 5, 11, 0},
       kWholePeriod,
       true,
       kTen,
       kNoon,
       LocalTime{2024, 3, 5, 11, 0, 0},
       60},
      {"period ended at the gap's first minute, which a scan saw",
       {2024, 3, 5, 8, 0},
       {2024, 3, 5, 10, 0},
       kWholePeriod,
       true,
       kTen,
       kNoon,
       std::nullopt,
       0},
      {"period ends at the present minute: still due",
       {2024, 3, 5, 8, 0},
       {2024, 3, 5, 12, 0},
       kWholePeriod,
       true,
       kTen,
       kNoon,
       std::nullopt,
       0},
      {"period ends after the gap: still due",
       {2024, 3, 5, 8, 0},
       {2024, 3, 5, 18, 0},
       kWholePeriod,
       true,
       kTen,
       kNoon,
       std::nullopt,
       0},
      {"period starts after the gap",
       {2024, 3, 5, 13, 0},
       {2024, 3, 5, 14, 0},
       kWholePeriod,
       true,
       kTen,
       kNoon,
       std::nullopt,
       0},
      {"remind off", {2024, 3, 5, 8, 0}, {2024, 3, 5, 11, 0}, kWholePeriod, false, kTen, kNoon, std::nullopt, 0},
      {"unknown repeat mode", {2024, 3, 5, 8, 0}, {2024, 3, 5, 11, 0}, 7, true, kTen, kNoon, std::nullopt, 0},
      {"start day: its window ended in the gap, the period goes on",
       {2024, 3, 4, 11, 0},
       {2024, 3, 20, 0, 0},
       kStartDay,
       true,
       kTen,
       kNoon,
       LocalTime{2024, 3, 5, 10, 59, 0},
       61},
      {"start day: its window of a start on the hour ends a minute before it",
       {2024, 3, 4, 11, 0},
       {2024, 3, 20, 0, 0},
       kStartDay,
       true,
       LocalTime{2024, 3, 5, 10, 0, 0},
       kNoon,
       LocalTime{2024, 3, 5, 10, 59, 0},
       61},
      {"start day: its window still open",
       {2024, 3, 4, 13, 0},
       {2024, 3, 20, 0, 0},
       kStartDay,
       true,
       kTen,
       kNoon,
       std::nullopt,
       0},
      {"start day: at a month's end the window ends with the month",
       {2024, 2, 29, 12, 0},
       {2024, 3, 20, 0, 0},
       kStartDay,
       true,
       LocalTime{2024, 2, 29, 20, 0, 0},
       LocalTime{2024, 3, 1, 8, 0, 0},
       LocalTime{2024, 2, 29, 23, 59, 0},
       481},
      {"start day: a window from midnight ends the same day",
       {2024, 3, 4, 0, 0},
       {2024, 3, 20, 0, 0},
       kStartDay,
       true,
       LocalTime{2024, 3, 4, 20, 0, 0},
       LocalTime{2024, 3, 5, 1, 0, 0},
       LocalTime{2024, 3, 4, 23, 59, 0},
       61},
      {"weekdays: a period ending on Sunday was last due on Friday night, inside a weekend gap",
       {2024, 3, 4, 8, 0},
       {2024, 3, 10, 18, 0},
       kWeekdays,
       true,
       LocalTime{2024, 3, 8, 20, 0, 0},
       LocalTime{2024, 3, 11, 9, 0, 0},
       LocalTime{2024, 3, 8, 23, 59, 0},
       3421},
      {"weekdays: a gap of the weekend alone missed nothing",
       {2024, 3, 4, 8, 0},
       {2024, 3, 10, 18, 0},
       kWeekdays,
       true,
       LocalTime{2024, 3, 9, 8, 0, 0},
       LocalTime{2024, 3, 11, 9, 0, 0},
       std::nullopt,
       0},
      {"weekdays: a period going on into Monday is still due",
       {2024, 3, 4, 8, 0},
       {2024, 3, 11, 18, 0},
       kWeekdays,
       true,
       LocalTime{2024, 3, 8, 20, 0, 0},
       LocalTime{2024, 3, 11, 9, 0, 0},
       std::nullopt,
       0},
      {"weekdays: Friday before a Sunday end lies in the month before",
       {2024, 5, 27, 8, 0},
       {2024, 6, 2, 18, 0},
       kWeekdays,
       true,
       LocalTime{2024, 5, 31, 22, 0, 0},
       LocalTime{2024, 6, 1, 8, 0, 0},
       LocalTime{2024, 5, 31, 23, 59, 0},
       481},
      {"weekdays: a period of one weekend is never due",
       {2024, 3, 9, 8, 0},
       {2024, 3, 10, 18, 0},
       kWeekdays,
       true,
       LocalTime{2024, 3, 8, 20, 0, 0},
       LocalTime{2024, 3, 11, 9, 0, 0},
       std::nullopt,
       0},
  };
  // Each case gets a fresh list holding its one event, so a duplicate listing would fail the size
  // assertion.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EventList events;
    events.Append(MakeEvent("E", c.start, c.end, c.mode, c.remind));
    std::vector<MissedReminder> missed = FindMissedReminders(events, c.gapStart, c.now);
    if (!c.listedAsDue) {
      EXPECT_TRUE(missed.empty());
      continue;
    }
    // ASSERT rather than EXPECT, so missed[0] is never read from an empty result.
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_EQ(missed[0].name, "E");
    EXPECT_EQ(missed[0].content, "content of E");
    // On failure the message prints the minute that came back, which SameMinute's bare false would
    // not show.
    EXPECT_TRUE(SameMinute(missed[0].due, *c.listedAsDue))
        << missed[0].due.year << "-" << missed[0].due.month << "-" << missed[0].due.day << " " << missed[0].due.hour
        << ":" << missed[0].due.minute;
    EXPECT_EQ(missed[0].minutesAgo, c.minutesAgo);
  }
}

// The rule that ties the reminders together: what the missed window names as an event's
// last due minute is the last minute at which the scan would have found it due. Every
// minute of each period is walked, from a minute before it to a minute after it.
TEST(MissedReminders, TheLastDueMinuteIsTheLastMinuteAtWhichTheEventIsDue) {
  struct Period {
    const char* what;
    EventTime start;
    EventTime end;
  };
  // 2024-03-04 is a Monday, 2024-03-31 and 2024-06-02 Sundays, 2100-02-28 a Sunday of a
  // February without a leap day, 2028-01-02 a Sunday.
  const std::vector<Period> periods = {
      {"within one morning", {2024, 3, 5, 8, 0}, {2024, 3, 5, 9, 0}},
      {"one minute", {2024, 3, 5, 23, 59}, {2024, 3, 5, 23, 59}},
      {"the end before the start", {2024, 3, 5, 9, 0}, {2024, 3, 5, 8, 0}},
      {"ending inside the start day's window", {2024, 3, 5, 10, 0}, {2024, 3, 6, 8, 0}},
      {"a start at half past", {2024, 3, 5, 10, 30}, {2024, 3, 8, 8, 0}},
      {"a start at 10:01", {2024, 3, 5, 10, 1}, {2024, 3, 7, 8, 0}},
      {"a start at midnight", {2024, 3, 4, 0, 0}, {2024, 3, 6, 0, 0}},
      {"across a month end", {2024, 4, 29, 10, 0}, {2024, 5, 2, 9, 0}},
      {"from a month's last day, ending on a Tuesday", {2024, 3, 31, 10, 0}, {2024, 4, 2, 12, 0}},
      {"from a month's last minute", {2024, 4, 30, 23, 59}, {2024, 5, 2, 0, 0}},
      {"into a leap day", {2024, 2, 28, 12, 0}, {2024, 3, 1, 8, 0}},
      {"from a leap day to a Sunday", {2024, 2, 29, 12, 0}, {2024, 3, 3, 18, 0}},
      {"over a February without a leap day", {2023, 2, 28, 12, 0}, {2023, 3, 2, 8, 0}},
      {"a century without a leap day, from a Sunday", {2100, 2, 28, 12, 0}, {2100, 3, 2, 8, 0}},
      {"a week ending on Sunday", {2024, 3, 4, 8, 0}, {2024, 3, 10, 18, 0}},
      {"a week ending on Saturday", {2024, 3, 4, 8, 0}, {2024, 3, 9, 0, 0}},
      {"one weekend alone", {2024, 3, 9, 8, 0}, {2024, 3, 10, 18, 0}},
      {"from Friday's last minute to Sunday", {2024, 3, 8, 23, 59}, {2024, 3, 10, 18, 0}},
      {"a Sunday end whose Friday is in the month before", {2024, 5, 27, 8, 0}, {2024, 6, 2, 18, 0}},
      {"across a year end to a Sunday", {2027, 12, 30, 9, 0}, {2028, 1, 2, 9, 0}},
  };
  // Mode 3 has no rule in IsDue, so the walk finds no due minute and LastDueMinute must be empty
  // for every period.
  for (std::int32_t mode : std::vector<std::int32_t>{kStartDay, kWholePeriod, kWeekdays, 3}) {
    for (const Period& period : periods) {
      SCOPED_TRACE(std::string(period.what) + ", mode " + std::to_string(mode));
      std::unique_ptr<NoteEvent> event = MakeEvent("E", period.start, period.end, mode);
      // The walk runs over LocalTime while the event keeps its EventTime; the seconds stay 0.
      LocalTime start{period.start.year, period.start.month, period.start.day, period.start.hour, period.start.minute};
      LocalTime end{period.end.year, period.end.month, period.end.day, period.end.hour, period.end.minute};
      // Only the walk's bounds are swapped. The event still has its end before its start, so IsDue
      // finds nothing and LastDueMinute must agree.
      if (MinuteKey(end) < MinuteKey(start)) std::swap(start, end);
      std::optional<LocalTime> lastDue;
      // The extra minute on each side checks that nothing outside the period counts as due.
      // lastDue keeps the latest hit because the walk only moves forward.
      for (LocalTime now = AddMinutes(start, -1); MinuteKey(now) <= MinuteKey(AddMinutes(end, 1));
           now = AddMinutes(now, 1)) {
        if (IsDue(*event, now)) lastDue = now;
      }
      std::optional<LocalTime> computed = LastDueMinute(*event);
      // ASSERT here, so *computed is read only when both sides agree that a minute exists.
      ASSERT_EQ(computed.has_value(), lastDue.has_value());
      if (lastDue) {
        EXPECT_TRUE(SameMinute(*computed, *lastDue)) << computed->year << "-" << computed->month << "-" << computed->day
                                                     << " " << computed->hour << ":" << computed->minute;
      }
      // Turning remind off on the same event must empty the result, even for periods where the
      // walk found due minutes.
      event->remind = false;
      EXPECT_FALSE(LastDueMinute(*event)) << "remind off";
    }
  }
}

TEST(MissedReminders, RowTextsSayWhenAndHowLongAgo) {
  // Each case replaces only minutesAgo. The due minute stays fixed, so the second text is the same
  // in every row.
  MissedReminder missed{"E", "", LocalTime{2024, 3, 8, 23, 59, 0}, 0};
  struct Case {
    std::int64_t minutes;
    const char* ago;
  };
  // Below 60 minutes only minutes are shown. From 60 to 1439, hours and minutes are shown, and a
  // minute count of 0 is kept. From 1440 on, days and hours are shown and the minutes drop out, so
  // 3·1440+130 gives 3 days and 2 hours and loses 10 minutes.
  for (const Case& c : std::vector<Case>{{0, "0 分钟前"},
                                         {59, "59 分钟前"},
                                         {60, "1 小时 0 分钟前"},
                                         {125, "2 小时 5 分钟前"},
                                         {1439, "23 小时 59 分钟前"},
                                         {3 * 1440 + 130, "3 天 2 小时前"}}) {
    missed.minutesAgo = c.minutes;
    // The expected texts are written in UTF-8 and pass through Cp936, because the row's third text
    // comes out in code page 936.
    EXPECT_EQ(MissedRowTexts(missed), (std::vector<std::string>{"E", "2024-03-08 23:59", Cp936(c.ago)}));
  }
  // "分钟前" in code page 936.
  EXPECT_EQ(MissedAgoText(7), "7 \xB7\xD6\xD6\xD3\xC7\xB0");
}

// Records what the reminders show; popups answer through a script.
class View final : public ReminderView {
 public:
  void PlayReminderSound() override {}
  // Each popup takes the next scripted answer. With none left it answers Again, so a test scripts
  // only the answers that differ.
  ReminderAnswer ShowNoteInfo(const std::string& name, const std::string&) override {
    log.push_back("popup " + name);
    if (answers.empty()) return ReminderAnswer::Again;
    ReminderAnswer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  void SetTrayTooltip(const std::string&) override {}
  void ClearTrayBalloon() override {}
  void ModifyTrayIcon(TrayRecord) override {}
  // One log line per missed window lists the names in order. duringMissed runs while the window is
  // shown, so a test can act inside it.
  void ShowMissedReminders(const std::vector<MissedReminder>& missed) override {
    std::string line = "missed";
    for (const MissedReminder& item : missed) line += " " + item.name;
    log.push_back(line);
    if (duringMissed) duringMissed();
  }
  // Returns everything logged since the last call and empties the log, so each check sees only
  // what its own scan showed.
  std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

  std::vector<std::string> log;
  std::vector<ReminderAnswer> answers;
  std::function<void()> duringMissed;
};

class ScanGapTest : public testing::Test {
 protected:
  // The disk serial is set through a free function, so the destructor puts back the empty serial
  // for the tests that follow.
  ScanGapTest() {
    SetNativeDiskSerial("LOCAL-DISK");
    clock_.now = LocalTime{2024, 3, 5, 12, 0, 30};
    clock_.ticks = 1000000;
  }
  ~ScanGapTest() override { SetNativeDiskSerial(""); }

  // Every added event runs from 08:00 to end in kWholePeriod, so it is due at each scan until end.
  // Ids count from 1 in the order the events are added.
  void Add(const std::string& name, EventTime end, std::uint32_t interval = 60000) {
    auto event = MakeEvent(name, {2024, 3, 5, 8, 0}, end, kWholePeriod);
    event->interval = interval;
    event->id = static_cast<std::uint32_t>(events_.Count() + 1);
    events_.Append(std::move(event));
  }
  // Moves only the local time. The tests advance clock_.ticks themselves, so the two can move
  // apart.
  void At(int hour, int minute, int second = 0) { clock_.now = LocalTime{2024, 3, 5, hour, minute, second}; }

  MemoryFiles files_;
  ScriptedUserInterface ui_;
  FakeClock clock_;
  // Members are built in declaration order. store_ needs files_, ui_ and clock_, and reminders_
  // needs events_, store_, clock_ and view_, so none of these may move below its user.
  EventsStore store_{files_, ui_, clock_};
  EventList events_;
  View view_;
  Reminders reminders_{events_, store_, clock_, view_};
};

// Scans come every ten seconds while the machine is awake; two that lie more than two
// minutes apart mean it slept or the program stood still, and what ended meanwhile is
// listed once, before the scan's own popups.
TEST_F(ScanGapTest, ScansMoreThanTwoMinutesApartListWhatEndedBetweenThem) {
  Add("ends 12:01", {2024, 3, 5, 12, 1});
  Add("ends 12:04", {2024, 3, 5, 12, 4});
  Add("ends 12:40", {2024, 3, 5, 12, 40});
  // The first scan lists nothing as missed. All three events are due at 12:00 and, never reminded,
  // pop up at once.
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{"popup ends 12:01", "popup ends 12:04", "popup ends 12:40"}));

  // Two minutes exactly: a slow tick, not a gap.
  At(12, 2, 30);
  clock_.ticks += 120000;
  // ends 12:01 is no longer due and is not listed. The other two pop up again because 120000 ms
  // exceeds their 60000 ms interval.
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{"popup ends 12:04", "popup ends 12:40"}));

  At(12, 30, 0);
  clock_.ticks += 30 * 60000;
  reminders_.ReminderScan(ScanTrigger::Request);
  // The gap runs from 12:02 to 12:30. ends 12:04 had its last due minute, 12:04, inside it; ends
  // 12:01 had its last due minute before it.
  EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{"missed ends 12:04", "popup ends 12:40"}));

  // The gap is measured from the last scan: the next one lists nothing again.
  At(12, 30, 10);
  clock_.ticks += 70000;
  // 70 s have passed, more than the one-minute interval, so ends 12:40 pops up again.
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{"popup ends 12:40"}));

  // A clock set back makes no gap.
  At(7, 0, 0);
  // The ticks stay where they were and 07:00 is before every start, so neither a popup nor a list
  // appears.
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{}));
}

TEST_F(ScanGapTest, AScanWhileTheMissedWindowIsOpenDoesNothing) {
  Add("ends 11:00", {2024, 3, 5, 11, 0});
  Add("due", {2024, 3, 5, 18, 0});
  // Setting the previous scan directly makes the gap 10:00 to 12:00, which holds 11:00, the last
  // due minute of ends 11:00.
  reminders_.SetPreviousScan(LocalTime{2024, 3, 5, 10, 0, 0});
  view_.duringMissed = [this] {
    EXPECT_TRUE(reminders_.ReminderBusy());
    // The click comes while the missed window is shown. The log below proves that it adds no
    // popup.
    reminders_.ReminderScan(ScanTrigger::Click);
  };
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{"missed ends 11:00", "popup due"}));
  EXPECT_FALSE(reminders_.ReminderBusy());
  // The missed part alone shows no popup, and what was listed is not listed again.
  reminders_.SetPreviousScan(LocalTime{2024, 3, 5, 10, 0, 0});
  reminders_.MissedScan();
  reminders_.MissedScan();
  EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{"missed ends 11:00"}));
}

// A snooze holds back timer scans for its length, even when the interval is over, and
// ends in a reminder at the first scan after it whatever the interval; a left click
// shows the event meanwhile.
TEST_F(ScanGapTest, ASnoozeHoldsBackTimerScansButNotALeftClick) {
  // With a 30-minute interval, the popup at t0+9 min can only come from the snooze ending, not
  // from the interval.
  Add("E", {2024, 3, 5, 18, 0}, 30 * 60000);
  const std::uint32_t kMinute = 60000;
  std::uint32_t t0 = clock_.ticks;
  view_.answers = {ReminderAnswer::Snooze5Minutes};
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{"popup E"}));

  // Four minutes after the first popup, still inside the snooze.
  clock_.ticks = t0 + 4 * kMinute;
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{}));

  // The click's popup snoozes again, from now.
  view_.answers = {ReminderAnswer::Snooze5Minutes};
  // A click is not held back. Its popup is answered with a new five-minute snooze, which ends at
  // t0+9 min.
  reminders_.ReminderScan(ScanTrigger::Click);
  EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{"popup E"}));
  clock_.ticks = t0 + 8 * kMinute;
  // One minute before the new snooze ends. The first snooze, which ended at t0+5 min, no longer
  // holds anything back.
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{}));

  clock_.ticks = t0 + 9 * kMinute + 1000;
  // Past the snooze. No answer is scripted, so the popup answers Again and the interval restarts
  // at t0+9 min.
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{"popup E"}));
  // "确定" ends the snooze; the half-hour interval counts again.
  clock_.ticks = t0 + 20 * kMinute;
  // 11 minutes after the last popup, inside the 30-minute interval.
  reminders_.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{}));
}

TEST_F(ScanGapTest, EachSnoozeLastsItsLengthAcrossTheTickCountsWrap) {
  const std::uint32_t kMinute = 60000;
  struct Case {
    ReminderAnswer answer;
    std::uint32_t minutes;
  };
  // A one-second interval never holds a scan back here, so only the snooze decides.
  Add("E", {2024, 3, 5, 18, 0}, 1000);
  for (const Case& c : std::vector<Case>{{ReminderAnswer::Snooze5Minutes, 5},
                                         {ReminderAnswer::Snooze10Minutes, 10},
                                         {ReminderAnswer::Snooze30Minutes, 30},
                                         {ReminderAnswer::Snooze1Hour, 60}}) {
    SCOPED_TRACE(c.minutes);
    EXPECT_EQ(SnoozeMilliseconds(c.answer), c.minutes * kMinute);
    // 1000 ms before the 32-bit tick count wraps. For five minutes the snooze ends at start +
    // 300000, which wraps to 298999.
    std::uint32_t start = 0xFFFFFFFFu - 1000;
    clock_.ticks = start;
    view_.answers = {c.answer};
    // A click pops up whatever the previous case left behind, and its answer starts the snooze
    // under test.
    reminders_.ReminderScan(ScanTrigger::Click);
    EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{"popup E"}));
    // One second short of the snooze's length: no popup.
    clock_.ticks = start + c.minutes * kMinute - 1000;
    reminders_.ReminderScan(ScanTrigger::Request);
    EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{}));
    // At exactly the snooze's length the timer scan reminds, and the Again answer ends the snooze
    // before the next case.
    clock_.ticks = start + c.minutes * kMinute;
    view_.answers = {ReminderAnswer::Again};
    reminders_.ReminderScan(ScanTrigger::Request);
    EXPECT_EQ(view_.TakeLog(), (std::vector<std::string>{"popup E"}));
  }
  EXPECT_EQ(SnoozeMilliseconds(ReminderAnswer::Again), 0u);
  EXPECT_EQ(SnoozeMilliseconds(ReminderAnswer::StopRemind), 0u);
}

// Files whose last write the test sets: the notebook's file is written at every end of
// the program, so its time is when reminding stopped.
class TimedFiles final : public ForwardingFileAccess {
 public:
  explicit TimedFiles(FileAccess& real) : ForwardingFileAccess(real) {}
  // Each opened file copies written at the moment it is opened, so written must be set before the
  // notebook loads.
  FileResult<std::unique_ptr<File>> OpenForReading(const std::string& path, ReadSharing sharing) override {
    FileResult<std::unique_ptr<File>> opened = ForwardingFileAccess::OpenForReading(path, sharing);
    if (!opened.ok()) return opened;
    std::unique_ptr<File> file = std::make_unique<TimedFile>(std::move(opened.value()), written);
    return file;
  }
  FileTime written = 0;

 private:
  // Owns the real file and forwards every call to it except LastWriteTime.
  class TimedFile final : public File {
   public:
    TimedFile(std::unique_ptr<File> real, FileTime time) : real_(std::move(real)), time_(time) {}
    FileResult<std::size_t> Read(std::uint64_t offset, void* buffer, std::size_t size) override {
      return real_->Read(offset, buffer, size);
    }
    FileStatus Write(const void* data, std::size_t size) override { return real_->Write(data, size); }
    FileStatus Flush() override { return real_->Flush(); }
    FileStatus Close() override { return real_->Close(); }
    FileResult<std::uint64_t> Size() override { return real_->Size(); }
    FileResult<FileTime> LastWriteTime() override { return time_; }
    FileResult<FileIdentity> Identity() override { return real_->Identity(); }

   private:
    std::unique_ptr<File> real_;
    FileTime time_;
  };
};

TEST(MissedAtStart, TheGapStartsAtTheFilesLastWrite) {
  SetNativeDiskSerial("LOCAL-DISK");
  constexpr FileTime kTwoHoursAgo = 133545672000000000;
  struct Case {
    const char* what;
    FileTime written;
    bool knownLocally;
    std::vector<std::string> log;
  };
  for (const Case& c : std::vector<Case>{
           {"two hours ago", kTwoHoursAgo, true, {"missed ended an hour ago"}},
           {"a time of zero is no time", 0, true, {}},
           {"a time that has no local time", kTwoHoursAgo, false, {}},
       }) {
    SCOPED_TRACE(c.what);
    MemoryFiles memory;
    TimedFiles files(memory);
    // Set before Load opens the events file, since each opened file copies the value then.
    files.written = c.written;
    ScriptedUserInterface ui;
    FakeClock clock;
    clock.now = LocalTime{2024, 3, 5, 12, 0, 30};
    EventList stored;
    stored.Append(MakeEvent("ended an hour ago", {2024, 3, 5, 8, 0}, {2024, 3, 5, 11, 0}, kWholePeriod));
    stored.Append(MakeEvent("ended three hours ago", {2024, 3, 5, 8, 0}, {2024, 3, 5, 9, 0}, kWholePeriod));
    // The file is stamped with the same serial that SetNativeDiskSerial set above.
    memory.files[kEventsFile] = EncodeEventsFile(StampOfSerial("LOCAL-DISK"), stored);

    View view;
    Notebook notebook(files, ui, clock, view);
    FileTime seen = 0;
    // The converter records the file time it is given. It returns 10:00:12, or no time for the
    // last case, which leaves no gap.
    notebook.Load([&](FileTime time) -> std::optional<LocalTime> {
      seen = time;
      if (!c.knownLocally) return std::nullopt;
      return LocalTime{2024, 3, 5, 10, 0, 12};
    });
    // For the zero case seen stays unchecked, so the test holds whether or not Load passes 0 to
    // the converter.
    if (c.written != 0) {
      EXPECT_EQ(seen, c.written);
    }
    // The gap runs from 10:00 to 12:00, so only the event that ended at 11:00 is listed; the one
    // that ended at 9:00 ended before it.
    notebook.MissedScan();
    EXPECT_EQ(view.TakeLog(), c.log);
    // Once seen, the gap is closed: the first scan lists nothing again.
    clock.now.second = 40;
    notebook.ReminderScan(ScanTrigger::Request);
    EXPECT_EQ(view.TakeLog(), (std::vector<std::string>{}));
  }
  // Reset at the end, as the fixture's destructor does for the other tests.
  SetNativeDiskSerial("");
}

}  // namespace
}  // namespace folvane
