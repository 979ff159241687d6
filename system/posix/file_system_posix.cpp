#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "system/file_system.h"

namespace folvane {
namespace {

// Native builds keep paths as the bytes they are given.
class PosixFileSystem final : public FileSystem {
 public:
  std::string WorkingDirectory() override {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
  }
  bool SetWorkingDirectory(const std::string& path) override { return chdir(path.c_str()) == 0; }
  bool CreateFolder(const std::string& path) override { return mkdir(path.c_str(), 0777) == 0; }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem fileSystem;
  return fileSystem;
}

}  // namespace folvane
