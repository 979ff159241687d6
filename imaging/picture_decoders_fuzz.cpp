#include <cstddef>
#include <cstdint>
#include <span>

#include "imaging/cursor_directory.h"
#include "imaging/mng_frame.h"
#include "imaging/pcx_decoder.h"
#include "imaging/picture_sampling.h"
#include "imaging/tga_decoder.h"
#include "imaging/wbmp_decoder.h"

namespace {

// A decoded picture must hold exactly its pixels, and the preview frame samples it.
void CheckPicture(const std::optional<folvane::Picture>& picture) {
  if (!picture) return;
  if (picture->pixels.size() != std::size_t{picture->width} * picture->height) __builtin_trap();
  if (!folvane::FitsPictureBound(picture->width, picture->height)) __builtin_trap();
  if (folvane::SampleIntoFrame(*picture, 74, 75).size() != 74u * 75u) __builtin_trap();
}

}  // namespace

// Every own reader of stored pictures over the same bytes: none may read outside them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace folvane;
  const std::span<const std::uint8_t> bytes(data, size);
  CheckPicture(DecodeTga(bytes));
  CheckPicture(DecodePcx(bytes));
  CheckPicture(DecodeWbmp(bytes));
  if (std::optional<std::vector<std::uint8_t>> icon = IconOfCursor(bytes)) {
    if (icon->size() != size) __builtin_trap();
  }
  if (std::optional<EmbeddedFrame> frame = FirstFrameOfMng(bytes)) {
    if (frame->stream.size() > size + 8) __builtin_trap();
  }
  return 0;
}
