/*
 * Drives the entry package against real Win32 files in a scratch program folder. Sources are made
 * and results read back with wide-character Win32 calls, while the package is given the same names
 * as code page 936 bytes. Most tests let an entry's destruction finish its work before checking
 * the disk, then reopen the entry to read its records back. The scripted interface records every
 * message the package shows, so a test can require that none, or exactly one, appeared.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry/entry_package.h"
#include "system/codepage.h"
#include "system/file_access.h"
#include "system/program_folder.h"
#include "system/win32/wide_text.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/scripted_user_interface.h"

namespace folvane {
namespace {

// A fixed FILETIME stamped on each source, so stored, reopened and exported times can be compared
// as exact 64-bit values.
constexpr FileTime kTime = 129438076291234567ull;

// The real Win32 files in a scratch program folder with its Data folder.
class EntryPackageWin : public testing::Test {
 protected:
  // Relative paths in these tests name files in the working directory, which SetUp makes the
  // program folder; TearDown clears it so no later test inherits it.
  void SetUp() override {
    SetProgramFolder(files_.WorkingDirectory());
    ASSERT_TRUE(files_.CreateFolder("Data"));
  }
  void TearDown() override { SetProgramFolder(""); }

  // The last-write time is set only after the bytes are written, so the file keeps the stamped
  // time rather than the time of the write.
  void WriteSource(const std::wstring& path, const std::string& bytes, FileTime time) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    FILETIME lastWrite{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    SetFileTime(file, nullptr, nullptr, &lastWrite);
    CloseHandle(file);
  }

  // Rebuilds the 64-bit time from its two halves; a file that cannot be opened leaves lastWrite
  // zeroed and gives 0.
  static FileTime TimeOf(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    FILETIME lastWrite{};
    GetFileTime(file, nullptr, nullptr, &lastWrite);
    CloseHandle(file);
    return (static_cast<FileTime>(lastWrite.dwHighDateTime) << 32) | lastWrite.dwLowDateTime;
  }

  // Reads at most 1 << 16 = 65536 bytes in one call; a file that cannot be opened yields the text
  // "<missing>", which then shows in a failed comparison.
  static std::string BytesOf(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes(1 << 16, '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
  }

  ScratchFolder folder_;
  FileAccess& files_ = SystemFileAccess();
  ScriptedUserInterface ui_;
};

// The package gets code page 936 bytes while the Win32 calls use the wide form of the same text,
// so the checks show that both kinds of name reach one file; "picture bytes" is the 13 bytes
// expected below.
TEST_F(EntryPackageWin, AChineseEntryAndFileNameRoundTrip) {
  const std::string entryName = Cp936("旅行照片");
  const std::string fileName = Cp936("长城 2011.jpg");
  WriteSource(L"长城 2011.jpg", "picture bytes", kTime);
  {
    std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry(entryName, files_, ui_);
    ASSERT_TRUE(entry->AddFile(folder_.Path() + "\\" + fileName));
  }
  EXPECT_NE(GetFileAttributesW(L"Data\\旅行照片.dpg"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(L"Data\\旅行照片.dpg.bk"), INVALID_FILE_ATTRIBUTES);

  std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry(entryName, files_, ui_);
  ASSERT_EQ(entry->FileCount(), 1);
  EXPECT_EQ(entry->FileName(0), fileName);
  EXPECT_EQ(entry->FileType(0), "jpg");
  EXPECT_EQ(entry->FileSize(0), 13u);
  EXPECT_EQ(entry->FileWriteTime(0), kTime);
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(EntryPackageWin, AnEntryOpensWhateverTheCaseOfItsFileName) {
  WriteSource(L"a.txt", "a", kTime);
  // The temporary entry is destroyed at the end of this statement, so it is closed before "NOTES"
  // opens the container written as "Notes"; Windows file names ignore case, and no message is
  // shown.
  EntryPackage::OpenEntry("Notes", files_, ui_)->AddFile(folder_.Path() + "\\a.txt");
  std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry("NOTES", files_, ui_);
  EXPECT_EQ(entry->FileCount(), 1);
  EXPECT_TRUE(ui_.shown.empty());
}

TEST_F(EntryPackageWin, AnExportedFileKeepsItsStoredFiletime) {
  WriteSource(L"report.doc", "report", kTime);
  EntryPackage::OpenEntry("e", files_, ui_)->AddFile(folder_.Path() + "\\report.doc");
  std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry("e", files_, ui_);
  // The target is code page 936 text; the exported file gets the stored kTime, not the time of the
  // export.
  entry->ExportFile("report.doc", folder_.Path() + "\\" + Cp936("导出.doc"));
  EXPECT_EQ(TimeOf(L"导出.doc"), kTime);
}

TEST_F(EntryPackageWin, ACopyThatAnotherProgramWritesCountsAsChanged) {
  WriteSource(L"a.txt", "a", kTime);
  EntryPackage::OpenEntry("e", files_, ui_)->AddFile(folder_.Path() + "\\a.txt");
  ASSERT_TRUE(CreateDirectoryW(L"Tmp", nullptr));
  ASSERT_TRUE(CreateDirectoryW(L"Tmp\\e", nullptr));
  WriteSource(L"Tmp\\e\\a.txt", "a", kTime);

  std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry("e", files_, ui_);
  ASSERT_TRUE(entry->RecordOpened("a.txt"));
  // While this write handle is open, the package counts the copy as changed and
  // ForgetUnchangedCopies keeps it; the handle writes nothing, so closing it leaves the time at
  // kTime.
  HANDLE editor = CreateFileW(L"Tmp\\e\\a.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(editor, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(entry->HasChanges());
  entry->ForgetUnchangedCopies();
  EXPECT_EQ(entry->OpenedCount(), 1);
  CloseHandle(editor);
  EXPECT_FALSE(entry->HasChanges());  // closed again with the stored time: unchanged
  entry->ForgetUnchangedCopies();
  EXPECT_EQ(entry->OpenedCount(), 0);
}

TEST_F(EntryPackageWin, TheStampIsTheDiskSerialOfTheMachine) {
  // reset() ends the new, empty entry at once, so its container holds only its 260-byte header:
  // "DPG2" and the stamp, padded with zero bytes.
  EntryPackage::OpenEntry("stamped", files_, ui_).reset();
  HANDLE file = CreateFileW(L"Data\\stamped.dpg", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  char bytes[300] = {};
  DWORD read = 0;
  ReadFile(file, bytes, sizeof bytes, &read, nullptr);
  CloseHandle(file);
  ASSERT_EQ(read, 260u);
  // Wine's one disk has the serial "WINEHDISK".
  std::string expected = "DPG2WINEHDISK";
  expected.resize(260, '\0');
  EXPECT_EQ(std::string(bytes, read), expected);
}

// Creating the target would empty the container being read: the same file is refused
// whatever path names it, and the container stays byte for byte.
TEST_F(EntryPackageWin, AnExportOntoItsOwnContainerIsRefusedWhateverThePath) {
  WriteSource(L"a.txt", "stored bytes", kTime);
  EntryPackage::OpenEntry("Long entry name", files_, ui_)->AddFile(folder_.Path() + "\\a.txt");
  const wchar_t* container = L"Data\\Long entry name.dpg";
  const std::string before = BytesOf(container);
  // The container holds more than its 260-byte header, so a target that emptied or shortened it
  // would change these bytes.
  ASSERT_GT(before.size(), 260u);
  wchar_t shortPath[MAX_PATH] = {};
  // The 8.3 short name is added below only where the volume gives one that differs from the long
  // path.
  ASSERT_GT(GetShortPathNameW(container, shortPath, MAX_PATH), 0u);

  // The same file by other letter case, a detour through "..", a forward slash and an absolute
  // path.
  std::vector<std::string> whole = {"Data\\Long entry name.dpg", "data\\LONG ENTRY NAME.DPG",
                                    ".\\Data\\..\\Data\\long entry name.dpg", "Data/Long entry name.dpg",
                                    folder_.Path() + "\\DATA\\Long Entry Name.Dpg"};
  if (std::wstring(shortPath) != container) whole.push_back(Narrow(shortPath));
  std::vector<std::string> forTheEntry = whole;
  forTheEntry.insert(forTheEntry.end(), {"Data\\Long entry name", "data\\long ENTRY name"});  // ".dpg" is added

  std::unique_ptr<EntryPackage> entry = EntryPackage::OpenEntry("Long entry name", files_, ui_);
  const std::string refusal = Cp936("目标文件就是当前条目自身，不能导出到这里，请另选文件名！");
  for (const std::string& target : forTheEntry) {
    ui_.shown.clear();
    entry->ExportContainer(target);
    ASSERT_EQ(ui_.shown.size(), 1u) << target;
    EXPECT_EQ(ui_.shown[0].text, refusal) << target;
    EXPECT_EQ(BytesOf(container), before) << target;
  }
  // ExportFile adds no extension, so it is tried only with the container's full names.
  for (const std::string& target : whole) {
    ui_.shown.clear();
    entry->ExportFile("a.txt", target);
    ASSERT_EQ(ui_.shown.size(), 1u) << target;
    EXPECT_EQ(ui_.shown[0].text, refusal) << target;
    EXPECT_EQ(BytesOf(container), before) << target;
  }
  // Giving ExportContainer a name that already ends in .dpg did not create a file with the
  // extension doubled.
  EXPECT_EQ(GetFileAttributesW(L"Data\\Long entry name.dpg.dpg"), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace folvane
