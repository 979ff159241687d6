#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "imaging/picture.h"

namespace folvane {

// Enhanced metafiles, played by GDI into a white bitmap at the size of the picture frame
// in their header, as the device they were recorded on measured it.
std::optional<Picture> DecodeEmf(std::span<const std::uint8_t> bytes);

// Windows metafiles, with or without the placeable header in front. A placeable one is
// played at the size of its bounding box at 96 pixels per inch; one without that header
// carries no size and is played at the size of the reference device, the screen.
std::optional<Picture> DecodeWmf(std::span<const std::uint8_t> bytes);

}  // namespace folvane
