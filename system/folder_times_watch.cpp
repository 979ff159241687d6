#include "system/folder_times_watch.h"

#include <utility>

namespace folvane {
namespace {

// Folder times are kept to 100 ns on NTFS but only to 2 s on FAT, so a change in the
// same tick as the last look can leave them as they were: a folder changed that
// recently counts as changed at every look until it has been quiet for longer.
constexpr FileTime kCoarsestTick = 3 * 10000000ull;  // 3 s in 100 ns units

bool Trusted(const std::optional<FolderTimes>& times) { return times && !times->link; }

}  // namespace

FolderTimesWatch::FolderTimesWatch(Look look, Clock now) : look_(std::move(look)), now_(std::move(now)) { LookNow(); }

std::unique_ptr<FolderWatch> FolderTimesWatch::Make(Look look, Clock now) {
  std::unique_ptr<FolderTimesWatch> watch(new FolderTimesWatch(std::move(look), std::move(now)));
  if (!Trusted(watch->seen_)) return nullptr;
  return watch;
}

bool FolderTimesWatch::Changed() {
  std::optional<FolderTimes> before = seen_;
  FileTime lookedBefore = lookedAt_;
  LookNow();
  if (!Trusted(seen_) || !Trusted(before)) return true;
  return !(*seen_ == *before) || before->written + kCoarsestTick >= lookedBefore;
}

// The clock is read first: a change after it moves the folder's time past it.
void FolderTimesWatch::LookNow() {
  lookedAt_ = now_();
  seen_ = look_();
}

}  // namespace folvane
