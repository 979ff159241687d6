#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Entry containers and plain files as the tests make and check them from outside the
// program: an independent reader and writer of the container format.
namespace folvane::e2e {

inline constexpr std::size_t kStampSize = 256;
inline const std::string kZeroStamp(kStampSize, '\0');

struct StoredFile {
  std::string name;  // code page 936
  std::string data;
  std::uint64_t writeTime = 0;  // FILETIME, UTC
  std::uint32_t size = 0;
  std::uint32_t storedSize = 0;
};

struct Container {
  std::string magic;
  std::string stamp;
  std::vector<StoredFile> files;
  // False when a head or the data of a record runs past the end of the file, which the
  // program never writes.
  bool wellFormed = false;

  const StoredFile* Find(const std::string& name) const;
};

Container ReadContainer(const std::filesystem::path& path);
// A container with these files, each stored whole (size and storedSize both the data's
// length).
std::string ContainerBytes(const std::string& stamp, const std::vector<StoredFile>& files);
StoredFile MakeStoredFile(const std::string& name, const std::string& data, std::uint64_t writeTime);

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// Last-write times as FILETIME values.
std::uint64_t LastWriteTime(const std::filesystem::path& path);
bool SetLastWriteTime(const std::filesystem::path& path, std::uint64_t time);
std::uint64_t UtcTime(int year, int month, int day, int hour, int minute, int second, int millisecond = 0);
// A time as the file list shows it: year-month-day:hour:minute:second, UTC, no leading
// zeros.
std::wstring FileListTime(std::uint64_t time);

// Every byte value, zeros included, in a run that shifts by one every 256 bytes, so that
// a copy moved by a whole block does not pass for the original.
std::string BinaryBytes(std::size_t count);

}  // namespace folvane::e2e
