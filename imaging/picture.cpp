/*
 * Holds the size bound every decoder checks, allocates blank pictures within it and maps file
 * extensions to picture types.
 */
#include "imaging/picture.h"

#include <array>
#include <utility>

#include "system/codepage.h"

namespace folvane {

bool FitsPictureBound(std::uint64_t width, std::uint64_t height) {
  if (width == 0 || height == 0) return false;
  // Each side is checked first, so the product of two values of at most 2^26 fits in 64 bits. 8192
  // × 8192 = 2^26 passes; 8193 × 8192 does not.
  if (width > kMaxPicturePixels || height > kMaxPicturePixels) return false;
  return width * height <= kMaxPicturePixels;
}

std::optional<Picture> BlankPicture(std::uint64_t width, std::uint64_t height) {
  // The check is repeated here so no caller can allocate past the bound.
  if (!FitsPictureBound(width, height)) return std::nullopt;
  Picture picture;
  picture.width = static_cast<std::uint32_t>(width);
  picture.height = static_cast<std::uint32_t>(height);
  picture.pixels.assign(static_cast<std::size_t>(width * height), 0);
  return picture;
}

namespace {

// "tiff" is deliberately absent: only "tif" previews.
constexpr std::array<std::pair<std::string_view, PictureType>, 15> kPictureTypes{{
    {"bmp", PictureType::Bmp},
    {"gif", PictureType::Gif},
    {"jpg", PictureType::Jpeg},
    {"jpeg", PictureType::Jpeg},
    {"png", PictureType::Png},
    {"mng", PictureType::Mng},
    {"jng", PictureType::Mng},
    {"ico", PictureType::Ico},
    {"cur", PictureType::Cur},
    {"tif", PictureType::Tif},
    {"tga", PictureType::Tga},
    {"pcx", PictureType::Pcx},
    {"wbmp", PictureType::Wbmp},
    {"wmf", PictureType::Wmf},
    {"emf", PictureType::Emf},
}};

}  // namespace

std::optional<PictureType> PictureTypeOfExtension(std::string_view extension) {
  // Returns the first match in the table, with the letter case of the extension folded.
  for (const auto& [name, type] : kPictureTypes) {
    if (EqualsFoldingAsciiCase(extension, name)) return type;
  }
  return std::nullopt;
}

}  // namespace folvane
