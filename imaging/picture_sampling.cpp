#include "imaging/picture_sampling.h"

#include <algorithm>

namespace folvane {

std::vector<std::uint32_t> SampleIntoFrame(const Picture& picture, int frameWidth, int frameHeight) {
  if (frameWidth <= 0 || frameHeight <= 0 || picture.width == 0 || picture.height == 0) return {};
  if (picture.pixels.size() != std::size_t{picture.width} * picture.height) return {};
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(frameWidth) * static_cast<std::size_t>(frameHeight));
  const float scaleX = static_cast<float>(picture.width) / static_cast<float>(frameWidth);
  const float scaleY = static_cast<float>(picture.height) / static_cast<float>(frameHeight);
  // Summing single-precision steps can drift past the last row or column of a picture
  // much smaller than the frame; such positions take the last one.
  const std::uint32_t lastColumn = picture.width - 1;
  const std::uint32_t lastRow = picture.height - 1;
  std::uint32_t* out = frame.data();
  float rowPosition = 0;
  for (int i = 0; i < frameHeight; ++i, rowPosition += scaleY) {
    const std::uint32_t row = std::min(static_cast<std::uint32_t>(rowPosition), lastRow);
    const std::uint32_t* source = picture.pixels.data() + std::size_t{row} * picture.width;
    float columnPosition = 0;
    for (int j = 0; j < frameWidth; ++j, columnPosition += scaleX) {
      *out++ = source[std::min(static_cast<std::uint32_t>(columnPosition), lastColumn)];
    }
  }
  return frame;
}

PictureSize SizeCoveringFrame(std::uint32_t width, std::uint32_t height, int frameWidth, int frameHeight) {
  if (frameWidth <= 0 || frameHeight <= 0) return {width, height};
  // Dividing by at most width / frameWidth keeps at least frameWidth columns.
  const std::uint32_t divisor = std::max<std::uint32_t>(
      1, std::min(width / static_cast<std::uint32_t>(frameWidth), height / static_cast<std::uint32_t>(frameHeight)));
  return {(width + divisor - 1) / divisor, (height + divisor - 1) / divisor};
}

}  // namespace folvane
