#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "system/file_access.h"

namespace folvane {

// The program names files "Data\\x.dpg" as Windows does; natively each backslash becomes a
// "/", so that the POSIX file system sees the same folders as Windows would.
class SlashFileAccess final : public FileAccess {
 public:
  std::string WorkingDirectory() override { return real_.WorkingDirectory(); }
  bool SetWorkingDirectory(const std::string& path) override { return real_.SetWorkingDirectory(Fix(path)); }
  bool CreateFolder(const std::string& path) override { return real_.CreateFolder(Fix(path)); }
  FileResult<std::unique_ptr<File>> OpenForReading(const std::string& path, ReadSharing sharing) override {
    return real_.OpenForReading(Fix(path), sharing);
  }
  FileResult<std::unique_ptr<File>> CreateForWriting(const std::string& path) override {
    return real_.CreateForWriting(Fix(path));
  }
  FileStatus SetLastWriteTime(const std::string& path, FileTime time) override {
    return real_.SetLastWriteTime(Fix(path), time);
  }
  FileStatus Replace(const std::string& from, const std::string& to) override {
    return real_.Replace(Fix(from), Fix(to));
  }
  FileStatus Delete(const std::string& path) override { return real_.Delete(Fix(path)); }
  bool Exists(const std::string& path) override { return real_.Exists(Fix(path)); }
  FileStatus Move(const std::string& from, const std::string& to) override { return real_.Move(Fix(from), Fix(to)); }
  FileStatus RemoveFolder(const std::string& path) override { return real_.RemoveFolder(Fix(path)); }
  FileStatus MakeWritable(const std::string& path) override { return real_.MakeWritable(Fix(path)); }
  std::vector<FolderItem> List(const std::string& pattern) override { return real_.List(Fix(pattern)); }
  std::string ErrorMessage(FileError error) override { return real_.ErrorMessage(error); }

 private:
  static std::string Fix(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
  }
  FileAccess& real_ = SystemFileAccess();
};

}  // namespace folvane
