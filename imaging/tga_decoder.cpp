#include "imaging/tga_decoder.h"

#include <algorithm>
#include <vector>

#include "imaging/byte_order.h"

namespace folvane {
namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr int kColourMapped = 1;
constexpr int kTrueColour = 2;
constexpr int kGrey = 3;
constexpr int kRunLengthFlag = 8;
constexpr std::uint8_t kTopOrigin = 0x20;
constexpr std::uint8_t kRightOrigin = 0x10;
constexpr std::uint8_t kAlphaBits = 0x0F;

// A 15 or 16-bit value: five bits each of red, green and blue; the top bit is an
// attribute that writers rarely fill in, so it does not make the pixel transparent.
std::uint32_t PixelOf16(const std::uint8_t* bytes) {
  const std::uint16_t value = ReadLittle16(bytes);
  auto expand = [](unsigned five) { return static_cast<std::uint8_t>(five << 3 | five >> 2); };
  return OpaquePixel(expand(value >> 10 & 31), expand(value >> 5 & 31), expand(value & 31));
}

// A colour stored as blue, green, red and (for 32 bits) alpha, or a 16-bit colour.
std::uint32_t ColourOf(const std::uint8_t* bytes, int bytesPerColour, bool hasAlpha) {
  switch (bytesPerColour) {
    case 2: return PixelOf16(bytes);
    case 3: return OpaquePixel(bytes[2], bytes[1], bytes[0]);
    default: {
      const std::uint32_t alpha = hasAlpha ? bytes[3] : 0xFFu;
      return alpha << 24 | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[1]) << 8 |
             bytes[0];
    }
  }
}

struct TgaLayout {
  int imageType = 0;
  int bytesPerPixel = 0;
  bool hasAlpha = false;
  std::vector<std::uint32_t> colourMap;
};

// Turns one stored pixel into a colour; false for an index outside the colour map.
bool PixelValue(const TgaLayout& layout, const std::uint8_t* stored, std::uint32_t& pixel) {
  switch (layout.imageType) {
    case kColourMapped:
      if (*stored >= layout.colourMap.size()) return false;
      pixel = layout.colourMap[*stored];
      return true;
    case kGrey: pixel = OpaquePixel(*stored, *stored, *stored); return true;
    default: pixel = ColourOf(stored, layout.bytesPerPixel, layout.hasAlpha); return true;
  }
}

// Reads count pixels in stored order into pixels from position 0, uncompressed or in
// runs; false when the data ends early or a run crosses the end of the picture.
bool ReadPixels(const TgaLayout& layout, bool runLength, std::span<const std::uint8_t> data,
                std::vector<std::uint32_t>& pixels) {
  const std::size_t count = pixels.size();
  const std::size_t size = static_cast<std::size_t>(layout.bytesPerPixel);
  std::size_t at = 0;
  std::size_t done = 0;
  while (done < count) {
    std::size_t runCount = count - done;
    bool repeated = false;
    if (runLength) {
      if (at >= data.size()) return false;
      const std::uint8_t packet = data[at++];
      repeated = (packet & 0x80) != 0;
      runCount = static_cast<std::size_t>(packet & 0x7F) + 1;
      if (runCount > count - done) return false;
    }
    const std::size_t storedCount = repeated ? 1 : runCount;
    if (storedCount > (data.size() - at) / size) return false;
    for (std::size_t i = 0; i < runCount; ++i) {
      const std::uint8_t* stored = data.data() + at + (repeated ? 0 : i * size);
      if (!PixelValue(layout, stored, pixels[done + i])) return false;
    }
    at += storedCount * size;
    done += runCount;
  }
  return true;
}

}  // namespace

std::optional<Picture> DecodeTga(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  const std::uint8_t* header = bytes.data();
  const std::size_t idLength = header[0];
  const int colourMapType = header[1];
  TgaLayout layout;
  layout.imageType = header[2] & ~kRunLengthFlag;
  const bool runLength = (header[2] & kRunLengthFlag) != 0;
  const std::size_t mapFirst = ReadLittle16(header + 3);
  const std::size_t mapLength = ReadLittle16(header + 5);
  const int mapEntryBits = header[7];
  const std::uint32_t width = ReadLittle16(header + 12);
  const std::uint32_t height = ReadLittle16(header + 14);
  const int pixelBits = header[16];
  const std::uint8_t descriptor = header[17];
  layout.hasAlpha = (descriptor & kAlphaBits) != 0;

  if (layout.imageType != kColourMapped && layout.imageType != kTrueColour && layout.imageType != kGrey) {
    return std::nullopt;
  }
  if (colourMapType > 1 || (layout.imageType == kColourMapped) != (colourMapType == 1)) return std::nullopt;
  switch (layout.imageType) {
    case kColourMapped:
    case kGrey:
      if (pixelBits != 8) return std::nullopt;
      layout.bytesPerPixel = 1;
      break;
    default:
      if (pixelBits != 15 && pixelBits != 16 && pixelBits != 24 && pixelBits != 32) return std::nullopt;
      layout.bytesPerPixel = (pixelBits + 7) / 8;
  }

  std::size_t at = kHeaderSize + idLength;
  if (colourMapType == 1) {
    if (mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32) return std::nullopt;
    const std::size_t entrySize = static_cast<std::size_t>(mapEntryBits + 7) / 8;
    if (at > bytes.size() || mapLength > (bytes.size() - at) / entrySize) return std::nullopt;
    // Indices count from the map's first entry number; the entries below it are absent.
    layout.colourMap.assign(mapFirst, 0xFF000000u);
    for (std::size_t i = 0; i < mapLength; ++i) {
      layout.colourMap.push_back(
          ColourOf(bytes.data() + at + i * entrySize, static_cast<int>(entrySize), layout.hasAlpha));
    }
    at += mapLength * entrySize;
  }
  if (at > bytes.size() || !FitsPictureBound(width, height)) return std::nullopt;
  const std::span<const std::uint8_t> data = bytes.subspan(at);
  // A run packet yields at most 128 pixels, so fewer bytes than that cannot be a whole
  // picture; checked before the picture's buffer is allocated.
  const std::uint64_t pixelCount = std::uint64_t{width} * height;
  const std::uint64_t leastBytes =
      runLength ? (pixelCount + 127) / 128 * (1 + layout.bytesPerPixel) : pixelCount * layout.bytesPerPixel;
  if (data.size() < leastBytes) return std::nullopt;

  std::optional<Picture> picture = BlankPicture(width, height);
  if (!ReadPixels(layout, runLength, data, picture->pixels)) return std::nullopt;
  std::vector<std::uint32_t>& pixels = picture->pixels;
  if ((descriptor & kTopOrigin) == 0) {
    for (std::uint32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
      std::swap_ranges(pixels.begin() + std::size_t{top} * width, pixels.begin() + std::size_t{top + 1} * width,
                       pixels.begin() + std::size_t{bottom} * width);
    }
  }
  if ((descriptor & kRightOrigin) != 0) {
    for (std::uint32_t y = 0; y < height; ++y) {
      std::reverse(pixels.begin() + std::size_t{y} * width, pixels.begin() + std::size_t{y + 1} * width);
    }
  }
  return picture;
}

}  // namespace folvane
