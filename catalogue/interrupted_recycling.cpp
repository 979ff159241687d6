/*
 * Repairs at start-up what an interrupted delete left in the data folder. Each item whose name
 * leads back to an entry file is handled in one of two ways. If that entry's container is missing,
 * the item is moved back to the container's name. If the item is another name of the container
 * itself, it is deleted. Moves that fail are gathered into one notice, and each outcome is
 * returned in a RecyclingRepair.
 */
#include "catalogue/interrupted_recycling.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "catalogue/catalogue_texts.h"
#include "catalogue/entry_catalogue.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/recycling_name.h"

namespace folvane {
namespace {

// Empty when the path cannot be opened or its identity cannot be read.
std::optional<FileIdentity> IdentityOf(FileAccess& files, const std::string& path) {
  FileResult<std::unique_ptr<File>> opened = files.OpenForReading(path, ReadSharing::ReadersAndWriters);
  if (!opened.ok()) return std::nullopt;
  FileResult<FileIdentity> identity = opened.value()->Identity();
  if (!identity.ok()) return std::nullopt;
  return identity.value();
}

// False whenever the left identity is missing, so two unreadable paths never count as one file and
// nothing gets deleted on their account.
bool SameFile(FileAccess& files, const std::string& left, const std::string& right) {
  std::optional<FileIdentity> leftIdentity = IdentityOf(files, left);
  return leftIdentity && leftIdentity == IdentityOf(files, right);
}

}  // namespace

RecyclingRepair RepairInterruptedRecycling(FileAccess& files, UserInterface& ui) {
  RecyclingRepair repair;
  std::string notPutBackLines;
  const std::string folder = std::string(kDataFolder) + "\\";
  // In the order of their names, so that of two second names the one without a number,
  // the first one made, is the one put back.
  std::vector<FolderItem> items = files.List(folder + "*");
  std::sort(items.begin(), items.end(),
            [](const FolderItem& left, const FolderItem& right) { return left.name < right.name; });
  for (const FolderItem& item : items) {
    std::string original = OriginalOfRecyclingName(item.name);
    // Folders are skipped, and so are names that lead to no original or to an original that is not
    // an entry file; such items stay untouched.
    if (item.folder || original.empty() || !IsEntryFile(original, false)) continue;
    const std::string secondName = folder + item.name;
    const std::string container = folder + original;
    // Two second names of one file show why the order matters. Sorted, c.dpg.recycling comes first
    // and moves back to c.dpg. Then c.dpg.recycling1 finds that container, is the same file, and
    // is deleted.
    if (!files.Exists(container)) {
      FileStatus moved = files.Move(secondName, container);
      if (moved.ok()) {
        repair.putBack.push_back(original);
      } else {
        repair.notPutBack.push_back(original);
        // Each failure adds its full path and the system's error text on lines of their own, under
        // one heading shown once after the loop.
        notPutBackLines += "\r\n" + secondName + "\r\n" + files.ErrorMessage(moved.error());
      }
    } else if (SameFile(files, container, secondName) && files.Delete(secondName).ok()) {
      repair.removed.push_back(item.name);
    }
  }
  if (!notPutBackLines.empty()) ui.Notice(Cp936(catalogue_texts::kRecyclingNotPutBack) + notPutBackLines);
  return repair;
}

}  // namespace folvane
