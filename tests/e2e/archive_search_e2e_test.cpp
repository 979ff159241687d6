#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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

void WriteEntry(const ScratchProgramFolder& folder, const std::wstring& fileName,
                const std::vector<StoredFile>& files) {
  WriteBytes(folder.Data() / fileName, ContainerBytes(kZeroStamp, files));
}

std::vector<std::wstring> StoredNames(const std::vector<StoredFile>& files) {
  std::vector<std::wstring> names;
  for (const StoredFile& file : files) names.push_back(FromCp936(file.name));
  return names;
}

std::vector<std::wstring> Column(const Rows& rows, std::size_t column) {
  std::vector<std::wstring> texts;
  for (const auto& row : rows) texts.push_back(row.at(column));
  return texts;
}

std::wstring StatisticsText(int entries, int files, int totalKb, int storedKb) {
  return Wide("统计信息\n\r系统共包含项目：\t\t\t" + std::to_string(entries) + "\n\r共有文件：\t\t\t\t" +
              std::to_string(files) + "\n\r共计大小：\t\t\t\t" + std::to_string(totalKb) + " KB\n\r占用大小：\t\t\t\t" +
              std::to_string(storedKb) + " KB\n\r");
}

// Every change of the search text lists Data again and opens the first match. The
// entries are containers with zero stamps, as exported entries come to any machine;
// beside them lie files that are no entries.
TEST(ArchiveSearch, TypedTextFiltersTheEntriesOpensTheFirstAndStatisticsCountWhatWasListed) {
  ScratchProgramFolder folder(L"archive-search");
  // Contents in code page 936; names too, as the program stores them.
  const std::vector<StoredFile> xaby = {MakeStoredFile("one.txt", std::string(1023, 'x'), kWritten)};
  const std::vector<StoredFile> xab1 = {MakeStoredFile("two.bin", BinaryBytes(1024), kWritten),
                                        MakeStoredFile("three", "3", kWritten)};
  const std::vector<StoredFile> diary = {MakeStoredFile(Cp936(Wide("日记.txt")), std::string(100, 'd'), kWritten)};
  WriteEntry(folder, L"xaby.dpg", xaby);
  WriteEntry(folder, L"XAB1.DPG", xab1);
  WriteEntry(folder, Wide("旅行日记.dpg"), diary);
  WriteEntry(folder, L"xab.dpg.bak", xaby);
  WriteBytes(folder.Data() / L"ab", "");
  std::filesystem::create_directories(folder.Data() / L"yab.dpg");

  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  const std::wstring kDiary = Wide("旅行日记");
  const std::vector<std::wstring> all = InListingOrder(folder.Data(), {L"xaby", L"XAB1", kDiary});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(session.Entries(), all) << "the start lists every entry, unsorted, and nothing else";
  EXPECT_EQ(session.SelectedEntry(), -1) << "the start opens no entry";
  EXPECT_TRUE(session.FileRows().empty());

  auto filesOf = [&](const std::wstring& entry) {
    if (entry == L"xaby") return StoredNames(xaby);
    if (entry == L"XAB1") return StoredNames(xab1);
    return StoredNames(diary);
  };
  struct Case {
    const char* typed;
    std::vector<std::wstring> listed;
  };
  const Case cases[] = {
      {"AB", InListingOrder(folder.Data(), {L"xaby", L"XAB1"})},  // letters fold both ways
      {"ab1", {L"XAB1"}},
      {"旅行", {kDiary}},
      {"眯", {kDiary}},  // its bytes C3 D0 end 旅 and begin 行
      {"xab1 ", {}},
      {"", all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    session.Search(Wide(c.typed));
    EXPECT_TRUE(Becomes([&] { return session.Entries(); }, c.listed));
    if (c.listed.empty()) {
      EXPECT_EQ(session.SelectedEntry(), -1);
      EXPECT_TRUE(Becomes([&] { return session.FileRows().size(); }, std::size_t{0})) << "no entry stays open";
    } else {
      EXPECT_EQ(session.SelectedEntry(), 0) << "the first match is selected";
      EXPECT_TRUE(Becomes([&] { return Column(session.FileRows(), 0); }, filesOf(c.listed.front()))) << "and opened";
    }
    EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box");
  }

  // 1023 + 1024 + 1 + 100 bytes: the sums are divided and the remainder dropped, not
  // each file rounded.
  const std::wstring threeEntries = StatisticsText(3, 4, 2, 2);
  session.Press(IDB_STATISTICS);
  EXPECT_TRUE(Answer(session.Id(), threeEntries, IDOK)) << ShownMessageBoxes(session.Id());

  // An entry that arrives from outside counts only once a change of the search text has
  // listed the folder again.
  WriteEntry(folder, L"zlate.dpg", {MakeStoredFile("late.bin", BinaryBytes(5000), kWritten)});
  session.Press(IDB_STATISTICS);
  EXPECT_TRUE(Answer(session.Id(), threeEntries, IDOK)) << ShownMessageBoxes(session.Id());
  session.Search(L"late");
  EXPECT_TRUE(Becomes([&] { return session.Entries(); }, std::vector<std::wstring>{L"zlate"}));
  session.Press(IDB_STATISTICS);
  EXPECT_TRUE(Answer(session.Id(), StatisticsText(4, 5, 6, 6), IDOK)) << ShownMessageBoxes(session.Id());
}

// Gives the folder an old last-write time, as one that nobody has touched for long: the
// program then trusts the listing it keeps.
void AgeFolder(const std::filesystem::path& path) {
  HANDLE folder =
      CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE);
  const std::uint64_t old = UtcTime(2011, 3, 5, 14, 7, 9);
  FILETIME time{static_cast<DWORD>(old & 0xFFFFFFFF), static_cast<DWORD>(old >> 32)};
  EXPECT_TRUE(SetFileTime(folder, nullptr, nullptr, &time));
  CloseHandle(folder);
}

