#include <gtest/gtest.h>

#include <filesystem>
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

struct SourceFile {
  std::wstring name;
  std::string bytes;
  std::uint64_t writeTime;
  // The row the file list shows for it.
  std::vector<std::wstring> row;
};

std::string TextOfLength(std::size_t length) {
  std::string text;
  while (text.size() < length) text += "line " + std::to_string(text.size()) + "\r\n";
  return text.substr(0, length);
}

std::vector<SourceFile> SourceFiles() {
  return {
      {L"notes.v2.txt",
       TextOfLength(1025),
       UtcTime(2011, 3, 5, 14, 7, 9),
       {L"notes.v2.txt", L"txt", L"2011-3-5:14:7:9", L"2 KB"}},
      {Wide("数据.bin"),
       BinaryBytes(1024),
       UtcTime(1999, 12, 31, 23, 59, 59, 500),
       {Wide("数据.bin"), L"bin", L"1999-12-31:23:59:59", L"1 KB"}},
      {L"README", "!", UtcTime(2024, 10, 1, 0, 0, 0), {L"README", L"", L"2024-10-1:0:0:0", L"1 KB"}},
  };
}

std::vector<std::wstring> NamesOf(const std::vector<SourceFile>& files) {
  std::vector<std::wstring> names;
  for (const SourceFile& file : files) names.push_back(file.name);
  return names;
}

Rows RowsOf(const std::vector<SourceFile>& files) {
  Rows rows;
  for (const SourceFile& file : files) rows.push_back(file.row);
  return rows;
}

// The stored records hold each file's name, length, last-write time (to the 100 ns) and
// bytes, in the order in which the dialog gave the files.
void ExpectStored(const Container& container, const std::vector<SourceFile>& files) {
  EXPECT_TRUE(container.wellFormed);
  EXPECT_EQ(container.magic, "DPG2");
  ASSERT_EQ(container.files.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    const StoredFile& stored = container.files[i];
    EXPECT_EQ(stored.name, Cp936(files[i].name));
    EXPECT_EQ(stored.size, files[i].bytes.size());
    EXPECT_EQ(stored.storedSize, files[i].bytes.size());
    EXPECT_EQ(stored.writeTime, files[i].writeTime);
    EXPECT_TRUE(stored.data == files[i].bytes);
  }
}

// Chooses a target in the save dialog that a command of the main window shows; returns
// the name the dialog offered.
std::wstring SaveAs(ArchiveSession& session, const std::filesystem::path& target) {
  HWND dialog = WaitForFileDialog(session.Id());
  if (!dialog) return L"(no save dialog)";
  std::wstring offered = FileDialogName(dialog);
  ChooseInFileDialog(dialog, target.wstring());
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  EXPECT_TRUE(session.Settle());
  return offered;
}

