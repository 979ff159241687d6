#pragma once

#include <string>

// The file seam under the model. Paths are code page 936 bytes, relative paths are
// taken from the working directory. The program uses the Win32 implementation; native
// tests, fuzzers and benchmarks use the POSIX one or a stand-in of their own.
namespace folvane {

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The working directory, or the empty text when it cannot be read.
  virtual std::string WorkingDirectory() = 0;
  virtual bool SetWorkingDirectory(const std::string& path) = 0;
  // Creates one folder; false when it exists already or cannot be made.
  virtual bool CreateFolder(const std::string& path) = 0;
};

}  // namespace folvane