// The program keeps its listing of Data between keystrokes; whatever another program
// does to Data in between is in the list at the next keystroke all the same.
TEST(ArchiveSearch, ChangesMadeToDataFromOutsideShowAtTheNextKeystroke) {
  ScratchProgramFolder folder(L"archive-search-outside");
  const std::vector<StoredFile> notes = {MakeStoredFile("note.txt", "n", kWritten)};
  WriteEntry(folder, L"plan-a.dpg", notes);
  WriteEntry(folder, L"plan-b.dpg", notes);
  ArchiveSession session(folder);
  ASSERT_TRUE(session.Started());
  session.Search(L"plan");
  ASSERT_TRUE(Becomes([&] { return session.Entries(); }, InListingOrder(folder.Data(), {L"plan-a", L"plan-b"})));

  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<std::wstring> entries;
  };
  const Step steps[] = {
      {"a container copied in",
       [&] { std::filesystem::copy_file(folder.Data() / L"plan-b.dpg", folder.Data() / L"plan-c.dpg"); },
       {L"plan-a", L"plan-b", L"plan-c"}},
      {"one deleted", [&] { std::filesystem::remove(folder.Data() / L"plan-a.dpg"); }, {L"plan-b", L"plan-c"}},
      {"one renamed",
       [&] { std::filesystem::rename(folder.Data() / L"plan-b.dpg", folder.Data() / L"plan-z.dpg"); },
       {L"plan-c", L"plan-z"}},
      {"nothing changed", [] {}, {L"plan-c", L"plan-z"}},
  };
  // Two texts in turn, so that every step is a real change of the search text.
  const wchar_t* texts[] = {L"plan-", L"plan"};
  int turn = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // A keystroke on a folder quiet for long: the listing it makes is kept.
    AgeFolder(folder.Data());
    session.Search(texts[turn++ % 2]);
    ASSERT_TRUE(session.Settle());
    step.change();
    session.Search(texts[turn++ % 2]);
    ASSERT_TRUE(session.Settle());
    // Read once, right after the keystroke: no later listing may help.
    EXPECT_EQ(session.Entries(), InListingOrder(folder.Data(), step.entries));
    EXPECT_EQ(session.SelectedEntry(), 0);
    EXPECT_EQ(Column(session.FileRows(), 0), StoredNames(notes)) << "the first match is open";
  }

  // The same text again: the same list and the same open entry.
  const std::vector<std::wstring> shown = session.Entries();
  const Rows rows = session.FileRows();
  session.Search(L"plan");
  ASSERT_TRUE(session.Settle());
  EXPECT_EQ(session.Entries(), shown);
  EXPECT_EQ(session.SelectedEntry(), 0);
  EXPECT_EQ(session.FileRows(), rows);
  EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box");
}

// A container deleted from outside while its name is still in the list, with Data's
// time put back so that the kept listing still holds the name: neither a click on its
// row nor typing its name makes the file again, and the name leaves the list.
TEST(ArchiveSearch, AContainerDeletedFromOutsideIsNotMadeAgain) {
  const std::vector<StoredFile> notes = {MakeStoredFile("note.txt", "n", kWritten)};
  struct Case {
    const char* what;
    std::function<void(ArchiveSession&, int row)> reach;
    std::vector<std::wstring> entries;
  };
  const Case cases[] = {
      {"its row clicked",
       [](ArchiveSession& session, int row) { ClickListBoxItem(GetDlgItem(session.Main(), IDL_ENTRIES), row); },
       {L"kept"}},
      {"its name typed", [](ArchiveSession& session, int) { session.Search(L"gone"); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchProgramFolder folder(L"archive-search-deleted");
    WriteEntry(folder, L"gone.dpg", notes);
    WriteEntry(folder, L"kept.dpg", notes);
    ArchiveSession session(folder);
    ASSERT_TRUE(session.Started());
    // Listed while Data is quiet, so that the program keeps this listing.
    AgeFolder(folder.Data());
    session.Search(L"e");
    ASSERT_TRUE(Becomes([&] { return session.Entries(); }, InListingOrder(folder.Data(), {L"gone", L"kept"})));
    ASSERT_TRUE(session.Settle());
    const std::vector<std::wstring> listed = session.Entries();
    const int row = static_cast<int>(std::find(listed.begin(), listed.end(), L"gone") - listed.begin());
    const std::filesystem::path gone = folder.Data() / L"gone.dpg";
    ASSERT_TRUE(std::filesystem::remove(gone));
    AgeFolder(folder.Data());

    c.reach(session, row);
    ASSERT_TRUE(session.Settle());

    EXPECT_FALSE(std::filesystem::exists(gone));
    EXPECT_TRUE(Becomes([&] { return session.Entries(); }, c.entries));
    EXPECT_EQ(session.SelectedEntry(), -1);
    EXPECT_TRUE(session.FileRows().empty());
    EXPECT_EQ(ShownMessageBoxes(session.Id()), L"no message box");
  }
}

}  // namespace
}  // namespace folvane::e2e
