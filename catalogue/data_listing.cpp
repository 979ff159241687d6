#include "catalogue/data_listing.h"

#include <algorithm>
#include <utility>

#include "catalogue/entry_catalogue.h"

namespace folvane {

CFileList::CFileList(std::string folder, FileAccess& files) : folder_(std::move(folder)), files_(files) { Refresh(); }

// The listing enters the folder and comes back, so that the names come exactly as the
// enumeration of "*" gives them. A folder that cannot be entered lists the working
// directory instead.
void CFileList::Refresh() {
  items_.clear();
  std::string previous = files_.WorkingDirectory();
  files_.SetWorkingDirectory(folder_);
  items_ = files_.List("*");
  files_.SetWorkingDirectory(previous);
}

std::vector<std::string> CFileList::EntryNames() const {
  std::vector<std::string> names;
  for (const FolderItem& item : items_) {
    if (IsEntryFile(item.name, item.folder)) names.emplace_back(EntryNameOf(item.name));
  }
  return names;
}

bool CFileList::HasEntry(const std::string& name) const {
  std::vector<std::string> names = EntryNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace folvane