// One road through the archive: a new entry takes files from the open dialog, is found
// again by typing, gives a file and itself back through save dialogs, and its exported
// copy opens in another installation, where a copy stamped by another machine does not.
TEST(ArchiveEntry, ImportedFilesAreStoredWholeAndTheExportedEntryOpensElsewhere) {
  ScratchProgramFolder folder(L"archive-entry");
  const std::vector<SourceFile> files = SourceFiles();
  const std::filesystem::path sources = folder.Path() / L"to import";
  for (const SourceFile& file : files) {
    WriteBytes(sources / file.name, file.bytes);
    ASSERT_TRUE(SetLastWriteTime(sources / file.name, file.writeTime));
  }
  const std::filesystem::path exported = folder.Path() / L"exported";
  std::filesystem::create_directories(exported);
  const std::wstring trip = Wide("Trip 旅行");
  const std::filesystem::path container = folder.Data() / (trip + L".dpg");
  std::string containerBytes;
  {
    ArchiveSession session(folder);
    ASSERT_TRUE(session.Started());

    ASSERT_TRUE(session.CreateEntry(trip));
    const Container created = ReadContainer(container);
    EXPECT_EQ(ReadBytes(container).size(), 260u);
    EXPECT_EQ(created.magic, "DPG2");
    EXPECT_NE(created.stamp, kZeroStamp) << "a new entry carries this machine's stamp";
    EXPECT_EQ(session.SearchText(), trip);
    EXPECT_TRUE(Becomes([&] { return session.Entries(); }, std::vector<std::wstring>{trip}));
    EXPECT_EQ(session.SelectedEntry(), 0);

    ASSERT_TRUE(session.ImportFiles(sources, NamesOf(files))) << ShownMessageBoxes(session.Id());
    EXPECT_TRUE(Becomes([&] { return session.FileRows(); }, RowsOf(files))) << ShownMessageBoxes(session.Id());
    const Container imported = ReadContainer(container);
    ExpectStored(imported, files);
    EXPECT_EQ(imported.stamp, created.stamp);

    // Another entry becomes the current one; typing part of the first name opens it again.
    ASSERT_TRUE(session.CreateEntry(L"Empty"));
    EXPECT_TRUE(Becomes([&] { return session.Entries(); }, std::vector<std::wstring>{L"Empty"}));
    EXPECT_TRUE(Becomes([&] { return session.FileRows().size(); }, std::size_t{0}));
    session.Search(L"trip ");
    EXPECT_TRUE(Becomes([&] { return session.Entries(); }, std::vector<std::wstring>{trip}));
    EXPECT_EQ(session.SelectedEntry(), 0);
    EXPECT_TRUE(Becomes([&] { return session.FileRows(); }, RowsOf(files)));

    SelectListViewRow(session.FileList(), 1);
    session.Press(IDB_EXPORT_FILE);
    EXPECT_EQ(SaveAs(session, exported / files[1].name), files[1].name) << "the dialog offers the stored name";
    EXPECT_TRUE(ReadBytes(exported / files[1].name) == files[1].bytes);
    EXPECT_EQ(LastWriteTime(exported / files[1].name), files[1].writeTime);

    // Without an extension the exported entry gets ".dpg".
    session.Press(IDB_EXPORT_ENTRY);
    SaveAs(session, exported / L"Trip copy");
    containerBytes = ReadBytes(container);
    const std::string copy = ReadBytes(exported / L"Trip copy.dpg");
    ASSERT_GE(copy.size(), 260u);
    EXPECT_EQ(copy.substr(0, 4), "DPG2");
    EXPECT_EQ(copy.substr(4, kStampSize), kZeroStamp);
    EXPECT_TRUE(copy.substr(260) == containerBytes.substr(260)) << "the records are copied as stored";
    EXPECT_TRUE(ReadBytes(container) == containerBytes) << "exporting leaves the entry as it was";
  }

  ScratchProgramFolder elsewhere(L"archive-entry-elsewhere");
  std::filesystem::create_directories(elsewhere.Data());
  std::filesystem::copy_file(exported / L"Trip copy.dpg", elsewhere.Data() / L"Trip copy.dpg");
  // The real container with its first stamp byte changed: another machine's stamp.
  std::string foreign = containerBytes;
  foreign[4] = foreign[4] == 'X' ? 'Y' : 'X';
  const std::filesystem::path foreignPath = elsewhere.Data() / L"foreign.dpg";
  WriteBytes(foreignPath, foreign);

  // Its take-over is declined at the start and where it opens: it stays refused.
  ArchiveSession session(elsewhere, IDNO);
  ASSERT_TRUE(session.Started());
  session.Search(L"copy");
  EXPECT_TRUE(Becomes([&] { return session.Entries(); }, std::vector<std::wstring>{L"Trip copy"}));
  EXPECT_TRUE(Becomes([&] { return session.FileRows(); }, RowsOf(files))) << ShownMessageBoxes(session.Id());

  const std::wstring refused = Wide(
      "文件非本地用户建立，您没有权限查看！\r\n"
      "这个条目来自另一台电脑或另一块硬盘。下次启动程序时可以接管它，让这台电脑可以打开它。");
  const std::wstring offer = Wide(
      "文件非本地用户建立，您没有权限查看！\r\n"
      "这个条目来自另一台电脑或另一块硬盘。是否现在接管它，让这台电脑可以打开它？");
  session.Search(L"foreign");
  EXPECT_TRUE(Answer(session.Id(), offer, IDNO)) << ShownMessageBoxes(session.Id());
  EXPECT_TRUE(Becomes([&] { return session.Entries(); }, std::vector<std::wstring>{L"foreign"}));
  EXPECT_TRUE(Becomes([&] { return session.FileRows().size(); }, std::size_t{0}));
  session.Search(L"copy");  // closes the refused entry
  EXPECT_TRUE(Becomes([&] { return session.FileRows(); }, RowsOf(files)));
  EXPECT_TRUE(ReadBytes(foreignPath) == foreign) << "a refused container is left as it was";

  // The last search listed both containers: the refused one is counted as an entry that
  // could not be read, after its message, not as an empty one.
  session.Press(IDB_STATISTICS);
  EXPECT_TRUE(Answer(session.Id(), refused, IDOK)) << ShownMessageBoxes(session.Id());
  const std::wstring statistics = Wide(
      "统计信息\n\r系统共包含项目：\t\t\t2\n\r共有文件：\t\t\t\t3\n\r共计大小：\t\t\t\t2 KB\n\r"
      "占用大小：\t\t\t\t2 KB\n\r无法读取的项目：\t\t\t1\n\r");
  EXPECT_TRUE(Answer(session.Id(), statistics, IDOK)) << ShownMessageBoxes(session.Id());
  EXPECT_TRUE(ReadBytes(foreignPath) == foreign);

  // Deleting an entry puts its container into the Recycle Bin whole, from where the user
  // can take it back.
  const std::filesystem::path copyContainer = elsewhere.Data() / L"Trip copy.dpg";
  const std::string copyBytes = ReadBytes(copyContainer);
  ClearFromTrash(L"Trip copy.dpg");
  session.Search(L"copy");
  session.Press(IDB_DELETE_ENTRY);
  EXPECT_TRUE(Answer(session.Id(), Wide("确定要删除Trip copy么？"), IDYES)) << ShownMessageBoxes(session.Id());
  EXPECT_TRUE(Becomes([&] { return session.Entries().size(); }, std::size_t{0}));
  EXPECT_FALSE(std::filesystem::exists(copyContainer));
  EXPECT_TRUE(ReadBytes(std::filesystem::path(TrashFilesFolder()) / L"Trip copy.dpg") == copyBytes);
  ClearFromTrash(L"Trip copy.dpg");
}

}  // namespace
}  // namespace folvane::e2e
