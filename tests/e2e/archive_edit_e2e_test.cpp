/*
 * Drives the program end to end around editing a stored file through a copy in Tmp. A scratch
 * container holds a.txt and keep.bin; opening a.txt from the file list must write the copy and
 * make the shell start an editor. While the copy is out, a search is refused. After an edit saved
 * in the editor, save-changes answered Yes must store the new bytes and the copy's write time,
 * leave keep.bin alone and write a new stamp. A reopen must overwrite leftovers in Tmp, and a
 * later change answered No must leave the container as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/e2e/archive_session.h"
#include "tests/e2e/container_file.h"
#include "tests/e2e/driver.h"
#include "tests/e2e/remote_controls.h"

namespace folvane::e2e {
namespace {

// Wine's notepad is what the shell starts for a .txt copy.
HWND WaitForEditorOf(const std::wstring& fileName) {
  // Matching on the title text as well as the class keeps an editor already open on some other
  // file from being taken.
  return WaitForAnyWindow([&](HWND window) {
    return ClassOf(window) == L"Notepad" && TextOf(window).find(fileName) != std::wstring::npos;
  });
}

// Closes the editor windows that a test leaves open when it stops early.
class Editors {
 public:
  // Posts WM_CLOSE without waiting, so an early ASSERT return does not hang; IsWindow skips
  // handles that Close already ended or that were null.
  ~Editors() {
    for (HWND window : windows_) {
      if (IsWindow(window)) PostMessageW(window, WM_CLOSE, 0, 0);
    }
  }
  // Returns its argument so the wait and the registration fit in one expression; a null result is
  // stored too and is harmless in the destructor.
  HWND Add(HWND window) {
    windows_.push_back(window);
    return window;
  }
  // False when the window still exists after WaitUntil gives up.
  static bool Close(HWND window) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    return WaitUntil([&] { return !IsWindow(window); });
  }

 private:
  std::vector<HWND> windows_;
};

// Appends a line in the editor and saves, as a person would with the keyboard.
void AppendAndSave(HWND editor, const std::wstring& line) {
  HWND edit = FindWindowExW(editor, nullptr, L"Edit", nullptr);
  DWORD_PTR length = 0;
  // SMTO_ABORTIFHUNG with 2000 ms keeps a hung editor from blocking the test forever.
  SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length);
  DWORD_PTR result = 0;
  // An empty selection at the end (12..12 for "first line\r\n") makes EM_REPLACESEL insert after
  // the text instead of replacing it.
  SendMessageTimeoutW(edit, EM_SETSEL, length, length, SMTO_ABORTIFHUNG, 2000, &result);
  SendMessageTimeoutW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()), SMTO_ABORTIFHUNG, 2000,
                      &result);
  constexpr WPARAM kSave = 0x102;
  // Posted, so this returns before the save is done; callers wait on the copy's write time.
  PostMessageW(editor, WM_COMMAND, kSave, 0);
}

// Index of the first row whose first column equals name, or -1; at(0) throws on a row with no
// columns.
int RowOf(const Rows& rows, const std::wstring& name) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].at(0) == name) return static_cast<int>(i);
  }
  return -1;
}

// A stored file is edited in its own application through a copy; "保存文件更改" asks
// about the changed copy and takes it back only when the user says yes.
TEST(ArchiveEdit, ChangedCopyIsTakenBackOnYesAndLeftOutOnNo) {
  ScratchProgramFolder folder(L"archive-edit");
  const std::uint64_t storedTime = UtcTime(2011, 3, 5, 14, 7, 9);
  const std::string firstText = "first line\r\n";
  const StoredFile other = MakeStoredFile("keep.bin", BinaryBytes(300), storedTime);
  const std::filesystem::path container = folder.Data() / L"notes.dpg";
  WriteBytes(container, ContainerBytes(kZeroStamp, {MakeStoredFile("a.txt", firstText, storedTime), other}));
  const std::filesystem::path copy = folder.Path() / L"Tmp" / L"notes" / L"a.txt";
  const std::wstring guard = Wide("请先关闭打开的文件并点击“保存文件更改”！");
  const std::wstring question = Wide("文件 a.txt 在外部被修改，是否更新？");
  Editors editors;

  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  session.Search(L"notes");
  // One row per stored file: a.txt and keep.bin.
  ASSERT_TRUE(Becomes([&] { return session.FileRows().size(); }, std::size_t{2}));

  ActivateListViewRow(session.FileList(), RowOf(session.FileRows(), L"a.txt"));
  EXPECT_TRUE(WaitUntil([&] { return ReadBytes(copy) == firstText && LastWriteTime(copy) == storedTime; }))
      << "the copy holds the stored bytes and time";
  HWND editor = editors.Add(WaitForEditorOf(L"a.txt"));
  ASSERT_NE(editor, nullptr) << "the shell opened no editor; " << ShownMessageBoxes(session.Id());

  // While a copy is out, typing is refused and the list stays as it was.
  session.Search(L"x");
  // The refusal box must appear; afterwards the field keeps "x" while the list and rows still show
  // "notes".
  EXPECT_TRUE(Answer(session.Id(), guard, IDOK)) << ShownMessageBoxes(session.Id());
  EXPECT_EQ(session.SearchText(), L"x");
  EXPECT_EQ(session.Entries(), std::vector<std::wstring>{L"notes"});
  EXPECT_EQ(session.FileRows().size(), 2u);

  AppendAndSave(editor, L"second line\r\n");
  // The file time changing is the only sign that the posted save ran.
  ASSERT_TRUE(WaitUntil([&] { return LastWriteTime(copy) != storedTime; })) << "the editor did not save";
  EXPECT_TRUE(Editors::Close(editor));
  const std::string edited = ReadBytes(copy);
  const std::uint64_t editedTime = LastWriteTime(copy);
  // Position 0 proves the line was appended after the original text.
  ASSERT_EQ(edited.find(firstText), 0u);
  ASSERT_NE(edited.find("second line"), std::string::npos);

  session.Press(IDB_SAVE_CHANGES);
  EXPECT_TRUE(Answer(session.Id(), question, IDYES)) << ShownMessageBoxes(session.Id());
  EXPECT_TRUE(session.Settle());
  const Container taken = ReadContainer(container);
  ASSERT_NE(taken.Find("a.txt"), nullptr);
  EXPECT_TRUE(taken.Find("a.txt")->data == edited);
  EXPECT_EQ(taken.Find("a.txt")->size, edited.size());
  // The stored time comes from the copy on disk, not from the moment of saving.
  EXPECT_EQ(taken.Find("a.txt")->writeTime, editedTime) << "the copy's own time is stored";
  ASSERT_NE(taken.Find("keep.bin"), nullptr);
  EXPECT_TRUE(taken.Find("keep.bin")->data == other.data);
  EXPECT_EQ(taken.Find("keep.bin")->writeTime, storedTime);
  EXPECT_NE(taken.stamp, kZeroStamp) << "a save writes this machine's stamp";
  EXPECT_TRUE(Becomes(
      [&] {
        Rows rows = session.FileRows();
        int row = RowOf(rows, L"a.txt");
        // An empty string while a.txt is missing keeps Becomes polling instead of indexing row -1.
        return row < 0 ? std::wstring() : rows[row].at(2);
      },
      FileListTime(editedTime)));

  // The guard is off again; opening again writes a fresh copy over what is left in Tmp.
  session.Search(L"notes");
  EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box");
  // A leftover with other bytes shows that the next open writes a fresh copy.
  WriteBytes(copy, "left over");
  ActivateListViewRow(session.FileList(), RowOf(session.FileRows(), L"a.txt"));
  EXPECT_TRUE(WaitUntil([&] { return ReadBytes(copy) == edited && LastWriteTime(copy) == editedTime; }));
  editor = editors.Add(WaitForEditorOf(L"a.txt"));
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(Editors::Close(editor));

  // Changed from outside this time, and the user declines.
  WriteBytes(copy, "changed outside\r\n");
  // Bytes and time both now differ from what the container holds.
  ASSERT_TRUE(SetLastWriteTime(copy, UtcTime(2020, 1, 2, 3, 4, 5)));
  session.Press(IDB_SAVE_CHANGES);
  EXPECT_TRUE(Answer(session.Id(), question, IDNO)) << ShownMessageBoxes(session.Id());
  EXPECT_TRUE(session.Settle());
  const Container kept = ReadContainer(container);
  ASSERT_NE(kept.Find("a.txt"), nullptr);
  // After No, the bytes and time from the Yes round are still stored.
  EXPECT_TRUE(kept.Find("a.txt")->data == edited);
  EXPECT_EQ(kept.Find("a.txt")->writeTime, editedTime);
  ASSERT_NE(kept.Find("keep.bin"), nullptr);
  EXPECT_TRUE(kept.Find("keep.bin")->data == other.data);

  session.Search(L"note");
  EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box") << "whatever the answer, the guard is off";
  EXPECT_EQ(session.Entries(), std::vector<std::wstring>{L"notes"});
}

}  // namespace
}  // namespace folvane::e2e
