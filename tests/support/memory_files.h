#pragma once

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "system/file_access.h"

namespace folvane {

// Files held in memory, for tests and fuzzers of the model: every path is one key, the
// working directory is only recorded. Failures are injected by naming the operation and
// the path it should fail on.
class MemoryFiles final : public FileAccess {
 public:
  static constexpr FileError kInjectedError{5};

  std::map<std::string, std::string> files;
  std::vector<std::string> directoriesSet;
  std::string workingDirectory;

  // Operations that fail on the given path.
  std::vector<std::string> failOpen, failRead, failCreate, failWrite, failReplace, failDelete;
  // Delete reports success but the file stays, as when another program holds it open.
  bool deleteKeepsFile = false;
  // What went to the Recycle Bin, by the path it had; a bin that refuses takes nothing.
  std::map<std::string, std::string> recycled;
  bool recycleBinRefuses = false;
  // What FreeSpace answers; none fails as a platform that cannot tell.
  std::optional<std::uint64_t> freeSpace;

  std::string WorkingDirectory() override { return workingDirectory; }
  bool SetWorkingDirectory(const std::string& path) override {
    directoriesSet.push_back(path);
    workingDirectory = path;
    return true;
  }
  bool CreateFolder(const std::string&) override { return true; }

  FileResult<std::unique_ptr<File>> OpenForReading(const std::string& path, ReadSharing) override {
    auto found = files.find(path);
    if (found == files.end() || Fails(failOpen, path)) return kInjectedError;
    std::unique_ptr<File> file = std::make_unique<MemoryFile>(*this, path, found->second, Fails(failRead, path));
    return file;
  }
  FileResult<std::unique_ptr<File>> CreateForWriting(const std::string& path) override {
    if (Fails(failCreate, path)) return kInjectedError;
    files[path].clear();
    std::unique_ptr<File> file = std::make_unique<MemoryFile>(*this, path, files[path], Fails(failWrite, path));
    return file;
  }
  FileStatus SetLastWriteTime(const std::string& path, FileTime) override {
    return files.count(path) ? FileStatus() : FileStatus(kInjectedError);
  }
  FileStatus Replace(const std::string& from, const std::string& to) override {
    if (!files.count(from) || Fails(failReplace, to)) return kInjectedError;
    files[to] = files[from];
    files.erase(from);
    return {};
  }
  FileStatus Delete(const std::string& path) override {
    if (!files.count(path) || Fails(failDelete, path)) return kInjectedError;
    if (!deleteKeepsFile) files.erase(path);
    return {};
  }
  RecycleResult MoveToRecycleBin(const std::string& path) override {
    if (!files.count(path) || recycleBinRefuses) return {RecycleOutcome::Refused, kInjectedError, {}};
    recycled[path] = files[path];
    files.erase(path);
    return {};
  }
  bool Exists(const std::string& path) override { return files.count(path) > 0; }
  FileStatus Move(const std::string& from, const std::string& to) override {
    if (!files.count(from) || files.count(to)) return kInjectedError;
    files[to] = files[from];
    files.erase(from);
    return {};
  }
  FileStatus RemoveFolder(const std::string&) override { return {}; }
  // The file of that path and every file under it as a folder.
  FileStatus RemoveTree(const std::string& path) override {
    std::erase_if(files, [&](const auto& file) { return file.first == path || file.first.starts_with(path + "\\"); });
    return {};
  }
  FileStatus MakeWritable(const std::string& path) override {
    return files.count(path) ? FileStatus() : FileStatus(kInjectedError);
  }
  // Folders are not modelled: every file is listed, whatever the pattern.
  std::vector<FolderItem> List(const std::string&) override {
    std::vector<FolderItem> items;
    for (const auto& [path, bytes] : files) items.push_back({path, false});
    return items;
  }
  FileResult<std::uint64_t> FreeSpace(const std::string&) override {
    if (!freeSpace) return FileError{kFreeSpaceUnknown};
    return *freeSpace;
  }
  std::string ErrorMessage(FileError error) override { return "error " + std::to_string(error.code); }

 private:
  static bool Fails(const std::vector<std::string>& paths, const std::string& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
  }

  class MemoryFile final : public File {
   public:
    MemoryFile(MemoryFiles& owner, std::string path, std::string& bytes, bool failing)
        : owner_(owner), path_(std::move(path)), bytes_(bytes), failing_(failing) {}

    FileResult<std::size_t> Read(std::uint64_t offset, void* buffer, std::size_t size) override {
      if (failing_) return kInjectedError;
      if (offset >= bytes_.size()) return std::size_t{0};
      std::size_t count = std::min<std::size_t>(size, bytes_.size() - static_cast<std::size_t>(offset));
      std::memcpy(buffer, bytes_.data() + offset, count);
      return count;
    }
    // A failing write leaves half of what it was given, as a full disk would.
    FileStatus Write(const void* data, std::size_t size) override {
      if (!owner_.files.count(path_)) return kInjectedError;
      if (failing_) {
        bytes_.append(static_cast<const char*>(data), size / 2);
        return kInjectedError;
      }
      bytes_.append(static_cast<const char*>(data), size);
      return {};
    }
    FileStatus WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
      if (!owner_.files.count(path_) || failing_ || offset > bytes_.size()) return kInjectedError;
      std::size_t at = static_cast<std::size_t>(offset);
      if (bytes_.size() < at + size) bytes_.resize(at + size);
      std::memcpy(bytes_.data() + at, data, size);
      return {};
    }
    FileStatus Flush() override { return {}; }
    FileStatus Close() override { return {}; }
    FileResult<std::uint64_t> Size() override { return static_cast<std::uint64_t>(bytes_.size()); }
    FileResult<FileTime> LastWriteTime() override { return FileTime{0}; }
    // Each path's bytes live in one place for as long as the path is stored.
    FileResult<FileIdentity> Identity() override { return FileIdentity{0, reinterpret_cast<std::uintptr_t>(&bytes_)}; }

   private:
    MemoryFiles& owner_;
    std::string path_;
    std::string& bytes_;
    bool failing_;
  };
};

}  // namespace folvane
