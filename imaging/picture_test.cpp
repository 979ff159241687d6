/*
 * Checks that PictureTypeOfExtension maps an extension to its type ignoring ASCII letter case but
 * only on an exact match, and that FitsPictureBound and BlankPicture refuse empty sizes and pixel
 * counts past kMaxPicturePixels.
 */
#include "imaging/picture.h"

#include <gtest/gtest.h>

namespace folvane {
namespace {

TEST(PictureType, TableOfExtensionsIgnoresAsciiCase) {
  struct Case {
    const char* extension;
    std::optional<PictureType> type;
  };
  // Near misses give nothing: tiff with four letters, a trailing space, the prefix jp or the
  // longer jpgx; jng shares the Mng type with mng.
  const Case cases[] = {
      {"bmp", PictureType::Bmp},   {"gif", PictureType::Gif},   {"jpg", PictureType::Jpeg}, {"JPG", PictureType::Jpeg},
      {"jpeg", PictureType::Jpeg}, {"JpEg", PictureType::Jpeg}, {"png", PictureType::Png},  {"mng", PictureType::Mng},
      {"jng", PictureType::Mng},   {"ico", PictureType::Ico},   {"CUR", PictureType::Cur},  {"tif", PictureType::Tif},
      {"TIF", PictureType::Tif},   {"tga", PictureType::Tga},   {"pcx", PictureType::Pcx},  {"wbmp", PictureType::Wbmp},
      {"WMF", PictureType::Wmf},   {"emf", PictureType::Emf},   {"tiff", std::nullopt},     {"TIFF", std::nullopt},
      {"", std::nullopt},          {"jp", std::nullopt},        {"jpgx", std::nullopt},     {"txt", std::nullopt},
      {"bmp ", std::nullopt},      {"\xc6\xac", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureTypeOfExtension(c.extension), c.type) << c.extension;
}

TEST(PictureBound, RefusesEmptyAndOversizedPictures) {
  EXPECT_TRUE(FitsPictureBound(1, 1));
  EXPECT_TRUE(FitsPictureBound(8192, 8192));
  // The bound is on width times height and includes kMaxPicturePixels itself, so 8192 x 8192 fits
  // while one more row does not.
  EXPECT_TRUE(FitsPictureBound(kMaxPicturePixels, 1));
  EXPECT_FALSE(FitsPictureBound(8192, 8193));
  EXPECT_FALSE(FitsPictureBound(kMaxPicturePixels + 1, 1));
  EXPECT_FALSE(FitsPictureBound(100000, 100000));
  EXPECT_FALSE(FitsPictureBound(0, 5));
  EXPECT_FALSE(FitsPictureBound(5, 0));
  // A product that wraps around 64 bits must not pass.
  EXPECT_FALSE(FitsPictureBound(std::uint64_t{1} << 32, std::uint64_t{1} << 32));
  // 70000 x 70000 is 4.9 billion pixels, over the bound, so BlankPicture gives nothing.
  EXPECT_FALSE(BlankPicture(70000, 70000).has_value());
  std::optional<Picture> blank = BlankPicture(3, 2);
  ASSERT_TRUE(blank.has_value());
  EXPECT_EQ(blank->pixels.size(), 6u);
}

}  // namespace
}  // namespace folvane
