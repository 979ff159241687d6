#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "resources/resource_ids.h"
#include "tests/e2e/archive_session.h"
#include "tests/e2e/container_file.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/remote_controls.h"
#include "tests/support/folder_link.h"

namespace folvane::e2e {
namespace {

const std::wstring kQuitQuestion = Wide("你确定要完全退出么？这将使您无法收到事件提醒！");
const std::wstring kQuitting =
    Wide("程序将完全退出，您将不能接收到日程提醒的消息，如果您需要提醒功能，请重新启动软件。");
const std::string kFirstText = "first line\r\n";
const std::string kEditedText = "first line\r\nedited before the program ended\r\n";

// An entry "notes" whose a.txt the user opens from the file list and edits; the editor
// (Wine's notepad) is closed again and the edit written to the copy from outside, with
// a time of its own. Returns the copy's path.
class EditedCopy {
 public:
  explicit EditedCopy(const ScratchProgramFolder& folder)
      : container_(folder.Data() / L"notes.dpg"), copy_(folder.Path() / L"Tmp" / L"notes" / L"a.txt") {
    WriteBytes(container_, ContainerBytes(kZeroStamp, {MakeStoredFile("a.txt", kFirstText, kStoredTime),
                                                       MakeStoredFile("keep.bin", BinaryBytes(300), kStoredTime)}));
  }

  void Make(ArchiveSession& session) {
    session.Search(L"notes");
    ASSERT_TRUE(Becomes([&] { return session.FileRows().size(); }, std::size_t{2}));
    ActivateListViewRow(session.FileList(), session.FileRows().at(0).at(0) == L"a.txt" ? 0 : 1);
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(copy_) == kFirstText && LastWriteTime(copy_) == kStoredTime; }));
    HWND editor = WaitForAnyWindow([](HWND window) {
      return ClassOf(window) == L"Notepad" && TextOf(window).find(L"a.txt") != std::wstring::npos;
    });
    ASSERT_NE(editor, nullptr) << "the shell opened no editor; " << ShownMessageBoxes(session.Id());
    PostMessageW(editor, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(editor); }));
    WriteBytes(copy_, kEditedText);
    ASSERT_TRUE(SetLastWriteTime(copy_, kEditedTime));
  }

  // After the next start: the edit is in the container with its own time, beside the
  // other file, and its copy has gone from Tmp.
  void ExpectStored() const {
    const Container stored = ReadContainer(container_);
    ASSERT_NE(stored.Find("a.txt"), nullptr);
    EXPECT_TRUE(stored.Find("a.txt")->data == kEditedText);
    EXPECT_EQ(stored.Find("a.txt")->writeTime, kEditedTime);
    ASSERT_NE(stored.Find("keep.bin"), nullptr);
    EXPECT_TRUE(stored.Find("keep.bin")->data == BinaryBytes(300));
    EXPECT_FALSE(std::filesystem::exists(copy_));
  }

  // The program ended without taking the edit in: the copy waits in Tmp.
  void ExpectWaiting() const {
    EXPECT_EQ(ReadBytes(copy_), kEditedText);
    EXPECT_EQ(ReadContainer(container_).Find("a.txt")->data, kFirstText);
  }

 private:
  static constexpr std::uint64_t kStoredTime = 129438076290000000ull;
  static constexpr std::uint64_t kEditedTime = 132223104000000000ull;
  std::filesystem::path container_;
  std::filesystem::path copy_;
};

bool Ended(DWORD processId) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (!process) return true;
  bool ended = WaitForSingleObject(process, static_cast<DWORD>(kPatience.count())) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// The next start shows the window of left copies after the agreement, before the main
