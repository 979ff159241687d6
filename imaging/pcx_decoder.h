#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "imaging/picture.h"

namespace folvane {

// PCX, run-length encoded (or stored plain): 1 bit in one to four planes and 2 or 4 bits
// in one plane with the header's 16-colour palette, 8 bits with the 256-colour palette at
// the end (grey without one), and 24 or 32-bit colour as three or four planes. Nothing
// when a size or a run does not fit the bytes present.
std::optional<Picture> DecodePcx(std::span<const std::uint8_t> bytes);

}  // namespace folvane
