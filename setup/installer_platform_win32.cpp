#include "setup/installer_platform_win32.h"

#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <winver.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/application.h"
#include "resources/resource_ids.h"
#include "resources/setup_resource_ids.h"
#include "setup/setup_command_line.h"
#include "system/win32/com.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

// The title by which the program's second start finds the first one.
constexpr wchar_t kProgramWindowTitle[] = L"Vantrelle";

// Long enough for a person to answer the program's own questions about its opened
// files before it quits.
constexpr DWORD kProgramEndTimeoutMs = 120000;

std::wstring RegistrationKey() { return Widen(kRegistrationKey); }

std::wstring FolderOf(const std::wstring& path) {
  std::size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool SamePath(const std::wstring& left, const std::wstring& right) {
  return CompareStringOrdinal(left.c_str(), -1, right.c_str(), -1, TRUE) == CSTR_EQUAL;
}

std::string ReadWholeFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (LONGLONG{1} << 31)) {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) || read != bytes.size()) {
      bytes.clear();
    }
  }
  CloseHandle(file);
  return bytes;
}

// Waits for the process while the installer's own windows keep answering; they are
// disabled meanwhile, so that no second install starts from inside the wait.
bool WaitPumpingMessages(HANDLE process, DWORD timeoutMs) {
  HWND owner = MainWindow();
  bool wasEnabled = owner && !EnableWindow(owner, FALSE);
  ULONGLONG deadline = GetTickCount64() + timeoutMs;
  bool ended = false;
  for (;;) {
    ULONGLONG now = GetTickCount64();
    if (now >= deadline) break;
    DWORD wait = MsgWaitForMultipleObjects(1, &process, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
    if (wait == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
    if (wait != WAIT_OBJECT_0 + 1) break;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  if (wasEnabled) EnableWindow(owner, TRUE);
  return ended;
}

// Nothing behind a link is counted: a link, junction or mount point is removed as a
// link, so what it points to does not go.
std::uint64_t TreeSize(const std::wstring& folder) {
  std::uint64_t bytes = 0;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  do {
    std::wstring name = found.cFileName;
    if (name == L"." || name == L".." || (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      bytes += TreeSize(folder + L"\\" + name);
    } else {
      bytes += (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return bytes;
}

// One text of the version resource, in the first language it carries.
std::string VersionText(const std::vector<BYTE>& block, const wchar_t* name) {
  struct Translation {
    WORD language;
    WORD codePage;
  };
  Translation* translations = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length) ||
      length < sizeof(Translation)) {
    return {};
  }
  wchar_t path[64];
  wsprintfW(path, L"\\StringFileInfo\\%04x%04x\\%s", translations[0].language, translations[0].codePage, name);
  wchar_t* text = nullptr;
  if (!VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&text), &length) || !text) return {};
  return Narrow(std::wstring(text, wcsnlen(text, length)));
}

// A folder that is a process's working directory cannot be removed on Windows: the
// removal is tried from the temporary folder.
void RemoveFolderIfEmpty(const std::wstring& folder) {
  wchar_t temporary[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH + 1, temporary)) SetCurrentDirectoryW(temporary);
  RemoveDirectoryW(folder.c_str());
}

// The copy is named after this process, so that two uninstalls never share one. It
// inherits a handle of this process to wait on: a process id could already name another
// process by the time the copy looks it up.
void StartRemovalAfterExit(const std::wstring& uninstaller) {
  wchar_t temporary[MAX_PATH + 1] = {};
  DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
  if (length == 0 || length > MAX_PATH) return;
  std::wstring copy =
      std::wstring(temporary) + L"Vantrelle-uninstall-" + std::to_wstring(GetCurrentProcessId()) + L".exe";
  if (!CopyFileW(ProgramFilePath().c_str(), copy.c_str(), FALSE)) return;
  HANDLE self = OpenProcess(SYNCHRONIZE, TRUE, GetCurrentProcessId());
  if (!self) {
    DeleteFileW(copy.c_str());
    return;
  }
  std::wstring commandLine = L"\"" + copy + L"\" " + Widen(kRemoveAfterExitSwitch) + L" " +
                             std::to_wstring(reinterpret_cast<std::uintptr_t>(self)) + L" \"" + uninstaller + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, temporary, &startup,
                     &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  } else {
    DeleteFileW(copy.c_str());
  }
  CloseHandle(self);
}

// Every field of the link is set before it is saved: a link with a field missing would
// start the program from the wrong folder or without its icon.
bool SaveShortcut(const Shortcut& shortcut) {
  ComPtr<IShellLinkW> link;
  if (FAILED(link.CreateInstance(CLSID_ShellLink, IID_IShellLinkW))) return false;
  bool saved = SUCCEEDED(link->SetPath(Widen(shortcut.target).c_str())) &&
               SUCCEEDED(link->SetArguments(Widen(shortcut.arguments).c_str())) &&
               SUCCEEDED(link->SetDescription(Widen(shortcut.description).c_str())) &&
               SUCCEEDED(link->SetWorkingDirectory(Widen(shortcut.workingDirectory).c_str())) &&
               SUCCEEDED(link->SetIconLocation(Widen(shortcut.iconPath).c_str(), shortcut.iconIndex));
  ComPtr<IPersistFile> file;
  return saved && SUCCEEDED(link.QueryInterface(IID_IPersistFile, file)) &&
         SUCCEEDED(file->Save(Widen(shortcut.linkPath).c_str(), TRUE));
}

}  // namespace

std::string WindowsInstallerPlatform::WindowsFolder() {
  wchar_t folder[MAX_PATH] = {};
  UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return Narrow(folder);
}

