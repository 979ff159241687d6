#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "system/data_write_gate.h"
#include "system/disk_full.h"
#include "system/file_access.h"
#include "system/folder_times_watch.h"
#include "system/recycling_name.h"
#include "system/win32/recycle_bin_win32.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

FileError LastError() { return FileError{GetLastError()}; }

FILETIME ToFiletime(FileTime time) {
  return FILETIME{static_cast<DWORD>(time & 0xFFFFFFFF), static_cast<DWORD>(time >> 32)};
}

FileTime FromFiletime(const FILETIME& time) {
  return (static_cast<FileTime>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// A reparse point that stands for another name (a symbolic link, a junction, a mount
// point); other reparse points (deduplicated or cloud files) are the files themselves.
// A listing that gives no tag at all is taken at its word that this is a reparse point.
bool IsLink(DWORD attributes, DWORD reparseTag) {
  constexpr DWORD kNameSurrogate = 0x20000000;
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (reparseTag == 0 || (reparseTag & kNameSurrogate) != 0);
}

// A link goes only through a handle that holds the link itself, never what it points
// to: Wine opens its folder links (Unix symbolic links) as their targets, and deleting
// through such a handle would remove the target. Such a link stays where it is.
FileStatus RemoveLink(const std::wstring& path) {
  HANDLE link =
      CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (link == INVALID_HANDLE_VALUE) return LastError();
  FILE_ATTRIBUTE_TAG_INFO tag{};
  FileStatus status;
  if (!GetFileInformationByHandleEx(link, FileAttributeTagInfo, &tag, sizeof tag)) {
    status = LastError();
  } else if (!(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    status = FileError{ERROR_CANT_ACCESS_FILE};
  } else {
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!SetFileInformationByHandle(link, FileDispositionInfo, &disposition, sizeof disposition)) status = LastError();
  }
  CloseHandle(link);
  return status;
}

FileStatus RemoveOne(const std::wstring& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  BOOL removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str());
  return removed ? FileStatus() : LastError();
}

// Any reparse point is treated as a link here: a tree is never walked through one.
FileStatus RemoveTreeAt(const std::wstring& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return RemoveLink(path);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return RemoveOne(path, attributes);
  FileStatus first;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      FileStatus removed = RemoveTreeAt(path + L"\\" + name, found.dwFileAttributes);
      if (first.ok() && !removed.ok()) first = removed;
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  FileStatus removed = RemoveOne(path, attributes);
  return removed.ok() || first.ok() ? removed : first;
}

std::string Hex(std::uint32_t value) {
  char text[9];
  wsprintfA(text, "%08X", static_cast<unsigned>(value));
  return text;
}

// ReadFile and WriteFile move at most a DWORD at a time.
DWORD ChunkOf(std::size_t size) { return static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)); }

class Win32File final : public File {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  ~Win32File() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  FileResult<std::size_t> Read(std::uint64_t offset, void* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      std::uint64_t position = offset + done;
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(position & 0xFFFFFFFF);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      DWORD got = 0;
      if (!ReadFile(handle_, static_cast<char*>(buffer) + done, ChunkOf(size - done), &got, &at)) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;
        return LastError();
      }
      if (got == 0) break;
      done += got;
    }
    return done;
  }

  FileStatus Write(const void* data, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      DWORD put = 0;
      if (!WriteFile(handle_, static_cast<const char*>(data) + done, ChunkOf(size - done), &put, nullptr)) {
        return LastError();
      }
      done += put;
    }
    return {};
  }

  // WriteFile at an offset moves the file pointer behind what it wrote, so it goes back
  // to the end, where the next Write appends.
  FileStatus WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      std::uint64_t position = offset + done;
      OVERLAPPED at{};
      at.Offset = static_cast<DWORD>(position & 0xFFFFFFFF);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      DWORD put = 0;
      if (!WriteFile(handle_, static_cast<const char*>(data) + done, ChunkOf(size - done), &put, &at)) {
        return LastError();
      }
      done += put;
    }
    LARGE_INTEGER none{};
    return SetFilePointerEx(handle_, none, nullptr, FILE_END) ? FileStatus() : LastError();
  }

  FileStatus Flush() override { return FlushFileBuffers(handle_) ? FileStatus() : LastError(); }

  FileStatus Close() override {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return CloseHandle(handle) ? FileStatus() : LastError();
  }

  FileResult<std::uint64_t> Size() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle_, &size)) return LastError();
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  FileResult<FileTime> LastWriteTime() override {
    FILETIME written{};
    if (!GetFileTime(handle_, nullptr, nullptr, &written)) return LastError();
    return FromFiletime(written);
  }

  FileResult<FileIdentity> Identity() override {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle_, &information)) return LastError();
    return FileIdentity{information.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
  }

 private:
  HANDLE handle_;
};

// Reads the folder's own attributes: a link, junction or mount point is not followed.
std::optional<FolderTimes> TimesOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return FolderTimes{FromFiletime(data.ftCreationTime), FromFiletime(data.ftLastWriteTime),
                     (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0};
}

