/*
 * Drives the event editor through scripted clicks, choices and pastes, then checks what its lists
 * show and what reaches the event after OK or Cancel. The fixture fixes the clock, so every
 * default selection, year range and confirmed id can be predicted. Choose sends the
 * selection-change notification itself, because only that makes the dialog refill its day lists,
 * as a user's pick would. Messages are recorded by the scripted interface and read back as UTF-8,
 * so one OK can be checked for exactly the one message it raised.
 */
#include "notebook/event_view_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

// CB_GETCURSEL gives -1 when nothing is selected, which is what the tests expect for values that
// have no item in a list.
int Selection(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0)); }
int Count(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0)); }

std::wstring ItemText(HWND dialog, int id, int index) {
  // 64 wide characters is enough for the short numbers and interval labels that these lists hold.
  wchar_t text[64] = {};
  SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
  return text;
}

std::wstring SelectedText(HWND dialog, int id) {
  int index = Selection(dialog, id);
  // A negative index would make CB_GETLBTEXT fail, so "no selection" becomes an empty string
  // instead.
  return index < 0 ? L"" : ItemText(dialog, id, index);
}

// Picks an item as the user does: the list tells its dialog that the selection changed.
void Choose(HWND dialog, int id, const std::wstring& text) {
  HWND list = GetDlgItem(dialog, id);
  LRESULT index =
      SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  // The ASSERT only leaves Choose, and the streamed text names the item that the list lacks.
  ASSERT_GE(index, 0) << text;
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // CB_SETCURSEL notifies nobody, so without this message the dialog would never refill its day
  // list.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

// Year, month, day, hour and minute of the start or the end.
void ChooseTime(HWND dialog, bool start, int year, int month, int day, int hour, int minute) {
  const int ids[2][5] = {{IDL_START_YEAR, IDL_START_MONTH, IDL_START_DAY, IDL_START_HOUR, IDL_START_MINUTE},
                         {IDL_END_YEAR, IDL_END_MONTH, IDL_END_DAY, IDL_END_HOUR, IDL_END_MINUTE}};
  // Row 0 holds the start controls and row 1 the end controls, in the same order as values.
  const int* group = ids[start ? 0 : 1];
  int values[5] = {year, month, day, hour, minute};
  // to_wstring gives unpadded digits, matching the list items: hour 8 is the item "8", not "08".
  for (int i = 0; i < 5; ++i) Choose(dialog, group[i], std::to_wstring(values[i]));
}

void Type(HWND dialog, int id, const std::string& cp936) { SetDlgItemTextW(dialog, id, Widen(cp936).c_str()); }

// Replaces the field's text as a paste does; a multi-line field reports no change for
// a text that is set.
void Paste(HWND dialog, int id, const std::string& cp936) {
  // Selecting everything first makes the replacement cover the whole text, so the field's length
  // check sees the pasted length.
  SendDlgItemMessageW(dialog, id, EM_SETSEL, 0, -1);
  SendDlgItemMessageW(dialog, id, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(Widen(cp936).c_str()));
}

class EventViewTest : public testing::Test {
 protected:
  // The fixed moment sets the default year, month, day, hour and minute that the first test
  // checks.
  EventViewTest() { clock_.now = LocalTime{2024, 3, 5, 8, 7, 9}; }

  NoteEvent NewEvent() {
    NoteEvent event;
    EventTime now = EventTimeOf(clock_.now);
    // 60000 ms is the one-minute interval, the first item of the interval list.
    AssignEvent(event, "", "", now, now, kWholePeriod, 60000, 0, clock_);
    return event;
  }

  INT_PTR Run(NoteEvent& event) {
    EventView view(event, ui_, clock_);
    // The result is the button that closed the dialog, compared against IDOK or IDCANCEL.
    return view.Run(nullptr);
  }

  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& shown : ui_.shown) texts.push_back(Utf8FromCp936(shown.text));
    return texts;
  }

  FakeClock clock_;
  ScriptedUserInterface ui_;
  DialogScript script_;
};

