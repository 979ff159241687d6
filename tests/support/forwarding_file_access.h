/*
 * Gives a test double a base that hands each file-system call to a FileAccess it borrows, running
 * every path argument through one overridable hook first. A double overrides only the calls it
 * changes and calls the base method when it wants the real behaviour after its own check; that
 * base call still applies the mapping. The real FileAccess is held by reference, so it must
 * outlive the forwarder.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "system/file_access.h"

namespace folvane {

// Hands every call to another FileAccess, each path through MapPath first. Test doubles
// derive from it and change only what they are about, so a new operation of the seam
// needs one forwarding line here, not one in every double.
class ForwardingFileAccess : public FileAccess {
 public:
  explicit ForwardingFileAccess(FileAccess& real) : real_(real) {}

  // Passed back unmapped: MapPath rewrites only paths going to the real object, never those coming
  // back.
  std::string WorkingDirectory() override { return real_.WorkingDirectory(); }
  bool SetWorkingDirectory(const std::string& path) override { return real_.SetWorkingDirectory(MapPath(path)); }
  bool CreateFolder(const std::string& path) override { return real_.CreateFolder(MapPath(path)); }
  FileResult<std::unique_ptr<File>> OpenForReading(const std::string& path, ReadSharing sharing) override {
    return real_.OpenForReading(MapPath(path), sharing);
  }
  FileResult<std::unique_ptr<File>> CreateForWriting(const std::string& path) override {
    return real_.CreateForWriting(MapPath(path));
  }
  FileStatus SetLastWriteTime(const std::string& path, FileTime time) override {
    return real_.SetLastWriteTime(MapPath(path), time);
  }
  // Source and destination are both mapped, so a rename stays within whatever space MapPath maps
  // into.
  FileStatus Replace(const std::string& from, const std::string& to) override {
    return real_.Replace(MapPath(from), MapPath(to));
  }
  FileStatus Delete(const std::string& path) override { return real_.Delete(MapPath(path)); }
  RecycleResult MoveToRecycleBin(const std::string& path) override { return real_.MoveToRecycleBin(MapPath(path)); }
  bool Exists(const std::string& path) override { return real_.Exists(MapPath(path)); }
  FileStatus Move(const std::string& from, const std::string& to) override {
    return real_.Move(MapPath(from), MapPath(to));
  }
  FileStatus RemoveFolder(const std::string& path) override { return real_.RemoveFolder(MapPath(path)); }
  FileStatus RemoveTree(const std::string& path) override { return real_.RemoveTree(MapPath(path)); }
  FileStatus MakeWritable(const std::string& path) override { return real_.MakeWritable(MapPath(path)); }
  // The pattern, wildcard included, is mapped as one whole path.
  std::vector<FolderItem> List(const std::string& pattern) override { return real_.List(MapPath(pattern)); }
  std::unique_ptr<FolderWatch> WatchFolder(const std::string& path) override {
    return real_.WatchFolder(MapPath(path));
  }
  FileResult<std::uint64_t> FreeSpace(const std::string& path) override { return real_.FreeSpace(MapPath(path)); }
  // Error values carry no path, so they pass straight through.
  std::string ErrorMessage(FileError error) override { return real_.ErrorMessage(error); }

 protected:
  // Identity by default; an override sees each path and pattern the forwarder receives, once per
  // argument.
  virtual std::string MapPath(const std::string& path) { return path; }

 private:
  FileAccess& real_;
};

}  // namespace folvane
