#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <optional>

#include "system/file_access.h"
#include "system/machine_stamps.h"
#include "system/owner_stamp.h"

// The entry containers, the address book and the notebook all begin the same way: a
// four-byte magic, then the owner stamp of the machine that wrote them. Each format
// decides which stamps it accepts; this reads and classifies the header once for all.
namespace folvane {

inline constexpr std::size_t kMagicSize = 4;
inline constexpr std::uint64_t kStampedHeaderSize = kMagicSize + kOwnerStampSize;

enum class StampedHeader {
  Short,         // fewer bytes than magic and stamp, or a read error before them
  WrongMagic,    // another format, or a damaged file
  LocalStamp,    // written on this machine
  ZeroStamp,     // an exported file, which belongs to no machine
  ForeignStamp,  // written on another machine
  // Any stamp while the machine's disks are not known yet (MachineStamps::Pending):
  // local or not cannot be told, so no reader refuses the file for it.
  UnsettledStamp,
};

// Magic and stamp as they start the file; the magic must be kMagicSize bytes.
std::string EncodeStampedHeader(std::string_view magic, const OwnerStamp& stamp);

// Classifies the first kStampedHeaderSize bytes of header. The whole stamp counts, also
// the bytes after the serial's text.
StampedHeader ClassifyStampedHeader(std::string_view header, std::string_view magic, const OwnerStamp& localStamp);

// Reads and classifies the header at the start of the file.
StampedHeader ReadStampedHeader(File& file, std::string_view magic, const OwnerStamp& localStamp);

// The same against what the run knows of its disks: a stamp of any of them is
// LocalStamp; while the machine is Pending, every other stamp is UnsettledStamp.
StampedHeader ClassifyStampedHeader(std::string_view header, std::string_view magic, const MachineStamps& machine);
StampedHeader ReadStampedHeader(File& file, std::string_view magic, const MachineStamps& machine);

// The stamp of a header that is long enough and has the magic; nothing otherwise.
std::optional<OwnerStamp> StampOfHeader(std::string_view header, std::string_view magic);

// The stamp for writing the file at path anew (StampForWriting): while the machine's
// disks are not known yet, the stamp that the file there has now is kept.
OwnerStamp StampForReplacing(FileAccess& files, const std::string& path, std::string_view magic);

}  // namespace folvane