TEST_F(EventViewTest, ANewEventOpensWithItsListsAndNeedsOnlyAName) {
  NoteEvent event = NewEvent();
  script_.Then([&](HWND dialog) {
    EXPECT_EQ(TextOf(dialog), Widen(Cp936("记事提醒")));
    ASSERT_EQ(Count(dialog, IDL_INTERVAL), 5);
    EXPECT_EQ(ItemText(dialog, IDL_INTERVAL, 0), Widen(Cp936("1分钟")));
    EXPECT_EQ(ItemText(dialog, IDL_INTERVAL, 4), Widen(Cp936("30分钟")));
    EXPECT_EQ(Selection(dialog, IDL_INTERVAL), 0);
    for (int id : {IDL_START_YEAR, IDL_END_YEAR}) {
      // The year lists start ten years before the clock's year: 2099 - 2014 + 1 = 86 items.
      ASSERT_EQ(Count(dialog, id), 2099 - 2014 + 1);
      EXPECT_EQ(ItemText(dialog, id, 0), L"2014");
      EXPECT_EQ(ItemText(dialog, id, Count(dialog, id) - 1), L"2099");
      EXPECT_EQ(SelectedText(dialog, id), L"2024");
    }
    EXPECT_EQ(Count(dialog, IDL_START_MONTH), 12);
    EXPECT_EQ(SelectedText(dialog, IDL_START_MONTH), L"3");
    EXPECT_EQ(Count(dialog, IDL_START_DAY), 31);
    EXPECT_EQ(SelectedText(dialog, IDL_START_DAY), L"5");
    EXPECT_EQ(Count(dialog, IDL_END_HOUR), 24);
    // Hours start at 0, so item 8 is "8".
    EXPECT_EQ(ItemText(dialog, IDL_END_HOUR, 8), L"8");
    EXPECT_EQ(SelectedText(dialog, IDL_END_HOUR), L"8");
    EXPECT_EQ(Count(dialog, IDL_END_MINUTE), 60);
    EXPECT_EQ(SelectedText(dialog, IDL_END_MINUTE), L"7");
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDB_REMIND), BST_CHECKED);

    // An OK that fails a check shows its message and leaves the dialog open for the next step.
    Click(dialog, IDOK);
    EXPECT_EQ(Shown(), std::vector<std::string>{"必须输入名称！"});
    Type(dialog, IDE_EVENT_NAME, Cp936("会议"));
    Type(dialog, IDE_EVENT_CONTENT, "line one\r\nline two");
    // The seconds change between the two OKs, so the id shows that it is taken at the confirming
    // OK.
    clock_.now.second = 40;
    Click(dialog, IDOK);
  });
  ASSERT_EQ(Run(event), IDOK);
  EXPECT_EQ(ui_.shown.size(), 1u);
  EXPECT_EQ(event.name, Cp936("会议"));
  EXPECT_EQ(event.content, "line one\r\nline two");
  EXPECT_EQ(MinuteKey(event.start), 202403050807u);
  EXPECT_EQ(MinuteKey(event.end), 202403050807u);
  EXPECT_EQ(event.interval, 60000u);
  EXPECT_TRUE(event.remind);
  // The id is the 14-digit number of year to second, cut to its low 32 bits.
  EXPECT_EQ(event.id, static_cast<std::uint32_t>(20240305080740ull));
}

