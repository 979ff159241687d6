#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>

#include "imaging/jpeg_metadata.h"
#include "imaging/picture_orientation.h"

// The JPEG marker walk and the EXIF reader over the same bytes, read as a JPEG and as the
// TIFF structure of an EXIF segment: neither may read outside them, and what they report
// must hold for the decoder that trusts it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace folvane;
  const std::span<const std::uint8_t> bytes(data, size);
  const int tiffOrientation = OrientationOfExif(bytes);
  if (tiffOrientation < 1 || tiffOrientation > 8) __builtin_trap();

  const std::optional<JpegMetadata> metadata = ReadJpegMetadata(bytes);
  if (!metadata) return 0;
  if (metadata->width == 0 || metadata->height == 0) __builtin_trap();
  if (metadata->orientation < 1 || metadata->orientation > 8) __builtin_trap();

  // The scale chosen for a frame from the input must cover that frame.
  const int frameWidth = size > 0 ? data[0] * 3 : 300, frameHeight = size > 1 ? data[1] * 3 : 300;
  const int denominator = JpegScaleDenominator(metadata->width, metadata->height, frameWidth, frameHeight);
  if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8) __builtin_trap();
  if (denominator > 1) {
    const std::uint32_t scaledWidth = (metadata->width + denominator - 1) / denominator;
    const std::uint32_t scaledHeight = (metadata->height + denominator - 1) / denominator;
    if (static_cast<int>(scaledWidth) < frameWidth || static_cast<int>(scaledHeight) < frameHeight) __builtin_trap();
  }

  // Turning a small picture of the input's proportions keeps every pixel.
  Picture picture;
  picture.width = metadata->width % 13 + 1;
  picture.height = metadata->height % 11 + 1;
  picture.pixels.resize(std::size_t{picture.width} * picture.height);
  std::iota(picture.pixels.begin(), picture.pixels.end(), 1u);
  const std::uint64_t sum = std::accumulate(picture.pixels.begin(), picture.pixels.end(), std::uint64_t{0});
  const std::uint32_t width = picture.width, height = picture.height;
  OrientUpright(picture, metadata->orientation);
  const bool swapped = metadata->orientation >= 5;
  if (picture.width != (swapped ? height : width) || picture.height != (swapped ? width : height)) __builtin_trap();
  if (picture.pixels.size() != std::size_t{width} * height) __builtin_trap();
  if (std::accumulate(picture.pixels.begin(), picture.pixels.end(), std::uint64_t{0}) != sum) __builtin_trap();
  return 0;
}
