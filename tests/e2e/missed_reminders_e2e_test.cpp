#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "notebook/events_file.h"
#include "resources/resource_ids.h"
#include "system/owner_stamp.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/remote_controls.h"
#include "tests/support/fake_clock.h"

namespace folvane::e2e {
namespace {

constexpr std::int64_t kHour = 36000000000;  // in FILETIME units

// The local time this many hours from now, to the minute.
EventTime HoursFromNow(int hours) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  FILETIME time;
  SystemTimeToFileTime(&now, &time);
  ULARGE_INTEGER value{};
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  value.QuadPart = static_cast<ULONGLONG>(static_cast<std::int64_t>(value.QuadPart) + hours * kHour);
  time.dwLowDateTime = value.LowPart;
  time.dwHighDateTime = value.HighPart;
  SYSTEMTIME then;
  FileTimeToSystemTime(&time, &then);
  return EventTime{then.wYear, then.wMonth, then.wDay, then.wHour, then.wMinute};
}

std::unique_ptr<NoteEvent> EventOf(const std::string& name, EventTime start, EventTime end, std::uint32_t interval) {
  auto event = std::make_unique<NoteEvent>();
  FakeClock clock;
  AssignEvent(*event, name, "about " + name, start, end, kWholePeriod, interval, 0, clock);
  return event;
}

std::filesystem::path WriteEvents(const ScratchProgramFolder& folder, EventList& events) {
  std::filesystem::create_directories(folder.Data());
  std::filesystem::path file = folder.Data() / L"Events.dat";
  std::ofstream(file, std::ios::binary) << EncodeEventsFile(MakeOwnerStamp(), events);
  return file;
}

// The notebook's file is written at every end of the program: written two hours ago,
// it says the program has not run since. What ended in those two hours shows in one
// window at start; what ended before the program stopped does not.
TEST(MissedReminders, AtStartOneWindowListsWhatEndedSinceTheLastRun) {
  ScratchProgramFolder folder(L"missed-at-start");
  EventList events;
  events.Append(EventOf("ended an hour ago", HoursFromNow(-3), HoursFromNow(-1), 60000));
  events.Append(EventOf("ended three hours ago", HoursFromNow(-5), HoursFromNow(-3), 60000));
  std::filesystem::path file = WriteEvents(folder, events);
  std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));

  RunningProgram program(folder.Program(), L"", folder.Path());
  HWND main = AcceptAgreementForMainWindow(program);
  ASSERT_NE(main, nullptr);
  HWND missed = WaitForDialogTitled(program.Id(), L"错过的提醒");
  ASSERT_NE(missed, nullptr);
  HWND list = GetDlgItem(missed, IDL_MISSED);
  std::vector<std::vector<std::wstring>> rows = ListViewRows(list, 3);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], L"ended an hour ago");
  EXPECT_EQ(rows[0][2].substr(0, 5), L"1 小时 ");
  EXPECT_EQ(ItemText(missed, IDE_MISSED_CONTENT), L"about ended an hour ago");
  Press(missed, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(missed); }));
  // Neither event is due: no popup follows, and the window does not come again.
  EXPECT_EQ(WaitForDialogTitled(program.Id(), L"错过的提醒", std::chrono::seconds(12)), nullptr);
  EXPECT_TRUE(CloseAndQuit(program.Id(), main));
  EXPECT_TRUE(program.WaitForExit());
}

// The reminder timer ticks every 10 seconds from the window's set-up, before the
// agreement shows: a resume right after that asks for a scan at once, and its popup
// comes long before the first tick could have brought it.
TEST(MissedReminders, AResumeFromSleepScansAtOnce) {
  ScratchProgramFolder folder(L"missed-resume");
  EventList events;
  events.Append(EventOf("after resume", HoursFromNow(-1), HoursFromNow(2), 60000));
  WriteEvents(folder, events);
  RunningProgram program(folder.Program(), L"", folder.Path());
  HWND agreement = WaitForDialogTitled(program.Id(), L"Dialog");
  ASSERT_NE(agreement, nullptr);
  HWND main = FindMainWindow(program.Id());
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  HWND popup = WaitForDialogTitled(program.Id(), L"after resume", std::chrono::seconds(5));
  ASSERT_NE(popup, nullptr) << "no scan on the resume";
  Press(popup, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(popup); }));
  Press(agreement, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(main) != FALSE; }));
  EXPECT_TRUE(CloseAndQuit(program.Id(), main));
  EXPECT_TRUE(program.WaitForExit());
}

}  // namespace
}  // namespace folvane::e2e
