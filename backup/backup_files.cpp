#include "backup/backup_files.h"

#include <algorithm>

#include "addressbook/address_book_file.h"
#include "history/version_store.h"
#include "notebook/events_file.h"
#include "password/stored_password.h"
#include "system/archive_layout.h"
#include "system/codepage.h"
#include "system/file_names.h"

namespace folvane {
namespace {

// Windows' longest path less room for the program folder and "Data\".
constexpr std::size_t kLongestRelativeName = 200;
constexpr std::size_t kDeepestTree = 8;

std::string_view AfterSlash(std::string_view path) { return path.substr(path.find_last_of('/') + 1); }

bool EndsWithFolded(std::string_view name, std::string_view end) {
  return name.size() >= end.size() && EqualsFoldingAsciiCase(name.substr(name.size() - end.size()), end);
}

void AddTree(FileAccess& files, const std::string& folder, const std::string& relative, std::size_t depth,
             std::vector<std::string>& out) {
  if (depth > kDeepestTree) return;
  for (const FolderItem& item : files.List(folder + "\\*")) {
    if (item.link || item.name == "." || item.name == "..") continue;
    std::string name = relative + "/" + item.name;
    if (item.folder) {
      AddTree(files, folder + "\\" + item.name, name, depth + 1, out);
    } else if (IsSafeRelativeName(name)) {
      out.push_back(name);
    }
  }
}

// One character of code page 936 that Windows takes in a file name: a double-byte
// character whole, or a single byte that is no control character, separator, wildcard
// or other reserved one.
std::size_t NameCharacterAt(std::string_view name, std::size_t at) {
  unsigned char c = static_cast<unsigned char>(name[at]);
  if (IsCp936LeadByte(c)) {
    if (at + 1 >= name.size()) return 0;
    unsigned char trail = static_cast<unsigned char>(name[at + 1]);
    return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 0;
  }
  if (c < 0x20 || c == 0x7F || c >= 0x80) return 0;
  for (char reserved : std::string_view("<>:\"/\\|?*")) {
    if (static_cast<char>(c) == reserved) return 0;
  }
  return 1;
}

bool IsSafePart(std::string_view part) {
  if (part.empty() || !IsOwnPlainFileName(part)) return false;
  for (std::size_t at = 0; at < part.size();) {
    std::size_t length = NameCharacterAt(part, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace

bool IsBackedUpName(std::string_view name) {
  return EndsWithFolded(name, kEntryExtension) || EqualsFoldingAsciiCase(name, AfterSlash(kAddressBookFile)) ||
         EqualsFoldingAsciiCase(name, AfterSlash(kEventsFile)) ||
         EqualsFoldingAsciiCase(name, AfterSlash(kPasswordFile));
}

std::vector<std::string> FilesToBackUp(FileAccess& files, const std::string& dataFolder, bool includeVersions) {
  std::vector<std::string> names;
  for (const FolderItem& item : files.List(dataFolder + "\\*")) {
    if (!item.folder && !item.link && IsBackedUpName(item.name) && IsSafeRelativeName(item.name)) {
      names.push_back(item.name);
    }
  }
  std::string store(VersionStoreName());
  if (includeVersions && !IsLinkAt(files, PathInFolder(dataFolder, store))) {
    AddTree(files, PathInFolder(dataFolder, store), store, 1, names);
  }
  // The store's index after its blobs: a blob is in place before a record names it, and
  // thinning rewrites the index before it removes a blob, so an index copied last names
  // no blob that the copy lacks.
  std::string index = IndexOfVersionStore();
  std::stable_partition(names.begin(), names.end(),
                        [&](const std::string& name) { return !EqualsFoldingAsciiCase(name, index); });
  return names;
}

// "History", of "Data\\History".
std::string_view VersionStoreName() {
  std::string_view store(kHistoryFolder);
  return store.substr(store.find_last_of('\\') + 1);
}

std::string IndexOfVersionStore() {
  std::string_view index(kHistoryIndexPath);
  return std::string(VersionStoreName()) + "/" + std::string(index.substr(index.find_last_of('\\') + 1));
}

std::string PathInFolder(const std::string& folder, std::string_view relativeName) {
  std::string path = folder;
  path += '\\';
  for (std::size_t at = 0; at < relativeName.size(); at += Cp936CharacterLength(relativeName, at)) {
    std::size_t length = Cp936CharacterLength(relativeName, at);
    if (length == 1 && relativeName[at] == '/') {
      path += '\\';
    } else {
      path.append(relativeName.substr(at, length));
    }
  }
  return path;
}

bool IsSafeRelativeName(std::string_view name) {
  if (name.empty() || name.size() > kLongestRelativeName) return false;
  std::size_t parts = 0;
  for (std::size_t start = 0;;) {
    // A "/" byte is always a separator here: IsSafePart refuses one inside a character.
    std::size_t slash = name.find('/', start);
    std::string_view part =
        name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!IsSafePart(part) || ++parts > kDeepestTree) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace folvane