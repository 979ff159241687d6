#pragma once

#include <memory>
#include <string>

#include <ioapi.h>

#include "system/file_access.h"

// minizip's file functions on FileAccess, so that a ZIP is read and written on code page
// 936 paths through the one file seam, with its faults and stand-ins. minizip seeks back
// to fill in a local header once the file after it is written; the seam's WriteAt takes
// that, and every other write appends.
namespace folvane {

class ZipFileIo {
 public:
  explicit ZipFileIo(FileAccess& files);
  ZipFileIo(const ZipFileIo&) = delete;
  ZipFileIo& operator=(const ZipFileIo&) = delete;

  // The functions to hand to unzOpen2_64 or zipOpen2_64, with the path given to them as
  // a `const std::string*`.
  zlib_filefunc64_def* Functions() { return &functions_; }
  // The first failure of the file seam, kept after minizip has given up on the file.
  // Closing a written ZIP flushes it to the disk first.
  const FileStatus& status() const { return status_; }
  void Fail(FileError error);
  FileAccess& files() { return files_; }

 private:
  FileAccess& files_;
  zlib_filefunc64_def functions_{};
  FileStatus status_;
};

}  // namespace folvane
