#pragma once

#include <windows.h>

#include <winioctl.h>

#include <cstring>
#include <string>
#include <vector>

#include "system/win32/wide_text.h"

// Links to folders, made the ways a test can make them: a junction as Windows makes
// one, and under Wine, whose file systems take no reparse points, a Unix symbolic link
// made by the Unix ln, which Wine starts as it starts any program.
namespace folvane {

// A mount-point reparse point on a new empty folder, pointing at the target's full path.
inline bool MakeJunction(const std::wstring& link, const std::wstring& target) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    RemoveDirectoryW(link.c_str());
    return false;
  }
  wchar_t full[MAX_PATH];
  GetFullPathNameW(target.c_str(), MAX_PATH, full, nullptr);
  const std::wstring substitute = L"\\??\\" + std::wstring(full);
  const std::wstring print = full;
  const auto substituteBytes = static_cast<USHORT>(substitute.size() * sizeof(wchar_t));
  const auto printBytes = static_cast<USHORT>(print.size() * sizeof(wchar_t));
  // Tag, data length, reserved; the offsets and lengths of the two names; the names,
  // each ending with a zero.
  std::vector<BYTE> buffer(8 + 8 + substituteBytes + 2 + printBytes + 2, 0);
  auto put16 = [&](std::size_t at, USHORT value) { std::memcpy(buffer.data() + at, &value, 2); };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(buffer.data(), &tag, 4);
  put16(4, static_cast<USHORT>(buffer.size() - 8));
  put16(8, 0);
  put16(10, substituteBytes);
  put16(12, static_cast<USHORT>(substituteBytes + 2));
  put16(14, printBytes);
  std::memcpy(buffer.data() + 16, substitute.data(), substituteBytes);
  std::memcpy(buffer.data() + 16 + substituteBytes + 2, print.data(), printBytes);
  DWORD returned = 0;
  BOOL made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                              nullptr, 0, &returned, nullptr);
  CloseHandle(handle);
  if (!made) RemoveDirectoryW(link.c_str());
  return made;
}

// The Unix path of a file or folder under Wine; empty elsewhere.
inline std::string UnixPathOf(const std::wstring& path) {
  using UnixFileName = char*(CDECL*)(const wchar_t*);
  auto unixFileName = reinterpret_cast<UnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixFileName) return {};
  char* name = unixFileName(path.c_str());
  if (!name) return {};
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// Runs a Unix program under Wine and waits until `done` holds.
template <typename Done>
bool RunUnix(std::wstring line, const wchar_t* watched, Done done) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int i = 0; i < 200 && !done(GetFileAttributesW(watched)); ++i) Sleep(50);
  return done(GetFileAttributesW(watched));
}

// Under Wine only. Wine hands the Unix program over without a handle that waits for its
// end, so the link is waited for.
inline bool MakeUnixLink(const std::wstring& link, const std::wstring& target) {
  wchar_t fullLink[MAX_PATH];
  wchar_t fullTarget[MAX_PATH];
  GetFullPathNameW(link.c_str(), MAX_PATH, fullLink, nullptr);
  GetFullPathNameW(target.c_str(), MAX_PATH, fullTarget, nullptr);
  const std::wstring linkText = fullLink;
  const std::string linkFolder = UnixPathOf(linkText.substr(0, linkText.find_last_of(L'\\')));
  const std::string targetPath = UnixPathOf(fullTarget);
  if (linkFolder.empty() || targetPath.empty()) return false;
  std::wstring line = L"Z:\\bin\\ln -s " + Widen(targetPath) + L" " + Widen(linkFolder) + L"/" +
                      linkText.substr(linkText.find_last_of(L'\\') + 1);
  return RunUnix(line, fullLink, [](DWORD attributes) { return attributes != INVALID_FILE_ATTRIBUTES; });
}

// Removes the link itself: Windows does with RemoveDirectoryW; Wine would remove the
// folder it leads to, so there the Unix rm takes the link.
inline bool RemoveFolderLink(const std::wstring& link) {
  wchar_t full[MAX_PATH];
  GetFullPathNameW(link.c_str(), MAX_PATH, full, nullptr);
  const std::string unixPath = UnixPathOf(full);
  if (unixPath.empty()) return RemoveDirectoryW(full);
  return RunUnix(L"Z:\\bin\\rm " + Widen(unixPath), full,
                 [](DWORD attributes) { return attributes == INVALID_FILE_ATTRIBUTES; });
}

// A junction where the platform makes one, a Unix link under Wine.
inline bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
  return MakeJunction(link, target) || MakeUnixLink(link, target);
}

}  // namespace folvane
