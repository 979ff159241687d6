#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "notebook/events_file.h"
#include "resources/resource_ids.h"
#include "system/owner_stamp.h"
#include "tests/e2e/container_file.h"
#include "tests/e2e/driver.h"
#include "tests/support/fake_clock.h"

namespace folvane::e2e {
namespace {

// The reminder timer ticks every 10 seconds from the window's set-up, which ends when
// the agreement has been accepted: the first popup comes within this time of it.
constexpr Duration kFirstScan = 12s;

// An event due the whole of today, every minute, with remind on.
std::unique_ptr<NoteEvent> DueToday(const std::string& name, const std::string& content) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  EventTime start{now.wYear, now.wMonth, now.wDay, 0, 0};
  EventTime end{now.wYear, now.wMonth, now.wDay, 23, 59};
  auto event = std::make_unique<NoteEvent>();
  FakeClock clock;
  AssignEvent(*event, name, content, start, end, kWholePeriod, 60000, 0, clock);
  return event;
}

void WriteEvents(const ScratchProgramFolder& folder, EventList& events) {
  std::filesystem::create_directories(folder.Data());
  std::ofstream(folder.Data() / L"Events.dat", std::ios::binary) << EncodeEventsFile(MakeOwnerStamp(), events);
}

DecodedEvents ReadEvents(const ScratchProgramFolder& folder) {
  FakeClock clock;
  return DecodeEventsFile(ReadBytes(folder.Data() / L"Events.dat"), MakeOwnerStamp(), clock);
}

// Makes an event of this name through the notebook and closes it: the closing saves the
// notebook, and its scan reminds of the new event at once. The popup, or null.
HWND MakeEventInNotebook(DWORD processId, HWND main, const std::wstring& name) {
  Press(main, IDB_NOTEBOOK);
  HWND notebook = WaitForDialogTitled(processId, L"记事本");
  if (!notebook) return nullptr;
  Press(notebook, IDB_NEW_EVENT);
  HWND editor = WaitForDialogTitled(processId, L"记事提醒");
  if (!editor) return nullptr;
  SetItemText(editor, IDE_EVENT_NAME, name);
  Press(editor, IDOK);
  if (!WaitUntil([&] { return !IsWindow(editor); })) return nullptr;
  Press(notebook, IDCANCEL);
  return WaitForDialogTitled(processId, name, 5s);
}

// Two due events come one after the other, in the notebook's order, above every other
// window; "不再提醒" on the second is stored when the scan ends, and the notebook is
// written again when the program ends.
TEST(Reminders, DueEventsPopUpInOrderAndStopRemindIsStored) {
  ScratchProgramFolder folder(L"reminders");
  EventList events;
  events.Append(DueToday(Cp936(L"牙医"), Cp936(L"下午三点")));
  events.Append(DueToday("second", "the other one"));
  WriteEvents(folder, events);

  RunningProgram program(folder.Program(), L"", folder.Path());
  HWND main = AcceptAgreementForMainWindow(program);
  ASSERT_NE(main, nullptr);

  HWND first = WaitForDialogTitled(program.Id(), L"牙医", kFirstScan);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetWindowLongW(first, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
  EXPECT_EQ(ItemText(first, IDE_NOTE_CONTENT), L"下午三点");
  EXPECT_EQ(WaitForDialogTitled(program.Id(), L"second", 1s), nullptr) << "one popup at a time";
  Press(first, IDOK);

  HWND second = WaitForDialogTitled(program.Id(), L"second", 5s);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetWindowLongW(second, GWL_EXSTYLE) & WS_EX_TOPMOST, WS_EX_TOPMOST);
  EXPECT_EQ(ItemText(second, IDE_NOTE_CONTENT), L"the other one");
  Press(second, IDCANCEL);

  ASSERT_TRUE(WaitUntil([&] {
    DecodedEvents saved = ReadEvents(folder);
    return saved.events.size() == 2 && !saved.events[1]->remind;
  }));
  DecodedEvents saved = ReadEvents(folder);
  EXPECT_EQ(saved.verdict, DecodedEvents::Verdict::Readable);
  EXPECT_TRUE(saved.events[0]->remind);
  EXPECT_EQ(saved.events[0]->name, Cp936(L"牙医"));

  std::filesystem::remove(folder.Data() / L"Events.dat");
  PostMessageW(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(Answer(program.Id(), Wide("是否允许程序在后台运行以提示日程消息？"), IDNO));
  ASSERT_TRUE(Answer(program.Id(),
                     Wide("程序将完全退出，您将不能接收到日程提醒的消息，如果您需要提醒功能，请重新启动软件。"), IDOK));
  ASSERT_TRUE(program.WaitForExit());
  DecodedEvents atEnd = ReadEvents(folder);
  ASSERT_EQ(atEnd.events.size(), 2u);
  EXPECT_FALSE(atEnd.events[1]->remind);
}

// In the background the reminders go on: the popup comes with the window hidden.
TEST(Reminders, PopUpWhileTheWindowIsHidden) {
  ScratchProgramFolder folder(L"reminders-hidden");
  EventList events;
  events.Append(DueToday("hidden", ""));
  WriteEvents(folder, events);
  RunningProgram program(folder.Program(), L"-min", folder.Path());
  HWND agreement = WaitForDialogTitled(program.Id(), L"Dialog");
  ASSERT_NE(agreement, nullptr);
  Press(agreement, IDOK);
  HWND popup = WaitForDialogTitled(program.Id(), L"hidden", kFirstScan);
  ASSERT_NE(popup, nullptr);
  HWND main = FindMainWindow(program.Id());
  ASSERT_NE(main, nullptr);
  EXPECT_FALSE(IsWindowVisible(main));
  Press(popup, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(popup); }));
  PostMessageW(main, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
  ASSERT_TRUE(Answer(program.Id(), Wide("你确定要完全退出么？这将使您无法收到事件提醒！"), IDYES));
  EXPECT_TRUE(program.WaitForExit());
}

// An event made through the notebook is written when the notebook closes, and the scan
// that follows reminds of it at once: the editor's event starts now.
TEST(Reminders, ANewEventIsSavedWhenTheNotebookClosesAndRemindedAtOnce) {
  ScratchProgramFolder folder(L"reminders-new");
  RunningProgram program(folder.Program(), L"", folder.Path());
  HWND main = AcceptAgreementForMainWindow(program);
  ASSERT_NE(main, nullptr);
  HWND popup = MakeEventInNotebook(program.Id(), main, L"dentist");
  ASSERT_NE(popup, nullptr);
  DecodedEvents saved = ReadEvents(folder);
  ASSERT_EQ(saved.events.size(), 1u);
  EXPECT_EQ(saved.events[0]->name, "dentist");
  Press(popup, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(popup); }));
  EXPECT_TRUE(CloseAndQuit(program.Id(), main));
  EXPECT_TRUE(program.WaitForExit());
}

