#include "catalogue/data_listing.h"

#include <algorithm>
#include <utility>

#include "catalogue/entry_catalogue.h"
#include "system/codepage.h"
#include "system/crypto.h"
#include "system/pinyin.h"

namespace folvane {
namespace {

std::string ParentOf(const std::string& folder) {
  std::size_t separator = folder.find_last_of("\\/");
  return separator == std::string::npos ? "." : folder.substr(0, separator);
}

}  // namespace

CFileList::CFileList(std::string folder, FileAccess& files) : folder_(std::move(folder)), files_(files) { Refresh(); }

// The listing enters the folder and comes back, so that the names come exactly as the
// enumeration of "*" gives them. A folder that cannot be entered lists the working
// directory instead. Only entries are kept: nothing else of the folder is ever asked for.
void CFileList::Refresh() {
  entries_.clear();
  std::string previous = files_.WorkingDirectory();
  WatchFrom(previous);
  files_.SetWorkingDirectory(folder_);
  for (const FolderItem& item : files_.List("*")) {
    if (!IsEntryFile(item.name, item.folder)) continue;
    std::string name(EntryNameOf(item.name));
    std::string folded = FoldAsciiCase(name);
    entries_.push_back({std::move(name), std::move(folded)});
  }
  files_.SetWorkingDirectory(previous);
}

void CFileList::Forget() {
  for (Entry& entry : entries_) {
    WipeString(entry.name);
    WipeString(entry.folded);
  }
  entries_.clear();
  folderWatch_.reset();
  parentWatch_.reset();
}

// Made afresh for every listing: after the folder was removed and made again, a watch
// on the old one would never report another change.
void CFileList::WatchFrom(const std::string& workingDirectory) {
  listedFrom_ = workingDirectory;
  folderWatch_ = files_.WatchFolder(folder_);
  parentWatch_ = files_.WatchFolder(ParentOf(folder_));
}

void CFileList::RefreshIfChanged() {
  bool unchanged = folderWatch_ && parentWatch_ && files_.WorkingDirectory() == listedFrom_ &&
                   !folderWatch_->Changed() && !parentWatch_->Changed();
  if (!unchanged) Refresh();
}

std::vector<std::string> CFileList::EntryNames() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const Entry& entry : entries_) names.push_back(entry.name);
  return names;
}

// The names that hold the text come first, in listing order; then, for a text of letters,
// the names that it reads over in pinyin.
std::vector<std::string> CFileList::EntriesMatching(const std::string& foldedPattern) const {
  std::vector<std::string> names;
  std::vector<bool> listed(entries_.size(), false);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (FoldedNameMatches(entries_[i].folded, foldedPattern)) {
      names.push_back(entries_[i].name);
      listed[i] = true;
    }
  }
  if (!IsPinyinQuery(foldedPattern)) return names;
  PinyinMatcher pinyin(foldedPattern);
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (!listed[i] && pinyin.Matches(entries_[i].name)) names.push_back(entries_[i].name);
  }
  return names;
}

bool CFileList::HasEntry(const std::string& name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.name == name; });
}

}  // namespace folvane
