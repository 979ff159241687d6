#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "system/crypto.h"
#include "system/file_access.h"

// What a save of an entry replaced and what it stored in its place, told to whoever
// keeps the entry's earlier versions. The entry does not know how they are kept; it only
// hands over the bytes it is about to replace, while the old container is still open,
// and says afterwards what the save did.
namespace folvane {

// What a save did to one file. Earlier marks bytes that a save replaced and that no
// record had named before: what the entry held before its history began.
enum class FileChange : std::uint8_t { Imported = 1, Modified = 2, Removed = 3, Earlier = 4 };

// One file's bytes as a container holds them.
struct FileState {
  Sha256Digest hash{};
  std::uint32_t size = 0;
  FileTime writeTime = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};

// One file that a save touched. Files it copied unchanged are never named.
struct ChangedFile {
  std::string name;
  FileChange change = FileChange::Modified;
  // The bytes the save replaced or removed; none for a file new to the entry, or for
  // bytes that could not be kept.
  std::optional<FileState> before;
  // The bytes the save stored; none for a removed file.
  std::optional<FileState> after;
  // The save replaced or removed bytes that could not be handed over (the old container
  // could not be read): the history cannot hold them.
  bool earlierLost = false;
};

class SaveHistory {
 public:
  virtual ~SaveHistory() = default;

  // Before the new container replaces the old one: keeps `size` bytes at `offset` of the
  // open old container and gives their hash. None when they could not be kept; the save
  // goes on all the same, and SaveEnded tells the user once.
  virtual std::optional<Sha256Digest> KeepEarlier(File& oldContainer, std::uint64_t offset, std::uint32_t size) = 0;
  // Every save that began ends here, replaced or not. Only a replaced container is
  // recorded; a failure to record never undoes the save.
  virtual void SaveEnded(const std::string& entryName, bool replaced, const std::vector<ChangedFile>& files) = 0;
  // The entry's container went to the Recycle Bin; its history stays for a while.
  virtual void EntryDeleted(const std::string& entryName) = 0;
  // The entry now has another name, and its history goes with it.
  virtual void EntryRenamed(const std::string& oldName, const std::string& newName) = 0;
};

}  // namespace folvane
