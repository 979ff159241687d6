#include "imaging/jpeg_turbo_decoder.h"

#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include <jpeglib.h>

#include "imaging/byte_order.h"
#include "imaging/jpeg_metadata.h"
#include "imaging/picture_orientation.h"

namespace folvane {
namespace {

// A progressive file may hold any number of scans, each a pass over the whole picture;
// a hostile one with thousands of tiny scans would keep the decoder busy for minutes.
// Real encoders write about ten.
constexpr int kMaxScans = 1000;

// libjpeg reports a fatal error by calling error_exit, which must not return. It jumps
// back into Decode instead; nothing with a destructor lives in the frames it leaves.
// libjpeg hands the session back to its callbacks, whose client_data points here.
struct Decoder {
  jpeg_error_mgr errors;
  std::jmp_buf escape;
  jpeg_progress_mgr progress;
  jpeg_decompress_struct info;
  const std::atomic<bool>* cancelled = nullptr;
  std::vector<std::uint8_t> cmykRow;
  Picture picture;
};

Decoder& DecoderOf(j_common_ptr info) { return *static_cast<Decoder*>(info->client_data); }

[[noreturn]] void LeaveDecode(j_common_ptr info) { std::longjmp(DecoderOf(info).escape, 1); }

void IgnoreMessage(j_common_ptr, int) {}
void IgnoreOutput(j_common_ptr) {}

bool Cancelled(const Decoder& decoder) {
  return decoder.cancelled != nullptr && decoder.cancelled->load(std::memory_order_relaxed);
}

void WatchProgress(j_common_ptr info) {
  Decoder& decoder = DecoderOf(info);
  if (Cancelled(decoder) || decoder.info.input_scan_number > kMaxScans) LeaveDecode(info);
}

bool MakePixels(Picture& picture, std::uint32_t width, std::uint32_t height, std::size_t cmykRowBytes,
                std::vector<std::uint8_t>& cmykRow) noexcept {
  try {
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(std::size_t{width} * height, 0);
    cmykRow.assign(cmykRowBytes, 0);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// CMYK without colour management: each ink takes away from its colour, black from all.
// Adobe's files, the common ones, store the inks inverted (255 is no ink).
void ConvertCmykRow(const std::uint8_t* cmyk, std::uint32_t* row, std::uint32_t width, bool inverted) {
  for (std::uint32_t x = 0; x < width; ++x, cmyk += 4) {
    auto paper = [&](int ink) { return inverted ? cmyk[ink] : 255 - cmyk[ink]; };
    auto colour = [&](int ink) { return static_cast<std::uint8_t>(paper(ink) * paper(3) / 255); };
    row[x] = OpaquePixel(colour(0), colour(1), colour(2));
  }
}

// The whole libjpeg session between the setjmp and every call that may jump back to it.
// Returns whether the picture was decoded; false after a jump.
bool Decode(Decoder& decoder, std::span<const std::uint8_t> bytes, int denominator) {
  jpeg_decompress_struct& info = decoder.info;
  if (setjmp(decoder.escape) != 0) return false;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  // The bound holds for the size libjpeg found too, whatever the markers seemed to say.
  if (!FitsPictureBound(info.image_width, info.image_height)) return false;
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned>(denominator);
  info.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&info);
  if (!MakePixels(decoder.picture, info.output_width, info.output_height, cmyk ? info.output_width * 4u : 0,
                  decoder.cmykRow)) {
    return false;
  }
  const std::uint32_t width = info.output_width;
  while (info.output_scanline < info.output_height) {
    if (Cancelled(decoder)) return false;
    std::uint32_t* row = decoder.picture.pixels.data() + std::size_t{info.output_scanline} * width;
    JSAMPROW target = cmyk ? decoder.cmykRow.data() : reinterpret_cast<JSAMPROW>(row);
    if (jpeg_read_scanlines(&info, &target, 1) != 1) return false;
    if (cmyk) ConvertCmykRow(decoder.cmykRow.data(), row, width, info.saw_Adobe_marker);
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

std::optional<Picture> DecodeJpegForFrame(std::span<const std::uint8_t> bytes, int frameWidth, int frameHeight,
                                          const std::atomic<bool>* cancelled) {
  const std::optional<JpegMetadata> metadata = ReadJpegMetadata(bytes);
  if (!metadata || !FitsPictureBound(metadata->width, metadata->height)) return std::nullopt;
  // A frame whose sides swap when the picture is turned is covered by the stored picture
  // with the frame's sides swapped.
  const bool turned = metadata->orientation >= 5;
  const int denominator = JpegScaleDenominator(metadata->width, metadata->height, turned ? frameHeight : frameWidth,
                                               turned ? frameWidth : frameHeight);

  Decoder decoder;
  decoder.cancelled = cancelled;
  decoder.info.client_data = &decoder;
  decoder.info.err = jpeg_std_error(&decoder.errors);
  decoder.errors.error_exit = LeaveDecode;
  decoder.errors.emit_message = IgnoreMessage;
  decoder.errors.output_message = IgnoreOutput;
  decoder.progress.progress_monitor = WatchProgress;
  // Creating the session may fail for want of memory, which also leaves through the jump.
  if (setjmp(decoder.escape) != 0) return std::nullopt;
  jpeg_create_decompress(&decoder.info);
  decoder.info.progress = &decoder.progress;
  const bool decoded = Decode(decoder, bytes, denominator);
  jpeg_destroy_decompress(&decoder.info);
  if (!decoded) return std::nullopt;
  OrientUpright(decoder.picture, metadata->orientation);
  return std::move(decoder.picture);
}

}  // namespace folvane
