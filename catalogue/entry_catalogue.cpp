/*
 * Decides which listed names are entries, strips the extension to get an entry's name, and matches
 * folded search text against folded names as a plain run of bytes.
 */
#include "catalogue/entry_catalogue.h"

#include "system/archive_layout.h"
#include "system/codepage.h"

namespace folvane {

bool IsEntryFile(std::string_view name, bool isFolder) {
  if (isFolder || name.size() < kEntryExtension.size()) return false;
  // Only the last four bytes are folded, so "x.DPG" compares ".dpg" and is an entry, while
  // "x.dpg.bak" compares ".bak" and is not.
  return FoldAsciiCase(name.substr(name.size() - kEntryExtension.size())) == kEntryExtension;
}

// Expects a name that IsEntryFile accepted: "x.DPG" gives "x", and ".dpg" gives the empty name.
std::string_view EntryNameOf(std::string_view fileName) {
  return fileName.substr(0, fileName.size() - kEntryExtension.size());
}

bool FoldedNameMatches(std::string_view foldedName, std::string_view foldedPattern) {
  return foldedName.find(foldedPattern) != std::string_view::npos;
}

}  // namespace folvane
