#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "imaging/picture.h"

namespace folvane {

// Truevision TGA: colour-mapped (8-bit indices into a 15/16, 24 or 32-bit map), true
// colour of 15/16, 24 and 32 bits, and 8-bit grey; uncompressed or run-length encoded;
// rows stored from the bottom or the top, columns from the left or the right. Nothing
// when a size, the colour map or a run does not fit the bytes present.
std::optional<Picture> DecodeTga(std::span<const std::uint8_t> bytes);

}  // namespace folvane
