#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "system/crypto.h"
#include "system/file_access.h"

namespace folvane {

// What a folder holds as the program reads it, through any FileAccess (the platform, or
// a vault that shows the plain names): each file by size, SHA-256 and last-write time,
// each folder and link by a mark, under its path relative to the folder. Two trees are
// equal when names, bytes and times are; a failure prints digests, never the bytes.
using ArchiveTree = std::map<std::string, std::string>;

inline void ReadArchiveTree(FileAccess& files, const std::string& folder, const std::string& relative,
                            ArchiveTree& tree) {
  std::string here = relative.empty() ? folder : folder + "\\" + relative;
  for (const FolderItem& item : files.List(here + "\\*")) {
    if (item.name == "." || item.name == "..") continue;
    std::string name = relative.empty() ? item.name : relative + "\\" + item.name;
    if (item.link) {
      tree[name] = "link";
    } else if (item.folder) {
      tree[name] = "folder";
      ReadArchiveTree(files, folder, name, tree);
    } else {
      FileResult<std::unique_ptr<File>> opened =
          files.OpenForReading(here + "\\" + item.name, ReadSharing::ReadersOnly);
      if (!opened.ok()) {
        tree[name] = "unreadable " + std::to_string(opened.error().code);
        continue;
      }
      std::string bytes;
      std::vector<char> buffer(1 << 16);
      for (;;) {
        FileResult<std::size_t> got = opened.value()->Read(bytes.size(), buffer.data(), buffer.size());
        if (!got.ok()) {
          bytes = "unreadable " + std::to_string(got.error().code);
          break;
        }
        if (got.value() == 0) break;
        bytes.append(buffer.data(), got.value());
      }
      FileResult<FileTime> time = opened.value()->LastWriteTime();
      tree[name] = std::to_string(bytes.size()) + ":" + HexOfDigest(*Sha256Of(bytes)) + "@" +
                   std::to_string(time.ok() ? time.value() : 0);
    }
  }
}

inline ArchiveTree ArchiveTreeOf(FileAccess& files, const std::string& folder) {
  ArchiveTree tree;
  ReadArchiveTree(files, folder, "", tree);
  return tree;
}

}  // namespace folvane