// window shows; its first choice for a changed copy of an entry that is there is to
// save it.
void RestartAndAcceptTheOffer(const ScratchProgramFolder& folder) {
  RunningProgram program(folder.Program(), L"", folder.Path());
  HWND offer = AgreeAndWaitForLeftCopies(program);
  ASSERT_NE(offer, nullptr) << ShownMessageBoxes(program.Id());
  EXPECT_EQ(ShownMessageBoxes(program.Id()), L"no message box") << "one window, no question box";
  Press(offer, IDOK);
  HWND main = WaitForWindowTitled(program.Id(), L"Vantrelle");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(ShownMessageBoxes(program.Id()), L"no message box");
  PostMessageW(main, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
  EXPECT_TRUE(Answer(program.Id(), kQuitQuestion, IDYES));
  EXPECT_TRUE(program.WaitForExit());
}

// The icon menu's quit ends the program with the copy still out; the next start offers
// the edit back.
TEST(LeftoverCopies, AnEditLeftByTheMenuQuitIsOfferedAtTheNextStart) {
  ScratchProgramFolder folder(L"leftover-quit");
  EditedCopy edit(folder);
  {
    ArchiveSession session(folder);
    ASSERT_TRUE(session.Started());
    edit.Make(session);
    PostMessageW(session.Main(), WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
    ASSERT_TRUE(Answer(session.Id(), kQuitQuestion, IDYES));
    ASSERT_TRUE(Ended(session.Id()));
  }
  edit.ExpectWaiting();
  RestartAndAcceptTheOffer(folder);
  edit.ExpectStored();
}

// The end of the Windows session: the program agrees, saves the notebook and may then be
// ended at once, as Windows does; the edit waits in Tmp for the next start.
TEST(LeftoverCopies, AnEditLeftByTheSessionEndIsOfferedAtTheNextStart) {
  ScratchProgramFolder folder(L"leftover-session-end");
  EditedCopy edit(folder);
  const std::filesystem::path events = folder.Data() / L"Events.dat";
  {
    ArchiveSession session(folder);
    ASSERT_TRUE(session.Started());
    edit.Make(session);
    ASSERT_FALSE(std::filesystem::exists(events)) << "nothing has saved the notebook yet";

    DWORD_PTR answer = 0;
    ASSERT_TRUE(
        SendMessageTimeoutW(session.Main(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer));
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
    ASSERT_TRUE(
        SendMessageTimeoutW(session.Main(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, &answer));
    EXPECT_TRUE(std::filesystem::exists(events)) << "written before the session end returned";
    EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box");

    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, session.Id());
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(TerminateProcess(process, 1));
    EXPECT_EQ(WaitForSingleObject(process, static_cast<DWORD>(kPatience.count())), WAIT_OBJECT_0);
    CloseHandle(process);
  }
  EXPECT_EQ(ReadBytes(events).substr(0, 4), "EVE_");
  edit.ExpectWaiting();
  RestartAndAcceptTheOffer(folder);
  edit.ExpectStored();
}

// Two copies left changed; in the window the first row starts selected, and its choice
// is set to 不保存 while the other keeps 保存: one goes in, the other is deleted, and Tmp
// is gone once the main window shows.
TEST(LeftoverCopies, TheWindowSavesOneCopyAndNotTheOther) {
  ScratchProgramFolder folder(L"leftover-window");
  constexpr std::uint64_t kStoredTime = 129438076290000000ull;
  constexpr std::uint64_t kEditedTime = 132223104000000000ull;
  const std::filesystem::path container = folder.Data() / L"notes.dpg";
  WriteBytes(container, ContainerBytes(kZeroStamp, {MakeStoredFile("a.txt", "stored a", kStoredTime),
                                                    MakeStoredFile("b.txt", "stored b", kStoredTime)}));
  const std::filesystem::path copies = folder.Path() / L"Tmp" / L"notes";
  std::filesystem::create_directories(copies);
  WriteBytes(copies / L"a.txt", "edited a");
  WriteBytes(copies / L"b.txt", "edited b");
  ASSERT_TRUE(SetLastWriteTime(copies / L"a.txt", kEditedTime));
  ASSERT_TRUE(SetLastWriteTime(copies / L"b.txt", kEditedTime + 1));

  RunningProgram program(folder.Program(), L"", folder.Path());
  HWND offer = AgreeAndWaitForLeftCopies(program);
  ASSERT_NE(offer, nullptr) << ShownMessageBoxes(program.Id());
  Press(offer, IDB_LEFT_DISCARD);
  Press(offer, IDOK);
  HWND main = WaitForWindowTitled(program.Id(), L"Vantrelle");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(ShownMessageBoxes(program.Id()), L"no message box");

  const Container stored = ReadContainer(container);
  ASSERT_NE(stored.Find("a.txt"), nullptr);
  EXPECT_TRUE(stored.Find("a.txt")->data == "stored a");
  ASSERT_NE(stored.Find("b.txt"), nullptr);
  EXPECT_TRUE(stored.Find("b.txt")->data == "edited b");
  EXPECT_EQ(stored.Find("b.txt")->writeTime, kEditedTime + 1);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / L"Tmp"));
  PostMessageW(main, WM_COMMAND, IDM_EXIT_COMPLETELY, 0);
  EXPECT_TRUE(Answer(program.Id(), kQuitQuestion, IDYES));
  EXPECT_TRUE(program.WaitForExit());
}

// Tmp\notes is a link to a folder elsewhere that holds a.txt, newer than the entry's
// own: the start offers nothing from it, and neither closing the window nor 完全退出
// deletes what it leads to. A junction on Windows; under Wine, whose file systems take
// no reparse points, a Unix symbolic link, which Wine lists as a reparse point.
TEST(LeftoverCopies, ALinkInTmpKeepsWhatItLeadsToThroughCloseAndQuit) {
  enum class Way { CloseTheWindow, ExitCompletely };
  for (Way way : {Way::CloseTheWindow, Way::ExitCompletely}) {
    SCOPED_TRACE(way == Way::CloseTheWindow ? "closing the window" : "完全退出");
    ScratchProgramFolder folder(way == Way::CloseTheWindow ? L"link-close" : L"link-quit");
    WriteBytes(folder.Data() / L"notes.dpg",
               ContainerBytes(kZeroStamp, {MakeStoredFile("a.txt", "stored", 129438076290000000ull)}));
    const std::filesystem::path elsewhere = folder.Path() / L"elsewhere";
    std::filesystem::create_directories(elsewhere);
    WriteBytes(elsewhere / L"a.txt", "not a copy");
    WriteBytes(elsewhere / L"other.txt", "not ours either");
    std::filesystem::create_directories(folder.Path() / L"Tmp");
    ASSERT_TRUE(MakeFolderLink((folder.Path() / L"Tmp" / L"notes").wstring(), elsewhere.wstring()));
    ASSERT_EQ(ReadBytes(folder.Path() / L"Tmp" / L"notes" / L"a.txt"), "not a copy") << "the link leads there";
    {
      ArchiveSession session(folder);
      ASSERT_TRUE(session.Started()) << "no offer window came first";
      EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box");
      if (way == Way::CloseTheWindow) {
        ASSERT_TRUE(CloseAndQuit(session.Id(), session.Main()));
      } else {
        session.Press(IDB_EXIT_COMPLETELY);
        ASSERT_TRUE(Answer(session.Id(), kQuitting, IDOK));
      }
      ASSERT_TRUE(Ended(session.Id()));
    }
    EXPECT_EQ(ReadBytes(elsewhere / L"a.txt"), "not a copy");
    EXPECT_EQ(ReadBytes(elsewhere / L"other.txt"), "not ours either");
    EXPECT_TRUE(ReadContainer(folder.Data() / L"notes.dpg").Find("a.txt")->data == "stored");
    const std::filesystem::path link = folder.Path() / L"Tmp" / L"notes";
    // Wine's links stay where they are; the next run's folder starts empty.
    if (GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) {
      EXPECT_TRUE(RemoveFolderLink(link.wstring()));
    }
  }
}

}  // namespace
}  // namespace folvane::e2e
