#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "imaging/picture.h"

namespace folvane {

// Copies a frame-sized buffer (rows from the top, 32-bit pixels as SampleIntoFrame gives
// them) to the device at (0, 0), one to one. The system converts it where the display is
// not 32 bits deep; the alpha byte plays no part.
void CopyFrameToDevice(HDC device, const std::vector<std::uint32_t>& pixels, int width, int height);

// The picture stretched over width x height pixels of the device at (0, 0), each pixel
// of the device taking the one under it, without smoothing.
void StretchFrameToDevice(HDC device, const Picture& picture, int width, int height);

}  // namespace folvane
