#pragma once

#include <string>
#include <vector>

#include "system/file_access.h"

namespace folvane {

// A listing of one folder, in the order the file system gives its names: no sorting.
// It shows the folder as it was at the last refresh.
class CFileList {
 public:
  // Lists the folder at once. The folder is relative to the working directory.
  CFileList(std::string folder, FileAccess& files);

  // Lists the folder again.
  void Refresh();

  // The names of the entries (container files) in listing order.
  std::vector<std::string> EntryNames() const;
  // True when an entry has exactly this name, byte for byte.
  bool HasEntry(const std::string& name) const;

 private:
  std::string folder_;
  FileAccess& files_;
  std::vector<FolderItem> items_;
};

}  // namespace folvane