// Reminders are not stored, so the first scan reminds of a due event however long its
// interval: here longer than the machine can have been up.
TEST(Reminders, TheFirstScanRemindsOfADueEventWhateverItsInterval) {
  ScratchProgramFolder folder(L"reminders-first-scan");
  EventList events;
  NoteEvent& event = events.Append(DueToday("longest interval", ""));
  event.interval = 0xFFFFFFFFu;
  WriteEvents(folder, events);
  RunningProgram program(folder.Program(), L"", folder.Path());
  HWND main = AcceptAgreementForMainWindow(program);
  ASSERT_NE(main, nullptr);
  HWND popup = WaitForDialogTitled(program.Id(), L"longest interval", kFirstScan);
  ASSERT_NE(popup, nullptr) << "no popup at the first scan";
  Press(popup, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(popup); }));
  EXPECT_TRUE(CloseAndQuit(program.Id(), main));
  EXPECT_TRUE(program.WaitForExit());
}

// Another machine's notebook is not shown, and the first event made in its place goes to
// a new notebook: the old file is kept byte for byte under the name the message gave.
TEST(Reminders, EventsMadeAfterAForeignNotebookGoToANewOneBesideIt) {
  ScratchProgramFolder folder(L"reminders-foreign-new");
  EventList theirs;
  theirs.Append(DueToday("theirs", ""));
  const std::string foreign = EncodeEventsFile(StampOfSerial("ANOTHER-DISK"), theirs);
  std::filesystem::create_directories(folder.Data());
  std::ofstream(folder.Data() / L"Events.dat", std::ios::binary) << foreign;

  RunningProgram program(folder.Program(), L"", folder.Path());
  ASSERT_TRUE(AnswerTakeOver(program.Id(), IDNO));
  ASSERT_TRUE(Answer(program.Id(),
                     Wide("记事本数据非本机用户所有，请检查权限！\r\n"
                          "更改将存入新的记事本，原文件将改名保留为：\r\nData/Events.dat.refused"),
                     IDOK))
      << ShownMessageBoxes(program.Id());
  HWND main = AcceptAgreementForMainWindow(program);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(ReadBytes(folder.Data() / L"Events.dat"), foreign);

  HWND popup = MakeEventInNotebook(program.Id(), main, L"ours");
  ASSERT_NE(popup, nullptr);
  Press(popup, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(popup); }));
  EXPECT_TRUE(CloseAndQuit(program.Id(), main));
  EXPECT_TRUE(program.WaitForExit());

  EXPECT_EQ(ReadBytes(folder.Data() / L"Events.dat.refused"), foreign);
  DecodedEvents saved = ReadEvents(folder);
  EXPECT_EQ(saved.verdict, DecodedEvents::Verdict::Readable);
  ASSERT_EQ(saved.events.size(), 1u);
  EXPECT_EQ(saved.events[0]->name, "ours");
}

