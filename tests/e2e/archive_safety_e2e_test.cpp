#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/e2e/archive_session.h"
#include "tests/e2e/container_file.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/remote_controls.h"
#include "tests/support/wine_trash.h"

namespace folvane::e2e {
namespace {

const std::uint64_t kWritten = UtcTime(2011, 3, 5, 14, 7, 9);

// The save dialog's own question before it lets an existing file be chosen: the only
// Yes/No box that a save dialog of the program shows.
HWND WaitForOverwriteQuestion(DWORD processId) {
  return WaitForWindow(processId, [](HWND window) {
    return ClassOf(window) == L"#32770" && GetDlgItem(window, IDYES) && GetDlgItem(window, IDNO);
  });
}

// Types the target into the save dialog of the command and answers the dialog's
// overwrite question; false when a step did not come.
bool ChooseExistingTarget(ArchiveSession& session, const std::filesystem::path& typed, int answer) {
  HWND dialog = WaitForFileDialog(session.Id());
  if (!dialog) return false;
  ChooseInFileDialog(dialog, typed.wstring());
  HWND question = WaitForOverwriteQuestion(session.Id());
  if (!question) return false;
  Press(question, answer);
  return WaitUntil([&] { return !IsWindow(question); });
}

// An export creates its target anew, which empties the file it names. Typed as the
// entry's own container in any spelling, the target is refused once the dialog has let
// it through, and the container stays byte for byte; another entry's container is
// asked about by the dialog itself, because the extension is the dialog's to add.
TEST(ArchiveSafety, ExportsNeverWriteOverTheContainerTheyRead) {
  ScratchProgramFolder folder(L"archive-safety-export");
  std::filesystem::create_directories(folder.Data());
  const std::filesystem::path container = folder.Data() / L"x.dpg";
  const std::filesystem::path other = folder.Data() / L"other.dpg";
  WriteBytes(container, ContainerBytes(kZeroStamp, {MakeStoredFile("a.txt", "first file", kWritten),
                                                    MakeStoredFile("b.bin", BinaryBytes(3000), kWritten)}));
  WriteBytes(other, ContainerBytes(kZeroStamp, {MakeStoredFile("c.txt", "other entry", kWritten)}));
  const std::string containerBytes = ReadBytes(container);
  const std::string otherBytes = ReadBytes(other);
  const std::wstring refusal = Wide("目标文件就是当前条目自身，不能导出到这里，请另选文件名！");

  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  session.Search(L"x");
  ASSERT_TRUE(Becomes([&] { return session.FileRows().size(); }, std::size_t{2}));

  // The entry's name without extension, and in other letter case with it.
  for (const std::filesystem::path& typed : {folder.Data() / L"x", folder.Path() / L"data" / L"X.DPG"}) {
    SCOPED_TRACE(typed.wstring());
    session.Press(IDB_EXPORT_ENTRY);
    ASSERT_TRUE(ChooseExistingTarget(session, typed, IDYES)) << ShownMessageBoxes(session.Id());
    EXPECT_TRUE(Answer(session.Id(), refusal, IDOK)) << ShownMessageBoxes(session.Id());
    EXPECT_TRUE(session.Settle());
    EXPECT_TRUE(ReadBytes(container) == containerBytes);
  }

  // Another entry's name: the dialog asks, and No keeps it open until it is cancelled.
  session.Press(IDB_EXPORT_ENTRY);
  ASSERT_TRUE(ChooseExistingTarget(session, folder.Data() / L"other", IDNO)) << ShownMessageBoxes(session.Id());
  HWND dialog = WaitForFileDialog(session.Id());
  ASSERT_NE(dialog, nullptr);
  Press(dialog, IDCANCEL);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  EXPECT_TRUE(session.Settle());
  EXPECT_TRUE(ReadBytes(other) == otherBytes);

  // One stored file onto the container it comes from.
  SelectListViewRow(session.FileList(), 0);
  session.Press(IDB_EXPORT_FILE);
  ASSERT_TRUE(ChooseExistingTarget(session, container, IDYES)) << ShownMessageBoxes(session.Id());
  EXPECT_TRUE(Answer(session.Id(), refusal, IDOK)) << ShownMessageBoxes(session.Id());
  EXPECT_TRUE(session.Settle());
  EXPECT_TRUE(ReadBytes(container) == containerBytes);
  EXPECT_TRUE(Becomes([&] { return session.FileRows().size(); }, std::size_t{2}));
  EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box");
}

// "...dpg" is the entry "..", made outside the program. It is listed and opens, but its
// copies would land in Tmp\..\, beside the program: nothing is written, and it says why.
TEST(ArchiveSafety, AnEntryNamedDotDotOpensNothingOutsideTmp) {
  ScratchProgramFolder folder(L"archive-safety-dots");
  std::filesystem::create_directories(folder.Data());
  const std::filesystem::path container = folder.Data() / L"...dpg";
  WriteBytes(container, ContainerBytes(kZeroStamp, {MakeStoredFile("version.txt", "not a program file", kWritten)}));
  const std::string containerBytes = ReadBytes(container);

  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  session.Search(L"..");
  ASSERT_TRUE(Becomes([&] { return session.Entries(); }, std::vector<std::wstring>{L".."}));
  ASSERT_TRUE(Becomes([&] { return session.FileRows().size(); }, std::size_t{1})) << ShownMessageBoxes(session.Id());

  ActivateListViewRow(session.FileList(), 0);
  EXPECT_TRUE(Answer(session.Id(), Wide("名称“..”不能用作文件名或文件夹名，无法打开该文件！"), IDOK))
      << ShownMessageBoxes(session.Id());
  EXPECT_TRUE(session.Settle());

  EXPECT_FALSE(std::filesystem::exists(folder.Path() / L"version.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / L"Tmp" / L"version.txt"));
  EXPECT_TRUE(ReadBytes(container) == containerBytes);
  // Nothing was recorded as opened, so typing is not refused.
  session.Search(L".");
  EXPECT_TRUE(Becomes([&] { return session.Entries(); }, std::vector<std::wstring>{L".."}));
  EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box");
}

// The Data folder gone while the program runs: the new entry's container cannot be made,
// and one box says so, with the system's reason.
TEST(ArchiveSafety, ANewEntryThatCannotBeCreatedShowsOneBox) {
  ScratchProgramFolder folder(L"archive-safety-create");
  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(std::filesystem::remove(folder.Data()));

  ASSERT_TRUE(session.CreateEntry(L"fresh"));
  const std::wstring fixed = Wide("创建失败，请确认磁盘空间足够，或更换名称后再试！") + L"\r\n";
  HWND box = WaitForWindow(session.Id(), [&](HWND window) {
    return ClassOf(window) == L"#32770" && MessageBoxText(window).rfind(fixed, 0) == 0;
  });
  ASSERT_NE(box, nullptr) << ShownMessageBoxes(session.Id());
  EXPECT_GT(MessageBoxText(box).size(), fixed.size()) << "the system's reason follows";
  Press(box, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
  EXPECT_TRUE(session.Settle());
  EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box");
  EXPECT_FALSE(std::filesystem::exists(folder.Data()));
}

// A container whose name holds a character that code page 936 lacks is listed with "?"
// in its place. Typing opens the first match at every keystroke; the entry is reported
// the first time only, and its file is neither read nor replaced.
TEST(ArchiveSafety, AnEntryWhoseNameCannotBeSpelledIsListedAndReportedOnce) {
  ScratchProgramFolder folder(L"archive-safety-spelling");
  std::filesystem::create_directories(folder.Data());
  const std::filesystem::path container = folder.Data() / L"caf\x0E01.dpg";
  WriteBytes(container, ContainerBytes(kZeroStamp, {MakeStoredFile("a.txt", "kept", kWritten)}));
  const std::string containerBytes = ReadBytes(container);

  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  session.Search(L"caf");
  EXPECT_TRUE(Answer(session.Id(),
                     Wide("条目文件名中含有本程序不能识别的字符，无法使用该条目，请在Data文件夹中为它改名！"), IDOK))
      << ShownMessageBoxes(session.Id());
  EXPECT_TRUE(Becomes([&] { return session.Entries(); }, std::vector<std::wstring>{L"caf?"}));
  session.Search(L"ca");
  EXPECT_TRUE(session.Settle());
  EXPECT_TRUE(Becomes([&] { return session.SearchText(); }, std::wstring(L"ca")));
  EXPECT_TRUE(session.Settle());
  EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box");
  EXPECT_TRUE(session.FileRows().empty());
  EXPECT_TRUE(ReadBytes(container) == containerBytes);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Data()), std::filesystem::directory_iterator()),
            1);
}

// A container that another program holds is not the bin's refusal: the user is told to
// close that program, is never asked to delete it for good, and it stays. Once it is let
// go, the bin takes it. A second name that a delete cut short left alone comes back as
// its entry at the start.
TEST(ArchiveSafety, AContainerInUseIsNeitherRecycledNorOfferedForDeletingForGood) {
  ScratchProgramFolder folder(L"archive-safety-in-use");
  std::filesystem::create_directories(folder.Data());
  const std::filesystem::path container = folder.Data() / L"held.dpg";
  WriteBytes(container, ContainerBytes(kZeroStamp, {MakeStoredFile("a.txt", "held file", kWritten)}));
  WriteBytes(folder.Data() / L"back.dpg.recycling",
             ContainerBytes(kZeroStamp, {MakeStoredFile("b.txt", "came back", kWritten)}));
  const std::string containerBytes = ReadBytes(container);
  ClearFromTrash(L"held.dpg");

  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  EXPECT_TRUE(Becomes([&] { return session.Entries(); }, std::vector<std::wstring>{L"back", L"held"}));
  EXPECT_FALSE(std::filesystem::exists(folder.Data() / L"back.dpg.recycling"));

  session.Search(L"held");
  ASSERT_TRUE(Becomes([&] { return session.FileRows().size(); }, std::size_t{1}));
  HANDLE held = CreateFileW(container.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  session.Press(IDB_DELETE_ENTRY);
  EXPECT_TRUE(Answer(session.Id(), Wide("确定要删除held么？"), IDYES)) << ShownMessageBoxes(session.Id());
  EXPECT_TRUE(Answer(session.Id(), Wide("条目“held”正在被其他程序使用，无法删除。请关闭使用它的程序后再试。"), IDOK))
      << ShownMessageBoxes(session.Id());
  EXPECT_TRUE(session.Settle());
  EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box");
  CloseHandle(held);
  EXPECT_TRUE(ReadBytes(container) == containerBytes);
  EXPECT_EQ(session.Entries(), std::vector<std::wstring>{L"held"});
  std::vector<std::wstring> names;
  for (const auto& item : std::filesystem::directory_iterator(folder.Data())) names.push_back(item.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"back.dpg", L"held.dpg"})) << "no second name is left";

  session.Press(IDB_DELETE_ENTRY);
  EXPECT_TRUE(Answer(session.Id(), Wide("确定要删除held么？"), IDYES)) << ShownMessageBoxes(session.Id());
  EXPECT_TRUE(Becomes([&] { return session.Entries().size(); }, std::size_t{0}));
  EXPECT_FALSE(std::filesystem::exists(container));
  EXPECT_TRUE(ReadBytes(std::filesystem::path(TrashFilesFolder()) / L"held.dpg") == containerBytes);
  ClearFromTrash(L"held.dpg");
}

}  // namespace
}  // namespace folvane::e2e
