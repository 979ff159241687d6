/*
 * Checks OrientUpright on a 3 × 2 picture for every orientation and two rejected values, then on a
 * single row and on an empty picture.
 */
#include "imaging/picture_orientation.h"

#include <gtest/gtest.h>

#include <vector>

namespace folvane {
namespace {

// Stored as three columns and two rows:  a b c
//                                        d e f
constexpr std::uint32_t a = 0xA, b = 0xB, c = 0xC, d = 0xD, e = 0xE, f = 0xF;

TEST(OrientUpright, EachOfTheEightOrientationsOnAThreeByTwoPicture) {
  struct Case {
    int orientation;
    std::uint32_t width, height;
    std::vector<std::uint32_t> pixels;
  };
  // Expected pixels are given row by row in the upright size; orientations 5 to 8 give 2 × 3.
  const Case cases[] = {
      {1, 3, 2, {a, b, c, d, e, f}}, {2, 3, 2, {c, b, a, f, e, d}},  // mirrored
      {3, 3, 2, {f, e, d, c, b, a}},                                 // turned 180 degrees
      {4, 3, 2, {d, e, f, a, b, c}},                                 // upside down
      {5, 2, 3, {a, d, b, e, c, f}},                                 // transposed
      {6, 2, 3, {d, a, e, b, f, c}},                                 // turned 90 degrees clockwise
      {7, 2, 3, {f, c, e, b, d, a}},                                 // transversed
      {8, 2, 3, {c, f, b, e, a, d}},                                 // turned 270 degrees clockwise
      {0, 3, 2, {a, b, c, d, e, f}},                                 // not an orientation
      {9, 3, 2, {a, b, c, d, e, f}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.orientation);
    // Each case starts from a fresh picture, since OrientUpright changes its argument.
    Picture picture{3, 2, {a, b, c, d, e, f}};
    OrientUpright(picture, test.orientation);
    EXPECT_EQ(picture.width, test.width);
    EXPECT_EQ(picture.height, test.height);
    EXPECT_EQ(picture.pixels, test.pixels);
  }
}

TEST(OrientUpright, SinglePixelRowsAndEmptyPictures) {
  Picture row{4, 1, {1, 2, 3, 4}};
  // A 4 × 1 row turned clockwise becomes a 1 × 4 column in the same order.
  OrientUpright(row, 6);
  EXPECT_EQ(row.width, 1u);
  EXPECT_EQ(row.height, 4u);
  EXPECT_EQ(row.pixels, (std::vector<std::uint32_t>{1, 2, 3, 4}));
  Picture empty;
  // Width and height zero leave both loops empty, so nothing changes.
  OrientUpright(empty, 8);
  EXPECT_EQ(empty.width, 0u);
  EXPECT_TRUE(empty.pixels.empty());
}

}  // namespace
}  // namespace folvane
