#pragma once

#include <algorithm>
#include <string>

#include "tests/support/forwarding_file_access.h"

namespace folvane {

// The program names files "Data\\x.dpg" as Windows does; natively each backslash becomes a
// "/", so that the POSIX file system sees the same folders as Windows would.
class SlashFileAccess final : public ForwardingFileAccess {
 public:
  SlashFileAccess() : ForwardingFileAccess(SystemFileAccess()) {}

 protected:
  std::string MapPath(const std::string& path) override {
    std::string mapped = path;
    std::replace(mapped.begin(), mapped.end(), '\\', '/');
    return mapped;
  }
};

}  // namespace folvane
