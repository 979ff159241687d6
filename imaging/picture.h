#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace folvane {

// A decoded picture: rows from the top, each pixel one 32-bit value 0xAARRGGBB, which
// lies in memory as blue, green, red, alpha on the little-endian machines we build for.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> pixels;
};

// The largest picture the preview decodes: 64 Mi pixels (8192 x 8192, a 256 MiB buffer).
// It takes the photographs of today's cameras whole, and it keeps a small hostile file
// that declares a giant size from making the program allocate gigabytes.
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 26;

// True when a picture of this size may be decoded: not empty and within the bound.
bool FitsPictureBound(std::uint64_t width, std::uint64_t height);

// A picture of this size with every pixel zero, or nothing when the size does not fit
// the bound.
std::optional<Picture> BlankPicture(std::uint64_t width, std::uint64_t height);

enum class PictureType { Bmp, Gif, Jpeg, Png, Mng, Ico, Cur, Tif, Tga, Pcx, Wbmp, Wmf, Emf };

// The picture type of a stored file's type (its extension), compared without regard to
// ASCII letter case; nothing for a type that has no preview. MNG and JNG share one type:
// the decoder tells them apart by their signatures.
std::optional<PictureType> PictureTypeOfExtension(std::string_view extension);

}  // namespace folvane
