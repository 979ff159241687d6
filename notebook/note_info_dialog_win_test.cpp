/*
 * Drives the reminder popup through scripted steps that run against the live dialog window. It
 * checks the caption, the content, the topmost style, the focus, the button texts and the snooze
 * list, and that each way of closing maps to its ReminderAnswer. A popup with a destroyed owner
 * must come back as NotShown. The embedded sound is checked as a plain PCM wave header. A full
 * Reminders scan with real popups shows two due events one after the other and records each
 * answer.
 */
#include "notebook/note_info_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "system/codepage.h"
#include "system/win32/wide_text.h"
#include "tests/support/dialog_script.h"
#include "tests/support/fake_clock.h"
#include "tests/support/memory_files.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

// Picks the snooze length at index in the popup's list, as the user would.
void ChooseSnooze(HWND popup, int index) {
  // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE a real
  // pick would send is posted by hand.
  HWND list = GetDlgItem(popup, IDL_SNOOZE_LENGTH);
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageW(popup, WM_COMMAND, MAKEWPARAM(IDL_SNOOZE_LENGTH, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

TEST(NoteInfo, ShowsTheEventTopmostAndAnswersByItsButtons) {
  struct Case {
    const char* what;
    std::function<void(HWND)> close;
    ReminderAnswer answer;
  };
  // The snooze list indexes follow the order the popup adds them: 0 is 5 minutes, 1 is 10, 2 is 30
  // and 3 is one hour. The last case shows that a chosen length is ignored unless 稍后提醒 ends the
  // popup.
  const std::vector<Case> cases = {
      {"确定", [](HWND popup) { Click(popup, IDOK); }, ReminderAnswer::Again},
      {"不再提醒", [](HWND popup) { Click(popup, IDCANCEL); }, ReminderAnswer::StopRemind},
      {"Esc", [](HWND popup) { PostMessageW(GetDlgItem(popup, IDOK), WM_KEYDOWN, VK_ESCAPE, 0); },
       ReminderAnswer::StopRemind},
      {"the close box", [](HWND popup) { PostMessageW(popup, WM_CLOSE, 0, 0); }, ReminderAnswer::StopRemind},
      {"稍后提醒 as it comes", [](HWND popup) { Click(popup, IDB_SNOOZE); }, ReminderAnswer::Snooze5Minutes},
      {"稍后提醒 for 10 分钟",
       [](HWND popup) {
         ChooseSnooze(popup, 1);
         Click(popup, IDB_SNOOZE);
       },
       ReminderAnswer::Snooze10Minutes},
      {"稍后提醒 for 1 小时",
       [](HWND popup) {
         ChooseSnooze(popup, 3);
         Click(popup, IDB_SNOOZE);
       },
       ReminderAnswer::Snooze1Hour},
      {"a length chosen, then 确定",
       [](HWND popup) {
         ChooseSnooze(popup, 2);
         Click(popup, IDOK);
       },
       ReminderAnswer::Again},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DialogScript script;
    // The step captures the case by reference. It must close the popup itself, otherwise Ask below
    // never returns.
    script.Then([&](HWND popup) {
      EXPECT_EQ(TextOf(popup), Widen(Cp936("牙医")));
      EXPECT_EQ(TextOf(GetDlgItem(popup, IDE_NOTE_CONTENT)), L"two o'clock\r\nbring the card");
      EXPECT_TRUE(GetWindowLongW(popup, GWL_EXSTYLE) & WS_EX_TOPMOST);
      EXPECT_EQ(GetFocus(), GetDlgItem(popup, IDOK));
      EXPECT_EQ(TextOf(GetDlgItem(popup, IDCANCEL)), Widen(Cp936("不再提醒")));
      EXPECT_EQ(TextOf(GetDlgItem(popup, IDB_SNOOZE)), Widen(Cp936("稍后提醒")));
      HWND lengths = GetDlgItem(popup, IDL_SNOOZE_LENGTH);
      std::vector<std::wstring> items;
      for (int i = 0; i < SendMessageW(lengths, CB_GETCOUNT, 0, 0); ++i) {
        wchar_t text[32] = {};
        SendMessageW(lengths, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
      }
      EXPECT_EQ(items, (std::vector<std::wstring>{Widen(Cp936("5 分钟")), Widen(Cp936("10 分钟")),
                                                  Widen(Cp936("30 分钟")), Widen(Cp936("1 小时"))}));
      // The list starts on index 0, the five-minute snooze that Ask returns when no other length
      // is chosen.
      EXPECT_EQ(SendMessageW(lengths, CB_GETCURSEL, 0, 0), 0);
      c.close(popup);
    });
    NoteInfo popup(Cp936("牙医"), "two o'clock\r\nbring the card");
    EXPECT_EQ(popup.Ask(nullptr), c.answer);
  }
}

// A popup that cannot be made is no answer from the user: the owner here is a window
// that is gone.
TEST(NoteInfo, APopupThatCannotBeMadeIsNotShown) {
  // The handle is destroyed at once, so creating the dialog with it as owner fails and Run takes
  // Ask's default branch.
  HWND gone = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(gone, nullptr);
  DestroyWindow(gone);
  EXPECT_EQ(NoteInfo("name", "content").Ask(gone), ReminderAnswer::NotShown);
}

TEST(NoteInfo, TheReminderSoundIsAWaveOfOneAndAHalfSeconds) {
  HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_REMINDER_SOUND), L"WAVE");
  ASSERT_NE(found, nullptr);
  DWORD size = SizeofResource(nullptr, found);
  ASSERT_GE(size, 44u);
  const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, found)));
  // The wave header fields are little-endian, so they are assembled byte by byte instead of being
  // cast from the buffer.
  auto u16 = [&](int at) { return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8); };
  auto u32 = [&](int at) { return static_cast<unsigned>(u16(at) | u16(at + 2) << 16); };
  EXPECT_EQ(std::memcmp(bytes, "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(bytes + 8, "WAVEfmt ", 8), 0);
  EXPECT_EQ(u16(20), 1u);      // PCM
  EXPECT_EQ(u16(22), 2u);      // channels
  EXPECT_EQ(u32(24), 11025u);  // samples per second
  EXPECT_EQ(u16(34), 16u);     // bits
  EXPECT_EQ(std::memcmp(bytes + 36, "data", 4), 0);
  // The data size is 1.5 s of stereo 16-bit frames at 11025 Hz, 4 bytes each. 11025 * 3 / 2 =
  // 16537 frames in integer arithmetic, times 4 gives 66148 bytes.
  EXPECT_EQ(u32(40), 11025u * 3 / 2 * 4);
  // The resource is the 44-byte header followed only by the data, with no other chunks.
  EXPECT_EQ(size, 44 + u32(40));
}

// The scan with the real popups and sound; the icon is not there yet.
class PopupView final : public ReminderView {
 public:
  void PlayReminderSound() override { folvane::PlayReminderSound(); }
  ReminderAnswer ShowNoteInfo(const std::string& name, const std::string& content) override {
    // Each popup is modal with no owner, so the scan waits on each answer before it goes on.
    return NoteInfo(name, content).Ask(nullptr);
  }
  void SetTrayTooltip(const std::string& text) override { tooltip = text; }
  void ClearTrayBalloon() override {}
  void ModifyTrayIcon(TrayRecord) override {}
  void ShowMissedReminders(const std::vector<MissedReminder>&) override {}
  std::string tooltip;
};

TEST(NoteInfo, AScanShowsItsPopupsOneAfterTheOtherInListOrder) {
  MemoryFiles files;
  ScriptedUserInterface ui;
  FakeClock clock;
  clock.now = LocalTime{2024, 3, 5, 12, 0, 0};
  clock.ticks = 500000;
  EventsStore store(files, ui, clock);
  EventList events;
  for (const char* name : {"A", "B"}) {
    auto event = std::make_unique<NoteEvent>();
    // Both events are due at 12:00 with a one-minute interval. Their id offsets are 0 and 1, taken
    // from the list's count before each append.
    AssignEvent(*event, name, std::string("about ") + name, {2024, 3, 5, 11, 0}, {2024, 3, 5, 13, 0}, kWholePeriod,
                60000, static_cast<std::uint32_t>(events.Count()), clock);
    events.Append(std::move(event));
  }
  PopupView view;
  Reminders reminders(events, store, clock, view);
  std::vector<std::wstring> captions;
  DialogScript script;
  // The scripted steps run in the order they were added: the first popup is answered with 确定, the
  // second with 不再提醒.
  script.Then([&](HWND popup) {
    captions.push_back(TextOf(popup));
    Click(popup, IDOK);
  });
  script.Then([&](HWND popup) {
    captions.push_back(TextOf(popup));
    Click(popup, IDCANCEL);
  });
  reminders.ReminderScan(ScanTrigger::Request);
  EXPECT_EQ(captions, (std::vector<std::wstring>{L"A", L"B"}));
  // Each reminded name is added to the tooltip after a CRLF, in list order.
  EXPECT_EQ(view.tooltip, "\r\nA\r\nB");
  EXPECT_TRUE(events.At(0).remind);
  // 确定 keeps A reminding and 不再提醒 turns B off. The scan then wrote the events file, which did not
  // exist before.
  EXPECT_FALSE(events.At(1).remind);
  EXPECT_EQ(reminders.PendingReminders(), 1);
  EXPECT_EQ(files.files.count(kEventsFile), 1u);
}

}  // namespace
}  // namespace folvane
