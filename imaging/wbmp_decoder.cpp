#include "imaging/wbmp_decoder.h"

#include "imaging/byte_order.h"

namespace folvane {
namespace {

// A number of seven bits per byte, highest first, the top bit set on every byte but the
// last. Five bytes hold every 32-bit value; more is a damaged file.
std::optional<std::uint32_t> ReadMultiByte(std::span<const std::uint8_t> bytes, std::size_t& at) {
  std::uint64_t value = 0;
  for (int i = 0; i < 5 && at < bytes.size(); ++i) {
    const std::uint8_t byte = bytes[at++];
    value = value << 7 | (byte & 0x7F);
    if ((byte & 0x80) == 0) {
      if (value > UINT32_MAX) return std::nullopt;
      return static_cast<std::uint32_t>(value);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<Picture> DecodeWbmp(std::span<const std::uint8_t> bytes) {
  std::size_t at = 0;
  const std::optional<std::uint32_t> type = ReadMultiByte(bytes, at);
  if (!type || *type != 0 || at >= bytes.size() || bytes[at++] != 0) return std::nullopt;
  const std::optional<std::uint32_t> width = ReadMultiByte(bytes, at);
  const std::optional<std::uint32_t> height = ReadMultiByte(bytes, at);
  if (!width || !height || !FitsPictureBound(*width, *height)) return std::nullopt;
  const std::size_t rowSize = (std::size_t{*width} + 7) / 8;
  if ((bytes.size() - at) / rowSize < *height) return std::nullopt;

  std::optional<Picture> picture = BlankPicture(*width, *height);
  const std::uint32_t black = OpaquePixel(0, 0, 0);
  const std::uint32_t white = OpaquePixel(255, 255, 255);
  for (std::uint32_t y = 0; y < *height; ++y) {
    const std::uint8_t* row = bytes.data() + at + std::size_t{y} * rowSize;
    std::uint32_t* out = picture->pixels.data() + std::size_t{y} * *width;
    for (std::uint32_t x = 0; x < *width; ++x) out[x] = (row[x / 8] >> (7 - x % 8) & 1) != 0 ? white : black;
  }
  return picture;
}

}  // namespace folvane
