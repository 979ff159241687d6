#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "system/file_access.h"

// Which of Data's files a backup holds, and how their Data-relative names ("x.dpg",
// "<store>/ab/abcd...") become paths and back.
namespace folvane {

// The program's own data files directly in Data: every container, the address book, the
// notebook and the password. Names in flight (a ".new" file before its replace, the
// second name of a move to the Recycle Bin) and the copies kept of damaged files are no
// data of their own.
bool IsBackedUpName(std::string_view name);

// The Data-relative names of the files to back up now, the version store's files (every
// file under its folder, through no link) only when asked.
std::vector<std::string> FilesToBackUp(FileAccess& files, const std::string& dataFolder, bool includeVersions);

// The folder of the version store, Data-relative ("History"), and its index in it.
std::string_view VersionStoreName();
std::string IndexOfVersionStore();

// dataFolder + "\" + the name with "\" between its parts.
std::string PathInFolder(const std::string& folder, std::string_view relativeName);

// A name that may come from a backup: parts joined by "/", each a name of its own (no
// "..", no drive, no device, no character Windows refuses in a name), within the length
// of a path. Only such a name is ever joined to a folder.
bool IsSafeRelativeName(std::string_view name);

}  // namespace folvane
