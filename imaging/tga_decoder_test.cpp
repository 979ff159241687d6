/*
 * Feeds hand-built files to DecodeTga. Header writes the 18-byte header with no image ID, a colour
 * map starting at entry 0 and the map flag set only when a map length is given. Each case then
 * appends a map and pixels so that, whatever the depth, compression or origin, the result must be
 * the 2 x 2 pattern ExpectPattern checks in top-left order. Other tests cover runs that cross
 * rows, grey pictures, and files that are cut short or inconsistent.
 */
#include "imaging/tga_decoder.h"

#include <gtest/gtest.h>

#include "imaging/decoder_test_bytes.h"

namespace folvane {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

TestBytes Header(unsigned imageType, unsigned width, unsigned height, unsigned bits, unsigned descriptor,
                 unsigned mapLength = 0, unsigned mapBits = 0) {
  TestBytes bytes;
  bytes.U8({0, mapLength ? 1u : 0u, imageType}).Le16(0).Le16(mapLength).U8({mapBits});
  bytes.Le16(0).Le16(0).Le16(width).Le16(height).U8({bits, descriptor});
  return bytes;
}

// The picture every case stores: red, green on the top row; blue, white below.
void ExpectPattern(const std::optional<Picture>& picture) {
  ASSERT_TRUE(picture.has_value());
  ASSERT_EQ(picture->width, 2u);
  ASSERT_EQ(picture->height, 2u);
  EXPECT_EQ(picture->pixels, (std::vector<std::uint32_t>{kRed, kGreen, kBlue, kWhite}));
}

TEST(TgaDecoder, ReadsEveryDepthAndOrigin) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // Pixels are stored as blue, green, red. Descriptor 0x20 sets the top origin and 0x10 the right
  // one, so the 0x30 case stores each row mirrored; 0x28 adds eight alpha bits, all 255 here.
  // Types 10 and 9 add the run-length flag 8 to true colour and colour-mapped; packet 0x01 holds
  // two raw pixels and 0x03 holds four, crossing into the second row.
  const Case cases[] = {
      {"24 bits from the bottom", Header(2, 2, 2, 24, 0).U8({255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0}).Bytes()},
      {"24 bits from the top", Header(2, 2, 2, 24, 0x20).U8({0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}).Bytes()},
      {"24 bits from the top right",
       Header(2, 2, 2, 24, 0x30).U8({0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0}).Bytes()},
      {"32 bits with alpha",
       Header(2, 2, 2, 32, 0x28).U8({0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255}).Bytes()},
      {"16 bits", Header(2, 2, 2, 16, 0x20).Le16(0x7C00).Le16(0x03E0).Le16(0x001F).Le16(0x7FFF).Bytes()},
      {"15 bits ignore the attribute bit",
       Header(2, 2, 2, 15, 0x20).Le16(0xFC00).Le16(0x03E0).Le16(0x001F).Le16(0x7FFF).Bytes()},
      {"8-bit colour map",
       Header(1, 2, 2, 8, 0x20, 4, 24).U8({0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}).U8({0, 1, 2, 3}).Bytes()},
      {"colour map of 16-bit entries",
       Header(1, 2, 2, 8, 0x20, 4, 16).Le16(0x7C00).Le16(0x03E0).Le16(0x001F).Le16(0x7FFF).U8({0, 1, 2, 3}).Bytes()},
      {"run-length 24 bits",
       Header(10, 2, 2, 24, 0x20).U8({0x01, 0, 0, 255, 0, 255, 0}).U8({0x01, 255, 0, 0, 255, 255, 255}).Bytes()},
      {"run-length colour map, one raw packet over two rows", Header(9, 2, 2, 8, 0x20, 4, 24)
                                                                  .U8({0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255})
                                                                  .U8({0x03, 0, 1, 2, 3})
                                                                  .Bytes()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectPattern(DecodeTga(c.bytes));
  }
}

TEST(TgaDecoder, RunsRepeatAcrossRowsAndGrey) {
  // Type 11 is run-length grey, 3 x 2: packet 0x84 repeats 0x80 five times, past the end of the
  // first row, and 0x00 holds one raw pixel.
  const std::vector<std::uint8_t> bytes = Header(11, 3, 2, 8, 0x20).U8({0x84, 0x80, 0x00, 0x10}).Bytes();
  std::optional<Picture> picture = DecodeTga(bytes);
  ASSERT_TRUE(picture.has_value());
  const std::uint32_t grey = 0xFF808080u;
  EXPECT_EQ(picture->pixels, (std::vector<std::uint32_t>{grey, grey, grey, grey, grey, 0xFF101010u}));
}

TEST(TgaDecoder, RefusesDamagedFiles) {
  // The repeated packet 0x83 fills all four pixels with map index 1; each copy from Truncations
  // must then fail.
  const std::vector<std::uint8_t> good =
      Header(9, 2, 2, 8, 0x20, 4, 24).U8({0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}).U8({0x83, 1}).Bytes();
  ASSERT_TRUE(DecodeTga(good).has_value());
  for (const std::vector<std::uint8_t>& cut : Truncations(good)) EXPECT_FALSE(DecodeTga(cut)) << cut.size();

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // Run 0x84 asks for five pixels of four; 0x01 asks for two of one; the 300-entry map needs 900
  // bytes; and 65535 x 65535 run-length pixels need far more bytes than the five given.
  const Case cases[] = {
      {"run past the end of the picture", Header(10, 2, 2, 24, 0).U8({0x84, 1, 2, 3}).Bytes()},
      {"raw packet past the end", Header(10, 1, 1, 24, 0).U8({0x01, 1, 2, 3, 4, 5, 6}).Bytes()},
      {"index outside the colour map", Header(1, 1, 1, 8, 0, 1, 24).U8({1, 2, 3, 1}).Bytes()},
      {"colour map longer than the file", Header(1, 1, 1, 8, 0, 300, 24).U8({1, 2, 3, 0}).Bytes()},
      {"colour map without its flag", Header(1, 1, 1, 8, 0).U8({0}).Bytes()},
      {"zero width", Header(2, 0, 2, 24, 0).Bytes()},
      {"unknown depth", Header(2, 1, 1, 12, 0).U8({1, 2}).Bytes()},
      {"unknown image type", Header(4, 1, 1, 8, 0).U8({1}).Bytes()},
      {"huge size with few bytes", Header(10, 65535, 65535, 32, 0).U8({0xFF, 1, 2, 3, 4}).Bytes()},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodeTga(c.bytes)) << c.name;
}

}  // namespace
}  // namespace folvane
