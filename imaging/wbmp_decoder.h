#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "imaging/picture.h"

namespace folvane {

// Wireless bitmap of type 0: one bit per pixel, rows padded to whole bytes, a set bit
// white. No extension headers. Nothing when the sizes do not fit the bytes present.
std::optional<Picture> DecodeWbmp(std::span<const std::uint8_t> bytes);

}  // namespace folvane
