#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "system/file_access.h"
#include "vault/data_keys.h"

namespace folvane {

// Keys of the tests: fixed, so that a failure shows the same names every run.
inline DataKeys TestVaultKeys(std::uint8_t seed = 1) {
  DataKeys keys;
  keys.id.fill(seed);
  keys.content.fill(static_cast<std::uint8_t>(seed + 1));
  keys.names.fill(static_cast<std::uint8_t>(seed + 2));
  return keys;
}

// The whole of a file written as the data files are written: created, written, flushed
// and closed, the first failure kept.
inline FileStatus WriteWholeFile(FileAccess& files, const std::string& path, std::string_view bytes) {
  FileResult<std::unique_ptr<File>> created = files.CreateForWriting(path);
  if (!created.ok()) return created.error();
  FileStatus status = created.value()->Write(bytes.data(), bytes.size());
  if (status.ok()) status = created.value()->Flush();
  FileStatus closed = created.value()->Close();
  return status.ok() ? closed : status;
}

// As the data files are saved: "<path>.new" first, then put in place.
inline FileStatus SaveReplacing(FileAccess& files, const std::string& path, std::string_view bytes) {
  FileStatus written = WriteWholeFile(files, path + ".new", bytes);
  if (!written.ok()) {
    files.Delete(path + ".new");
    return written;
  }
  FileStatus replaced = files.Replace(path + ".new", path);
  if (!replaced.ok()) files.Delete(path + ".new");
  return replaced;
}

inline std::optional<std::string> ReadWholeFile(FileAccess& files, const std::string& path) {
  FileResult<std::unique_ptr<File>> opened = files.OpenForReading(path, ReadSharing::ReadersAndWriters);
  if (!opened.ok()) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  for (;;) {
    FileResult<std::size_t> read = opened.value()->Read(bytes.size(), buffer, sizeof buffer);
    if (!read.ok()) return std::nullopt;
    if (read.value() == 0) return bytes;
    bytes.append(buffer, read.value());
  }
}

// Every name a listing gives, sorted, a folder's with "\" after it.
inline std::vector<std::string> ListedNames(FileAccess& files, const std::string& pattern) {
  std::vector<std::string> names;
  for (const FolderItem& item : files.List(pattern)) names.push_back(item.name + (item.folder ? "\\" : ""));
  std::sort(names.begin(), names.end());
  return names;
}

// Every path under a folder as a listing shows it, folders walked, "." and ".." left out.
inline std::vector<std::string> ListedTree(FileAccess& files, const std::string& folder) {
  std::vector<std::string> paths;
  for (const FolderItem& item : files.List(folder + "\\*")) {
    if (item.name == "." || item.name == "..") continue;
    const std::string path = folder + "\\" + item.name;
    paths.push_back(path + (item.folder ? "\\" : ""));
    if (item.folder) {
      for (std::string& inner : ListedTree(files, path)) paths.push_back(std::move(inner));
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The files of a folder on the disk itself, by name under it, with their bytes.
inline std::map<std::string, std::string> FilesOnDisk(const std::string& folder) {
  std::map<std::string, std::string> found;
  std::error_code ignored;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder, ignored)) {
    if (!item.is_regular_file()) continue;
    std::ifstream in(item.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    found[std::filesystem::relative(item.path(), folder).string()] = bytes.str();
  }
  return found;
}

// False when the file cannot be opened there.
inline bool FlipByteOnDisk(const std::string& path, std::uint64_t offset) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  if (!file) return false;
  file.seekg(static_cast<std::streamoff>(offset));
  char byte = 0;
  file.get(byte);
  file.seekp(static_cast<std::streamoff>(offset));
  file.put(static_cast<char>(byte ^ 0x40));
  return static_cast<bool>(file);
}

}  // namespace folvane
