#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "system/win32/wide_text.h"

namespace folvane {

// A fresh folder under the temporary folder, made the working directory for one test
// and removed with everything in it afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + L"folvane-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(counter_++);
    EXPECT_TRUE(CreateDirectoryW(path_.c_str(), nullptr));
    EXPECT_TRUE(SetCurrentDirectoryW(path_.c_str()));
  }
  ~ScratchFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    SetCurrentDirectoryW(temp);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::string Path() const { return Narrow(path_); }
  const std::wstring& WidePath() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::wstring path_;
};

}  // namespace folvane
