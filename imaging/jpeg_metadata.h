#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace folvane {

// What the preview needs from a JPEG's markers before it decodes: the size its frame
// header declares and the EXIF orientation (1 when there is none).
struct JpegMetadata {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int orientation = 1;
};

// Walks the markers from the start of image up to the first scan. Nothing when the bytes
// do not start a JPEG, when no frame header comes before the scan or the end, or when the
// frame header declares an empty size (a height given later by a DNL marker included).
std::optional<JpegMetadata> ReadJpegMetadata(std::span<const std::uint8_t> bytes);

// The orientation tag (0x0112) of IFD0 in a TIFF structure, as EXIF stores it after
// "Exif\0\0": 1 to 8, and 1 for a missing tag, any other value, or bytes that end early.
int OrientationOfExif(std::span<const std::uint8_t> tiff);

// The largest of 1, 2, 4 and 8 that a picture of this size can be divided by while its
// scaled size, rounded up as libjpeg rounds it, still covers the frame in both directions.
int JpegScaleDenominator(std::uint32_t pictureWidth, std::uint32_t pictureHeight, int frameWidth, int frameHeight);

}  // namespace folvane
