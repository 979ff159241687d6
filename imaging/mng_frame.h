#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace folvane {

// The first frame of an MNG or JNG file as a stream that a PNG or JPEG decoder reads.
struct EmbeddedFrame {
  enum class Format { Png, Jpeg };
  Format format = Format::Png;
  std::vector<std::uint8_t> stream;
};

// MNG: the chunks of the first embedded PNG (IHDR to IEND) behind a PNG signature, with
// the file's global palette where the PNG leaves its own empty; or the first embedded
// JNG's colour data. JNG: its colour data (the JDAT chunks, which together are one JPEG
// stream; its alpha channel is not shown). Nothing when a chunk does not fit the bytes
// present or the file ends before the frame does.
std::optional<EmbeddedFrame> FirstFrameOfMng(std::span<const std::uint8_t> bytes);

}  // namespace folvane
