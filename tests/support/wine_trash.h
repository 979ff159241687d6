#pragma once

#include <windows.h>

#include <string>

// The trash that Wine's Recycle Bin moves files into: the desktop's trash folder of the
// test environment (scripts/wine-env.sh sets XDG_DATA_HOME and makes the folder).
namespace folvane {

// The Windows path of the trash's "files" folder, where a file goes under its own name;
// empty outside Wine or without XDG_DATA_HOME.
inline std::wstring TrashFilesFolder() {
  wchar_t unixFolder[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"XDG_DATA_HOME", unixFolder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  using ToDos = wchar_t*(CDECL*)(const char*);
  auto toDos = reinterpret_cast<ToDos>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  if (!toDos) return {};
  char bytes[MAX_PATH * 3];
  if (!WideCharToMultiByte(CP_UTF8, 0, unixFolder, -1, bytes, sizeof bytes, nullptr, nullptr)) return {};
  wchar_t* dosFolder = toDos(bytes);
  if (!dosFolder) return {};
  std::wstring folder = std::wstring(dosFolder) + L"\\Trash\\files";
  HeapFree(GetProcessHeap(), 0, dosFolder);
  return folder;
}

// While it lives, the trash has no folder for files, and Wine's Recycle Bin cannot take
// anything. What an earlier run that ended half-way left is put right first.
class RefusingTrash {
 public:
  RefusingTrash() : files_(TrashFilesFolder()), away_(files_ + L"-refusing") {
    if (GetFileAttributesW(files_.c_str()) == INVALID_FILE_ATTRIBUTES) MoveFileW(away_.c_str(), files_.c_str());
    moved_ = !files_.empty() && MoveFileW(files_.c_str(), away_.c_str());
  }
  ~RefusingTrash() {
    if (moved_) MoveFileW(away_.c_str(), files_.c_str());
  }
  RefusingTrash(const RefusingTrash&) = delete;
  RefusingTrash& operator=(const RefusingTrash&) = delete;

  bool Refuses() const { return moved_; }

 private:
  std::wstring files_;
  std::wstring away_;
  bool moved_ = false;
};

// Removes what an earlier run left in the trash under this name, with its record.
inline void ClearFromTrash(const std::wstring& name) {
  std::wstring files = TrashFilesFolder();
  if (files.empty()) return;
  DeleteFileW((files + L"\\" + name).c_str());
  std::wstring info = files.substr(0, files.size() - 5) + L"info\\" + name + L".trashinfo";
  DeleteFileW(info.c_str());
}

}  // namespace folvane