// The resource type is named "DATA"; names of resource types are found without case.
std::string WindowsInstallerPlatform::ProgramImage() {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDR_PROGRAM_IMAGE), L"Data");
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return {};
  return std::string(static_cast<const char*>(bytes), SizeofResource(module, found));
}

std::string WindowsInstallerPlatform::DesktopFolder() {
  wchar_t folder[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_DESKTOPDIRECTORY, FALSE)) return {};
  return Narrow(folder);
}

// A running program's file is mapped by the system, which refuses to open it for
// writing with a sharing violation; so does a program that holds it open. Opening an
// existing file this way changes nothing in it.
ProgramFileState WindowsInstallerPlatform::StateOf(const std::string& path) {
  std::wstring widePath = Widen(path);
  DWORD attributes = GetFileAttributesW(widePath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ProgramFileState::Replaceable;
  if (attributes & FILE_ATTRIBUTE_READONLY) return ProgramFileState::ReadOnly;
  HANDLE file = CreateFileW(widePath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_SHARING_VIOLATION ? ProgramFileState::InUse : ProgramFileState::Replaceable;
  }
  CloseHandle(file);
  return ProgramFileState::Replaceable;
}

// COM lives for the thread only while the shortcut is made.
bool WindowsInstallerPlatform::CreateShortcut(const Shortcut& shortcut) {
  ComApartment com(ComThreading::SingleThreaded);
  return SaveShortcut(shortcut);
}

std::string WindowsInstallerPlatform::InstallerImage() { return ReadWholeFile(ProgramFilePath()); }

// The key is written anew, so that no value of an older install outlives it.
bool WindowsInstallerPlatform::WriteRegistration(const std::vector<RegistryValue>& values) {
  std::wstring key = RegistrationKey();
  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
  HKEY opened = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                      &opened, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  bool written = true;
  for (const RegistryValue& value : values) {
    std::wstring name = Widen(value.name);
    LSTATUS status;
    if (value.type == RegistryType::Number) {
      DWORD number = value.number;
      status =
          RegSetValueExW(opened, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    } else {
      std::wstring text = Widen(value.text);
      status = RegSetValueExW(opened, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    written = written && status == ERROR_SUCCESS;
  }
  RegCloseKey(opened);
  return written;
}

bool WindowsInstallerPlatform::RemoveRegistration() {
  LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, RegistrationKey().c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::string WindowsInstallerPlatform::RegisteredLocation() {
  std::wstring key = RegistrationKey();
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"InstallLocation", RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
          ERROR_SUCCESS ||
      size < sizeof(wchar_t)) {
    return {};
  }
  std::wstring location(size / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"InstallLocation", RRF_RT_REG_SZ, nullptr, location.data(),
                   &size) != ERROR_SUCCESS) {
    return {};
  }
  location.resize(wcsnlen(location.c_str(), location.size()));
  return Narrow(location);
}

// The program is asked through its own quit button, so that it runs its own guard of
// the opened files and its own goodbye: an upgrade loses nothing that quitting by hand
// would keep.
ProgramEnd WindowsInstallerPlatform::EndRunningProgram() {
  HWND window = FindWindowW(nullptr, kProgramWindowTitle);
  if (!window) return ProgramEnd::NotFound;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (!process) return ProgramEnd::NotFound;
  AllowSetForegroundWindow(processId);
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDB_EXIT_COMPLETELY, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window, IDB_EXIT_COMPLETELY)));
  bool ended = WaitPumpingMessages(process, kProgramEndTimeoutMs);
  CloseHandle(process);
  return ended ? ProgramEnd::Ended : ProgramEnd::StillRunning;
}

// The version resource is read as data: the file is not loaded as a program.
ProgramNames WindowsInstallerPlatform::ProgramNamesOf(const std::string& path) {
  std::wstring file = Widen(path);
  DWORD size = GetFileVersionInfoSizeW(file.c_str(), nullptr);
  if (size == 0) return {};
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, block.data())) return {};
  return {VersionText(block, L"ProductName"), VersionText(block, L"OriginalFilename")};
}

std::optional<std::uint64_t> WindowsInstallerPlatform::FolderSize(const std::string& path) {
  std::wstring folder = Widen(path);
  DWORD attributes = GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return 0;
  return TreeSize(folder);
}

void WindowsInstallerPlatform::RemoveUninstaller(const std::string& programFolder) {
  std::wstring folder = Widen(programFolder);
  std::wstring uninstaller = folder + L"\\" + Widen(kUninstallerFileName);
  if (SamePath(ProgramFilePath(), uninstaller)) {
    StartRemovalAfterExit(uninstaller);
    return;
  }
  DeleteFileW(uninstaller.c_str());
  RemoveFolderIfEmpty(folder);
}

// The file of a process that has just ended may stay mapped for a moment, so the
// removal is tried for a while. This copy itself goes at the next start of Windows,
// when the system allows it; else it stays in the temporary folder, which the system
// cleans.
int RemoveAfterExit(std::uint32_t processHandle, const std::wstring& path) {
  HANDLE process = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(processHandle));
  WaitForSingleObject(process, INFINITE);
  CloseHandle(process);
  bool removed = false;
  for (int attempt = 0; attempt < 50 && !removed; ++attempt) {
    removed = DeleteFileW(path.c_str()) || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
    if (!removed) Sleep(100);
  }
  RemoveFolderIfEmpty(FolderOf(path));
  MoveFileExW(ProgramFilePath().c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  return removed ? 0 : 1;
}

}  // namespace folvane
