#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "system/codepage.h"
#include "system/file_access.h"
#include "system/win32/wide_text.h"
#include "tests/support/folder_link.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/wine_trash.h"

namespace folvane {
namespace {

constexpr FileTime kTime = 129438076291234567ull;  // 2011-03-05 14:07:09.1234567 UTC

void WriteBytes(FileAccess& files, const std::string& path, const std::string& bytes) {
  FileResult<std::unique_ptr<File>> file = files.CreateForWriting(path);
  ASSERT_TRUE(file.ok()) << file.error().code;
  ASSERT_TRUE(file.value()->Write(bytes.data(), bytes.size()).ok());
  ASSERT_TRUE(file.value()->Flush().ok());
  ASSERT_TRUE(file.value()->Close().ok());
}

std::string ReadBytes(FileAccess& files, const std::string& path) {
  FileResult<std::unique_ptr<File>> file = files.OpenForReading(path, ReadSharing::ReadersAndWriters);
  if (!file.ok()) return "<cannot open>";
  std::string bytes(static_cast<std::size_t>(file.value()->Size().value()), '\0');
  file.value()->Read(0, bytes.data(), bytes.size());
  return bytes;
}

TEST(Win32Files, ChineseNamesReachTheDiskAsTheirCharacters) {
  ScratchFolder folder;
  FileAccess& files = SystemFileAccess();
  const std::string name = Cp936("档案 文件.txt");
  WriteBytes(files, name, "content");
  // The name on the disk is the UTF-16 of the code page 936 bytes.
  EXPECT_NE(GetFileAttributesW(L"档案 文件.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ReadBytes(files, name), "content");
  EXPECT_TRUE(files.Exists(name));
}

// A dropped file or an export's target may lie deeper than MAX_PATH characters.
TEST(Win32Files, PathsLongerThanMaxPathReachTheirFiles) {
  ScratchFolder folder;
  FileAccess& files = SystemFileAccess();
  std::wstring deep = folder.WidePath();
  for (wchar_t letter : {L'd', L'e', L'f'}) {
    deep += L"\\" + std::wstring(90, letter);
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr)) << GetLastError();
  }
  // Written with "/" as a user may type it; Windows takes both.
  const std::string path = Narrow(deep) + "/" + std::string(60, 'g') + ".txt";
  ASSERT_GT(path.size(), static_cast<std::size_t>(MAX_PATH));
  WriteBytes(files, path, "long");
  EXPECT_EQ(ReadBytes(files, path), "long");
  EXPECT_TRUE(files.Exists(path));
  ASSERT_TRUE(files.SetLastWriteTime(path, kTime).ok());
  EXPECT_EQ(files.OpenForReading(path, ReadSharing::ReadersOnly).value()->LastWriteTime().value(), kTime);
  EXPECT_TRUE(files.Delete(path).ok());
  EXPECT_FALSE(files.Exists(path));
}

TEST(Win32Files, OpensWithoutRegardToLetterCase) {
  ScratchFolder folder;
  FileAccess& files = SystemFileAccess();
  ASSERT_TRUE(files.CreateFolder("Data"));
  WriteBytes(files, "Data\\abc.dpg", "DPG2");
  EXPECT_EQ(ReadBytes(files, "DATA\\ABC.DPG"), "DPG2");
  EXPECT_TRUE(files.Exists("data\\Abc.Dpg"));
}

// Exactly, to the 100 nanoseconds. (Wine derives the creation time from the Linux
// times, so whether it stays cannot be checked here.)
TEST(Win32Files, LastWriteTimeIsTheFiletime) {
  ScratchFolder folder;
  FileAccess& files = SystemFileAccess();
  WriteBytes(files, "t.bin", "x");
  ASSERT_TRUE(files.SetLastWriteTime("t.bin", kTime).ok());
  FileResult<std::unique_ptr<File>> file = files.OpenForReading("t.bin", ReadSharing::ReadersOnly);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.value()->LastWriteTime().value(), kTime);
  file.value()->Close();