TEST_F(EventViewTest, TheChecksOfOkComeInOrderAndLeaveTheEventUntouched) {
  NoteEvent event = NewEvent();
  event.name = "kept";
  event.repeatMode = kWeekdays;
  const NoteEvent before = event;
  script_.Then([&](HWND dialog) {
    struct Case {
      const char* what;
      std::function<void()> input;
      const char* message;
    };
    const std::vector<Case> cases = {
        {"no name",
         [&] {
           Type(dialog, IDE_EVENT_NAME, "");
           // The end lies before the start here, but the missing name is reported first.
           ChooseTime(dialog, true, 2024, 2, 1, 10, 0);
           ChooseTime(dialog, false, 2024, 1, 31, 9, 0);
         },
         "必须输入名称！"},
        {"end date earlier", [&] { Type(dialog, IDE_EVENT_NAME, "n"); }, "结束日期早于开始日期！"},
        {"end time earlier on the same day",
         [&] {
           ChooseTime(dialog, true, 2024, 3, 5, 10, 0);
           ChooseTime(dialog, false, 2024, 3, 5, 9, 59);
         },
         "结束时间早于开始时间！"},
        {"a month changed: the day must be picked again", [&] { Choose(dialog, IDL_END_MONTH, L"4"); }, "日期不完整！"},
        {"no name comes before an incomplete date", [&] { Type(dialog, IDE_EVENT_NAME, ""); }, "必须输入名称！"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      c.input();
      // Clearing before each OK makes each case see only its own message.
      ui_.shown.clear();
      Click(dialog, IDOK);
      EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
    }
    Click(dialog, IDCANCEL);
  });
  ASSERT_EQ(Run(event), IDCANCEL);
  EXPECT_EQ(event.name, before.name);
  EXPECT_EQ(MinuteKey(event.start), MinuteKey(before.start));
  EXPECT_EQ(MinuteKey(event.end), MinuteKey(before.end));
  // Cancel keeps the weekday mode, which a confirmed OK would turn into kWholePeriod.
  EXPECT_EQ(event.repeatMode, kWeekdays);
  EXPECT_EQ(event.id, before.id);
}

TEST_F(EventViewTest, TheDayListFollowsTheMonthAndTheLeapYears) {
  NoteEvent event = NewEvent();
  script_.Then([&](HWND dialog) {
    Choose(dialog, IDL_START_YEAR, L"2028");
    Choose(dialog, IDL_START_MONTH, L"2");
    // 2028 is a leap year, so February gets 29 days, and the refill drops the previous selection.
    EXPECT_EQ(Count(dialog, IDL_START_DAY), 29);
    EXPECT_EQ(Selection(dialog, IDL_START_DAY), -1);
    Choose(dialog, IDL_START_DAY, L"29");
    // February of 2027 has 28 days, so the chosen 29 has no item left and the selection clears.
    Choose(dialog, IDL_START_YEAR, L"2027");
    EXPECT_EQ(Count(dialog, IDL_START_DAY), 28);
    EXPECT_EQ(Selection(dialog, IDL_START_DAY), -1);
    Choose(dialog, IDL_START_YEAR, L"2099");
    Choose(dialog, IDL_START_MONTH, L"4");
    EXPECT_EQ(Count(dialog, IDL_START_DAY), 30);
    // The end group has its own day list.
    EXPECT_EQ(Count(dialog, IDL_END_DAY), 31);
    EXPECT_EQ(SelectedText(dialog, IDL_END_DAY), L"5");
    Choose(dialog, IDL_END_MONTH, L"2");
    // The end year is still the clock's 2024, a leap year.
    EXPECT_EQ(Count(dialog, IDL_END_DAY), 29);  // 2024
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(Run(event), IDCANCEL);
}

TEST_F(EventViewTest, StoredValuesOutsideTheListsOpenWithoutASelection) {
  NoteEvent event = NewEvent();
  event.name = "old";
  // 2013 lies below the first year item and 13 has no month item, so neither gets selected.
  event.start = {2013, 13, 31, 8, 0};  // more than ten years back, no such month
  event.end = {2024, 2, 30, 23, 59};   // no such day
  event.interval = 2700000;
  event.remind = false;
  script_.Then([&](HWND dialog) {
    // 2700000 ms is 45 minutes, longer than every listed interval, so the first item is shown.
    EXPECT_EQ(Selection(dialog, IDL_INTERVAL), 0);
    EXPECT_EQ(Selection(dialog, IDL_START_YEAR), -1);
    EXPECT_EQ(Selection(dialog, IDL_START_MONTH), -1);
    // With no month selected, the start's day list is not filled at all.
    EXPECT_EQ(Count(dialog, IDL_START_DAY), 0);
    // February of 2024 gives 29 items, none of them the stored 30.
    EXPECT_EQ(Count(dialog, IDL_END_DAY), 29);
    EXPECT_EQ(Selection(dialog, IDL_END_DAY), -1);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDB_REMIND), BST_UNCHECKED);
    Click(dialog, IDOK);
    EXPECT_EQ(Shown(), std::vector<std::string>{"日期不完整！"});
    Choose(dialog, IDL_START_YEAR, L"2024");
    Choose(dialog, IDL_START_MONTH, L"1");
    Choose(dialog, IDL_START_DAY, L"31");
    Choose(dialog, IDL_END_DAY, L"1");
    Click(dialog, IDOK);
  });
  ASSERT_EQ(Run(event), IDOK);
  EXPECT_EQ(MinuteKey(event.start), 202401310800u);
  EXPECT_EQ(MinuteKey(event.end), 202402012359u);
  // 45 minutes is not on the list: confirmed unchanged it becomes one minute.
  EXPECT_EQ(event.interval, 60000u);
  EXPECT_FALSE(event.remind);
}

TEST_F(EventViewTest, IntervalsChooseTheNextLongerItemAndModesBecomeWholePeriod) {
  NoteEvent event = NewEvent();
  event.name = "n";
  // 120000 ms is two minutes, between items; the next longer item, five minutes, is selected and
  // saved as 300000.
  event.interval = 120000;
  event.repeatMode = kWeekdays;
  script_.Then([&](HWND dialog) {
    EXPECT_EQ(SelectedText(dialog, IDL_INTERVAL), Widen(Cp936("5分钟")));
    CheckDlgButton(dialog, IDB_REMIND, BST_UNCHECKED);
    Click(dialog, IDOK);
  });
  ASSERT_EQ(Run(event), IDOK);
  EXPECT_EQ(event.interval, 300000u);
  EXPECT_EQ(event.repeatMode, kWholePeriod);
  EXPECT_FALSE(event.remind);
}

TEST_F(EventViewTest, LongTextsAreCutWithOneMessage) {
  NoteEvent event = NewEvent();
  script_.Then([&](HWND dialog) {
    // The name keeps at most 255 characters and the cut raises a single message.
    Paste(dialog, IDE_EVENT_NAME, std::string(300, 'x'));
    EXPECT_EQ(Shown(), std::vector<std::string>{"字数过多！"});
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDE_EVENT_NAME)), std::wstring(255, L'x'));
    // A cut through a double-byte character keeps the whole characters before it.
    std::string wide = "aa";
    // Two bytes of "aa" plus 127 two-byte characters make 256 bytes; a cut at 255 would split the
    // last one, so 254 bytes remain.
    for (int i = 0; i < 127; ++i) wide += Cp936("字");
    Paste(dialog, IDE_EVENT_NAME, wide);
    EXPECT_EQ(ui_.shown.size(), 2u);
    EXPECT_EQ(Narrow(TextOf(GetDlgItem(dialog, IDE_EVENT_NAME))), wide.substr(0, 254));
    Paste(dialog, IDE_EVENT_CONTENT, std::string(1100, 'c'));
    EXPECT_EQ(ui_.shown.size(), 3u);
    // The content keeps at most 1023 characters.
    EXPECT_EQ(TextOf(GetDlgItem(dialog, IDE_EVENT_CONTENT)).size(), 1023u);
    // Text exactly at the limit is not cut and raises no message.
    Paste(dialog, IDE_EVENT_CONTENT, std::string(1023, 'c'));
    EXPECT_EQ(ui_.shown.size(), 3u);
    Click(dialog, IDOK);
  });
  ASSERT_EQ(Run(event), IDOK);
  EXPECT_EQ(event.content, std::string(1023, 'c'));
}

}  // namespace
}  // namespace folvane
