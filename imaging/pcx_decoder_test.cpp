/*
 * Tests DecodePcx on hand-built files. Header writes a 128-byte header with a fixed palette, each
 * test appends encoded scanlines, and ExpectPixels compares the size and the pixels. The tests
 * cover each supported depth, the end palette and its grey fallback, an empty header palette, runs
 * crossing scanlines, and damaged input including truncations of one good file.
 */
#include "imaging/pcx_decoder.h"

#include <gtest/gtest.h>

#include "imaging/decoder_test_bytes.h"

namespace folvane {
namespace {

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kBlack = 0xFF000000u;

// A header of a picture width x height with the header palette red, green, blue, white,
// black, ...
TestBytes Header(unsigned bits, unsigned planes, unsigned width, unsigned height, unsigned bytesPerLine,
                 unsigned encoding = 1) {
  TestBytes bytes;
  bytes.U8({0x0A, 5, encoding, bits}).Le16(0).Le16(0).Le16(width - 1).Le16(height - 1).Le16(72).Le16(72);
  // The first four entries are red, green, blue and white; the 36 zeros leave entries 4 to 15
  // black.
  bytes.U8({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}).Repeat(36, 0);
  // Planes sit at byte 65 and bytesPerLine at 66; the 58 zeros pad the header to 128 bytes.
  bytes.U8({0, planes}).Le16(bytesPerLine).Le16(1).Repeat(58, 0);
  return bytes;
}

std::vector<std::uint8_t> EndPalette() {
  TestBytes palette;
  // The marker plus 256 entries makes 769 bytes, with the first four entries matching the header
  // palette.
  palette.U8({0x0C, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}).Repeat(252 * 3, 0);
  return palette.Bytes();
}

void ExpectPixels(const std::optional<Picture>& picture, std::uint32_t width,
                  const std::vector<std::uint32_t>& pixels) {
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->width, width);
  EXPECT_EQ(picture->height, pixels.size() / width);
  EXPECT_EQ(picture->pixels, pixels);
}

TEST(PcxDecoder, ReadsEveryDepth) {
  // Run bytes (0xC0 | count, value) and literal bytes below 0xC0.
  const std::vector<std::uint32_t> pattern{kRed, kGreen, kBlue, kWhite};
  SCOPED_TRACE("24 bits as three planes");
  // Each row is 2 bytes times 3 planes, so each run of six zeros fills one row with opaque black.
  ExpectPixels(DecodePcx(Header(8, 3, 2, 2, 2).U8({0xC6, 0, 0xC6, 0}).Bytes()), 2,
               std::vector<std::uint32_t>(4, kBlack));
  // Row 0 expands to red 255, 0, green 0, 255 and blue 0, 0, giving red then green. Row 1 gives
  // blue then white.
  ExpectPixels(DecodePcx(Header(8, 3, 2, 2, 2)
                             .U8({0xC1, 255, 0, 0, 0xC1, 255, 0, 0})
                             .U8({0, 0xC1, 255, 0, 0xC1, 255, 0xC2, 255})
                             .Bytes()),
               2, pattern);
  SCOPED_TRACE("32 bits as four planes");
  std::optional<Picture> rgba = DecodePcx(Header(8, 4, 1, 1, 1).U8({0xC1, 255, 0x10, 0x20, 0x40}).Bytes());
  ExpectPixels(rgba, 1, {0x40FF1020u});
  SCOPED_TRACE("8 bits with the end palette");
  ExpectPixels(DecodePcx(Header(8, 1, 2, 2, 2).U8({0, 1, 2, 3}).Append(EndPalette()).Bytes()), 2, pattern);
  SCOPED_TRACE("8 bits without a palette are grey");
  // 0xF0 is written as a run of one, because a bare 0xF0 would be read as a run code.
  ExpectPixels(DecodePcx(Header(8, 1, 2, 1, 2).U8({0x10, 0xC1, 0xF0}).Bytes()), 2, {0xFF101010u, 0xFFF0F0F0u});
  SCOPED_TRACE("4 bits packed");
  // 0x01 holds indices 0 and 1 and 0x23 holds indices 2 and 3; the second byte of each row is
  // padding.
  ExpectPixels(DecodePcx(Header(4, 1, 2, 2, 2).U8({0x01, 0, 0x23, 0}).Bytes()), 2, pattern);
  SCOPED_TRACE("2 bits packed, odd width");
  // This holds four 2-bit fields 0, 1, 2 and 3; the fourth lies past width 3 and is dropped.
  ExpectPixels(DecodePcx(Header(2, 1, 3, 1, 2).U8({0b00011011, 0}).Bytes()), 3, {kRed, kGreen, kBlue});
  SCOPED_TRACE("1 bit in four planes");
  // Indices 0, 1, 2, 3: plane 0 holds the low bits 0101, plane 1 the next 0011.
  ExpectPixels(DecodePcx(Header(1, 4, 4, 1, 1).U8({0b01010000, 0b00110000, 0, 0}).Bytes()), 4, pattern);
  SCOPED_TRACE("1 bit with the header palette");
  // Width 9 spans two bytes; the set bits at x = 0 and x = 8 pick green.
  ExpectPixels(DecodePcx(Header(1, 1, 9, 1, 2).U8({0b10000000, 0b10000000}).Bytes()), 9,
               {kGreen, kRed, kRed, kRed, kRed, kRed, kRed, kRed, kGreen});
  SCOPED_TRACE("stored without runs");
  // With encoding 0, 0xC1 and 0xC2 are plain grey indices and not run codes.
  ExpectPixels(DecodePcx(Header(8, 1, 2, 1, 2, 0).U8({0xC1, 0xC2}).Bytes()), 2, {0xFFC1C1C1u, 0xFFC2C2C2u});
}

TEST(PcxDecoder, EmptyHeaderPaletteMeansBlackAndWhite) {
  TestBytes bytes;
  bytes.U8({0x0A, 5, 1, 1}).Le16(0).Le16(0).Le16(1).Le16(0).Le16(72).Le16(72).Repeat(48, 0);
  bytes.U8({0, 1}).Le16(1).Le16(1).Repeat(58, 0).U8({0b01000000});
  ExpectPixels(DecodePcx(bytes.Bytes()), 2, {kBlack, kWhite});
}

TEST(PcxDecoder, RunsMayCrossScanlines) {
  // The run of three 1s fills row 0 and the first pixel of row 1.
  ExpectPixels(DecodePcx(Header(8, 1, 2, 2, 2).U8({0xC3, 1, 2}).Append(EndPalette()).Bytes()), 2,
               {kGreen, kGreen, kGreen, kBlue});
}

TEST(PcxDecoder, RefusesDamagedFiles) {
  // Three runs of four exactly fill 2 rows of 6 bytes.
  const std::vector<std::uint8_t> good = Header(8, 3, 2, 2, 2).U8({0xC4, 1, 0xC4, 2, 0xC4, 3}).Bytes();
  ASSERT_TRUE(DecodePcx(good).has_value());
  for (const std::vector<std::uint8_t>& cut : Truncations(good)) EXPECT_FALSE(DecodePcx(cut)) << cut.size();

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // The huge case already fails the picture bound, because 65535 times 65535 exceeds 2^26.
  const Case cases[] = {
      {"run of zero bytes", Header(8, 1, 1, 1, 1).U8({0xC0, 5, 7}).Bytes()},
      {"line too short for the width", Header(8, 1, 3, 1, 2).U8({1, 2}).Bytes()},
      {"unknown depth", Header(16, 1, 1, 1, 2).U8({1, 2}).Bytes()},
      {"two planes of 8 bits", Header(8, 2, 1, 1, 1).U8({1, 2}).Bytes()},
      {"bad manufacturer byte", TestBytes().U8({0x0B}).Append(Header(8, 1, 1, 1, 1).U8({1}).Bytes()).Bytes()},
      {"huge size with few bytes", Header(8, 3, 65535, 65535, 65535).U8({0xFF, 1}).Bytes()},
  };
  for (const Case& c : cases) EXPECT_FALSE(DecodePcx(c.bytes)) << c.name;

  TestBytes reversed;
  reversed.U8({0x0A, 5, 1, 8}).Le16(5).Le16(0).Le16(2).Le16(0).Repeat(52, 0).U8({0, 1}).Le16(4).Repeat(60, 0);
  EXPECT_FALSE(DecodePcx(reversed.U8({1, 2, 3, 4}).Bytes())) << "right before left";
}

}  // namespace
}  // namespace folvane
