#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The 256 bytes after the magic of the entry containers, the address book and the
// notebook that tie a file to the machine that wrote it. Readers compare the whole
// block, never a text: leading and trailing blanks of a serial count.
namespace folvane {

inline constexpr std::size_t kOwnerStampSize = 256;
using OwnerStamp = std::array<std::uint8_t, kOwnerStampSize>;

// The serial text up to its first zero byte, then zeros. There is always at least one
// zero byte: a serial of 256 bytes or more keeps its first 255, so the same machine
// always gives the same stamp.
OwnerStamp StampOfSerial(std::string_view serial);

// The stamp new data files get on this machine (system/machine_stamps.h), once the
// run's first query has answered; the zero stamp while it is pending or when the machine
// has no serial.
OwnerStamp MakeOwnerStamp();

// The stamp of an exported entry, which any machine accepts.
inline constexpr OwnerStamp kZeroStamp{};

}  // namespace folvane