FileTime Now() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return FromFiletime(now);
}

FileResult<std::unique_ptr<File>> Opened(HANDLE handle) {
  if (handle == INVALID_HANDLE_VALUE) return LastError();
  std::unique_ptr<File> file = std::make_unique<Win32File>(handle);
  return file;
}

std::wstring FullPath(const std::wstring& path) {
  DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (length == 0) return {};
  std::wstring full(length, L'\0');
  length = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
  full.resize(length);
  return full;
}

// A path the user gave (a dropped or chosen file, an export's target) may be longer than
// MAX_PATH; it reaches the file only in the \\?\ form, which Windows takes as it
// stands, so it is made whole first: no "." or ".." parts, no "/".
std::wstring UserPath(const std::string& path) {
  std::wstring wide = Widen(path);
  if (wide.size() < MAX_PATH || wide.starts_with(L"\\\\?\\")) return wide;
  std::wstring full = FullPath(wide);
  if (full.empty()) return wide;
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The first second name that is free beside the file.
std::wstring FreeNameBeside(const std::wstring& path) {
  std::string narrow = Narrow(path);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring name = Widen(RecyclingNameOf(narrow, attempt));
    if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) return name;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return {};
}

bool MeansInUse(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

RecycleResult NotRecycled(DWORD error) {
  return {MeansInUse(error) ? RecycleOutcome::InUse : RecycleOutcome::Refused, FileError{error}, {}};
}

// Whether another program keeps the file from being moved: one that opened it without
// letting others delete it. Wine's bin moves a file on the host's disk whoever holds
// it, so the question is put to the file itself, not left to the shell.
DWORD OpenedByAnother(const std::wstring& path) {
  HANDLE handle = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError();
  CloseHandle(handle);
  return ERROR_SUCCESS;
}

// How many names the file has; 0 when it cannot be told.
DWORD NameCount(const std::wstring& path) {
  HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  BY_HANDLE_FILE_INFORMATION information{};
  DWORD count = GetFileInformationByHandle(handle, &information) ? information.nNumberOfLinks : 0;
  CloseHandle(handle);
  return count;
}

class Win32FileSystem final : public FileAccess {
 public:
  std::string WorkingDirectory() override {
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    if (length == 0) return {};
    std::wstring buffer(length, L'\0');
    length = GetCurrentDirectoryW(length, buffer.data());
    buffer.resize(length);
    return Narrow(buffer);
  }
  bool SetWorkingDirectory(const std::string& path) override {
    return SetCurrentDirectoryW(Widen(path).c_str()) != FALSE;
  }
  bool CreateFolder(const std::string& path) override {
    return CreateDirectoryW(Widen(path).c_str(), nullptr) != FALSE;
  }

  FileResult<std::unique_ptr<File>> OpenForReading(const std::string& path, ReadSharing sharing) override {
    DWORD share = sharing == ReadSharing::ReadersOnly ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
    return Opened(CreateFileW(UserPath(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  }

  // Nobody else writes the file while we do; readers may look.
  FileResult<std::unique_ptr<File>> CreateForWriting(const std::string& path) override {
    return Opened(CreateFileW(UserPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  }

  FileStatus SetLastWriteTime(const std::string& path, FileTime time) override {
    HANDLE handle = CreateFileW(UserPath(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return LastError();
    FILETIME written = ToFiletime(time);
    FileStatus status = SetFileTime(handle, nullptr, nullptr, &written) ? FileStatus() : LastError();
    CloseHandle(handle);
    return status;
  }

  FileStatus Replace(const std::string& from, const std::string& to) override {
    std::lock_guard gate(DataWriteGate());
    return MoveFileExW(Widen(from).c_str(), Widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? FileStatus()
               : LastError();
  }

  FileStatus Delete(const std::string& path) override {
    std::lock_guard gate(DataWriteGate());
    return DeleteFileW(UserPath(path).c_str()) ? FileStatus() : LastError();
  }

  // The shell is told not to ask, and a shell that is not to ask deletes for good what
  // its bin cannot take (too big, no bin on that drive), without a word. So the file
  // first gets a second name beside it: afterwards, a name count of two means the bin
  // holds the file, and anything else puts the file back under its own name from the
  // second one. A drive that cannot give a file a second name is not handed to the shell.
  RecycleResult MoveToRecycleBin(const std::string& path) override {
    std::lock_guard gate(DataWriteGate());
    std::wstring full = FullPath(Widen(path));
    if (full.empty()) return NotRecycled(GetLastError());
    if (DWORD holder = OpenedByAnother(full); holder != ERROR_SUCCESS) return NotRecycled(holder);
    std::wstring kept = FreeNameBeside(full);
    if (kept.empty() || !CreateHardLinkW(kept.c_str(), full.c_str(), nullptr)) return NotRecycled(GetLastError());
    std::wstring from = full + L'\0';  // the list of paths ends with a second zero
    SHFILEOPSTRUCTW operation{};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    int result = SHFileOperationW(&operation);
    bool gone = GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES;
    if (gone && result == 0 && !operation.fAnyOperationsAborted && NameCount(kept) == 2) {
      if (DeleteFileW(kept.c_str())) return {};
      return {RecycleOutcome::SecondNameLeft, LastError(), Narrow(kept)};
    }
    if (gone) {
      if (!MoveFileW(kept.c_str(), full.c_str()))
        return {RecycleOutcome::OnlySecondNameLeft, LastError(), Narrow(kept)};
    } else {
      DeleteFileW(kept.c_str());
    }
    return NotRecycled(result != 0 ? static_cast<DWORD>(result) : static_cast<DWORD>(ERROR_CANCELLED));
  }

  bool Exists(const std::string& path) override {
    return GetFileAttributesW(UserPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  std::optional<bool> RecycleBinHolds(const std::string& path) override {
    std::wstring full = FullPath(Widen(path));
    if (full.empty()) return std::nullopt;
    return RecycleBinHoldsPath(full);
  }

  // The bytes available to this user, quotas included, on the disk of a path that exists.
  FileResult<std::uint64_t> FreeSpace(const std::string& path) override {
    ULARGE_INTEGER available{};
    if (!GetDiskFreeSpaceExW(UserPath(path).c_str(), &available, nullptr, nullptr)) return LastError();
    return static_cast<std::uint64_t>(available.QuadPart);
  }

  // A rename that changes only the letter case goes through a temporary name: some file
  // systems take it for a rename onto itself, report success and keep the old case.
  FileStatus Move(const std::string& from, const std::string& to) override {
    std::lock_guard gate(DataWriteGate());
    std::wstring source = Widen(from);
    std::wstring target = Widen(to);
    if (source == target || CompareStringOrdinal(source.c_str(), -1, target.c_str(), -1, TRUE) != CSTR_EQUAL) {
      return MoveFileW(source.c_str(), target.c_str()) ? FileStatus() : LastError();
    }
    std::wstring temporary = target + L".renaming";
    if (!MoveFileW(source.c_str(), temporary.c_str())) return LastError();
    if (MoveFileW(temporary.c_str(), target.c_str())) return {};
    FileError error = LastError();
    MoveFileW(temporary.c_str(), source.c_str());
    return error;
  }

  FileStatus RemoveFolder(const std::string& path) override {
    return RemoveDirectoryW(Widen(path).c_str()) ? FileStatus() : LastError();
  }

  FileStatus RemoveTree(const std::string& path) override {
    std::wstring wide = Widen(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
      return FileError{error};
    }
    return RemoveTreeAt(wide, attributes);
  }

  FileStatus MakeWritable(const std::string& path) override {
    std::wstring wide = Widen(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (!(attributes & FILE_ATTRIBUTE_READONLY)) return {};
    return SetFileAttributesW(wide.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) ? FileStatus() : LastError();
  }

  std::vector<FolderItem> List(const std::string& pattern) override {
    std::vector<FolderItem> items;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(Widen(pattern).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return items;
    do {
      items.push_back({Narrow(found.cFileName), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                       IsLink(found.dwFileAttributes, found.dwReserved0)});
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return items;
  }

  std::unique_ptr<FolderWatch> WatchFolder(const std::string& path) override {
    std::wstring wide = Widen(path);
    DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return nullptr;
    std::wstring fullPath(length, L'\0');
    fullPath.resize(GetFullPathNameW(wide.c_str(), length, fullPath.data(), nullptr));
    DWORD attributes = GetFileAttributesW(fullPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    // A change notification handle keeps a removed folder in place under Wine, and
    // blocks its name on Windows, until it is closed: the folder's times hold nothing.
    return FolderTimesWatch::Make([fullPath] { return TimesOf(fullPath); }, Now);
  }

  // The system's text in the user's language, without the line end it carries.
  std::string ErrorMessage(FileError error) override {
    wchar_t* text = nullptr;
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error.code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message(text ? text : L"", length);
    LocalFree(text);
    if (message.empty()) return "0x" + Hex(error.code);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' ')) {
      message.pop_back();
    }
    return Narrow(message);
  }
};

Win32FileSystem& TheWin32FileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}

}  // namespace

FileError EndOfFileError() { return FileError{ERROR_HANDLE_EOF}; }

FileError DamagedDataError() { return FileError{ERROR_CRC}; }

FileError PlatformErrorOf(FileProblem problem) {
  switch (problem) {
    case FileProblem::AccessDenied: return FileError{ERROR_ACCESS_DENIED};
    case FileProblem::FileNotFound: return FileError{ERROR_FILE_NOT_FOUND};
    case FileProblem::PathNotFound: return FileError{ERROR_PATH_NOT_FOUND};
    case FileProblem::AlreadyExists: return FileError{ERROR_ALREADY_EXISTS};
    case FileProblem::FolderNotEmpty: return FileError{ERROR_DIR_NOT_EMPTY};
  }
  return FileError{ERROR_GEN_FAILURE};
}

FileAccess& SystemFileAccess() { return TheWin32FileSystem(); }

FileError DiskFullError() { return FileError{ERROR_DISK_FULL}; }

}  // namespace folvane
