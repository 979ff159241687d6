/*
 * Turns a cursor file's bytes into an icon file's by copying them whole and rewriting only the
 * directory. The header's type 2 becomes 1. In each entry the two words that hold the hot spot
 * become planes 1 and the image's bit count. That count comes from the image's bitmap header, or
 * is 32 when the image is a PNG. Each entry's offset and size are checked against the input before
 * its image is read, and any failure gives nothing.
 */
#include "imaging/cursor_directory.h"

#include <algorithm>
#include <array>

#include "imaging/byte_order.h"

namespace folvane {
namespace {

constexpr std::size_t kDirectoryHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::uint16_t kIconType = 1;
constexpr std::uint16_t kCursorType = 2;
constexpr std::size_t kBitmapHeaderSize = 40;
constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void WriteLittle16(std::uint8_t* bytes, std::uint16_t value) {
  bytes[0] = static_cast<std::uint8_t>(value);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

// The bit count an icon directory gives for this image: the bitmap header's, or 32 for
// an image stored as PNG. Nothing when the image is too short for either.
std::optional<std::uint16_t> BitCountOfImage(std::span<const std::uint8_t> image) {
  // A PNG image is recognised by its 8-byte signature alone.
  if (image.size() >= kPngSignature.size() && std::equal(kPngSignature.begin(), kPngSignature.end(), image.begin())) {
    return 32;
  }
  // The header's first 32-bit word is its own size; below 40 there is no bit count at offset 14 to
  // read.
  if (image.size() < kBitmapHeaderSize || ReadLittle32(image.data()) < kBitmapHeaderSize) return std::nullopt;
  return ReadLittle16(image.data() + 14);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> IconOfCursor(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kDirectoryHeaderSize) return std::nullopt;
  if (ReadLittle16(bytes.data()) != 0 || ReadLittle16(bytes.data() + 2) != kCursorType) return std::nullopt;
  const std::size_t count = ReadLittle16(bytes.data() + 4);
  // Count bounded by the 16-byte entries that fit after the 6-byte header: 70 bytes hold (70 - 6)
  // / 16 = 4.
  if (count == 0 || count > (bytes.size() - kDirectoryHeaderSize) / kEntrySize) return std::nullopt;

  std::vector<std::uint8_t> icon(bytes.begin(), bytes.end());
  WriteLittle16(icon.data() + 2, kIconType);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t* entry = icon.data() + kDirectoryHeaderSize + i * kEntrySize;
    const std::uint32_t size = ReadLittle32(entry + 8);
    const std::uint32_t offset = ReadLittle32(entry + 12);
    // The offset is checked first so that bytes.size() - offset cannot wrap below zero.
    if (offset > bytes.size() || size > bytes.size() - offset) return std::nullopt;
    const std::optional<std::uint16_t> bitCount = BitCountOfImage(bytes.subspan(offset, size));
    if (!bitCount) return std::nullopt;
    // Entry bytes 4 to 7 hold the hot spot in a cursor and planes then bit count in an icon.
    WriteLittle16(entry + 4, 1);
    WriteLittle16(entry + 6, *bitCount);
  }
  return icon;
}

}  // namespace folvane