  HANDLE handle = CreateFileW(L"t.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME written{};
  GetFileTime(handle, nullptr, nullptr, &written);
  CloseHandle(handle);
  EXPECT_EQ((static_cast<FileTime>(written.dwHighDateTime) << 32) | written.dwLowDateTime, kTime);
}

TEST(Win32Files, ReadersOnlyFailsWhileAnotherProgramWrites) {
  ScratchFolder folder;
  FileAccess& files = SystemFileAccess();
  WriteBytes(files, "busy.txt", "busy");
  HANDLE writer =
      CreateFileW(L"busy.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  FileResult<std::unique_ptr<File>> readersOnly = files.OpenForReading("busy.txt", ReadSharing::ReadersOnly);
  FileResult<std::unique_ptr<File>> shared = files.OpenForReading("busy.txt", ReadSharing::ReadersAndWriters);
  CloseHandle(writer);
  ASSERT_FALSE(readersOnly.ok());
  EXPECT_EQ(readersOnly.error().code, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(shared.ok());
}

TEST(Win32Files, ReplacePutsTheNewFileInPlaceInOneStep) {
  ScratchFolder folder;
  FileAccess& files = SystemFileAccess();
  WriteBytes(files, "e.dpg", "old");
  WriteBytes(files, "e.dpg.bk", "new");
  ASSERT_TRUE(files.Replace("e.dpg.bk", "e.dpg").ok());
  EXPECT_EQ(ReadBytes(files, "e.dpg"), "new");
  EXPECT_FALSE(files.Exists("e.dpg.bk"));

  // A reader that does not share deletion keeps the old file in place.
  WriteBytes(files, "e.dpg.bk", "newer");
  HANDLE reader = CreateFileW(L"e.dpg", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  FileStatus replaced = files.Replace("e.dpg.bk", "e.dpg");
  CloseHandle(reader);
  ASSERT_FALSE(replaced.ok());
  EXPECT_EQ(ReadBytes(files, "e.dpg"), "new");
  EXPECT_FALSE(files.ErrorMessage(replaced.error()).empty());
}

TEST(Win32Files, ErrorsComeBackWithTheSystemsText) {
  ScratchFolder folder;
  FileAccess& files = SystemFileAccess();
  FileResult<std::unique_ptr<File>> missing = files.OpenForReading("missing.txt", ReadSharing::ReadersOnly);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
  std::string message = files.ErrorMessage(missing.error());
  EXPECT_FALSE(message.empty());
  EXPECT_NE(message.back(), '\n');
  EXPECT_FALSE(files.Delete("missing.txt").ok());
  EXPECT_FALSE(files.SetLastWriteTime("missing.txt", kTime).ok());
}

// The errors that a layer over the files reports of its own are the platform's for the
// same cause.
TEST(Win32Files, PlatformErrorsOfProblemsAreThoseOfTheSameCause) {
  ScratchFolder folder;
  FileAccess& files = SystemFileAccess();
  WriteBytes(files, "a", "a");
  WriteBytes(files, "b", "b");
  ASSERT_TRUE(files.CreateFolder("full"));
  WriteBytes(files, "full\\c", "c");
  EXPECT_EQ(files.OpenForReading("none", ReadSharing::ReadersOnly).error().code,
            PlatformErrorOf(FileProblem::FileNotFound).code);
  EXPECT_EQ(files.CreateForWriting("none\\x").error().code, PlatformErrorOf(FileProblem::PathNotFound).code);
  EXPECT_EQ(files.Move("a", "b").error().code, PlatformErrorOf(FileProblem::AlreadyExists).code);
  EXPECT_EQ(files.RemoveFolder("full").error().code, PlatformErrorOf(FileProblem::FolderNotEmpty).code);
  // A folder is no file to read.
  EXPECT_EQ(files.OpenForReading("full", ReadSharing::ReadersOnly).error().code,
            PlatformErrorOf(FileProblem::AccessDenied).code);
}

// A unique name, so that what an earlier run left in the trash cannot answer for this one.
std::string TrashedName(const char* stem) {
  return std::string(stem) + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()) +
         Cp936("档案.dpg");
}

bool NoNameBeside(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*.recycling*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  FindClose(search);
  return false;
}

TEST(Win32Files, RecycleBinTakesTheFileWhole) {
  ScratchFolder folder;
  FileAccess& files = SystemFileAccess();
  std::wstring trash = TrashFilesFolder();
  ASSERT_FALSE(trash.empty()) << "XDG_DATA_HOME names no trash";
  const std::string name = TrashedName("whole");
  const std::string bytes = std::string("DPG2\0\xff", 6) + std::string(70000, '\x5a');
  WriteBytes(files, name, bytes);

  ASSERT_TRUE(files.MoveToRecycleBin(name).ok());
  EXPECT_FALSE(files.Exists(name));
  EXPECT_TRUE(NoNameBeside(folder.WidePath()));
  std::string inTrash = Narrow(trash) + "\\" + name;
  EXPECT_EQ(ReadBytes(files, inTrash), bytes);
  files.Delete(inTrash);
}

// A deleted entry's history stays while the bin holds its container: the bin is asked
// by the path the file had, in any letter case, and a file deleted for good is not there.
TEST(Win32Files, TellsWhetherTheRecycleBinHoldsAFileFromAPath) {
  ScratchFolder folder;
  FileAccess& files = SystemFileAccess();
  std::wstring trash = TrashFilesFolder();
  ASSERT_FALSE(trash.empty()) << "XDG_DATA_HOME names no trash";
  const std::string name = TrashedName("asked");
  const std::string gone = TrashedName("gone");
  WriteBytes(files, name, "DPG2 asked");
  WriteBytes(files, gone, "DPG2 gone");
  EXPECT_EQ(files.RecycleBinHolds(name), std::optional<bool>(false));
  ASSERT_TRUE(files.MoveToRecycleBin(name).ok());
  ASSERT_TRUE(files.Delete(gone).ok());
  EXPECT_EQ(files.RecycleBinHolds(name), std::optional<bool>(true));
  std::string upper = name;
  upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
  EXPECT_EQ(files.RecycleBinHolds(upper), std::optional<bool>(true));
  EXPECT_EQ(files.RecycleBinHolds(gone), std::optional<bool>(false));
  // Emptying the bin of it, as the user does: then the bin no longer holds it.
  ASSERT_TRUE(files.Delete(Narrow(trash) + "\\" + name).ok());
  EXPECT_EQ(files.RecycleBinHolds(name), std::optional<bool>(false));
}

// Wine, like Windows, deletes for good what its bin cannot take when it is told not to
// ask: a trash without its folder for files is such a bin.
TEST(Win32Files, RecycleBinThatRefusesLeavesTheFileInPlace) {
  ScratchFolder folder;
  FileAccess& files = SystemFileAccess();
  const std::string name = TrashedName("refused");
  WriteBytes(files, name, "DPG2 kept");

  RecycleResult recycled;
  {
    RefusingTrash refusing;
    ASSERT_TRUE(refusing.Refuses()) << "XDG_DATA_HOME names no trash";
    recycled = files.MoveToRecycleBin(name);
  }
  EXPECT_EQ(recycled.outcome, RecycleOutcome::Refused);
  EXPECT_EQ(ReadBytes(files, name), "DPG2 kept");
  EXPECT_TRUE(NoNameBeside(folder.WidePath()));
  EXPECT_EQ(files.MoveToRecycleBin("missing.dpg").outcome, RecycleOutcome::Refused);
}

// Wine's bin would move a file that another program holds; the move must not even
// start, and the answer must say why, so that nobody is asked to delete it for good.
TEST(Win32Files, AFileHeldWithoutSharingIsInUseAndStays) {
  ScratchFolder folder;
  FileAccess& files = SystemFileAccess();
  const std::string name = TrashedName("held");
  WriteBytes(files, name, "DPG2 held");
  struct Holder {
    DWORD share;
    const char* how;
  };
  for (const Holder& holder : {Holder{0, "no sharing"}, Holder{FILE_SHARE_READ | FILE_SHARE_WRITE, "no delete"}}) {
    SCOPED_TRACE(holder.how);
    HANDLE held = CreateFileW(Widen(name).c_str(), GENERIC_READ, holder.share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RecycleResult recycled = files.MoveToRecycleBin(name);
    CloseHandle(held);
    EXPECT_EQ(recycled.outcome, RecycleOutcome::InUse);
    EXPECT_EQ(recycled.error.code, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(ReadBytes(files, name), "DPG2 held");
    EXPECT_TRUE(NoNameBeside(folder.WidePath()));
  }
}

// Gives the folder an old last-write time, as one that nobody has touched for long.
void AgeFolder(const wchar_t* path) {
  HANDLE folder = CreateFileW(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE);
  FILETIME old{static_cast<DWORD>(kTime & 0xFFFFFFFF), static_cast<DWORD>(kTime >> 32)};
  EXPECT_TRUE(SetFileTime(folder, nullptr, nullptr, &old));
  CloseHandle(folder);
}

// Names that come, go or change in the folder are seen at the first look after the
// change; what happens inside a file or in a subfolder is no change of its names. A
// folder changed too recently for its time to tell counts as changed.
TEST(Win32Files, FolderWatchSeesNamesComeAndGoAtOnce) {
  ScratchFolder folder;
  FileAccess& files = SystemFileAccess();
  ASSERT_TRUE(files.CreateFolder("Data"));
  std::unique_ptr<FolderWatch> recent = files.WatchFolder("Data");
  ASSERT_NE(recent, nullptr);
  EXPECT_TRUE(recent->Changed()) << "made just now";
  AgeFolder(L"Data");
  std::unique_ptr<FolderWatch> watch = files.WatchFolder("Data");
  EXPECT_FALSE(watch->Changed());

  struct Step {
    const char* what;
    std::function<void()> change;
    bool seen;
  };
  const Step steps[] = {
      {"a file made", [&] { WriteBytes(files, "Data\\a.dpg", "x"); }, true},
      {"its bytes rewritten", [&] { WriteBytes(files, "Data\\a.dpg", "yy"); }, false},
      {"renamed", [&] { ASSERT_TRUE(files.Move("Data\\a.dpg", "Data\\b.dpg").ok()); }, true},
      {"deleted", [&] { ASSERT_TRUE(files.Delete("Data\\b.dpg").ok()); }, true},
      {"a folder made", [&] { ASSERT_TRUE(files.CreateFolder("Data\\inner")); }, true},
      {"a file made in the subfolder", [&] { WriteBytes(files, "Data\\inner\\c.dpg", "z"); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    EXPECT_EQ(watch->Changed(), step.seen);
    // Aged again, the folder is quiet after one more look.
    AgeFolder(L"Data");
    watch->Changed();
    EXPECT_FALSE(watch->Changed());
  }
  EXPECT_EQ(files.WatchFolder("Missing"), nullptr);
  // No handle is held: the folder can be removed and made again at once.
  ASSERT_TRUE(files.Delete("Data\\inner\\c.dpg").ok());
  ASSERT_TRUE(RemoveDirectoryW(L"Data\\inner"));
  EXPECT_TRUE(RemoveDirectoryW(L"Data"));
  EXPECT_TRUE(files.CreateFolder("Data"));
  EXPECT_TRUE(watch->Changed());
}

enum class LinkKind { SymbolicLink, Junction, UnixLink };

// Makes Tmp\elsewhere a link of that kind to the folder "outside".
bool MakeLink(LinkKind kind, const ScratchFolder& folder) {
  const std::wstring target = folder.WidePath() + L"\\outside";
  switch (kind) {
    case LinkKind::SymbolicLink:
      return CreateSymbolicLinkW(L"Tmp\\elsewhere", target.c_str(),
                                 SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    case LinkKind::Junction: return MakeJunction(L"Tmp\\elsewhere", target);
    case LinkKind::UnixLink: return MakeUnixLink(L"Tmp\\elsewhere", target);
  }
  return false;
}

const char* NameOf(LinkKind kind) {
  switch (kind) {
    case LinkKind::SymbolicLink: return "symbolic link";
    case LinkKind::Junction: return "junction";
    case LinkKind::UnixLink: return "Unix link";
  }
  return "";
}

// Whatever kind of link the platform lets us make: the listing says it is a link, and
// the removal of a tree that holds it never goes through it: the files it leads to stay.
// Windows takes the link away; Wine opens its folder links only as their targets, so
// there the link stays and the removal says that something was left. A kind that cannot
// be made here is skipped, with a word.
TEST(Win32Files, RemoveTreeNeverRemovesWhatALinkLeadsTo) {
  int made = 0;
  for (LinkKind kind : {LinkKind::SymbolicLink, LinkKind::Junction, LinkKind::UnixLink}) {
    SCOPED_TRACE(NameOf(kind));
    ScratchFolder folder;
    FileAccess& files = SystemFileAccess();
    ASSERT_TRUE(files.CreateFolder("outside"));
    WriteBytes(files, "outside\\precious.txt", "precious");
    ASSERT_TRUE(files.CreateFolder("Tmp"));
    ASSERT_TRUE(files.CreateFolder("Tmp\\notes"));
    WriteBytes(files, "Tmp\\notes\\a.txt", "copy");
    SetFileAttributesW(L"Tmp\\notes\\a.txt", FILE_ATTRIBUTE_READONLY);
    if (!MakeLink(kind, folder) || ReadBytes(files, "Tmp\\elsewhere\\precious.txt") != "precious") {
      std::cout << NameOf(kind) << ": cannot be made here\n";
      continue;
    }
    ++made;

    std::vector<FolderItem> items = files.List("Tmp\\*.*");
    auto link =
        std::find_if(items.begin(), items.end(), [](const FolderItem& item) { return item.name == "elsewhere"; });
    ASSERT_NE(link, items.end());
    EXPECT_TRUE(link->folder);
    EXPECT_TRUE(link->link);
    auto notes = std::find_if(items.begin(), items.end(), [](const FolderItem& item) { return item.name == "notes"; });
    ASSERT_NE(notes, items.end());
    EXPECT_FALSE(notes->link);

    FileStatus removed = files.RemoveTree("Tmp");
    EXPECT_EQ(ReadBytes(files, "outside\\precious.txt"), "precious");
    EXPECT_FALSE(files.Exists("Tmp\\notes"));
    if (removed.ok()) {
      EXPECT_FALSE(files.Exists("Tmp"));
    } else {
      EXPECT_EQ(ReadBytes(files, "Tmp\\elsewhere\\precious.txt"), "precious") << "the link stays as it was";
      std::cout << NameOf(kind) << ": the link stays, error " << removed.error().code << "\n";
      EXPECT_TRUE(RemoveFolderLink(L"Tmp\\elsewhere"));
    }
  }
  EXPECT_GT(made, 0) << "no kind of link could be made";
}

// The store's cap is a share of the free space: a folder of a Chinese name answers, and
// a path that does not exist fails rather than answering zero.
TEST(Win32Files, TellsTheFreeSpaceOfTheDiskOfAnExistingPath) {
  ScratchFolder folder;
  FileAccess& files = SystemFileAccess();
  const std::string name = Cp936("历史");
  ASSERT_TRUE(files.CreateFolder(name));
  for (const std::string& path : {std::string("."), name}) {
    FileResult<std::uint64_t> free = files.FreeSpace(path);
    ASSERT_TRUE(free.ok()) << path << " " << free.error().code;
    EXPECT_GT(free.value(), 0u) << path;
  }
  EXPECT_FALSE(files.FreeSpace(Cp936("历史\\不在\\这里")).ok());
}

}  // namespace
}  // namespace folvane
