/*
 * Builds and reads the .dpg container files that tests plant in Data and check afterwards, and
 * adds file helpers and FILETIME conversions. A container is a four-byte magic, a stamp of
 * kStampSize bytes, then one record per stored file: a 16-bit name length and the name, size,
 * stored size and write time in little endian, then the stored bytes. ContainerBytes writes that
 * layout and ReadContainer parses it back. Times are 64-bit FILETIME values throughout.
 */
#include "tests/e2e/container_file.h"

#include <fstream>
#include <iterator>

#include "system/byte_codec.h"

namespace folvane::e2e {
namespace {

std::uint64_t FromFileTime(const FILETIME& time) {
  // The high half is shifted up 32 bits and the low half is or-ed in; high 1 and low 5 give
  // 4294967301.
  return static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime;
}

}  // namespace

// Returns the first file with exactly this name, or null when there is none.
const StoredFile* Container::Find(const std::string& name) const {
  for (const StoredFile& file : files) {
    if (file.name == name) return &file;
  }
  return nullptr;
}

Container ReadContainer(const std::filesystem::path& path) {
  const std::string bytes = ReadBytes(path);
  Container container;
  // A file shorter than the magic and stamp returns before anything is read, leaving the container
  // default-constructed.
  if (bytes.size() < 4 + kStampSize) return container;
  container.magic = bytes.substr(0, 4);
  container.stamp = bytes.substr(4, kStampSize);
  ByteReader reader(std::string_view(bytes).substr(4 + kStampSize));
  while (reader.remaining() > 0) {
    StoredFile file;
    std::string_view name;
    std::string_view data;
    std::uint16_t nameLength = 0;
    // A record cut short anywhere returns the records read so far, without setting wellFormed.
    if (!reader.ReadU16(nameLength) || !reader.ReadBytes(nameLength, name) || !reader.ReadU32(file.size) ||
        !reader.ReadU32(file.storedSize) || !reader.ReadU64(file.writeTime) ||
        !reader.ReadBytes(file.storedSize, data)) {
      return container;
    }
    file.name = name;
    file.data = data;
    container.files.push_back(file);
  }
  // This is reached only when the records end exactly at the file's end; no records after the
  // stamp also counts as well formed.
  container.wellFormed = true;
  return container;
}

std::string ContainerBytes(const std::string& stamp, const std::vector<StoredFile>& files) {
  // ReadContainer takes the stamp back as exactly kStampSize bytes, so the records line up only
  // for a stamp of that length.
  std::string bytes = "DPG2" + stamp;
  for (const StoredFile& file : files) {
    AppendLenString(bytes, file.name);
    AppendLittleEndian(bytes, file.size, 4);
    AppendLittleEndian(bytes, file.storedSize, 4);
    AppendLittleEndian(bytes, file.writeTime, 8);
    // The whole of data is written while the header carries storedSize; MakeStoredFile keeps the
    // two equal.
    bytes += file.data;
  }
  return bytes;
}

StoredFile MakeStoredFile(const std::string& name, const std::string& data, std::uint64_t writeTime) {
  auto size = static_cast<std::uint32_t>(data.size());
  // Size and stored size both take the data's length, as for an uncompressed file.
  return {name, data, writeTime, size, size};
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file reads as an empty string.
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // Parent folders are made first, so a path into a folder that does not exist yet still gets
  // written.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::uint64_t LastWriteTime(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA attributes{};
  // Returns 0 when the attributes cannot be read, for example when the file is missing.
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &attributes)) return 0;
  return FromFileTime(attributes.ftLastWriteTime);
}

bool SetLastWriteTime(const std::filesystem::path& path, std::uint64_t time) {
  HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  FILETIME written{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  // Creation and access times stay as they were; only the last write time changes.
  bool done = SetFileTime(file, nullptr, nullptr, &written);
  CloseHandle(file);
  return done;
}

std::uint64_t UtcTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  SYSTEMTIME calendar{};
  calendar.wYear = static_cast<WORD>(year);
  calendar.wMonth = static_cast<WORD>(month);
  calendar.wDay = static_cast<WORD>(day);
  calendar.wHour = static_cast<WORD>(hour);
  calendar.wMinute = static_cast<WORD>(minute);
  calendar.wSecond = static_cast<WORD>(second);
  calendar.wMilliseconds = static_cast<WORD>(millisecond);
  FILETIME time{};
  // The fields are taken as UTC. An invalid date leaves time zeroed, so the result is 0.
  SystemTimeToFileTime(&calendar, &time);
  return FromFileTime(time);
}

std::wstring FileListTime(std::uint64_t time) {
  FILETIME fileTime{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
  SYSTEMTIME calendar{};
  FileTimeToSystemTime(&fileTime, &calendar);
  // Fields are not zero-padded: 2020-01-02 03:04:05 gives 2020-1-2:3:4:5.
  return std::to_wstring(calendar.wYear) + L"-" + std::to_wstring(calendar.wMonth) + L"-" +
         std::to_wstring(calendar.wDay) + L":" + std::to_wstring(calendar.wHour) + L":" +
         std::to_wstring(calendar.wMinute) + L":" + std::to_wstring(calendar.wSecond);
}

std::string BinaryBytes(std::size_t count) {
  std::string bytes(count, '\0');
  // Each byte is (i + i/256) mod 256, so the pattern shifts by one every 256 bytes; index 257
  // gives 2, not the 1 of index 1.
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i + i / 256) & 0xFF);
  return bytes;
}

}  // namespace folvane::e2e
