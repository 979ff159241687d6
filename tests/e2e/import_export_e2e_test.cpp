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

const std::uint64_t kWritten = UtcTime(2011, 3, 5, 14, 7, 9);

std::vector<std::string> StoredNames(const std::filesystem::path& container) {
  std::vector<std::string> names;
  for (const StoredFile& file : ReadContainer(container).files) names.push_back(file.name);
  return names;
}

// An entry stamped on another machine opens empty. Exporting it, whole or one file, would
// write an empty container over the place the user picks, perhaps an earlier good export:
// it is refused with the reason before any dialog, and both files stay byte for byte.
TEST(ImportExport, ARefusedEntryIsNotExportedOverAGoodFile) {
  ScratchProgramFolder folder(L"import-export-refused");
  std::filesystem::create_directories(folder.Data());
  const std::filesystem::path container = folder.Data() / L"foreign.dpg";
  std::string otherStamp = "OTHER-DISK";
  otherStamp.resize(kStampSize, '\0');
  WriteBytes(container, ContainerBytes(otherStamp, {MakeStoredFile("a.txt", "held elsewhere", kWritten)}));
  const std::filesystem::path backup = folder.Path() / L"backup.dpg";
  WriteBytes(backup, ContainerBytes(kZeroStamp, {MakeStoredFile("a.txt", "the good export", kWritten)}));
  const std::string containerBytes = ReadBytes(container);
  const std::string backupBytes = ReadBytes(backup);
  const std::wstring refusal = Wide(
      "文件非本地用户建立，您没有权限查看！\r\n"
      "这个条目来自另一台电脑或另一块硬盘。下次启动程序时可以接管它，让这台电脑可以打开它。");
  const std::wstring offer = Wide(
      "文件非本地用户建立，您没有权限查看！\r\n"
      "这个条目来自另一台电脑或另一块硬盘。是否现在接管它，让这台电脑可以打开它？");
  const std::wstring notExported =
      Wide("条目“foreign”无法读取，因此没有导出，也没有写入任何文件。") + L"\r\n" + refusal;

  // The take-over is declined at the start and where the entry opens.
  ArchiveSession session(folder, IDNO);
  ASSERT_TRUE(session.Started());
  session.Search(L"foreign");
  ASSERT_TRUE(Answer(session.Id(), offer, IDNO)) << ShownMessageBoxes(session.Id());
  ASSERT_TRUE(Becomes([&] { return session.Entries(); }, std::vector<std::wstring>{L"foreign"}));

  for (int command : {IDB_EXPORT_ENTRY, IDB_EXPORT_FILE}) {
    SCOPED_TRACE(command);
    session.Press(command);
    EXPECT_TRUE(Answer(session.Id(), notExported, IDOK)) << ShownMessageBoxes(session.Id());
    EXPECT_TRUE(session.Settle());
    EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box") << "no save dialog follows";
  }
  EXPECT_TRUE(ReadBytes(backup) == backupBytes);
  EXPECT_TRUE(ReadBytes(container) == containerBytes);
}

// One empty file among several chosen ones is left out alone: the others are stored, and
// one message names the empty one.
TEST(ImportExport, AnEmptyFileAmongOthersIsLeftOutAloneAndNamed) {
  ScratchProgramFolder folder(L"import-export-empty");
  std::filesystem::create_directories(folder.Data());
  const std::filesystem::path container = folder.Data() / L"trip.dpg";
  WriteBytes(container, ContainerBytes(kZeroStamp, {MakeStoredFile("old.txt", "old", kWritten)}));
  const std::filesystem::path sources = folder.Path() / L"sources";
  std::filesystem::create_directories(sources);
  WriteBytes(sources / L"a.txt", "first");
  WriteBytes(sources / L"empty.txt", "");
  WriteBytes(sources / L"c.txt", "third");

  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  session.Search(L"trip");
  ASSERT_TRUE(Becomes([&] { return session.FileRows().size(); }, std::size_t{1})) << ShownMessageBoxes(session.Id());

  ASSERT_TRUE(session.ImportFiles(sources, {L"a.txt", L"empty.txt", L"c.txt"})) << ShownMessageBoxes(session.Id());
  const std::wstring ending = L"empty.txt" + Wide(" 太大或为空，不能加入条目！");
  HWND box = WaitForWindow(session.Id(), [&](HWND window) {
    if (ClassOf(window) != L"#32770") return false;
    std::wstring text = MessageBoxText(window);
    return text.starts_with(Wide("文件 ")) && text.ends_with(ending);
  });
  ASSERT_NE(box, nullptr) << ShownMessageBoxes(session.Id());
  Press(box, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
  EXPECT_TRUE(session.Settle());
  EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box") << "one message only";

  EXPECT_TRUE(Becomes([&] { return session.FileRows().size(); }, std::size_t{3}));
  EXPECT_EQ(StoredNames(container), (std::vector<std::string>{"old.txt", "a.txt", "c.txt"}));
  const Container stored = ReadContainer(container);
  ASSERT_NE(stored.Find("c.txt"), nullptr);
  EXPECT_EQ(stored.Find("c.txt")->data, "third");
}

}  // namespace
}  // namespace folvane::e2e
