#include "imaging/picture_sampling.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace folvane {
namespace {

// Each pixel holds its own position, so a sampled frame tells which pixel it took.
Picture NumberedPicture(std::uint32_t width, std::uint32_t height) {
  Picture picture{width, height, std::vector<std::uint32_t>(std::size_t{width} * height)};
  for (std::uint32_t i = 0; i < picture.pixels.size(); ++i) picture.pixels[i] = i;
  return picture;
}

struct Taken {
  std::uint32_t column;
  std::uint32_t row;
};

Taken TakenAt(const Picture& picture, const std::vector<std::uint32_t>& frame, int frameWidth, int x, int y) {
  const std::uint32_t value = frame[static_cast<std::size_t>(y) * frameWidth + x];
  return {value % picture.width, value / picture.width};
}

TEST(PictureSampling, TwoByTwoFillsFourBlocks) {
  // Steps of 2/100 summed in single precision reach 1 only about the 50th pixel, so
  // the blocks are about 50 pixels wide; each is solid and the split is the same for
  // every row and every column.
  const Picture picture = NumberedPicture(2, 2);
  const std::vector<std::uint32_t> frame = SampleIntoFrame(picture, 100, 100);
  ASSERT_EQ(frame.size(), 10000u);
  int splitColumn = 0;
  while (splitColumn < 100 && TakenAt(picture, frame, 100, splitColumn, 0).column == 0) ++splitColumn;
  int splitRow = 0;
  while (splitRow < 100 && TakenAt(picture, frame, 100, 0, splitRow).row == 0) ++splitRow;
  EXPECT_GE(splitColumn, 49);
  EXPECT_LE(splitColumn, 51);
  EXPECT_EQ(splitRow, splitColumn);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      const Taken taken = TakenAt(picture, frame, 100, x, y);
      ASSERT_EQ(taken.column, x < splitColumn ? 0u : 1u) << x << "," << y;
      ASSERT_EQ(taken.row, y < splitRow ? 0u : 1u) << x << "," << y;
    }
  }
}

TEST(PictureSampling, LargerPicturesSkipRowsAndColumnsEvenly) {
  struct Case {
    std::uint32_t width, height;
    int frameWidth, frameHeight;
  };
  // Both directions shrink; one shrinks while the other grows, either way round. The
  // steps are exact in binary, so the positions are the exact products.
  const Case cases[] = {{1000, 500, 100, 100}, {300, 50, 100, 100}, {50, 300, 100, 100}, {6000, 4000, 300, 200}};
  for (const Case& c : cases) {
    const Picture picture = NumberedPicture(c.width, c.height);
    const std::vector<std::uint32_t> frame = SampleIntoFrame(picture, c.frameWidth, c.frameHeight);
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(c.frameWidth) * c.frameHeight);
    for (int y = 0; y < c.frameHeight; ++y) {
      for (int x = 0; x < c.frameWidth; ++x) {
        const Taken taken = TakenAt(picture, frame, c.frameWidth, x, y);
        ASSERT_EQ(taken.column, static_cast<std::uint32_t>(std::uint64_t{c.width} * x / c.frameWidth))
            << c.width << "x" << c.height << " at " << x << "," << y;
        ASSERT_EQ(taken.row, static_cast<std::uint32_t>(std::uint64_t{c.height} * y / c.frameHeight))
            << c.width << "x" << c.height << " at " << x << "," << y;
      }
    }
  }
}

TEST(PictureSampling, OnePixelFillsTheFrame) {
  const Picture picture{1, 1, {0xFF112233u}};
  const std::vector<std::uint32_t> frame = SampleIntoFrame(picture, 74, 75);
  ASSERT_EQ(frame.size(), 74u * 75u);
  for (std::uint32_t pixel : frame) ASSERT_EQ(pixel, 0xFF112233u);
}

TEST(PictureSampling, SteppingDriftNeverPassesTheLastRow) {
  // Summed single-precision steps of 7/1,000,000 drift; every row taken stays within the
  // picture, never goes back, and the bottom of the frame shows the bottom row.
  const Picture picture = NumberedPicture(1, 7);
  const int frameHeight = 1000000;
  const std::vector<std::uint32_t> frame = SampleIntoFrame(picture, 1, frameHeight);
  ASSERT_EQ(frame.size(), static_cast<std::size_t>(frameHeight));
  std::uint32_t previous = 0;
  for (std::uint32_t row : frame) {
    ASSERT_LT(row, 7u);
    ASSERT_GE(row, previous);
    previous = row;
  }
  EXPECT_EQ(frame.front(), 0u);
  EXPECT_EQ(frame.back(), 6u);
}

TEST(PictureSampling, EmptyFrameOrPictureGivesNothing) {
  const Picture picture = NumberedPicture(4, 4);
  EXPECT_TRUE(SampleIntoFrame(picture, 0, 10).empty());
  EXPECT_TRUE(SampleIntoFrame(picture, 10, -1).empty());
  EXPECT_TRUE(SampleIntoFrame(Picture{}, 10, 10).empty());
  EXPECT_TRUE(SampleIntoFrame(Picture{4, 4, {1, 2, 3}}, 10, 10).empty());
}

TEST(PictureSampling, SizeCoveringFrameDividesByAWholeNumber) {
  struct Case {
    std::uint32_t width, height;
    int frameWidth, frameHeight;
    PictureSize size;
  };
  const Case cases[] = {
      {6000, 4000, 300, 300, {462, 308}},  // divided by 13 (4000 / 300), rounded up
      {4000, 6000, 300, 300, {308, 462}},
      {512, 512, 64, 64, {64, 64}},
      {512, 512, 300, 300, {512, 512}},
      {599, 599, 300, 300, {599, 599}},
      {601, 601, 300, 300, {301, 301}},
      {32, 32, 300, 300, {32, 32}},  // smaller than the frame
      {1000, 10, 100, 100, {1000, 10}},
      {1000, 1, 1, 1, {1000, 1}},
      {7, 5, 2, 2, {4, 3}},  // 7 / 2 and 5 / 2 rounded up
      {640, 480, 0, 0, {640, 480}},
      {640, 480, 2147483647, 2147483647, {640, 480}},
  };
  for (const Case& c : cases) {
    const PictureSize size = SizeCoveringFrame(c.width, c.height, c.frameWidth, c.frameHeight);
    EXPECT_EQ(size, c.size) << c.width << "x" << c.height << " into " << c.frameWidth << "x" << c.frameHeight;
    if (c.frameWidth > 0) {
      EXPECT_TRUE(size.width >= std::min<std::uint32_t>(c.width, c.frameWidth) &&
                  size.height >= std::min<std::uint32_t>(c.height, c.frameHeight));
    }
  }
}

}  // namespace
}  // namespace folvane
