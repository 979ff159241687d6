/*
 * Tests IconOfCursor on a cursor built byte by byte. The result must equal the input apart from
 * the type and the entry's planes and bit count. A PNG image must count as 32 bits. Every
 * truncation and each damaged header field must give nothing.
 */
#include "imaging/cursor_directory.h"

#include <gtest/gtest.h>

#include "imaging/decoder_test_bytes.h"

namespace folvane {
namespace {

// A cursor of one 1 x 1 image of 32 bits with its hot spot at (5, 7).
std::vector<std::uint8_t> OnePixelCursor() {
  TestBytes bytes;
  bytes.Le16(0).Le16(2).Le16(1);
  // Entry: 1 x 1, no palette, hot spot (5, 7), an image of 48 bytes (40 header, 4 pixel, 4 mask)
  // at offset 22, just after the 6-byte header and this one 16-byte entry.
  bytes.U8({1, 1, 0, 0}).Le16(5).Le16(7).Le32(48).Le32(22);
  // Height 2 counts the colour row and the mask row; bit count 32 sits at image offset 14.
  bytes.Le32(40).Le32(1).Le32(2).Le16(1).Le16(32).Le32(0).Le32(0).Le32(0).Le32(0).Le32(0).Le32(0);
  bytes.U8({0x10, 0x20, 0x30, 0xFF}).Le32(0);
  return bytes.Bytes();
}

TEST(CursorDirectory, BecomesAnIconDirectory) {
  const std::vector<std::uint8_t> cursor = OnePixelCursor();
  std::optional<std::vector<std::uint8_t>> icon = IconOfCursor(cursor);
  ASSERT_TRUE(icon.has_value());
  std::vector<std::uint8_t> expected = cursor;
  expected[2] = 1;                      // type: icon
  // The entry starts at byte 6, so its planes are bytes 10 and 11 and its bit count bytes 12 and
  // 13.
  expected[10] = 1, expected[11] = 0;   // planes
  expected[12] = 32, expected[13] = 0;  // bit count from the bitmap header
  EXPECT_EQ(*icon, expected);
}

TEST(CursorDirectory, PngImagesCountAs32Bits) {
  TestBytes bytes;
  bytes.Le16(0).Le16(2).Le16(1).U8({0, 0, 0, 0}).Le16(1).Le16(1).Le32(8).Le32(22);
  bytes.U8({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  std::optional<std::vector<std::uint8_t>> icon = IconOfCursor(bytes.Bytes());
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ((*icon)[12], 32);
}

TEST(CursorDirectory, RefusesDamagedFiles) {
  const std::vector<std::uint8_t> good = OnePixelCursor();
  for (const std::vector<std::uint8_t>& cut : Truncations(good)) EXPECT_FALSE(IconOfCursor(cut)) << cut.size();
  auto with = [&](std::size_t at, std::uint8_t value) {
    std::vector<std::uint8_t> bytes = good;
    bytes[at] = value;
    return bytes;
  };
  EXPECT_FALSE(IconOfCursor(with(2, 1))) << "an icon is not a cursor";
  EXPECT_FALSE(IconOfCursor(with(4, 0))) << "no images";
  EXPECT_FALSE(IconOfCursor(with(4, 2))) << "more entries than the file holds";
  // Byte 17 is the top byte of the image size, byte 21 that of the offset, and byte 22 the bitmap
  // header's size field, which at 12 is below 40.
  EXPECT_FALSE(IconOfCursor(with(17, 0xFF))) << "image beyond the end";
  EXPECT_FALSE(IconOfCursor(with(21, 0xFF))) << "offset beyond the end";
  EXPECT_FALSE(IconOfCursor(with(22, 12))) << "bitmap header too short";
}

}  // namespace
}  // namespace folvane
