#include "setup/installer_platform_win32.h"

#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

#include "resources/setup_resource_ids.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

// Every field of the link is set before it is saved: a link with a field missing would
// start the program from the wrong folder or without its icon.
bool SaveShortcut(const Shortcut& shortcut) {
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link)))) {
    return false;
  }
  bool saved = SUCCEEDED(link->SetPath(Widen(shortcut.target).c_str())) &&
               SUCCEEDED(link->SetArguments(Widen(shortcut.arguments).c_str())) &&
               SUCCEEDED(link->SetDescription(Widen(shortcut.description).c_str())) &&
               SUCCEEDED(link->SetWorkingDirectory(Widen(shortcut.workingDirectory).c_str())) &&
               SUCCEEDED(link->SetIconLocation(Widen(shortcut.iconPath).c_str(), shortcut.iconIndex));
  IPersistFile* file = nullptr;
  if (saved && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    saved = SUCCEEDED(file->Save(Widen(shortcut.linkPath).c_str(), TRUE));
    file->Release();
  } else {
    saved = false;
  }
  link->Release();
  return saved;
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
  HRESULT initialized = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool saved = SaveShortcut(shortcut);
  if (SUCCEEDED(initialized)) CoUninitialize();
  return saved;
}

}  // namespace folvane
