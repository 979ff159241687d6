#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

#include "imaging/picture.h"

namespace folvane {

// Decodes a JPEG with libjpeg-turbo, scaled in the DCT to the smallest of 1/1, 1/2, 1/4
// and 1/8 that still covers a frame of frameWidth x frameHeight, and turns it upright by
// its EXIF orientation. Nothing for bytes that are not a JPEG, for a picture whose full
// size is beyond kMaxPicturePixels (checked before any buffer is made), for a decode that
// libjpeg gives up on, and when *cancelled becomes true: the decode looks at it between
// rows and between the scans of a progressive file. Damage that libjpeg reads through
// (a file cut short) gives what it decoded.
std::optional<Picture> DecodeJpegForFrame(std::span<const std::uint8_t> bytes, int frameWidth, int frameHeight,
                                          const std::atomic<bool>* cancelled);

}  // namespace folvane
