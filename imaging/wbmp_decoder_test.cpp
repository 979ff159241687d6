/*
 * Builds WBMP files byte by byte for DecodeWbmp: type 0, a zero header byte, width and height as
 * multi-byte numbers, then rows of one bit per pixel padded to whole bytes with the highest bit
 * leftmost. Damaged, cut or inconsistent files must give nothing.
 */
#include "imaging/wbmp_decoder.h"

#include <gtest/gtest.h>

#include "imaging/decoder_test_bytes.h"

namespace folvane {
namespace {

constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

TEST(WbmpDecoder, ReadsRowsPaddedToBytes) {
  // 10 x 2: rows of two bytes; a set bit is white.
  const std::vector<std::uint8_t> bytes = TestBytes().U8({0, 0, 10, 2, 0b10100000, 0b01000000, 0, 0xFF}).Bytes();
  std::optional<Picture> picture = DecodeWbmp(bytes);
  ASSERT_TRUE(picture.has_value());
  ASSERT_EQ(picture->width, 10u);
  ASSERT_EQ(picture->height, 2u);
  std::vector<std::uint32_t> expected(20, kBlack);
  // Row 0 sets bits for x = 0, 2 and, in its second byte 0b01000000, x = 9; in row 1 the 0xFF sets
  // x = 8 and 9, the rest of its bits being padding.
  expected[0] = expected[2] = expected[9] = kWhite;
  expected[18] = expected[19] = kWhite;
  EXPECT_EQ(picture->pixels, expected);
}

TEST(WbmpDecoder, ReadsMultiByteSizes) {
  // Width 130 = 0x81 0x02; a row is 17 bytes.
  TestBytes bytes;
  bytes.U8({0, 0, 0x81, 0x02, 1}).Repeat(16, 0).U8({0x40});
  std::optional<Picture> picture = DecodeWbmp(bytes.Bytes());
  ASSERT_TRUE(picture.has_value());
  ASSERT_EQ(picture->width, 130u);
  // 0x40 in the seventeenth byte is the second bit of the group starting at x = 128, so x = 129.
  EXPECT_EQ(picture->pixels[129], kWhite);
  EXPECT_EQ(picture->pixels[128], kBlack);
}

TEST(WbmpDecoder, RefusesDamagedFiles) {
  const std::vector<std::uint8_t> good = TestBytes().U8({0, 0, 3, 2, 0xE0, 0x20}).Bytes();
  ASSERT_TRUE(DecodeWbmp(good).has_value());
  for (const std::vector<std::uint8_t>& cut : Truncations(good)) EXPECT_FALSE(DecodeWbmp(cut)) << cut.size();
  const std::vector<std::uint8_t> cases[] = {
      TestBytes().U8({1, 0, 1, 1, 0}).Bytes(),                                   // another type
      TestBytes().U8({0, 0x80, 1, 1, 0}).Bytes(),                                // extension headers
      TestBytes().U8({0, 0, 0, 1}).Bytes(),                                      // zero width
      TestBytes().U8({0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0}).Bytes(),  // endless number
      TestBytes().U8({0, 0, 0x9F, 0xFF, 0x7F, 0x9F, 0xFF, 0x7F, 0}).Bytes(),     // huge with no rows
  };
  for (const std::vector<std::uint8_t>& bytes : cases) EXPECT_FALSE(DecodeWbmp(bytes));
}

}  // namespace
}  // namespace folvane
