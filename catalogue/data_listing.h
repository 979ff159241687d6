#pragma once

#include <memory>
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
  // Lists the folder again unless nothing can have changed since the last listing: the
  // working directory is the same and the platform reports no name added to, removed
  // from or renamed in the folder, nor the folder itself replaced. Without a watch on
  // the folder it always lists.
  void RefreshIfChanged();

  // The names of the entries (container files) in listing order.
  std::vector<std::string> EntryNames() const;
  // The entries whose names hold the folded pattern, in listing order.
  std::vector<std::string> EntriesMatching(const std::string& foldedPattern) const;
  // True when an entry has exactly this name, byte for byte.
  bool HasEntry(const std::string& name) const;
  // The archive locks: the names are wiped from memory, the listing is empty until the
  // next refresh.
  void Forget();

 private:
  // Watches the folder for the listing that follows, so that a change made while it
  // runs shows at the next check.
  void WatchFrom(const std::string& workingDirectory);

  struct Entry {
    std::string name;
    std::string folded;  // the name as the search compares it, folded once per listing
  };

  std::string folder_;
  FileAccess& files_;
  std::vector<Entry> entries_;
  std::string listedFrom_;
  std::unique_ptr<FolderWatch> folderWatch_;
  // The folder that holds ours: it sees our folder removed, renamed or made again.
  std::unique_ptr<FolderWatch> parentWatch_;
};

}  // namespace folvane
