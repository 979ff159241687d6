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

std::string StoredBytes(const std::filesystem::path& container, const std::string& name) {
  const Container read = ReadContainer(container);
  const StoredFile* file = read.Find(name);
  return file ? file->data : "<not stored>";
}

// The window of versions that a command of the main window opens, with its rows of
// `columns` columns.
HWND OpenHistory(const ArchiveSession& session, int command) {
  PostMessageW(session.Main(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
  return WaitForDialogTitled(session.Id(), Wide("历史版本"));
}

Rows VersionRows(HWND history, int columns) { return ListViewRows(GetDlgItem(history, IDL_VERSIONS), columns); }

int RowWith(const Rows& rows, int column, const std::wstring& text) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i][static_cast<std::size_t>(column)] == text) return static_cast<int>(i);
  }
  return -1;
}

void Close(HWND history) {
  Press(history, IDCANCEL);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(history); }));
}

// A file overwritten by a second import keeps its first bytes in the history: its
// versions are two rows, and "恢复" of the older one puts the first bytes back into the
// entry. Removed, the file is still in the entry's history, from where it comes back.
TEST(VersionHistory, AnOverwrittenAndARemovedFileComeBack) {
  ScratchProgramFolder folder(L"version-history");
  std::filesystem::create_directories(folder.Data());
  const std::filesystem::path container = folder.Data() / L"notes.dpg";
  const std::filesystem::path first = folder.Path() / L"first";
  const std::filesystem::path second = folder.Path() / L"second";
  std::filesystem::create_directories(first);
  std::filesystem::create_directories(second);
  WriteBytes(first / L"a.txt", "the first bytes");
  WriteBytes(second / L"a.txt", "the second, longer bytes");

  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  ASSERT_TRUE(session.CreateEntry(L"notes")) << ShownMessageBoxes(session.Id());
  ASSERT_TRUE(session.ImportFiles(first, {L"a.txt"})) << ShownMessageBoxes(session.Id());
  ASSERT_TRUE(Becomes([&] { return session.FileRows().size(); }, std::size_t{1})) << ShownMessageBoxes(session.Id());
  ASSERT_TRUE(session.ImportFiles(second, {L"a.txt"})) << ShownMessageBoxes(session.Id());
  ASSERT_TRUE(Answer(session.Id(), Wide("文件 a.txt 已经存在，是否覆盖？"), IDYES)) << ShownMessageBoxes(session.Id());
  ASSERT_TRUE(session.Settle());
  ASSERT_EQ(StoredBytes(container, "a.txt"), "the second, longer bytes");

  SelectListViewRow(session.FileList(), 0);
  HWND history = OpenHistory(session, IDM_FILE_HISTORY);
  ASSERT_NE(history, nullptr) << ShownMessageBoxes(session.Id());
  Rows rows = VersionRows(history, 3);
  ASSERT_EQ(rows.size(), 2u);
  // Newest first: the second import, then the bytes it replaced.
  EXPECT_EQ(rows[0][1], L"1 KB");
  SelectListViewRow(GetDlgItem(history, IDL_VERSIONS), 1);
  Press(history, IDB_VERSION_RESTORE);
  EXPECT_TRUE(Becomes([&] { return StoredBytes(container, "a.txt"); }, std::string("the first bytes")))
      << ShownMessageBoxes(session.Id());
  // The window shows the versions as they are now. Within minutes of one another the
  // thinning keeps one version a file in five minutes, so the bytes the restore replaced
  // take the place of their older row rather than adding one.
  EXPECT_TRUE(Becomes([&] { return VersionRows(history, 3).size(); }, std::size_t{2}));
  Close(history);
  EXPECT_EQ(session.FileRows().size(), 1u);

  SelectListViewRow(session.FileList(), 0);
  session.Press(IDB_REMOVE_FILES);
  ASSERT_TRUE(Answer(session.Id(), Wide("您确认要删除选中的文件么？"), IDYES)) << ShownMessageBoxes(session.Id());
  ASSERT_TRUE(Becomes([&] { return session.FileRows().size(); }, std::size_t{0}));
  ASSERT_EQ(StoredBytes(container, "a.txt"), "<not stored>");

  history = OpenHistory(session, IDM_ENTRY_HISTORY);
  ASSERT_NE(history, nullptr) << ShownMessageBoxes(session.Id());
  rows = VersionRows(history, 4);
  const int removed = RowWith(rows, 3, Wide("删除"));
  ASSERT_GE(removed, 0) << "the entry's history lists the removed file: " << testing::PrintToString(rows);
  EXPECT_EQ(rows[static_cast<std::size_t>(removed)][1], L"a.txt");
  SelectListViewRow(GetDlgItem(history, IDL_VERSIONS), removed);
  Press(history, IDB_VERSION_RESTORE);
  EXPECT_TRUE(Becomes([&] { return StoredBytes(container, "a.txt"); }, std::string("the first bytes")))
      << ShownMessageBoxes(session.Id());
  Close(history);
  EXPECT_TRUE(Becomes([&] { return session.FileRows().size(); }, std::size_t{1}));
  EXPECT_TRUE(CloseAndQuit(session.Id(), session.Main()));
}

}  // namespace
}  // namespace folvane::e2e
