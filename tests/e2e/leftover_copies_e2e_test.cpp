#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "resources/resource_ids.h"
#include "tests/e2e/archive_session.h"
#include "tests/e2e/container_file.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/remote_controls.h"

namespace folvane::e2e {
namespace {

const std::wstring kQuitQuestion = Wide("你确定要完全退出么？这将使您无法收到事件提醒！");
const std::wstring kOfferNotesA = Wide("上次退出时条目“notes”中的文件“a.txt”已被修改但尚未保存，是否保存到条目中？");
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

// The next start asks after the agreement, before the main window shows; Yes stores.
void RestartAndAcceptTheOffer(const ScratchProgramFolder& folder) {
  RunningProgram program(folder.Program(), L"", folder.Path());
  HWND agreement = WaitForDialogTitled(program.Id(), L"Dialog");
  ASSERT_NE(agreement, nullptr);
  Press(agreement, IDOK);
  EXPECT_TRUE(Answer(program.Id(), kOfferNotesA, IDYES)) << ShownMessageBoxes(program.Id());
  HWND main = WaitForWindowTitled(program.Id(), L"Vantrelle");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(ShownMessageBoxes(program.Id()), L"no message box") << "one question for one copy";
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

}  // namespace
}  // namespace folvane::e2e