// Another machine's notebook stays in place while no event is made; a file of another
// format is moved aside, not deleted. Both are told before the agreement.
TEST(Reminders, ForeignAndDamagedFilesAreKept) {
  EventList theirs;
  theirs.Append(DueToday("theirs", ""));
  const std::string foreign = EncodeEventsFile(StampOfSerial("ANOTHER-DISK"), theirs);
  struct Case {
    const wchar_t* folder;
    std::string bytes;
    const char* message;
    const wchar_t* keptAs;
  };
  for (const Case& c : {Case{L"reminders-foreign", foreign,
                             "记事本数据非本机用户所有，请检查权限！\r\n"
                             "更改将存入新的记事本，原文件将改名保留为：\r\nData/Events.dat.refused",
                             L"Events.dat"},
                        Case{L"reminders-damaged", "not a notebook", "记事本数据损坏，该功能可能无法正常使用！",
                             L"Events.dat.damaged"}}) {
    SCOPED_TRACE(c.message);
    ScratchProgramFolder folder(c.folder);
    std::filesystem::create_directories(folder.Data());
    std::ofstream(folder.Data() / L"Events.dat", std::ios::binary) << c.bytes;
    RunningProgram program(folder.Program(), L"", folder.Path());
    if (c.bytes == foreign) {
      ASSERT_TRUE(AnswerTakeOver(program.Id(), IDNO));
    }
    ASSERT_TRUE(Answer(program.Id(), Wide(c.message), IDOK));
    HWND main = AcceptAgreementForMainWindow(program);
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(CloseAndQuit(program.Id(), main));
    EXPECT_TRUE(program.WaitForExit());
    EXPECT_EQ(ReadBytes(folder.Data() / c.keptAs), c.bytes);
    EXPECT_FALSE(std::filesystem::exists(folder.Data() / L"Events.dat.refused"));
  }
}

}  // namespace
}  // namespace folvane::e2e
