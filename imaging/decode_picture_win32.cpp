/*
 * Decodes picture bytes for the preview. The extension is mapped to a PictureType, and the bytes
 * go to that type's decoder. WIC takes BMP, GIF, PNG, ICO and TIFF at the frame size. The JPEG
 * decoder also gets the cancel flag. A cursor is rewritten into an icon first, and MNG gives up
 * its first embedded PNG or JPEG frame. TGA, PCX, WBMP and the metafiles use their own decoders,
 * which ignore the frame. DecodePictureForFrame makes a WicSession for each call, while
 * MakeFrameDecoderForThisThread shares one between the copies of its decoder. Running out of
 * memory while decoding gives no picture.
 */
#include <windows.h>

#include <wincodec.h>

#include <limits>
#include <memory>
#include <new>

#include "imaging/cursor_directory.h"
#include "imaging/decode_picture.h"
#include "imaging/gdi_metafile_decoder.h"
#include "imaging/jpeg_turbo_decoder.h"
#include "imaging/mng_frame.h"
#include "imaging/pcx_decoder.h"
#include "imaging/tga_decoder.h"
#include "imaging/wbmp_decoder.h"
#include "imaging/wic_decoder.h"

namespace folvane {
namespace {

// Gathers the target size, cancel flag and session into one argument; wic is a reference, so a
// Frame is built and used within the single call that owns the session.
struct Frame {
  int width;
  int height;
  const std::atomic<bool>* cancelled;
  WicSession& wic;
};

std::optional<Picture> DecodeByType(PictureType type, std::span<const std::uint8_t> bytes, const Frame& frame) {
  switch (type) {
    case PictureType::Bmp: return DecodeWithWic(frame.wic, GUID_ContainerFormatBmp, bytes, frame.width, frame.height);
    case PictureType::Gif: return DecodeWithWic(frame.wic, GUID_ContainerFormatGif, bytes, frame.width, frame.height);
    case PictureType::Jpeg: return DecodeJpegForFrame(bytes, frame.width, frame.height, frame.cancelled);
    case PictureType::Png: return DecodeWithWic(frame.wic, GUID_ContainerFormatPng, bytes, frame.width, frame.height);
    case PictureType::Ico: return DecodeWithWic(frame.wic, GUID_ContainerFormatIco, bytes, frame.width, frame.height);
    case PictureType::Tif: return DecodeWithWic(frame.wic, GUID_ContainerFormatTiff, bytes, frame.width, frame.height);
    case PictureType::Cur: {
      // The icon bytes are a copy held in this local, which lives until DecodeWithWic returns.
      const std::optional<std::vector<std::uint8_t>> icon = IconOfCursor(bytes);
      if (!icon) return std::nullopt;
      return DecodeWithWic(frame.wic, GUID_ContainerFormatIco, *icon, frame.width, frame.height);
    }
    case PictureType::Mng: {
      const std::optional<EmbeddedFrame> embedded = FirstFrameOfMng(bytes);
      if (!embedded) return std::nullopt;
      // The embedded frame is read as a PNG or as a JPEG, as FirstFrameOfMng reports.
      const GUID& format =
          embedded->format == EmbeddedFrame::Format::Png ? GUID_ContainerFormatPng : GUID_ContainerFormatJpeg;
      return DecodeWithWic(frame.wic, format, embedded->stream, frame.width, frame.height);
    }
    case PictureType::Tga: return DecodeTga(bytes);
    case PictureType::Pcx: return DecodePcx(bytes);
    case PictureType::Wbmp: return DecodeWbmp(bytes);
    case PictureType::Wmf: return DecodeWmf(bytes);
    case PictureType::Emf: return DecodeEmf(bytes);
  }
  // Reached only for a value outside the enumerators listed in the switch.
  return std::nullopt;
}

std::optional<Picture> DecodeForFrame(WicSession& wic, std::string_view extension, std::span<const std::uint8_t> bytes,
                                      int frameWidth, int frameHeight, const std::atomic<bool>* cancelled) {
  const std::optional<PictureType> type = PictureTypeOfExtension(extension);
  if (!type) return std::nullopt;
  // The picture's buffer is bounded, but the memory may still run short; that is no
  // preview, not a failure of the window that asked.
  try {
    // The Frame is a temporary that refers to wic, which outlives this call.
    return DecodeByType(*type, bytes, Frame{frameWidth, frameHeight, cancelled, wic});
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace

std::optional<Picture> DecodePictureForFrame(std::string_view extension, std::span<const std::uint8_t> bytes,
                                             int frameWidth, int frameHeight, const std::atomic<bool>* cancelled) {
  // A fresh session for this one decode; the per-thread decoder exists to avoid making one per
  // picture.
  WicSession wic;
  return DecodeForFrame(wic, extension, bytes, frameWidth, frameHeight, cancelled);
}

// The session is shared by the copies of the decoder, which all stay on the thread that
// made it; the last copy lets COM go there.
FrameDecoder MakeFrameDecoderForThisThread() {
  // Held by shared_ptr so that every copy of the returned function uses the same session, which
  // ends with the last copy.
  auto wic = std::make_shared<WicSession>();
  return [wic](std::string_view type, std::span<const std::uint8_t> bytes, int frameWidth, int frameHeight,
               const std::atomic<bool>& cancelled) {
    return DecodeForFrame(*wic, type, bytes, frameWidth, frameHeight, &cancelled);
  };
}

std::optional<Picture> DecodePicture(std::string_view extension, std::span<const std::uint8_t> bytes) {
  // No scaled size covers a frame this large: the picture comes out whole.
  constexpr int kWhole = std::numeric_limits<int>::max();
  return DecodePictureForFrame(extension, bytes, kWhole, kWhole);
}

}  // namespace folvane
