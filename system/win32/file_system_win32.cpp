#include <windows.h>

#include "system/file_system.h"
#include "system/win32/wide_text.h"

namespace folvane {
namespace {

class Win32FileSystem final : public FileSystem {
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
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem fileSystem;
  return fileSystem;
}

}  // namespace folvane
