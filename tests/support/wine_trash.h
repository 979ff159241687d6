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

// While it lives, a file stands where the trash folder was, so that Wine's Recycle Bin
// can neither use the trash nor make it again (a process makes the trash's folders when
// it first uses the bin). What an earlier run that ended half-way left is put right first.
class RefusingTrash {
 public:
  RefusingTrash() {
    std::wstring files = TrashFilesFolder();
    if (files.empty()) return;
    trash_ = files.substr(0, files.size() - 6);
    away_ = trash_ + L"-refusing";
    PutBack();
    if (!MoveFileW(trash_.c_str(), away_.c_str())) return;
    HANDLE blocker = CreateFileW(trash_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (blocker != INVALID_HANDLE_VALUE) CloseHandle(blocker);
    refuses_ = blocker != INVALID_HANDLE_VALUE;
  }
  ~RefusingTrash() {
    if (!trash_.empty()) PutBack();
  }
  RefusingTrash(const RefusingTrash&) = delete;
  RefusingTrash& operator=(const RefusingTrash&) = delete;

  bool Refuses() const { return refuses_; }

 private:
  void PutBack() {
    if (GetFileAttributesW(away_.c_str()) == INVALID_FILE_ATTRIBUTES) return;
    DeleteFileW(trash_.c_str());
    MoveFileW(away_.c_str(), trash_.c_str());
  }

  std::wstring trash_;
  std::wstring away_;
  bool refuses_ = false;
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
