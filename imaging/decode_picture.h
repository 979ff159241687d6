#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "imaging/picture.h"

namespace folvane {

// Decodes a stored picture held in memory by its type (the stored file's extension, any
// letter case). Nothing for a type without a preview, for bytes that are not a picture
// of that type, and for a picture beyond kMaxPicturePixels. Never throws.
std::optional<Picture> DecodePicture(std::string_view extension, std::span<const std::uint8_t> bytes);

}  // namespace folvane
