#pragma once

#include <windows.h>

#include <wincodec.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "imaging/picture.h"

namespace folvane {

// COM on the calling thread and one imaging factory, made at the first decode that needs
// them and kept until the session goes: a thread that decodes many pictures starts COM
// once. Made, used and let go on one thread. A thread that already runs COM in another
// apartment keeps it, and its initialisation serves.
class WicSession {
 public:
  WicSession();
  ~WicSession();
  WicSession(const WicSession&) = delete;
  WicSession& operator=(const WicSession&) = delete;

  // Null when the factory cannot be made.
  IWICImagingFactory* Factory();

 private:
  struct Com;
  std::unique_ptr<Com> com_;
};

// The first frame of a picture in the given container format (GUID_ContainerFormatPng,
// ...) through the Windows Imaging Component, converted to 32-bit BGRA. Only that
// format's codec sees the bytes. Nothing when the codec refuses them or the frame is
// beyond kMaxPicturePixels. A frame much larger than frameWidth x frameHeight comes out
// shrunk by WIC's scaler to SizeCoveringFrame, so that no buffer of its full size is made
// here; frameWidth 0 keeps the full size.
std::optional<Picture> DecodeWithWic(WicSession& session, const GUID& containerFormat,
                                     std::span<const std::uint8_t> bytes, int frameWidth = 0, int frameHeight = 0);

}  // namespace folvane
