#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "imaging/picture.h"

namespace folvane {

// Decodes a stored picture by its type (the stored file's extension) for a frame of the
// given size: upright, and no larger than it needs to be to cover the frame. None for
// bytes that are no picture of that type. `cancelled` turns true when the result is no
// longer wanted, and a decoder that can stop early does.
using FrameDecoder =
    std::function<std::optional<Picture>(std::string_view type, std::span<const std::uint8_t> bytes, int frameWidth,
                                         int frameHeight, const std::atomic<bool>& cancelled)>;

// Makes the decoder of the thread that calls it. The decoder may set up what it needs on
// that thread once, for all its decodes, so it is used and let go on that thread only.
using FrameDecoderMaker = std::function<FrameDecoder()>;

}  // namespace folvane
