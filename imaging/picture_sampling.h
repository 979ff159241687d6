#pragma once

#include <cstdint>
#include <vector>

#include "imaging/picture.h"

namespace folvane {

// Stretches the picture over a frame of frameWidth x frameHeight pixels, rows from the
// top, with no smoothing: each frame pixel takes the one picture pixel under the scaled
// position of its top-left corner. The positions grow by single-precision steps, so the
// rounding is the same on every machine. Empty when the frame or the picture is empty.
std::vector<std::uint32_t> SampleIntoFrame(const Picture& picture, int frameWidth, int frameHeight);

struct PictureSize {
  std::uint32_t width;
  std::uint32_t height;
  bool operator==(const PictureSize&) const = default;
};

// The smallest size, the picture's own divided by one whole number and rounded up, that
// still covers the frame in both directions: what a decoder that can shrink while it
// reads needs to deliver. The picture's own size for a frame as large or an empty one.
PictureSize SizeCoveringFrame(std::uint32_t width, std::uint32_t height, int frameWidth, int frameHeight);

}  // namespace folvane
