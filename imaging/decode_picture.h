#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "imaging/frame_decoder.h"
#include "imaging/picture.h"

namespace folvane {

// Decodes a stored picture held in memory by its type (the stored file's extension, any
// letter case), whole; a JPEG upright by its EXIF orientation. Nothing for a type without a preview, for bytes that are
// not a picture of that type, and for a picture beyond kMaxPicturePixels. Never throws.
std::optional<Picture> DecodePicture(std::string_view extension, std::span<const std::uint8_t> bytes);

// The same for a frame of frameWidth x frameHeight pixels that the picture will be sampled
// into, and no larger than it needs to be to cover that frame: a JPEG is scaled by 1/2,
// 1/4 or 1/8 while it is decoded (and turned upright), the types the Windows Imaging
// Component decodes are shrunk by a whole number as WIC reads them (SizeCoveringFrame),
// our own decoders' types come out whole. The bound applies to the picture's full size.
// When another thread sets *cancelled, a JPEG's decode stops early and gives nothing.
std::optional<Picture> DecodePictureForFrame(std::string_view extension, std::span<const std::uint8_t> bytes,
                                             int frameWidth, int frameHeight,
                                             const std::atomic<bool>* cancelled = nullptr);

// The preview's decoder for the thread that calls it, DecodePictureForFrame's rules: COM
// starts on that thread once and one imaging factory serves every decode, rather than
// one of each per picture.
FrameDecoder MakeFrameDecoderForThisThread();

}  // namespace folvane
