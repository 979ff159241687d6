#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "system/file_access.h"

// A watch that looks at a folder's times instead of holding a handle on it.
namespace folvane {

// The file system moves a folder's last-write time whenever a name in it is added,
// removed or renamed; a folder made again under the same name has a new creation time.
struct FolderTimes {
  FileTime created = 0;
  FileTime written = 0;
  // A link, junction or mount point: its times are its own, not those of the folder it
  // leads to.
  bool link = false;
  friend bool operator==(const FolderTimes&, const FolderTimes&) = default;
};

class FolderTimesWatch final : public FolderWatch {
 public:
  // The folder's times, none when they cannot be read.
  using Look = std::function<std::optional<FolderTimes>()>;
  using Clock = std::function<FileTime()>;

  // None where the times cannot be trusted: a folder whose times cannot be read, or a
  // link, junction or mount point. The caller then lists the folder every time.
  static std::unique_ptr<FolderWatch> Make(Look look, Clock now);

  // Also true whenever the times cannot be read, or the folder has become a link.
  bool Changed() override;

 private:
  FolderTimesWatch(Look look, Clock now);
  void LookNow();

  Look look_;
  Clock now_;
  std::optional<FolderTimes> seen_;
  FileTime lookedAt_ = 0;
};

}  // namespace folvane
