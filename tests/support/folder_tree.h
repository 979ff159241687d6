#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "setup/install_target.h"
#include "system/codepage.h"
#include "system/file_access.h"
#include "tests/support/memory_files.h"

namespace folvane {

// Drives, folders and a working directory that resolve paths as Windows does ("D:" is
// the drive's root, a relative name is taken from the working directory), with names
// compared without case and the case kept as given. Files are held in `files`, by full
// path; a file also blocks a folder of its name.
class FolderTree final : public FileAccess {
 public:
  std::vector<std::string> drives{"C:", "D:"};
  std::vector<std::string> folders;
  // Folders made, in order.
  std::vector<std::string> made;
  std::string current = "C:\\Setup";
  MemoryFiles files;
  std::vector<std::string> treeRemovalFails;
  std::vector<std::string>* removals = nullptr;

  std::string WorkingDirectory() override { return current; }
  bool SetWorkingDirectory(const std::string& path) override {
    std::string full = Resolve(path);
    if (!IsFolder(full)) return false;
    current = full;
    return true;
  }
  bool CreateFolder(const std::string& path) override {
    std::string full = Resolve(path);
    if (IsFolder(full) || IsFile(full) || !IsFolder(Parent(full))) return false;
    folders.push_back(full);
    made.push_back(full);
    return true;
  }

  FileResult<std::unique_ptr<File>> OpenForReading(const std::string& path, ReadSharing sharing) override {
    return files.OpenForReading(path, sharing);
  }
  FileResult<std::unique_ptr<File>> CreateForWriting(const std::string& path) override {
    return files.CreateForWriting(path);
  }
  FileStatus SetLastWriteTime(const std::string& path, FileTime time) override {
    return files.SetLastWriteTime(path, time);
  }
  FileStatus Replace(const std::string& from, const std::string& to) override { return files.Replace(from, to); }
  FileStatus Delete(const std::string& path) override { return files.Delete(path); }
  RecycleResult MoveToRecycleBin(const std::string& path) override { return files.MoveToRecycleBin(path); }
  FileStatus Move(const std::string& from, const std::string& to) override { return files.Move(from, to); }
  FileStatus RemoveFolder(const std::string& path) override { return files.RemoveFolder(path); }
  // Every file and folder at the path and under it goes, unless the path is one of
  // treeRemovalFails; each removal is noted in *removals when it is set.
  FileStatus RemoveTree(const std::string& path) override {
    if (removals) removals->push_back("remove tree " + path);
    for (const std::string& failing : treeRemovalFails) {
      if (failing == path) return FileError{5};
    }
    std::string full = Resolve(path);
    auto under = [&](const std::string& item) { return item == full || item.starts_with(full + "\\"); };
    std::erase_if(folders, under);
    std::erase_if(files.files, [&](const auto& file) { return under(file.first); });
    return {};
  }
  FileStatus MakeWritable(const std::string& path) override { return files.MakeWritable(path); }
  std::vector<FolderItem> List(const std::string& pattern) override { return files.List(pattern); }
  bool Exists(const std::string& path) override { return IsFolder(Resolve(path)) || IsFile(Resolve(path)); }
  std::string ErrorMessage(FileError error) override { return files.ErrorMessage(error); }

 private:
  static bool IsDriveRoot(const std::string& path) { return path.size() == 3 && path[1] == ':' && path[2] == '\\'; }

  std::string Resolve(const std::string& path) const {
    if (path.size() == 2 && path[1] == ':') return path + "\\";
    if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return path;
    return current + (current.back() == '\\' ? "" : "\\") + path;
  }
  static std::string Parent(const std::string& path) {
    std::size_t slash = path.rfind('\\');
    if (slash == std::string::npos) return {};
    return slash == 2 ? path.substr(0, 3) : path.substr(0, slash);
  }
  bool IsFolder(const std::string& path) const {
    if (IsDriveRoot(path)) return Contains(drives, path.substr(0, 2));
    return Contains(folders, path);
  }
  bool IsFile(const std::string& path) const {
    return std::any_of(files.files.begin(), files.files.end(),
                       [&](const auto& file) { return EqualsFoldingAsciiCase(file.first, path); });
  }
  static bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return EqualsFoldingAsciiCase(n, name); });
  }
};

}  // namespace folvane
