/*
 * Serves reads from a borrowed view of bytes and refuses writes, so readers can run over any byte
 * string; the bytes must outlive the file.
 */
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "system/file_access.h"

namespace folvane {

// A read-only file over bytes in memory, for the readers' tests and fuzz targets.
class ByteFile final : public File {
 public:
  explicit ByteFile(std::string_view bytes) : bytes_(bytes) {}

  FileResult<std::size_t> Read(std::uint64_t offset, void* buffer, std::size_t size) override {
    if (offset >= bytes_.size()) return std::size_t{0};
    // Clamps the count to what remains: 10 bytes, offset 8, size 4 copies 2; an offset at or past
    // the end gives 0.
    std::size_t count = std::min<std::size_t>(size, bytes_.size() - static_cast<std::size_t>(offset));
    std::memcpy(buffer, bytes_.data() + offset, count);
    return count;
  }
  FileStatus Write(const void*, std::size_t) override { return FileError{9}; }
  FileStatus Flush() override { return {}; }
  FileStatus Close() override { return {}; }
  FileResult<std::uint64_t> Size() override { return static_cast<std::uint64_t>(bytes_.size()); }
  FileResult<FileTime> LastWriteTime() override { return FileTime{0}; }
  // Keyed on this object's address, so two files over the same bytes still differ.
  FileResult<FileIdentity> Identity() override { return FileIdentity{0, reinterpret_cast<std::uintptr_t>(this)}; }

 private:
  std::string_view bytes_;
};

}  // namespace folvane
