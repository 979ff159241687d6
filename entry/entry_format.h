#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/byte_codec.h"
#include "system/file_access.h"
#include "system/machine_stamps.h"
#include "system/owner_stamp.h"
#include "system/stamped_header.h"

// The entry container DPG2 (docs/formats/dpg2.md): the magic "DPG2", the owner stamp,
// then records up to the end of the file, each a name, two sizes, a FILETIME and the
// file's bytes. There is no count, index or checksum, so a reader walks the records
// and must expect a file that ends anywhere.
namespace folvane {

inline constexpr std::string_view kContainerMagic = "DPG2";
inline constexpr std::uint64_t kContainerHeaderSize = kStampedHeaderSize;
// A record's name length is 16 bits wide.
inline constexpr std::size_t kLongestRecordName = kLongestLenString;

struct RecordHead {
  std::string name;
  std::uint32_t size = 0;
  // Data bytes that follow the head; equal to size in every record this program writes.
  std::uint32_t storedSize = 0;
  FileTime writeTime = 0;
};

struct StoredRecord {
  RecordHead head;
  std::uint64_t dataOffset = 0;
};

enum class ContainerVerdict { Readable, Damaged, WrongFormat, ForeignOwner };

struct ContainerIndex {
  ContainerVerdict verdict = ContainerVerdict::Readable;
  // The stamp the container has, when its header was read whole with the right magic;
  // a save while the machine is not known yet writes it back.
  std::optional<OwnerStamp> stamp;
  std::vector<StoredRecord> records;
  // Damaged because bytes failed their check as they were read (IsDamagedData), not
  // because of what they said.
  bool failedCheck = false;
};

std::string EncodeContainerHeader(const OwnerStamp& stamp);
// The name must be at most kLongestRecordName bytes.
std::string EncodeRecordHead(const RecordHead& head);

// Reads the header and every record head, skipping the data. A container accepts
// the stamp of any disk of the machine or the zero stamp of an exported entry, and
// every stamp while the machine's disks are not known yet. A record cut short by the
// end of the file is listed with the bytes that are there and zeros for the rest.
ContainerIndex ReadContainerIndex(File& container, const MachineStamps& machine);
// The same on a machine with one disk, whose stamp is localStamp.
ContainerIndex ReadContainerIndex(File& container, const OwnerStamp& localStamp);

// The record's data bytes that the container really holds, when it is `length` long.
std::uint64_t AvailableData(const StoredRecord& record, std::uint64_t length);

// File names: the text after the last "." (empty without one); the text after the last
// separator of a path. Separators are found character by character, since the second
// byte of a double-byte character may be 0x5C.
std::string TypeOfName(std::string_view name);
std::string NameOfPath(std::string_view path);

}  // namespace folvane
