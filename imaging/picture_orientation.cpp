/*
 * Rotates or mirrors a picture by building a new pixel buffer, finding for each upright position
 * the stored pixel that belongs there.
 */
#include "imaging/picture_orientation.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace folvane {

void OrientUpright(Picture& picture, int orientation) {
  // Orientation 1 and any value outside 2 to 8 leave the picture untouched.
  if (orientation < 2 || orientation > 8) return;
  const std::size_t width = picture.width, height = picture.height;
  const bool swapsSides = orientation >= 5;
  const std::size_t outWidth = swapsSides ? height : width;
  const std::size_t outHeight = swapsSides ? width : height;
  std::vector<std::uint32_t> turned(picture.pixels.size());
  for (std::size_t y = 0; y < outHeight; ++y) {
    for (std::size_t x = 0; x < outWidth; ++x) {
      // The stored pixel that lands at (x, y) of the upright picture.
      std::size_t fromX = x, fromY = y;
      switch (orientation) {
        case 2: fromX = width - 1 - x; break;
        case 3: fromX = width - 1 - x, fromY = height - 1 - y; break;
        case 4: fromY = height - 1 - y; break;
        case 5: fromX = y, fromY = x; break;
        case 6: fromX = y, fromY = height - 1 - x; break;
        case 7: fromX = width - 1 - y, fromY = height - 1 - x; break;
        case 8: fromX = width - 1 - y, fromY = x; break;
      }
      // With orientation 6 on a 3 × 2 picture, upright (0, 0) reads stored (0, 1), the pixel d.
      turned[y * outWidth + x] = picture.pixels[fromY * width + fromX];
    }
  }
  // The buffer is replaced only after the loop, since the source is read throughout.
  picture.pixels = std::move(turned);
  picture.width = static_cast<std::uint32_t>(outWidth);
  picture.height = static_cast<std::uint32_t>(outHeight);
}

}  // namespace folvane
