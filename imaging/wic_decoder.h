#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>

#include "imaging/picture.h"

namespace folvane {

// The first frame of a picture in the given container format (GUID_ContainerFormatPng,
// ...) through the Windows Imaging Component, converted to 32-bit BGRA. Only that
// format's codec sees the bytes. Nothing when the codec refuses them or the frame is
// beyond kMaxPicturePixels. A frame much larger than frameWidth x frameHeight comes out
// shrunk by WIC's scaler to SizeCoveringFrame, so that no buffer of its full size is made
// here; frameWidth 0 keeps the full size.
std::optional<Picture> DecodeWithWic(const GUID& containerFormat, std::span<const std::uint8_t> bytes,
                                     int frameWidth = 0, int frameHeight = 0);

}  // namespace folvane
