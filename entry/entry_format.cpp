#include "entry/entry_format.h"

#include <algorithm>
#include <cstring>

#include "system/byte_codec.h"
#include "system/codepage.h"
#include "system/file_names.h"
#include "system/stamped_header.h"

namespace folvane {
namespace {

// Record heads are read through a window so that opening an entry of many small files
// costs a few large reads, not several small ones per record.
constexpr std::size_t kWindowSize = 64 * 1024;
static_assert(kWindowSize >= kLongestRecordName);

constexpr std::size_t kHeadFieldsSize = 4 + 4 + 8;

class WindowReader {
 public:
  WindowReader(File& file, std::uint64_t length) : file_(file), length_(length), window_(kWindowSize) {}

  // Copies up to size bytes at position into out and returns how many there were;
  // fewer at the end of the file or after a read error.
  std::size_t ReadAt(std::uint64_t position, std::uint8_t* out, std::size_t size) {
    if (position >= length_) return 0;
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, length_ - position));
    if (position < windowStart_ || position + size > windowStart_ + windowFilled_) Fill(position);
    std::uint64_t windowEnd = windowStart_ + windowFilled_;
    if (position >= windowEnd) return 0;
    std::size_t available = static_cast<std::size_t>(std::min<std::uint64_t>(size, windowEnd - position));
    std::memcpy(out, window_.data() + (position - windowStart_), available);
    return available;
  }

  // Whether a read gave bytes that failed their check.
  bool FailedCheck() const { return failedCheck_; }

 private:
  void Fill(std::uint64_t position) {
    windowStart_ = position;
    FileResult<std::size_t> got = file_.Read(position, window_.data(), window_.size());
    windowFilled_ = got.ok() ? got.value() : 0;
    if (!got.ok() && IsDamagedData(got.error())) failedCheck_ = true;
  }

  File& file_;
  std::uint64_t length_;
  std::vector<std::uint8_t> window_;
  std::uint64_t windowStart_ = 0;
  std::size_t windowFilled_ = 0;
  bool failedCheck_ = false;
};

}  // namespace

std::string EncodeContainerHeader(const OwnerStamp& stamp) { return EncodeStampedHeader(kContainerMagic, stamp); }

std::string EncodeRecordHead(const RecordHead& head) {
  std::string out;
  AppendLenString(out, head.name);
  AppendLittleEndian(out, head.size, 4);
  AppendLittleEndian(out, head.storedSize, 4);
  AppendLittleEndian(out, head.writeTime, 8);
  return out;
}

ContainerIndex ReadContainerIndex(File& container, const OwnerStamp& localStamp) {
  MachineStamps machine;
  machine.state = MachineStamps::State::Known;
  machine.local = {localStamp};
  return ReadContainerIndex(container, machine);
}

ContainerIndex ReadContainerIndex(File& container, const MachineStamps& machine) {
  ContainerIndex index;
  FileResult<std::uint64_t> size = container.Size();
  std::uint64_t length = size.ok() ? size.value() : 0;
  // Fewer bytes than magic and stamp cannot be a container this program wrote.
  if (length < kContainerHeaderSize) {
    index.verdict = ContainerVerdict::Damaged;
    return index;
  }

  WindowReader reader(container, length);
  char header[kContainerHeaderSize];
  std::size_t headerRead = reader.ReadAt(0, reinterpret_cast<std::uint8_t*>(header), sizeof header);
  std::string_view headerBytes(header, headerRead);
  switch (ClassifyStampedHeader(headerBytes, kContainerMagic, machine)) {
    case StampedHeader::Short:
      index.verdict = ContainerVerdict::Damaged;
      index.failedCheck = reader.FailedCheck();
      return index;
    case StampedHeader::WrongMagic: index.verdict = ContainerVerdict::WrongFormat; return index;
    case StampedHeader::ForeignStamp: index.verdict = ContainerVerdict::ForeignOwner; return index;
    case StampedHeader::LocalStamp:
    case StampedHeader::ZeroStamp:
    case StampedHeader::UnsettledStamp: break;
  }
  index.stamp = StampOfHeader(headerBytes, kContainerMagic);

  std::vector<std::uint8_t> name(kLongestRecordName);
  std::uint64_t position = kContainerHeaderSize;
  while (position < length) {
    // Fields cut off by the end of the file read as zeros.
    char lengthBytes[2] = {};
    position += reader.ReadAt(position, reinterpret_cast<std::uint8_t*>(lengthBytes), sizeof lengthBytes);
    std::uint16_t nameLength = 0;
    ByteReader(std::string_view(lengthBytes, sizeof lengthBytes)).ReadU16(nameLength);
    std::size_t nameRead = reader.ReadAt(position, name.data(), nameLength);
    position += nameRead;
    char fields[kHeadFieldsSize] = {};
    std::size_t fieldsRead = reader.ReadAt(position, reinterpret_cast<std::uint8_t*>(fields), sizeof fields);
    position += fieldsRead;

    StoredRecord record;
    std::string_view nameBytes(reinterpret_cast<const char*>(name.data()), nameRead);
    record.head.name = std::string(nameBytes.substr(0, nameBytes.find('\0')));
    ByteReader fieldReader(std::string_view(fields, sizeof fields));
    fieldReader.ReadU32(record.head.size);
    fieldReader.ReadU32(record.head.storedSize);
    fieldReader.ReadU64(record.head.writeTime);
    record.dataOffset = position;
    position += record.head.storedSize;
    index.records.push_back(std::move(record));
    // A read error inside the file ends the walk like the end of the file does.
    if (nameRead < nameLength || fieldsRead < sizeof fields) break;
  }
  // Bytes that fail their check are no cut-off end: the records after them are there,
  // and an entry opened without them would lose them at its next save.
  if (reader.FailedCheck()) {
    index.verdict = ContainerVerdict::Damaged;
    index.failedCheck = true;
    index.records.clear();
  }
  return index;
}

std::uint64_t AvailableData(const StoredRecord& record, std::uint64_t length) {
  if (record.dataOffset >= length) return 0;
  return std::min<std::uint64_t>(record.head.storedSize, length - record.dataOffset);
}

std::string TypeOfName(std::string_view name) {
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string NameOfPath(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); i += Cp936CharacterLength(path, i)) {
    if (IsPathSeparator(path[i])) start = i + 1;
  }
  return std::string(path.substr(start));
}

}  // namespace folvane
