#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "system/file_access.h"
#include "system/posix/native_disk_serial.h"
#include "system/program_folder.h"

namespace folvane {

// A fresh program folder under /tmp for one native test: it is the working directory
// and ProgramFolder, and the disk serial is a fixed test value. All is undone and the
// folder removed when the test ends.
class NativeProgramFolder {
 public:
  explicit NativeProgramFolder(const std::string& name) {
    std::string pattern = "/tmp/folvane-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
      ADD_FAILURE() << "cannot make " << pattern;
      return;
    }
    path_ = pattern;
    SetProgramFolder(SystemFileAccess().WorkingDirectory());
    SetNativeDiskSerial("LOCAL-DISK");
  }
  ~NativeProgramFolder() {
    SetProgramFolder("");
    SetNativeDiskSerial("");
    if (path_.empty()) return;
    EXPECT_EQ(chdir("/"), 0);
    EXPECT_EQ(std::system(("rm -rf '" + path_ + "'").c_str()), 0);
  }
  NativeProgramFolder(const NativeProgramFolder&) = delete;
  NativeProgramFolder& operator=(const NativeProgramFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace folvane
