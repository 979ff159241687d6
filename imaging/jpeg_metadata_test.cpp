/*
 * Tests the three readers against bytes built by ExifTiff, JpegHead and JpegSegment: the scale
 * chosen for a frame, the EXIF orientation in both byte orders and with bad offsets, counts or
 * headers, and the JPEG marker walk's size and orientation, including fill and stray bytes and
 * inputs cut at every length. Each table case is checked on its own, so a failure names itself
 * through the streamed message or the scoped trace.
 */
#include "imaging/jpeg_metadata.h"

#include <gtest/gtest.h>

#include <climits>

#include "imaging/jpeg_test_bytes.h"

namespace folvane {
namespace {

// TIFF type codes as ExifTiff writes them: a short (3) sits in the first two bytes of the entry's
// value field, and a long (4) fills all four.
constexpr unsigned kShort = 3, kLong = 4;
constexpr unsigned kOrientation = 0x0112;

TEST(JpegScale, LargestDenominatorWhoseRoundedUpSizeCoversTheFrame) {
  struct Case {
    std::uint32_t width, height;
    int frameWidth, frameHeight;
    int denominator;
  };
  // Worked: 2393 x 1600 at 1/8 rounds up to 300 x 200 and covers 300 x 200 exactly, while 598 at
  // 1/2 gives 299, one short, so 1. An empty frame is covered by any scale, hence 8, and 1 x 1 at
  // 1/8 still rounds up to 1.
  const Case cases[] = {
      {6000, 4000, 300, 300, 8},                                   // 750 x 500
      {4000, 6000, 300, 300, 8},       {6000, 4000, 300, 600, 4},  // 500 rows at 1/8 are too few
      {512, 512, 64, 64, 8},           {512, 512, 65, 64, 4},     {512, 512, 300, 300, 1},  // 256 at 1/2 is too small
      {512, 512, 256, 256, 2},         {100, 100, 300, 300, 1},    // a frame larger than the picture
      {100, 100, INT_MAX, INT_MAX, 1}, {2393, 1600, 300, 200, 8},  // 2393 / 8 rounds up to 300
      {599, 599, 300, 300, 2},                                     // 299.5 rounds up to 300
      {598, 598, 300, 300, 1},         {1, 1, 1, 1, 8},           {640, 480, 0, 0, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JpegScaleDenominator(c.width, c.height, c.frameWidth, c.frameHeight), c.denominator)
        << c.width << "x" << c.height << " into " << c.frameWidth << "x" << c.frameHeight;
  }
}

TEST(ExifOrientation, ReadsTheTagInEitherByteOrderAndRefusesWhatIsNotOneToEight) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> tiff;
    int orientation;
  };
  // The big-endian long 0x00060000 holds 6 only in its upper two bytes, which is what a reader
  // taking the value as a short would see; read whole, it is not 1 to 8.
  const Case cases[] = {
      {"little-endian", ExifTiff(false, {{kOrientation, kShort, 6}}), 6},
      {"big-endian", ExifTiff(true, {{kOrientation, kShort, 6}}), 6},
      {"among other tags", ExifTiff(true, {{0x010F, 2, 0}, {0x0110, 2, 0}, {kOrientation, kShort, 8}}), 8},
      {"long value", ExifTiff(false, {{kOrientation, kLong, 3}}), 3},
      {"no tag", ExifTiff(false, {{0x010F, 2, 0}}), 1},
      {"no entries", ExifTiff(true, {}), 1},
      {"value 0", ExifTiff(false, {{kOrientation, kShort, 0}}), 1},
      {"value 9", ExifTiff(true, {{kOrientation, kShort, 9}}), 1},
      {"high half of a short", ExifTiff(true, {{kOrientation, kLong, 0x00060000}}), 1},
      {"text type", ExifTiff(false, {{kOrientation, 2, 6}}), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(OrientationOfExif(c.tiff), c.orientation) << c.name;
}

TEST(ExifOrientation, OffsetsAndCountsPastTheEndReadNothing) {
  // The structure is 26 bytes: byte order and 42 (0-3), the IFD0 offset 8 (4-7), the entry count
  // (8-9), the one entry (10-21) and a zero next offset (22-25).
  const std::vector<std::uint8_t> good = ExifTiff(false, {{kOrientation, kShort, 6}});
  ASSERT_EQ(OrientationOfExif(good), 6);
  // IFD0 beyond the bytes.
  std::vector<std::uint8_t> far = good;
  // Offset 240 lies far past the 26 bytes.
  far[4] = 0xF0;
  EXPECT_EQ(OrientationOfExif(far), 1);
  // Offset 25 leaves one byte, too few for the two-byte entry count.
  far[4] = static_cast<std::uint8_t>(good.size() - 1);
  EXPECT_EQ(OrientationOfExif(far), 1);
  // A count of 0xFFFF entries where one lies in the bytes: that one is still read.
  std::vector<std::uint8_t> counted = good;
  // A count of 65535 asks for far more entries than fit; the reader stops at the end but keeps the
  // entry that lies whole in the bytes.
  counted[8] = counted[9] = 0xFF;
  EXPECT_EQ(OrientationOfExif(counted), 6);
  // Not a TIFF header.
  std::vector<std::uint8_t> wrongOrder = good;
  // "MI" names neither byte order.
  wrongOrder[0] = 'M';
  EXPECT_EQ(OrientationOfExif(wrongOrder), 1);
  std::vector<std::uint8_t> wrongMagic = good;
  wrongMagic[2] = 43;
  EXPECT_EQ(OrientationOfExif(wrongMagic), 1);
  // Every truncation inside the entry loses the tag, never reads past the end.
  for (std::size_t size = 0; size < 8 + 2 + 12; ++size) {
    EXPECT_EQ(OrientationOfExif(std::span(good).first(size)), 1) << size;
  }
}

TEST(JpegMetadata, SizeFromTheFrameHeaderAndOrientationFromExif) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::uint32_t width, height;
    int orientation;
  };
  // 65535 is the largest size the two-byte fields of the frame header can hold.
  const Case cases[] = {
      {"baseline", JpegHead(0xC0, 6000, 4000, {}), 6000, 4000, 1},
      {"progressive", JpegHead(0xC2, 640, 480, {}), 640, 480, 1},
      {"extended", JpegHead(0xC1, 65535, 1, {}), 65535, 1, 1},
      {"exif little-endian", JpegHead(0xC0, 30, 20, ExifTiff(false, {{kOrientation, kShort, 6}})), 30, 20, 6},
      {"exif big-endian", JpegHead(0xC2, 30, 20, ExifTiff(true, {{kOrientation, kShort, 8}})), 30, 20, 8},
      {"exif without the tag", JpegHead(0xC0, 30, 20, ExifTiff(true, {{0x0110, 2, 0}})), 30, 20, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<JpegMetadata> metadata = ReadJpegMetadata(c.bytes);
    ASSERT_TRUE(metadata.has_value());
    EXPECT_EQ(metadata->width, c.width);
    EXPECT_EQ(metadata->height, c.height);
    EXPECT_EQ(metadata->orientation, c.orientation);
  }
}

TEST(JpegMetadata, SkipsStrayAndFillBytesAndSegmentsThatShareTheFrameHeadersRange) {
  // FF FF is a fill byte before the DHT marker, 00 12 and the stuffed FF 00 are not markers and
  // are stepped over, and FF D0 is a restart marker with no length. Read as frame headers, DHT
  // would give 0x2222 wide by 0x1111 high and DAC 0x4444 by 0x3333.
  TestBytes bytes;
  // DHT (C4) and DAC (CC) carry bytes that would read as a size; fill bytes before a
  // marker, stray bytes between segments.
  bytes.U8({0xFF, 0xD8, 0xFF, 0xFF})
      .Append(JpegSegment(0xC4, {8, 0x11, 0x11, 0x22, 0x22}))
      .U8({0x00, 0x12, 0xFF, 0x00})
      .Append(JpegSegment(0xCC, {8, 0x33, 0x33, 0x44, 0x44}))
      .U8({0xFF, 0xD0})
      .Append(JpegSegment(0xC0, {8, 0, 2, 0, 3, 1, 1, 0x11, 0}))
      .Append(JpegSegment(0xDA, {1, 1, 0, 0, 63, 0}));
  const std::optional<JpegMetadata> metadata = ReadJpegMetadata(bytes.Bytes());
  ASSERT_TRUE(metadata.has_value());
  // The SOF0 payload holds precision 8, height 2, width 3.
  EXPECT_EQ(metadata->width, 3u);
  EXPECT_EQ(metadata->height, 2u);
}

TEST(JpegMetadata, NothingWithoutAFrameHeaderBeforeTheScan) {
  const std::vector<std::uint8_t> good = JpegHead(0xC0, 30, 20, ExifTiff(false, {{kOrientation, kShort, 6}}));
  // Any cut before the frame header's end leaves no size; the reader never reads past it.
  const std::size_t frameEnd = good.size() - 4 - 14;
  for (std::size_t size = 0; size < frameEnd; ++size) {
    EXPECT_FALSE(ReadJpegMetadata(std::span(good).first(size)).has_value()) << size;
  }
  // Cut just after the frame header, the walk reaches the end already holding a size, which is
  // enough.
  EXPECT_TRUE(ReadJpegMetadata(std::span(good).first(frameEnd)).has_value());

  TestBytes afterScan;
  afterScan.U8({0xFF, 0xD8})
      .Append(JpegSegment(0xDA, {1, 1, 0, 0, 63, 0}))
      .Append(JpegSegment(0xC0, {8, 0, 2, 0, 3, 1, 1, 0x11, 0}));
  // A frame header that follows the scan is never reached.
  EXPECT_FALSE(ReadJpegMetadata(afterScan.Bytes()).has_value());

  EXPECT_FALSE(ReadJpegMetadata(JpegHead(0xC0, 30, 0, {})).has_value());  // height from a DNL marker
  EXPECT_FALSE(ReadJpegMetadata(JpegHead(0xC0, 0, 20, {})).has_value());
  std::vector<std::uint8_t> png = good;
  // 0x89 in place of the first FF means the bytes have no start of image.
  png[0] = 0x89;
  EXPECT_FALSE(ReadJpegMetadata(png).has_value());
  std::vector<std::uint8_t> badLength = good;
  badLength[4] = 0, badLength[5] = 1;  // the JFIF segment's length below its own two bytes
  EXPECT_FALSE(ReadJpegMetadata(badLength).has_value());
}

}  // namespace
}  // namespace folvane
