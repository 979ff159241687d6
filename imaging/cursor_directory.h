#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace folvane {

// A cursor file is an icon file whose directory says type 2 and keeps the hot spot where
// an icon keeps its planes and bit count; the images themselves are the same. This
// rewrites the directory into an icon's so that the icon decoder reads the images.
// Nothing when the directory or an image it names does not fit the bytes present.
std::optional<std::vector<std::uint8_t>> IconOfCursor(std::span<const std::uint8_t> bytes);

}  // namespace folvane
