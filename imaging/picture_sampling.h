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

}  // namespace folvane
