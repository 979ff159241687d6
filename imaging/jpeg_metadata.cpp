#include "imaging/jpeg_metadata.h"

#include <cstring>

namespace folvane {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;

std::uint16_t ReadBig16(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]); }

// Numbers in the byte order that the TIFF header names.
struct TiffReader {
  std::span<const std::uint8_t> bytes;
  bool bigEndian;

  std::uint16_t Read16(std::size_t offset) const {
    const std::uint8_t* p = bytes.data() + offset;
    return bigEndian ? ReadBig16(p) : static_cast<std::uint16_t>(p[0] | p[1] << 8);
  }
  std::uint32_t Read32(std::size_t offset) const {
    const std::uint32_t high = Read16(offset), low = Read16(offset + 2);
    return bigEndian ? high << 16 | low : low << 16 | high;
  }
};

// Frame headers: every SOFn but DHT (C4), JPG (C8) and DAC (CC), which share the range.
bool IsFrameHeader(std::uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Markers that stand alone, without a length: TEM and the restart markers. SOI and EOI
// are handled by the walk itself.
bool StandsAlone(std::uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

}  // namespace

int OrientationOfExif(std::span<const std::uint8_t> tiff) {
  if (tiff.size() < 8) return 1;
  TiffReader reader{tiff, false};
  if (tiff[0] == 'M' && tiff[1] == 'M') {
    reader.bigEndian = true;
  } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
    return 1;
  }
  if (reader.Read16(2) != 42) return 1;
  const std::uint32_t directory = reader.Read32(4);
  if (directory > tiff.size() - 2) return 1;
  const std::size_t count = reader.Read16(directory);
  // The count is not trusted: only the entries that lie inside the bytes are read.
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = std::size_t{directory} + 2 + i * 12;
    if (entry + 12 > tiff.size()) break;
    if (reader.Read16(entry) != kOrientationTag) continue;
    const std::uint16_t type = reader.Read16(entry + 2);
    std::uint32_t value = 0;
    if (type == kTypeShort) {
      value = reader.Read16(entry + 8);
    } else if (type == kTypeLong) {
      value = reader.Read32(entry + 8);
    }
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

std::optional<JpegMetadata> ReadJpegMetadata(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  JpegMetadata metadata;
  bool sized = false;
  bool oriented = false;
  std::size_t at = 2;
  while (at + 2 <= bytes.size()) {
    const std::uint8_t marker = bytes[at + 1];
    // Stray bytes between segments and fill bytes before a marker are skipped, as libjpeg
    // skips them (with a warning) on its way to the next marker.
    if (bytes[at] != 0xFF || marker == 0xFF || marker == 0x00) {
      ++at;
      continue;
    }
    at += 2;
    if (StandsAlone(marker)) continue;
    if (marker == 0xD9 || marker == 0xDA || marker == 0xD8) break;
    if (at + 2 > bytes.size()) break;
    const std::size_t length = ReadBig16(bytes.data() + at);
    if (length < 2 || at + length > bytes.size()) break;
    const std::span<const std::uint8_t> segment = bytes.subspan(at + 2, length - 2);
    if (IsFrameHeader(marker) && !sized) {
      if (segment.size() < 5) return std::nullopt;
      metadata.height = ReadBig16(segment.data() + 1);
      metadata.width = ReadBig16(segment.data() + 3);
      sized = true;
    } else if (marker == 0xE1 && !oriented && segment.size() >= 6 && std::memcmp(segment.data(), "Exif\0\0", 6) == 0) {
      metadata.orientation = OrientationOfExif(segment.subspan(6));
      oriented = true;
    }
    at += length;
  }
  if (!sized || metadata.width == 0 || metadata.height == 0) return std::nullopt;
  return metadata;
}

int JpegScaleDenominator(std::uint32_t pictureWidth, std::uint32_t pictureHeight, int frameWidth, int frameHeight) {
  for (int denominator : {8, 4, 2}) {
    const std::uint64_t width = (std::uint64_t{pictureWidth} + denominator - 1) / denominator;
    const std::uint64_t height = (std::uint64_t{pictureHeight} + denominator - 1) / denominator;
    if (static_cast<std::int64_t>(width) >= frameWidth && static_cast<std::int64_t>(height) >= frameHeight) {
      return denominator;
    }
  }
  return 1;
}

}  // namespace folvane
